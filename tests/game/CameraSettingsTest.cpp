// The shipped "misc.txt" gives the four chase cameras four different looks (the last
// one first person) and puts the free camera above the start.
#include "core/Cast.h"
#include "game/SettingsFiles.h"
#include "render/DriverCameraControl2.h"
#include "render/FreeCameraControl.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

TEST(CameraSettings, ShippedChaseCamerasDifferAndTheLastIsFirstPerson) {
    std::string text =
        testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + "/data/common/settings/global/misc.txt");
    ASSERT_FALSE(text.empty());
    testsupport::WriteFile("misc.txt", text);
    DriverCameraControl2 cameras[4];
    FreeCameraControl free;
    Cast cast;
    for (int i = 0; i < 4; ++i) {
        cast.Add(&cameras[i], ("Cameras|Driver Camera " + std::to_string(i + 1)).c_str());
    }
    cast.Add(&free, "Cameras|Free Camera");
    ASSERT_TRUE(LoadSettings(&cast, "", "misc.txt", false));
    std::set<std::tuple<float, float, float>> offsets;
    for (int i = 0; i < 4; ++i) {
        offsets.insert({cameras[i].driverOffset.x, cameras[i].driverOffset.y, cameras[i].driverOffset.z});
        EXPECT_EQ(cameras[i].isFirstPerson, i == 3) << i;
    }
    EXPECT_EQ(offsets.size(), 4u);
    EXPECT_GT(free.GetPosition()->y, 10.0f);
    cast.Clear();
}

} // namespace

// Level 1's windmill as its block in objects.txt reads it (model and clip from the
// level's archive), drawn on the GL device twice side by side: on the left at the start
// of its turn, on the right half a second on, its rotor an eighth of a turn further.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "elements/AnimatedClumpElement.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The windmill's block with its placement replaced: at x, turned to face -z.
std::string WindmillSettings(float x) {
    return "class type: \"class AnimatedClumpElement\"\n[AnimatedClumpElement] \"mill\"\n{\n"
           "[GameElement] \"mill\"\n{\n}\n"
           "[Clump] \"clump\"\n{\n\"geometry\" \"<LP>\\objects\\windmill.dff\"\n\"textures\" \"<LP>\\<TP>\"\n"
           "\"Position\" " +
           std::to_string(x) +
           " 0 0\n\"Orientation\" 1 0 0 0\n}\n"
           "\"anim count\" 1\n\"animation 00\" \"<LP>\\objects\\windmill_turn.anm\"\n"
           "\"animation mode\" 3\n\"animation speed\" 1\n}\n";
}

class WindmillPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<LP>", "data\\pc\\level01\\");
        files->SetPath("<TP>", "pc\\\\");
        RwInstallFileSystem();
        testsupport::AddRunArchive("level01");
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
        // From the front, a little below the hubs.
        LookAt({0, 8, -31}, {0, 8.5f, 0});
    }
    void TearDown() override {
        lights.Remove();
        testsupport::RemoveRunArchive("level01");
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        StopGraphics(&world);
    }
    World world;
    testsupport::SceneLights lights;
};

TEST_F(WindmillPicture, TheRotorTurnsAnEighthInHalfASecond) {
    AnimatedClumpElement start, later;
    ASSERT_TRUE(testsupport::ReadSettings(WindmillSettings(7.5f), start, "mill"));
    ASSERT_TRUE(testsupport::ReadSettings(WindmillSettings(-7.5f), later, "mill"));
    ASSERT_FALSE(start.GetModel().IsDummy());
    ASSERT_EQ(start.GetAnimatedModel().GetAnimationCount(), 1);
    start.Update(0.0f);
    later.Update(0.5f);
    EXPECT_FLOAT_EQ(later.GetAnimatedModel().GetTime(), 0.5f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("elements_windmill_rotor_two_times",
                                                  DrawPicture(testsupport::LevelLighting().sky, [&] {
                                                      start.Render();
                                                      later.Render();
                                                  })));
}

} // namespace

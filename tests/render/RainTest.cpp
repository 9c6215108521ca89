// Rain on the null device: its streak generator, the counts a file gives it, the two
// passes of drops, the fog sphere, the shared textures and the intensity's fade.
#include "render/Rain.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace gfx = kit::gfx;

std::string Tga() {
    const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    const std::vector<uint8_t> file = content::EncodeTga(4, 4, 32, rgba);
    return std::string(file.begin(), file.end());
}

class RainTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(800, 600);
        RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);
        testsupport::WriteFile("data/pc/HUD/Textures/rain1.tga", Tga());
        testsupport::WriteFile("data/pc/HUD/Textures/rain2.tga", Tga());
        FileSystem::Instance()->SetPath("<PP>", "data\\pc\\");
        RwInstallFileSystem();
        Immediate3DCache::Instance()->Init();
        TimeInfo::Instance()->Reset();
    }
    void TearDown() override {
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<PP>");
        NullGraphics::TearDown();
    }
    // Reads `body` as the keys of a "Rain" section into the rain.
    void Read(Rain& rain, const std::string& body) {
        testsupport::WriteFile("rain.txt", "[Rain] \"Rain\"\n{\n" + body + "}\n");
        File* file = FileSystem::Instance()->Open("rain.txt", "r");
        ASSERT_NE(file, nullptr);
        AsciiSerializer reader(file, false, "rain.txt");
        rain.Serialize(reader, "Rain");
        file->Close();
        delete file;
    }
    // The 2-D draws of the rain's drops texture in one colour.
    static int DrawsOf(uint32_t rgb) {
        int n = 0;
        for (const gfx::NullDraw& draw : gfx::NullDeviceRecord().draws) {
            n += !draw.threeD && !draw.colours.empty() && (draw.colours[0] & 0xFFFFFF) == rgb &&
                 draw.textureRaster == gfx::RasterHandle(Rain::DropsTexture()->GetRaster());
        }
        return n;
    }
};

// The constructor's first streaks come from the generator's first draws from 0x12345678
// (three per streak), in the box of 30 x 30 m round the position, 10 to 12 m above it.
TEST_F(RainTest, FirstStreaksComeFromTheSeed) {
    Rain rain;
    const Vector3 expected[3] = {{-19.984131f, 10.668152f, 27.135315f},
                                 {4.959412f, 11.183746f, -8.807373f},
                                 {21.253967f, 10.831390f, -22.124634f}};
    ASSERT_EQ(rain.particles.size(), 1000u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rain.particles[size_t(i)].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(rain.particles[size_t(i)].y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(rain.particles[size_t(i)].z, expected[i].z, 1e-3f) << i;
    }
}

// Counts from a file: sheets are capped at 3, negative counts read as 0 and too many
// streaks or drops are capped, each with a warning.
TEST_F(RainTest, CountsFromAFileAreChecked) {
    struct Case {
        const char* body;
        int particles, drops, sheets;
    };
    const Case cases[] = {
        {"\"Num Sheets\" 5\n", 1000, 20, 3},
        {"\"Num particles\" -4\n\"Num drops\" -1\n\"Num Sheets\" -2\n", 0, 0, 0},
        {"\"Num particles\" 70000\n\"Num drops\" 300\n", Rain::kMaxParticles, Rain::kMaxDrops, 3},
    };
    for (const Case& c : cases) {
        Rain rain;
        Read(rain, c.body);
        EXPECT_EQ(rain.numParticles, c.particles) << c.body;
        EXPECT_EQ(int(rain.particles.size()), c.particles) << c.body;
        EXPECT_EQ(int(rain.drops.size()), c.drops) << c.body;
        EXPECT_EQ(rain.numSheets, c.sheets) << c.body;
    }
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("\"Num Sheets\" 5 is more than 3"), std::string::npos);
    EXPECT_NE(log.find("\"Num drops\" -1 is negative"), std::string::npos);
    EXPECT_NE(log.find("\"Num particles\" 70000 is more than 65536"), std::string::npos);
}

// Fewer drops than the first pass's fifteen: both passes draw each drop once.
TEST_F(RainTest, TenDropsDrawTenInEachPass) {
    Rain rain;
    Read(rain, "\"Num drops\" 10\n\"display rain sphere\" 0\n\"Num particles\" 0\n");
    ASSERT_EQ(rain.drops.size(), 10u);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    gfx::NullDeviceRecord() = {};
    rain.Render();
    camera->EndUpdate();
    EXPECT_EQ(DrawsOf(0xB2B2B2), 2 * 10); // first pass: two triangles a drop
    EXPECT_EQ(DrawsOf(0x8C8C99), 2 * 10); // second pass
}

TEST_F(RainTest, FogSphereIsOneIndexedListOf432Indices) {
    Rain rain;
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    gfx::NullDeviceRecord() = {};
    rain.RenderSphere(10.0f, false);
    camera->EndUpdate();
    const gfx::NullRecord& record = gfx::NullDeviceRecord();
    ASSERT_EQ(record.draws.size(), 1u);
    EXPECT_TRUE(record.draws[0].threeD);
    EXPECT_EQ(record.draws[0].indexCount, 432);
    EXPECT_EQ(record.draws[0].vertexCount, 72);
    EXPECT_EQ(Immediate3DCache::Instance()->vertexCount, 0);
}

TEST_F(RainTest, TwoRainsShareOneLoadOfTheTextures) {
    TextureManager* textures = TextureManager::Instance();
    const size_t before = textures->GetTextures().size();
    auto first = std::make_unique<Rain>();
    auto second = std::make_unique<Rain>();
    EXPECT_EQ(Rain::LiveCount(), 2);
    EXPECT_EQ(textures->GetTextures().size(), before + 2);
    ASSERT_NE(Rain::DropsTexture(), nullptr);
    ASSERT_NE(Rain::SheetTexture(), nullptr);
    first.reset();
    EXPECT_NE(Rain::DropsTexture(), nullptr);
    EXPECT_EQ(textures->GetTextures().size(), before + 2);
    second.reset();
    EXPECT_EQ(Rain::DropsTexture(), nullptr);
    EXPECT_EQ(textures->GetTextures().size(), before);
}

// In a tunnel the frame sets the fade speed to -2.5: the rain fades in 0.4 s, and the
// drops and the sphere go at 0.8.
TEST_F(RainTest, IntensityFollowsTheFadeSpeedWithinZeroAndOne) {
    Rain rain;
    rain.fadeSpeed = -2.5f;
    rain.Update(0.1f);
    EXPECT_NEAR(rain.intensity, 0.75f, 1e-6f);
    rain.Update(1.0f);
    EXPECT_EQ(rain.intensity, 0.0f);
    rain.fadeSpeed = 2.5f;
    rain.Update(1.0f);
    EXPECT_EQ(rain.intensity, 1.0f);
    EXPECT_NEAR(rain.fogClock, 2.1f * rain.fogTimeSpeed, 1e-5f);
}

} // namespace

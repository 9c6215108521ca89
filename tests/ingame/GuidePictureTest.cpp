// The sprites and guides of level 1 on the GL device with the game's own textures and
// models (the run folder's level and items archives), compared with stored pictures:
// forest sprites fading towards the window's end, a curve guide's chevrons at two
// steps, a guide in the editor with its current point marked, arrow boards lit and
// unlit, and a blinking glow beside a lit one.
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "editor/CurveGuideProxy.h"
#include "elements/ArrowElement.h"
#include "elements/BillboardElement.h"
#include "elements/BillboardForest.h"
#include "elements/CurveGuide.h"
#include "game/GameParameters.h"
#include "render/Immediate3DCache.h"
#include "render/TextureManager.h"
#include "render/TrackView.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A straight lap along +x of 2,000 m.
class StraightTrack : public TrackView {
public:
    float GetLength() const override { return kLength; }
    float WorldToTrackSpace(const Vector3& p) const override { return p.x / kLength; }
    void TrackSpaceToWorld(float d, float lateral, Vector3& point, Vector3& direction) const override {
        point = Vector3(d * kLength, 0, lateral);
        direction = Vector3(1, 0, 0);
    }
    static constexpr float kLength = 2000.0f;
};

const Color kDusk = Color::FromRGBA(0.32f, 0.4f, 0.52f, 1);

class GuidePictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<LP>", "data\\pc\\level01\\");
        files->SetPath("<TP>", "pc\\\\"); // with its separator, as the game sets it
        RwInstallFileSystem();
        testsupport::AddRunArchive("level01");
        testsupport::AddRunArchive("items");
        Immediate3DCache::Instance()->Init();
        TimeInfo::Instance()->Reset();
        WorldPVS::SetTrack(&track);
        WorldPVS::SetupVisData(&world);
    }
    void TearDown() override {
        WorldPVS::Reset();
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        testsupport::RemoveRunArchive("items");
        testsupport::RemoveRunArchive("level01");
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        StopGraphics(&world);
    }
    // The game clock moved on to `seconds` of total time.
    static void ClockAt(float seconds) {
        TimeInfo::Instance()->Update(seconds - TimeInfo::Instance()->GetTotalTime());
    }
    World world;
    StraightTrack track;
};

TEST_F(GuidePictures, ForestSpritesFadeOverTheLastFifthOfTheWindow) {
    // The camera at the start of the lap: the window reaches 190 m ahead and fades from
    // 150 m. Firs 145 to 185 m ahead across the view, then one beyond the window.
    BillboardForest forest;
    Texture* sprite = TextureManager::Instance()->GetTexture("<LP>\\<TP>\\tree_sprite.tga", nullptr, true);
    ASSERT_NE(sprite, nullptr);
    forest.SetTexture(sprite);
    forest.alphaClip = 0;
    forest.enableFog = false;
    std::vector<BillboardForest::Quad> quads;
    const float ahead[] = {145, 155, 165, 175, 185, 195};
    for (int i = 0; i < 6; ++i)
        quads.push_back({{ahead[i], 10, -25.0f + 10.0f * float(i)}, 6, 0, 0});
    forest.SetQuads(quads, &track);
    // The camera's track position is the lap's start; it stands nearer, to show them.
    WorldPVS::SetCameraTrackPosition(0, false);
    LookAt({100, 10, 0}, {165, 12, 0});
    const testsupport::Picture picture = DrawPicture(kDusk, [&] { forest.Render(); });
    EXPECT_EQ(forest.GetDrawnQuads(), 5);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("guide_forest_fade", picture));
}

// A guide along a 12 m straight across the view, at `z`.
std::string GuideSettings(float z, int colour) {
    return "[CurveGuide] \"guide\"\n{\n[GameElement] \"guide\"\n{\n}\n\"position\" -6 0 " + std::to_string(z) +
           "\n\"width\" 1.2\n\"height\" 1.5\n\"Colour\" " + std::to_string(colour) +
           "\n\"num control points\" 3\n\"control point 00\" 0 0 0\n\"control point 01\" 6 0 0.5\n"
           "\"control point 02\" 12 0 0\n}\n";
}

TEST_F(GuidePictures, CurveGuideChevronsAtTwoSteps) {
    // The near guide (red) stepped at 0 s, the far one (yellow) a step on, at 0.34 s.
    CurveGuide near, far;
    ASSERT_TRUE(testsupport::ReadSettings(GuideSettings(0, CurveGuide::kRed), near, "guide"));
    ASSERT_TRUE(testsupport::ReadSettings(GuideSettings(4, CurveGuide::kYellow), far, "guide"));
    ASSERT_NE(near.GetAtomic(), nullptr);
    ClockAt(0);
    near.Update(0);
    ClockAt(0.34f);
    far.Update(0);
    LookAt({0, 2.5f, -9}, {0, 0.8f, 2});
    const testsupport::Picture picture = DrawPicture(kDusk, [&] {
        far.Render();
        near.Render();
    });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("guide_curve_two_steps", picture));
}

// Answers that one key went down this frame.
class OneKeyMapper : public InputMapper {
public:
    static constexpr int kKeyWentDown = 64;
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int key) override {
        return action == kKeyWentDown ? (key == pressed ? 1.0f : 0.0f) : kNotHandled;
    }
    void Update(float) override {}
    bool AnyInput() override { return pressed != 0; }
    int pressed = 0;
};

TEST_F(GuidePictures, ACurveGuideInTheEditorWithItsCurrentPointMarked) {
    CurveGuide guide;
    ASSERT_TRUE(testsupport::ReadSettings(GuideSettings(0, CurveGuide::kGreen), guide, "guide"));
    OneKeyMapper keys;
    InputController::Instance()->RegisterInputMapper(&keys);
    CurveGuideProxy proxy;
    proxy.Attach(&guide);
    // Point mode, then on to the middle point.
    for (int key : {int(CurveGuideProxy::kKeyMovePoint), int(CurveGuideProxy::kKeyNext)}) {
        keys.pressed = key;
        proxy.Update(0);
    }
    keys.pressed = 0;
    InputController::Instance()->UnregisterInputMapper(&keys);
    ASSERT_EQ(proxy.GetPointIndex(), 1);
    ClockAt(0);
    guide.Update(0);
    LookAt({0, 2.5f, -9}, {0, 0.8f, 2});
    const testsupport::Picture picture = DrawPicture(kDusk, [&] {
        guide.Render();
        proxy.Render();
    });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("guide_curve_point_marker", picture));
}

TEST_F(GuidePictures, ArrowBoardsLitAtAQuarterSecondUnlitAtThreeQuarters) {
    // A "left" board at 0.25 s (lit) and a "both" board at 0.75 s (unlit), in the
    // level's light.
    testsupport::SceneLights lights;
    ASSERT_TRUE(lights.Add(world, testsupport::ModelLighting()));
    ArrowElement lit, unlit;
    ASSERT_TRUE(testsupport::ReadSettings("[ArrowElement] \"arrow\"\n{\n[GameElement] \"arrow\"\n{\n}\n"
                                          "\"position\" -1.4 0 0\n\"rotation\" 1 0 0 0\n\"type\" 0\n}\n",
                                          lit, "arrow"));
    ASSERT_TRUE(testsupport::ReadSettings("[ArrowElement] \"arrow\"\n{\n[GameElement] \"arrow\"\n{\n}\n"
                                          "\"position\" 1.4 0 0\n\"rotation\" 1 0 0 0\n\"type\" 2\n}\n",
                                          unlit, "arrow"));
    ASSERT_NE(lit.GetClump(), nullptr);
    ASSERT_NE(unlit.GetClump(), nullptr);
    EXPECT_FALSE(testsupport::ReadGameFile("<PP>\\items\\<TP>\\obstacleguide.tga").empty());
    EXPECT_NE(lit.GetUVTransform(), nullptr) << "the board's face has its texture";
    ClockAt(0.25f);
    lit.Update(0);
    ClockAt(0.75f);
    unlit.Update(0);
    // From the boards' front (-z): +x is on the picture's left.
    LookAt({0, 2.2f, -5}, {0, 1.6f, 0});
    const testsupport::Picture picture = DrawPicture(kDusk, [&] {
        lit.Render();
        unlit.Render();
    });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("guide_arrows_lit_and_unlit", picture));
}

// A glow at x blinking on 1 s, off 1 s.
std::string GlowSettings(float x) {
    return "[BillboardElement] \"glow\"\n{\n[GameElement] \"glow\"\n{\n}\n\"position\" " + std::to_string(x) +
           " 1 0\n\"texture\" \"<LP>\\<TP>\\lamp_glow.tga\"\n\"size\" 0.8\n\"write z\" 0\n\"alpha clip\" 0\n"
           "\"blend src\" 4\n\"blend dest\" 1\n\"color\" 1 0.6 0.1 1\n\"blink on time\" 1\n"
           "\"blink off time\" 1\n}\n";
}

TEST_F(GuidePictures, ABlinkingGlowLitBesideOneInItsDarkHalf) {
    BillboardElement on, off;
    ASSERT_TRUE(testsupport::ReadSettings(GlowSettings(-1), on, "glow"));
    ASSERT_TRUE(testsupport::ReadSettings(GlowSettings(1), off, "glow"));
    on.Update(0.5f);
    off.Update(1.5f);
    LookAt({0, 1, -4}, {0, 1, 0});
    const testsupport::Picture picture = DrawPicture(kDusk, [&] {
        on.Render();
        off.Render();
    });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("guide_glow_on_and_off", picture));
}

} // namespace

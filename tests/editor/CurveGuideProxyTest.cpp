// The curve guide's editing proxy: the keys that choose, add and remove control points,
// moving the guide or one point, and the driver that gives the browser's selection its
// proxy.
#include "editor/CurveGuideProxy.h"

#include "core/Cast.h"
#include "core/InputController.h"
#include "core/InputMapperDefault.h"
#include "core/KeyboardInput.h"
#include "core/MouseInput.h"
#include "core/Registries.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/ObjectsBrowserView.h"
#include "elements/CurveGuide.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Points = std::vector<Vector3>;
using Keys = std::vector<int>;
constexpr int kNext = CurveGuideProxy::kKeyNext;
constexpr int kPrevious = CurveGuideProxy::kKeyPrevious;
constexpr int kInsert = CurveGuideProxy::kKeyInsert;
constexpr int kDelete = CurveGuideProxy::kKeyDelete;

// A guide with its proxy attached, and a keyboard the game's default mapper reads.
class CurveGuideEditing : public testing::Test {
protected:
    void SetUp() override {
        // The controller is a shared instance and the mapper a member of this fixture, so TearDown
        // has to take the mapper out before it is destroyed.
        InputController::Instance()->RegisterInputMapper(&mapper);
        proxy.Attach(&guide);
    }
    void TearDown() override { InputController::Instance()->UnregisterInputMapper(&mapper); }

    // One frame: the keyboard takes its keys, the proxy updates.
    void Frame() {
        // The keyboard goes first so that the proxy sees the keys of this frame and not those of
        // the one before.
        keyboard.Update(0.0f);
        proxy.Update(0.0f);
    }
    // Each key pressed for one frame and let go.
    void Tap(const Keys& keys) {
        for (int key : keys) {
            keyboard.OnKeyDown(key);
            Frame();
            // The frame after the release lets the proxy see the key up. Without it, a key listed
            // twice in a row would look held and act once.
            keyboard.OnKeyUp(key);
            Frame();
        }
    }
    // Sets the points directly but enters point mode through its key, so the mode changes only if
    // the key reaches the proxy.
    void EditPoints(const Points& points) {
        guide.controlPoints = points;
        Tap({CurveGuideProxy::kKeyMovePoint});
    }

    KeyboardInput keyboard;
    MouseInput mouse;
    // Points to the keyboard and the mouse, so it has to stay declared after them.
    InputMapperDefault mapper{&keyboard, &mouse};
    CurveGuide guide;
    CurveGuideProxy proxy;
};

} // namespace

TEST_F(CurveGuideEditing, KeysChooseAddAndRemovePoints) {
    // Insert puts a point after the current one and makes it current: halfway to the next, so {0,
    // 0, 0} and {4, 0, 2} give {2, 0, 1}, or, after the last, beyond it, {10, 0, 0} giving {13, 0,
    // 3}. Delete keeps an only point. Otherwise the index stays and names the following point, or
    // moves to the new last one. With no points, next, previous and delete do nothing.
    const struct {
        const char* what;
        Points points;
        Keys keys;
        Points after;
        int index;
    } cases[] = {
        {"insert after the last point", {{0, 0, 0}, {10, 0, 0}}, {kNext, kInsert}, {{0, 0, 0}, {10, 0, 0}, {13, 0, 3}}, 2},
        {"insert between two", {{0, 0, 0}, {4, 0, 2}}, {kInsert}, {{0, 0, 0}, {2, 0, 1}, {4, 0, 2}}, 1},
        {"delete the only point", {{1, 2, 3}}, {kDelete}, {{1, 2, 3}}, 0},
        {"delete the last: the new last is current", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {kPrevious, kDelete},
         {{0, 0, 0}, {1, 0, 0}}, 1},
        {"delete in the middle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {kNext, kDelete}, {{0, 0, 0}, {2, 0, 0}}, 1},
        {"next wraps to the first", {{0, 0, 0}, {1, 0, 0}}, {kNext, kNext}, {{0, 0, 0}, {1, 0, 0}}, 0},
        {"previous wraps to the last", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {kPrevious}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2},
        {"no points: insert adds the origin", {}, {kNext, kPrevious, kDelete, kInsert}, {{0, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        // Attaching again starts each case at point 0. Without it, the index 2 left by the first
        // case would carry over into the second.
        proxy.Attach(&guide);
        EditPoints(c.points);
        Tap(c.keys);
        EXPECT_EQ(guide.controlPoints, c.after) << c.what;
        EXPECT_EQ(proxy.GetPointIndex(), c.index) << c.what;
    }
}

TEST_F(CurveGuideEditing, AHeldKeyActsOnceAndModeZeroLeavesThePointsAlone) {
    EditPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    keyboard.OnKeyDown(kNext);
    // With three points, a step in each of the five frames would end at 5 mod 3 = 2, so index 1
    // shows that the held key acted once.
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    keyboard.OnKeyUp(kNext);
    Frame();
    EXPECT_EQ(proxy.GetPointIndex(), 1);

    // The first key switches to mode 0, where insert, delete and next have no effect. The point
    // index survives the switch.
    Tap({CurveGuideProxy::kKeyMoveGuide, kInsert, kDelete, kNext});
    EXPECT_EQ(proxy.GetMode(), CurveGuideProxy::kMoveGuide);
    EXPECT_EQ(guide.controlPoints.size(), 3u);
    EXPECT_EQ(proxy.GetPointIndex(), 1);
}

TEST_F(CurveGuideEditing, MovingInPointModeMovesOnlyTheCurrentPoint) {
    // Turned a quarter about y (x goes to -z) and standing at (10, 0, 0).
    guide.SetPosition(Vector3(10, 0, 0));
    guide.SetRotation(Quaternion::FromAxisAngle(1.5707964f, Vector3(0, 1, 0)));
    proxy.Attach(&guide);
    EditPoints({{0, 0, 0}, {2, 0, 0}});
    Tap({kNext});
    // In point mode the proxy reports the current point in world space: (2, 0, 0) turns to (0, 0,
    // -2), and the guide's position makes it (10, 0, -2).
    const Vector3 world = *proxy.GetPosition();
    EXPECT_NEAR(world.x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.z, -2.0f, 1e-5f);

    // The new place is converted back into the guide's space: less the guide's position it is (0,
    // 1, -4), and turned back a quarter it is (4, 1, 0).
    proxy.SetPosition(Vector3(10, 1, -4));
    Frame();
    EXPECT_EQ(guide.position, Vector3(10, 0, 0)) << "the guide stays";
    EXPECT_EQ(guide.controlPoints[0], Vector3(0, 0, 0));
    EXPECT_NEAR(guide.controlPoints[1].x, 4.0f, 1e-5f);
    EXPECT_NEAR(guide.controlPoints[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(guide.controlPoints[1].z, 0.0f, 1e-5f);
    EXPECT_NEAR(proxy.GetMarker()->position.z, -4.0f, 1e-5f);

    // Mode 0 moves and turns the whole guide; its points stay in its own space.
    Tap({CurveGuideProxy::kKeyMoveGuide});
    proxy.SetPosition(Vector3(0, 0, 5));
    proxy.SetRotation(Quaternion());
    Frame();
    EXPECT_EQ(guide.position, Vector3(0, 0, 5));
    EXPECT_EQ(*proxy.GetPosition(), Vector3(0, 0, 5));
    EXPECT_NEAR(guide.controlPoints[1].x, 4.0f, 1e-5f);
}

TEST_F(CurveGuideEditing, AGuideOfNoPointsHasNothingToMove) {
    EditPoints({});
    const Vector3 before = *proxy.GetPosition();
    // Point mode without a point leaves nothing to move, so the call is ignored and the reported
    // position stays as it was.
    proxy.SetPosition(Vector3(5, 5, 5));
    Frame();
    EXPECT_TRUE(guide.controlPoints.empty());
    EXPECT_EQ(*proxy.GetPosition(), before);
    proxy.Render(); // nothing to mark
}

TEST_F(CurveGuideEditing, KeysTypedIntoAnEditorFieldDoNotReachIt) {
    kit::os::WindowDesc desc;
    desc.width = 320;
    desc.height = 240;
    desc.fullscreen = false;
    std::string error;
    ASSERT_TRUE(kit::os::CreateGameWindow(desc, &error)) << error;
    ASSERT_TRUE(kit::ui::Start(kit::ui::Renderer::Null));
    // The browser renames the guide's item: its field has the keyboard.
    Cast cast;
    cast.Add(&guide, "Guide");
    CObjectSettingsDialog browser;
    browser.Create();
    browser.AddCast(&cast, "Guides");
    browser.Show();
    ASSERT_TRUE(browser.SelectObject(&guide));
    browser.GetTree().BeginLabelEdit(browser.GetTree().GetSelectedItem());
    // The draw callback gets a pointer to the local browser, so it has to be cleared before the
    // browser goes out of scope.
    kit::ui::SetDraw([](void* shown) { DrawObjectsBrowser(*static_cast<CObjectSettingsDialog*>(shown)); }, &browser);
    auto frames = [] {
        for (int frame = 0; frame < 3; ++frame) {
            kit::ui::BuildFrame();
        }
    };
    frames();
    ASSERT_TRUE(kit::ui::WantsKeyboard());
    // The points are set, but the key for point mode goes to the field, so the proxy stays in the
    // mode it started with and the taps below change nothing.
    EditPoints({{0, 0, 0}, {1, 0, 0}});
    Tap({kNext, kInsert});
    EXPECT_EQ(proxy.GetMode(), CurveGuideProxy::kMoveGuide) << "key 2 went to the field";

    browser.GetTree().EndLabelEdit(false);
    frames();
    ASSERT_FALSE(kit::ui::WantsKeyboard());
    // With the label edit over, the same steps reach the proxy: point mode is entered and next
    // moves from 0 to 1.
    EditPoints({{0, 0, 0}, {1, 0, 0}});
    Tap({kNext});
    EXPECT_EQ(proxy.GetPointIndex(), 1);
    kit::ui::SetDraw(nullptr, nullptr);
    kit::ui::Stop();
    browser.Destroy();
    cast.Remove(&guide);
    kit::os::ShutdownVideo();
}

TEST(PositionEditorProxyDriver, TheSelectionGetsTheProxyOfTheFirstClassThatEditsIt) {
    // The driver finds its proxies among the registered ones, so this has to come before the first
    // Update.
    RegisterPositionEditorProxies();
    PositionEditorProxyDriver driver;
    // Held by pointer so that the test can destroy it while the driver still has its proxy.
    auto guide = std::make_unique<CurveGuide>();
    Object other;

    driver.Update(guide.get(), 0.0f);
    auto* proxy = dynamic_cast<CurveGuideProxy*>(driver.GetProxy());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetGuide(), guide.get());
    EXPECT_NE(proxy->GetMarker(), nullptr);
    driver.Update(guide.get(), 0.0f);
    EXPECT_EQ(driver.GetProxy(), proxy) << "the same selection keeps its proxy";

    driver.Update(&other, 0.0f);
    EXPECT_EQ(driver.GetProxy(), nullptr) << "no proxy edits a plain object";
    // A selection without a proxy is no dead end: choosing the guide again gives it one, and
    // choosing nothing takes it away.
    driver.Update(guide.get(), 0.0f);
    ASSERT_NE(driver.GetProxy(), nullptr);
    driver.Update(nullptr, 0.0f);
    EXPECT_EQ(driver.GetProxy(), nullptr);

    // A guide that goes takes its proxy at once, before the browser's next poll.
    driver.Update(guide.get(), 0.0f);
    guide.reset();
    EXPECT_EQ(driver.GetProxy(), nullptr);
    // Both calls have to cope with a driver whose proxy has already gone with its guide.
    driver.Update(nullptr, 0.0f);
    driver.Render();
}

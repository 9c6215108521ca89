// The running level obeys the editor's and the window's text commands and the
// elements' messages: elements are made, renamed and deleted without a dangling
// reference, settings are saved and read back, the window's focus loss pauses.
#include "core/BannerAdManager.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/ObjectsBrowserTreeCtrl.h"
#include "elements/GameElement.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/GameBrisan.h"
#include "kit/os/disk.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gametest::GameBrisanLevel;

// Element classes the game has none of yet, under the names the state knows.
template <const char* kName> class TestElement : public GameElement {
public:
    // The returned pointer is the template argument itself, so one template serves several
    // classes. The argument has to be a constexpr array at namespace scope, because a string
    // literal is not allowed as a template argument here.
    const char* GetClassName() const override { return kName; }
    // Static, so its address can be handed to the element registry as a plain maker function. The
    // new element comes back as a raw pointer, so whoever asked for it has to see that it is
    // deleted.
    static GameElement* Make() { return new TestElement; }
};
constexpr char kRoute[] = "TrafficRoute";
GameElement* MakeRoute() { return new TrafficRoute; }
constexpr char kBanner[] = "BannerAdElement";
constexpr char kCrate[] = "WeaponCrate";

// The crate's settings block as the weapon crate keeps it: the element's block, then its
// place and its weapon (the pick-up itself is not needed here).
class TestCrate : public GameElement {
public:
    const char* GetClassName() const override { return kCrate; }
    static GameElement* Make() { return new TestCrate; }
    // The same routine serves writing and reading, as the copy, paste, save and load tests need.
    // Only the place, the rotation and the weapon are named here. The group and the display
    // distance that those tests check come from the base class's nested block, so leaving out that
    // call would lose them.
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("WeaponCrate", name);
        GameElement::Serialize(serializer, "");
        serializer.SerializeVector3("position", position);
        serializer.SerializeQuaternion("rotation", rotation);
        serializer.SerializeInt("weapon type", weaponType);
        serializer.EndSection();
    }
    // Zero is the value of a fresh crate, so the tests set 5 or 3 to tell a value that was carried
    // over from one that was merely left alone.
    int weaponType = 0;
};

// Records what the state hands to the ad manager.
class RecordingAds : public BannerAdManager {
public:
    // Neither override calls its base class, so the manager's own handling does not run. The
    // pointers are kept for comparison only: an entry in `removed` may belong to an element that
    // is already deleted and must not be followed.
    void AddAdElement(GameElement* element) override { added.push_back(element); }
    void RemoveAdElement(GameElement* element) override { removed.push_back(element); }
    std::vector<GameElement*> added, removed;
};

// The fixture for the level tests. A test calls Load, drives the state through Send or OnMessage,
// and calls Unload at its end. The helpers read `state`, so they are of use only between those two
// calls.
class EditorLevel : public GameBrisanLevel {
protected:
    // The classes and the ad manager have to be in place before a test calls Load: loading already
    // hands ad boards to the manager, and a saved crate can only be made again if its class is
    // registered. The recorded boxes are emptied because several tests compare their total number.
    void SetUp() override {
        GameBrisanLevel::SetUp();
        GameElementRegistry().Register(kRoute, &MakeRoute);
        GameElementRegistry().Register(kBanner, &TestElement<kBanner>::Make);
        GameElementRegistry().Register(kCrate, &TestCrate::Make);
        BannerAdManager::Install(&ads);
        testsupport::ClearRecordedBoxes();
    }
    // The installed manager is a member of this fixture and is destroyed with it, so the global
    // pointer is taken back first. Otherwise it would dangle once the test object is gone.
    void TearDown() override {
        BannerAdManager::Install(nullptr);
        GameBrisanLevel::TearDown();
    }
    // Compares addresses and does not look into the element, so it may be asked about one that has
    // just been deleted.
    bool Listed(const GameElement* element) const {
        const auto& list = state->GetElements();
        return std::find(list.begin(), list.end(), element) != list.end();
    }
    // Goes straight to the state and past the main program. What the two pointers mean depends on
    // the command: an int for a camera switch, a class name for a creation, an element and a tree
    // item for a rename. Nothing checks the types, so a wrong pairing compiles.
    int Send(const char* command, void* first = nullptr, void* second = nullptr) {
        return state->SystemMessage(command, first, second);
    }
    int MessageId(const char* name) { return MessageServer::Instance()->GetMessageId(name); }
    bool LogHas(const std::string& text) { return testsupport::ReadLog().find(text) != std::string::npos; }
    // Counts boxes whose whole text is equal, not those that merely contain it, so line breaks and
    // quotation marks in the expected text matter.
    int BoxesWith(const std::string& text) {
        const auto& boxes = testsupport::RecordedBoxes();
        return static_cast<int>(
            std::count_if(boxes.begin(), boxes.end(), [&](const std::string& box) { return box == text; }));
    }

    // Installed by address in SetUp, so it has to live as long as the fixture. A local variable in
    // a test would not do.
    RecordingAds ads;
};

// Needs no level: the browser is fed from a cast on the stack. The part of a name before the bar
// becomes a folder and the rest the label, so "Cameras|Free Camera" is found as "Free Camera"
// under "Cameras", while "Plain" hangs directly under the cast's root.
TEST(ObjectsBrowser, TreeFoldersSelectionAndForgetting) {
    Cast cast;
    Object driver, free, plain;
    cast.Add(&driver, "Cameras|Driver Camera 1");
    cast.Add(&free, "Cameras|Free Camera");
    cast.Add(&plain, "Plain");
    CObjectSettingsDialog browser;
    // A null cast still gets a root, which is why two roots are expected and "Misc" is at index 1.
    browser.AddCast(nullptr, "Empty");
    browser.AddCast(&cast, "Misc");
    ASSERT_EQ(browser.GetRoots().size(), 2u);
    const auto& misc = *browser.GetRoots()[1];
    EXPECT_EQ(misc.text, "Misc");
    ASSERT_EQ(misc.children.size(), 2u);
    EXPECT_EQ(misc.children[0]->text, "Cameras");
    // A folder item stands for no object. Code that walks the tree has to expect null here.
    EXPECT_EQ(misc.children[0]->object, nullptr);
    ASSERT_EQ(misc.children[0]->children.size(), 2u);
    EXPECT_EQ(misc.children[0]->children[1]->text, "Free Camera");
    EXPECT_EQ(misc.children[0]->children[1]->object, &free);
    EXPECT_EQ(misc.children[1]->text, "Plain");

    Object stranger;
    // Selecting something the tree does not list reports failure, which is how a caller can tell a
    // stale object from a listed one.
    EXPECT_FALSE(browser.SelectObject(&stranger));
    EXPECT_TRUE(browser.SelectObject(&free));
    EXPECT_EQ(browser.GetSelectedObject(), &free);
    // Forgetting a neighbour must leave the selection alone; only forgetting the selected object
    // itself clears it.
    browser.ForgetObject(&driver);
    EXPECT_EQ(browser.GetSelectedObject(), &free);
    browser.ForgetObject(&free);
    EXPECT_EQ(browser.GetSelectedObject(), nullptr);

    // A rebuild without the selected object drops the selection.
    browser.SelectObject(&plain);
    cast.Remove(&plain);
    browser.ClearTree();
    browser.AddCast(&cast, "Misc");
    // Comes after the cast is added again, because the selection is judged against the rebuilt
    // tree. Asked while the tree is still empty, the question would say nothing about which
    // objects remain.
    browser.DropUnlistedSelection();
    EXPECT_EQ(browser.GetSelectedObject(), nullptr);
}

// Takes the route through RequestGame and SetGame instead of the fixture's Load, since the command
// has to pass through the main program to its current state. The game is therefore fetched from
// the program, and the helpers built on `state` are not used.
TEST_F(EditorLevel, LostFocusPausesThroughTheMainProgramUnlessAMenuIsOpenOrPaused) {
    MainProgram* program = MainProgram::Instance();
    program->RequestGame("GameBrisan");
    program->SetGame();
    auto* game = dynamic_cast<GameBrisan*>(program->GetCurrentState());
    ASSERT_NE(game, nullptr);
    game->Unpause(); // off the start screen
    GameParameters* parameters = GameParameters::Instance();
    BrisanMenu* menu = BrisanMenu::Instance();

    parameters->raceMenuOpen = true;
    menu->menu = "race menu";
    // The answer is 0 here and also below, where the game does pause, so the return value tells
    // nothing. The pause flag and the menu name are what show the effect.
    EXPECT_EQ(program->SystemMessage("lost focus"), 0);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(menu->menu, "race menu");

    parameters->raceMenuOpen = false;
    EXPECT_EQ(program->SystemMessage("lost focus"), 0);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(game->GetPauseKind(), 0);
    EXPECT_EQ(menu->menu, "ingame_menu");

    // Already paused: nothing more happens.
    menu->menu = "tutorial";
    // The menu name was set by hand as a marker. A second run of the pause would overwrite it with
    // "ingame_menu", as the first one did.
    program->SystemMessage("lost focus");
    EXPECT_EQ(menu->menu, "tutorial");
    program->Exit();
}

TEST_F(EditorLevel, CommandTable) {
    GameBrisan& game = Load();
    game.Unpause(); // off the start screen
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    ASSERT_NE(browser, nullptr);

    // Texts not in the table, or accepted without effect.
    const size_t elementCount = game.GetElements().size();
    // Matching is exact: another letter case or a trailing blank makes a different, unknown
    // command. "Reset" does nothing here, while "reset" further down puts the bike back.
    for (const char* command :
         {"Lost Focus", "LOST FOCUS", "lost focus ", "no such command", "Create Lightmaps", "Load Lightmaps",
          "Save Lightmaps", "object updated", "Reset"}) {
        SCOPED_TRACE(command);
        // A real int stands behind both pointers, so a command that is accepted without effect
        // gets non-null data and cannot pass merely because its data was missing.
        int dummy = 0;
        EXPECT_EQ(Send(command, &dummy, &dummy), 0);
        EXPECT_FALSE(game.IsPaused());
        EXPECT_EQ(game.GetElements().size(), elementCount);
    }
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());

    // The browser comes up, restored and on top.
    browser->minimised = true;
    Send("show objectsettings");
    EXPECT_TRUE(browser->shown);
    EXPECT_FALSE(browser->minimised);
    EXPECT_TRUE(browser->topMost);

    // Camera switches: out-of-range indices give control 0.
    CameraManager* cameras = CameraManager::Instance();
    // Index 2 is used as a valid one below, so at least three controls are needed; with fewer it
    // would fall back to 0 like the out-of-range rows.
    ASSERT_GT(cameras->cameraControls.size(), 2u);
    struct {
        int index, active;
    } const switches[] = {{2, 2}, {99, 0}, {1, 1}, {-1, 0}};
    // The rows are ordered so that the expected control changes each time: 2, 0, 1, 0. A switch
    // that was ignored would leave the previous value and be noticed.
    for (auto row : switches) {
        int index = row.index;
        Send("Switch to camera", &index);
        EXPECT_EQ(cameras->activeIndex[0], row.active) << row.index;
    }

    // Texts come back from the locale's tables.
    TextManager* texts = TextManager::Instance();
    // Text 1 is replaced by a marker first, so that the reload has something to overwrite. The
    // second check rules out that the marker vanished only because the tables are now empty.
    texts->Clear();
    texts->LoadBytes("1;\"stale\"\n");
    Send("reload text");
    EXPECT_NE(texts->GetText(1), "stale");
    EXPECT_GT(texts->GetText(1).size(), 0u);

    // "reset" puts the bike back on the grid.
    Bike* bike = BikerManager::Instance()->GetBikes().at(0);
    // A copy, not a reference, because the bike is moved away below and the reset makes new bikes.
    const Vector3 grid = bike->position;
    for (int frame = 0; frame < 5; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    bike->position = grid + Vector3(30.0f, 0.0f, 30.0f);
    Send("reset");
    // Fetched again because the reset replaces the bikes, and the earlier pointer must not be used
    // after it. The bike was 30 units off on both x and z, so a tolerance of 1 clearly separates a
    // reset bike from a displaced one.
    Bike* reset = BikerManager::Instance()->GetBikes().at(0);
    EXPECT_NEAR(reset->position.x, grid.x, 1.0f);
    EXPECT_NEAR(reset->position.z, grid.z, 1.0f);
    Unload();
}

TEST_F(EditorLevel, CreatedElementsAreNumberedPlacedListedAndSelected) {
    GameBrisan& game = Load();
    // Level 1's four ad boards were handed to the manager while the level loaded.
    EXPECT_EQ(ads.added.size(), 4u);
    // Dropped so that the later comparison of the whole list sees only what this test creates.
    ads.added.clear();
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();

    GameElement* route = game.CreateGameElement("TrafficRoute", nullptr);
    ASSERT_NE(route, nullptr);
    const std::string routeName = route->GetName();
    ASSERT_EQ(routeName.rfind("TrafficRoute_", 0), 0u);
    // "TrafficRoute_" has 13 characters, so the number starts at index 13. If the route is
    // TrafficRoute_4, the banner becomes number 5, 6 is blocked by the saved name, and the crate
    // gets 7, which is the `first + 3` expected below.
    const int first = std::stoi(routeName.substr(13));
    EXPECT_TRUE(TrafficManager::Instance()->HasRoute(route));

    // The counter is shared by all classes; a number whose name the cast holds (in
    // another letter case, saved in an earlier run) is skipped.
    Object saved;
    CastManager::Instance()->GetCast("objects")->Add(&saved,
                                                     ("weaponcrate_" + std::to_string(first + 2)).c_str());
    Send("create game element", const_cast<char*>("BannerAdElement"));
    // New elements are appended, so the one just made is last in the list. Send returns only an
    // int, so this is how the test gets hold of it.
    GameElement* banner = game.GetElements().back();
    GameElement* crate = game.CreateGameElement("WeaponCrate", "");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(banner->GetName(), "BannerAdElement_" + std::to_string(first + 1));
    EXPECT_EQ(crate->GetName(), "WeaponCrate_" + std::to_string(first + 3));
    // Comparing the whole list also shows that the route and the crate were not handed to the ad
    // manager, and that the banner was handed over once.
    EXPECT_EQ(ads.added, std::vector<GameElement*>{banner});

    struct {
        GameElement* element;
        const char* cast;
    } const rows[] = {{route, "traffic"}, {banner, "banner"}, {crate, "objects"}};
    World* world = RwGraphics::Instance()->GetWorld() ? RwGraphics::Instance()->GetWorld() : game.GetWorld();
    ASSERT_NE(world, nullptr);
    for (auto row : rows) {
        SCOPED_TRACE(row.cast);
        const Cast* cast = CastManager::Instance()->GetCast(row.cast);
        EXPECT_TRUE(GameBrisan::CastHoldsName(cast, row.element->GetName(), nullptr));
        const auto& opaque = world->GetOpaqueObjects();
        const auto& transparent = world->GetTransparentObjects();
        // The two counts are added, so an element that is in neither list, in both, or twice in
        // one of them fails alike.
        const bool drawn = std::count(opaque.begin(), opaque.end(), row.element) +
                               std::count(transparent.begin(), transparent.end(), row.element) ==
                           1;
        EXPECT_TRUE(drawn);
        EXPECT_NE(browser->FindItem(row.element), nullptr);
    }
    const auto& transparent = world->GetTransparentObjects();
    EXPECT_NE(std::find(transparent.begin(), transparent.end(), crate), transparent.end());

    // Ten units in front of the current camera, selected.
    Camera* camera = RwGraphics::Instance()->GetCamera();
    ASSERT_NE(camera, nullptr);
    // The offset is turned by the camera's orientation, whose forward axis is +z. For an unturned
    // camera at (1, 2, 3) the expected place is (1, 2, 13). No frame runs between the creation and
    // this point, so the level has had no update in which to move the camera.
    const Vector3 expected = camera->GetPosition() + camera->GetOrientation().Transform(Vector3(0, 0, 10));
    EXPECT_NEAR(crate->GetPosition()->x, expected.x, 1e-3f);
    EXPECT_NEAR(crate->GetPosition()->y, expected.y, 1e-3f);
    EXPECT_NEAR(crate->GetPosition()->z, expected.z, 1e-3f);
    EXPECT_EQ(browser->GetSelectedObject(), crate);
    // Render objects measure their distance from the camera that draws, not the origin.
    EXPECT_NEAR(crate->RenderObject::GetCameraDistance(), 10.0f, 1e-3f);

    // An unknown class: the registry's box and nothing made.
    const size_t count = game.GetElements().size();
    Send("create game element", const_cast<char*>("NoSuchElement"));
    EXPECT_EQ(game.GetElements().size(), count);
    EXPECT_EQ(BoxesWith("Factory: could not create\n\"NoSuchElement\""), 1);
    Unload();
}

TEST_F(EditorLevel, DeletionLeavesNoReferenceAndNeverFreesTwice) {
    GameBrisan& game = Load();
    game.Unpause(); // off the start screen
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    const int deleteId = MessageId("delete game element");

    // "delete object": at once, with its child unparented and the selection cleared.
    GameElement* parent = game.CreateGameElement("WeaponCrate", "parent");
    GameElement* child = game.CreateGameElement("WeaponCrate", "child");
    // The link is set by hand, so that the deletion has a reference to clear. Without that
    // clearing the child would keep a pointer to freed memory.
    child->cachedParent = parent;
    const int repaints = browser->repaintCount;
    Send("select gameelement", parent);
    EXPECT_EQ(browser->GetSelectedObject(), parent);
    EXPECT_EQ(browser->repaintCount, repaints + 1);
    // Takes effect within the call, with no frame in between. From here on `parent` may only be
    // compared as an address, as Listed does; the child is still alive and may be read.
    Send("delete object", parent);
    EXPECT_FALSE(Listed(parent));
    EXPECT_EQ(child->cachedParent, nullptr);
    EXPECT_EQ(browser->GetSelectedObject(), nullptr);
    EXPECT_FALSE(GameBrisan::CastHoldsName(CastManager::Instance()->GetCast("objects"), "parent", nullptr));

    // The message: queued once, deleted at the end of the next complete frame; a
    // paused frame keeps it waiting.
    GameElement* queued = game.CreateGameElement("WeaponCrate", "queued");
    // Sent twice on purpose: the queue holds an element once, since a second entry would lead to a
    // second deletion.
    game.OnMessage(deleteId, queued);
    game.OnMessage(deleteId, queued);
    EXPECT_EQ(game.GetDeleteQueue().size(), 1u);
    // The queue is worked off in a frame that runs to its end, and a paused one does not get that
    // far. So the element is still listed after the first update and gone after the second.
    game.Pause(false, 0);
    game.Update(1.0f / 60.0f);
    EXPECT_TRUE(Listed(queued));
    game.Unpause();
    game.Update(1.0f / 60.0f);
    EXPECT_FALSE(Listed(queued));
    EXPECT_TRUE(game.GetDeleteQueue().empty());

    // Queued, then deleted by the editor: freed once.
    GameElement* twice = game.CreateGameElement("WeaponCrate", "twice");
    game.OnMessage(deleteId, twice);
    // The direct deletion also has to take the element out of the queue. Otherwise the update
    // below would find an entry for memory that is already freed; that update is itself part of
    // the check.
    Send("delete object", twice);
    EXPECT_TRUE(game.GetDeleteQueue().empty());
    game.Update(1.0f / 60.0f);

    // A route and an ad element leave their managers.
    GameElement* route = game.CreateGameElement("TrafficRoute", nullptr);
    GameElement* banner = game.CreateGameElement("BannerAdElement", nullptr);
    // The route goes by the direct command and the banner by the queued message, so both ways of
    // deleting are seen to inform the managers. The checks afterwards use the old pointers as
    // addresses only.
    Send("delete object", route);
    game.OnMessage(deleteId, banner);
    game.Update(1.0f / 60.0f);
    EXPECT_FALSE(TrafficManager::Instance()->HasRoute(route));
    EXPECT_EQ(ads.removed, std::vector<GameElement*>{banner});

    // Refused or skipped, each with a log line: the state's particle system, a settings
    // object, a pointer to nothing of the level (never followed).
    GameElement* wheelie = game.GetParticleSystem("Wheelie Particles");
    ASSERT_NE(wheelie, nullptr);
    Send("delete object", wheelie);
    EXPECT_EQ(game.GetParticleSystem("Wheelie Particles"), wheelie);
    EXPECT_TRUE(LogHas("delete refused, the element belongs to the state"));
    RenderObject* ground = Track::Instance()->GetElement(6); // "groundparticles_6"
    ASSERT_NE(ground, nullptr);
    Send("delete object", ground);
    EXPECT_EQ(Track::Instance()->GetElement(6), ground);
    EXPECT_TRUE(LogHas("delete refused, the element belongs to the track"));
    Send("delete object", LevelSettings::Instance());
    EXPECT_TRUE(LogHas("delete object: not an element of the level"));
    // Zeroed storage with the size and alignment of an element, but no constructor has run in it.
    // A virtual call through it would have no valid table to go by, so the test can only pass if
    // the queue compares the address with the level's list before using it.
    alignas(GameElement) char nothing[sizeof(GameElement)] = {};
    game.OnMessage(deleteId, nothing);
    game.Update(1.0f / 60.0f);
    EXPECT_TRUE(LogHas("queued element no longer in the level, skipped"));
    game.OnMessage(deleteId, nullptr);
    EXPECT_TRUE(game.GetDeleteQueue().empty());
    Unload();
}

TEST_F(EditorLevel, RenameKeepsTheFolderAndRefusesTakenOrUnstorableNames) {
    GameBrisan& game = Load();
    GameElement* crate = game.CreateGameElement("WeaponCrate", "Crates|crate_1");
    game.CreateGameElement("WeaponCrate", "Crates|crate_2");
    game.CreateGameElement("WeaponCrate", "Crates|Crate_3");
    CObjectSettingsDialog::TreeItem item;
    // Follows what the browser sends: the object first, then the tree item that carries the new
    // text. The result is 1 when the name was taken and 0 when it was refused.
    auto rename = [&](Object* object, const char* text) {
        item.text = text;
        return Send("rename object", object, &item);
    };
    EXPECT_EQ(rename(crate, "big"), 1);
    EXPECT_EQ(crate->GetName(), "Crates|big");

    // A refusal raises the box only when another element holds the name, and letter case does not
    // count: "CRATE_3" collides with "Crate_3". The crate's own present name, an empty text, a
    // quotation mark and a line break are refused without a box.
    struct {
        const char* text;
        int boxes;
    } const refused[] = {{"crate_2", 1}, {"CRATE_3", 1},    {"big", 0},
                         {"", 0},        {"say \"hi\"", 0}, {"two\nlines", 0}};
    for (auto row : refused) {
        SCOPED_TRACE(row.text);
        // Cleared for each row, since the box count below is per rename and would otherwise add up
        // over the rows.
        testsupport::ClearRecordedBoxes();
        EXPECT_EQ(rename(crate, row.text), 0);
        EXPECT_EQ(crate->GetName(), "Crates|big");
        EXPECT_EQ(BoxesWith("name not unique"), row.boxes);
    }
    // The level settings are an object but not an element of the level, so the rename is refused
    // although the name itself would be acceptable.
    EXPECT_EQ(rename(LevelSettings::Instance(), "level2"), 0);

    // An element of another cast is renamed there.
    GameElement* smoke = game.CreateGameElement("GeParticleSystem", "smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(rename(smoke, "fog"), 1);
    EXPECT_TRUE(
        GameBrisan::CastHoldsName(CastManager::Instance()->GetCast("levelparticles"), "fog", nullptr));
    Unload();
}

TEST_F(EditorLevel, FindAndTutorialMessages) {
    GameBrisan& game = Load();
    game.Unpause(); // off the start screen
    game.CreateGameElement("WeaponCrate", "twin");
    // CreateGameElement accepts a given name that is already in use, unlike a rename. With two
    // elements of one name, the search returns the one made last.
    GameElement* last = game.CreateGameElement("WeaponCrate", "twin");
    const int findId = MessageId("find game element");
    // The element's address comes back as an integer, so 0 means not found. The search respects
    // letter case, whereas the uniqueness check of a rename does not.
    EXPECT_EQ(game.OnMessage(findId, const_cast<char*>("twin")), reinterpret_cast<intptr_t>(last));
    EXPECT_EQ(game.OnMessage(findId, const_cast<char*>("TWIN")), 0);
    EXPECT_EQ(game.OnMessage(findId, nullptr), 0);
    // A message the state does not answer finds nothing, even with a name as its data.
    EXPECT_EQ(game.OnMessage(MessageId("race start"), const_cast<char*>("twin")), 0);

    // Text 7 for controller layout 1; a tutorial message without its number shows nothing.
    TextManager::Instance()->LoadBytes("1007;\"Brake now\"\n");
    GameParameters::Instance()->controller_layout = 1;
    const int tutorialId = MessageId("display tutorial message");
    game.OnMessage(tutorialId, nullptr);
    EXPECT_FALSE(game.IsPaused());
    int number = 7;
    game.OnMessage(tutorialId, &number);
    BrisanMenu* menu = BrisanMenu::Instance();
    EXPECT_EQ(menu->menu, "tutorial");
    // Indexing a missing variable gives an empty text instead of an error, so an unset variable
    // shows up here as a failed comparison.
    EXPECT_EQ(menu->textVariables["%tutorial_text%"], "Brake now");
    EXPECT_TRUE(game.IsPaused());
    // Kind 1 marks the pause made by a tutorial message; the pause after losing the focus has kind
    // 0.
    EXPECT_EQ(game.GetPauseKind(), 1);

    // Once the race is decided nothing happens.
    game.Unpause();
    GameParameters::Instance()->raceOver = true;
    game.Update(0.1f);
    // Again a marker: a message that was still shown would replace it with "tutorial".
    menu->menu = "results";
    game.OnMessage(tutorialId, &number);
    EXPECT_EQ(menu->menu, "results");
    EXPECT_FALSE(game.IsPaused());
    Unload();
}

TEST_F(EditorLevel, SaveLoadAndACreatedElementSurvivesTheNextLoad) {
    GameBrisan& game = Load();
    // A crate made, retuned by copy and paste, moved and turned, saved.
    auto* model = static_cast<TestCrate*>(game.CreateGameElement("WeaponCrate", "model"));
    ASSERT_NE(model, nullptr);
    model->group = 7;
    model->displayDistance = 120;
    model->weaponType = 5;
    Send("copy settings", model, const_cast<char*>("model"));
    auto* crate = static_cast<TestCrate*>(game.CreateGameElement("WeaponCrate", nullptr));
    // Kept as a copy of the text, because it is needed after Unload, when the crate itself no
    // longer exists.
    const std::string name = crate->GetName();
    Send("paste settings", crate);
    EXPECT_EQ(crate->group, 7);
    EXPECT_EQ(crate->displayDistance, 120);
    EXPECT_EQ(crate->weaponType, 5);
    EXPECT_EQ(crate->GetName(), name); // the paste keeps the crate's own name
    const Vector3 moved(12.0f, 3.0f, -40.0f);
    const Quaternion turned = Quaternion::FromAxisAngle(0.5f, Vector3(0.0f, 1.0f, 0.0f));
    // Place and rotation are part of the crate's settings block, so they are set after the paste.
    // Set earlier, they could be overwritten by the model's values.
    crate->SetPosition(moved);
    crate->SetRotation(turned);
    // A particle system made and moved (its class keeps its place as "Base Position").
    GameElement* smoke = game.CreateGameElement("GeParticleSystem", nullptr);
    ASSERT_NE(smoke, nullptr);
    const std::string smokeName = smoke->GetName();
    const Vector3 smokePlace(-8.0f, 1.0f, 25.0f);
    smoke->SetPosition(smokePlace);
    LevelSettings::Instance()->startLineBehindDistance = 21.5f;
    Send("save settings");
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    const std::string box = testsupport::RecordedBoxes()[0];
    EXPECT_EQ(box.rfind("Settings saved:\n\n", 0), 0u);
    for (int i = 0; i < GameBrisan::kSettingsFileCount; ++i) {
        const std::string file = GameBrisan::kSettingsFiles[i].file;
        // The bikes do not appear under this table entry; the check after the loop looks for the
        // first of the bike files instead.
        if (file != "bikes.txt") {
            EXPECT_NE(box.find("    " + file + "\n"), std::string::npos) << file;
        }
    }
    EXPECT_NE(box.find(std::string(GameBrisan::kBikeFiles[0])), std::string::npos);

    // Read back: the edited value returns, no element is made twice.
    const size_t count = game.GetElements().size();
    // Both values are spoiled after saving, so that 21.5 and 7 can only come back from the files.
    // The unchanged element count shows that the load filled in the existing crate and did not
    // make another.
    LevelSettings::Instance()->startLineBehindDistance = 3.0f;
    crate->group = 0;
    Send("load settings");
    EXPECT_FLOAT_EQ(LevelSettings::Instance()->startLineBehindDistance, 21.5f);
    EXPECT_EQ(crate->group, 7);
    EXPECT_EQ(game.GetElements().size(), count);

    // The next load has it under its name with its values and in its place.
    Unload();
    GameBrisan& again = Load();
    TestCrate* found = nullptr;
    GameElement* foundSmoke = nullptr;
    // Elements are looked for by name, since the pointers from the first load are dead. The cast
    // to TestCrate is made only for the element whose name matches, because the list also holds
    // other classes.
    for (GameElement* element : again.GetElements()) {
        found = element->GetName() == name ? static_cast<TestCrate*>(element) : found;
        foundSmoke = element->GetName() == smokeName ? element : foundSmoke;
    }
    ASSERT_NE(foundSmoke, nullptr);
    EXPECT_NEAR(foundSmoke->GetPosition()->x, smokePlace.x, 1e-3f);
    EXPECT_NEAR(foundSmoke->GetPosition()->y, smokePlace.y, 1e-3f);
    EXPECT_NEAR(foundSmoke->GetPosition()->z, smokePlace.z, 1e-3f);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->group, 7);
    EXPECT_EQ(found->displayDistance, 120);
    EXPECT_EQ(found->weaponType, 5);
    EXPECT_NEAR(found->GetPosition()->x, moved.x, 1e-3f);
    EXPECT_NEAR(found->GetPosition()->y, moved.y, 1e-3f);
    EXPECT_NEAR(found->GetPosition()->z, moved.z, 1e-3f);
    const Quaternion& rotation = *found->GetRotation();
    // A quaternion and its negative describe the same rotation, so the absolute value of their dot
    // product is compared. It is 1 for equal unit quaternions of either sign; comparing the
    // components one by one could fail on a correct result.
    EXPECT_NEAR(std::abs(rotation.w * turned.w + rotation.x * turned.x + rotation.y * turned.y +
                         rotation.z * turned.z),
                1.0f, 1e-4f);
    Unload();
}

// The browser's gestures against the level: a label edit renames through the state, the
// context menu copies, pastes and deletes the item clicked.
TEST_F(EditorLevel, BrowserLabelEditsAndContextMenuActOnTheLevel) {
    GameBrisan& game = Load();
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    ObjectsBrowserTreeCtrl& tree = browser->GetTree();
    auto* model = static_cast<TestCrate*>(game.CreateGameElement("WeaponCrate", "Crates|crate_1"));
    auto* other = static_cast<TestCrate*>(game.CreateGameElement("WeaponCrate", "Crates|crate_2"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(other, nullptr);
    // The item is looked up again from the object after the edit, because the tree may have been
    // rebuilt and an item pointer from before could be stale. The label returned is therefore what
    // the tree now shows, not what was typed.
    auto edit = [&](const char* text, bool accept) {
        tree.BeginLabelEdit(browser->FindItem(model));
        tree.editText = text;
        tree.EndLabelEdit(accept);
        return browser->FindItem(model)->text;
    };
    EXPECT_EQ(edit("renamed", false), "crate_1");
    EXPECT_EQ(model->GetName(), "Crates|crate_1");
    testsupport::ClearRecordedBoxes();
    // Differs from the other crate's label only in its first letter's case, which is enough to be
    // refused. The label has to fall back to the old text, or the tree would show a name the
    // element does not have.
    EXPECT_EQ(edit("Crate_2", true), "crate_1");
    EXPECT_EQ(BoxesWith("name not unique"), 1);
    EXPECT_EQ(model->GetName(), "Crates|crate_1");
    EXPECT_EQ(edit("model", true), "model");
    EXPECT_EQ(model->GetName(), "Crates|model");
    EXPECT_TRUE(
        GameBrisan::CastHoldsName(CastManager::Instance()->GetCast("objects"), "Crates|model", nullptr));

    // Copy on one crate, paste on the other: a right-click picks each.
    model->group = 4;
    model->weaponType = 3;
    // The right-click decides which item the next menu command acts on, so each command needs its
    // own click first. Without the second one, the paste would go back to the crate it was copied
    // from.
    tree.OnRightClick(browser->FindItem(model));
    EXPECT_TRUE(tree.RunMenuCommand(ObjectsBrowserTreeCtrl::MenuCommand::kCopySettings));
    tree.OnRightClick(browser->FindItem(other));
    EXPECT_TRUE(tree.RunMenuCommand(ObjectsBrowserTreeCtrl::MenuCommand::kPasteSettings));
    EXPECT_EQ(other->group, 4);
    EXPECT_EQ(other->weaponType, 3);
    EXPECT_EQ(other->GetName(), "Crates|crate_2");
    EXPECT_FALSE(tree.RunMenuCommand(ObjectsBrowserTreeCtrl::MenuCommand::kClone));

    // Delete: gone from the level and from the rebuilt tree.
    tree.OnRightClick(browser->FindItem(other));
    EXPECT_TRUE(tree.RunMenuCommand(ObjectsBrowserTreeCtrl::MenuCommand::kDelete));
    EXPECT_FALSE(Listed(other));
    // After the deletion `other` serves only as an address to search for. The model's item is
    // checked as well, so that a tree that came back empty does not pass.
    EXPECT_EQ(browser->FindItem(other), nullptr);
    EXPECT_NE(browser->FindItem(model), nullptr);

    // The accepted name is saved and read by the next load.
    Send("save settings");
    Unload();
    GameBrisan& again = Load();
    const auto& elements = again.GetElements();
    // Exactly one element with the new name and none with the old: a save that kept the old entry
    // beside the new one would bring back a second crate.
    EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                            [](const GameElement* element) { return element->GetName() == "Crates|model"; }),
              1);
    EXPECT_EQ(
        std::count_if(elements.begin(), elements.end(),
                      [](const GameElement* element) { return element->GetName() == "Crates|crate_1"; }),
        0);
    Unload();
}

// The content's icons as the level's browser loads them: every file, and one for every
// element class of the registry.
TEST_F(EditorLevel, TheBrowserLoadsEveryIconAndEachElementClassHasOne) {
    GameBrisan& game = Load();
    const CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    const std::vector<std::string>& icons = browser->GetIconNames();
    size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(testsupport::RunFolder() + "/data/common/icons")) {
        // Only the extension ".bmp" in small letters counts, as the comparison is exact. Other
        // files in the folder do not disturb the total.
        files += entry.path().extension() == ".bmp" ? 1 : 0;
    }
    EXPECT_EQ(icons.size(), files);
    const auto has = [&](const std::string& name) {
        return std::find(icons.begin(), icons.end(), name) != icons.end();
    };
    for (const char* name : {CObjectSettingsDialog::kDefaultIconName, CObjectSettingsDialog::kFolderIconName,
                             CObjectSettingsDialog::kDynamicIconName}) {
        EXPECT_TRUE(has(name)) << name;
    }
    // Taken by value because ToLower changes the text in place, and the icons are listed under the
    // class name in small letters. A newly registered element class without an icon file makes
    // this test fail.
    for (std::string name : GameElementRegistry().GetNames()) {
        StringUtil::ToLower(name);
        EXPECT_TRUE(has(name)) << name;
    }
    EXPECT_NE(browser->GetOverlayIcon(), CObjectSettingsDialog::kFallbackOverlayIcon);
    Unload();
}

TEST_F(EditorLevel, TheCreateDialogListsTheRegistryAndCreatesSelectedElements) {
    GameBrisan& game = Load();
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    browser->RunMenu(CObjectSettingsDialog::kCreateGameElement);
    CCreateGameElementDialog& dialog = browser->CreateDialog();
    ASSERT_TRUE(dialog.IsShown());
    // Same content and same order, so an index in the dialog can be used as an index into the
    // registry's names. The list is required to be non-empty before entry 0 is read below.
    EXPECT_EQ(dialog.Names(), GameElementRegistry().GetNames());
    EXPECT_TRUE(std::is_sorted(dialog.Names().begin(), dialog.Names().end()));
    ASSERT_FALSE(dialog.Names().empty());
    EXPECT_EQ(dialog.Selected(), 0);

    const size_t count = game.GetElements().size();
    std::vector<GameElement*> made;
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(dialog.PressCreate());
        // Checked before the new element is recorded, hence the added 1: on the second press
        // `made` holds one element and the list has to be `count` + 2 long. The dialog stays open
        // between presses, so the same entry can be created repeatedly.
        ASSERT_EQ(game.GetElements().size(), count + made.size() + 1);
        made.push_back(game.GetElements().back());
        EXPECT_EQ(made.back()->GetClassName(), dialog.Names()[0]);
        EXPECT_EQ(browser->GetSelectedObject(), made.back());
        EXPECT_TRUE(dialog.IsShown());
    }
    for (GameElement* element : made) {
        EXPECT_NE(browser->FindItem(element), nullptr);
    }
    EXPECT_NE(made[0]->GetName(), made[1]->GetName());
    dialog.PressOk();
    EXPECT_FALSE(dialog.IsShown());
    Unload();
}

TEST_F(EditorLevel, ResetDropsASelectedBikeAndListsTheNewOnes) {
    GameBrisan& game = Load();
    CObjectSettingsDialog* browser = game.GetObjectsBrowser();
    Bike* bike = BikerManager::Instance()->GetBikes().at(0);
    // A bike is selected although it comes from the biker manager and not from the state's
    // creation command. The reset then replaces it, so a selection left in place would point to a
    // deleted bike.
    Send("select gameelement", bike);
    ASSERT_EQ(browser->GetSelectedObject(), bike);
    Send("reset");
    EXPECT_EQ(browser->GetSelectedObject(), nullptr);
    Bike* fresh = BikerManager::Instance()->GetBikes().at(0);
    EXPECT_NE(browser->FindItem(fresh), nullptr);
    Unload();
}

} // namespace

namespace {

TEST_F(EditorLevel, SaveWithEveryTargetTakenByAFolderWarns) {
    GameBrisan& game = Load();
    FileSystem* files = FileSystem::Instance();
    // Puts a folder where the settings file should go, so that opening it for writing fails. An
    // existing file has to be removed first, because a folder cannot be created over it.
    auto block = [files](const std::string& name) {
        const std::string path = kit::os::DiskPath(files->ResolvePath(name));
        std::filesystem::remove(path);
        std::filesystem::create_directories(path);
    };
    for (int i = 0; i < GameBrisan::kSettingsFileCount; ++i) {
        block(std::string(GameBrisan::kSettingsFiles[i].folder) + GameBrisan::kSettingsFiles[i].file);
    }
    // Each bike is saved to a file of its own, named after the member of the "bikes" cast. These
    // have to be blocked as well, since a single successful write would bring up the ordinary list
    // of saved files instead of the warning.
    for (const auto& member : CastManager::Instance()->GetCast("bikes")->GetMembers()) {
        block("<CP>\\settings\\global\\" + member->GetName() + ".txt");
    }
    Send("save settings");
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "*********** WARNING ***********\n\nNO SETTINGS SAVED\n\n");
    EXPECT_TRUE(game.GetSavedFilesText().empty());
    Unload();
}

} // namespace

// The menu game state on the shipped data, headless on the null device: the first
// start's videos (through a recording player behind the video seam), the return from a
// race, the idle timer and the attract video, the editor's commands over the menus'
// settings files and elements (through test elements behind the element seam), and the
// language choice.
#include "frontend/GameBrisanMenu.h"
#include "core/AsciiSerializer.h"
#include "core/AudioStream.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/GameElementAccess.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/ObjectsBrowser.h"
#include "core/RenderObject.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "core/VideoPlayer.h"
#include "editor/CObjectSettingsDialog.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/LoadingScreen.h"
#include "frontend/MenuVideoPlayer.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuItem.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SettingsFiles.h"
#include "kit/gfx/null.h"
#include "kit/os/disk.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "tests/frontend/MenuStateSetUp.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kVkReturn = 13, kVkDown = 40;
constexpr int kSettleFrames = 60; // a screen's fade
constexpr int kWidth = 400, kHeight = 300;

constexpr const char* kLogo1 = "<PP>\\Videos\\logo1.avi";
constexpr const char* kLogo2 = "<PP>\\Videos\\logo2.avi";
constexpr const char* kSoundLogo = "<PP>\\Videos\\soundlogo.avi";
constexpr const char* kIntro = "<PP>\\Videos\\intro.avi";
constexpr const char* kAttract = "<PP>\\Videos\\attract_mode.avi";

// Plays every video until it is stopped or the test ends it; the files named missing
// cannot be played.
class RecordingVideoPlayer : public VideoPlayer {
public:
    bool IsPlaying() const override { return playing; }
    bool Play(const char* path) override {
        played.push_back(path);
        playing = !missing.count(path);
        return playing;
    }
    void Stop() override {
        ++stops;
        playing = false;
    }
    void End() { playing = false; }

    std::vector<std::string> played;
    std::set<std::string> missing;
    bool playing = false;
    int stops = 0;
};

// The elements the editor makes in these tests: a render object with one value.
class TestBlock : public RenderObject {
public:
    static constexpr const char* kClass = "TestBlock";
    const char* GetClassName() const override { return kClass; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Test Block", name);
        serializer.SerializeFloat("height", height);
        serializer.EndSection();
    }
    void Render() override {}
    void Update(float) override {}
    float height = 0.0f;
    int resets = 0;
};

class TestBlockAccess : public GameElementAccess {
public:
    RenderObject* Create(const char* className) override {
        return std::string(className) == TestBlock::kClass ? new TestBlock() : nullptr;
    }
    // The tests' element pointers are their blocks.
    RenderObject* AsRenderObject(GameElement* element) override {
        return reinterpret_cast<TestBlock*>(element);
    }
    bool IsGameElement(Object* object) override { return dynamic_cast<TestBlock*>(object) != nullptr; }
    void Reset(RenderObject* element) override { ++static_cast<TestBlock*>(element)->resets; }
};

kit::os::LocalTime FixedClock() {
    kit::os::LocalTime time{};
    time.year = 2026, time.month = 12, time.day = 24, time.hour = 18, time.minute = 30, time.second = 5;
    return time;
}

class MenuState : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CopyRunData();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt"));
        menutest::InstallDataPaths();
        *GameParameters::Instance() = GameParameters();
        RegisterFrontendClasses();
        VideoPlayer::Install(&video);
        GameElementAccess::Install(&blocks);
        ObjectsBrowserMaker::Install(CObjectSettingsDialog::Maker());
        SetSettingsClock(&FixedClock);
        menutest::UseDevice(kit::gfx::kDeviceNull, &fakeWindow, kWidth, kHeight);
    }
    void TearDown() override {
        state.reset();
        SetSettingsClock(nullptr);
        ObjectsBrowserMaker::Install(nullptr);
        GameElementAccess::Install(nullptr);
        VideoPlayer::Install(nullptr);
        menutest::ReleaseDevices();
        menutest::RemoveDataPaths();
    }
    GameBrisanMenu& Start(bool firstStart, const char* nextMenu = "") {
        GameParameters::Instance()->firstStart = firstStart;
        GameParameters::Instance()->SetNextMenu(nextMenu);
        state = std::make_unique<GameBrisanMenu>();
        state->Init();
        return *state;
    }
    // One frame: the keyboard, the input, the state and its picture.
    void Frame(float dt = kFrame) {
        KeyboardInput::Instance()->Update(dt);
        InputController::Instance()->Update(dt);
        state->Update(dt);
        state->Render();
    }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            Frame(dt);
        }
    }
    // A key down for one frame, up for the next.
    void Press(int key) {
        KeyboardInput::Instance()->OnKeyDown(key);
        Frame();
        KeyboardInput::Instance()->OnKeyUp(key);
        Frame();
    }
    // Whether the next frame draws anything.
    bool FrameDraws() {
        kit::gfx::NullDeviceRecord() = {};
        Frame();
        return !kit::gfx::NullDeviceRecord().draws.empty();
    }
    static std::string Screen() { return BrisanMenu::Instance()->menu; }
    bool MusicPlays() const {
        return state->GetMusic() &&
               state->GetMusic()->GetResolvedName().find("songmenu.rws") != std::string::npos;
    }
    static void Send(const MessageName& message, void* data = nullptr) {
        MessageServer::Instance()->SendMessage(0, message.Id(), data);
    }

    int fakeWindow = 0; // the null device's stand-in window
    RecordingVideoPlayer video;
    TestBlockAccess blocks;
    std::unique_ptr<GameBrisanMenu> state;
};

// [SECTION] Intro

// Each video waits for its end or a "menu select"; nothing is drawn until the menus run.
TEST_F(MenuState, TheFirstStartPlaysTheVideosInOrderThenTheMenusWithMusic) {
    GameBrisanMenu& menus = Start(true);
    EXPECT_FALSE(GameParameters::Instance()->firstStart);
    EXPECT_EQ(Screen(), GameBrisanMenu::kLanguageScreen);
    const struct {
        bool bySelect; // else the video runs to its end
        const char* next;
        int state;
    } kSteps[] = {
        {true, kLogo2, GameBrisanMenu::kIntroLogo2},
        {false, kSoundLogo, GameBrisanMenu::kIntroSoundLogo},
        {true, kIntro, GameBrisanMenu::kIntroMovie},
    };
    std::vector<std::string> expected{kLogo1};
    EXPECT_EQ(video.played, expected);
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.next);
        EXPECT_FALSE(FrameDraws());
        EXPECT_FALSE(MusicPlays());
        step.bySelect ? Press(kVkReturn) : (video.End(), Frame());
        expected.push_back(step.next);
        EXPECT_EQ(video.played, expected);
        EXPECT_EQ(menus.GetIntroState(), step.state);
    }
    EXPECT_EQ(video.stops, 2);
    video.End();
    Frame();
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroMenus);
    EXPECT_TRUE(MusicPlays());
    EXPECT_TRUE(FrameDraws());
    EXPECT_EQ(video.played.size(), 4u);
}

// The game's player on the built videos: each plays in turn, "menu select" skips it and
// one left alone runs to its end.
TEST_F(MenuState, TheGamesPlayerPlaysTheBuiltVideosInOrder) {
    MenuVideoPlayer player;
    VideoPlayer::Install(&player);
    GameBrisanMenu& menus = Start(true);
    auto frame = [&] {
        if (player.IsPlaying()) {
            player.Update(kFrame);
        }
        Frame();
    };
    auto skip = [&] {
        frame(); // a select held as a video starts does not stop it
        EXPECT_GT(player.ShownFrame(), -1);
        KeyboardInput::Instance()->OnKeyDown(kVkReturn);
        frame();
        KeyboardInput::Instance()->OnKeyUp(kVkReturn);
        frame();
    };
    EXPECT_EQ(player.PlayingPath(), kLogo1);
    skip();
    EXPECT_EQ(player.PlayingPath(), kLogo2);
    constexpr int kLogoFrames = 3 * 30;
    int frames = 0;
    for (; player.PlayingPath() == kLogo2 && frames < 2 * kLogoFrames; ++frames) {
        frame();
    }
    EXPECT_NEAR(frames, kLogoFrames, 2);
    for (const char* next : {kSoundLogo, kIntro}) {
        EXPECT_EQ(player.PlayingPath(), next);
        skip();
    }
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroMenus);
    EXPECT_EQ(testsupport::ReadLog().find("VideoPlayer:"), std::string::npos);
    state.reset();
    VideoPlayer::Install(nullptr);
}

// Quitting during a video: the state's exit stops it before the audio goes, so its
// sound stream is not left to the audio's clear (the quit crashed in the stream's Stop).
TEST_F(MenuState, AnExitDuringAVideoStopsItBeforeTheAudio) {
    MenuVideoPlayer player;
    VideoPlayer::Install(&player);
    Start(true);
    player.Update(kFrame);
    ASSERT_TRUE(player.IsPlaying());
    ASSERT_NE(player.Sound(), nullptr);
    state.reset();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Sound(), nullptr);
    player.Stop(); // nothing left to free
    VideoPlayer::Install(nullptr);
}

TEST_F(MenuState, VideosThatCannotPlayPassAtOnceAndNothingIsDrawnMeanwhile) {
    video.missing = {kLogo1, kLogo2, kSoundLogo, kIntro};
    GameBrisanMenu& menus = Start(true);
    // One update for each intro state, nothing drawn before the menus.
    std::vector<int> states;
    while (menus.GetIntroState() != GameBrisanMenu::kIntroMenus && states.size() < 10) {
        const bool drawn = FrameDraws();
        states.push_back(menus.GetIntroState());
        if (states.back() != GameBrisanMenu::kIntroMenus) {
            EXPECT_FALSE(drawn) << "intro state " << states.back();
        }
    }
    EXPECT_EQ(states, (std::vector<int>{GameBrisanMenu::kIntroLogo2, GameBrisanMenu::kIntroSoundLogo,
                                        GameBrisanMenu::kIntroMovie, GameBrisanMenu::kIntroMenus}));
    EXPECT_EQ(video.played, (std::vector<std::string>{kLogo1, kLogo2, kSoundLogo, kIntro}));
    EXPECT_EQ(video.stops, 0);
    EXPECT_TRUE(MusicPlays());
    EXPECT_TRUE(FrameDraws());
}

// The first screen and the intro state by how the menus are reached.
TEST_F(MenuState, TheFirstScreenIsTheRacesOrTheLanguageOrTheTitle) {
    const struct {
        const char* what;
        bool firstStart, soakTest;
        const char* nextMenu;
        const char* screen;
        int introState;
    } kCases[] = {
        {"first start", true, false, "", GameBrisanMenu::kLanguageScreen, GameBrisanMenu::kIntroLogo1},
        {"first start while soaking", true, true, "", GameBrisanMenu::kLanguageScreen,
         GameBrisanMenu::kIntroMenus},
        {"a later start", false, false, "", GameBrisanMenu::kFirstScreen, GameBrisanMenu::kIntroMenus},
        {"back from a race", false, false, "main", "main", GameBrisanMenu::kIntroMenus},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        video.played.clear();
        LoadingScreen* loading = LoadingScreen::Instance();
        loading->expectedSeconds = 0.0f;
        loading->progress = loading->highestProgress = 0;
        GameParameters::Instance()->soakTest = c.soakTest;
        GameBrisanMenu& menus = Start(c.firstStart, c.nextMenu);
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_STREQ(GameParameters::Instance()->nextMenu, "");
        EXPECT_EQ(menus.GetIntroState(), c.introState);
        EXPECT_EQ(MusicPlays(), c.introState == GameBrisanMenu::kIntroMenus);
        // The loading bar runs through the load unless the start-up picture stands for it.
        const LoadingScreen& bar = *LoadingScreen::Instance();
        EXPECT_EQ(bar.expectedSeconds, c.firstStart ? 0.0f : 6.0f);
        EXPECT_EQ(bar.highestProgress, 10);
        EXPECT_FALSE(bar.active);
        menus.Exit();
        state.reset();
    }
}

// [SECTION] Idle time and the attract video

TEST_F(MenuState, TheIdleTimeRunsOnTheTitlesWithoutAPromptAndMenuInputResetsIt) {
    const struct {
        const char* what;
        const char* screen;
        bool prompt;
        int key; // pressed at the end, 0 for none
        bool runs;
    } kCases[] = {
        {"main", "main", false, 0, true},
        {"the title", "start", false, 0, true},
        {"a save prompt open", "main", true, 0, false},
        {"another screen", "track_selection", false, 0, false},
        {"menu input", "main", false, kVkDown, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        GameBrisanMenu& menus = Start(false, "main");
        BrisanMenu::Instance()->SetMenu(c.screen);
        if (c.prompt) {
            SaveGameMenu::Instance()->SetMenu(SaveGamePC::kWriteOkPrompt);
            ASSERT_TRUE(SaveGameMenu::Instance()->HasScreen());
        }
        Frames(10, 1.0f);
        if (c.key) {
            KeyboardInput::Instance()->OnKeyDown(c.key);
            Frame(1.0f);
            KeyboardInput::Instance()->OnKeyUp(c.key);
        }
        EXPECT_FLOAT_EQ(menus.GetIdleTime(), c.runs ? 10.0f : 0.0f);
        SaveGameMenu::Instance()->Close();
        Frame();
        menus.Exit();
        state.reset();
    }
    EXPECT_TRUE(video.played.empty());
}

TEST_F(MenuState, SixtyIdleSecondsPlayTheAttractVideoAndTheMenusComeBackWithMusic) {
    GameBrisanMenu& menus = Start(false, "main");
    Frames(119, 0.5f);
    EXPECT_TRUE(video.played.empty()) << "59.5 s";
    Frames(2, 0.5f);
    EXPECT_EQ(video.played, std::vector<std::string>{kAttract});
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroAttract);
    EXPECT_FALSE(MusicPlays());
    EXPECT_FALSE(FrameDraws());
    Press(kVkReturn); // stops the video
    EXPECT_EQ(video.stops, 1);
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroMenus);
    EXPECT_TRUE(MusicPlays());
    EXPECT_EQ(Screen(), "main");
    EXPECT_LT(menus.GetIdleTime(), 1.0f) << "counting afresh";
}

TEST_F(MenuState, PlayIntroVideoPlaysTheIntroOverTheMenusOnce) {
    GameBrisanMenu& menus = Start(false, "main");
    Send(messages::kPlayIntroVideo);
    Send(messages::kPlayIntroVideo); // while it plays: nothing more
    EXPECT_EQ(video.played, std::vector<std::string>{kIntro});
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroAttract);
    EXPECT_FALSE(MusicPlays());
    video.End();
    Frame();
    EXPECT_EQ(menus.GetIntroState(), GameBrisanMenu::kIntroMenus);
    EXPECT_TRUE(MusicPlays());
}

// [SECTION] Settings and the editor

std::string MenuLevelFile() { return "data/common/Menu/settings/level/level.txt"; }

TEST_F(MenuState, ADynamicBlockMakesItsElementInTheCastOfItsFile) {
    testsupport::WriteFile(MenuLevelFile(), testsupport::ReadFile(MenuLevelFile()) +
                                                "DYNAMIC OBJECT START\n"
                                                "class type: \"class TestBlock\"\n"
                                                "[Test Block] \"Lamp\"\n{\n    \"height\" 2.5\n}\n"
                                                "DYNAMIC OBJECT START\n"
                                                "class type: \"class NoSuchBlock\"\n"
                                                "[Test Block] \"Ghost\"\n{\n}\n");
    testsupport::ClearRecordedBoxes();
    GameBrisanMenu& menus = Start(false);
    ASSERT_EQ(menus.GetCreatedElements().size(), 1u);
    auto* lamp = static_cast<TestBlock*>(menus.GetCreatedElements()[0]);
    EXPECT_EQ(lamp->GetName(), "Lamp");
    EXPECT_FLOAT_EQ(lamp->height, 2.5f);
    const Cast* level = CastManager::Instance()->GetCast("level");
    EXPECT_TRUE(std::any_of(level->GetMembers().begin(), level->GetMembers().end(), [&](const auto& member) {
        return member->object == lamp && member->dynamic == 1;
    }));
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0],
              "Could not create Dynamic Object\nclass=<class NoSuchBlock> name=<Ghost>\n");
}

TEST_F(MenuState, SaveSettingsKeepsTheOldFileAsItsCopyAndAFailedWriteKeepsTheOldFile) {
    GameBrisanMenu& menus = Start(false);
    const std::string file = MenuLevelFile();
    const std::string shipped = testsupport::ReadFile(file);
    ASSERT_FALSE(shipped.empty());
    menus.SystemMessage("save settings", nullptr, nullptr);
    EXPECT_EQ(testsupport::ReadFile(file + " 2026-12-24 18-30-05.txt"), shipped);
    const std::string saved = testsupport::ReadFile(file);
    EXPECT_NE(saved.find("OBJECT START\n"), std::string::npos);
    // The files only the archive held are written beside it.
    EXPECT_TRUE(std::filesystem::exists("data/common/settings/global/tracks.txt"));
    for (kit::os::WriteFailure failure : {kit::os::WriteFailure::Write, kit::os::WriteFailure::Rename}) {
        const std::string before = testsupport::ReadLog();
        kit::os::InjectWriteFailure(failure);
        EXPECT_FALSE(menus.SaveSettings(CastManager::Instance()->GetCast("level"),
                                        "<CP>\\menu\\settings\\level\\", "level.txt", false));
        kit::os::InjectWriteFailure(kit::os::WriteFailure::None);
        EXPECT_EQ(testsupport::ReadFile(file), saved);
        EXPECT_NE(testsupport::ReadLog().find("Could not save settings to", before.size()),
                  std::string::npos);
    }
}

TEST_F(MenuState, EditorCommandsMakeRenameResetAndDeleteElements) {
    GameBrisanMenu& menus = Start(false);
    testsupport::ClearRecordedBoxes();
    menus.SystemMessage("create game element", const_cast<char*>(TestBlock::kClass), nullptr);
    menus.SystemMessage("create game element", const_cast<char*>(TestBlock::kClass), nullptr);
    menus.SystemMessage("create game element", const_cast<char*>("NoSuchBlock"), nullptr);
    ASSERT_EQ(menus.GetCreatedElements().size(), 2u);
    RenderObject* first = menus.GetCreatedElements()[0];
    RenderObject* second = menus.GetCreatedElements()[1];
    EXPECT_EQ(first->GetName(), "TestBlock_1");
    EXPECT_EQ(second->GetName(), "TestBlock_2");
    // Ten units in front of the camera.
    Camera* camera = RwGraphics::Instance()->GetCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3 expected = camera->GetPosition() + camera->GetOrientation().Transform(Vector3(0, 0, 10));
    EXPECT_NEAR((*first->GetPosition() - expected).Length(), 0.0f, 1e-4f);

    // Renames through the browser's tree item, by the naming rules.
    CObjectSettingsDialog::TreeItem item;
    const struct {
        const char* label;
        int result;
        const char* name;
        size_t boxes;
    } kRenames[] = {
        {"testblock_1", 0, "TestBlock_2", 1}, // differs from the first only in case
        {"", 0, "TestBlock_2", 1},
        {"say \"hi\"", 0, "TestBlock_2", 1},
        {"Lamp", 1, "Lamp", 1},
    };
    for (const auto& rename : kRenames) {
        SCOPED_TRACE(rename.label);
        item.text = rename.label;
        EXPECT_EQ(menus.SystemMessage("rename object", second, &item), rename.result);
        EXPECT_EQ(second->GetName(), rename.name);
        EXPECT_EQ(testsupport::RecordedBoxes().size(), rename.boxes);
    }
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "name not unique");

    menus.SystemMessage("reset", nullptr, nullptr);
    EXPECT_EQ(static_cast<TestBlock*>(first)->resets, 1);

    // Settings objects are not deleted; elements go at once or, queued once, at the frame's end.
    menus.SystemMessage("delete object", GameSettings::Instance(), nullptr);
    EXPECT_EQ(testsupport::RecordedBoxes().back(), "only game elements!");
    menus.SystemMessage("delete object", first, nullptr);
    EXPECT_EQ(menus.GetCreatedElements(), std::vector<RenderObject*>{second});
    Send(messages::kDeleteGameElement, second);
    Send(messages::kDeleteGameElement, second);
    EXPECT_EQ(menus.GetDeleteQueue().size(), 1u);
    Frame();
    EXPECT_TRUE(menus.GetCreatedElements().empty());
    EXPECT_TRUE(menus.GetDeleteQueue().empty());
    const Cast* level = CastManager::Instance()->GetCast("level");
    EXPECT_TRUE(std::none_of(level->GetMembers().begin(), level->GetMembers().end(), [&](const auto& member) {
        return member->object == first || member->object == second;
    }));
}

// An element made in the menus joins the menu scene, whose file "save settings" writes:
// the next start reads it back with its name and values.
TEST_F(MenuState, AnElementMadeInTheMenusIsSavedWithTheSceneAndReadBack) {
    GameBrisanMenu& menus = Start(false);
    menus.SystemMessage("create game element", const_cast<char*>(TestBlock::kClass), nullptr);
    ASSERT_EQ(menus.GetCreatedElements().size(), 1u);
    static_cast<TestBlock*>(menus.GetCreatedElements()[0])->height = 4.5f;
    menus.SystemMessage("save settings", nullptr, nullptr);
    EXPECT_NE(testsupport::ReadFile(MenuLevelFile()).find("class type: \"class TestBlock\""), std::string::npos);
    state->Exit();

    GameBrisanMenu& next = Start(false);
    ASSERT_EQ(next.GetCreatedElements().size(), 1u);
    const auto* kept = static_cast<const TestBlock*>(next.GetCreatedElements()[0]);
    EXPECT_EQ(kept->GetName(), "TestBlock_1");
    EXPECT_FLOAT_EQ(kept->height, 4.5f);
    // Made again, the next one is numbered past it.
    next.SystemMessage("create game element", const_cast<char*>(TestBlock::kClass), nullptr);
    ASSERT_EQ(next.GetCreatedElements().size(), 2u);
    EXPECT_EQ(next.GetCreatedElements()[1]->GetName(), "TestBlock_2");
}

TEST_F(MenuState, TheObjectsBrowserListsTheEightCasts) {
    GameBrisanMenu& menus = Start(false);
    auto* browser = dynamic_cast<CObjectSettingsDialog*>(menus.GetObjectsBrowser());
    ASSERT_NE(browser, nullptr);
    std::vector<std::string> shown;
    for (const auto& root : browser->GetRoots()) {
        shown.push_back(root->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Misc", "Display", "Global", "SFX", "Objects", "Level",
                                               "Tracks", "Save Data"}));
}

// [SECTION] Language

// The language screen offers the languages whose tables ship; Enter takes the first to the title.
TEST_F(MenuState, TheLanguageScreenOffersTheShippedLanguages) {
    testsupport::WriteFile("data/common/text_german.csv", "30500;WAEHLE DEINE SPRACHE\n");
    video.missing = {kLogo1, kLogo2, kSoundLogo, kIntro};
    Start(true);
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), GameBrisanMenu::kLanguageScreen);
    Menu* screen = BrisanMenu::Instance()->GetScreen();
    ASSERT_NE(screen, nullptr);
    for (const char* language : {"english", "german", "french", "spanish", "italian"}) {
        const bool ships = std::string(language) == "english" || std::string(language) == "german";
        EXPECT_EQ(screen->GetItem(language)->IsVisible(), ships) << language;
        EXPECT_EQ(screen->GetItem(language)->IsSelectable(), ships) << language;
    }
    // Down goes round the two shown buttons, past the hidden ones.
    for (const char* next : {"german", "english", "german"}) {
        Press(kVkDown);
        EXPECT_EQ(screen->GetSelectedItem(), screen->GetItem(next)) << next;
    }
    Press(kVkReturn);
    Frames(kSettleFrames);
    EXPECT_EQ(Screen(), GameBrisanMenu::kFirstScreen);
    EXPECT_EQ(GameParameters::Instance()->language, 1);
    EXPECT_EQ(TextManager::Instance()->GetText(30500), "WAEHLE DEINE SPRACHE");
}

TEST_F(MenuState, SelectLanguageLoadsTheChosenTablesOrEnglishWithAWarning) {
    testsupport::WriteFile("data/common/text_german.csv", "30500;WAEHLE DEINE SPRACHE\n30501;ENGLISCH\n");
    Start(false);
    const struct {
        const char* argument;
        int language;
        const char* heading;
        bool warned;
    } kCases[] = {
        {"1", 1, "WAEHLE DEINE SPRACHE", false},
        {"0", 0, "CHOOSE YOUR LANGUAGE", false},
        {"2", 0, "CHOOSE YOUR LANGUAGE", true}, // no French table ships
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.argument);
        const std::string before = testsupport::ReadLog();
        const MenuCommand command{nullptr, c.argument};
        BrisanMenu::Instance()->OnMessage(MessageServer::Instance()->GetMessageId("SelectLanguage"),
                                          const_cast<MenuCommand*>(&command));
        EXPECT_EQ(GameParameters::Instance()->language, c.language);
        EXPECT_EQ(TextManager::Instance()->GetText(30500), c.heading);
        EXPECT_EQ(testsupport::ReadLog().find("no text table for <french>, english used", before.size()) !=
                      std::string::npos,
                  c.warned);
    }
}

} // namespace

namespace {

// The language screen as the player sees it at the first start, on the GL device, with
// a second (test) table beside the shipped English one.
class MenuStatePicture : public MenuState {
protected:
    void SetUp() override {
        MenuState::SetUp();
        window = testsupport::OpenHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        menutest::UseDevice(kit::gfx::kDeviceGL, window, kWidth, kHeight);
    }
    void TearDown() override {
        MenuState::TearDown();
        testsupport::CloseHiddenWindow(window);
    }
    void* window = nullptr;
};

TEST_F(MenuStatePicture, TheLanguageScreen) {
    testsupport::WriteFile("data/common/text_german.csv", "30500;WAEHLE DEINE SPRACHE\n");
    video.missing = {kLogo1, kLogo2, kSoundLogo, kIntro};
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(0.25f); // the selected button's pulse at its peak
    Start(true);
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), GameBrisanMenu::kLanguageScreen);
    EXPECT_TRUE(testsupport::MatchesStoredPicture(
        "menu_language_selection",
        testsupport::ReadPicture(RwGraphics::Instance()->GetPrimaryCamera()->GetRaster())));
    TimeInfo::Instance()->Reset();
}

} // namespace

// Switching game states, with fake states that write down what happens to them.
#include "core/MainProgram.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/Registries.h"
#include "core/SettingsManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared journal of the fake states: each entry is name, id, a space and the event, such as "A1
// init". Tests compare it whole, so order and absence count as much as content.
std::vector<std::string> events;
// Counts the fakes built since SetUp, so the first state of a test is number 1 whatever its class.
int instances = 0;
// A request the next state to start makes from its Init.
std::string requestInInit;
std::vector<int> abortCodes;

class FakeState : public GameState {
public:
    explicit FakeState(const char* name) : name(name), id(++instances) {}
    ~FakeState() override { Note("deleted"); }
    intptr_t OnMessage(int, void*) override { return 0; }
    void Init() override {
        Note("init");
        // The request is cleared once made, so only the first state to start makes it; otherwise
        // the state it asks for would ask again in its own Init.
        if (!requestInInit.empty()) {
            MainProgram::Instance()->RequestGame(requestInInit);
            requestInInit.clear();
        }
        running = true;
    }
    void Exit() override {
        running = false;
        Note("exit");
    }
    void Update(float) override { Note("update"); }
    void Render() override { Note("render"); }
    int SystemMessage(const char* command, void*, void*) override {
        Note(command);
        // Any nonzero value would do: it must differ from the 0 that SystemMessage gives when no
        // state is there.
        return 7;
    }
    void Note(const std::string& what) { events.push_back(name + std::to_string(id) + " " + what); }

    std::string name;
    int id;
};

GameState* MakeA() { return new FakeState("A"); }
GameState* MakeB() { return new FakeState("B"); }

// Returns instead of ending the process, so a test can check what the program looks like after the
// abort.
void RecordAbort(int code) { abortCodes.push_back(code); }

class MainProgramStates : public ::testing::Test {
protected:
    void SetUp() override {
        GameStateRegistry().Register("GameFakeA", MakeA);
        GameStateRegistry().Register("GameFakeB", MakeB);
        MainProgram::SetAbortHook(RecordAbort);
        // The journal and counters are globals and outlive a test, so each test has to start by
        // emptying them.
        events.clear();
        instances = 0;
        requestInInit.clear();
        abortCodes.clear();
    }
    void TearDown() override {
        program->Exit();
        // Replaces whatever request the test left pending, because the program instance is shared
        // by the tests of one process.
        program->RequestGame("");
        MainProgram::SetAbortHook(nullptr);
    }
    // Calls SetGame directly, so the state starts without an Update. The "init" entry is then
    // dropped, and tests see only what happens afterwards.
    void Start(const std::string& name) {
        program->RequestGame(name);
        program->SetGame();
        events.clear();
    }
    MainProgram* program = MainProgram::Instance();
};

} // namespace

// With no state, Render reports false and the message result is 0, yet Update still returns true.
TEST_F(MainProgramStates, NoStateRendersNothingAndIsInactive) {
    EXPECT_FALSE(program->Render());
    EXPECT_FALSE(program->IsActive());
    EXPECT_EQ(program->SystemMessage("got focus"), 0);
    EXPECT_TRUE(program->Update(0.1f));
    EXPECT_EQ(program->GetCurrentState(), nullptr);
}

TEST_F(MainProgramStates, TheLaterOfTwoRequestsWinsAfterTheUpdate) {
    Start("GameFakeA");
    EXPECT_TRUE(program->IsActive());
    program->RequestGame("GameFakeA");
    program->RequestGame("GameFakeB");
    EXPECT_EQ(events, std::vector<std::string>{}) << "nothing happens before the update";
    program->Update(0.02f);
    // B carries id 2, which shows that the overridden request for another A never built an object;
    // otherwise B would be 3. The old state gets its last update, then exits and is deleted before
    // the new one is initialised.
    std::vector<std::string> expected = {"A1 update", "A1 exit", "A1 deleted", "B2 init"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(program->GetRequestedGame().empty());
    EXPECT_TRUE(program->Render());
    EXPECT_EQ(events.back(), "B2 render");
}

TEST_F(MainProgramStates, RequestingTheCurrentClassMakesAFreshOne) {
    Start("GameFakeA");
    program->RequestGame("GameFakeA");
    program->Update(0.02f);
    // Asking for the class already running is not skipped: A1 is torn down and a second object,
    // A2, takes its place.
    std::vector<std::string> expected = {"A1 update", "A1 exit", "A1 deleted", "A2 init"};
    EXPECT_EQ(events, expected);
}

TEST_F(MainProgramStates, ARequestMadeInInitIsServedAtTheEndOfTheNextUpdate) {
    requestInInit = "GameFakeB";
    Start("GameFakeA");
    // The request was made while SetGame was still starting A1, so SetGame must not wipe the
    // pending name after Init returns.
    EXPECT_EQ(program->GetRequestedGame(), "GameFakeB");
    program->Update(0.02f);
    std::vector<std::string> expected = {"A1 update", "A1 exit", "A1 deleted", "B2 init"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(program->GetRequestedGame().empty());
}

TEST_F(MainProgramStates, SystemMessagesReachTheState) {
    Start("GameFakeA");
    EXPECT_EQ(program->SystemMessage("got focus"), 7);
    EXPECT_EQ(events, std::vector<std::string>{"A1 got focus"});
}

TEST_F(MainProgramStates, ExitDeletesTheState) {
    Start("GameFakeB");
    program->Exit();
    EXPECT_EQ(events, (std::vector<std::string>{"B1 exit", "B1 deleted"}));
    EXPECT_FALSE(program->IsActive());
    EXPECT_FALSE(program->Render());
}

TEST_F(MainProgramStates, AnUnknownNameShowsBothTextsAndAbortsWith3) {
    Start("GameFakeA");
    program->RequestGame("GameMissing");
    program->Update(0.02f);
    // The abort comes after A1 is already gone, and since the hook returns, Update returns too,
    // leaving the program without a state.
    EXPECT_EQ(abortCodes, std::vector<int>{3});
    // One failure gives two boxes in this order: the factory's own report first, then the one from
    // SetGame.
    std::vector<std::string> boxes = {"Factory: could not create\n\"GameMissing\"",
                                      "MainProgram::SetGame Unknown Project <GameMissing>"};
    EXPECT_EQ(testsupport::RecordedBoxes(), boxes);
    EXPECT_EQ(program->GetCurrentState(), nullptr);
    EXPECT_FALSE(program->IsActive());
}

namespace {

std::vector<std::string> volumes;
// Receives the volume defaults that Init passes on and keeps them as "key=value" in order of
// arrival.
class RecordedVolumes : public VolumeDefaults {
public:
    void SetVolumeDefault(const char* key, int value) override {
        volumes.push_back(std::string(key) + "=" + std::to_string(value));
    }
};
RecordedVolumes recordedVolumes;

class MainProgramInit : public MainProgramStates {
protected:
    void SetUp() override {
        MainProgramStates::SetUp();
        volumes.clear();
        VolumeDefaults::Install(&recordedVolumes);
    }
    void TearDown() override {
        // The base class goes first, so the program exits while the recorder is still installed.
        // The settings are emptied last, or the next test would find this one's keys.
        MainProgramStates::TearDown();
        VolumeDefaults::Install(nullptr);
        SettingsManager::Instance()->Clear();
    }
    // Writes the config that Init reads, with the extra lines after the fixed ones. "Project
    // FakeA" leads to the class registered as "GameFakeA", so the prefix is added by the program.
    static void WriteConfig(const std::string& extra) {
        testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/config.txt",
                               "screenWidth 800\nscreenHeight 600\nfullscreen 0\nProject FakeA\n"
                               "ProjectPath data\\pc\\\nTextureSet pc\n" +
                                   extra);
    }
};

} // namespace

TEST_F(MainProgramInit, StartsTheProjectStateAndSetsThePaths) {
    WriteConfig("");
    ASSERT_TRUE(program->Init());
    EXPECT_EQ(events, std::vector<std::string>{"A1 init"});
    EXPECT_TRUE(program->IsActive());
    EXPECT_EQ(projectPath, "data\\pc\\");
    // Unescaped, this is pc followed by two backslashes, while the project path keeps the single
    // one it has in the file.
    EXPECT_EQ(textureSetPath, "pc\\\\");
    EXPECT_EQ(commonPath, "data\\common");
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<PP>menu.txt"), "data\\pc\\menu.txt");
    // The common path has no backslash at its end, so the one after the alias is needed; the
    // project path brings its own, and "<PP>menu.txt" goes without.
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<CP>\\x.txt"), "data\\common\\x.txt");
    EXPECT_TRUE(volumes.empty());
    EXPECT_TRUE(SettingsManager::Instance()->Exists("locale", nullptr) ||
                SettingsManager::Instance()->Exists("Project", nullptr))
        << "the file stays loaded for the states";
    program->Exit();
    // An alias that is no longer known stays in the path as written.
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<PP>menu.txt"), "<PP>menu.txt")
        << "Exit drops the aliases";
}

TEST_F(MainProgramInit, ARequestBeforeInitBeatsTheProject) {
    WriteConfig("");
    program->RequestGame("GameFakeB");
    ASSERT_TRUE(program->Init());
    // The B has id 1, so the project's A was never even built.
    EXPECT_EQ(events, std::vector<std::string>{"B1 init"});
}

TEST_F(MainProgramInit, MissingConfigStartsNoState) {
    EXPECT_FALSE(program->Init());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(program->IsActive());
}

TEST_F(MainProgramInit, VolumeKeysInAnySubset) {
    struct Case {
        const char* lines;
        std::vector<std::string> stored;
    };
    // The second case lists synthSfx first but expects masterMusic first: the order stored is a
    // fixed one, not the file's. A key that is absent stores nothing, while "voiceVolumeDefault 0"
    // is stored, so presence decides and not the value.
    const Case cases[] = {
        {"", {}},
        {"synthSfxVolumeDefault 5\nmasterMusicVolumeDefault 70\n",
         {"masterMusicVolumeDefault=70", "synthSfxVolumeDefault=5"}},
        {"voiceVolumeDefault 0\n", {"voiceVolumeDefault=0"}},
        {"masterMusicVolumeDefault 1\nmasterSfxVolumeDefault 2\nmasterBikesVolumeDefault "
         "3\nmusicVolumeDefault 4\n"
         "sfxVolumeDefault 5\nvoiceVolumeDefault 6\nbikesVolumeDefault 7\naiBikesVolumeDefault 8\n"
         "levelSfxVolumeDefault 9\nsynthSfxVolumeDefault 10\n",
         {"masterMusicVolumeDefault=1", "masterSfxVolumeDefault=2", "masterBikesVolumeDefault=3",
          "musicVolumeDefault=4", "sfxVolumeDefault=5", "voiceVolumeDefault=6", "bikesVolumeDefault=7",
          "aiBikesVolumeDefault=8", "levelSfxVolumeDefault=9", "synthSfxVolumeDefault=10"}},
    };
    for (const Case& c : cases) {
        WriteConfig(c.lines);
        volumes.clear();
        ASSERT_TRUE(program->Init());
        EXPECT_EQ(volumes, c.stored) << c.lines;
        program->Exit();
        // Without this, keys of one case would still be loaded in the next: the 70 of the second
        // case would turn up in the third.
        SettingsManager::Instance()->Clear();
    }
}

// Switching game states, with fake states that write down what happens to them.
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> events;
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
        return 7;
    }
    void Note(const std::string& what) { events.push_back(name + std::to_string(id) + " " + what); }

    std::string name;
    int id;
};

GameState* MakeA() { return new FakeState("A"); }
GameState* MakeB() { return new FakeState("B"); }

void RecordAbort(int code) { abortCodes.push_back(code); }

class MainProgramStates : public ::testing::Test {
protected:
    void SetUp() override {
        GameStateRegistry().Register("GameFakeA", MakeA);
        GameStateRegistry().Register("GameFakeB", MakeB);
        MainProgram::SetAbortHook(RecordAbort);
        events.clear();
        instances = 0;
        requestInInit.clear();
        abortCodes.clear();
    }
    void TearDown() override {
        program->Exit();
        program->RequestGame("");
        MainProgram::SetAbortHook(nullptr);
    }
    void Start(const std::string& name) {
        program->RequestGame(name);
        program->SetGame();
        events.clear();
    }
    MainProgram* program = MainProgram::Instance();
};

} // namespace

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
    std::vector<std::string> expected = {"A1 update", "A1 exit", "A1 deleted", "A2 init"};
    EXPECT_EQ(events, expected);
}

TEST_F(MainProgramStates, ARequestMadeInInitIsServedAtTheEndOfTheNextUpdate) {
    requestInInit = "GameFakeB";
    Start("GameFakeA");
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
    EXPECT_EQ(abortCodes, std::vector<int>{3});
    std::vector<std::string> boxes = {"Factory: could not create\n\"GameMissing\"",
                                      "MainProgram::SetGame Unknown Project <GameMissing>"};
    EXPECT_EQ(testsupport::RecordedBoxes(), boxes);
    EXPECT_EQ(program->GetCurrentState(), nullptr);
    EXPECT_FALSE(program->IsActive());
}

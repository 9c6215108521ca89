// The state stack: creation by name, refused states, the order in which ended states
// leave the stack, Clear without Exit and the race-end choice.
#include "core/Registries.h"
#include "game/GameParameters.h"
#include "ingame/State.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the state stack with states that write each call to a shared journal, so a test can
// compare the exact order of enter, update, exit, render and delete. The variables here steer
// those states from outside: a test sets one, and the next state to reach the matching call acts
// on it. Since they are globals, SetUp puts them back to their defaults before each test.
std::vector<std::string> journal;
bool refuseNext = false;
std::string pushOnExit;
std::string pushOnUpdate;
// Shared by all the states, not kept per state. The update that brings it to 0 returns false: at 1
// the next update is the last. Once used up, it ends later updates too, so tests raise it again
// before going on.
int updatesLeft = 1000;

class JournalState : public State {
public:
    explicit JournalState(const char* stateName) : name(stateName) {}
    // Logged so that a state dropped without Exit can be told from one that was exited.
    ~JournalState() override { journal.push_back("delete " + name); }
    bool Enter(const char* argument) override {
        State::Enter(argument);
        journal.push_back("enter " + name + (argument ? std::string(" ") + argument : std::string()));
        if (refuseNext) {
            // Refuses one Enter only; the next push is accepted again.
            refuseNext = false;
            return false;
        }
        return true;
    }
    bool Update(float dt) override {
        State::Update(dt);
        journal.push_back("update " + name);
        if (!pushOnUpdate.empty()) {
            // The request is copied and emptied before the push, so it fires once. This path
            // returns before the countdown, leaving updatesLeft as it was.
            std::string next = pushOnUpdate;
            pushOnUpdate.clear();
            StateStack::Push(next.c_str(), nullptr);
            return false;
        }
        return --updatesLeft > 0;
    }
    bool Exit() override {
        journal.push_back("exit " + name);
        if (!pushOnExit.empty()) {
            std::string next = pushOnExit;
            pushOnExit.clear();
            // A refused successor makes this Exit return false as well.
            return StateStack::Push(next.c_str(), nullptr);
        }
        return true;
    }
    bool Render() override {
        journal.push_back("render " + name);
        return true;
    }
    std::string name;
};

class StateStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the journal is emptied, as deleting leftover states writes to it.
        StateStack::Clear();
        journal.clear();
        refuseNext = false;
        pushOnExit.clear();
        pushOnUpdate.clear();
        updatesLeft = 1000;
        StateRegistry().Register("A", []() -> State* { return new JournalState("A"); });
        StateRegistry().Register("B", []() -> State* { return new JournalState("B"); });
        StateRegistry().Register("C", []() -> State* { return new JournalState("C"); });
    }
    void TearDown() override { StateStack::Clear(); }
};

TEST_F(StateStackTest, EmptyStackUpdatesAndRendersNothing) {
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_FALSE(StateStack::Render());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(StateStack::Clear());
}

TEST_F(StateStackTest, UnknownNameAndRefusedEnterPushNothing) {
    EXPECT_FALSE(StateStack::Push("NoSuchState", nullptr));
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_NE(testsupport::RecordedBoxes()[0].find("NoSuchState"), std::string::npos);

    refuseNext = true;
    EXPECT_FALSE(StateStack::Push("A", "arg"));
    EXPECT_EQ(StateStack::GetSize(), 0);
    // The refused state is deleted without an Exit.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A arg", "delete A"}));
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_FALSE(StateStack::Render());
}

TEST_F(StateStackTest, StartZeroesRaceTimeAndUpdatesTheTop) {
    GameParameters::Instance()->raceTime = 12.0f;
    ASSERT_TRUE(StateStack::Start("A", nullptr));
    EXPECT_EQ(GameParameters::Instance()->raceTime, 0.0f);
    ASSERT_TRUE(StateStack::Push("B", nullptr));
    EXPECT_TRUE(StateStack::Update(0.25f));
    EXPECT_TRUE(StateStack::Render());
    EXPECT_EQ(journal.back(), "render B");
    EXPECT_EQ(journal[journal.size() - 2], "update B");
    EXPECT_FLOAT_EQ(StateStack::GetTop()->timeInState, 0.25f);
}

TEST_F(StateStackTest, EndedStateLeavesNextFrameAndItsExitPushesTheSuccessor) {
    ASSERT_TRUE(StateStack::Push("A", nullptr));
    // One update brings the count from 1 to 0, so A returns false at once.
    updatesLeft = 1;
    journal.clear();
    EXPECT_FALSE(StateStack::Update(0.1f)); // A ends
    EXPECT_EQ(StateStack::GetSize(), 1);
    updatesLeft = 1000;
    pushOnExit = "B";
    EXPECT_TRUE(StateStack::Update(0.1f)); // A popped, B pushed and updated
    // The successor enters before the old state is deleted, and gets its first update in the same
    // call.
    EXPECT_EQ(journal, (std::vector<std::string>{"update A", "exit A", "enter B", "delete A", "update B"}));
}

TEST_F(StateStackTest, TwoEndedStatesArePoppedTopFirstInOneUpdate) {
    ASSERT_TRUE(StateStack::Push("A", nullptr));
    ASSERT_TRUE(StateStack::Push("B", nullptr));
    pushOnUpdate = "C"; // B pushes C and ends underneath it
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_EQ(StateStack::GetSize(), 3);
    updatesLeft = 1;
    EXPECT_FALSE(StateStack::Update(0.1f)); // C updated and ends
    // Drops the entries of the first two updates; only the popping is compared.
    journal.clear();
    updatesLeft = 1000;
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_EQ(journal, (std::vector<std::string>{"exit C", "delete C", "exit B", "delete B", "update A"}));
}

TEST_F(StateStackTest, ClearDeletesWithoutExit) {
    ASSERT_TRUE(StateStack::Push("A", nullptr));
    pushOnUpdate = "B"; // A ended under the running B
    StateStack::Update(0.1f);
    journal.clear();
    // Had Clear called Exit, the journal would show "exit B" and "enter C".
    pushOnExit = "C";
    EXPECT_TRUE(StateStack::Clear());
    EXPECT_EQ(journal, (std::vector<std::string>{"delete B", "delete A"}));
    EXPECT_EQ(StateStack::GetSize(), 0);
}

TEST_F(StateStackTest, EnterResetsTheRaceEndChoice) {
    // Any value but -1 would do, so that the reset can be seen.
    SetRaceEndChoice(3);
    EXPECT_EQ(GetRaceEndChoice(), 3);
    ASSERT_TRUE(StateStack::Push("A", nullptr));
    EXPECT_EQ(GetRaceEndChoice(), -1);
}

} // namespace

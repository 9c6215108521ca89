// The tutorial triggers: each type firing and not, the delay, the reset, the pad's
// text, the games without tutorials and the shown list.
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "core/RiderStates.h"
#include "elements/TutorialMessage.h"
#include "game/GameParameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A game state that writes down the text ids it is asked to show.
class ShowingState : public GameState {
public:
    void Init() override {
        MessageServer::Instance()->Init();
        running = true;
    }
    void Exit() override {
        running = false;
        MessageServer::Instance()->Shutdown();
    }
    void Update(float) override {}
    void Render() override {}
    // The payload is the text id behind a pointer. It is copied out here, so the sender's int need
    // not outlive the call, and a null payload is dropped instead of read.
    intptr_t OnMessage(int messageId, void* data) override {
        if (messages::kDisplayTutorialMessage.Is(messageId) && data)
            shownTexts.push_back(*static_cast<const int*>(data));
        return 0;
    }
    std::vector<int> shownTexts;
};

// The first rider's world as the test sets it: riding, on lap 1, nothing near.
class FakeRiders : public TutorialRiderView {
public:
    int GetFirstRiderState() const override { return state; }
    float GetFirstRiderProgress() const override { return progress; }
    int GetFirstRiderCrateWeapon() const override { return crateWeapon; }
    // The distance is written even when the answer is false. In the "no rider 1" case that hands
    // over 0 m, well within the 10 m bound, so just the returned flag can hold the text back.
    bool GetDistanceToSecondRider(float& metres) const override {
        metres = secondRiderMetres;
        return hasSecondRider;
    }
    bool FirstRiderTeamHoldsBandana() const override { return bandana; }
    bool FirstRiderCanJack() const override { return canJack; }
    bool FirstRiderJackBoostRuns() const override { return jackBoost; }
    bool IsRacePaused() const override { return paused; }
    // The place asked about is ignored, so a tutorial lies at lap fraction 0.25 wherever it
    // stands. On lap 1 its bound is therefore a progress of 1.25: 1.25 does not fire, 1.3 does.
    float GetTrackDistance(const Vector3&) const override { return trackDistance; }
    int GetPadCount() const override { return pads; }

    int state = CHAR_STATE_RIDING;
    float progress = 1.0f;
    int crateWeapon = kNoCrateWeapon;
    bool hasSecondRider = true;
    float secondRiderMetres = 100.0f;
    bool bandana = false;
    bool canJack = false;
    bool jackBoost = false;
    bool paused = false;
    float trackDistance = 0.25f;
    int pads = 0;
};

constexpr int kText = 5100;
constexpr float kFrame = 0.02f;

class Tutorials : public ::testing::Test {
protected:
    void SetUp() override {
        GameStateRegistry().Register("TutorialShowing", [] { return static_cast<GameState*>(new ShowingState); });
        program->RequestGame("TutorialShowing");
        program->SetGame();
        state = dynamic_cast<ShowingState*>(program->GetCurrentState());
        ASSERT_NE(state, nullptr);
        // The view is handed the address of a fixture member, so TearDown installs null before the
        // fixture is destroyed.
        TutorialRiderView::Install(&riders);
        savedPlayers = GameParameters::Instance()->player_count;
        savedSoak = GameParameters::Instance()->soakTest;
    }
    void TearDown() override {
        TutorialMessage::ClearShownMessages();
        TutorialRiderView::Install(nullptr);
        GameParameters::Instance()->player_count = savedPlayers;
        GameParameters::Instance()->soakTest = savedSoak;
        program->Exit();
        program->RequestGame("");
    }
    // With the default delay of 0 the text comes out within two updates, the first for the trigger
    // and the second for the text, so short runs are enough.
    std::unique_ptr<TutorialMessage> Make(int type, float delay = 0.0f) {
        auto message = std::make_unique<TutorialMessage>();
        message->type = type;
        message->messageID = kText;
        message->messageDelay = delay;
        return message;
    }
    // Texts shown over `seconds` of frames.
    size_t Run(TutorialMessage& message, float seconds, float dt = kFrame) {
        const size_t before = state->shownTexts.size();
        for (float t = 0.0f; t < seconds; t += dt)
            message.Update(dt);
        return state->shownTexts.size() - before;
    }
    MainProgram* program = MainProgram::Instance();
    ShowingState* state = nullptr;
    FakeRiders riders;
    int savedPlayers = 1;
    bool savedSoak = false;
};

// Two rules show in the table. Reaching a bound is not enough, as 0.5 s against 0.5 s and 10 m
// against 10 m stay silent. The distance to the second rider counts by its size and not its sign:
// -9 m is within 10 m and fires, -90 m is not.
TEST_F(Tutorials, EachTriggerFiresOnlyPastItsStrictBound) {
    struct Case {
        const char* what;
        int type;
        std::function<void(TutorialMessage&, FakeRiders&)> set;
        bool fires;
    } const cases[] = {
        {"time at its bound", TutorialMessage::kTimeMessage, [](auto& m, auto&) { m.triggerTimeSeconds = 0.5f; }, false},
        {"time past", TutorialMessage::kTimeMessage, [](auto& m, auto&) { m.triggerTimeSeconds = 0.4f; }, true},
        {"place at its bound", TutorialMessage::kPositionMessage, [](auto&, auto& r) { r.progress = 1.25f; }, false},
        {"place past", TutorialMessage::kPositionMessage, [](auto&, auto& r) { r.progress = 1.3f; }, true},
        {"another weapon", TutorialMessage::kWeaponMessage, [](auto& m, auto& r) { m.triggerWeapon = 7, r.crateWeapon = 6; },
         false},
        {"the weapon", TutorialMessage::kWeaponMessage, [](auto& m, auto& r) { m.triggerWeapon = 7, r.crateWeapon = 7; },
         true},
        {"rider 1 at its bound", TutorialMessage::kNpcMessage,
         [](auto& m, auto& r) { m.triggerDistanceMetres = 10, r.secondRiderMetres = 10; }, false},
        {"rider 1 near", TutorialMessage::kNpcMessage,
         [](auto& m, auto& r) { m.triggerDistanceMetres = 10, r.secondRiderMetres = 9; }, true},
        {"rider 1 near behind", TutorialMessage::kNpcMessage,
         [](auto& m, auto& r) { m.triggerDistanceMetres = 10, r.secondRiderMetres = -9; }, true},
        {"rider 1 far behind", TutorialMessage::kNpcMessage,
         [](auto& m, auto& r) { m.triggerDistanceMetres = 10, r.secondRiderMetres = -90; }, false},
        {"no rider 1", TutorialMessage::kNpcMessage,
         [](auto& m, auto& r) { m.triggerDistanceMetres = 10, r.secondRiderMetres = 0, r.hasSecondRider = false; }, false},
        {"no bandana", TutorialMessage::kBandanaMessage, [](auto&, auto&) {}, false},
        {"bandana", TutorialMessage::kBandanaMessage, [](auto&, auto& r) { r.bandana = true; }, true},
        {"nothing to jack", TutorialMessage::kJackableMessage, [](auto&, auto&) {}, false},
        {"a bike to jack", TutorialMessage::kJackableMessage, [](auto&, auto& r) { r.canJack = true; }, true},
        {"no jack boost", TutorialMessage::kJackBoostMessage, [](auto&, auto&) {}, false},
        {"jack boost", TutorialMessage::kJackBoostMessage, [](auto&, auto& r) { r.jackBoost = true; }, true},
        {"undefined", TutorialMessage::kUndefined,
         [](auto&, auto& r) { r.bandana = r.canJack = r.jackBoost = true, r.progress = 5, r.crateWeapon = 12; }, false},
    };
    for (const Case& c : cases) {
        // Copying over the fixture's object clears what the last case set and keeps its address,
        // so the installed view still points at it.
        riders = FakeRiders();
        std::unique_ptr<TutorialMessage> message = Make(c.type);
        c.set(*message, riders);
        // Two updates and no more: the clock goes to 0.5 s and then 0.52 s, which is past the 0.5
        // s of the "time at its bound" case, so a further frame could bring up that text too.
        message->Update(0.5f); // the trigger's frame
        message->Update(kFrame); // shown without a delay
        EXPECT_EQ(state->shownTexts.size(), c.fires ? 1u : 0u) << c.what;
        EXPECT_EQ(message->shown, c.fires) << c.what;
        state->shownTexts.clear();
    }
}

TEST_F(Tutorials, ADelayedTextWaitsItsDelayAndARestartOrAJackCancelsIt) {
    // The weapon stays taken through the wait, so the trigger's condition holds frame after frame.
    // The countdown must not start again each time, or the text would never come.
    std::unique_ptr<TutorialMessage> message = Make(TutorialMessage::kWeaponMessage, 2.0f);
    message->triggerWeapon = 7;
    riders.crateWeapon = 7;
    // About 19 updates of 0.1 s: the first one triggers and the rest count 1.8 s, short of the 2 s
    // delay. The next run adds three updates, which brings the count to 2.1 s.
    EXPECT_EQ(Run(*message, 1.9f, 0.1f), 0u);
    EXPECT_EQ(Run(*message, 0.25f, 0.1f), 1u) << "two seconds after the trigger";
    ASSERT_EQ(state->shownTexts.back(), kText);

    // "reset all tutorials" (a restart) drops the pending text and the time count.
    std::unique_ptr<TutorialMessage> pending = Make(TutorialMessage::kWeaponMessage, 2.0f);
    pending->triggerWeapon = 7;
    pending->Update(kFrame);
    // Zero or more in the countdown means a text is waiting. Without one, the checks after the
    // reset would pass with nothing to cancel.
    ASSERT_GE(pending->countdown, 0.0f);
    MessageServer::Instance()->SendMessage(0, messages::kResetAllTutorials.Id(), nullptr);
    EXPECT_EQ(pending->countdown, TutorialMessage::kNothingPending);
    EXPECT_EQ(pending->elapsed, 0.0f);
    // The weapon is taken away before the frames run on, since it would trigger the reset tutorial
    // anew. The 5 s then outlast the 2 s delay, so a text still pending would show.
    riders.crateWeapon = TutorialRiderView::kNoCrateWeapon;
    EXPECT_EQ(Run(*pending, 5.0f), 0u);

    // A jack started while a jackable tutorial waits drops it.
    std::unique_ptr<TutorialMessage> jackable = Make(TutorialMessage::kJackableMessage, 1.0f);
    riders.canJack = true;
    jackable->Update(kFrame);
    riders.state = CHAR_STATE_JACKING;
    // With nothing left to jack no new trigger can follow, so a text within the 3 s could only be
    // the one that waited its 1 s.
    riders.canJack = false;
    EXPECT_EQ(Run(*jackable, 3.0f), 0u);
    EXPECT_EQ(jackable->countdown, TutorialMessage::kNothingPending);
}

TEST_F(Tutorials, TheGrenadeTextTakesThePadsWordingWhileAPadIsConnected) {
    // Id 5201 becomes 5203 with one pad connected and stays 5201 with none, while 5100 keeps its
    // number even with a pad, so the swap depends on the id as well as on the pads.
    struct Case {
        int text;
        int pads;
        int shown;
    } const cases[] = {{5201, 0, 5201}, {5201, 1, 5203}, {5100, 1, 5100}};
    for (const Case& c : cases) {
        riders.pads = c.pads;
        std::unique_ptr<TutorialMessage> message = Make(TutorialMessage::kBandanaMessage);
        message->messageID = c.text;
        riders.bandana = true;
        ASSERT_EQ(Run(*message, 0.1f), 1u);
        EXPECT_EQ(state->shownTexts.back(), c.shown) << c.text << " with " << c.pads << " pads";
    }
}

TEST_F(Tutorials, NoTutorialWithTwoPlayersInASoakTestWhilePausedOrBeforeTheStart) {
    GameParameters* parameters = GameParameters::Instance();
    struct Case {
        const char* what;
        int players;
        bool soak;
        bool paused;
        int state;
        // 0 is passed by the first frame's time. A negative time fires even in CHAR_STATE_NONE,
        // where 0 does not, but the rule about two players still stops it.
        float triggerTime;
        bool fires;
    } const cases[] = {
        {"riding", 1, false, false, CHAR_STATE_RIDING, 0.0f, true},
        {"two players", 2, false, false, CHAR_STATE_RIDING, 0.0f, false},
        {"soak test", 1, true, false, CHAR_STATE_RIDING, 0.0f, false},
        {"paused", 1, false, true, CHAR_STATE_RIDING, 0.0f, false},
        {"before the start", 1, false, false, CHAR_STATE_NONE, 0.0f, false},
        {"before the start, a negative time", 1, false, false, CHAR_STATE_NONE, -1.0f, true},
        {"two players, a negative time", 2, false, false, CHAR_STATE_NONE, -1.0f, false},
    };
    for (const Case& c : cases) {
        parameters->player_count = c.players;
        parameters->soakTest = c.soak;
        riders.paused = c.paused;
        riders.state = c.state;
        std::unique_ptr<TutorialMessage> message = Make(TutorialMessage::kTimeMessage);
        message->triggerTimeSeconds = c.triggerTime;
        EXPECT_EQ(Run(*message, 1.0f), c.fires ? 1u : 0u) << c.what;
    }
}

TEST_F(Tutorials, OncePerRaceAgainAfterAResetAndADeletedShownTutorialLeavesTheList) {
    std::unique_ptr<TutorialMessage> message = Make(TutorialMessage::kBandanaMessage);
    riders.bandana = true;
    // The bandana is held for about 250 frames, so it is the shown flag and not the trigger that
    // stops a second text.
    EXPECT_EQ(Run(*message, 5.0f), 1u) << "once";
    EXPECT_EQ(TutorialMessage::GetShownCount(), 1);
    TutorialMessage::ResetShownMessages();
    EXPECT_EQ(Run(*message, 5.0f), 1u) << "again after the reset";
    EXPECT_EQ(TutorialMessage::GetShownCount(), 1) << "entered once";

    // The editor deletes a shown tutorial: the reset must not reach it.
    std::unique_ptr<TutorialMessage> other = Make(TutorialMessage::kBandanaMessage);
    ASSERT_EQ(Run(*other, 0.1f), 1u);
    ASSERT_EQ(TutorialMessage::GetShownCount(), 2);
    // Deleting it must take its entry out of the list, which would otherwise keep a pointer to
    // freed memory for the reset below to write through.
    other.reset();
    EXPECT_EQ(TutorialMessage::GetShownCount(), 1);
    TutorialMessage::ResetShownMessages();
    EXPECT_FALSE(message->shown);
}

} // namespace

#include "core/DXInput.h"
#include "core/InputController.h"
#include "core/InputListener.h"
#include "core/InputMapperDefault.h"
#include "core/InputMapperGameBrisan.h"
#include "core/InputParameters.h"
#include "core/KeyboardInput.h"
#include "core/MouseInput.h"
#include "kit/input/null.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a mapper returns for an action it does not answer. The controller then asks the next
// mapper, and gives 0 when none answers.
constexpr float kNotHandled = InputMapper::kNotHandled;

// Shared by the tests of this file because the query is a plain function without access to the
// fixture. SetUp clears it so that no held key leaks into the next test.
std::bitset<256> liveKeys;
// bitset::test throws for a position past 255, so the query may be asked for codes 0 to 255 only.
bool LiveKey(int key) { return liveKeys.test(key); }

// Two players or one, with the default maps (the profile's maps all 0).
class PlayerParameters : public InputParameters {
public:
    // Can be changed in the middle of a test: the mapper asks for it when a value is read, so no
    // Frame is needed in between.
    bool twoPlayers = false;
    bool IsTwoPlayer() const override { return twoPlayers; }
    int GetJoypadMode(int) const override { return 0; }
    int GetKey(int, int) const override { return 0; }
    int GetPadButton(int, int) const override { return 0; }
};

// A keyboard, two fed pads and a game mapper over them, stepped frame by frame.
class GameMapperTest : public ::testing::Test {
protected:
    // The parameters are installed and both pads attached before pads.Init(), so the pads are
    // there to be found as 0 and 1 when the mapper is built over them.
    void SetUp() override {
        liveKeys.reset();
        keyboard.SetLiveKeyQuery(LiveKey);
        InputParameters::Install(&parameters);
        kit::input::UseFedPads(true);
        for (int index = 0; index < 2; ++index) {
            kit::input::AddFedPad();
        }
        pads.Init();
        mapper = std::make_unique<InputMapperGameBrisan>(&keyboard, &pads);
    }
    // The installed pointer refers to a member of this fixture, so it has to be taken back before
    // the fixture is destroyed.
    void TearDown() override {
        pads.Shutdown();
        kit::input::UseFedPads(false);
        InputParameters::Install(nullptr);
    }

    // One game frame of 0.02 s. The mapper comes last because it works on what the keyboard and
    // the pads hold after their own updates. The pad states are fed again each time, so a button
    // or stick keeps its position until the test changes it.
    void Frame() {
        keyboard.Update(0.02f);
        for (int index = 0; index < 2; ++index) {
            kit::input::FeedPadState(index, states[index]);
        }
        pads.Update(0.02f);
        mapper->Update(0.02f);
    }
    void Hold(int key) {
        keyboard.OnKeyDown(key);
        // The keyboard takes codes 160 to 163 from the live key query and not from key events, so
        // OnKeyDown alone would leave them up.
        if (key >= 160 && key <= 163)
            liveKeys.set(key);
    }
    void Release(int key) {
        keyboard.OnKeyUp(key);
        if (key >= 160 && key <= 163)
            liveKeys.reset(key);
    }
    // Changes the state to be fed; the mapper sees it after the next Frame. A held button is 0x80,
    // as in a DirectInput state.
    void Button(int pad, int button, bool down) { states[pad].buttons[button] = down ? 0x80 : 0; }
    float Value(int action, int player = 0) { return mapper->GetValue(action, player); }

    PlayerParameters parameters;
    KeyboardInput keyboard;
    DXInput pads;
    kit::input::PadState states[2];
    // Declared after the keyboard and the pads it points to, so it is destroyed before them.
    std::unique_ptr<InputMapperGameBrisan> mapper;
};

TEST_F(GameMapperTest, KeysComeBeforeThePad) {
    // Full deflection: 127 / 127 = 1, less the dead zone of 0.2 and times 1.25 gives exactly 1.
    // The key held next steers the other way, so the sign shows which of the two devices answered.
    states[0].x = 127;
    Frame();
    EXPECT_FLOAT_EQ(Value(0), 1.0f) << "full stick after the dead zone";
    Hold(37); // steer left of the one-player layout
    Frame();
    EXPECT_FLOAT_EQ(Value(0), -1.0f);
    Release(37);
    states[0].x = 20; // 0.157: inside the dead zone
    Frame();
    EXPECT_FLOAT_EQ(Value(0), 0.0f);
    states[0].x = -64;
    Frame();
    // The part beyond the dead zone is stretched back to the full range and keeps its sign: 64 /
    // 127 = 0.504, less 0.2 is 0.304, times 1.25 is 0.38, so the answer is about -0.38.
    EXPECT_NEAR(Value(0), -(64 / 127.0f - 0.2f) * 1.25f, 1e-6);
    EXPECT_FLOAT_EQ(Value(0, -1), Value(0, 0)) << "player -1 is player 0";
}

TEST_F(GameMapperTest, OnePlayerUsesLayoutTwoForBothPlayers) {
    // With one player the keys of layout 1 are dead even when player 1 is asked for, hence 0 here
    // although 'T' is down.
    Hold('T'); // accelerate of layout 1
    Frame();
    EXPECT_EQ(Value(1, 1), 0.0f);
    Hold(38);
    Frame();
    EXPECT_EQ(Value(1, 0), 1.0f);
    EXPECT_EQ(Value(1, 1), 1.0f);
    // No Frame follows: with both keys still held, the same frame is now read through layout 0 for
    // player 0 and layout 1 for player 1.
    parameters.twoPlayers = true;
    EXPECT_EQ(Value(1, 0), 1.0f) << "layout 0 accelerates with Up as well";
    EXPECT_EQ(Value(1, 1), 1.0f) << "layout 1: T";
    Release(38);
    Frame();
    EXPECT_EQ(Value(1, 0), 0.0f);
}

TEST_F(GameMapperTest, ActionTableKeysAndPadSlots) {
    struct Case {
        int action;
        int key;       // held through the frame (0: none)
        int padButton; // pad 0 button held (-1: none)
        float value;
    };
    // Each row holds a key, a button or both and gives the value for player 0. Action 6 is signed:
    // 'X' gives 1 and 'S' gives -1. Buttons 12 to 15 answer the menu actions 21, 24, 22 and 23,
    // the same four the D-pad fires. The last three rows expect 0: 'T' belongs to another layout,
    // button 31 is not bound to action 14, and action 28 is handled but not triggered by these
    // inputs.
    const Case cases[] = {
        {1, 38, -1, 1},   {1, 0, 5, 1},    {3, 40, -1, 1},  {3, 0, 4, 1},     {4, 16, -1, 1},
        {4, 0, 2, 1},     {5, 16, -1, 1},  {5, 0, 2, 1},    {6, 'X', -1, 1},  {6, 'S', -1, -1},
        {7, 0, 5, 1},     {8, 'W', -1, 1}, {9, 'Q', -1, 1}, {10, 'E', -1, 1}, {11, 'A', -1, 1},
        {12, 'D', -1, 1}, {14, 32, -1, 1}, {14, 0, 0, 1},   {15, 0, 0, 1},    {16, 'W', -1, 1},
        {16, 0, 1, 1},    {18, 27, -1, 1}, {18, 0, 9, 1},   {19, 116, -1, 1}, {19, 0, 8, 1},
        {20, '1', -1, 1}, {20, 0, 6, 1},   {21, 38, -1, 1}, {21, 0, 12, 1},   {22, 0, 14, 1},
        {23, 0, 15, 1},   {24, 0, 13, 1},  {25, 13, -1, 1}, {25, 32, -1, 1},  {25, 0, 0, 1},
        {26, 27, -1, 1},  {26, 0, 1, 1},   {69, 17, -1, 1}, {69, 0, 3, 1},    {1, 'T', -1, 0},
        {14, 0, 31, 0},   {28, 38, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "action " << c.action << " key " << c.key << " button " << c.padButton);
        if (c.key)
            Hold(c.key);
        if (c.padButton >= 0)
            Button(0, c.padButton, true);
        Frame();
        // Read in the first frame of the press, the one frame in which both the held actions and
        // the fire-once actions answer.
        EXPECT_EQ(Value(c.action), c.value);
        if (c.key)
            Release(c.key);
        if (c.padButton >= 0)
            Button(0, c.padButton, false);
        // A frame with everything up. Without it the next row could hold the same key again, as
        // actions 4 and 5 do with 16, and it would not count as a new press.
        Frame();
    }
}

TEST_F(GameMapperTest, PressedActionsFireInTheFirstFrameOnly) {
    Hold(32);
    Button(1, 0, true);
    Frame();
    EXPECT_EQ(Value(14, 0), 1.0f);
    EXPECT_EQ(Value(14, 1), 1.0f) << "pad 1 serves player 1";
    // The button comes first and the player second: button 0 is down on pad 1 only.
    EXPECT_TRUE(mapper->IsButtonPressed(0, 1));
    EXPECT_FALSE(mapper->IsButtonPressed(0, 0));
    Frame();
    // Space is still down. Action 14 fires for the press alone, while action 15 goes on answering
    // 1 as long as the input is held.
    EXPECT_EQ(Value(14, 0), 0.0f);
    EXPECT_EQ(Value(15, 0), 1.0f);
    EXPECT_FALSE(mapper->IsButtonPressed(0, 1));
}

TEST_F(GameMapperTest, DebugAndShiftedArrowKeys) {
    // A left Shift press shows up as the sided code 160 and the combined code 16. They get a frame
    // of their own so that Shift is already down when F10 and the arrow key arrive.
    Hold(160);
    Hold(16);
    Frame();
    Hold(121); // F10
    Hold(37);
    Frame();
    EXPECT_EQ(Value(47), 1.0f);
    EXPECT_EQ(Value(38), 0.0f);
    EXPECT_EQ(Value(70), 1.0f);
    EXPECT_EQ(Value(71), 0.0f);
    // Code 16 stays held, so what follows shows that the combined Shift is not enough for action
    // 47. F10 goes up for a frame first, because otherwise a missing new press could explain the 0
    // as well.
    Release(160);
    Release(121);
    Frame();
    Hold(121);
    Frame();
    EXPECT_EQ(Value(47), 0.0f) << "left Shift is needed";
}

TEST_F(GameMapperTest, DisabledPlayerRidesNot) {
    Hold(38);
    Hold(32);
    Frame();
    // The device name picks the player: "bike controls" is player 0 and "bike controls 2" is
    // player 1. The change works on the next read, without a Frame. The riding actions 0 to 8 then
    // answer 0, including action 2, which is otherwise reported as not handled.
    mapper->DisableDevice("bike controls 2");
    for (int action = 0; action <= 8; ++action)
        EXPECT_EQ(Value(action, 1), 0.0f) << action;
    EXPECT_EQ(Value(1, 0), 1.0f);
    EXPECT_EQ(Value(14, 1), 1.0f) << "fire is no riding action";
    // Returns false although it does switch the player back on, as the next line shows, so the
    // result does not tell whether the name was known.
    EXPECT_FALSE(mapper->EnableDevice("bike controls 2"));
    EXPECT_EQ(Value(1, 1), 1.0f);
    mapper->DisableDevice("bike controls");
    EXPECT_EQ(Value(1, 0), 0.0f);
    mapper->DisableDevice("bike controls 7"); // no such player: nothing happens
    // Neither this name nor player 7 may touch the real players: player 1 still accelerates while
    // player 0 stays disabled.
    mapper->DisableDevice("mouse");
    EXPECT_EQ(Value(1, 1), 1.0f);
}

TEST_F(GameMapperTest, UnhandledActionsAndPlayers) {
    // Gaps in the action numbers as well as values off both ends (200 and -1) have to be reported
    // as not handled and not as 0, so that the controller can ask another mapper.
    for (int action : {2, 13, 17, 27, 32, 37, 49, 51, 52, 65, 66, 68, 74, 200, -1}) {
        EXPECT_EQ(Value(action), kNotHandled) << action;
    }
    EXPECT_EQ(Value(1, 2), kNotHandled);
    // Only -1 stands for player 0; other negative players are refused.
    EXPECT_EQ(Value(1, -2), kNotHandled);
    EXPECT_FALSE(mapper->IsButtonPressed(0, 5));
    EXPECT_FALSE(mapper->IsButtonPressed(40, 0));
}

TEST_F(GameMapperTest, DpadFiresOnceWhenItMovesToADirection) {
    struct Step {
        // Hundredths of a degree clockwise from up, so 9000 is right, 18000 is down and 27000 is
        // left.
        uint32_t pov;
        int action; // the one menu action that fires, 0 for none
    };
    // The steps run in order and each is judged against the one before. Holding 27000 for a second
    // frame fires nothing, 18000 to 9000 fires action 24 without passing the centre, and the
    // diagonal 4500 fires none of the four.
    const Step steps[] = {
        {kit::input::kPovCentred, 0},
        {27000, 23},
        {27000, 0},
        {kit::input::kPovCentred, 0},
        {0, 21},
        {kit::input::kPovCentred, 0},
        {18000, 22},
        {9000, 24},
        {4500, 0},
        {kit::input::kPovCentred, 0},
    };
    for (const Step& step : steps) {
        states[0].pov[0] = step.pov;
        Frame();
        // Asks for all four directions in each step, so a wrong action firing beside the right one
        // is caught too.
        for (int action = 21; action <= 24; ++action) {
            EXPECT_EQ(Value(action), action == step.action ? 1.0f : 0.0f)
                << "pov " << step.pov << " action " << action;
        }
    }
}

TEST_F(GameMapperTest, StickDirectionsMoveThroughMenus) {
    states[0].y = 127; // down
    Frame();
    EXPECT_EQ(Value(22), 1.0f);
    Frame();
    EXPECT_EQ(Value(22), 0.0f) << "only when the direction is new";
    // The stick goes from down to left without a centred frame in between, and the new direction
    // still counts as new.
    states[0].y = 0;
    states[0].x = -127;
    Frame();
    EXPECT_EQ(Value(23), 1.0f);
}

// Feeds the stick angle of the right stick (third = Z, fourth = Rz in mode 0).
void SetStickAngle(kit::input::PadState& state, float angle) {
    // 0.9 after the dead zone is 0.92 before it.
    float before = 0.9f / 1.25f + 0.2f;
    // Sine goes to Z and cosine to Rz, so angle 0 points along Rz. Full length is 0.92 * 127 =
    // 116.84; angle 0.1 gives Z = 11.67, rounded to 12, and Rz = 116.26, rounded to 116. A plain
    // cast would cut both towards zero and bend the angle.
    state.z = static_cast<int32_t>(std::lround(std::sin(angle) * before * 127.0f));
    state.rz = static_cast<int32_t>(std::lround(std::cos(angle) * before * 127.0f));
}

TEST_F(GameMapperTest, FinishingMoveGesture) {
    for (int direction : {-1, 1}) {
        SCOPED_TRACE(direction > 0 ? "falling" : "rising");
        // Eleven angles, then centred sticks until they are the oldest samples.
        int fired[2] = {0, 0};
        // 11 frames of turning and 34 centred ones. Firings are counted over the whole run because
        // the move is reported some time after the turn, and a second report would be wrong too.
        // The centred frames also clear out this turn before the next direction starts.
        for (int frame = 0; frame < 45; ++frame) {
            if (frame < 11) {
                float step = frame * (1.9f / 10.0f);
                // Steps of 0.19 take the angle from 2.0 down to 0.1, or from 0.1 up to 2.0.
                // Falling through positive angles is the right move, action 10; rising through
                // them is no move at all.
                SetStickAngle(states[0], direction > 0 ? 2.0f - step : 0.1f + step);
            } else {
                states[0].z = states[0].rz = 0;
            }
            Frame();
            mapper->AnyInput(); // asking for any input uses up no gesture
            if (Value(9) != 0.0f)
                ++fired[0];
            if (Value(10) != 0.0f)
                ++fired[1];
        }
        EXPECT_EQ(fired[0], 0);
        EXPECT_EQ(fired[1], direction > 0 ? 1 : 0);
    }
    // Rising through negative angles is the left move.
    int fired = 0;
    for (int frame = 0; frame < 45; ++frame) {
        if (frame < 11) {
            // From -2.0 up to -0.1, the mirror image of the falling turn above.
            SetStickAngle(states[0], -2.0f + frame * 0.19f);
        } else {
            states[0].z = states[0].rz = 0;
        }
        Frame();
        EXPECT_EQ(Value(10), 0.0f);
        if (Value(9) != 0.0f)
            ++fired;
    }
    EXPECT_EQ(fired, 1);
}

TEST_F(GameMapperTest, PunchesFollowTheThirdAxis) {
    states[0].z = 110; // 0.866 -> 0.83
    Frame();
    EXPECT_EQ(Value(12), 1.0f);
    Frame();
    EXPECT_EQ(Value(12), 0.0f) << "the stick must still be moving out";
    // A jump from one side straight to the other fires the opposite punch at once, with no centred
    // frame needed.
    states[0].z = -127;
    Frame();
    EXPECT_EQ(Value(11), 1.0f);
    EXPECT_EQ(Value(12), 0.0f);
}

TEST_F(GameMapperTest, TypedCharacters) {
    Hold('A');
    // GetTypedChar goes by the keys that are down, so a held key is returned in each frame.
    // GetTypedText, tested below, reports a key once.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(mapper->GetTypedChar(), 'A') << frame;
    }
    Hold('7');
    Frame();
    EXPECT_EQ(mapper->GetTypedChar(), '7') << "digits before capitals";
    Release('A');
    Release('7');
    Hold(0xDE); // the key that types "'" on a US layout
    Frame();
    EXPECT_EQ(mapper->GetTypedChar(), '\'');
    Release(0xDE);
    Hold(8);
    Hold(32);
    Frame();
    // Backspace and space are both down and backspace wins. With nothing held the result is 0.
    EXPECT_EQ(mapper->GetTypedChar(), 8);
    Release(8);
    Release(32);
    Frame();
    EXPECT_EQ(mapper->GetTypedChar(), 0);
    // One key code per punctuation character, found by searching the keyboard layout; an entry of
    // 0 means that no key types the character.
    EXPECT_EQ(mapper->GetPunctuationKeys()[4], 0x6F) << "keypad / comes first";
    EXPECT_EQ(mapper->GetPunctuationKeys()[13], 0xBA);
    EXPECT_EQ(mapper->GetPunctuationKeys()[16], 0) << "no US key types a-umlaut";
}

// Text entry takes every key that went down since the last frame, in the order typed:
// taps within one frame, the same key twice, and a held key only once (the window's
// repeated key-downs are not new); keys that type nothing are left out.
TEST_F(GameMapperTest, TypedTextHasEveryKeyTypedThisFrameInOrder) {
    // The rows share one keyboard and depend on their order: 'A' goes down in the third row and is
    // not released, which is what makes the key-down of the fourth row a repeat.
    const struct {
        std::vector<int> taps; // each down and up again before the frame
        int heldDown;          // a key that goes down (again) and stays, 0 for none
        const char* text;
    } kFrames[] = {
        {{'V', 'D'}, 0, "VD"},
        {{'N', 'N'}, 0, "NN"},
        {{}, 'A', "A"},
        {{}, 'A', ""}, // a repeat of the held key
        {{}, 0, ""},
        {{0xDE, 8, 0x70, ' '}, 0, "'\b "}, // F1 types nothing
    };
    for (const auto& frame : kFrames) {
        for (int key : frame.taps) {
            Hold(key);
            Release(key);
        }
        if (frame.heldDown != 0)
            Hold(frame.heldDown);
        Frame();
        EXPECT_EQ(mapper->GetTypedText(), frame.text);
    }
}

TEST_F(GameMapperTest, AnyInput) {
    Frame();
    EXPECT_FALSE(mapper->AnyInput());
    Hold(39);
    Frame();
    EXPECT_TRUE(mapper->AnyInput());
    Release(39);
    Frame();
    EXPECT_FALSE(mapper->AnyInput());
    // A pad counts for any input even in a one-player game, where player 1 is not riding.
    Button(1, 3, true);
    Frame();
    EXPECT_TRUE(mapper->AnyInput()) << "player 1's pad";
}

// A mapper that answers one action with a fixed value.
class FixedMapper : public InputMapper {
public:
    // A typed character of 0 means that this mapper has none, and the controller goes on to the
    // next one.
    FixedMapper(int handled, float answer, char typed = 0)
        : action(handled), value(answer), character(typed) {}
    bool EnableDevice(const char*) override { return false; }
    bool DisableDevice(const char*) override { return false; }
    float GetValue(int asked, int) override { return asked == action ? value : kNotHandled; }
    void Update(float) override { order.push_back(this); }
    bool AnyInput() override { return false; }
    char GetTypedChar() override { return character; }
    int action;
    float value;
    char character;
    // Shared by all instances so that calls to different mappers land in one sequence. It has to
    // be cleared before the update under test.
    static inline std::vector<FixedMapper*> order;
};

class RecordingListener : public InputListener {
public:
    // The flag is what OnInput returns: true lets the next newer listener have the input, false
    // keeps it.
    explicit RecordingListener(bool passOn) : pass(passOn) {}
    bool OnInput(float) override {
        ++calls;
        order.push_back(this);
        return pass;
    }
    bool pass;
    int calls = 0;
    static inline std::vector<RecordingListener*> order;
};

// Mappers are asked for values from the oldest to the newest, and the first that handles the
// action ends the search: both older and newer answer action 1, and 0.5 wins over 0.25.
TEST(InputControllerTest, OldestMapperWins) {
    InputController controller;
    FixedMapper older(1, 0.5f, 0), newer(1, 0.25f, 'x'), other(2, 3.0f);
    controller.RegisterInputMapper(&older);
    controller.RegisterInputMapper(&newer);
    controller.RegisterInputMapper(&other);
    EXPECT_EQ(controller.GetValue(1, 0), 0.5f);
    EXPECT_EQ(controller.GetValue(2, 0), 3.0f);
    EXPECT_EQ(controller.GetValue(13, 0), 0.0f) << "handled by none";
    // The oldest mapper is asked here too, but its 0 counts as no character, so the 'x' of the
    // next one is returned.
    EXPECT_EQ(controller.GetTypedChar(), 'x');
    FixedMapper::order.clear();
    controller.Update(0.02f);
    // Updates run the other way round, from the newest mapper to the oldest.
    EXPECT_EQ(FixedMapper::order, (std::vector<FixedMapper*>{&other, &newer, &older}));
    controller.UnregisterInputMapper(&older);
    EXPECT_EQ(controller.GetValue(1, 0), 0.25f);
    // Removing a mapper that is no longer registered changes nothing and leaves a line in the log.
    controller.UnregisterInputMapper(&older);
    EXPECT_NE(testsupport::ReadLog().find("InputController::UnregisterInputMapper: could not find Mapper"),
              std::string::npos);
}

TEST(InputControllerTest, ListenerThatKeepsTheInputStopsNewerOnes) {
    InputController controller;
    RecordingListener oldest(true), middle(false), newest(true);
    controller.RegisterInputListener(&oldest);
    controller.RegisterInputListener(&middle);
    controller.RegisterInputListener(&newest);
    RecordingListener::order.clear();
    controller.Update(0.02f);
    // Listeners run from the oldest on, and the false from the middle one ends the round before
    // the newest is called.
    EXPECT_EQ(RecordingListener::order, (std::vector<RecordingListener*>{&oldest, &middle}));
    controller.UnregisterInputListener(&middle);
    controller.Update(0.02f);
    // One call in two updates: the newest got its turn once the middle one was gone.
    EXPECT_EQ(newest.calls, 1);
    controller.UnregisterInputListener(&middle);
    EXPECT_NE(
        testsupport::ReadLog().find("InputController::UnregisterInputListener: could not find listener"),
        std::string::npos);
}

TEST(DefaultMapperTest, MouseAndRawKeys) {
    KeyboardInput keyboard;
    keyboard.SetLiveKeyQuery([](int) { return false; });
    MouseInput mouse;
    InputMapperDefault mapper(&keyboard, &mouse);
    // Sets a starting position, since the first update reports no movement. The next state then
    // gives the deltas 35 - 30 = 5 and 38 - 40 = -2.
    mouse.SetState(30, 40, 0);
    mouse.Update(0.02f);
    keyboard.Update(0.02f);
    EXPECT_FALSE(mapper.AnyInput()) << "a cursor position alone is no input";
    mouse.SetState(35, 38, 1 | 2 | 16);
    mouse.Update(0.02f);
    keyboard.OnKeyDown('K');
    keyboard.Update(0.02f);
    // 52 and 53 are the position, 54 and 55 the movement. 56 to 58 give the held buttons 1, 16 and
    // 2 as their bit values and 59 all of them, 1 + 2 + 16 = 19. 60 to 63 repeat this for newly
    // pressed buttons, the same here because none was down before.
    const std::pair<int, float> cases[] = {
        {52, 35}, {53, 38}, {54, 5},  {55, -2}, {56, 1},  {57, 16},          {58, 2},
        {59, 19}, {60, 1},  {61, 16}, {62, 2},  {63, 19}, {51, kNotHandled}, {66, kNotHandled},
    };
    for (const auto& [action, value] : cases)
        EXPECT_EQ(mapper.GetValue(action, 0), value) << action;
    // For actions 64 and 65 the second argument is a key code and not a player. 64 answers in the
    // frame of the press and 65 while the key is held. A code outside the table, such as 999,
    // gives 0.
    EXPECT_EQ(mapper.GetValue(64, 'K'), 1.0f);
    EXPECT_EQ(mapper.GetValue(65, 'K'), 1.0f);
    EXPECT_EQ(mapper.GetValue(64, 'L'), 0.0f);
    EXPECT_EQ(mapper.GetValue(65, 999), 0.0f);
    EXPECT_TRUE(mapper.AnyInput());
    // Nothing new is fed, so the buttons and the key stay held but are no longer newly pressed.
    mouse.Update(0.02f);
    keyboard.Update(0.02f);
    EXPECT_EQ(mapper.GetValue(64, 'K'), 0.0f);
    EXPECT_EQ(mapper.GetValue(60, 0), 0.0f);
    EXPECT_TRUE(mapper.AnyInput()) << "buttons and key still held";
    EXPECT_FALSE(mapper.EnableDevice("keyboard"));
    EXPECT_EQ(mapper.GetTypedChar(), 0);
}

} // namespace

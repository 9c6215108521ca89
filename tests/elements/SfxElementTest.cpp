// The placed sound source over the recording sound device: the replay's pause, the
// fade-in, an unknown event, and a parented source's place and velocity.
#include "elements/SfxElement.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "elements/PriorityCheckElement.h"
#include "tests/core/AudioTestSupport.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.02f; // 50 frames a second

std::string Block(const char* event, int type, float minDelay, float maxDelay, bool doppler,
                  const char* parent = nullptr) {
    std::string parenting = parent ? std::string("\"is parented\" 1\n\"parent name\" \"") + parent + "\"\n"
                                   : std::string("\"is parented\" 0\n");
    return std::string("[SfxElement] \"sound\"\n{\n[GameElement] \"sound\"\n{\n") + parenting + "}\n" +
           "\"position\" 1 0 0\n\"eventName\" \"" + event + "\"\n\"event type\" " + std::to_string(type) +
           "\n\"min delay\" " + std::to_string(minDelay) + "\n\"max delay\" " + std::to_string(maxDelay) +
           "\n\"doDoppler\" " + (doppler ? "1" : "0") + "\n}\n";
}

class SoundSources : public AudioFixture {
protected:
    void SetUp() override {
        GameStateRegistry().Register("SoundFinder",
                                     [] { return static_cast<GameState*>(new elementtest::FinderState); });
        program->RequestGame("SoundFinder");
        program->SetGame();
        state = dynamic_cast<elementtest::FinderState*>(program->GetCurrentState());
        ASSERT_NE(state, nullptr);
        Start(kit::audio::DeviceKind::kRecording);
    }
    void TearDown() override {
        AudioFixture::TearDown();
        program->Exit();
        program->RequestGame("");
    }
    // One frame of the game: the clock, the sound's frame around the element's update.
    void Frame(SfxElement& element, float dt = kFrame) {
        now += dt;
        audio->Update(dt);
        element.Update(dt);
        audio->PostUpdate();
    }
    // The clock times of the plays over `seconds` (a replay makes a new device voice, so
    // every voice's plays count: the element is the only source).
    std::vector<double> Plays(SfxElement& element, float seconds) {
        std::vector<double> times;
        const double start = now;
        size_t seen = recording->calls.size();
        for (float t = 0; t < seconds; t += kFrame) {
            Frame(element);
            for (; seen < recording->calls.size(); ++seen)
                if (recording->calls[seen].op == "play")
                    times.push_back(now - start);
        }
        return times;
    }
    MainProgram* program = MainProgram::Instance();
    elementtest::FinderState* state = nullptr;
};

TEST_F(SoundSources, ARandomSourceWaitsItsDelayOfSilenceBetweenPlays) {
    // "short" lasts 0.25 s; the first replay comes at once (the timer starts at 0).
    struct Case {
        float minDelay, maxDelay, pause;
    } const cases[] = {{2, 2, 2}, {5, 1, 5}};
    for (const Case& c : cases) {
        SfxElement element;
        ASSERT_TRUE(testsupport::ReadSettings(
            Block("short", SfxElement::kRandom, c.minDelay, c.maxDelay, false), element, "sound"));
        ASSERT_TRUE(element.GetVoice());
        const std::vector<double> plays = Plays(element, 2 * c.pause + 1.5f);
        ASSERT_GE(plays.size(), 2u) << c.minDelay << " .. " << c.maxDelay;
        EXPECT_NEAR(plays[0], 0.25, 2 * kFrame) << "replayed when the first play ended";
        EXPECT_NEAR(plays[1] - plays[0] - 0.25, c.pause, 2 * kFrame) << c.minDelay << " .. " << c.maxDelay;
    }
    // A once source plays at its read and never again.
    SfxElement once;
    ASSERT_TRUE(testsupport::ReadSettings(Block("short", SfxElement::kOnce, 0, 0, false), once, "sound"));
    EXPECT_TRUE(Plays(once, 3).empty());
}

TEST_F(SoundSources, TheVoiceFadesInOverOneSecond) {
    SfxElement element;
    ASSERT_TRUE(testsupport::ReadSettings(Block("tone", SfxElement::kOnce, 0, 0, false), element, "sound"));
    ASSERT_TRUE(element.GetVoice());
    EXPECT_EQ(element.GetVoice()->GetVolume(), 0.0f) << "silent at the read";
    for (int frame = 0; frame < 25; ++frame)
        Frame(element);
    EXPECT_NEAR(element.GetVoice()->GetVolume(), 0.5f, 1e-3f);
    for (int frame = 0; frame < 25; ++frame)
        Frame(element);
    EXPECT_NEAR(element.GetVoice()->GetVolume(), 1.0f, 1e-3f);
}

TEST_F(SoundSources, AnUnknownEventGivesNoVoiceAndTenSecondsOfUpdatesTouchNone) {
    SfxElement unknown;
    ASSERT_TRUE(
        testsupport::ReadSettings(Block("no such sound", SfxElement::kRandom, 0, 0, true), unknown, "sound"));
    EXPECT_FALSE(unknown.GetVoice());
    const size_t calls = recording->calls.size();
    for (int frame = 0; frame < 500; ++frame)
        Frame(unknown);
    unknown.SetPosition(Vector3(3, 0, 0));
    for (size_t call = calls; call < recording->calls.size(); ++call)
        ADD_FAILURE() << "a voice was touched: " << recording->calls[call].op;
}

TEST_F(SoundSources, AParentedSourceSoundsAtItsParentAndCarriesItsVelocity) {
    PriorityCheckElement cart;
    cart.SetName("cart");
    state->elements.push_back(&cart);
    SfxElement element;
    ASSERT_TRUE(
        testsupport::ReadSettings(Block("tone", SfxElement::kOnce, 0, 0, true, "cart"), element, "sound"));
    ASSERT_TRUE(element.GetVoice());
    const int id = element.GetVoice()->GetKitVoice()->Id();
    Frame(element);
    // The cart rolls 0.5 m a frame along z: 25 m/s; the source, 1 m along x of it, too.
    for (int frame = 1; frame <= 5; ++frame) {
        cart.SetPosition(Vector3(0, 0, 0.5f * float(frame)));
        Frame(element);
        const kit::audio::RecordedCall* at = recording->Last(id, "position");
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(at->values[0], 1.0f, 1e-4f);
        EXPECT_NEAR(at->values[2], 0.5f * float(frame), 1e-4f);
        const kit::audio::RecordedCall* velocity = recording->Last(id, "velocity");
        ASSERT_NE(velocity, nullptr);
        EXPECT_NEAR(velocity->values[0], 0.0f, 1e-3f);
        EXPECT_NEAR(velocity->values[2], 25.0f, 1e-2f) << "frame " << frame;
    }
    // Standing still, the velocity is 0.
    Frame(element);
    EXPECT_NEAR(recording->Last(id, "velocity")->values[2], 0.0f, 1e-3f);
}

} // namespace

// The bike's sounds: the shaping rules as tables, the voices on the recording device
// (modes, event names, the grid rev, shift voices, silence while paused or crashed)
// and what the loopback device really plays as the engine revs.
#include "physics/BikeSfx.h"
#include "core/AudioEventNames.h"
#include "kit/phys/Shape.h"
#include "physics/Bike.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "tests/core/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kit::audio::DeviceKind;

namespace {

// Checks the bike's sounds at three depths: the static shaping functions on plain numbers, the
// voices' state on a recording device, and the rendered signal of a loopback device. Voice tests
// start the device and register the events first, then LoadSounds picks voices for a variant, and
// Apply sets volume and pitch from a Motion. Update does the same from a bike's own state. Rev,
// smoothed load and gear carry over between calls, so the order and number of updates matter in
// the expected values.
constexpr float kDt = 0.02f;

TEST(BikeSfxRules, WindRampAndEngineCurve) {
    BikeSfx sfx;
    // 115 lies midway between the default wind limits; the next two speeds show that the ramp
    // stays at 0 and doesn't go negative.
    EXPECT_FLOAT_EQ(Bike::LinearRamp(115.0f, sfx.windMinSpeed, sfx.windMaxSpeed), 0.5f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(30.0f, sfx.windMinSpeed, sfx.windMaxSpeed), 0.0f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(10.0f, sfx.windMinSpeed, sfx.windMaxSpeed), 0.0f);

    // The last four values are load points: the factor rises from 0.2 to 0.4, is full up to 0.6
    // and falls to 0 at 0.8. Load 0.3 gives (0.3 - 0.2) / 0.2 = 0.5.
    const BikeSfx::EngineSound curve{0.5f, 2.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    const struct {
        float load, factor;
    } cases[] = {{0.1f, 0.0f}, {0.3f, 0.5f}, {0.5f, 1.0f}, {0.7f, 0.5f}, {0.9f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(BikeSfx::CurveFactor(c.load, curve), c.factor, 1e-5f) << c.load;
    // The default curve is full everywhere.
    for (float load : {0.0f, 0.5f, 1.0f})
        EXPECT_FLOAT_EQ(BikeSfx::CurveFactor(load, BikeSfx::EngineSound()), 1.0f) << load;
}

TEST(BikeSfxRules, EqualOrEmptySpansAreStepsNeverNaN) {
    // Every editable span collapsed to one point.
    const BikeSfx::EngineSound point{0.5f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // With no width to divide by, the curve is full exactly at the point and 0 on both sides.
    EXPECT_FLOAT_EQ(BikeSfx::CurveFactor(0.49f, point), 0.0f);
    EXPECT_FLOAT_EQ(BikeSfx::CurveFactor(0.5f, point), 1.0f);
    EXPECT_FLOAT_EQ(BikeSfx::CurveFactor(0.51f, point), 0.0f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(99.0f, 100.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(100.0f, 100.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(BikeSfx::SpeedFactor(5.0f, 10.0f), 0.5f);
    // The size of the speed counts, so riding backwards is as loud as forwards, and the result is
    // capped at 1.
    EXPECT_FLOAT_EQ(BikeSfx::SpeedFactor(-50.0f, 10.0f), 1.0f);
    // A zero or negative limit means full volume at once, even when standing.
    EXPECT_FLOAT_EQ(BikeSfx::SpeedFactor(0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(BikeSfx::SpeedFactor(3.0f, -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(BikeSfx::IdleVolume(15.0f, 30.0f), 0.5f);
    EXPECT_FLOAT_EQ(BikeSfx::IdleVolume(45.0f, 30.0f), 0.0f);
    // A zero idle limit gives silence, although a standing bike is otherwise at its loudest idle.
    EXPECT_FLOAT_EQ(BikeSfx::IdleVolume(0.0f, 0.0f), 0.0f);

    BikeSfx sfx;
    // The same collapsed spans on a whole object, with revs and speed set exactly on the collapsed
    // points, where a plain division would be 0 / 0.
    sfx.minRpm = sfx.maxRpm = 3000.0f;
    sfx.interpolationSpeed1 = sfx.interpolationSpeed2 = 20.0f;
    sfx.minEngineSpeed = 0.0f;
    sfx.maxIdleSpeed = 0.0f;
    for (BikeSfx::EngineSound& sound : sfx.engine)
        sound = point;
    sfx.LoadSounds(0, true);
    BikeSfx::Motion motion;
    motion.revs = 3000.0f;
    motion.speed = 20.0f;
    sfx.Apply(motion, kDt);
    // The smoothed load is built on its previous value, so one NaN would stay in it for good.
    EXPECT_FALSE(std::isnan(sfx.smoothedLoad));
    EXPECT_FLOAT_EQ(sfx.EngineLoad(2999.0f), 0.0f);
    EXPECT_FLOAT_EQ(sfx.EngineLoad(3000.0f), 1.0f);
}

TEST(BikeSfxRules, GridRevDecaysRisesAndCaps) {
    // In 0.1 s a positive rev loses 6 % of itself and a further 0.06: 0.5 becomes 0.41. For 0.05
    // that would be -0.013, so it stops at 0. Full throttle adds 3 per second.
    const struct {
        float rev, accelerator, dt, expected;
    } cases[] = {
        {0.5f, 0.0f, 0.1f, 0.5f * 0.94f - 0.06f},   // falls
        {0.05f, 0.0f, 0.1f, 0.0f},                  // not below 0
        {-0.5f, 0.0f, 0.1f, -0.5f * 1.06f + 0.06f}, // rises back towards 0
        {-0.05f, 0.0f, 0.1f, 0.0f},                 // not above 0
        {0.0f, 1.0f, 0.1f, 0.3f},                   // the throttle revs it
        {0.9f, 1.0f, 0.5f, 1.0f},                   // capped
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BikeSfx::GridRev(c.rev, c.accelerator, c.dt), c.expected, 1e-5f)
            << c.rev << " " << c.accelerator;
}

// The bike events of every sound code, the shared wind and skid, on test waves.
class BikeSfxVoices : public AudioFixture {
protected:
    // Has to run before LoadSounds, which looks the events up by name. With shortShift the shift
    // events get the short wave, so a test can see one end.
    void StartWith(DeviceKind kind, bool shortShift = false) {
        Start(kind);
        AddEvent("wind", "tone 22050", 0.5f, true);
        AddEvent("skid", "tone 22050", 0.5f, true);
        for (const char* code : audio_events::kBikeSoundCodes) {
            for (const char* pattern : audio_events::kBikeSoundPatterns) {
                char name[64];
                std::snprintf(name, sizeof name, pattern, code);
                // The gear shift is the one bike sound that plays once; the others loop.
                const bool shift = std::string(pattern).find("shift") != std::string::npos;
                AddEvent(name, shift && shortShift ? "short" : "tone 22050", 0.5f, !shift);
            }
        }
    }
    // The name of the voice's event ("" for none).
    std::string EventOf(AudioVoiceHandle voice) {
        // Found by address, so the loop has to bind references: a copied event would never match
        // the voice's pointer.
        for (const auto& [name, event] : events->GetEvents()) {
            if (voice && &event == voice->GetEvent())
                return name;
        }
        return "";
    }
};

TEST_F(BikeSfxVoices, HumanPlaysTheFullSetComputerTheSimpleVoice) {
    StartWith(DeviceKind::kRecording);
    BikeSfx human;
    human.LoadSounds(15, true);
    EXPECT_EQ(human.soundCode, "vor1");
    EXPECT_EQ(EventOf(human.idle), "bike vor1 idle");
    EXPECT_EQ(EventOf(human.roll), "bike vor1 roll");
    // The array counts from 0 and the event names from 1.
    EXPECT_EQ(EventOf(human.speed[2]), "bike vor1 speed 3");
    EXPECT_EQ(EventOf(human.wind), "wind");
    EXPECT_EQ(EventOf(human.skid), "skid");
    EXPECT_FALSE(human.simple);
    // Loading leaves the voices silent and stopped; they wait for the first Apply.
    EXPECT_FLOAT_EQ(human.idle->GetVolume(), 0.0f);
    EXPECT_FALSE(human.idle->IsPlaying());

    BikeSfx computer;
    computer.LoadSounds(3, false);
    EXPECT_EQ(EventOf(computer.simple), "bike tar1 simple");
    EXPECT_FALSE(computer.idle);
    BikeSfx::Motion motion;
    // Revs run from 500 to 6000 by default, so this is the middle of the range.
    motion.revs = 500.0f + 0.5f * 5500.0f; // load 0.5
    computer.Apply(motion, kDt);
    EXPECT_TRUE(computer.simple->IsPlaying());
    EXPECT_FLOAT_EQ(computer.simple->GetPitch(), 1.5f);
    EXPECT_FLOAT_EQ(computer.simple->GetVolume(), 1.0f);
    // Changed after loading, to show that the factor is read on each Apply.
    computer.simplePitchFactor = 2.0f;
    computer.Apply(motion, kDt);
    EXPECT_FLOAT_EQ(computer.simple->GetPitch(), 2.0f);

    const int voices = audio->GetVoiceCount();
    human.ReleaseVoices();
    computer.ReleaseVoices();
    // Seven for the human (wind, skid, roll, idle, three speeds) and one simple voice; no gear
    // changed, so there is no shift voice to count.
    EXPECT_EQ(audio->GetVoiceCount(), voices - 8);
}

TEST_F(BikeSfxVoices, OnTheGridTheThrottleRevsTheEngineAndTheIdleIsSilent) {
    StartWith(DeviceKind::kRecording);
    BikeSfx sfx;
    sfx.LoadSounds(0, true);
    BikeSfx::Motion motion;
    motion.beforeStart = true;
    motion.gear = 0;
    motion.accelerator = 1.0f;
    // Full throttle for 0.1 s adds 3 x 0.1 to the rev, which then gives pitch 1.1 and volume 0.66.
    sfx.Apply(motion, 0.1f);
    EXPECT_NEAR(sfx.rev, 0.3f, 1e-5f);
    // Pitch start + rev x range; the speed factor counts as full.
    EXPECT_NEAR(sfx.speed[0]->GetPitch(), 0.5f + 0.3f * 2.0f, 1e-5f);
    EXPECT_NEAR(sfx.speed[0]->GetVolume(), 0.6f + 0.3f * 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(sfx.idle->GetVolume(), 0.0f);
    for (int i = 0; i < 10; ++i)
        sfx.Apply(motion, 0.1f);
    EXPECT_FLOAT_EQ(sfx.rev, 1.0f);
    motion.accelerator = 0.0f;
    // One step of decay from the cap: 1 x 0.94 - 0.06 = 0.88.
    sfx.Apply(motion, 0.1f);
    EXPECT_NEAR(sfx.rev, 0.94f - 0.06f, 1e-5f);

    // Racing: the rev value is dropped and the idle fades with the speed.
    motion.beforeStart = false;
    motion.speed = 15.0f;
    sfx.Apply(motion, kDt);
    EXPECT_FLOAT_EQ(sfx.rev, 0.0f);
    EXPECT_FLOAT_EQ(sfx.idle->GetVolume(), 0.5f);
}

TEST_F(BikeSfxVoices, EachGearChangePlaysOneShiftVoiceReleasedOnceItEnds) {
    StartWith(DeviceKind::kRecording, true);
    BikeSfx sfx;
    sfx.LoadSounds(1, true);
    const int loops = audio->GetVoiceCount();
    BikeSfx::Motion motion;
    motion.gear = 0;
    // The first update has no change of gear to report, so it stays without a shift voice.
    sfx.Apply(motion, kDt);
    EXPECT_FALSE(sfx.shift);
    motion.gear = 1;
    sfx.Apply(motion, kDt);
    ASSERT_TRUE(sfx.shift);
    EXPECT_EQ(EventOf(sfx.shift), "bike kes2 shift");
    // A second handle to the same voice: it turns empty when the voice is released, which shows
    // below that the old voice is really gone and not just replaced in sfx.
    const AudioVoiceHandle first = sfx.shift;
    sfx.Apply(motion, kDt);
    EXPECT_EQ(sfx.shift, first);
    // A change while it plays replaces it.
    motion.gear = 2;
    sfx.Apply(motion, kDt);
    EXPECT_NE(sfx.shift, first);
    EXPECT_FALSE(first);
    EXPECT_EQ(audio->GetVoiceCount(), loops + 1);
    // The short wave ends after 0.25 s: the voice goes.
    now = 0.3;
    // The ended voice is let go inside Apply, so the count drops only with this further update.
    sfx.Apply(motion, kDt);
    EXPECT_FALSE(sfx.shift);
    EXPECT_EQ(audio->GetVoiceCount(), loops);
}

TEST_F(BikeSfxVoices, PausedOrCrashedIsSilentAndComesBackOnTheNextUpdate) {
    StartWith(DeviceKind::kRecording);
    Bike bike;
    BikeSfx sfx;
    // Update reads speed, gear and crash state from this bike, where Apply would be given them.
    sfx.SetBike(&bike);
    sfx.LoadSounds(0, true);
    sfx.Update(kDt);
    // The silence below means something only if these voices are heard first.
    ASSERT_FLOAT_EQ(sfx.idle->GetVolume(), 1.0f);
    ASSERT_FLOAT_EQ(sfx.roll->GetVolume(), 1.0f);
    // Pass 0 pauses and pass 1 crashes, never both, so each has to silence the voices by itself.
    for (int kind = 0; kind < 2; ++kind) {
        Bike::worldPaused = kind == 0;
        bike.crash.crashState = kind == 1 ? kCrashed : kCrashRiding;
        sfx.Update(kDt);
        for (AudioVoiceHandle voice :
             {sfx.wind, sfx.skid, sfx.roll, sfx.idle, sfx.speed[0], sfx.speed[1], sfx.speed[2]})
            EXPECT_FLOAT_EQ(voice->GetVolume(), 0.0f) << kind;
        // A static flag that would silence later tests too. The checks above are not fatal, so
        // this line is reached even when they fail.
        Bike::worldPaused = false;
        bike.crash.crashState = kCrashRiding;
        sfx.Update(kDt);
        EXPECT_FLOAT_EQ(sfx.idle->GetVolume(), 1.0f) << kind;
        EXPECT_FLOAT_EQ(sfx.roll->GetVolume(), 1.0f) << kind;
    }
}

// Zero crossings per second of the left channel over `seconds`.
float CrossingRate(kit::audio::Device* device, float seconds) {
    const int frames = int(seconds * kit::audio::kLoopbackRate);
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_TRUE(device->Render(out.data(), frames));
    int crossings = 0;
    for (int i = 1; i < frames; ++i)
        crossings += (out[2 * size_t(i - 1)] < 0.0f) != (out[2 * size_t(i)] < 0.0f);
    return float(crossings) / seconds;
}

TEST_F(BikeSfxVoices, TheEngineSoundsHigherUnderLoad) {
    StartWith(DeviceKind::kLoopback);
    BikeSfx sfx;
    sfx.LoadSounds(2, true);
    BikeSfx::Motion motion;
    motion.speed = 100.0f; // the idle is silent
    motion.gear = 0;
    float rate[2] = {0.0f, 0.0f};
    const float loads[2] = {0.1f, 0.9f};
    for (int k = 0; k < 2; ++k) {
        // The reverse of EngineLoad: turns the wanted load into revs.
        motion.revs = sfx.minRpm + loads[k] * (sfx.maxRpm - sfx.minRpm);
        // 200 updates are 4 s, enough for the smoothed load to settle within 0.001 before the
        // sound is measured.
        for (int i = 0; i < 200; ++i) {
            audio->Update(kDt);
            sfx.Apply(motion, kDt);
            audio->PostUpdate();
        }
        EXPECT_NEAR(sfx.smoothedLoad, loads[k], 1e-3f);
        rate[k] = CrossingRate(audio->GetDevice(), 0.5f);
    }
    // Rules out silence, where both rates would be 0 and the ratio check would pass.
    EXPECT_GT(rate[0], 100.0f);
    EXPECT_GE(rate[1], 1.5f * rate[0]) << rate[0] << " " << rate[1];
}

} // namespace

// A burning crash (variant 2 on) plays the burning loop and the explosion at its
// first piece, and releases both when it ends.
TEST_F(BikeSfxVoices, ABurningCrashStartsAndReleasesBothVoices) {
    StartWith(DeviceKind::kRecording);
    AddEvent("burning loop", "tone 22050", 0.5f, true);
    AddEvent("crash explosion", "short");
    PhysicsEngine::Instance()->Init();
    {
        // The inner block ends this object's life before the physics engine is shut down.
        CrashingBike crashing;
        for (int variant : {0, 2}) {
            CrashingBike::Piece piece;
            piece.shape = kit::phys::CreateBoxShape({0.5f, 0.5f, 0.5f});
            piece.mass = 20.0f;
            std::vector<CrashingBike::Piece> pieces;
            pieces.push_back(piece);
            crashing.SetPieces(variant, std::move(pieces));
        }
        const int before = audio->GetVoiceCount();
        crashing.Activate(0, Vector3(), Quaternion(), Vector3(), Vector3());
        EXPECT_EQ(audio->GetVoiceCount(), before); // variant 0 does not burn
        crashing.Deactivate();
        crashing.Activate(2, Vector3(1.0f, 2.0f, 3.0f), Quaternion(), Vector3(), Vector3());
        // The burning loop and the explosion. The explosion's wave is short, yet Deactivate has to
        // release it as well.
        EXPECT_EQ(audio->GetVoiceCount(), before + 2);
        crashing.Update(kDt);
        crashing.Deactivate();
        EXPECT_EQ(audio->GetVoiceCount(), before);
    }
    PhysicsEngine::Instance()->Shutdown();
}

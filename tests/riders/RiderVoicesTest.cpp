// The riders' voices on the recording audio device: the lines by rider type, the
// shared queue of delayed lines, the walkie-talkie distance, the loops that follow the
// rider, the woosy pitch and the final-lap sound; and the hit particles into
// recording emitters: bursts, the emitters along the bike and the crash sparks.
#include "RosterRider.h"
#include "core/AudioEventNames.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "render/ParticleEmitter.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "tests/core/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

using kit::audio::DeviceKind;
using ridertest::AddRider;

namespace {

constexpr float kDt = 0.1f;

// Runs riders against a device that records its calls. The recording knows voices by number and
// not by event name, so each event gets its own priority: VoicesOf finds the voices given that
// priority, and Plays counts the play calls on them.
class RiderVoices : public AudioFixture {
protected:
    void SetUp() override {
        Start(DeviceKind::kRecording);
        *GameParameters::Instance() = GameParameters();
        // Every event has a priority of its own: the recording tells them apart by it.
        const char* lines[] = {"Kur_laugh",    "Cra_hurt_pain_1", "Tre_falling_off", "Kur_woosy",
                               "Kur_crashing", "Kur_jacking",     "Kur_finishing",   "nitro boost start",
                               "final lap",    "Rey_jacking",     "Cru_jacking"};
        const char* loops[] = {"nitro boost loop", "scraping bike loop", "player woosy loop",
                               "fight woosy loop"};
        float priority = 0.01f;
        for (const char* name : lines) {
            AddEvent(name, "short", priority);
            // The same float goes to the event and into the map, which is what lets VoicesOf
            // compare with plain equality.
            priorities[name] = priority;
            priority += 0.01f;
        }
        for (const char* name : loops) {
            // The priorities run on from the lines' last one, so no loop shares a value with a
            // line. The last argument makes the event loop.
            AddEvent(name, "tone 22050", priority, true);
            priorities[name] = priority;
            priority += 0.01f;
        }
    }
    void TearDown() override {
        // Riders hold voice handles, so they go while the audio is still up, before the base
        // fixture's teardown.
        BikerManager::Instance()->Clear();
        // The queue belongs to the class and not to a rider, so pending lines would otherwise
        // reach the next test.
        Character::ClearDelayedVoices();
        *GameParameters::Instance() = GameParameters();
        AudioFixture::TearDown();
    }

    // The voices of the event the device was asked to play.
    std::set<int> VoicesOf(const std::string& event) const {
        // A set, because a voice whose priority is recorded more than once must still count as one
        // voice.
        std::set<int> ids;
        // Throws for an event that SetUp did not register, so a misspelt name fails the test
        // instead of counting as zero plays.
        const float priority = priorities.at(event);
        for (const kit::audio::RecordedCall& call : recording->calls) {
            if (call.op == "priority" && call.values[0] == priority) {
                ids.insert(call.voice);
            }
        }
        return ids;
    }
    int Plays(const std::string& event) const {
        int plays = 0;
        for (int voice : VoicesOf(event)) {
            plays += recording->Count(voice, "play");
        }
        return plays;
    }

    std::map<std::string, float> priorities;
};

TEST_F(RiderVoices, LinesPlayInTheRiderTypesVoice) {
    // The event name is the voice code of the rider's type, an underscore and the line: type 0
    // with laugh gives Kur_laugh. Types 7 and -1 have no code.
    const struct {
        int type;
        const char* line;
        const char* event; // null: nothing plays
    } cases[] = {
        {0, "laugh", "Kur_laugh"},
        {5, "hurt_pain_1", "Cra_hurt_pain_1"},
        {1, "falling_off", "Tre_falling_off"},
        {7, "laugh", nullptr}, // no voice code
        {-1, "laugh", nullptr},
    };
    for (const auto& c : cases) {
        Character* rider = AddRider(0, 0.0f);
        rider->riderType = c.type;
        // For the silent types the recording must not grow at all, which is stricter than finding
        // no play call.
        const size_t before = recording->calls.size();
        rider->PlayVoice(c.line, 0.0f);
        if (c.event) {
            EXPECT_EQ(Plays(c.event), 1) << c.type;
        } else {
            EXPECT_EQ(recording->calls.size(), before) << c.type;
        }
        // The next case adds a rider with the same id and counts plays from zero, so both the
        // riders and the recording are emptied.
        BikerManager::Instance()->Clear();
        recording->calls.clear();
    }
}

TEST_F(RiderVoices, FivePendingLinesDropASixthAndOnlyTheOwnerPlaysItsLine) {
    Character* a = AddRider(0, 0.0f);
    Character* b = AddRider(1, 0.0f, 2);
    // Type 2 speaks with the Rey lines while a speaks with the Kur ones, so the recording shows
    // whose line was played.
    b->riderType = 2;
    // Four lines from a and one from b fill the five places, which shows that the limit is shared
    // by all riders and not kept for each.
    for (int i = 0; i < 4; ++i) {
        a->PlayVoice("woosy", 1.0f);
    }
    b->PlayVoice("jacking", 0.5f);
    EXPECT_EQ(Character::GetPendingVoiceCount(), 5);
    a->PlayVoice("crashing", 0.5f); // dropped
    EXPECT_EQ(Character::GetPendingVoiceCount(), 5);
    // A line with no delay never enters the queue, so a full queue does not hold it back.
    a->PlayVoice("laugh", 0.0f); // an immediate line still plays
    EXPECT_EQ(Plays("Kur_laugh"), 1);

    // a's updates play only a's lines.
    for (int frame = 0; frame < 20; ++frame) {
        // Twenty steps of 0.1 make 2 seconds, well past the delays of a's and b's lines alike.
        // That b's line is still pending afterwards is down to its owner, not its delay.
        a->UpdateDelayedVoices(kDt);
    }
    EXPECT_EQ(Plays("Kur_woosy"), 4);
    EXPECT_EQ(Plays("Kur_crashing"), 0);
    EXPECT_EQ(Plays("Rey_jacking"), 0);
    EXPECT_EQ(Character::GetPendingVoiceCount(), 1);
    // One long step is enough: a line plays once its delay has run out, even if the step
    // overshoots it.
    b->UpdateDelayedVoices(1.0f);
    EXPECT_EQ(Plays("Rey_jacking"), 1);
    EXPECT_EQ(Character::GetPendingVoiceCount(), 0);

    // A new rider empties the queue.
    a->PlayVoice("woosy", 1.0f);
    AddRider(2, 0.0f);
    EXPECT_EQ(Character::GetPendingVoiceCount(), 0);
}

TEST_F(RiderVoices, ADelayedLineStartsWithinAFrameOfItsDelay) {
    Character* rider = AddRider(0, 0.0f);
    rider->PlayVoice("laugh", 0.5f);
    const float dt = 1.0f / 60.0f;
    float time = 0.0f;
    // The 2 second limit ends the loop if the line never plays, and the upper bound below then
    // fails.
    while (Plays("Kur_laugh") == 0 && time < 2.0f) {
        rider->UpdateDelayedVoices(dt);
        time += dt;
    }
    // The time includes the step that played the line, so it lies between the delay and one frame
    // more. The small margin absorbs the rounding of adding 1/60 about thirty times.
    EXPECT_GE(time, 0.5f - 1e-4f);
    EXPECT_LT(time, 0.5f + dt + 1e-4f);
}

TEST_F(RiderVoices, AComputerRiderBeyondTheWalkieTalkieDistanceIsSilent) {
    // The first two cases close in on the limit from both sides, 299 and 301. The third shows that
    // it does not apply to a human rider, who is heard even at 1000.
    const struct {
        float distance;
        bool human;
        bool heard;
    } cases[] = {{299.0f, false, true}, {301.0f, false, false}, {1000.0f, true, true}};
    for (const auto& c : cases) {
        Character* rider = AddRider(c.human ? 0 : 1, 0.0f, 1);
        rider->riderType = 3;
        rider->position = Vector3(0.0f, 0.0f, c.distance);
        rider->PlayVoice("jacking", 0.0f);
        // An immediate and a delayed line take the two paths through PlayVoice. In range one waits
        // and both play in the end; out of range the delayed one is not even queued.
        rider->PlayVoice("jacking", 0.5f);
        EXPECT_EQ(Character::GetPendingVoiceCount(), c.heard ? 1 : 0) << c.distance;
        rider->UpdateDelayedVoices(1.0f);
        EXPECT_EQ(Plays("Cru_jacking"), c.heard ? 2 : 0) << c.distance;
        BikerManager::Instance()->Clear();
        recording->calls.clear();
    }
}

TEST_F(RiderVoices, LoopsFollowTheRiderAndAreNeverDoubled) {
    Character* rider = AddRider(0, 0.0f);
    rider->position = Vector3(1.0f, 2.0f, 3.0f);
    rider->StartNitro();
    rider->StartNitro(); // a second press before the release
    rider->StartScrapeSound(kDt);
    rider->StartScrapeSound(kDt);
    // The start sound plays on both presses, but the loop already running is kept instead of
    // starting a second one.
    EXPECT_EQ(Plays("nitro boost start"), 2);
    EXPECT_EQ(VoicesOf("nitro boost loop").size(), 1u);
    EXPECT_EQ(VoicesOf("scraping bike loop").size(), 1u);
    // Counts the nitro and scrape loops; the two one-shot start sounds are not held as voices.
    EXPECT_EQ(audio->GetVoiceCount(), 2);
    // The id is kept because StopNitro empties the handle, while the recording can still be asked
    // about the voice.
    const int nitro = rider->GetVoice(Character::kVoiceNitro)->GetKitVoice()->Id();
    EXPECT_FLOAT_EQ(Last(rider->GetVoice(Character::kVoiceNitro), "position")->values[2], 3.0f);

    rider->position = Vector3(10.0f, 0.0f, -5.0f);
    // Moving the rider does not move its sounds by itself; this call passes the new position on to
    // the running loops.
    rider->UpdateSoundPositions();
    EXPECT_FLOAT_EQ(recording->Last(nitro, "position")->values[0], 10.0f);
    EXPECT_FLOAT_EQ(Last(rider->GetVoice(Character::kVoiceScrape), "position")->values[2], -5.0f);

    rider->StopNitro();
    EXPECT_FALSE(rider->GetVoice(Character::kVoiceNitro));
    EXPECT_EQ(recording->Count(nitro, "stop"), 1);
    rider->StartNitro();
    rider->SetState(CHAR_STATE_WOOSY);
    // The restarted nitro loop, the scrape loop that StopNitro left alone, and the woosy loop.
    EXPECT_EQ(audio->GetVoiceCount(), 3);
    rider->StopAllVoices();
    EXPECT_EQ(audio->GetVoiceCount(), 0);
    for (int which = 0; which < Character::kRiderVoices; ++which) {
        EXPECT_FALSE(rider->GetVoice(Character::RiderVoice(which))) << which;
    }

    // Computer riders boost silently.
    Character* computer = AddRider(1, 0.0f, 1);
    computer->StartNitro();
    EXPECT_FALSE(computer->GetVoice(Character::kVoiceNitro));
}

TEST_F(RiderVoices, AWoosyPlayerAloneHearsTheWorldAtHalfPitch) {
    for (int players : {1, 2}) {
        GameParameters::Instance()->player_count = players;
        Character* rider = AddRider(0, 0.0f, players);
        // Ids below the player count are humans, so the first id after them, 1 or 2, is a computer
        // rider.
        Character* computer = AddRider(players, 0.0f, players);
        // A sound that belongs to no rider, so its frequency shows what happens to the rest of the
        // world.
        AudioVoiceHandle world = audio->PlayEventByName("tone");
        const int id = world->GetKitVoice()->Id();
        const float normal = recording->Last(id, "frequency")->values[0];
        // The pitch drops only with a single player; with two the world keeps its normal pitch.
        const float factor = players == 1 ? 0.5f : 1.0f;

        rider->SetState(CHAR_STATE_WOOSY);
        rider->SetState(CHAR_STATE_WOOSY); // entered twice: one loop
        EXPECT_EQ(VoicesOf("player woosy loop").size(), 1u) << players;
        // Still half after two entries, so the factor is set and not multiplied in again, which
        // would give a quarter.
        EXPECT_NEAR(recording->Last(id, "frequency")->values[0], normal * factor, 1.0f) << players;
        computer->SetState(CHAR_STATE_WOOSY);
        EXPECT_TRUE(computer->GetVoice(Character::kVoiceWoosy));

        rider->SetState(CHAR_STATE_RIDING);
        EXPECT_FALSE(rider->GetVoice(Character::kVoiceWoosy));
        // The computer rider is still woosy here, so its state alone does not hold the world's
        // pitch down.
        EXPECT_NEAR(recording->Last(id, "frequency")->values[0], normal, 1.0f) << players;
        EXPECT_FLOAT_EQ(audio->pitchScale, 1.0f);
        audio->DestroyVoice(world);
        BikerManager::Instance()->Clear();
        recording->calls.clear();
    }
    // A woosy player that drops out of the race gives the world its pitch back.
    GameParameters::Instance()->player_count = 1;
    Character* rider = AddRider(0, 0.0f);
    rider->SetState(CHAR_STATE_WOOSY);
    EXPECT_FLOAT_EQ(audio->pitchScale, 0.5f);
    // The state has not changed, so the pitch has to be restored by stopping the voices as well as
    // by leaving the state.
    rider->StopAllVoices();
    EXPECT_FLOAT_EQ(audio->pitchScale, 1.0f);
}

TEST_F(RiderVoices, TheFinalLapIsAOneShotAtTheRider) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->activeTrack = 1;
    parameters->game_mode = kGameModeJackBike;
    // With two laps, the second crossing of the line below begins the last one.
    parameters->laps = 2;
    TrackSettings::Instance()->GetTrack(1).gangwarNumCheckPoints = 4;
    Character* rider = AddRider(0, 0.0f);
    rider->position = Vector3(4.0f, 5.0f, 6.0f);
    rider->InitCheckpoints(0.98f);
    // The bike passes the line at 0.01 and again at 0.02, and the sound must play for the second
    // crossing only.
    for (float f : {0.98f, 0.99f, 0.01f, 0.3f, 0.6f, 0.9f, 0.02f}) {
        rider->GetBike()->trackPlace.lapFraction = f;
        rider->UpdateRaceProgress(kDt);
    }
    ASSERT_EQ(rider->GetLap(), 2);
    EXPECT_EQ(Plays("final lap"), 1);
    EXPECT_EQ(audio->GetVoiceCount(), 0); // no persistent voice is left
    const int voice = *VoicesOf("final lap").begin();
    EXPECT_FLOAT_EQ(recording->Last(voice, "position")->values[1], 5.0f);
}

// [SECTION] hit particles

class RiderParticles : public ::testing::Test {
protected:
    void TearDown() override {
        // The systems are held as pointers to emitters on the test's own stack, which are gone by
        // now, so they are dropped before anything can emit again.
        Character::ClearHitParticles();
        BikerManager::Instance()->Clear();
        BikerManager::Instance()->trackLength = 0.0f;
    }
};

TEST_F(RiderParticles, ABurstIsTheEmissionValueAtAnyFrameTimeAndCapped) {
    // EmitParticles takes no frame time, so the rate is used as a count: 12 gives 12. A rate of
    // 0.5 still gives one particle and 0 gives none. A billion stops at 256, and a pool with room
    // for 3 stops the burst of 20 there. A capacity of -1 sets no limit.
    const struct {
        float rate;
        int capacity;
        size_t particles;
    } cases[] = {{12.0f, -1, 12}, {0.5f, -1, 1}, {0.0f, -1, 0}, {1e9f, -1, 256}, {20.0f, 3, 3}};
    for (const auto& c : cases) {
        RecordingEmitter emitter(c.rate, c.capacity);
        Character::SetHitParticles(Character::kPunchParticles, &emitter);
        Character* rider = AddRider(0, 0.0f);
        rider->EmitParticles(Character::kPunchParticles, Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(emitter.particles.size(), c.particles) << c.rate;
        EXPECT_LE(emitter.refused, 1) << c.rate; // a refused particle ends the burst
        for (const EmittedParticle& particle : emitter.particles) {
            EXPECT_FLOAT_EQ(particle.position.y, 2.0f);
        }
        BikerManager::Instance()->Clear();
    }
    // A missing system emits nothing.
    Character::ClearHitParticles();
    Character* rider = AddRider(0, 0.0f);
    rider->EmitParticles(Character::kPunchParticles, Vector3());
    // Indices just below and just past the valid range are ignored in the same way as a system
    // that is not set.
    rider->EmitParticles(-1, Vector3());
    rider->EmitParticles(Character::kHitParticleSystems, Vector3());
    rider->EmitHeadHitParticles();
}

TEST_F(RiderParticles, AlongTheBikeRateTenAtAFrameOfFiftiethsGivesOneEverySecondFrame) {
    RecordingEmitter emitter(10.0f);
    Character::SetHitParticles(Character::kScrapeParticles, &emitter);
    Character* rider = AddRider(0, 0.0f);
    rider->GetBike()->position = Vector3(7.0f, 0.0f, 0.0f);
    for (int frame = 1; frame <= 6; ++frame) {
        // Each frame adds 10 * 0.05 = 0.5 to the rider's accumulator, and a particle leaves when
        // it reaches 1. The totals after frames 1 to 6 are 0, 1, 1, 2, 2 and 3, which is what the
        // integer division gives.
        rider->StartScrapeSound(0.05f);
        EXPECT_EQ(emitter.particles.size(), size_t(frame / 2)) << frame;
    }
    EXPECT_FLOAT_EQ(emitter.particles[0].position.x, 7.0f);

    // A full pool stops the emitter with less than a particle left.
    RecordingEmitter full(1e6f, 0);
    Character::SetHitParticles(Character::kScrapeParticles, &full);
    // A million particles are due and the pool has no room. The first refusal must end the loop,
    // and the backlog is dropped so that it does not burst out once there is room again.
    rider->EmitParticlesAlongBike(Character::kScrapeParticles, 1.0f);
    EXPECT_EQ(full.refused, 1);
    EXPECT_LT(rider->particleAccumulators[Character::kScrapeParticles], 1.0f);
}

TEST_F(RiderParticles, CrashSparksGoToBothSystemsWithinTheDisplayDistance) {
    RecordingEmitter sparks1(20.0f), sparks2(10.0f);
    Character::SetHitParticles(Character::kCrashSparks1, &sparks1);
    Character::SetHitParticles(Character::kCrashSparks2, &sparks2);
    BikerManager::Instance()->trackLength = 1000.0f;
    GameSettings::Instance()->bikeParticlesDisplayDistance = 50.0f;
    Character* player = AddRider(0, 0.5f);
    // The track is 1000 long, so 0.54 is 40 ahead of the player and within the limit of 50, while
    // 0.56 is 60 ahead and beyond it. At 0.2 the rider is 300 behind and still emits, so the limit
    // does not cut off riders behind.
    const struct {
        float progress; // laps; the player rides at 0.5
        bool emits;
    } cases[] = {{0.54f, true}, {0.56f, false}, {0.2f, true}, {0.5f, true}};
    Character* rider = AddRider(1, 0.0f);
    for (const auto& c : cases) {
        rider->GetBike()->trackPlace.totalTrackPosition = c.progress;
        sparks1.particles.clear();
        sparks2.particles.clear();
        // In 0.1 seconds the rates 20 and 10 give exactly 2 and 1 particles, so no fraction
        // carries over into the next case.
        rider->EmitCrashSparks(0.1f, Vector3(0.0f, 1.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(sparks1.particles.size(), c.emits ? 2u : 0u) << c.progress;
        EXPECT_EQ(sparks2.particles.size(), c.emits ? 1u : 0u) << c.progress;
        if (c.emits) {
            // The sparks take 0.6 of the velocity passed in: 10 becomes 6.
            EXPECT_FLOAT_EQ(sparks1.particles[0].velocity.x, 6.0f);
            EXPECT_FLOAT_EQ(sparks2.particles[0].position.y, 1.0f);
        }
    }
    (void)player;
}

} // namespace

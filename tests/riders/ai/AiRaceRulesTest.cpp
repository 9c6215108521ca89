// The race pace rules: the rubber band across its zones, the laps away that count as
// level, the ability table, the ability weighting, the follow controller at three frame
// rates, the gang-war fall-back, degenerate settings, and the parameters' file block.
#include "riders/ai/AiRaceRules.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "ingame/LevelRacers.h"
#include "riders/ai/AiRaceStrategyParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace airace;

constexpr float kTrack = 1000.0f;

TEST(AiRaceRules, TheBandAcrossItsZones) {
    // The race profile at 120 km/h (q = 0.5): plateau 1.3, low 1.3 - 0.8 x 1.2 = 0.34,
    // high 1.3 + 0.5 x 1.7 = 2.15. Ahead: D 9.8 m, C 45 m; behind: B 4.5 m, A 35.8 m.
    // With 150 m of extra trailing the plateau is 1.025 and A, B move back by 150 m.
    struct Case {
        const char* what;
        float metres, extra, expected;
    } cases[] = {
        {"level", 0.0f, 0.0f, 1.3f},
        {"ahead at D", 9.8f, 0.0f, 1.3f},
        {"ahead halfway", 27.4f, 0.0f, 0.82f},
        {"ahead at C", 45.0f, 0.0f, 0.34f},
        {"far ahead", 400.0f, 0.0f, 0.34f},
        {"behind at B", -4.5f, 0.0f, 1.3f},
        {"behind halfway", -20.15f, 0.0f, 1.725f},
        {"behind at A", -35.8f, 0.0f, 2.15f},
        {"far behind", -400.0f, 0.0f, 2.15f},
        {"falling back, level", 0.0f, 150.0f, 1.025f},
        {"falling back, 100 m behind", -100.0f, 150.0f, 1.025f},
        {"falling back, beyond its A", -190.0f, 150.0f, 1.025f + 0.5f * (3.0f - 1.025f)},
    };
    const AiSpeedProfile profile;
    for (const Case& c : cases) {
        BandInput in;
        in.trackLength = kTrack;
        in.bikeSpeed = 120.0f;
        in.extraTrailing = c.extra;
        in.progress = c.metres / kTrack;
        EXPECT_NEAR(BandFactor(profile, in), c.expected, 1e-4f) << c.what;
    }
}

TEST(AiRaceRules, TheBandNeverFallsUnderItsFloor) {
    AiSpeedProfile profile;
    profile.minSpeed = -2.0f;
    BandInput in;
    in.trackLength = kTrack;
    in.progress = 0.3f;
    EXPECT_FLOAT_EQ(BandFactor(profile, in), kMinBandFactor);
}

TEST(AiRaceRules, MarkersUseTheirSpreadUntilTheyQuit) {
    RaceDifficulty d;
    d.spread = 1.0f;
    d.speedFactor = 1.1f;
    d.spreadMarkers = 0.15f;
    d.speedFactorMarkers = 0.9f;
    struct Case {
        const char* what;
        bool marker;
        float lapsLeft, spread, speed;
    } cases[] = {
        {"marker, two laps left", true, 2.0f, 0.15f, 0.9f},
        {"marker, at the quit mark", true, 0.5f, 1.0f, 0.9f},
        {"marker, the last part", true, 0.2f, 1.0f, 0.9f},
        {"other", false, 2.0f, 1.0f, 1.1f},
        {"other, the last part", false, 0.2f, 1.0f, 1.1f},
    };
    const AiSpeedProfile stored;
    for (const Case& c : cases) {
        const AiSpeedProfile p = RaceProfile(stored, c.marker, c.lapsLeft, 0.5f, d);
        EXPECT_FLOAT_EQ(p.leadingDistance, 45.0f * c.spread) << c.what;
        EXPECT_FLOAT_EQ(p.trailingPlateauDistance, 4.5f * c.spread) << c.what;
        EXPECT_FLOAT_EQ(p.plateauSpeed, 1.3f * c.speed) << c.what;
        EXPECT_FLOAT_EQ(p.maxSpeed, 3.0f * c.speed) << c.what;
        EXPECT_FLOAT_EQ(p.leadingSpeedMatch, 0.4f) << c.what;
    }
    // With the markers' spread the band is tighter: 20 m behind is already flat out.
    const AiSpeedProfile marker = RaceProfile(stored, true, 2.0f, 0.5f, d);
    BandInput in;
    in.trackLength = kTrack;
    in.bikeSpeed = 240.0f;
    in.progress = -20.0f / kTrack;
    EXPECT_FLOAT_EQ(BandFactor(marker, in), marker.maxSpeed);
    EXPECT_LT(BandFactor(RaceProfile(stored, false, 2.0f, 0.5f, d), in), 3.0f * 1.1f);
}

TEST(AiRaceRules, LapsAwayNearThePlayersCountAsLevel) {
    struct Case {
        const char* what;
        float e, track, zone;
        bool gangWar;
        float expected;
    } cases[] = {
        {"0.6 laps ahead on 250 m is 100 m behind: level", 0.6f, 250.0f, 150.0f, false, 0.0f},
        {"the same with a 50 m zone", 0.6f, 250.0f, 50.0f, false, 0.6f},
        {"under half a lap stays", 0.4f, 250.0f, 150.0f, false, 0.4f},
        {"a lap behind on a long track stays", -1.3f, 5000.0f, 150.0f, false, -1.3f},
        {"gang war wraps", 0.6f, 250.0f, 150.0f, true, -0.4f},
        {"gang war, exactly half", 0.5f, 250.0f, 150.0f, true, -0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BandProgress(c.e, c.gangWar, c.track, c.zone), c.expected, 1e-5f) << c.what;
}

TEST(AiRaceRules, AbilityWeighsTheFactor) {
    struct Case {
        float ability, spread, expected;
    } cases[] = {
        {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.5f}, {0.5f, 1.0f, 1.0f}, {0.0f, 3.0f, 0.75f}, {0.3f, -1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AbilityWeighted(1.0f, c.ability, c.spread), c.expected)
            << c.ability << " " << c.spread;
}

// A fixed sequence in place of the game's generator.
struct Sequence {
    std::vector<float> values;
    size_t next = 0;
    float operator()() { return values[next++ % values.size()]; }
};

TEST(AiRaceRules, AbilitiesOfASixRiderRace) {
    // Ranks: rider 4 best, then 2, 5, 1, 3.
    const std::vector<int> ranks = {0, 7, 3, 9, 1, 5};
    Sequence random{{0.0f, 1.0f, 0.5f, 0.5f, 0.5f}};
    const std::vector<AbilityEntry> t = AssignAbilities(1, true, ranks, false, std::ref(random));
    ASSERT_EQ(t.size(), size_t(kMaxRiders));
    EXPECT_FALSE(t[0].marker);
    EXPECT_FLOAT_EQ(t[0].ability, 0.5f);
    EXPECT_TRUE(t[4].marker);
    EXPECT_FLOAT_EQ(t[4].ability, 0.4f);
    EXPECT_TRUE(t[2].marker);
    EXPECT_FLOAT_EQ(t[2].ability, 0.6f);
    // The three others in thirds, best rank lowest.
    EXPECT_FALSE(t[5].marker);
    EXPECT_NEAR(t[5].ability, 0.5f / 3.0f, 1e-6f);
    EXPECT_NEAR(t[1].ability, 1.5f / 3.0f, 1e-6f);
    EXPECT_NEAR(t[3].ability, 2.5f / 3.0f, 1e-6f);
    EXPECT_FALSE(t[3].marker);
}

TEST(AiRaceRules, AbilitiesByParticipantsAndMode) {
    Sequence half{{0.5f}};
    // Two players among four participants: both computer riders are markers, no
    // others remain, and nothing past the fourth rank is read.
    const std::vector<AbilityEntry> two = AssignAbilities(2, true, {0, 0, 4, 2}, false, std::ref(half));
    EXPECT_FLOAT_EQ(two[1].ability, 0.5f);
    EXPECT_FALSE(two[1].marker);
    EXPECT_TRUE(two[2].marker);
    EXPECT_TRUE(two[3].marker);
    for (int id = 4; id < kMaxRiders; ++id)
        EXPECT_FALSE(two[id].marker) << id;
    // Equal ranks keep their order; in gang war there are no markers.
    Sequence zero{{0.0f}};
    const std::vector<AbilityEntry> gang = AssignAbilities(1, false, {0, 2, 2, 2}, false, std::ref(zero));
    EXPECT_FLOAT_EQ(gang[1].ability, 0.0f);
    EXPECT_NEAR(gang[2].ability, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(gang[3].ability, 2.0f / 3.0f, 1e-6f);
    EXPECT_FALSE(gang[1].marker);
    // Jack bike: rider 1 is 0.9 and no marker, even where it would have been one.
    const std::vector<AbilityEntry> jack = AssignAbilities(1, true, {0, 0, 5, 6}, true, std::ref(half));
    EXPECT_FLOAT_EQ(jack[1].ability, 0.9f);
    EXPECT_FALSE(jack[1].marker);
    EXPECT_TRUE(jack[2].marker);
    // More ranks than riders: only kMaxRiders are read; no ranks at all: all human.
    const std::vector<AbilityEntry> many =
        AssignAbilities(1, true, std::vector<int>(kMaxRiders + 4, 1), false, std::ref(half));
    EXPECT_EQ(many.size(), size_t(kMaxRiders));
    EXPECT_FALSE(AssignAbilities(3, true, {}, false, std::ref(half))[0].marker);
}

TEST(AiRaceRules, TheLevelsRacerFactoryFillsTheTable) {
    GameParameters* parameters = GameParameters::Instance();
    const int mode = parameters->game_mode;
    parameters->game_mode = kGameModeJackBike;
    LevelRacers racers;
    racers.AssignAbilities(1, false, {0, 3, 1});
    parameters->game_mode = mode;
    EXPECT_FLOAT_EQ(AbilityTable::Get(1).ability, 0.9f);
    EXPECT_FLOAT_EQ(AbilityTable::Get(0).ability, 0.5f);
    EXPECT_FLOAT_EQ(AbilityTable::Get(-1).ability, 0.5f);
    EXPECT_FLOAT_EQ(AbilityTable::Get(kMaxRiders).ability, 0.5f);
    AbilityTable::Clear();
    EXPECT_FLOAT_EQ(AbilityTable::Get(1).ability, 0.5f);
}

TEST(AiRaceRules, TheFollowControllerSettlesOnItsGap) {
    // A target at 20 m/s; the rider starts 30 m behind it (or 30 m ahead) and holds
    // 8 m behind. Its own speed is the controller's answer at once.
    for (float dt : {1.0f / 60.0f, 1.0f / 200.0f, 0.3f}) {
        for (float start : {-30.0f, 30.0f}) {
            FollowController follow;
            float gap = start;
            float speed = 0.0f;
            const int steps = static_cast<int>(60.0f / dt);
            for (int i = 0; i < steps; ++i) {
                speed = follow.Step(gap, -8.0f, 20.0f);
                ASSERT_GE(speed, kMinFollowSpeed);
                gap += (speed / 3.6f - 20.0f) * dt;
            }
            EXPECT_NEAR(gap, -8.0f, 0.05f) << dt << " from " << start;
            EXPECT_NEAR(speed, 72.0f, 0.2f) << dt << " from " << start;
        }
    }
}

TEST(AiRaceRules, TheFollowSpeedIsAtLeastFiveKph) {
    FollowController follow;
    EXPECT_FLOAT_EQ(follow.Step(200.0f, 0.0f, 0.0f), kMinFollowSpeed);
    EXPECT_EQ(follow.integrator, 0.0f);
    EXPECT_FLOAT_EQ(follow.Step(0.0f, 0.0f, -10.0f), kMinFollowSpeed);
}

TEST(AiRaceRules, TheFallBack) {
    // (0.5 + 1.5) x 0.5 x 300 x 1.2 = 360 m.
    FallBack fall;
    fall.Start(0.5f, 300.0f, 1.2f, 2.25f);
    EXPECT_FLOAT_EQ(fall.distance, 360.0f);
    EXPECT_FLOAT_EQ(fall.progressMark, 2.25f);
    // A standing target: it decays by the rate.
    fall.Update(1.0f, 20.0f, 300.0f, kTrack, 2.25f, false);
    EXPECT_FLOAT_EQ(fall.distance, 340.0f);
    // A target at 300 km/h keeps it (1/60 s frames for 10 s).
    float progress = 2.25f;
    for (int i = 0; i < 600; ++i) {
        progress += 300.0f / 3.6f / 60.0f / kTrack;
        fall.Update(1.0f / 60.0f, 20.0f, 300.0f, kTrack, progress, false);
    }
    EXPECT_NEAR(fall.distance, 340.0f, 0.1f);
    // Below 20 m it ends; so it does when the team holds the bandana.
    FallBack low;
    low.Start(0.0f, 20.0f, 1.0f, 0.0f); // 15 m
    low.Update(0.01f, 20.0f, 300.0f, kTrack, 0.0f, false);
    EXPECT_FALSE(low.IsActive());
    FallBack held;
    held.Start(1.0f, 300.0f, 1.0f, 0.0f);
    held.Update(0.01f, 20.0f, 300.0f, kTrack, 0.01f, true);
    EXPECT_EQ(held.distance, 0.0f);
}

TEST(AiRaceRules, DegenerateSettingsGiveNoNan) {
    AiSpeedProfile steps;
    steps.leadingPlateauDistance = steps.leadingDistance;
    steps.trailingPlateauDistance = steps.trailingDistance;
    for (float track : {0.0f, -5.0f, kTrack})
        for (float metres : {-45.0f, -35.8f, 0.0f, 45.0f, 60.0f})
            for (float scale : {0.0f, 240.0f}) {
                BandInput in;
                in.trackLength = track;
                in.progress = metres / kTrack;
                in.speedScale = scale;
                in.bikeSpeed = 0.0f;
                const float r = BandFactor(steps, in);
                EXPECT_TRUE(std::isfinite(r)) << track << " " << metres << " " << scale;
                EXPECT_GE(r, kMinBandFactor);
            }
    // A step at the plateau distance: the end value beyond it.
    BandInput at;
    at.trackLength = kTrack;
    at.progress = 45.0f / kTrack;
    at.bikeSpeed = 0.0f;
    EXPECT_FLOAT_EQ(BandFactor(steps, at), steps.minSpeed);
    EXPECT_TRUE(std::isfinite(AbilityWeighted(1.0f, 0.5f, -1.0f)));
    FallBack fall;
    fall.Start(0.5f, 300.0f, 1.0f, 0.0f);
    fall.Update(0.1f, 0.0f, 300.0f, kTrack, 0.5f, false);
    EXPECT_FLOAT_EQ(fall.distance, 300.0f);
    fall.Update(0.1f, 20.0f, 0.0f, kTrack, 0.5f, false);
    EXPECT_TRUE(std::isfinite(fall.distance));
    EXPECT_EQ(BandProgress(NAN, false, kTrack, 150.0f), 0.0f);
}

std::string WriteParameters(AiRaceStrategyParameters& parameters) {
    constexpr int kRoom = 8192;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("AI Race Strategy Parameters", &parameters);
    }
    return std::string(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
}

void ReadParameters(AiRaceStrategyParameters& parameters, const std::string& text) {
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&in, false, "levelai.txt");
    reader.SerializeObject("AI Race Strategy Parameters", &parameters);
}

TEST(AiRaceStrategyParameters, TheBlockRoundTrips) {
    AiRaceStrategyParameters written;
    written.raceMode.trailingDistance = 40.5f;
    written.gangFlag.maxSpeed = 2.25f;
    written.gangNoFlag.leadingSpeedMatch = 0.125f;
    written.equilibriumSpeedKPH = 280.0f;
    const std::string text = WriteParameters(written);
    for (const char* key :
         {"[Ai race strategy Parameters]", "[race mode parameters]", "[gang leader carrying the flag]",
          "[gang leader not carrying the flag]", "\"raceModeTrailingDistance\" 40.5",
          "\"gangFlagMinSpeed\" 0.8", "\"gangNoFlagLeadingPlateauDistance\" 0.33",
          "\"initialFlagExchangeFallBackDistance\" 300"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    AiRaceStrategyParameters read;
    ReadParameters(read, text);
    EXPECT_FLOAT_EQ(read.raceMode.trailingDistance, 40.5f);
    EXPECT_FLOAT_EQ(read.raceMode.plateauSpeed, 1.3f);
    EXPECT_FLOAT_EQ(read.gangFlag.maxSpeed, 2.25f);
    EXPECT_FLOAT_EQ(read.gangNoFlag.leadingSpeedMatch, 0.125f);
    EXPECT_FLOAT_EQ(read.gangNoFlag.maxSpeed, 6.0f);
    EXPECT_FLOAT_EQ(read.equilibriumSpeedKPH, 280.0f);
    EXPECT_FLOAT_EQ(read.flagExchangeRecoverRate, 20.0f);
    EXPECT_EQ(WriteParameters(read), text);
}

} // namespace

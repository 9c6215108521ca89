// Bike handling: every bike on its own settings file, ridden by the scripted player on
// the flat test level in frames of 1/60 s. Prints per bike its class (by ability
// rank), top speed and 0-100 km/h time, the drawn and chassis lean and the speed held
// on the 40 m circle at 90 km/h, the gain of 1.5 s of wheelie from 100 km/h beside the
// plain ride's (with the peak pitch and rise) and what 2 s of boost from 60 km/h adds;
// then, unless "--flat" is given, each bike's three laps of the sample circuit ridden
// alone by race_sim's scripted rider (`race_sim --alone 0 <frame time> 0 <variant> <top speed>`
// from the same folder), with the bands' mean best laps. Run from the run folder; variant
// numbers after the options ride only those bikes.
#include "bench/FlatLevelRig.h"
#include "bench/HandlingRides.h"
#include "bench/ScriptedRiding.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/HumanBikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/TextureManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The bikes' own settings files, beside the bikes' archive.
constexpr const char* kSettingsArchive = "<PP>\\settings\\settings.dat";
constexpr float kStraightSeconds = 45.0f;
constexpr int kBands = 4;
// The bands of ability ranks: 1-4, 5-9, 10-14, 15-18.
int BandOfRank(int rank) { return rank <= 4 ? 0 : rank <= 9 ? 1 : rank <= 14 ? 2 : 3; }
const char* const kBandNames[kBands] = {"1-4", "5-9", "10-14", "15-18"};

// The scripted player 0 and the level's frame.
class Host : public bench::RideHost, public bench::ScriptedMapper {
public:
    float GetValue(int action, int player) override {
        if (player != 0)
            return kNotHandled;
        const auto it = values.find(action);
        return it == values.end() ? 0.0f : it->second;
    }
    void Set(int action, float value) override { values[action] = value; }
    void ClearInput() override { values.clear(); }
    void Frame(float dt) override {
        TimeInfo::Instance()->Update(dt);
        PhysicsEngine::Instance()->Update(dt);
        BikerManager* manager = BikerManager::Instance();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(dt);
    }

private:
    std::map<int, float> values;
};

struct Row {
    int variant = 0;
    bool file = true;
    bench::Straight straight;
    bench::Circle circle;
    bench::Wheelie wheelie;
    float boost = 0.0f;
    bench::Coast coast;
    float turn = 0.0f; // degrees in 1 s of full steering from 80 km/h
    std::vector<float> laps;
    bool lapsClean = false;
};

// A human player on the variant (on its file unless `defaults`), in the manager's lists.
Bike* AddPlayer(int variant, bool defaults, float trackLength) {
    Bike::LoadCollisionShapes({variant});
    Character* rider = new Character;
    rider->id = 0;
    rider->humanPlayers = 1;
    Bike* bike = new Bike;
    bike->Init(variant, 0);
    rider->SetBike(bike);
    rider->SetController(new HumanBikeController);
    rider->state = CHAR_STATE_RIDING;
    BikerManager::Instance()->AddRider(rider);
    BikerManager::Instance()->AddBike(bike);
    BikerManager::Instance()->trackLength = trackLength;
    if (!defaults && !bench::ReadBikeFile(*bike, variant))
        std::fprintf(stderr, "bench_bike_handling: no settings file for %s\n",
                     GameMissions::kBikeNames[variant]);
    return bike;
}

// Each ride on a fresh bike, as a race's bike starts it.
Row RideOnTheFlatLevel(int variant, bool defaults, Host& host, float trackLength) {
    Row row;
    row.variant = variant;
    row.file = !defaults;
    auto fresh = [&](auto ride) {
        Bike* bike = AddPlayer(variant, defaults, trackLength);
        ride(*bike);
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
    };
    fresh([&](Bike& bike) { row.straight = bench::RideStraight(bike, host, kFrame, kStraightSeconds); });
    fresh([&](Bike& bike) { row.circle = bench::RideCircle(bike, host, kFrame, 4.0f, 3.0f); });
    fresh([&](Bike& bike) { row.wheelie = bench::RideWheelie(bike, host, kFrame); });
    fresh([&](Bike& bike) { row.boost = bench::BoostGain(bike, host, kFrame); });
    fresh([&](Bike& bike) { row.coast = bench::RideCoasting(bike, host, kFrame); });
    fresh([&](Bike& bike) { row.turn = bench::Turn(bike, host, kFrame, 1.0f); });
    return row;
}

// race_sim's laps of the variant, from the same folder as this bench.
void RideTheCircuit(Row& row, const std::string& raceSim) {
    // The rider's straight speed is the bike's top speed on the flat level.
    const std::string command = raceSim + " --alone 0 " + std::to_string(kFrame) + " 0 " +
                                std::to_string(row.variant) + " " + std::to_string(row.straight.topKmh);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return;
    char line[512];
    bool crashed = false, stalled = false;
    while (std::fgets(line, sizeof line, pipe)) {
        int lap = 0;
        float seconds = 0.0f;
        int count = 0;
        if (std::sscanf(line, "  lap %d: %f s", &lap, &seconds) == 2)
            row.laps.push_back(seconds);
        else if (std::sscanf(line, "crashes: %d", &count) == 1)
            crashed = count > 0;
        else if (std::sscanf(line, "stalls: %d", &count) == 1)
            stalled = count > 0;
    }
    const int status = pclose(pipe);
    row.lapsClean = status == 0 && !crashed && !stalled && row.laps.size() >= 3;
}

void PrintRow(const Row& row) {
    const int rank = GameMissions::kAbilityRanks[row.variant];
    std::printf("%-12s %4d %5s | %5.0f %5.2f | %4.1f %4.1f %4.0f %4.1f%s | %5.1f %5.1f %4.0f %4.2f%s%s | "
                "%5.1f | %4.1f %4.1f | %4.1f",
                row.file ? GameMissions::kBikeNames[row.variant] : "(defaults)", rank,
                kBandNames[BandOfRank(rank)], row.straight.topKmh, row.straight.zeroToHundred,
                row.circle.drawnLean, row.circle.chassisLean, row.circle.kmh, row.circle.radius,
                row.circle.crashed ? " crash" : "", row.wheelie.gain, row.wheelie.plainGain,
                row.wheelie.peakPitch, row.wheelie.peakRise, row.wheelie.rearAlwaysDown ? "" : " rear up",
                row.wheelie.crashed ? " crash" : "", row.boost, row.coast.firstSecond, row.coast.twoSeconds,
                row.turn);
    if (!row.laps.empty()) {
        std::printf(" |");
        for (float lap : row.laps)
            std::printf(" %5.1f", lap);
        std::printf(" best %5.1f%s", *std::min_element(row.laps.begin(), row.laps.end()),
                    row.lapsClean ? "" : " (crash, stall or missing lap)");
    }
    std::printf("\n");
}

// Each variant's rides on the flat level, then the defaults'; false without the level.
bool RideEveryBikeOnTheFlatLevel(const std::vector<int>& variants, std::vector<Row>& rows, Row& defaults) {
    bench::FlatLevelRig level("bench_bike_handling");
    if (!level.loaded)
        return false;
    FileSystem::Instance()->AddDataFile(kSettingsArchive, false);
    GameParameters* parameters = GameParameters::Instance();
    parameters->game_mode = kGameModeGangWar;
    parameters->player_count = 1;

    Host host;
    for (int variant : variants)
        rows.push_back(RideOnTheFlatLevel(variant, false, host, level.path.GetLength()));
    defaults = RideOnTheFlatLevel(1, true, host, level.path.GetLength());

    BikerManager::Instance()->Clear();
    FileSystem::Instance()->RemoveDataFile(kSettingsArchive);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool flatOnly = false;
    std::vector<int> variants;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flat") == 0)
            flatOnly = true;
        else
            variants.push_back(std::clamp(std::atoi(argv[i]), 0, kBikeVariantCount - 1));
    }
    if (variants.empty())
        for (int variant = 0; variant < kBikeVariantCount; ++variant)
            variants.push_back(variant);
    std::string raceSim = argv[0];
    const size_t slash = raceSim.rfind('/');
    raceSim = (slash == std::string::npos ? std::string("./") : raceSim.substr(0, slash + 1)) + "race_sim";

    std::vector<Row> rows;
    Row defaults;
    if (!RideEveryBikeOnTheFlatLevel(variants, rows, defaults))
        return 1;

    if (!flatOnly)
        for (Row& row : rows)
            RideTheCircuit(row, raceSim);

    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return GameMissions::kAbilityRanks[a.variant] < GameMissions::kAbilityRanks[b.variant];
    });
    std::printf("bench_bike_handling: the flat level in frames of 1/60 s%s\n",
                flatOnly ? "" : ", the sample circuit by race_sim");
    std::printf("%-12s %4s %5s | %5s %5s | %4s %4s %4s %4s | %5s %5s %4s %4s | %5s | %9s | %4s%s\n", "bike",
                "rank", "band", "top", "0-100", "lean", "chas", "km/h", "r", "whly", "plain", "ptch", "rise",
                "boost", "coast 1/2", "turn", flatOnly ? "" : " | laps (s)");
    for (const Row& row : rows)
        PrintRow(row);
    PrintRow(defaults);
    if (!flatOnly) {
        std::printf("mean best lap by band:");
        for (int band = 0; band < kBands; ++band) {
            float sum = 0.0f;
            int count = 0;
            for (const Row& row : rows) {
                if (BandOfRank(GameMissions::kAbilityRanks[row.variant]) != band || row.laps.empty())
                    continue;
                sum += *std::min_element(row.laps.begin(), row.laps.end());
                ++count;
            }
            std::printf(" %s %.1f s", kBandNames[band], count ? sum / float(count) : 0.0f);
        }
        std::printf("\n");
    }
    return 0;
}

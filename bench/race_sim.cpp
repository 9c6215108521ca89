// race_sim: rides the sample race headless and prints how it went: rider 0 scripted,
// the level's computer riders on their own controllers. It starts like the game's shell
// in the run folder (config, offscreen video and null audio), with the soak-test switch
// on so no start screen waits, and steps the game at a fixed frame time. The scripted
// rider is the benches' road rider (bench/ScriptedRiding.h).
//
//   race_sim [frames] [frame time] [render size] [bike] [straight speed] [--alone]
//            [--players 2] [--passes] [--camera <class>] [--computer-player [--no-human]]
//            [--hazard] [--no-attacks] [--check <group>]... [--weapon <kind>] [--restart <seconds>]
//            [--mode <game mode>] [--laps <laps>] [--tokens <tokens>] [--level <level>]
//            [--seed <seed>] [--no-traffic] [--trace-close]
// frames 0 (the default) runs until the win state or 300 simulated seconds (600 with
// --level); render size
// is the square-ish window width (height 3/4 of it), 0 for no rendering; bike is the
// player's bike variant 0-17 in place of "playerBike" of the config; straight speed is
// the rider's target speed (km/h) where the road runs straight, 90 unless given.
// --alone takes the computer riders out of the race (rider 0 rides alone); --players 2
// starts a two-player race on the split screen (the computer riders of slots 2 and
// 3; player 2 scripted like player 1), and the render line is per drawn frame of both halves;
// --passes adds the biker manager's microseconds per frame in each of its passes.
// --camera <class> rides the race under that camera control (made by name from the camera
// registry, following rider 0), put at the end of the camera manager's list and made
// player 1's active camera for the run; an unknown name stops the harness with exit 2.
// --computer-player hands rider 0 to the computer at the race start; player 0 still
// counts as the human for the race's goals, so the race ends as the player's would (400
// simulated seconds at most); with --no-human as well nobody counts as a human and the
// race ends when every rider has ridden the laps. --hazard puts a
// 3 m x 30 m hazard box at the left edge of the straight before the tunnel (lap metres
// 540-570) and counts the frames with a bike centre in it. --no-attacks keeps the
// computer riders from fighting. --check <group> judges the run by that group's
// rules ("path": laps, lap times, time off the road, the hazard, bikes too close,
// standing riders; "band": the computer riders keep near the scripted rider, see
// bench/BandFigures.h; "combat": the computer riders' fights and attack commands, see
// bench/CombatFigures.h; "finite": every physics body's position and velocity and every
// bike's pose finite after each frame, and no value that is not handed to the physics
// kit, the first bad one named with its frame, see bench/FiniteWatch.h) and exits 1
// naming each failed rule. --weapon <kind> gives rider 0
// that weapon kind from the race start on and fires it (bench/WeaponFire.h); the run ends
// with what it did. Every run prints the weapon crates' pick-ups (rider 0's, the
// computer riders') and refusals, the weapons the computer riders used and rider 0's
// pick-ups in each lap. --restart <seconds> plays the race again from the grid every so many
// simulated seconds (the game's own restart, as the results screen's Enter does), whatever
// is flying, burning or crashing then, and prints how often. --mode <game mode> plays
// level 1 (or the level of --level) in that game mode (0-6 alone, 8 and 9 with --players 2; bench/RaceEnd.h) in
// place of the config's start, --laps <laps> sets the race's laps after the load and
// --tokens <tokens> the gang war's token limit (the level's "Total tokens"). At
// the end it prints the mode, what ended the race, the final state, the medal and the
// player's race position. --level <level> rides level 1-24 in its mission's mode (unless
// --mode names one; with
// --players 2 the two-player mode of its venue), started as the game starts a race from
// config.txt with "level" and "playerCount" in front of the run folder's keys; the run
// prints the level and the mode. --seed <seed> draws the race's random numbers from
// that seed in place of the fixed one (12345), so a check can be judged over several
// runs of the same race. --no-traffic takes the level's traffic vehicles out of the race
// (at the start and after each restart; the routes stay) and the traffic line says
// "traffic: off".
// First each computer rider's ability (and whether it is a pace marker). Each computer
// rider's figures (bench/RaceFigures.h; over the scripted rider's laps 2 and 3 its
// smallest and largest distance to it by track progress and the share of the time
// within 150 m) and the AI's cost per frame (the
// planning pass and the four computer-controller passes, with the planner's
// expansions and full searches) come after the laps.
// First it prints the riders; at the end each rider's laps, the biker manager's
// microseconds per frame and the game elements' (the level's elements, and their share
// of the world's update pass: "elements: N placed, us per frame: mean ...").
// After the crate pick-ups come rider 0's ramp jumps ("ramp jumps: rider 0 airborne over
// the ramp on N of M laps", off the ground within 20 m of a ramp in each completed lap)
// and the loose items that lie away from their start ("items moved from their start: K
// of L", and how many had when rider 0 ended lap 1).
// Besides the laps it prints the crashes, the stalls (under 2 km/h for 5 s while riding
// in the race) and the peak lean of the drawn bike where the road bends at a radius of
// 35-70 m; then the frames in which two riding bikes' chassis centres came within 0.6 m,
// with the race second, lap metre and riders of the first two such frames running; with
// --trace-close also what those two riders did over the 4 s before it, every 1/6 s (lap
// metre, metres across, speed, target speed, path offset and the repulsion's push).
// Exit code: 2 when the level did not load (no track path, no track body or no player
// bike); otherwise a run of a given number of frames gives 0, and a whole race (frames
// 0) gives 0 when rider 0 and every computer rider completed a lap and 1 otherwise;
// with --mode or --level, when the race reached its win state.
#include "app/RegisterAllClasses.h"
#include "bench/BandFigures.h"
#include "bench/CombatFigures.h"
#include "bench/FigurePrinter.h"
#include "bench/FiniteWatch.h"
#include "bench/RaceEnd.h"
#include "bench/RaceFigures.h"
#include "bench/ScriptedRiding.h"
#include "bench/WeaponFire.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"
#include "core/ShellServices.h"
#include "core/TalvernFileSystem.h"
#include "elements/GameElement.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/WeaponCrate.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/GameBrisan.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "kit/os/os.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/Vehicle.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl.h"
#include "render/DriverCameraControl2.h"
#include "render/ProjectedShadow.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiCombatHitController.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tools/content/LevelTable.h"

#include <algorithm>
#include <map>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr uint32_t kDefaultSeed = 12345;
constexpr int kTwoPlayerRace = 9; // game mode
constexpr float kMaxSimulatedSeconds = 300.0f;
// A mission of --level may last longer than a race: a two-player gang war to its tokens.
constexpr float kMaxMissionSeconds = 600.0f;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 24;
constexpr float kMaxComputerPlayerSeconds = 400.0f;
// The path checks.
constexpr float kLevelOneLaps = 3.0f;         // the laps the run limits are made for
constexpr float kLapPace = 20.0f;             // m/s: laps 2 and 3 take at most the lap at it
constexpr float kHairpinMargin = 40.0f;       // metres of the hairpin's stretch before and after it
constexpr float kHazardInto = 7.0f, kHazardLength = 30.0f; // on the longest straight

// The places of the level's circuit in lap metres of its track path (bench/RaceFigures.h)
// from the circuit's layout: the bends tighter than 30 m with 40 m either side, the
// hazard box 7 m into the longest straight, the lap limit at 20 m/s. Level 1's circuit
// keeps its stretches measured on it.
bench::CircuitPlaces PlacesOf(int level, float pathLength, bool reversed) {
    constexpr float kTightRadius = 30.0f;
    const int venue = content::VenueOf(level);
    const content::TrackLayout& layout = content::VenueLayout(venue);
    bench::CircuitPlaces places;
    places.maxLapTime = std::ceil(layout.length / kLapPace);
    if (venue == 1) {
        return places;
    }
    const float scale = pathLength / layout.length;
    auto onPath = [&](float a, float b) {
        return reversed ? bench::CircuitPlaces::Stretch{pathLength - b * scale, pathLength - a * scale}
                        : bench::CircuitPlaces::Stretch{a * scale, b * scale};
    };
    places.hairpins.clear();
    const content::LayoutPiece* longest = nullptr;
    for (const content::LayoutPiece& piece : layout.pieces) {
        if (piece.radius > 0 && piece.radius < kTightRadius) {
            places.hairpins.push_back(onPath(piece.span.start - kHairpinMargin, piece.span.end + kHairpinMargin));
        }
        const auto span = [](const content::LayoutPiece& p) { return p.span.end - p.span.start; };
        if (piece.radius == 0 && (!longest || span(piece) > span(*longest))) {
            longest = &piece;
        }
    }
    if (longest) {
        const bench::CircuitPlaces::Stretch hazard =
            onPath(longest->span.start + kHazardInto, longest->span.start + kHazardInto + kHazardLength);
        places.hazardStart = hazard.start;
        places.hazardEnd = hazard.end;
    }
    return places;
}
constexpr float kMaxOffRoadStretch = 3.0f;    // outside the hairpin
constexpr float kMaxAnyOffRoadStretch = 8.0f; // anywhere
constexpr float kMaxOffRoadShare = 0.15f;
constexpr float kStallSpeed = 2.0f; // km/h
constexpr float kStallSeconds = 5.0f;
constexpr float kBendMin = 35.0f, kBendMax = 70.0f; // road radius, metres
constexpr float kDegrees = 57.29578f;

// Answers the human riders' actions before the game's own mapper does: one scripted
// road rider per player (player 2's only in a two-player race).
class ScriptedRider : public bench::ScriptedMapper {
public:
    static constexpr int kPlayers = 2;
    float GetValue(int action, int player) override {
        if (player < 0 || player >= players) {
            return kNotHandled;
        }
        const bench::RoadRider& rider = riders[player];
        switch (action) {
        case kActionSteer:
            return rider.steer;
        case kActionAccelerate:
            return rider.accelerate;
        case kActionBrake:
            return rider.brake;
        default:
            return kNotHandled;
        }
    }

    void Drive(int player, const Bike& bike, const TrackPath& path) { riders[player].Drive(bike, path); }

    bench::RoadRider riders[kPlayers];
    int players = 1;
};

// The shell's services with the window size of the harness and, when asked, the
// player's bike, and the level and the players of --level, ahead of the config's.
class HarnessServices : public LiveShellServices {
public:
    HarnessServices(int width, int bike, int level, int players)
        : width(width), bike(bike), level(level), players(players) {}
    bool MainProgramInit() override {
        std::vector<std::string> lines;
        if (bike >= 0) {
            lines.push_back("playerBike " + std::to_string(bike));
        }
        if (level > 0) {
            lines.push_back("level " + std::to_string(level));
            lines.push_back("playerCount " + std::to_string(players));
        }
        if (!lines.empty()) {
            auto choice = std::make_unique<Settings>();
            choice->SetLines("race_sim", std::move(lines));
            SettingsManager::Instance()->AddSettings(std::move(choice)); // read before the config
        }
        return LiveShellServices::MainProgramInit();
    }
    bool ReadScreenSettings(ScreenSettings* screen) override {
        if (!LiveShellServices::ReadScreenSettings(screen)) {
            return false;
        }
        screen->fullscreen = false;
        if (width > 0) {
            screen->width = width;
            screen->height = width * 3 / 4;
        }
        return true;
    }

private:
    int width;
    int bike;
    int level;   // 0: the config's
    int players; // with a level
};

// The drawn model's lean from the vertical, across the bike's travel (degrees).
float DrawnLean(const Bike& bike) {
    const Vector3 up = bike.pose.modelRotation.Rotate(Vector3(0.0f, 1.0f, 0.0f));
    Vector3 travel = bike.GetForward();
    travel.y = 0.0f;
    travel.Normalize();
    const Vector3 side = Vector3(0.0f, 1.0f, 0.0f).Cross(travel);
    return std::atan2(std::fabs(up.Dot(side)), up.y) * kDegrees;
}

// Samples of one figure per frame (milliseconds unless the caller's unit says otherwise).
struct Timings {
    std::vector<double> ms;
    void Print(const char* what, const char* unit = "ms") {
        bench::PrintFigures(what, unit, ms, {.decimals = 3, .max = true});
    }
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* StateName(State* state) {
    if (!state) {
        return "none";
    }
    if (dynamic_cast<WinState*>(state)) {
        return "WinState";
    }
    if (dynamic_cast<GangRaceState*>(state)) {
        return "GangRaceState";
    }
    if (dynamic_cast<RaceState*>(state)) {
        return "RaceState";
    }
    if (dynamic_cast<GridState*>(state)) {
        return "GridState";
    }
    if (dynamic_cast<PreRaceState*>(state)) {
        return "PreRaceState";
    }
    return "other";
}

// One update as the game's window runs it: the sound changes of the frame are
// bracketed (the sound device applies them together at its end).
void UpdateLikeTheGame(ShellServices& services, float dt) {
    services.AudioUpdate(dt);
    services.InputUpdate(dt);
    MainProgram::Instance()->Update(dt);
    services.AudioPostUpdate(dt);
}

// The microseconds the biker manager's passes took, summed from its pass observer. A
// pass's record is found by its name's pointer (each pass is named by one string
// literal), first where the last frame's order puts it. The clock is read where the
// figures need it: at each boundary with --passes, otherwise only where the manager's
// work starts or ends or turns from other passes to the computer riders' or back, so
// that its own cost stays a small part of a frame.
struct ManagerClock {
    struct PassRecord {
        const char* name;
        bool ai; // the planning pass or a computer-controller pass
        double us = 0.0;
    };
    static constexpr size_t kNone = size_t(-1);
    static bool IsAiPass(const char* pass) {
        for (const char* ai :
             {"UpdateAiPlanning", "UpdateStrategy", "UpdateLeanOver", "UpdateSteering", "PostUpdate"})
            if (std::strcmp(pass, ai) == 0)
                return true;
        return false;
    }
    static inline std::chrono::steady_clock::time_point passStart;
    static inline size_t current = kNone; // the record of the pass the clock runs for
    static inline double frameUs = 0.0;
    static inline double frameAiUs = 0.0;
    // With --passes, each pass's microseconds over the run, in the order the passes
    // first ran.
    static inline bool perPass = false;
    static inline std::vector<PassRecord> records;
    static inline size_t nextRecord = 0;

    static void Observe(const char* pass) {
        const size_t next = pass ? RecordOf(pass) : kNone;
        if (!perPass && current != kNone && next != kNone && records[current].ai == records[next].ai)
            return; // the clock runs on over passes of one kind
        const auto now = std::chrono::steady_clock::now();
        if (current != kNone) {
            const double us = std::chrono::duration<double, std::micro>(now - passStart).count();
            frameUs += us;
            frameAiUs += records[current].ai ? us : 0.0;
            records[current].us += us;
        }
        current = next;
        passStart = now;
    }
    static size_t RecordOf(const char* pass) {
        if (nextRecord < records.size() && records[nextRecord].name == pass)
            return nextRecord++;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].name == pass) {
                nextRecord = i + 1;
                return i;
            }
        records.push_back({pass, IsAiPass(pass)});
        nextRecord = records.size();
        return records.size() - 1;
    }
};

// The microseconds the world's update pass of the frame gives the game elements, summed
// from the world's update observer (the other objects of the render lists are not
// counted). Whether an object is an element is decided once for each class met. The
// clock is read where a run of elements in a list starts and where it ends (at the next
// object that is not an element, or at the list's end), so its cost follows the runs,
// not the elements.
struct ElementClock {
    struct ClassKind {
        const std::type_info* type;
        bool element;
    };
    static inline std::vector<ClassKind> kinds;
    static inline std::chrono::steady_clock::time_point runStart;
    static inline bool inRun = false;
    static inline double frameUs = 0.0;

    static inline size_t lastKind = 0; // neighbours in the list are often of one class

    static bool IsElement(RenderObject* object) {
        const std::type_info* type = &typeid(*object);
        if (lastKind < kinds.size() && kinds[lastKind].type == type)
            return kinds[lastKind].element;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].type == type) {
                lastKind = i;
                return kinds[i].element;
            }
        const bool element = dynamic_cast<GameElement*>(object) != nullptr;
        kinds.push_back({type, element});
        return element;
    }
    static void EndRun() {
        if (!inRun)
            return;
        frameUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - runStart).count();
        inRun = false;
    }
    static void Observe(RenderObject* object, bool done) {
        if (!object) {
            EndRun(); // the list's walk ended
        } else if (!done) {
            if (!IsElement(object)) {
                EndRun();
            } else if (!inRun) {
                runStart = std::chrono::steady_clock::now();
                inRun = true;
            }
        }
    }
};

// The microseconds of the traffic manager's update, from its timing hook.
struct TrafficClock {
    static inline std::chrono::steady_clock::time_point start;
    static inline double frameUs = 0.0;

    static void Observe(bool done) {
        const auto now = std::chrono::steady_clock::now();
        if (done)
            frameUs += std::chrono::duration<double, std::micro>(now - start).count();
        else
            start = now;
    }
};

// The traffic's driving over the run: the vehicles braking each frame, the stops of the
// vehicles on a route with a waiting zone (the hill's oncoming line at the crest) while
// a human player is in that zone, and the kinds on the road.
struct TrafficWatch {
    double brakingFrames = 0.0; // vehicle frames
    int frames = 0;
    int crestWaits = 0;
    std::map<const TrafficVehicle*, bool> waiting;

    static bool PlayerInZone(const TrafficRoute& route) {
        if (route.zoneStart < 0.0f)
            return false;
        const BikerManager* riders = BikerManager::Instance();
        for (int player = 0; player < GameParameters::Instance()->player_count; ++player) {
            const Character* rider = riders->GetCharacter(player);
            const Bike* bike = rider ? rider->GetBike() : nullptr;
            if (bike && bike->trackPlace.lapFraction >= route.zoneStart && bike->trackPlace.lapFraction <= route.zoneEnd)
                return true;
        }
        return false;
    }

    void Sample() {
        ++frames;
        for (const auto& vehicle : TrafficManager::Instance()->GetVehicles()) {
            if (vehicle->inactive || vehicle->kind == TrafficVehicle::kNoKind)
                continue;
            brakingFrames += vehicle->braking ? 1.0 : 0.0;
            const bool stands = std::fabs(vehicle->routeSpeed) < TrafficVehicle::kStandingSpeed;
            const bool waits = stands && vehicle->route && PlayerInZone(*vehicle->route);
            bool& was = waiting[vehicle.get()];
            crestWaits += waits && !was ? 1 : 0;
            was = waits;
        }
    }
    // A new set of vehicles ("recreate traffic" at a restart) starts its stops afresh.
    void Forget() { waiting.clear(); }

    static std::string Kinds() {
        std::map<char, int> counts;
        for (const auto& vehicle : TrafficManager::Instance()->GetVehicles())
            if (!vehicle->inactive && vehicle->kind >= 0)
                ++counts[char('A' + vehicle->kind)];
        std::string text;
        for (const auto& [letter, count] : counts)
            text += bench::Text("%s%c %d", text.empty() ? "" : ", ", letter, count);
        return text.empty() ? "none" : text;
    }
};

// With --check combat: the commands the computer controllers queue, read as the riders'
// command pass starts (before they are carried out), and each frame's fights.
struct CombatWatch {
    static inline bool on = false;
    static inline float raceClock = 0.0f;
    static inline bench::CombatFigures figures;

    static float NearestOtherBike(const BikerManager& manager, const Bike& bike) {
        float nearest = 1e9f;
        for (const Bike* other : manager.GetBikes()) {
            const Character* rider = manager.GetCharacterByBike(other);
            if (other != &bike && rider && !rider->IsInactive())
                nearest = std::min(nearest, (other->position - bike.position).Length());
        }
        return nearest;
    }
    static void ReadQueues() {
        const BikerManager& manager = *BikerManager::Instance();
        for (int i = 0; i < manager.GetRiderCount(); ++i) {
            const Character* each = manager.GetCharacter(i);
            const auto* controller = dynamic_cast<const ComputerBikeController*>(each->GetController());
            if (!controller || !each->GetBike())
                continue;
            for (const CharacterCommand& command : controller->commands)
                figures.Queued(i, command.command, raceClock, NearestOtherBike(manager, *each->GetBike()));
        }
    }
    static void SampleCombats(const BikerManager& manager, float dt) {
        const std::vector<bool> touched = TouchedThisFrame(manager);
        for (int i = 0; i < manager.GetRiderCount(); ++i) {
            const auto* controller =
                dynamic_cast<const ComputerBikeController*>(manager.GetCharacter(i)->GetController());
            if (!controller)
                continue;
            const Character* target = controller->GetCombatTarget();
            figures.Sample(i, controller->IsInCombat(), target ? target->GetId() : -1,
                           controller->GetCombatTime(), raceClock);
            if (controller->IsInCombat() && target && target->GetId() >= 0 &&
                target->GetId() < int(touched.size()))
                figures.FightFrame(touched[size_t(i)] && touched[size_t(target->GetId())], dt);
        }
    }
    // Per rider: its bike met another bike this frame (its contact counter rose).
    static std::vector<bool> TouchedThisFrame(const BikerManager& manager) {
        static std::vector<float> lastCounters;
        lastCounters.resize(size_t(manager.GetRiderCount()), 0.0f);
        std::vector<bool> touched(lastCounters.size(), false);
        for (size_t i = 0; i < touched.size(); ++i) {
            const Bike* ridden = manager.GetCharacter(int(i))->GetBike();
            const float counter = ridden ? ridden->life.contactCounter : 0.0f;
            touched[i] = counter > lastCounters[i];
            lastCounters[i] = counter;
        }
        return touched;
    }
    static int Check(const BikerManager& manager, bool computerPlayer, float dt) {
        const AiCombatHitController::Settings& hits = AiCombatHitController::GetSettings();
        const float reach = std::sqrt(hits.punchRangeMaxOutFromBike * hits.punchRangeMaxOutFromBike +
                                      hits.punchRangeMaxAlongBike * hits.punchRangeMaxAlongBike);
        return figures.Check(computerPlayer, DifficultySettings::Instance()->GetCombatTimeRace(), reach, dt,
                             [&manager](int id) {
                                 const Character* target = manager.GetCharacter(id);
                                 return target && target->IsHuman();
                             });
    }
};

// The weapons the computer riders use: each attack, shotgun or throw command their
// controllers queue, by the weapon held (an attack with the stun gun is an arc, with
// anything else a swing), read as the riders' command pass starts.
struct ComputerWeaponUse {
    static inline int swings = 0, shots = 0, throws = 0, arcs = 0;

    static void ReadQueues() {
        const BikerManager& manager = *BikerManager::Instance();
        for (int i = 0; i < manager.GetRiderCount(); ++i) {
            const Character* each = manager.GetCharacter(i);
            const auto* controller = dynamic_cast<const ComputerBikeController*>(each->GetController());
            if (!controller)
                continue;
            for (const CharacterCommand& command : controller->commands)
                Count(command.command, each->GetWeaponKind());
        }
    }
    static void Count(int command, int held) {
        if (command == kCommandAttackLeft || command == kCommandAttackRight)
            ++(Weapon::IsTazerKind(held) ? arcs : swings);
        else if (command == kCommandShotgun)
            ++shots;
        else if (command == kCommandThrow)
            ++throws;
    }
    static void Print() {
        const CrateTally& crates = WeaponCrate::GetTally();
        std::printf("crate pick-ups: %d (rider 0: %d, computer riders: %d), refused %d\n", crates.pickUps,
                    crates.byFirstRider, crates.byComputerRiders, crates.refused);
        std::printf("weapons used by computer riders: swings %d, shots %d, throws %d, arcs %d\n", swings, shots,
                    throws, arcs);
    }
};

// Rider 0's crate pick-ups in each lap it rides: the pick-ups counted so far, read every
// frame against its completed laps.
struct FirstRiderCratesByLap {
    static inline std::vector<int> perLap;
    static inline int counted = 0;

    static void Sample(int completedLaps) {
        const int total = WeaponCrate::GetTally().byFirstRider;
        if (perLap.size() <= size_t(completedLaps))
            perLap.resize(size_t(completedLaps) + 1, 0);
        perLap[size_t(completedLaps)] += total - counted;
        counted = total;
    }
    static void Print(int laps) {
        std::printf("rider 0's crate pick-ups by lap:");
        for (int lap = 0; lap < laps; ++lap)
            std::printf("%s %d", lap ? "," : "", size_t(lap) < perLap.size() ? perLap[size_t(lap)] : 0);
        std::printf("\n");
    }
};

// Rider 0 over the level's jump ramps: in each lap it rides, whether its bike was off
// the ground within kRampReach metres of a ramp (by track distance), read every frame.
struct RampJumps {
    static constexpr float kRampReach = 20.0f;
    std::vector<float> rampDistances; // metres along the lap
    std::vector<bool> airborneByLap;

    void Find(const GameBrisan& game, const TrackPath& path) {
        for (GameElement* element : game.GetElements()) {
            if (auto* ramp = dynamic_cast<RampElement*>(element))
                rampDistances.push_back(path.WorldToTrackSpace(*ramp->GetPosition()).distance * path.GetLength());
        }
    }
    void Sample(const Bike& bike, const TrackPath& path, int completedLaps) {
        if (airborneByLap.size() <= size_t(completedLaps))
            airborneByLap.resize(size_t(completedLaps) + 1, false);
        if (bike.vehicle->HasGroundContact())
            return;
        const float length = path.GetLength();
        const float at = bike.trackPlace.lapFraction * length;
        for (const float ramp : rampDistances) {
            const float apart = std::fabs(std::remainder(at - ramp, length));
            if (apart < kRampReach)
                airborneByLap[size_t(completedLaps)] = true;
        }
    }
    void Print(int completedLaps) const {
        int jumped = 0;
        for (int lap = 0; lap < completedLaps && size_t(lap) < airborneByLap.size(); ++lap)
            jumped += airborneByLap[size_t(lap)] ? 1 : 0;
        std::printf("ramp jumps: rider 0 airborne over the ramp on %d of %d laps\n", jumped, completedLaps);
    }
};

// The level's loose items that lie further than kMoved from their start position, taken
// when rider 0 ends lap 1 and at the end.
struct MovedItems {
    static constexpr float kMoved = 0.1f; // metres
    int afterLapOne = -1;

    static int Count(const GameBrisan& game, int* items = nullptr) {
        int moved = 0, placed = 0;
        for (GameElement* element : game.GetElements()) {
            auto* item = dynamic_cast<RigidBodyElement*>(element);
            if (!item || !item->GetBody())
                continue;
            ++placed;
            moved += (item->GetBody()->GetPosition() - item->GetStartPosition()).Length() > kMoved ? 1 : 0;
        }
        if (items)
            *items = placed;
        return moved;
    }
    void Sample(const GameBrisan& game, int completedLaps) {
        if (afterLapOne < 0 && completedLaps >= 1)
            afterLapOne = Count(game);
    }
    void Print(const GameBrisan& game) const {
        int placed = 0;
        const int moved = Count(game, &placed);
        std::printf("items moved from their start: %d of %d\n", moved, placed);
        if (afterLapOne >= 0)
            std::printf("  by the end of rider 0's lap 1: %d\n", afterLapOne);
    }
};

// The biker manager's pass observer: the clock, and the queues before the riders' commands.
void ObservePass(const char* pass) {
    ManagerClock::Observe(pass);
    if (!pass || std::strcmp(pass, "ProcessCommands") != 0)
        return;
    ComputerWeaponUse::ReadQueues();
    if (CombatWatch::on)
        CombatWatch::ReadQueues();
}

// Makes the named control player 1's camera, following rider 0; false for an unknown name.
bool UseCamera(const std::string& className) {
    CameraControl* control = CameraControlRegistry().Create(className, true);
    if (!control) {
        return false;
    }
    if (auto* chase = dynamic_cast<DriverCameraControl*>(control)) {
        chase->followedIndex = 0;
    } else if (auto* chase2 = dynamic_cast<DriverCameraControl2*>(control)) {
        chase2->followedIndex = 0;
    }
    CameraManager* cameras = CameraManager::Instance();
    if (CameraControl* previous = cameras->GetCameraControl(cameras->activeIndex[0])) {
        previous->Deactivate();
    }
    cameras->cameraControls.push_back(control);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    control->Activate();
    return true;
}

bool IsComputer(const Character& rider) {
    BikeController* controller = rider.GetController();
    return controller && controller->IsComputerControlled();
}

// Rider 0 under a computer controller over a planner of its own, as a finished rider is.
void HandOverToComputer(Character& rider) {
    auto* planner = new ComputerBikeAi(&rider);
    BikerManager::Instance()->SetPlanner(rider.GetId(), planner);
    rider.SetController(new ComputerBikeController(planner));
}

float PathOffset(const Character& rider) {
    const auto* controller = dynamic_cast<const ComputerBikeController*>(rider.GetController());
    const ComputerBikeAi* planned = controller ? controller->GetPlannedPath() : nullptr;
    return planned ? planned->GetOffsetLength() : 0.0f;
}

// Two riding bikes' chassis centres within 0.6 m: the first such pair's riders, or none.
struct ClosePair {
    int a = -1, b = -1;
    explicit operator bool() const { return a >= 0; }
};
ClosePair FirstTooClose(BikerManager& manager) {
    const int riders = manager.GetRiderCount();
    for (int a = 0; a < riders; ++a)
        for (int b = a + 1; b < riders; ++b) {
            const Character* ra = manager.GetCharacter(a);
            const Character* rb = manager.GetCharacter(b);
            const Bike* ba = ra ? ra->GetBike() : nullptr;
            const Bike* bb = rb ? rb->GetBike() : nullptr;
            // A crashed bike's chassis is out of the world (its pieces fly): only riding
            // bikes can meet.
            if (!ba || !bb || !ra->IsRiding() || !rb->IsRiding() || ba->crash.crashState != kCrashRiding ||
                bb->crash.crashState != kCrashRiding)
                continue;
            if ((ba->position - bb->position).Length() < bench::kCloseCentres)
                return {a, b};
        }
    return {};
}

// Where bikes first stayed too close for a second frame running: the race second, the
// lap metre of the first of the two and which riders.
struct FirstCloseRun {
    bool seen = false;
    float at = 0.0f, lapMetre = 0.0f;
    ClosePair pair;

    void Note(const ClosePair& close, float raceClock, BikerManager& manager, const TrackPath& path) {
        if (seen)
            return;
        seen = true;
        at = raceClock;
        pair = close;
        const Bike* bike = manager.GetCharacter(close.a)->GetBike();
        lapMetre = bike ? bike->trackPlace.lapFraction * path.GetLength() : 0.0f;
    }
};

// The unit vector across the road at a place, towards growing metres across: the trace's
// offsets and pushes are its components, so their signs say which way each rider moves.
Vector3 AcrossTheRoad(const TrackPath& path, const Bike::TrackPlace& place) {
    constexpr float kStep = 0.01f;
    Vector3 across = path.TrackSpaceToWorld(place.lapFraction, place.lateral + kStep) -
                     path.TrackSpaceToWorld(place.lapFraction, place.lateral);
    across.y = 0.0f;
    const float length = across.Length();
    return length > 0.0f ? across * (1.0f / length) : Vector3();
}

// What each rider did over the last kTraceSeconds, so that a close run can be read
// back: every frame's lap metre, metres across the road, speed, target speed (computer
// riders; -1 otherwise), and the path offset and the repulsion's push across the road
// (signed). At the first close run the two riders' rows are kept for the printout.
struct CloseRunTrace {
    static constexpr float kTraceSeconds = 4.0f;
    static constexpr float kPrintEvery = 1.0f / 6.0f; // seconds between printed rows
    struct Row {
        float at, lapMetre, across, speed, targetSpeed, offset, push;
    };
    std::vector<std::deque<Row>> riders;
    std::vector<Row> first, second; // the pair's rows up to the first close run
    int a = -1, b = -1;

    void Sample(BikerManager& manager, const TrackPath& path, float now) {
        riders.resize(size_t(manager.GetRiderCount()));
        for (int i = 0; i < manager.GetRiderCount(); ++i) {
            const Character* each = manager.GetCharacter(i);
            const Bike* bike = each ? each->GetBike() : nullptr;
            if (!bike)
                continue;
            const auto* controller = dynamic_cast<const ComputerBikeController*>(each->GetController());
            const ComputerBikeAi* planned = controller ? controller->GetPlannedPath() : nullptr;
            std::deque<Row>& rows = riders[size_t(i)];
            const Vector3 across = AcrossTheRoad(path, bike->trackPlace);
            rows.push_back({now, bike->trackPlace.lapFraction * path.GetLength(),
                            bike->trackPlace.lateral * bike->trackPlace.trackWidth, bike->GetSpeed(),
                            controller ? controller->GetTargetSpeed() : -1.0f,
                            planned ? planned->GetOffset().Dot(across) : 0.0f,
                            planned ? planned->GetLastRepulsion().Dot(across) : 0.0f});
            while (now - rows.front().at > kTraceSeconds)
                rows.pop_front();
        }
    }
    void Keep(const ClosePair& pair) {
        if (a >= 0 || size_t(pair.b) >= riders.size())
            return;
        a = pair.a;
        b = pair.b;
        first.assign(riders[size_t(a)].begin(), riders[size_t(a)].end());
        second.assign(riders[size_t(b)].begin(), riders[size_t(b)].end());
    }
    void Print() const {
        if (a < 0)
            return;
        std::printf("riders %d and %d over the %.0f s before the first close run (lap metre, metres across, km/h, "
                    "target km/h, path offset m and push across the road):\n",
                    a, b, kTraceSeconds);
        const size_t rows = std::min(first.size(), second.size());
        float printedAt = -1e9f;
        for (size_t k = 0; k < rows; ++k) {
            const bool last = k + 1 == rows;
            if (!last && first[k].at - printedAt < kPrintEvery - 1e-4f)
                continue;
            printedAt = first[k].at;
            const Row& x = first[k];
            const Row& y = second[k];
            std::printf("  %.2f s | %d: %.1f %.2f %.1f %.1f %.2f %.2f | %d: %.1f %.2f %.1f %.1f %.2f %.2f\n", x.at, a,
                        x.lapMetre, x.across, x.speed, x.targetSpeed, x.offset, x.push, b, y.lapMetre, y.across,
                        y.speed, y.targetSpeed, y.offset, y.push);
        }
    }
};

// The band figures of each computer rider while the scripted rider rides its laps
// after the first: its distance by track progress, with its crashes and resets (a jump
// of the bike) excusing the time after them.
void SampleBand(BikerManager& manager, const Character& player, float now, float dt,
                std::vector<bench::BandFigures>& band, std::vector<Vector3>& positions,
                std::vector<bool>& crashed) {
    const int playerLaps = bench::CompletedLaps(player);
    const bool inWindow = playerLaps >= 1 && playerLaps < GameParameters::Instance()->laps;
    const Bike* playerBike = player.GetBike();
    for (int i = 0; i < manager.GetRiderCount(); ++i) {
        const Character* each = manager.GetCharacter(i);
        const Bike* ridden = each->GetBike();
        if (each->IsInactive() || !ridden || !IsComputer(*each) || each->IsHuman())
            continue;
        bench::BandFigures& figures = band[size_t(i)];
        const bool isCrashed = ridden->crash.crashState != kCrashRiding;
        const bool jumped = (ridden->position - positions[size_t(i)]).Length() > bench::kResetJump;
        if ((isCrashed && !crashed[size_t(i)]) || (now > dt && jumped))
            figures.Crashed(now);
        figures.CountResets(ridden->watchdog ? ridden->watchdog->resets : 0, now);
        crashed[size_t(i)] = isCrashed;
        positions[size_t(i)] = ridden->position;
        if (inWindow && playerBike)
            figures.Sample(
                (ridden->trackPlace.totalTrackPosition - playerBike->trackPlace.totalTrackPosition) *
                    manager.trackLength,
                now, dt);
    }
}

// --restart: the race played again from the grid every `every` simulated seconds, as the
// results screen and the editor's reset do, whatever is flying, burning or crashing then.
bool RestartWhenDue(GameBrisan& game, float every, float simulated, float dt) {
    if (!(every > 0.0f) || std::floor((simulated + dt) / every) == std::floor(simulated / every))
        return false;
    game.Restart();
    return true;
}

// The band group: no computer rider far behind for long, most of them near.
int CheckBand(BikerManager& manager, const std::vector<bench::BandFigures>& band) {
    bench::Checks checks;
    float longest = 0.0f;
    int near = 0, computers = 0;
    for (int i = 0; i < manager.GetRiderCount(); ++i) {
        const Character* each = manager.GetCharacter(i);
        if (each->IsInactive() || !IsComputer(*each) || each->IsHuman())
            continue;
        ++computers;
        longest = std::max(longest, band[size_t(i)].longestBehind);
        near += band[size_t(i)].NearShare() >= bench::kMinNearShare ? 1 : 0;
    }
    checks.Rule("no computer rider over 100 m behind for over 10 s (20 s after a crash or reset aside)",
                longest <= bench::kMaxBehindStretch, bench::Figure("longest %.1f s", longest));
    checks.Rule("four of five computer riders within 150 m for 90 % of the time",
                near >= std::min(bench::kMinNearRiders, computers), bench::Figure("%.0f riders", near));
    return checks.Finish("band");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> positional;
    bool alone = false;
    bool passes = false;
    int players = 1;
    bool computerPlayer = false, noHuman = false, hazard = false, noTraffic = false, traceClose = false;
    std::vector<std::string> checkGroups;
    std::string cameraClass;
    std::optional<bench::WeaponFire> weapon;
    float restartEvery = 0.0f;
    int mode = -1, lapsWanted = 0, tokens = 0, level = 0;
    uint32_t seed = kDefaultSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alone") {
            alone = true;
        } else if (arg == "--computer-player") {
            computerPlayer = true;
        } else if (arg == "--no-human") {
            noHuman = true;
        } else if (arg == "--hazard") {
            hazard = true;
        } else if (arg == "--no-traffic") {
            noTraffic = true;
        } else if (arg == "--trace-close") {
            traceClose = true;
        } else if (arg == "--no-attacks") {
            ComputerBikeController::noAttacks = true;
        } else if (arg == "--check" && i + 1 < argc) {
            checkGroups.emplace_back(argv[++i]);
        } else if (arg == "--camera" && i + 1 < argc) {
            cameraClass = argv[++i];
        } else if (arg == "--passes") {
            passes = true;
        } else if (arg == "--weapon" && i + 1 < argc) {
            weapon.emplace(std::atoi(argv[++i]));
        } else if (arg == "--restart" && i + 1 < argc) {
            restartEvery = float(std::atof(argv[++i]));
        } else if (arg == "--players" && i + 1 < argc) {
            players = std::clamp(std::atoi(argv[++i]), 1, 2);
        } else if (arg == "--mode" && i + 1 < argc) {
            mode = std::atoi(argv[++i]);
        } else if (arg == "--tokens" && i + 1 < argc) {
            tokens = std::atoi(argv[++i]);
        } else if (arg == "--laps" && i + 1 < argc) {
            lapsWanted = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--level" && i + 1 < argc) {
            level = std::atoi(argv[++i]);
            if (level < kFirstLevel || level > kLastLevel) {
                std::fprintf(stderr, "race_sim: no level %s (1-%d)\n", argv[i], kLastLevel);
                return 2;
            }
        } else {
            positional.push_back(argv[i]);
        }
    }
    bool finiteCheck = false;
    for (const std::string& group : checkGroups) {
        if (group != "path" && group != "band" && group != "combat" && group != "finite") {
            std::fprintf(stderr, "race_sim: no check group \"%s\" (known: path, band, combat, finite)\n",
                         group.c_str());
            return 2;
        }
        CombatWatch::on = CombatWatch::on || group == "combat";
        finiteCheck = finiteCheck || group == "finite";
    }
    if (mode >= 0 && !bench::ModeFitsPlayers(mode, players)) {
        std::fprintf(stderr, "race_sim: no game mode %d with %d player%s (0-6 alone, 8 and 9 with two)\n",
                     mode, players, players == 2 ? "s" : "");
        return 2;
    }
    if (lapsWanted < 0 || lapsWanted > GameParameters::kMaxLaps) {
        std::fprintf(stderr, "race_sim: laps %d outside 1-%d\n", lapsWanted, GameParameters::kMaxLaps);
        return 2;
    }
    const size_t given = positional.size();
    const int frames = given > 0 ? std::atoi(positional[0]) : 0;
    const float dt = given > 1 ? float(std::atof(positional[1])) : 1.0f / 60.0f;
    const int renderWidth = given > 2 ? std::atoi(positional[2]) : 160;
    const int bikeVariant = given > 3 ? std::atoi(positional[3]) : -1;
    const float straightSpeed =
        given > 4 ? float(std::atof(positional[4])) : bench::RoadRider::kStraightSpeed;
    if (!(dt > 0.0f)) {
        std::fprintf(stderr, "race_sim: the frame time must be above 0\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    RegisterAllClasses();
    // The kits read the level's splines and worlds through the game's file system; the
    // shell does not install it yet.
    RwInstallFileSystem();
    ScriptedRider rider; // registered before the game's mapper, so its answers win
    rider.players = players;
    for (bench::RoadRider& road : rider.riders) {
        road.straightSpeed = straightSpeed > 0.0f ? straightSpeed : bench::RoadRider::kStraightSpeed;
    }
    GameParameters* parameters = GameParameters::Instance();
    parameters->soakTest = true;
    if ((players == 2 && level == 0) || mode >= 0) {
        // The level (level 1 unless told) in the chosen mode (a two-player race unless
        // told) instead of the config's start.
        parameters->startFromConfig = false;
        parameters->activeTrack = level > 0 ? level : 1;
        parameters->player_count = players;
        parameters->game_mode = mode >= 0 ? mode : kTwoPlayerRace;
    }
    HarnessServices services(renderWidth > 0 ? renderWidth : 160,
                             bikeVariant >= 0 && bikeVariant < kBikeVariantCount ? bikeVariant : -1,
                             mode >= 0 ? 0 : level, players);
    KitShellPlatform platform;
    CMainApp app(&services, &platform);
    // The load's seeds do not follow how long the load takes: every run draws alike.
    GameBrisan::SetLoadCounter([] { return uint64_t(0); });
    MainProgram::Instance()->RequestGame("GameBrisan"); // a race, whatever the configuration starts
    const char* appArgs[] = {"race_sim"};
    if (!app.InitInstance(1, appArgs)) {
        std::fprintf(stderr, "race_sim: start-up failed\n");
        return 2;
    }
    SeedRandom(seed);

    auto* game = dynamic_cast<GameBrisan*>(MainProgram::Instance()->GetCurrentState());
    TrackPath* path = game ? game->GetTrackPath() : nullptr;
    Character* player = BikerManager::Instance()->GetCharacter(0);
    Bike* bike = player ? player->GetBike() : nullptr;
    if (!path || !(Track::Instance()->GetStaticBody() != nullptr) || !bike) {
        std::fprintf(stderr,
                     "race_sim: the level did not load (track path %s, track body %s, player bike %s)\n",
                     path ? "yes" : "no", (Track::Instance()->GetStaticBody() != nullptr) ? "yes" : "no",
                     bike ? "yes" : "no");
        app.ExitApplication();
        return 2;
    }

    if (lapsWanted > 0) {
        parameters->laps = lapsWanted;
    }
    if (tokens > 0) {
        LevelSettings::Instance()->totalTokens = tokens;
    }
    // The game's race context stays installed unless the computer rides the player.
    bench::ComputerRiddenPlayerContext computerRiddenPlayer;
    const bool playerCountsAsHuman = computerPlayer && !noHuman;
    if (playerCountsAsHuman) {
        RaceContext::Install(&computerRiddenPlayer);
    }

    if (!cameraClass.empty() && !UseCamera(cameraClass)) {
        std::fprintf(stderr, "race_sim: no camera control \"%s\"\n", cameraClass.c_str());
        app.ExitApplication();
        return 2;
    }
    if (!cameraClass.empty()) {
        std::printf("camera: %s\n", cameraClass.c_str());
    }

    BikerManager* manager = BikerManager::Instance();
    bench::FiniteWatch finite;
    if (finiteCheck)
        finite.Install();
    if (alone) {
        for (int i = 1; i < manager->GetRiderCount(); ++i) {
            manager->GetCharacter(i)->RequestInactive(true);
        }
        manager->UpdateActiveStates();
    }
    if (noTraffic)
        TrafficManager::Instance()->DeleteVehicles();
    int riders = 0, computers = 0;
    std::vector<float> starts;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* each = manager->GetCharacter(i);
        starts.push_back(each->GetBike() ? each->GetBike()->trackPlace.totalTrackPosition : 0.0f);
        if (!each->IsInactive()) {
            ++riders;
            computers += IsComputer(*each) ? 1 : 0;
        }
    }
    std::printf("riders: %d (%d computer)\n", riders, computers);
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* each = manager->GetCharacter(i);
        const auto* controller = dynamic_cast<const ComputerBikeController*>(each->GetController());
        const AiRaceNavigation* navigation = controller ? controller->GetRaceNavigation() : nullptr;
        if (!each->IsInactive() && navigation)
            std::printf("rider %d: ability %.3f%s\n", i, navigation->GetAbility(),
                        navigation->IsMarker() ? ", pace marker" : "");
    }
    ManagerClock::perPass = passes;
    BikerManager::passObserver = ObservePass;
    World::SetUpdateObserver(ElementClock::Observe);
    TrafficManager::updateObserver = TrafficClock::Observe;
    const int contactsBefore = TrafficVehicle::GetBikeContactCount();
    const int ridden = parameters->activeTrack > 0 ? parameters->activeTrack : 1;
    bench::Places() = PlacesOf(ridden, path->GetLength(), path->GetDirectionSign() < 0);
    const bench::CircuitPlaces& places = bench::Places();
    if (hazard) {
        const float length = path->GetLength();
        const float middle = 0.5f * (places.hazardStart + places.hazardEnd) / length;
        const float width = bench::kHazardWidth / path->GetWidth(middle);
        AiObstacleManager::Instance()->AddObstacle(0.5f * width, middle, width,
                                                   (places.hazardEnd - places.hazardStart) / length, 0.0f,
                                                   0.0f, OBSTACLE_HAZARD);
    }
    std::vector<bench::RiderFigures> figures(size_t(manager->GetRiderCount()));
    std::vector<bench::BandFigures> band(size_t(manager->GetRiderCount()));
    std::vector<Vector3> bandPositions(size_t(manager->GetRiderCount()));
    std::vector<bool> bandCrashed(size_t(manager->GetRiderCount()), false);
    Timings aiUs, expansions, fullSearches;
    int tooCloseFrames = 0, tooCloseRunning = 0, hazardFrames = 0;
    bool wasTooClose = false, raceStarted = false;
    FirstCloseRun firstCloseRun;
    CloseRunTrace closeTrace;
    float raceClock = 0.0f;
    // The limits are level 1's three laps; longer laps or more of them get longer.
    const float raceShare = std::max(1.0f, float(parameters->laps) * content::VenueLayout(content::VenueOf(ridden)).length /
                                               (kLevelOneLaps * content::Level1Layout().length));
    const float maxSeconds = raceShare * (computerPlayer ? kMaxComputerPlayerSeconds
                                          : level > 0    ? kMaxMissionSeconds
                                                         : kMaxSimulatedSeconds);

    const float startPosition = bike->trackPlace.totalTrackPosition;
    RampJumps rampJumps;
    rampJumps.Find(*game, *path);
    MovedItems movedItems;
    Timings updates, renders, managerUs, elementUs, trafficUs;
    TrafficWatch trafficWatch;
    float simulated = 0.0f;
    float topSpeed = 0.0f, speedSum = 0.0f;
    int crashes = 0, stalls = 0, trafficCrashes = 0;
    float slowFor = 0.0f, peakBendLean = 0.0f;
    bool wasCrashed = false;
    int frame = 0, restarts = 0;
    double firstFrameMs = -1.0; // from the process start to the end of the first race frame
    const auto wallStart = std::chrono::steady_clock::now();
    std::string ended = "not yet, the run stopped at its limit";
    bool reachedWin = false;
    while ((frames > 0 ? frame < frames : simulated < maxSeconds) && !reachedWin) {
        // A jack swaps bikes: rider 0's bike is read again every frame.
        if (Bike* ridden = player->GetBike())
            bike = ridden;
        for (int p = 0; p < players; ++p) {
            Character* human = manager->GetCharacter(p);
            if (Bike* ridden = human ? human->GetBike() : nullptr) {
                rider.Drive(p, *ridden, *path);
            }
        }
        auto t0 = std::chrono::steady_clock::now();
        ManagerClock::frameUs = 0.0;
        ManagerClock::frameAiUs = 0.0;
        ElementClock::frameUs = 0.0;
        TrafficClock::frameUs = 0.0;
        const int64_t searchesBefore = AStar::GetStatistics().searchesStarted;
        finite.BeginFrame(frame);
        UpdateLikeTheGame(services, dt);
        if (RestartWhenDue(*game, restartEvery, simulated, dt)) {
            // The racers are made anew for the replay.
            restarts += 1;
            trafficWatch.Forget();
            player = manager->GetCharacter(0);
            bike = player->GetBike();
            if (playerCountsAsHuman)
                RaceContext::Install(&computerRiddenPlayer);
            if (noTraffic)
                TrafficManager::Instance()->DeleteVehicles();
        }
        auto t1 = std::chrono::steady_clock::now();
        updates.ms.push_back(Ms(t1 - t0));
        managerUs.ms.push_back(ManagerClock::frameUs);
        elementUs.ms.push_back(ElementClock::frameUs);
        trafficUs.ms.push_back(TrafficClock::frameUs);
        trafficWatch.Sample();
        aiUs.ms.push_back(ManagerClock::frameAiUs);
        expansions.ms.push_back(AStar::GetStatistics().frameExpansions);
        fullSearches.ms.push_back(double(AStar::GetStatistics().searchesStarted - searchesBefore));
        if (renderWidth > 0) {
            MainProgram::Instance()->Render();
            renders.ms.push_back(Ms(std::chrono::steady_clock::now() - t1));
        }
        if (frame == 0) {
            firstFrameMs = kit::os::MillisecondsSinceProcessStart();
        }
        if (finiteCheck)
            finite.Check(*manager);
        simulated += dt;
        ++frame;
        if (!reachedWin && dynamic_cast<WinState*>(StateStack::GetTop())) {
            reachedWin = true;
            ended = bench::RaceEnd::Condition(*manager, !(computerPlayer && noHuman));
        }
        FirstRiderCratesByLap::Sample(bench::CompletedLaps(*player));
        rampJumps.Sample(*bike, *path, bench::CompletedLaps(*player));
        movedItems.Sample(*game, bench::CompletedLaps(*player));
        topSpeed = std::max(topSpeed, bike->GetSpeed());
        speedSum += bike->GetSpeed();
        const bool crashed = bike->crash.crashState != kCrashRiding;
        crashes += crashed && !wasCrashed ? 1 : 0;
        trafficCrashes += crashed && !wasCrashed && bike->crash.crashKind == Bike::kCrashKindTraffic ? 1 : 0;
        wasCrashed = crashed;
        const bool racing = dynamic_cast<RaceState*>(StateStack::GetTop()) && player->IsRiding() && !crashed;
        slowFor = racing && bike->GetSpeed() < kStallSpeed ? slowFor + dt : 0.0f;
        if (slowFor >= kStallSeconds) {
            ++stalls;
            slowFor = -1e9f; // one stall until the bike moves again
        }
        if (racing) {
            const float radius = bench::RoadRadius(*path, bike->trackPlace.lapFraction);
            if (radius >= kBendMin && radius <= kBendMax)
                peakBendLean = std::max(peakBendLean, DrawnLean(*bike));
        }
        // The computer riders' figures from the race start on.
        if (!raceStarted && dynamic_cast<RaceState*>(StateStack::GetTop())) {
            raceStarted = true;
            if (computerPlayer)
                HandOverToComputer(*player);
        }
        if (raceStarted && weapon)
            weapon->Frame(*player, dt);
        if (raceStarted) {
            raceClock += dt;
            CombatWatch::raceClock = raceClock;
            if (CombatWatch::on)
                CombatWatch::SampleCombats(*manager, dt);
            bool inHazard = false;
            for (int i = 0; i < manager->GetRiderCount(); ++i) {
                const Character* each = manager->GetCharacter(i);
                const Bike* ridden = each->GetBike();
                if (each->IsInactive() || !ridden)
                    continue;
                figures[size_t(i)].Sample(*each, *ridden, *path, PathOffset(*each), raceClock, dt);
                inHazard = inHazard || bench::InHazard(*ridden, *path);
            }
            hazardFrames += inHazard ? 1 : 0;
            SampleBand(*manager, *player, raceClock, dt, band, bandPositions, bandCrashed);
            const ClosePair close = FirstTooClose(*manager);
            const bool tooClose = bool(close);
            tooCloseFrames += tooClose ? 1 : 0;
            tooCloseRunning += tooClose && wasTooClose ? 1 : 0;
            if (traceClose)
                closeTrace.Sample(*manager, *path, raceClock);
            if (tooClose && wasTooClose) {
                firstCloseRun.Note(close, raceClock, *manager, *path);
                if (traceClose)
                    closeTrace.Keep(close);
            }
            wasTooClose = tooClose;
        }
    }
    const double wall = Ms(std::chrono::steady_clock::now() - wallStart) / 1000.0;

    BikerManager::passObserver = nullptr;
    const int completed = bench::CompletedLaps(*player);
    std::printf("frames: %d\n", frame);
    if (firstFrameMs >= 0.0)
        std::printf("first race frame: %.0f ms from the process start\n", firstFrameMs);
    if (restartEvery > 0.0f)
        std::printf("restarts: %d\n", restarts);
    std::printf("simulated seconds: %.2f (%.2f per wall second)\n", simulated,
                wall > 0 ? simulated / wall : 0.0);
    updates.Print("update");
    renders.Print("render");
    if (!renders.ms.empty()) {
        double sum = 0.0;
        for (double v : renders.ms) {
            sum += v;
        }
        std::printf("ms per drawn frame: %.3f (%d player%s)\n", sum / double(renders.ms.size()), players,
                    players == 2 ? "s, split screen" : "");
    }
    managerUs.Print("biker manager", "us per frame");
    elementUs.Print(bench::Text("elements: %zu placed,", game->GetElements().size()).c_str(), "us per frame");
    if (noTraffic) {
        std::printf("traffic: off\n");
    } else {
        const TrafficManager* traffic = TrafficManager::Instance();
        const bench::Spread figures = bench::SpreadOf(trafficUs.ms);
        std::printf(
            "traffic: %zu vehicles on %zu routes, us per frame mean %.1f, p95 %.1f; bike contacts with "
            "traffic %d, crashes into traffic %d; braking vehicles per frame %.2f, waits at the hill crest "
            "%d, kinds %s\n",
            traffic->GetVehicles().size(), traffic->GetRoutes().size(), figures.mean, figures.p95,
            TrafficVehicle::GetBikeContactCount() - contactsBefore, trafficCrashes,
            trafficWatch.frames ? trafficWatch.brakingFrames / trafficWatch.frames : 0.0, trafficWatch.crestWaits,
            TrafficWatch::Kinds().c_str());
    }
    TrafficManager::updateObserver = nullptr;
    if (passes) {
        for (const ManagerClock::PassRecord& pass : ManagerClock::records) {
            std::printf("  %s us per frame: %.1f\n", pass.name, frame ? pass.us / double(frame) : 0.0);
        }
    }
    std::printf("laps completed: %d of %d\n", completed, GameParameters::Instance()->laps);
    for (int lap = 0; lap < completed; ++lap) {
        std::printf("  lap %d: %.2f s\n", lap + 1, player->GetLapTime(lap));
    }
    if (player->IsFinished() && completed < GameParameters::Instance()->laps) {
        std::printf("  lap %d: %.2f s so far when the race ended for the player\n", completed + 1,
                    player->GetLapTime(completed));
    }
    std::printf("lap progress: %.3f laps from the grid\n",
                bike->trackPlace.totalTrackPosition - startPosition);
    std::printf("speed km/h: mean %.1f, top %.1f, now %.1f\n", frame ? speedSum / float(frame) : 0.0f,
                topSpeed, bike->GetSpeed());
    std::printf("bike: variant %d\n", bike->variant);
    std::printf("crashes: %d\n", crashes);
    ComputerWeaponUse::Print();
    FirstRiderCratesByLap::Print(GameParameters::Instance()->laps);
    rampJumps.Print(completed);
    movedItems.Print(*game);
    if (weapon)
        weapon->Print(*player);
    std::printf("stalls: %d\n", stalls);
    std::printf("peak drawn lean in %.0f-%.0f m bends: %.1f deg\n", kBendMin, kBendMax, peakBendLean);
    if (passes) {
        int refreshes = 0, draws = 0;
        for (int i = 0; i < manager->GetRiderCount(); ++i) {
            const Bike* each = manager->GetCharacter(i)->GetBike();
            refreshes += each && each->projectedShadow ? each->projectedShadow->refreshes : 0;
            draws += each && each->projectedShadow ? each->projectedShadow->draws : 0;
        }
        std::printf("shadow refreshes per frame: %.2f, textures drawn per frame: %.2f\n",
                    frame ? double(refreshes) / double(frame) : 0.0,
                    frame ? double(draws) / double(frame) : 0.0);
    }
    bool computersLapped = true;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* each = manager->GetCharacter(i);
        if (each->IsInactive()) {
            continue;
        }
        const int laps = bench::CompletedLaps(*each);
        const float progress =
            each->GetBike() ? each->GetBike()->trackPlace.totalTrackPosition - starts[size_t(i)] : 0.0f;
        std::printf("rider %d (%s): laps %d, %.3f laps from the grid\n", i,
                    each->IsHuman() ? "human" : "computer", laps, progress);
        for (int lap = 0; lap < laps; ++lap)
            std::printf("  lap %d: %.2f s\n", lap + 1, each->GetLapTime(lap));
        bench::RiderFigures& f = figures[size_t(i)];
        f.EndStretch();
        std::printf(
            "  off the road: %.2f s of %.2f s (%.1f %%), longest %.2f s, outside the hairpin %.2f s (from lap "
            "metre %.0f)\n",
            f.offRoad, f.raceTime, f.raceTime > 0.0f ? 100.0f * f.offRoad / f.raceTime : 0.0f,
            f.longestOffRoad, f.longestOffRoadOutsideHairpin, f.longestOutsideHairpinFrom);
        std::printf(
            "  resets: %d by the watchdog, %d others; crashes %d; contacts %d; largest path offset %.2f m; "
            "longest stand %.2f s\n",
            f.watchdogResets, f.otherResets, each->bikeCrashes, f.contacts, f.largestOffset, f.longestStand);
        if (IsComputer(*each) && !each->IsHuman()) {
            const bench::BandFigures& b = band[size_t(i)];
            std::printf(
                "  to the scripted rider over its laps 2 and 3: %.1f to %.1f m, within %.0f m %.1f %% of "
                "the time, longest over %.0f m behind %.1f s\n",
                b.time > 0.0f ? b.smallest : 0.0f, b.time > 0.0f ? b.largest : 0.0f, bench::kNearDistance,
                100.0f * b.NearShare(), bench::kBehindDistance, b.longestBehind);
        }
        if (IsComputer(*each) && !each->IsHuman() && laps < 1) {
            computersLapped = false;
        }
    }
    std::printf("frames with two chassis centres within %.1f m: %d (%d of them the second running)",
                bench::kCloseCentres, tooCloseFrames, tooCloseRunning);
    if (firstCloseRun.seen)
        std::printf(", the first run at %.1f s, lap metre %.0f, riders %d and %d", firstCloseRun.at,
                    firstCloseRun.lapMetre, firstCloseRun.pair.a, firstCloseRun.pair.b);
    std::printf("\n");
    closeTrace.Print();
    if (hazard)
        std::printf("frames with a bike centre in the hazard box: %d\n", hazardFrames);
    aiUs.Print("AI (planning and computer controllers)", "us per frame");
    expansions.Print("A* expansions", "per frame");
    fullSearches.Print("A* searches started", "per frame");
    if (level > 0)
        std::printf("level: %d\n", game->GetLevelNumber());
    std::printf("mode: %d (%s)\n", GameParameters::Instance()->game_mode,
                bench::ModeName(GameParameters::Instance()->game_mode));
    std::printf("ended: %s\n", ended.c_str());
    if (GameParameters::Instance()->raceType == kRaceTypeGangWar)
        std::printf("tokens: team 0 %d, team 1 %d\n", GameParameters::Instance()->scores[0],
                    GameParameters::Instance()->scores[1]);
    std::printf("final state: %s\n", StateName(StateStack::GetTop()));
    const bool won = dynamic_cast<WinState*>(StateStack::GetTop()) != nullptr;
    if (won) {
        std::printf("medal: %d\n", GameParameters::Instance()->medal);
    } else {
        std::printf("medal: none, the race did not reach the win state (%.3f laps ridden)\n",
                    bike->trackPlace.totalTrackPosition - startPosition);
    }
    std::printf("position: %d\n", player->racePosition);
    int checkResult = 0;
    for (const std::string& group : checkGroups) {
        if (group == "band") {
            checkResult = std::max(checkResult, CheckBand(*manager, band));
            continue;
        }
        if (group == "finite") {
            bench::Checks checks;
            checks.Rule("every body's position and velocity and every bike's pose stay finite",
                        !finite.Failed(), finite.Failed() ? "first bad: " + finite.FirstBad() : "none bad");
            checkResult = std::max(checkResult, checks.Finish(group));
            continue;
        }
        if (group == "combat") {
            checkResult = std::max(checkResult, CombatWatch::Check(*manager, computerPlayer, dt));
            continue;
        }
        bench::Checks checks;
        const int laps = GameParameters::Instance()->laps;
        int fewestLaps = laps, offStretches = 0;
        float slowestLap = 0.0f, longestOutside = 0.0f, longestAnywhere = 0.0f, largestShare = 0.0f;
        int longStands = 0;
        for (int i = 0; i < manager->GetRiderCount(); ++i) {
            const Character* each = manager->GetCharacter(i);
            if (each->IsInactive())
                continue;
            const bench::RiderFigures& f = figures[size_t(i)];
            fewestLaps = std::min(fewestLaps, bench::CompletedLaps(*each));
            for (int lap = 1; lap < std::min(bench::CompletedLaps(*each), 3); ++lap)
                slowestLap = std::max(slowestLap, each->GetLapTime(lap));
            longestOutside = std::max(longestOutside, f.longestOffRoadOutsideHairpin);
            longestAnywhere = std::max(longestAnywhere, f.longestOffRoad);
            offStretches += f.longestOffRoad > 0.0f ? 1 : 0;
            largestShare = std::max(largestShare, f.raceTime > 0.0f ? f.offRoad / f.raceTime : 0.0f);
            longStands += f.longStands;
        }
        checks.Rule("every rider rides the laps", fewestLaps >= laps,
                    bench::Figure("fewest %.0f", fewestLaps));
        checks.Rule(bench::Figure("laps 2 and 3 take at most %.0f s", places.maxLapTime),
                    slowestLap <= places.maxLapTime, bench::Figure("slowest %.2f s", slowestLap));
        checks.Rule("no stretch off the road over 3 s outside the hairpin",
                    longestOutside <= kMaxOffRoadStretch, bench::Figure("longest %.2f s", longestOutside));
        checks.Rule("every stretch off the road ends within 8 s", longestAnywhere <= kMaxAnyOffRoadStretch,
                    bench::Figure("longest %.2f s", longestAnywhere));
        checks.Rule("no rider off the road for over 15 % of its race", largestShare <= kMaxOffRoadShare,
                    bench::Figure("largest %.1f %%", 100.0 * largestShare));
        if (hazard)
            checks.Rule("no bike centre enters the hazard box", hazardFrames == 0,
                        bench::Figure("%.0f frames", hazardFrames));
        checks.Rule("no two chassis centres within 0.6 m in two frames running", tooCloseRunning == 0,
                    bench::Figure("%.0f frames", tooCloseRunning));
        checks.Rule("after 10 s no riding rider stays within 0.5 m of a spot for 3 s", longStands == 0,
                    bench::Figure("%.0f times", longStands));
        checkResult = std::max(checkResult, checks.Finish(group));
    }
    app.ExitApplication();
    RwUninstallFileSystem();
    if (checkResult != 0)
        return checkResult;
    // A run of a given number of frames is cut short on purpose: it succeeds once it
    // has ridden them. A whole race succeeds with a lap of the player and of every
    // computer rider.
    if (frames > 0) {
        return 0;
    }
    if (mode >= 0 || level > 0) {
        return reachedWin ? 0 : 1;
    }
    return completed > 0 && computersLapped ? 0 : 1;
}

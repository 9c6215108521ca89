// The settings files of levels 2 to 24, made from level 1's hand-written ones: each file
// the level's row changes is read into the game's own settings objects, given the
// row's values and written through the game's settings writer; level 1's other files
// (placed objects, level particles and whatever else its folders hold) go into the
// level as they are, so that a change to level 1's files reaches every level that
// rides its circuit. Level 1's road traffic stays its own (its routes' paths are in
// level 1's archive only, and the levels that ride the circuit the other way round
// would meet its lanes from the wrong side).
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/TalvernFileSystem.h"
#include "game/DifficultySettings.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/GameParameters.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/Fog.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Rain.h"
#include "render/RwGraphicsSettings.h"
#include "render/Skydome.h"
#include "render/WorldPrelightingSettings.h"
#include "riders/ai/AiRaceStrategyParameters.h"
#include "tools/content/CircuitChecks.h"
#include "tools/content/Circuits.h"
#include "tools/content/Content.h"
#include "tools/content/Placement.h"
#include "tools/content/LevelTable.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace content {

namespace {

namespace fs = std::filesystem;

// Level 1's settings folders under data/, and the level's own under the run folder.
constexpr const char* kSourceLevel = "level01";
constexpr const char* kSettingsFolders[] = {"common", "pc"};
// The files made through the settings objects, relative to a settings folder.
constexpr const char* kLevelFile = "level/level.txt";
constexpr const char* kLevelAiFile = "level/levelai.txt";
constexpr const char* kDisplayFile = "display/display.txt";
constexpr const char* kTrafficFile = "level/traffic.txt";
// Level 1's placed objects, and the files placed along its circuit that the other
// venues do without: their objects come from the placement rules (Placement.h).
constexpr const char* kObjectsFile = "objects/objects.txt";
constexpr const char* kCircuitOnesOwn[] = {"level/traffic.txt", "objects/banner.txt"};

// Level 1's particle systems carried by its placed objects (a chimney's smoke): the
// other circuits do not have those objects.
constexpr const char* kLevelParticlesFile = "objects/levelparticles.txt";
constexpr const char* kBlockBanner = "# ------------------------------------------------";
constexpr const char* kParentKey = "\"parent name\"";

// The file's blocks (each from its banner line) without those carried by a parent.
std::string WithoutParentedBlocks(const std::string& text) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find(kBlockBanner, at + 1);
        if (next == std::string::npos) {
            next = text.size();
        }
        const std::string block = text.substr(at, next - at);
        if (block.find(kParentKey) == std::string::npos) {
            kept += block;
        }
        at = next;
    }
    return kept;
}

bool IsCircuitOnesOwn(const std::string& file) {
    return std::find(std::begin(kCircuitOnesOwn), std::end(kCircuitOnesOwn), file) != std::end(kCircuitOnesOwn);
}
// Where the writer puts a file before it is packed, under the run folder (the game's
// name and the disk's).
constexpr const char* kScratchFolder = "content-scratch\\";
constexpr const char* kScratchDiskFolder = "content-scratch";

// A level's tunnels past its circuit's, unset as in level 1's file; the grid's place.
constexpr float kUnusedTunnelStart = 1.0f, kUnusedTunnelEnd = -1.0f;
constexpr float kStartLineBehindDistance = 16.0f;

float Channel(uint8_t value) { return float(value) / 255.0f; }

// The goals of the row's tier of its mode, the times at its venue's pace.
void ApplyGoals(const LevelRow& row, LevelSettings& level) {
    switch (row.mode) {
    case kGameModeRace: {
        const RaceGoals& g = kRaceGoals[row.tier];
        level.silverPosition = g.silverPosition;
        level.silverMinDistFromLeader = g.silverMinDistFromLeader;
        level.goldPosition = g.goldPosition;
        level.goldBestLapTime = VenueGoalTime(row.venue, g.goldBestLapTime);
        break;
    }
    case kGameModeGangWar: {
        const GangWarGoals& g = kGangWarGoals[row.tier];
        level.totalTokens = g.totalTokens;
        level.goldMaxTokensEnemy = g.goldMaxTokensEnemy;
        break;
    }
    case kGameModeTimeAttack: {
        const TimeAttackGoals& g = kTimeAttackGoals[row.tier];
        level.silverLapTime = VenueGoalTime(row.venue, g.silverLapTime);
        level.silverTotalTime = VenueGoalTime(row.venue, g.silverTotalTime);
        level.goldLapTime = VenueGoalTime(row.venue, g.goldLapTime);
        level.goldTotalTime = VenueGoalTime(row.venue, g.goldTotalTime);
        break;
    }
    case kGameModeJackBike: {
        const JackBikeGoals& g = kJackBikeGoals[row.tier];
        level.silverLap = g.silverLap;
        level.goldLap = g.goldLap;
        level.rabbitInitialLead = g.rabbitInitialLead;
        level.rabbitMaxDistance = g.rabbitMaxDistance;
        break;
    }
    case kGameModeTimedAssault: {
        const TimedAssaultGoals& g = kTimedAssaultGoals[row.tier];
        level.silverEnemiesKilled = g.silverEnemiesKilled;
        level.silverGoalTime = g.silverGoalTime;
        level.goldEnemiesKilled = g.goldEnemiesKilled;
        level.goldGoalTime = g.goldGoalTime;
        break;
    }
    case kGameModeDropOut: {
        const DropOutGoals& g = kDropOutGoals[row.tier];
        level.silverRemainingNum = g.silverRemainingNum;
        level.goldRemainingNum = g.goldRemainingNum;
        level.goldLapNum = g.goldLapNum;
        level.dropOutGoldLapTime = VenueGoalTime(row.venue, g.goldLapTime);
        break;
    }
    case kGameModeSurvival: {
        const SurvivalGoals& g = kSurvivalGoals[row.tier];
        level.checkpointsForGold = g.checkpointsForGold;
        level.checkpointsForSilver = g.checkpointsForSilver;
        break;
    }
    default:
        break;
    }
}

void ApplyRow(const LevelRow& row, LevelSettings& level) {
    level.raining = LookOf(row.light).raining;
    for (int slot = 1; slot < kNpcSlots; ++slot) {
        level.npcBike[slot] = row.npcBike[slot];
        level.npcChar[slot] = row.npcChar[slot];
    }
    level.bikeToJackIndex = row.bikeToJack;
    ApplyGoals(row, level);
}

Color HorizonColour(const kit::gfx::Rgba& horizon, float alpha) {
    return Color::FromRGBA(Channel(horizon.r), Channel(horizon.g), Channel(horizon.b), alpha);
}

void ApplyLook(const kit::gfx::Rgba& horizon, Fog& fog) { fog.color = HorizonColour(horizon, 1.0f); }

// Reads level 1's file into the cast, lets `change` put the row's values in, writes the
// cast through the settings writer and returns the written bytes as the level's entry.
template <typename Change>
bool RewriteFile(Cast& cast, const std::string& source, const std::string& entryFolder, const char* file,
                 Change change, std::vector<packer::Entry>& entries) {
    const fs::path sourcePath = fs::path(source) / file;
    const std::string folder = sourcePath.parent_path().string() + "/";
    const std::string name = sourcePath.filename().string();
    if (!LoadSettings(&cast, folder.c_str(), name.c_str(), false)) {
        std::fprintf(stderr, "vostek-content: cannot read %s\n", sourcePath.c_str());
        return false;
    }
    change();
    if (!SaveSettings(&cast, kScratchFolder, name.c_str(), false)) {
        std::fprintf(stderr, "vostek-content: cannot write the level's %s\n", name.c_str());
        return false;
    }
    const fs::path scratch = fs::path(kScratchDiskFolder) / name;
    packer::Entry entry;
    entry.name = packer::EntryName(entryFolder, file);
    {
        std::ifstream in(scratch, std::ios::binary);
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    fs::remove(scratch, error);
    entries.push_back(std::move(entry));
    return true;
}

// Lap metres of the layout as lap fractions of the game's own track path on the
// level's edges (its lap runs shorter than the layout's centre line, and the other way
// round on the reversed levels).
class LapFractions {
public:
    explicit LapFractions(int level) : layout(VenueLayout(VenueOf(level))) {
        FileSystem* files = FileSystem::Instance();
        GameParameters* parameters = GameParameters::Instance();
        const int activeTrack = parameters->activeTrack;
        parameters->activeTrack = level; // the path's direction sign
        path = std::make_unique<TrackPath>();
        parameters->activeTrack = activeTrack;
        files->SetPath("<CLP>", (std::string(kCommonFolder) + "/" + LevelFolderName(level)).c_str());
        // The splines load through the game's file streams.
        RwInstallFileSystem();
        loaded = path->Init("<CLP>\\objects\\");
        RwUninstallFileSystem();
        files->RemovePath("<CLP>");
        reversed = path->GetDirectionSign() < 0;
        if (!loaded) {
            std::fprintf(stderr, "vostek-content: level %d: its track path does not load\n", level);
        }
    }
    bool Loaded() const { return loaded; }
    float At(float metre) const { return path->FindDistance(layout.At(metre, 0), -1, false); }
    // The spans as fractions, ascending.
    std::vector<TrackPath::RespawnArea> Of(const std::vector<LapSpan>& spans) const {
        std::vector<TrackPath::RespawnArea> fractions;
        for (const LapSpan& span : spans) {
            const float a = At(span.start), b = At(span.end);
            fractions.push_back(reversed ? TrackPath::RespawnArea{b, a} : TrackPath::RespawnArea{a, b});
        }
        if (reversed) {
            std::reverse(fractions.begin(), fractions.end());
        }
        return fractions;
    }

private:
    const TrackLayout& layout;
    std::unique_ptr<TrackPath> path;
    bool loaded = false, reversed = false;
};

// The circuit's own tunnels and invalid respawn areas, for the levels of venues 2 to 8
// (level 1's files hold circuit 1's).
bool ApplyCircuit(int level, LevelSettings& settings, TrackPath& path) {
    const LapFractions fractions(level);
    if (!fractions.Loaded()) {
        return false;
    }
    const TrackLayout& layout = VenueLayout(VenueOf(level));
    const std::vector<TrackPath::RespawnArea> tunnels = fractions.Of(layout.tunnels);
    for (size_t i = 0; i < size_t(LevelSettings::kTunnels); ++i) {
        const bool used = i < tunnels.size();
        settings.tunnelStart[i] = used ? tunnels[i].start : kUnusedTunnelStart;
        settings.tunnelEnd[i] = used ? tunnels[i].end : kUnusedTunnelEnd;
    }
    path.GetInvalidRespawnAreas() = fractions.Of(InvalidRespawnAreas(layout));
    settings.startLineBehindDistance = kStartLineBehindDistance;
    return true;
}

bool LevelFileEntry(const LevelRow& row, const std::string& source, const std::string& entryFolder,
                    std::vector<packer::Entry>& entries) {
    auto level = std::make_unique<LevelSettings>();
    auto path = std::make_unique<TrackPath>();
    Cast cast;
    cast.Add(level.get(), "Level Settings");
    cast.Add(Track::Instance(), "Track");
    cast.Add(path.get(), "Track Path");
    bool circuitOk = true;
    const bool ok = RewriteFile(
        cast, source, entryFolder, kLevelFile,
        [&] {
            ApplyRow(row, *level);
            if (row.venue != 1) {
                circuitOk = ApplyCircuit(row.level, *level, *path);
            }
        },
        entries);
    Track::Instance()->Destroy();
    return ok && circuitOk;
}

bool LevelAiFileEntry(const LevelRow& row, const std::string& source, const std::string& entryFolder,
                      std::vector<packer::Entry>& entries) {
    auto difficulty = std::make_unique<DifficultySettings>();
    auto strategy = std::make_unique<AiRaceStrategyParameters>();
    Cast cast;
    cast.Add(&difficulty->track, "AI Track Settings");
    cast.Add(strategy.get(), "AI Race Strategy Parameters");
    return RewriteFile(
        cast, source, entryFolder, kLevelAiFile,
        [&] {
            if (row.mode == kGameModeSurvival) {
                difficulty->track.gangwarTimerSpeed = VenueGoalSpeed(row.venue, kSurvivalGoals[row.tier].timerSpeed);
            }
        },
        entries);
}

// The sky object loads its model: level 1's, from level 1's archive in the run folder.
std::unique_ptr<Skydome> MakeSky() {
    FileSystem* files = FileSystem::Instance();
    const std::string level = std::string(kProjectFolder) + "/" + LevelFolderName(1);
    const std::string archive = level + "/" + LevelFolderName(1) + ".dat";
    files->SetPath("<LP>", level.c_str());
    files->SetPath("<TP>", kTextureSetFolder);
    files->AddDataFile(archive.c_str(), true);
    auto sky = std::make_unique<Skydome>();
    files->RemoveDataFile(archive.c_str());
    files->RemovePath("<TP>");
    files->RemovePath("<LP>");
    return sky;
}

bool DisplayFileEntry(const LevelRow& row, const std::string& source, const std::string& entryFolder,
                      std::vector<packer::Entry>& entries) {
    const LightLook& look = LookOf(row.light);
    const kit::gfx::Rgba horizon = CircuitHorizon(row.venue, look.horizon);
    RwGraphicsSettings clip;
    WorldPrelightingSettings prelighting;
    Fog fog, fogMultiplayer;
    std::unique_ptr<Skydome> sky = MakeSky();
    auto rain = std::make_unique<Rain>();
    auto rain2 = std::make_unique<Rain>();
    Cast cast;
    cast.Add(&clip, "RenderWare");
    cast.Add(&prelighting, "World Prelighting");
    cast.Add(&fog, "Fog");
    cast.Add(&fogMultiplayer, "Fog Multiplayer");
    cast.Add(sky.get(), "Skydome");
    cast.Add(rain.get(), "Rain");
    cast.Add(rain2.get(), "Rain 2");
    cast.Add(FullscreenEffectsParams::Instance(), "Fullscreen Effects");
    return RewriteFile(
        cast, source, entryFolder, kDisplayFile,
        [&] {
            ApplyLook(horizon, fog);
            ApplyLook(horizon, fogMultiplayer);
            ApplyLook(horizon, sky->GetFog());
            if (row.venue != 1) {
                // The two-player fog keeps level 1's share of the one-player distance.
                const float distance = LookOfCircuit(row.venue).fogDistance;
                fogMultiplayer.distance *= distance / fog.distance;
                fog.distance = distance;
            }
            prelighting.contrast = Vector3(look.worldTint[0], look.worldTint[1], look.worldTint[2]);
            // The rain's pulsing fog is the haze of the horizon, as thick as level 1's.
            for (Rain* each : {rain.get(), rain2.get()}) {
                each->fogColor = HorizonColour(horizon, each->fogColor.a);
            }
        },
        entries);
}

// Level 1's file as it is.
bool CopiedEntry(const fs::path& path, const std::string& entryFolder, const std::string& file,
                 std::vector<packer::Entry>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vostek-content: cannot read %s\n", path.c_str());
        return false;
    }
    packer::Entry entry;
    entry.name = packer::EntryName(entryFolder, file);
    entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entries.push_back(std::move(entry));
    return true;
}

} // namespace

bool LevelSettingsEntries(int level, const std::string& outputFolder, const std::string& dataFolder,
                          std::vector<packer::Entry>& entries) {
    const LevelRow* row = LevelRowOf(level);
    if (!row) {
        std::fprintf(stderr, "vostek-content: level %d has no row in the level table\n", level);
        return false;
    }
    // The settings writer writes inside the run folder only, by relative names.
    std::error_code error;
    const fs::path data = fs::absolute(dataFolder, error);
    const fs::path previous = fs::current_path(error);
    fs::current_path(outputFolder, error);
    if (error) {
        std::fprintf(stderr, "vostek-content: cannot enter %s\n", outputFolder.c_str());
        return false;
    }
    FileSystem::Instance()->SetWriteRoot(fs::current_path(error).string());
    fs::create_directories(kScratchDiskFolder, error);
    bool ok = true;
    for (const char* top : kSettingsFolders) {
        const fs::path source = data / top / kSourceLevel / "settings";
        const std::string entryFolder =
            std::string("data/") + top + "/" + LevelFolderName(level) + "/settings";
        if (!fs::is_directory(source, error)) {
            std::fprintf(stderr, "vostek-content: no folder %s\n", source.c_str());
            ok = false;
            continue;
        }
        for (const auto& item : fs::recursive_directory_iterator(source)) {
            if (!item.is_regular_file()) {
                continue;
            }
            const std::string file = fs::relative(item.path(), source).generic_string();
            if (file == kLevelFile) {
                ok = LevelFileEntry(*row, source.string(), entryFolder, entries) && ok;
            } else if (file == kLevelAiFile) {
                ok = LevelAiFileEntry(*row, source.string(), entryFolder, entries) && ok;
            } else if (file == kDisplayFile) {
                ok = DisplayFileEntry(*row, source.string(), entryFolder, entries) && ok;
            } else if (file == kTrafficFile) {
                continue;
            } else if (row->venue != 1 && file == kObjectsFile) {
                entries.push_back({packer::EntryName(entryFolder, file), {}});
                const std::string text = PlacedObjectsFile(VenueLayout(row->venue));
                entries.back().bytes.assign(text.begin(), text.end());
            } else if (row->venue != 1 && IsCircuitOnesOwn(file)) {
                continue;
            } else if (row->venue != 1 && file == kLevelParticlesFile) {
                std::ifstream in(item.path(), std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                const std::string kept = WithoutParentedBlocks(text);
                entries.push_back({packer::EntryName(entryFolder, file), {kept.begin(), kept.end()}});
            } else {
                ok = CopiedEntry(item.path(), entryFolder, file, entries) && ok;
            }
        }
    }
    fs::remove(kScratchDiskFolder, error);
    fs::current_path(previous, error);
    return ok;
}

} // namespace content

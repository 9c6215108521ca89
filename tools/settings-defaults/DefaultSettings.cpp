/*
 * Writes settings files from the values the settings objects hold when constructed, plus a few
 * tuned ones. WriteDefaultSettings saves the groups through the game's own settings writer, then
 * edits the text of two results: tuned keys go into the global file and the remote editor's block
 * into misc.txt. WriteSampleContent fills in missions, tracks and a level for the sample game.
 * Both take a folder that must end in a separator, because paths are made by plain joining, and
 * both carry on after a failure and return false at the end.
 */
#include "tools/settings-defaults/DefaultSettings.h"

#include "core/Cast.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "editor/RemoteEditor.h"
#include "game/DifficultySettings.h"
#include "game/GameMissions.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/TrackSettings.h"
#include "render/RwGraphicsSettings.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AiRaceStrategyParameters.h"

#include <algorithm>
#include <memory>

namespace defaults {

namespace {
constexpr float kSampleLevelCentrifugalForce = 200.0f;
}

const char* const kMiscFile = "settings\\global\\misc.txt";

// The order matters: WriteDefaultSettings takes entry 0 for tuning and entries 4 and 5 to create
// the menu folders.
const char* const kDefaultFiles[6] = {"settings\\global\\global.txt",
                                      "settings\\global\\aiglobal.txt",
                                      "settings\\global\\weapons.txt",
                                      "level01\\settings\\level\\levelai.txt",
                                      "Menu\\settings\\misc\\misc.txt",
                                      "Menu\\settings\\display\\display.txt"};

// A hit pushes the victim's bike: a punch (1.3 m of strike) moves a 245 kg chassis by
// about 1 m/s, a little upwards; strikes at the rider's height sound as punches.
const TunedKey kTunedKeys[8] = {
    {"settings\\global\\global.txt", "impulse hit strength", "190",
     "0 would leave a hit bike unpushed: a 1.3 m punch moves a 245 kg chassis by about 1 m/s"},
    {"settings\\global\\global.txt", "up component", "0.1", "a small upward share of the push"},
    {"settings\\global\\global.txt", "body height", "0.8",
     "about the seat's height in the bike's axes: blows above it hit the rider and sound as punches"},
    // Computer riders' combat: at 0 every combat ends in the frame it starts and attacks
    // follow each other without a pause.
    {"settings\\global\\global.txt", "max combat distance metres", "40",
     "a combat ends once the riders are more than 40 m (times the aggression) apart on the track"},
    {"settings\\global\\global.txt", "average time between hits", "2.5",
     "a computer rider's attacks come about 2.5 s apart"},
    {"settings\\global\\global.txt", "hit interval spread", "1",
     "the pause between attacks spreads over 2 to 3 s"},
    {"settings\\global\\global.txt", "min combat mode speed KPH", "30",
     "no combat starts or goes on below 30 km/h"},
    {"settings\\global\\global.txt", "min time between combat with same character", "10",
     "after a combat the computer rider leaves its opponent alone for 10 s"},
};

// Replaces the value of each tuned key that belongs to this file; the file name must match the
// table's spelling exactly, backslashes included. A line reading "up component" 0.5 becomes "up
// component" 0.1. Keys not found are added to missing, one per line, unless that pointer is null.
std::string ApplyTunedKeys(const std::string& file, std::string text, std::string* missing) {
    for (const TunedKey& tuned : kTunedKeys) {
        if (file != tuned.file)
            continue;
        // The search includes both quotes and the space after them, so a longer key that merely
        // contains this one does not match.
        const std::string quoted = std::string("\"") + tuned.key + "\" ";
        const size_t at = text.find(quoted);
        if (at == std::string::npos) {
            if (missing)
                *missing += std::string(tuned.key) + "\n";
            continue;
        }
        const size_t valueStart = at + quoted.size();
        const size_t lineEnd = text.find('\n', valueStart);
        // Everything from the value up to the line break is replaced and the break itself is kept.
        // The last line may have none, in which case the text's end is used.
        text.replace(valueStart, (lineEnd == std::string::npos ? text.size() : lineEnd) - valueStart,
                     tuned.value);
    }
    return text;
}

namespace {

// The same name is given to the writer and used to look for the block's header, so the two cannot
// drift apart.
constexpr const char* kRemoteEditorName = "Remote Editor";
// Has to match the line the settings writer puts before each block, because WithRemoteEditorBlock
// finds the start and end of a block by it.
constexpr const char* kBlockHeader = "# ------------------------------------------------ ";
constexpr const char* kScratchFile = "remote-editor.tmp";

// Gives an empty string for a file that cannot be opened as well as for an empty one, so callers
// cannot tell these apart.
std::string ReadWhole(const std::string& path) {
    FileSystem* files = FileSystem::Instance();
    File* in = files->OpenReadBinary(path.c_str(), false);
    if (!in)
        return {};
    // A negative length is raised to 0 first, as it would turn into a huge size when converted.
    std::string text(size_t(std::max(0, in->Length())), '\0');
    const int got = text.empty() ? 0 : in->Read(text.data(), int(text.size()));
    files->Close(in);
    // Cuts the string down to what was really read, and to nothing when the read reports an error.
    text.resize(size_t(std::max(0, got)));
    return text;
}

bool WriteWhole(const std::string& path, const std::string& text) {
    FileSystem* files = FileSystem::Instance();
    File* out = files->OpenWriteBinary(path.c_str(), false);
    if (!out)
        return false;
    const bool written = out->Write(text.data(), int(text.size())) == int(text.size());
    // Close comes first in the condition so that the file is closed even after a short write. A
    // failed close counts as a failed write.
    return files->Close(out) && written;
}

// The settings writer's text of the remote editor's block alone.
std::string RemoteEditorBlock(const std::string& folder) {
    // Saves the block to a scratch file with the real writer and reads it back, so its layout is
    // the writer's own. The scratch file is removed again. An empty result means failure.
    Cast cast;
    cast.Add(RemoteEditor::Instance(), kRemoteEditorName);
    if (!SaveSettings(&cast, folder.c_str(), kScratchFile, false))
        return {};
    const std::string block = ReadWhole(folder + kScratchFile);
    FileSystem::Instance()->RemoveFile((folder + kScratchFile).c_str());
    return block;
}

// Puts the tuned keys into a file the writer has just written.
bool TuneWrittenFile(const std::string& commonFolder, const char* file) {
    const std::string path = commonFolder + file;
    std::string text = ReadWhole(path);
    if (text.empty())
        return false;
    std::string missing;
    text = ApplyTunedKeys(file, text, &missing);
    // A missing key leaves the file as the writer made it and reports failure, so a renamed
    // setting is noticed instead of silently losing its tuned value.
    return missing.empty() && WriteWhole(path, text);
}

} // namespace

// Returns misc with the block put in place of an existing one, or added at the end if there is
// none. Other blocks keep their text and order.
std::string WithRemoteEditorBlock(const std::string& misc, const std::string& block) {
    const std::string header = std::string(kBlockHeader) + kRemoteEditorName + "\n";
    std::string text = misc;
    const size_t start = text.find(header);
    if (start != std::string::npos) {
        // The search starts after the block's own header, or it would find that one again. With no
        // later header the block runs to the end of the text.
        const size_t next = text.find(kBlockHeader, start + header.size());
        text.replace(start, (next == std::string::npos ? text.size() : next) - start, block);
        return text;
    }
    // The header must begin on a line of its own, so an unfinished last line is ended first.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + block;
}

// Each group has its own block, so a cast, which is given plain pointers here, goes out of scope
// before the objects it refers to.
bool WriteDefaultSettings(const std::string& commonFolder) {
    auto gameSettings = std::make_unique<GameSettings>();
    auto gameSettings2 = std::make_unique<GameSettings2>();
    auto difficulty = std::make_unique<DifficultySettings>();
    bool ok = true;
    {
        Cast global;
        global.Add(gameSettings.get(), "Game Settings");
        global.Add(gameSettings2.get(), "Game Settings 2");
        // The call stands before "&& ok", so it runs even when an earlier step failed; the other
        // way round, one failure would skip all later files.
        ok = SaveSettings(&global, (commonFolder + "settings\\global\\").c_str(), "global.txt", false) && ok;
        // Tuning edits the text just saved, so it has to come after the save.
        ok = TuneWrittenFile(commonFolder, kDefaultFiles[0]) && ok;
    }
    {
        Cast aiGlobal;
        aiGlobal.Add(difficulty.get(), "AI Game Settings");
        ok = SaveSettings(&aiGlobal, (commonFolder + "settings\\global\\").c_str(), "aiglobal.txt", false) &&
             ok;
    }
    {
        auto weapons = std::make_unique<WeaponSettings>();
        Cast weaponsCast;
        weaponsCast.Add(weapons.get(), "Weapons");
        ok =
            SaveSettings(&weaponsCast, (commonFolder + "settings\\global\\").c_str(), "weapons.txt", false) &&
            ok;
    }
    {
        // The sample circuit's bend limit for the computer riders, tuned: at the
        // constructor's 350 they ran wide in the bend after the first straight.
        difficulty->track.maxCentrifugalForce = kSampleLevelCentrifugalForce;
        auto raceStrategy = std::make_unique<AiRaceStrategyParameters>();
        Cast levelAi;
        // The track settings are part of the difficulty object already saved to aiglobal.txt, so
        // the lower limit is set only after that file is written.
        levelAi.Add(&difficulty->track, "AI Track Settings");
        levelAi.Add(raceStrategy.get(), "AI Race Strategy Parameters");
        ok = SaveSettings(&levelAi, (commonFolder + "level01\\settings\\level\\").c_str(), "levelai.txt",
                          false) &&
             ok;
    }
    {
        // The menus' casts "misc" and "display": the remote editor and the camera's view.
        FileSystem::Instance()->CreateFolderFor((commonFolder + kDefaultFiles[4]).c_str());
        // The menu folders are created before the two saves that put files into them.
        FileSystem::Instance()->CreateFolderFor((commonFolder + kDefaultFiles[5]).c_str());
        Cast menuMisc;
        menuMisc.Add(RemoteEditor::Instance(), kRemoteEditorName);
        ok = SaveSettings(&menuMisc, (commonFolder + "Menu\\settings\\misc\\").c_str(), "misc.txt", false) && ok;
        auto view = std::make_unique<RwGraphicsSettings>();
        Cast menuDisplay;
        menuDisplay.Add(view.get(), "RenderWare");
        ok = SaveSettings(&menuDisplay, (commonFolder + "Menu\\settings\\display\\").c_str(), "display.txt",
                          false) &&
             ok;
    }
    {
        const std::string block = RemoteEditorBlock(commonFolder + "settings\\global\\");
        const std::string misc = commonFolder + kMiscFile;
        // An empty block stops the chain before anything is written, leaving misc.txt untouched.
        // If misc.txt does not exist, the new file holds this block alone.
        ok = !block.empty() && WriteWhole(misc, WithRemoteEditorBlock(ReadWhole(misc), block)) && ok;
    }
    return ok;
}

// Entries with index 0 keep the values their constructors gave them; missions, multiplayer tracks
// and rider slots are filled from 1.
bool WriteSampleContent(const std::string& commonFolder) {
    auto missions = std::make_unique<GameMissions>();
    auto tracks = std::make_unique<TrackSettings>();
    // Missions 2 to 24 cycle through the other types, starting with the gang battle.
    const int types[] = {0, 2, 3, 4, 5, 6, 1};
    for (int m = 1; m < GameMissions::kMissions; ++m) {
        missions->missionTrack[m] = m;
        // Mission 2 takes types[0], mission 8 takes types[6], and mission 9 starts over. Mission 1
        // is handled apart because (1 - 2) % 7 is -1, which would index before the array.
        missions->missionType[m] = m == 1 ? 1 : types[(m - 2) % 7];
        // Each mission unlocks the next one, and the last gets 0 because there is none after it.
        missions->unlockTable[m][0] = m + 1 < GameMissions::kMissions ? m + 1 : 0;
        tracks->tracks[m].raceNumLaps = 3;
        tracks->tracks[m].gangwarNumCheckPoints = 5;
    }
    for (int k = 1; k < GameMissions::kMpTracks; ++k) {
        missions->mpTrackType[k] = k % 2; // race on odd tracks, gang battle on even
        missions->mpTrackDirection[k] = 0;
    }
    auto level = std::make_unique<LevelSettings>();
    // No computer riders until they exist: every slot holds "no bike" and "no rider".
    for (int slot = 1; slot < LevelSettings::kNpcSlots; ++slot) {
        // Both values are written for each slot, so no slot is left with a bike but no rider or
        // the reverse.
        level->npcBike[slot] = LevelSettings::kNoBike;
        level->npcChar[slot] = LevelSettings::kNoRider;
    }
    level->startLineBehindDistance = 16.0f;
    level->goldPosition = 1;
    level->silverPosition = 3;
    level->goldBestLapTime = -1.0f;
    level->bikeInitialPosition = Vector3(0.0f, 0.0f, 0.0f); // the start line of the sample track
    bool ok = true;
    {
        Cast cast;
        cast.Add(missions.get(), "Game Missions");
        cast.Add(tracks.get(), "track Settings");
        // Missions and tracks share one file, as two blocks in the order they were added to the
        // cast.
        ok = SaveSettings(&cast, (commonFolder + "settings\\global\\").c_str(), "tracks.txt", false) && ok;
    }
    {
        Cast cast;
        cast.Add(level.get(), "Level Settings");
        ok = SaveSettings(&cast, (commonFolder + "level01\\settings\\level\\").c_str(), "level.txt", false) &&
             ok;
    }
    return ok;
}

} // namespace defaults

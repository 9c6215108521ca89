// The sound event settings: "<CP>\settings\global\sfx.txt" with the global, voice-over
// and menu lists, and "<CLP>\settings\level\levelsfx.txt" per level. The lists are the
// game's own (CreateAudioEventLists, the menu names, LoadLevelEvents over the level's
// "events.txt"), written by the game's settings writer in the layout of a saved cast,
// and every event names a wave that its dictionary holds.
#include "tools/content/Content.h"
#include "tools/content/SoundNames.h"

#include "core/AsciiSerializer.h"
#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/CastManager.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "kit/audio/wave.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace content {
namespace {

std::set<std::string> WaveNamesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kit::audio::WaveDictionary dictionary;
    std::set<std::string> names;
    if (kit::audio::ReadWaveDictionary(std::span<const uint8_t>(bytes), dictionary, nullptr)) {
        for (const auto& wave : dictionary.waves) {
            names.insert(wave->name);
        }
    }
    return names;
}

// Gives every event of the list its wave and the parameters that suit it; false when
// a wave is missing from the dictionary.
bool Tune(AudioEventList& list, const std::set<std::string>& waves, const char* what) {
    bool ok = true;
    for (const auto& [name, unused] : list.GetEvents()) {
        AudioEvent* event = list.GetEvent(name.c_str());
        event->waveName = WaveForEvent(name);
        if (!waves.count(event->waveName)) {
            std::fprintf(stderr, "vostek-content: %s: event \"%s\" has no wave \"%s\"\n", what, name.c_str(),
                         event->waveName.c_str());
            ok = false;
        }
        event->isLooping = IsLoopWave(event->waveName);
        event->soundGroup = SoundGroupForEvent(name);
        event->minDistance = 1;
        event->maxDistance = event->soundGroup == 4 ? 80.0f : 40.0f;
        event->priority = event->soundGroup == 2 || event->soundGroup == 3 ? 0.9f : 0.5f;
    }
    return ok;
}

// The layout of a saved cast: per member a comment line, the start line and the object.
bool WriteSettings(const std::string& path,
                   const std::vector<std::pair<const char*, AudioEventList*>>& members) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    StdFile file;
    if (!file.Open(path.c_str(), "w")) {
        std::fprintf(stderr, "vostek-content: cannot write %s\n", path.c_str());
        return false;
    }
    {
        AsciiSerializer writer(&file, true);
        for (const auto& [name, list] : members) {
            file.Printf("# ------------------------------------------------ %s\n", name);
            file.Printf("OBJECT START\n");
            writer.SerializeObject(name, list);
        }
    }
    if (!file.Close()) {
        std::fprintf(stderr, "vostek-content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool GenerateSoundEvents(const std::string& outputFolder) {
    const std::string sfx = outputFolder + "/" + kProjectFolder + "/SFX/";
    RwAudio* audio = RwAudio::Instance();
    audio->Clear();
    CastManager::Instance()->CreateCast("sfx");
    CastManager::Instance()->CreateCast("levelsfx");
    CreateAudioEventLists();
    AudioEventList* global = audio->GetEventList(0);
    AudioEventList* voiceOver = audio->GetEventList(2);
    AudioEventList menu;
    for (const char* name : audio_events::kMenuEvents) {
        menu.AddEvent(name, nullptr);
    }
    bool ok = Tune(*global, WaveNamesIn(sfx + "globalsfx.rws"), "globalsfx.rws");
    for (int take = 1; take <= 3; ++take) {
        std::string file = std::string(kLanguage) + "/vox" + std::to_string(take) + ".rws";
        ok = Tune(*voiceOver, WaveNamesIn(sfx + file), file.c_str()) && ok;
    }
    ok = Tune(menu, WaveNamesIn(sfx + "menusfx.rws"), "menusfx.rws") && ok;
    ok = WriteSettings(outputFolder + "/" + kCommonFolder + "/settings/global/sfx.txt",
                       {{"Global Sound Effects", global},
                        {"Voiceover Sound Effects", voiceOver},
                        {"Menu Sound Effects", &menu}}) &&
         ok;

    FileSystem* files = FileSystem::Instance();
    for (int level : LevelNumbers()) {
        std::string folder = LevelFolderName(level);
        std::string projectLevel = outputFolder + "/" + kProjectFolder + "/" + folder + "/";
        files->SetPath("<LP>", projectLevel.c_str());
        AudioEventList levelList;
        LoadLevelEvents(&levelList);
        files->RemovePath("<LP>");
        ok = Tune(levelList, WaveNamesIn(projectLevel + "SFX/levelsfx.rws"),
                  (folder + " levelsfx.rws").c_str()) &&
             ok;
        ok = WriteSettings(outputFolder + "/" + kCommonFolder + "/" + folder + "/settings/level/levelsfx.txt",
                           {{"Level Sound Effects", &levelList}}) &&
             ok;
    }
    audio->Clear();
    CastManager::Instance()->Clear();
    return ok;
}

} // namespace content

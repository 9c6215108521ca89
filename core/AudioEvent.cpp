// Sound events, their lists, the built-in events and the level's events file.
#include "core/AudioEvent.h"

#include "core/AsciiSerializer.h"
#include "core/AudioEventNames.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "core/Serializer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The position in this list is the stored number: 0 is Music, 1 is SFX, the default of a new
// event. Moving an entry would change the meaning of saved settings.
constexpr const char* kSoundGroupCombo =
    "combobox [Music][SFX][Voice][Menu][Bikes][AI Bikes][Level SFX][Synth SFX]";
constexpr int kLevelEventsLine = 198;

// Linear search by exact name. When two waves share a name the first one wins, and -1 means that
// no wave has it.
int FindWave(const std::string& name) {
    RwAudio* audio = RwAudio::Instance();
    int count = audio->GetWaveCount();
    for (int i = 0; i < count; ++i) {
        if (audio->GetWave(i)->name == name) {
            return i;
        }
    }
    return -1;
}

// Looks before creating, because CreateCast deletes a cast already under that name along with its
// member records. CreateAudioEventLists asks for "sfx" twice; creating it blindly the second time
// would drop the global list from it.
Cast* CastNamed(const char* name) {
    CastManager* casts = CastManager::Instance();
    Cast* cast = casts->GetCast(name);
    return cast ? cast : casts->CreateCast(name);
}

} // namespace

// [SECTION] AudioEvent

void AudioEvent::Serialize(Serializer& serializer, const char* name) {
    RwAudio* audio = RwAudio::Instance();
    // The name is what lasts and the index is only a place in the current catalogue, so the index
    // is found anew before it is written.
    waveIndex = FindWave(waveName);
    serializer.BeginSection("AudioEvent", name);
    serializer.Hint("hide", "");
    serializer.SerializeString("wave name", waveName);
    // Both numbers are the index plus 1, so 0 stands for no wave. They go out equal and the combo
    // box edits only the second. With index 4 both are 5; picking entry 8 brings back 5 and 8,
    // which differ, so the index becomes 7.
    int waveTemp = waveIndex + 1;
    serializer.Hint("hide", "");
    serializer.SerializeInt("wavetemp", waveTemp);
    int wave = waveIndex + 1;
    audio->GetWaveCount(); // builds the combo-box text
    serializer.Hint(audio->GetWaveComboText().c_str(), "");
    serializer.SerializeInt("wave", wave);
    serializer.SerializeBool("is looping", isLooping);
    serializer.SerializeFloat("volume", volume);
    serializer.SerializeFloat("volume variation", volumeVariation);
    serializer.SerializeFloat("pitch", pitch);
    serializer.SerializeFloat("pitch variation", pitchVariation);
    serializer.SerializeFloat("priority", priority);
    serializer.SerializeFloat("minDistance", minDistance);
    serializer.SerializeFloat("maxDistance", maxDistance);
    serializer.Hint(kSoundGroupCombo, "");
    serializer.SerializeInt("soundGroup", soundGroup);
    serializer.EndSection();

    // The limits are applied after the fields have passed through, so they correct what was just
    // read, while a write stores the values as they stood before.
    priority = std::clamp(priority, 0.0f, 1.0f);
    // The negated test also catches NaN, which fails every comparison. The default minDistance of
    // 0 becomes 1 here.
    if (!(minDistance > 1.0f)) {
        minDistance = 1.0f;
    }
    if (!(maxDistance > 1.0f)) {
        maxDistance = 1.0f;
    }
    if (serializer.IsReading()) {
        // An unchanged combo box leaves the wave to its name; a changed one picks it.
        waveIndex = wave == waveTemp ? FindWave(waveName) : wave - 1;
        // Covers a name that is not in the catalogue as well as a number outside it. Both end as
        // index -1 with an empty name, so the two fields agree.
        if (waveIndex < 0 || waveIndex >= audio->GetWaveCount()) {
            waveIndex = -1;
        }
        waveName = waveIndex >= 0 ? audio->GetWave(waveIndex)->name : std::string();
    }
}

// [SECTION] AudioEventList

namespace {

// A file cut short lacks the events after the cut: that is the file's fault, not a
// program that knows other events.
void ReportMissingEvents(const AsciiSerializer& reader) {
    if (reader.IsTruncated()) {
        DebugMessageBox("ERROR!!! The sound settings file %s is cut short: the sound events after its end "
                        "have no settings\n",
                        reader.SourceName().empty() ? "sfx.txt" : reader.SourceName().c_str());
        return;
    }
    DebugMessageBox("ERROR!!! There is a mismatch between sfx.txt and the audioEvents registered "
                    "in the .exe\n");
    DebugMessageBox("Tell a programmer - get an up-to-date exe\n");
}

} // namespace

// Adding a name again resets its parameters but keeps the entry at the same address, since a
// std::map does not move its elements. Pointers from GetEvent therefore stay good. A null name
// counts as the empty one.
void AudioEventList::AddEvent(const char* name, const AudioEvent* templateEvent) {
    AudioEvent& event = events[name ? name : ""];
    event = templateEvent ? *templateEvent : AudioEvent();
}

// Uses find rather than the index operator, so asking for an unknown name returns null and adds no
// entry.
AudioEvent* AudioEventList::GetEvent(const char* name) {
    auto it = events.find(name ? name : "");
    return it != events.end() ? &it->second : nullptr;
}

void AudioEventList::Serialize(Serializer& serializer, const char* name) {
    // Missing sections are looked for only when reading from a text file. For a write, or for
    // another kind of serializer, reader is null and the checks below are skipped.
    auto* reader = dynamic_cast<AsciiSerializer*>(&serializer);
    if (reader && !reader->IsReading()) {
        reader = nullptr;
    }
    bool reported = false;
    serializer.BeginSection("AudioEvents", name);
    for (auto& [eventName, event] : events) {
        // Cleared before each event so that the test after SerializeObject speaks of this event
        // and not of an earlier one.
        if (reader) {
            reader->ClearSectionMissing();
        }
        serializer.Hint("popup", "");
        serializer.SerializeObject(eventName.c_str(), &event);
        if (reader && reader->IsSectionMissing()) {
            DebugWarning("AudioEventList::Serialize - no settings for the sound event <%s>\n",
                         eventName.c_str());
            // Each missing event gets its own warning, but the message boxes appear once per call,
            // however many events are missing.
            if (!reported) {
                reported = true;
                ReportMissingEvents(*reader);
            }
        }
    }
    serializer.EndSection();
}

// [SECTION] Built-in lists and the level's events

void CreateAudioEventLists() {
    auto* global = new AudioEventList();
    auto* level = new AudioEventList();
    auto* voiceOver = new AudioEventList();
    // The longest name built here has 20 characters, as in "Kur_attack_command_1". snprintf would
    // cut anything beyond 63, and two names cut to the same text would share one entry.
    char name[64];
    for (const char* code : audio_events::kBikeSoundCodes) {
        for (const char* pattern : audio_events::kBikeSoundPatterns) {
            std::snprintf(name, sizeof name, pattern, code);
            global->AddEvent(name, nullptr);
        }
    }
    for (const char* event : audio_events::kFixedEvents) {
        global->AddEvent(event, nullptr);
    }
    for (const char* event : audio_events::kModeratorEvents) {
        voiceOver->AddEvent(event, nullptr);
    }
    for (const char* code : audio_events::kVoiceCodes) {
        for (const char* suffix : audio_events::kVoiceSuffixes) {
            std::snprintf(name, sizeof name, "%s%s", code, suffix);
            voiceOver->AddEvent(name, nullptr);
        }
    }
    // The lists are keyed by name, so adding these late does not change where they stand when the
    // list is walked.
    for (const char* event : audio_events::kLateGlobalEvents) {
        global->AddEvent(event, nullptr);
    }
    RwAudio* audio = RwAudio::Instance();
    audio->AddEventList(global);
    audio->AddEventList(level);
    audio->AddEventList(voiceOver);
    // Add also gives each list its name. The global and voice-over lists share one cast, and so
    // one settings file.
    CastNamed("sfx")->Add(global, "Global Sound Effects");
    CastNamed("levelsfx")->Add(level, "Level Sound Effects");
    CastNamed("sfx")->Add(voiceOver, "Voiceover Sound Effects");
    LoadLevelEvents(level);
}

void LoadLevelEvents(AudioEventList* levelList) {
    if (!levelList) {
        return;
    }
    FileSystem* files = FileSystem::Instance();
    File* file = files->Open("<LP>\\SFX\\events.txt", "r", true);
    // A level without an events file is a normal case: the list keeps what it has.
    if (!file) {
        return;
    }
    char line[kLevelEventsLine + 1];
    while (file->ReadLine(line, sizeof line)) {
        // The text never holds the line end, so a file reads the same from disk and
        // from an archive.
        if (std::strlen(line) <= 2 || line[0] == '#') {
            continue;
        }
        // Only the text between the first two quotes counts and the rest of the line is ignored. A
        // line with fewer than two quotes is skipped.
        const char* first = std::strchr(line, '"');
        const char* second = first ? std::strchr(first + 1, '"') : nullptr;
        if (!second) {
            continue;
        }
        // The range stops before the closing quote. A name listed twice is simply set to the
        // defaults again.
        levelList->AddEvent(std::string(first + 1, second).c_str(), nullptr);
    }
    files->Close(file);
}

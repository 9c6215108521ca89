/*
 * Maps a sound event's name to the wave it plays, tells which waves loop, and sorts events into
 * groups. Grouping reuses the wave lookup: a name that comes back changed has matched a bike or
 * voice pattern. A new sharing rule in the lookup therefore also moves events between groups.
 */
#include "tools/content/SoundNames.h"

#include "core/AudioEventNames.h"

#include <cstring>

namespace content {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

std::string WaveForEvent(const std::string& event) {
    if (StartsWith(event, "bike ")) {
        for (const char* code : audio_events::kBikeSoundCodes) {
            std::string prefix = std::string("bike ") + code + " ";
            if (StartsWith(event, prefix.c_str())) {
                // Only the first three characters of the code survive, so codes that agree in them
                // share waves; IsLoopWave relies on that fixed width.
                return std::string(code, 3) + " " + event.substr(prefix.size());
            }
        }
    }
    for (const char* code : audio_events::kVoiceCodes) {
        for (size_t i = 0; i < audio_events::kVoiceSuffixes.size(); ++i) {
            if (event == std::string(code) + audio_events::kVoiceSuffixes[i]) {
                // Suffix index 5 gives blip 5 % 4 + 1 = 2.
                return std::string(code) + " blip " + std::to_string(int(i) % kBlipsPerRider + 1);
            }
        }
    }
    return event;
}

bool IsLoopWave(const std::string& wave) {
    static const char* kinds[] = {" idle", " roll", " speed 1", " speed 2", " speed 3", " simple"};
    for (const char* kind : kinds) {
        // The length test comes first because compare throws when the start position lies beyond
        // the string.
        if (wave.size() == 3 + std::strlen(kind) && wave.compare(3, std::string::npos, kind) == 0) {
            return true;
        }
    }
    return Contains(wave, "loop") || wave == "wind" || wave == "skid" || wave == "helicopter" ||
           wave == "biplane" || wave == "plane" || wave == "engine" || wave == "level ambience" ||
           Contains(wave, "trafficengine");
}

int SoundGroupForEvent(const std::string& event) {
    const int kSfx = 1, kVoice = 2, kMenu = 3, kBikes = 4;
    if (StartsWith(event, "bike ") && WaveForEvent(event) != event) {
        return kBikes;
    }
    if (StartsWith(event, "moderator_") || WaveForEvent(event) != event) {
        return kVoice;
    }
    for (const char* name : audio_events::kMenuEvents) {
        if (event == name) {
            return kMenu;
        }
    }
    return kSfx;
}

} // namespace content

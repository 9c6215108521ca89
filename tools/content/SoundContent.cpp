// The game's sounds: wave dictionaries "<PP>\SFX\globalsfx.rws", "menusfx.rws",
// "<PP>\SFX\<language>\vox1.rws" to "vox3.rws", a "levelsfx.rws" per level (its venue's), and the
// songs "<PP>\SFX\song01.rws" to "song08.rws" and the menus' "songmenu.rws" (Ogg Vorbis,
// streamed from disk).
#include "tools/content/Content.h"
#include "tools/content/LevelTable.h"
#include "tools/content/SoundNames.h"
#include "tools/content/Synth.h"

#include "core/AudioEventNames.h"
#include "kit/audio/encode.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace content {
namespace {

constexpr int kSongRate = 22050;
constexpr int kSongs = 8;
// The menus' song: the calmest of the generator's (110 beats a minute), looped by the stream.
constexpr int kMenuSong = 0;
constexpr float kMenuSongSeconds = 40.0f;
constexpr const char* kMenuSongFile = "songmenu.rws";

const char* const kModels[] = {"vel", "kes", "sol", "tar", "orv", "vor"};

// The events of level 1's placed sound sources (its wave of each is named alike; the
// hum loops by the loop rule of SoundNames.cpp).
const char* const kLevelOneSources[] = {"level crowd cheer", "level birds", "level tunnel hum loop",
                                        "level windmill creak"};

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

using Sound = std::optional<std::vector<float>>;

// A bike model's engine loops and gear shift: "<model> <kind>".
Sound BikeSound(const std::string& wave, uint32_t /*seed*/) {
    for (int model = 0; model < int(std::size(kModels)); ++model) {
        std::string prefix = std::string(kModels[model]) + " ";
        if (wave.rfind(prefix, 0) == 0 && wave.size() > 4) {
            std::string kind = wave.substr(4);
            return kind == "shift" ? ShiftBlip(model) : EngineLoop(model, kind);
        }
    }
    return std::nullopt;
}

// Voices and the race moderator.
Sound VoiceSound(const std::string& wave, uint32_t seed) {
    if (Has(wave, " blip ") || Has(wave, "voiceover")) {
        float pitch = Has(wave, "Cra") || Has(wave, "Rey") ? 210.0f : 120.0f + float(seed % 40);
        return VoiceBlip(seed, pitch, 0.35f + 0.05f * float(seed % 4));
    }
    if (Has(wave, "moderator_count")) {
        return Beep(660, 0.25f);
    }
    if (wave == "moderator_go" || wave == "final lap") {
        return Beep(990, 0.6f);
    }
    return std::nullopt;
}

// Wind, tyres, aircraft, traffic and the hiss of boosts and fire.
Sound SurroundingSound(const std::string& wave, uint32_t seed) {
    if (wave == "wind") {
        return NoiseLoop(seed, 2.0f, 80, 900);
    }
    if (wave == "skid" || Has(wave, "scraping")) {
        return NoiseLoop(seed, 1.0f, 1500, 5000);
    }
    if (wave == "helicopter") {
        return RotorLoop(18, 90, 1.0f);
    }
    if (wave == "biplane" || wave == "plane") {
        return RotorLoop(wave == "plane" ? 40 : 25, wave == "plane" ? 160 : 110, 1.0f);
    }
    if (Has(wave, "trafficengine")) {
        // The traffic's engines: a low hum, deeper the bigger the vehicle.
        const float firing = Has(wave, "big") ? 22 : Has(wave, "medium") ? 30 : 38;
        return RotorLoop(firing, firing * 3, 1.0f);
    }
    if (Has(wave, "traffichorn")) {
        float base = Has(wave, "big") ? 220 : Has(wave, "medium") ? 330 : 440;
        return Horn(base, base * 1.26f, 0.6f);
    }
    if (Has(wave, "nitro") || Has(wave, "woosy") || Has(wave, "burning")) {
        return IsLoopWave(wave) ? NoiseLoop(seed, 1.0f, 200, 2500) : Whoosh(seed, 0.8f);
    }
    if (Has(wave, "loop") || Has(wave, "flying")) {
        return NoiseLoop(seed, 1.0f, 300, 1800);
    }
    return std::nullopt;
}

// Explosions, crashes, blows and weapons.
Sound FightSound(const std::string& wave, uint32_t seed) {
    if (Has(wave, "explo")) {
        return Hit(seed, 1.6f, 0.25f, 0.5f);
    }
    if (Has(wave, "crash") || Has(wave, "hits") || Has(wave, "fragment") || Has(wave, "jack")) {
        return Hit(seed, 0.7f, Has(wave, "small") || Has(wave, "cone") ? 0.9f : 0.5f, 0.18f);
    }
    if (Has(wave, "punch") || Has(wave, "kick") || Has(wave, "take hit") || Has(wave, "club") ||
        Has(wave, "blocked") || Has(wave, "finishing") || Has(wave, "strike")) {
        return Thump(seed, 180, 60, 0.25f);
    }
    if (wave == "fire gun" || Has(wave, "misses")) {
        return Hit(seed, 0.4f, 1.0f, 0.06f);
    }
    if (wave == "tazer" || Has(wave, "spray")) {
        return Buzz(wave == "tazer" ? 120 : 60, 0.6f);
    }
    return std::nullopt;
}

// Pick-ups, throws, the brakes, the menu's clicks.
Sound SignalSound(const std::string& wave, uint32_t seed) {
    if (Has(wave, "collect") || Has(wave, "picked") || Has(wave, "gain") || Has(wave, "point") ||
        Has(wave, "checkpoint") || Has(wave, "team member") || Has(wave, "deposit")) {
        return Arpeggio({523, 659, 784, 1047}, 0.06f);
    }
    if (Has(wave, "lose")) {
        return Arpeggio({784, 659, 523}, 0.08f);
    }
    if (Has(wave, "throw") || Has(wave, "launched")) {
        return Whoosh(seed, 0.4f);
    }
    if (wave == "brake squeak") {
        return Beep(2400, 0.3f, 0.1f);
    }
    if (wave == "engine") {
        return EngineLoop(3, "speed 1");
    }
    if (wave == "select" || wave == "toggle" || wave == "ingame menu") {
        return Click(wave == "toggle" ? 1200 : 1800);
    }
    if (wave == "cancel") {
        return Click(700);
    }
    return std::nullopt;
}

// A level's own surroundings: its ambience, the crowd, birds, the tunnel's hum and the
// windmill.
Sound LevelSound(const std::string& wave, uint32_t seed) {
    if (wave == "level crowd cheer")
        return CrowdCheer(seed, 2.5f);
    if (wave == "level birds")
        return Chirps(seed, 4);
    if (wave == "level tunnel hum loop")
        return HumLoop(50.0f, 1.0f);
    if (wave == "level windmill creak")
        return Creak(seed, 1.2f);
    return std::nullopt;
}

// The sound of one wave, chosen by what its name says it is: the first family that
// knows the name makes it.
std::vector<float> Synthesize(const std::string& wave, int take) {
    uint32_t seed = SeedOf(wave) + uint32_t(take) * 7919u;
    for (auto family : {LevelSound, BikeSound, VoiceSound, SurroundingSound, FightSound, SignalSound}) {
        if (Sound sound = family(wave, seed)) {
            return std::move(*sound);
        }
    }
    // bleeps, countdown beeps, lock-on, tutorial and other signals
    return Beep(880 + float(seed % 5) * 110, 0.15f);
}

bool WriteDictionary(const std::string& path, const std::vector<std::string>& waves, int take) {
    kit::audio::WaveDictionary dictionary;
    for (const auto& name : waves) {
        dictionary.waves.push_back(std::make_shared<kit::audio::Wave>(ToWave(name, Synthesize(name, take))));
    }
    return WriteBinaryFile(path, kit::audio::WriteWaveDictionary(dictionary));
}

// Wave names in the order of the events that use them, each once.
std::vector<std::string> WavesOf(const std::vector<std::string>& events) {
    std::vector<std::string> waves;
    std::set<std::string> seen;
    for (const auto& event : events) {
        std::string wave = WaveForEvent(event);
        if (seen.insert(wave).second) {
            waves.push_back(wave);
        }
    }
    return waves;
}

} // namespace

bool GenerateSounds(const std::string& outputFolder) {
    const std::string sfx = outputFolder + "/" + kProjectFolder + "/SFX/";
    std::vector<std::string> global, voice, menu;
    char name[64];
    for (const char* code : audio_events::kBikeSoundCodes) {
        for (const char* pattern : audio_events::kBikeSoundPatterns) {
            std::snprintf(name, sizeof name, pattern, code);
            global.push_back(name);
        }
    }
    global.insert(global.end(), audio_events::kFixedEvents.begin(), audio_events::kFixedEvents.end());
    global.insert(global.end(), audio_events::kLateGlobalEvents.begin(),
                  audio_events::kLateGlobalEvents.end());
    voice.insert(voice.end(), audio_events::kModeratorEvents.begin(), audio_events::kModeratorEvents.end());
    for (const char* code : audio_events::kVoiceCodes) {
        for (const char* suffix : audio_events::kVoiceSuffixes) {
            voice.push_back(std::string(code) + suffix);
        }
    }
    menu.assign(audio_events::kMenuEvents.begin(), audio_events::kMenuEvents.end());

    bool ok = WriteDictionary(sfx + "globalsfx.rws", WavesOf(global), 0);
    ok = WriteDictionary(sfx + "menusfx.rws", WavesOf(menu), 0) && ok;
    for (int take = 1; take <= 3; ++take) {
        ok =
            WriteDictionary(sfx + kLanguage + "/vox" + std::to_string(take) + ".rws", WavesOf(voice), take) &&
            ok;
    }
    for (int level : LevelNumbers()) {
        std::string folder = outputFolder + "/" + kProjectFolder + "/" + LevelFolderName(level) + "/SFX/";
        // The venue's ambience, shared by its three levels; level 1's venue adds the
        // sounds of level 1's placed sources (objects.txt's SfxElements).
        std::vector<std::string> events{"level ambience"};
        if (VenueOf(level) == VenueOf(1))
            events.insert(events.end(), std::begin(kLevelOneSources), std::end(kLevelOneSources));
        ok = WriteDictionary(folder + "levelsfx.rws", events, VenueOf(level)) && ok;
        std::string list = "# Sound events of this level\n";
        for (const std::string& event : events)
            list += "\"" + event + "\"\n";
        ok = WriteTextFile(folder + "events.txt", list) && ok;
    }
    for (int song = 1; song <= kSongs; ++song) {
        std::snprintf(name, sizeof name, "song%02d.rws", song);
        float seconds = 30.0f + 4.0f * float(song - 1);
        std::string error;
        if (!kit::audio::WriteOggVorbis(sfx + name, Song(song, seconds, kSongRate), kSongRate, 2, &error)) {
            std::fprintf(stderr, "vostek-content: %s: %s\n", name, error.c_str());
            ok = false;
        }
    }
    std::string error;
    if (!kit::audio::WriteOggVorbis(sfx + kMenuSongFile, Song(kMenuSong, kMenuSongSeconds, kSongRate), kSongRate, 2,
                                    &error)) {
        std::fprintf(stderr, "vostek-content: %s: %s\n", kMenuSongFile, error.c_str());
        ok = false;
    }
    return ok;
}

} // namespace content

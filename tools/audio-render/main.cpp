// audio-render <run folder> <event name | songNN> <output.wav> [seconds]
// Plays a sound event (from the generated dictionaries and "sfx.txt") or streams a song
// through the loopback device, writes what is heard as a 16-bit stereo WAV file and
// prints its peak and RMS level.
#include "tools/content/SettingsBlocks.h"

#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/AudioStream.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "kit/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Longest sound the tool renders: ten minutes of stereo floats are 200 MB.
constexpr float kMaxSeconds = 600.0f;

void PutU32(std::ofstream& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.put(char(value >> (8 * i)));
    }
}
void PutU16(std::ofstream& out, uint16_t value) {
    out.put(char(value));
    out.put(char(value >> 8));
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    PutU32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 2);
    PutU32(out, kit::audio::kLoopbackRate);
    PutU32(out, kit::audio::kLoopbackRate * 4);
    PutU16(out, 4);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, bytes);
    for (float s : samples) {
        PutU16(out, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    }
    return bool(out);
}

// What the command line asks for.
struct Request {
    const char* runFolder = nullptr;
    std::string what;   // an event name or songNN
    std::string output; // the WAV file, absolute: the tool works in the run folder
    float seconds = 0;  // 0: the wave's own length, or the default length of a song
};

constexpr float kDefaultSongSeconds = 5.0f;
constexpr float kMaxEventSeconds = 10.0f;
constexpr float kEventTail = 0.1f;      // heard after the wave ends
constexpr float kUpdateSeconds = 0.05f; // one audio update per rendered block
constexpr int kUpdatesPerSecond = 20;

// False with a line on stderr and the exit code in `code` when the arguments do not do.
bool ParseArguments(int argc, char** argv, Request& request, int& code) {
    code = 2;
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: audio-render <run folder> <event name | songNN> <output.wav> [seconds]\n");
        return false;
    }
    request.runFolder = argv[1];
    request.what = argv[2];
    request.output = std::filesystem::absolute(argv[3]).string();
    request.seconds = argc == 5 ? float(std::atof(argv[4])) : 0.0f;
    if (!std::isfinite(request.seconds) || request.seconds > kMaxSeconds) {
        std::fprintf(stderr, "audio-render: seconds must be a number up to %.0f, not %s\n", kMaxSeconds,
                     argv[4]);
        return false;
    }
    code = 1;
    std::error_code error;
    std::filesystem::current_path(request.runFolder, error);
    if (error) {
        std::fprintf(stderr, "audio-render: no run folder %s\n", request.runFolder);
        return false;
    }
    return true;
}

// The game's audio on the loopback device, which renders on request; null with a line
// on stderr when there is none.
kit::audio::Device* StartLoopbackAudio(RwAudio* audio) {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc\\");
    files->SetPath("<CP>", "data\\common");
    kit::audio::DeviceConfig config;
    config.kind = kit::audio::DeviceKind::kLoopback;
    audio->SetDeviceConfig(config, false);
    audio->Startup();
    kit::audio::Device* device = audio->GetDevice();
    if (device->Kind() != kit::audio::DeviceKind::kLoopback) {
        std::fprintf(stderr, "audio-render: no loopback rendering\n");
        return nullptr;
    }
    return device;
}

// The song streamed from disk, five seconds of it unless asked otherwise.
bool StartSong(RwAudio* audio, Request& request) {
    std::string name = request.what.find('.') == std::string::npos ? request.what + ".rws" : request.what;
    AudioStream* song = audio->CreateStream(("RW:<PP>\\SFX\\" + name).c_str());
    if (!song->GetKitStream()) {
        std::fprintf(stderr, "audio-render: no song %s\n", name.c_str());
        return false;
    }
    song->Play();
    request.seconds = request.seconds > 0 ? request.seconds : kDefaultSongSeconds;
    return true;
}

// The dictionaries and event lists the game's global, voice-over and menu sounds come
// from, with their settings from "sfx.txt".
void LoadSoundEvents(RwAudio* audio) {
    for (const char* dictionary :
         {"<PP>\\SFX\\globalsfx.rws", "<PP>\\SFX\\menusfx.rws", "<PP>\\SFX\\english\\vox1.rws"}) {
        audio->ReadDictionary(dictionary);
    }
    CastManager::Instance()->CreateCast("sfx");
    CastManager::Instance()->CreateCast("levelsfx");
    CreateAudioEventLists();
    auto* menu = new AudioEventList();
    for (const char* name : audio_events::kMenuEvents) {
        menu->AddEvent(name, nullptr);
    }
    audio->AddEventList(menu);
    content::ReadSettingsBlocks("data/common/settings/global/sfx.txt",
                                {{"Global Sound Effects", audio->GetEventList(0)},
                                 {"Voiceover Sound Effects", audio->GetEventList(2)},
                                 {"Menu Sound Effects", menu}});
}

// The event played once, for its wave's length (up to ten seconds) unless asked
// otherwise.
bool StartEvent(RwAudio* audio, Request& request) {
    LoadSoundEvents(audio);
    AudioEvent* event = audio->GetAudioEvent(request.what.c_str());
    if (!event) {
        std::fprintf(stderr, "audio-render: no sound event \"%s\"\n", request.what.c_str());
        return false;
    }
    audio->PlayEventByName(request.what.c_str());
    if (request.seconds <= 0) {
        const kit::audio::Wave* wave = audio->GetWave(event->waveIndex);
        request.seconds = wave ? float(wave->Length()) + kEventTail : 1.0f;
        request.seconds = std::min(request.seconds, kMaxEventSeconds);
    }
    return true;
}

// Interleaved stereo, a twentieth of a second at a time with an audio update before
// each block, as the game's frames would.
std::vector<float> Render(RwAudio* audio, kit::audio::Device* device, float seconds) {
    const int block = kit::audio::kLoopbackRate / kUpdatesPerSecond;
    int total = int(seconds * float(kit::audio::kLoopbackRate));
    std::vector<float> samples;
    samples.reserve(size_t(total) * 2);
    std::vector<float> out(size_t(block) * 2);
    for (int done = 0; done < total; done += block) {
        audio->Update(kUpdateSeconds);
        audio->PostUpdate();
        audio->RefillStreams();
        int frames = std::min(block, total - done);
        device->Render(out.data(), frames);
        samples.insert(samples.end(), out.begin(), out.begin() + long(frames) * 2);
    }
    return samples;
}

void PrintLevels(const Request& request, const std::vector<float>& samples) {
    float peak = 0;
    double sum = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
        sum += double(s) * s;
    }
    double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    std::printf("%s: %.2f s, peak %.4f, rms %.4f\n", request.what.c_str(), request.seconds, double(peak),
                rms);
}

void StopAudio(RwAudio* audio) {
    audio->Shutdown();
    CastManager::Instance()->Clear();
}

} // namespace

int main(int argc, char** argv) {
    Request request;
    int code = 0;
    if (!ParseArguments(argc, argv, request, code)) {
        return code;
    }
    RwAudio* audio = RwAudio::Instance();
    kit::audio::Device* device = StartLoopbackAudio(audio);
    bool song = request.what.rfind("song", 0) == 0;
    if (!device || !(song ? StartSong(audio, request) : StartEvent(audio, request))) {
        StopAudio(audio);
        return 1;
    }
    std::vector<float> samples = Render(audio, device, request.seconds);
    if (!WriteWav(request.output, samples)) {
        std::fprintf(stderr, "audio-render: cannot write %s\n", request.output.c_str());
        StopAudio(audio);
        return 1;
    }
    PrintLevels(request, samples);
    StopAudio(audio);
    return 0;
}

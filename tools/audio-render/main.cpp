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

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: audio-render <run folder> <event name | songNN> <output.wav> [seconds]\n");
        return 2;
    }
    const std::string what = argv[2];
    const std::string output = std::filesystem::absolute(argv[3]).string();
    float seconds = argc == 5 ? float(std::atof(argv[4])) : 0.0f;
    if (!std::isfinite(seconds) || seconds > kMaxSeconds) {
        std::fprintf(stderr, "audio-render: seconds must be a number up to %.0f, not %s\n", kMaxSeconds,
                     argv[4]);
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "audio-render: no run folder %s\n", argv[1]);
        return 1;
    }
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc\\");
    files->SetPath("<CP>", "data\\common");

    RwAudio* audio = RwAudio::Instance();
    kit::audio::DeviceConfig config;
    config.kind = kit::audio::DeviceKind::kLoopback;
    audio->SetDeviceConfig(config, false);
    audio->Startup();
    kit::audio::Device* device = audio->GetDevice();
    if (device->Kind() != kit::audio::DeviceKind::kLoopback) {
        std::fprintf(stderr, "audio-render: no loopback rendering\n");
        audio->Shutdown();
        return 1;
    }

    AudioStream* song = nullptr;
    AudioVoiceHandle voice;
    if (what.rfind("song", 0) == 0) {
        std::string name = what.find('.') == std::string::npos ? what + ".rws" : what;
        song = audio->CreateStream(("RW:<PP>\\SFX\\" + name).c_str());
        if (!song->GetKitStream()) {
            std::fprintf(stderr, "audio-render: no song %s\n", name.c_str());
            audio->Shutdown();
            return 1;
        }
        song->Play();
        seconds = seconds > 0 ? seconds : 5.0f;
    } else {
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
        AudioEvent* event = audio->GetAudioEvent(what.c_str());
        if (!event) {
            std::fprintf(stderr, "audio-render: no sound event \"%s\"\n", what.c_str());
            audio->Shutdown();
            CastManager::Instance()->Clear();
            return 1;
        }
        voice = audio->PlayEventByName(what.c_str());
        if (seconds <= 0) {
            const kit::audio::Wave* wave = audio->GetWave(event->waveIndex);
            seconds = wave ? float(wave->Length()) + 0.1f : 1.0f;
            seconds = std::min(seconds, 10.0f);
        }
    }

    const int block = kit::audio::kLoopbackRate / 20;
    int total = int(seconds * float(kit::audio::kLoopbackRate));
    std::vector<float> samples;
    samples.reserve(size_t(total) * 2);
    std::vector<float> out(size_t(block) * 2);
    for (int done = 0; done < total; done += block) {
        audio->Update(0.05f);
        audio->PostUpdate();
        audio->RefillStreams();
        int frames = std::min(block, total - done);
        device->Render(out.data(), frames);
        samples.insert(samples.end(), out.begin(), out.begin() + long(frames) * 2);
    }
    float peak = 0;
    double sum = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
        sum += double(s) * s;
    }
    double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    if (!WriteWav(output, samples)) {
        std::fprintf(stderr, "audio-render: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %.2f s, peak %.4f, rms %.4f\n", what.c_str(), seconds, double(peak), rms);
    audio->Shutdown();
    CastManager::Instance()->Clear();
    return 0;
}

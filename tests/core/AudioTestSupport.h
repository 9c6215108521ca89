/*
 * Builds known sine waves, writes them to a dictionary file and brings the shared RwAudio up on
 * it, so that tests can play them and look up the recorded calls. A test calls Start first: it
 * sets the device before Startup, reads the dictionary, then makes the list that AddEvent fills.
 * Time is the fixture's own number and stands still until a test changes it. The audio instance
 * outlives each test, so TearDown puts its settings back.
 */
#pragma once
// A started RwAudio on a chosen device with a dictionary of test waves and one event
// list, cleared again after each test.
#include "core/AudioEvent.h"
#include "core/InputParameters.h"
#include "core/RwAudio.h"
#include "kit/audio/audio.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

class AudioFixture : public ::testing::Test {
protected:
    double now = 0;
    std::shared_ptr<kit::audio::Recording> recording = std::make_shared<kit::audio::Recording>();
    RwAudio* audio = RwAudio::Instance();
    AudioEventList* events = nullptr;

    void Start(kit::audio::DeviceKind kind, const std::string& deviceName = "") {
        kit::audio::DeviceConfig config;
        config.kind = kind;
        config.name = deviceName;
        // The clock reads a member through this, so the config must not stay in use after the
        // fixture is gone; TearDown replaces it.
        config.clock = [this] { return now; };
        config.recording = recording;
        audio->SetDeviceConfig(config, false);
        // A failed ASSERT leaves Start only, not the calling test, and events is then still null.
        ASSERT_TRUE(audio->Startup());
        WriteWaves("sounds.rws");
        ASSERT_TRUE(audio->ReadDictionary("sounds.rws"));
        events = new AudioEventList();
        audio->AddEventList(events);
        AddEvent("tone", "tone 22050");
        AddEvent("short", "short");
    }

    void TearDown() override {
        audio->Shutdown();
        audio->SetDeviceConfig(kit::audio::DeviceConfig());
        audio->pitchScale = 1;
        audio->SetListenerCount(1);
        InputParameters::Install(nullptr);
    }

    // Waves: "tone 22050" (1 s of 440 Hz), "short" (0.25 s).
    static void WriteWaves(const std::string& name) {
        kit::audio::WaveDictionary dictionary;
        for (auto [waveName, seconds] : {std::pair{"tone 22050", 1.0f}, std::pair{"short", 0.25f}}) {
            auto wave = std::make_shared<kit::audio::Wave>();
            wave->name = waveName;
            wave->sampleRate = 22050;
            // The cast drops the fraction: 0.25 s gives 5512 samples, not 5512.5.
            for (int i = 0; i < int(seconds * 22050); ++i) {
                wave->samples.push_back(int16_t(20000 * std::sin(2 * M_PI * 440 * i / 22050)));
            }
            dictionary.waves.push_back(wave);
        }
        auto bytes = kit::audio::WriteWaveDictionary(dictionary);
        testsupport::WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    AudioEvent* AddEvent(const char* name, const char* wave, float priority = 0.5f, bool loop = false) {
        AudioEvent event;
        event.waveName = wave;
        // The index follows the order in WriteWaves: the tone is 0, and every other name gets 1.
        event.waveIndex = std::string(wave) == "tone 22050" ? 0 : 1;
        event.priority = priority;
        event.isLooping = loop;
        event.minDistance = 1;
        event.maxDistance = 20;
        events->AddEvent(name, &event);
        // The event above is a local, so the pointer to keep is fetched from the list.
        return events->GetEvent(name);
    }

    const kit::audio::RecordedCall* Last(AudioVoiceHandle voice, const char* op) const {
        return recording->Last(voice->GetKitVoice()->Id(), op);
    }
};

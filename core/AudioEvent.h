#pragma once
// Named sound events. Game code never names a wave: it names an event ("bike crash")
// and RwAudio plays the event's wave with the event's volume, pitch, random spreads,
// distances, priority and sound group. The events are registered in code with default
// parameters (CreateAudioEventLists); the parameters are tuned in the editor and
// stored in "sfx.txt" and "levelsfx.txt". A settings file names the wave by name; the
// editor's combo box picks it by its place in RwAudio's wave catalogue.
#include "core/Object.h"

#include <map>
#include <string>

class AudioEvent : public Object {
public:
    AudioEvent() = default;
    AudioEvent(const AudioEvent&) = default;
    AudioEvent& operator=(const AudioEvent&) = default;
    ~AudioEvent() override = default;
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AudioEvent"; }

    std::string text; // copied with the event, not stored
    std::string waveName;
    int waveIndex = -1; // place in RwAudio's wave catalogue; -1: no wave
    bool isLooping = false;
    float volume = 1.0f;
    float volumeVariation = 0.0f;
    float pitch = 1.0f;
    float pitchVariation = 0.0f;
    float priority = 0.5f;
    float minDistance = 0.0f;
    float maxDistance = 20.0f;
    int soundGroup = 1; // SFX
};

class AudioEventList : public Object {
public:
    ~AudioEventList() override = default;
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AudioEventList"; }

    // Creates the entry when missing, then sets it to a copy of the template (default
    // parameters without one).
    void AddEvent(const char* name, const AudioEvent* templateEvent);
    AudioEvent* GetEvent(const char* name);
    int GetCount() const { return int(events.size()); }
    const std::map<std::string, AudioEvent>& GetEvents() const { return events; }

private:
    std::map<std::string, AudioEvent> events;
};

// Builds "Global Sound Effects" (cast "sfx"), "Level Sound Effects" (cast "levelsfx")
// and "Voiceover Sound Effects" (cast "sfx") with their built-in events, registers them
// with RwAudio in that order and reads the level's events file into the level list.
void CreateAudioEventLists();
// Adds the names of "<LP>\SFX\events.txt" to the list: one name between double quotes
// per line; lines of 2 characters or fewer and lines starting with "#" are skipped.
void LoadLevelEvents(AudioEventList* levelList);

#pragma once
// The per-track table: for each track number the gang-war gates and the race laps.
// Game-wide, in "tracks.txt" (cast "tracks", "track Settings") beside the missions.
// Tracks 1 to 24 are stored as nested objects "level 1" to "level 24"; element 0 is
// never stored and keeps its defaults (a level started from the configuration file
// without a "level" key plays track 0).
#include "core/Object.h"

class SingleTrackSettings : public Object {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "SingleTrackSettings"; }

    // A race needs at least one lap and one gang-war gate; a file's value outside
    // 1..the race's lap table (checkpoints 1..kMaxCheckPoints), or one that is no
    // number, is refused at load with a log line naming the key, and the track keeps
    // what it had: the shipped lap count unless an earlier read gave it another.
    static constexpr int kMaxCheckPoints = 100;
    // Every shipped track is raced over three laps ("tracks.txt").
    static constexpr int kShippedRaceLaps = 3;

    int gangwarNumCheckPoints = 5;
    int raceNumLaps = kShippedRaceLaps;
};

class TrackSettings : public Object {
public:
    static constexpr int kTracks = 25;

    // The one table of the game.
    static TrackSettings* Instance();

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "TrackSettings"; }

    // Element `track`; a track outside 0..24 gives element 0, with a warning.
    SingleTrackSettings& GetTrack(int track);

    SingleTrackSettings tracks[kTracks];
};

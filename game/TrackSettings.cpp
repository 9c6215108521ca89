/*
 * Passes the per-track race settings through a Serializer as nested named sections, and hands out
 * table elements by track number.
 */
#include "game/TrackSettings.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"

void SingleTrackSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Track Setting", name);
    s.SerializeIntInRange("gangwar numCheckPoints", gangwarNumCheckPoints, 1, kMaxCheckPoints);
    s.SerializeIntInRange("race numLaps", raceNumLaps, 1, GameParameters::kMaxLaps);
    s.EndSection();
}

TrackSettings* TrackSettings::Instance() {
    static TrackSettings table;
    return &table;
}

void TrackSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Track Settings", name);
    // The loop index both names the section and picks the element, so "level 7" belongs to
    // tracks[7]; shifting one without the other would attach stored values to the wrong track.
    for (int t = 1; t < kTracks; ++t) {
        s.SerializeObject(StringUtil::Format("level %d", t).c_str(), &tracks[t]);
    }
    s.EndSection();
}

// Gives a real element for every number, so callers need no null check, but a write made for track
// 25 lands in the shared element 0.
SingleTrackSettings& TrackSettings::GetTrack(int track) {
    if (track < 0 || track >= kTracks) {
        DebugWarning("TrackSettings::GetTrack - track %d is not in the table, track 0 used\n", track);
        return tracks[0];
    }
    return tracks[track];
}

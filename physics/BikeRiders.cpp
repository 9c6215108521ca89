/*
 * Holds the installed roster and track behind static getters: without a roster an empty one
 * answers, so its callers need no null check, while a missing track is returned as null.
 */
#include "physics/BikeRiders.h"

namespace {
BikeRoster emptyRoster;
BikeRoster* installedRoster = nullptr;
const std::vector<Bike*> noBikes;
} // namespace

BikeRoster* BikeRoster::Get() { return installedRoster ? installedRoster : &emptyRoster; }

void BikeRoster::Install(BikeRoster* roster) { installedRoster = roster; }

const std::vector<Bike*>& BikeRoster::GetBikes() const { return noBikes; }

#include "physics/BikeTrack.h"

namespace {
BikeTrack* installedTrack = nullptr;
unsigned trackInstalls = 0;
} // namespace

BikeTrack* BikeTrack::Get() { return installedTrack; }

void BikeTrack::Install(BikeTrack* track) {
    installedTrack = track;
    // Counts each call, including one that installs null or the same track again.
    ++trackInstalls;
}

unsigned BikeTrack::GetInstallCount() { return trackInstalls; }

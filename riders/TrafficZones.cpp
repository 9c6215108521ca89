/*
 * Holds the one replaceable traffic answer; Get never returns null because Install swaps null for
 * the default.
 */
#include "riders/TrafficZones.h"

namespace {

TrafficZones defaultZones;
TrafficZones* installedZones = &defaultZones;

} // namespace

TrafficZones* TrafficZones::Get() { return installedZones; }

void TrafficZones::Install(TrafficZones* zones) { installedZones = zones ? zones : &defaultZones; }

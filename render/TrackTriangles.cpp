/*
 * Keeps the installed triangle source, which it doesn't own, or an empty default.
 */
#include "render/TrackTriangles.h"

namespace {
TrackTriangles none;
TrackTriangles* installed = nullptr;
} // namespace

TrackTriangles& TrackTriangles::Get() { return installed ? *installed : none; }

void TrackTriangles::Install(TrackTriangles* source) { installed = source; }

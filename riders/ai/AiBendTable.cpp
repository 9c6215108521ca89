/*
 * Turns the road's direction along the lap into a table of heading changes and reads it back by
 * interpolation. Current() keeps one file-wide table and lets Build() refill it when the track's
 * install count has moved on. TurnAhead() then needs no track, just the samples and the length
 * Build() left.
 */
#include "riders/ai/AiBendTable.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "physics/BikeTrack.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMiddleOfTheRoad = 0.5f; // lateral

float Wrap01(float x) { return x - std::floor(x); }

// Heading of a direction seen from above, radians, growing as the road bends left.
float Heading(const Vector3& direction) { return std::atan2(-direction.z, direction.x); }

Vector3 DirectionAt(const BikeTrack& track, float lapFraction) {
    Vector3 direction;
    track.TrackSpaceToWorld(Wrap01(lapFraction), kMiddleOfTheRoad, &direction);
    return direction;
}

AiBendTable installedTable;
unsigned builtForInstall = 0;
bool built = false;

} // namespace

const AiBendTable* AiBendTable::Current() {
    const BikeTrack* track = BikeTrack::Get();
    if (!track)
        return nullptr;
    if (!built || builtForInstall != BikeTrack::GetInstallCount()) {
        installedTable.Build(*track);
        builtForInstall = BikeTrack::GetInstallCount();
        built = true;
    }
    return installedTable.IsEmpty() ? nullptr : &installedTable;
}

float AiBendTable::TurnBetween(const Vector3& nearDirection, const Vector3& farDirection) {
    // The remainder takes the short way round where headings jump at pi: from 3.1 to -3.1 the
    // difference is -6.2, which becomes a left turn of about 0.08.
    return std::remainder(Heading(farDirection) - Heading(nearDirection), kTwoPi);
}

void AiBendTable::Build(const BikeTrack& track) {
    turns.clear();
    length = track.GetLength();
    samplesPerMetre = 0.0f;
    // Written as a negated test so that a NaN length also ends here.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        DebugTrace("AiBendTable: the track has no length (%f): no bends\n", double(length));
        length = 0.0f;
        return;
    }
    // Rounding to a whole count closes the lap evenly: 1000.1 m gives 4000 samples, each slightly
    // over 0.25 m apart.
    const int samples = std::max(1, int(std::lround(length / kSpacing)));
    samplesPerMetre = float(samples) / length;
    turns.resize(size_t(samples));
    for (int i = 0; i < samples; ++i) {
        const float at = float(i) / float(samples);
        turns[size_t(i)] = TurnBetween(DirectionAt(track, at), DirectionAt(track, at + kStretch / length));
    }
}

float AiBendTable::TurnAhead(float lapFraction, float metresAhead) const {
    const int samples = int(turns.size());
    if (samples == 0)
        return 0.0f;
    const float position = Wrap01(lapFraction + metresAhead / length) * float(samples);
    // Wrap01 can round up to 1 for a tiny negative input; the clamp then reads the last sample
    // with `along` at 1, which yields sample 0.
    const int index = std::min(int(position), samples - 1);
    const float along = position - float(index);
    const float from = turns[size_t(index)];
    const float to = turns[size_t((index + 1) % samples)];
    return from + (to - from) * along;
}

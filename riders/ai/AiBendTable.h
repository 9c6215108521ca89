#pragma once
// The bends of the lap as the computer riders' speed cap reads them. For every sample
// along the lap (kSpacing metres apart, the last one meeting the first) the table holds
// the turn of the road over the kStretch metres from there: the change of heading
// (radians, positive as the road bends left) between the track directions at the
// road's middle at both ends of the stretch. Between two samples the turn is
// interpolated, so that it moves with the bike as smoothly as the track directions do.
//
// One table serves the installed track: Current() builds it the first time it is asked
// after a track was installed (the level asks at load, so no race frame pays for it;
// a test's or a bench's track gets its table at the first look) and answers null while
// no track of positive length is installed.
//
// Both ways round: a stretch ridden the other way turns by the same angle the other
// way, so the turn read back from the end of a stretch answers a rider going against
// the lap, and a reversed level loads its path in the way it is ridden (TrackPath).
#include "core/Vector.h"

#include <vector>

class BikeTrack;

class AiBendTable {
public:
    static constexpr float kSpacing = 0.25f; // metres between samples, about
    static constexpr float kStretch = 5.0f;  // metres a sample's turn spans
    // The share by which the interpolated turn of a bend that could hold a bike below
    // 300 km/h may stray from the turn the track directions give (on the sample circuit
    // under 3 %: the most is where the road starts to bend inside a sample's span), and
    // what that makes of a speed limit, which goes with the square root of the turn. A
    // reader that must match the track directions walks them wherever a difference that
    // large could matter.
    static constexpr float kTurnError = 0.1f;
    static constexpr float kCapError = kTurnError / 2.0f;

    // The installed track's table, built when the track changed; null while no track
    // or one without length is installed.
    static const AiBendTable* Current();

    // The change of heading from one track direction to the next, in [-pi, pi]
    // (positive to the left: a bike riding along +x has its left towards -z).
    static float TurnBetween(const Vector3& nearDirection, const Vector3& farDirection);

    // Samples the track's lap (an empty table for a track without length).
    void Build(const BikeTrack& track);
    bool IsEmpty() const { return turns.empty(); }
    float GetLength() const { return length; }
    int GetSampleCount() const { return int(turns.size()); }
    // The turn over the stretch that starts `metresAhead` past the lap fraction
    // (wrapped round the lap).
    float TurnAhead(float lapFraction, float metresAhead) const;

private:
    std::vector<float> turns; // one per sample
    float length = 0.0f;
    float samplesPerMetre = 0.0f;
};

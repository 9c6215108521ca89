#pragma once
// What the forests share of the track: the lap's length, lap fractions wrapped into
// [0, 1), the lower bound of a sorted list of them, and the stretch of such a list that lies within a
// window of the lap (which may wrap round the start line).
#include "render/WorldPVS.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace track_window {

// The lap's length in metres for a forest keyed on `track`: the one WorldPVS was given
// (the level's, from its load to its exit), else the track's own (a forest drawn
// outside a loaded level); 0 when neither is known.
template <class Track> float LapLength(const Track* track) {
    const float known = WorldPVS::GetTrackLength();
    if (known > 0) {
        return known;
    }
    return track ? track->GetLength() : 0.0f;
}

// x wrapped into [0, 1) (a value that rounds up to 1 becomes 0); 0 for a value that
// is not finite.
inline float WrapLapFraction(float x) {
    if (!std::isfinite(x)) {
        return 0.0f;
    }
    const float wrapped = x - std::floor(x);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

// The signed lap distance from `from` to `x`, wrapped into [-0.5, 0.5).
inline float LapDistanceAhead(float x, float from) {
    float d = WrapLapFraction(x - from + 0.5f) - 0.5f;
    return d;
}

// The index of the first key of the sorted `keys` that is at least x; the count when
// none is.
template <class Item, class Key>
size_t LowerBound(const std::vector<Item>& items, float x, Key key) {
    auto found = std::lower_bound(items.begin(), items.end(), x,
                                  [&key](const Item& item, float value) { return key(item) < value; });
    return size_t(found - items.begin());
}

// The items of a sorted list from lap fraction `from` up to (not including) `to`,
// both in [0, 1): [first, last), or when the window wraps (from > to) [first, count)
// and then [0, last).
struct Stretch {
    size_t first = 0, last = 0;
    bool wraps = false;
};

template <class Item, class Key>
Stretch StretchBetween(const std::vector<Item>& items, float from, float to, Key key) {
    Stretch s;
    s.first = LowerBound(items, from, key);
    s.last = LowerBound(items, to, key);
    s.wraps = from > to;
    return s;
}

// Calls visit(index) for every index of the stretch, in list order from `first`.
template <class Visit> void ForEachIn(const Stretch& s, size_t count, Visit visit) {
    if (s.wraps) {
        for (size_t i = s.first; i < count; ++i) {
            visit(i);
        }
        for (size_t i = 0; i < s.last && i < count; ++i) {
            visit(i);
        }
        return;
    }
    for (size_t i = s.first; i < s.last && i < count; ++i) {
        visit(i);
    }
}

} // namespace track_window

#pragma once
// The placed objects of the levels of venues 2 to 8 ("objects.txt"), made from their
// circuit's layout by a table of rules: each rule names a class and the maker of its
// block, how far apart its items stand (jittered by a generator seeded with the
// circuit), on which side and lateral, where along the lap (everywhere, on long
// straights, before tight bends, at tunnel mouths) and what it keeps clear of (the
// grid, tunnels, the crossing, sand, the other items). Level 1's objects are written by
// hand. The same circuit gives the same text on every run.
#include "tools/content/TrackLayout.h"

#include <string>
#include <vector>

namespace content {

// Where along the lap a rule places.
enum class PlaceWhere { kAll, kLongStraights, kBeforeBends, kTunnelMouths };

// One placed item: its rule's class, the lap metre and the lateral across the road
// (0 the left edge, 1 the right, as the layout runs).
struct PlacedItem {
    int rule;
    int kind; // the rule's kind in turn (a crate's weapon)
    float metre, lateral;
};

// The items of every rule on the layout, in rule order, each rule's by lap metre.
std::vector<PlacedItem> PlaceItems(const TrackLayout& layout);
// The whole objects.txt of a level riding the layout (its markers, gantry, pines and
// the rules' items).
std::string PlacedObjectsFile(const TrackLayout& layout);

// The crate rule's figures: one every 300 m, laterals 0.25, 0.5, 0.75 and the seven
// weapons in turn, none in a tunnel or within 100 m of the line.
inline constexpr float kCrateSpacing = 300.0f;
inline constexpr float kCrateLineClearance = 100.0f;
inline constexpr int kCrateKinds = 7;

} // namespace content

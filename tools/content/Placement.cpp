/*
 * Turns a circuit's layout into the text of its objects file. PlacedObjectsFile writes two
 * markers, the gantry and the pine forest, then asks PlaceItems for the items made by rules and
 * hands each to the block writer its rule selects. PlaceItems walks kRules in order, takes
 * candidate lap metres from Stations, drops those KeptClear rejects and gives the rest a lateral
 * and a kind. One generator, seeded from the circuit number, runs through the rules, so the order
 * of rules and the number of draws decide where later items stand, and equal layouts give equal
 * text.
 */
#include "tools/content/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace content {

namespace {

// The builder's own generator (no library distribution: they differ between
// standard libraries): numbers in [0, 1).
class PlacementRandom {
public:
    // Unsigned arithmetic wraps, so a large product is well defined. The added constant keeps seed
    // 0 from starting at state 0.
    explicit PlacementRandom(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    float Next() {
        // The low bits of such a generator repeat quickly, so they are dropped. The 24 bits kept
        // fit a float exactly; the largest result is therefore just below 1 and cannot round up to
        // it.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }

private:
    uint32_t state;
};

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(value));
    return text;
}

std::string Position(const Vector3& p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

// The element header every block starts with.
std::string ElementHeader(const std::string& name, int priority, const char* indent) {
    // The indent goes before each line, so the same header serves at the top level (empty indent)
    // and nested in another block (four spaces).
    const std::string in = indent;
    return in + "[GameElement] \"" + name + "\"\n" + in + "{\n" + in + "    \"Enabled\" 1\n" + in +
           "    \"Visible\" 1\n" + in + "    \"group\" 0\n" + in + "    \"displayDistance\" 0\n" + in +
           "    \"priority\" " + std::to_string(priority) + "\n" + in + "    \"is parented\" 0\n" + in + "}\n";
}

std::string Banner(const std::string& title) { return "# ------------------------------------------------ " + title + "\n"; }

std::string Marker(const char* name, int priority) {
    return Banner(name) + "DYNAMIC OBJECT START\nclass type: \"class PriorityCheckElement\"\n" +
           ElementHeader(name, priority, "") + "\n";
}

std::string ClumpBlock(const std::string& name, const char* model, const Vector3& position) {
    return "DYNAMIC OBJECT START\nclass type: \"class ClumpElement\"\n[ClumpElement] \"" + name + "\"\n{\n" +
           ElementHeader(name, 2, "    ") +
           "\n    \"alpha clip\" 0\n    \"z-write\" 1\n    \"override blend mode\" 0\n    \"Blend Src\" 4\n"
           "    \"Blend Dest\" 5\n    \"cull mode\" 0\n    \"modify color\" 0\n    \"color\" 1 1 1 1\n"
           "    class type: \"class Clump\"\n    [Clump] \"clump\"\n    {\n        \"geometry\" \"<LP>\\objects\\" +
           model + "\"\n        \"textures\" \"<LP>\\<TP>\"\n        \"Position\" " + Position(position) +
           "\n        \"Orientation\" 1 0 0 0\n        \"Scale\" 1 1 1\n    }\n\n    \"Actions Count\" 0\n"
           "    \"Create\" 0\n}\n\n";
}

std::string ForestBlock() {
    const std::string name = "Roadside pines";
    return Banner("Roadside Pines: the whole lap, both sides, 4-12 m beyond the walls") +
           "DYNAMIC OBJECT START\nclass type: \"class ClumpForest\"\n[ClumpForest] \"" + name + "\"\n{\n" +
           ElementHeader(name, 2, "    ") +
           "\n    \"position clump\" \"<LP>\\objects\\forest_roadside.dff\"\n    [Clump] \"clump\"\n    {\n"
           "        \"geometry\" \"<LP>\\objects\\pine.dff\"\n        \"textures\" \"<LP>\\<TP>\"\n"
           "        \"Position\" 0 0 0\n        \"Orientation\" 1 0 0 0\n        \"Scale\" 1 1 1\n    }\n}\n\n";
}

// The crates' weapons in turn, with the names of their blocks.
struct CrateKind {
    const char* name;
    int weapon;
};
// PlaceItems steps through the rows in this order. The table needs a full kCrateKinds rows, as
// CrateBlock builds a string from each name and a missing row would leave a null pointer.
constexpr CrateKind kCrateKindTable[kCrateKinds] = {{"Bat", 0},     {"Nitro", 8},    {"Crowbar", 2},
                                                    {"Grenade", 7}, {"Petrol Bomb", 6}, {"Stun Gun", 4},
                                                    {"Shotgun", 5}};
constexpr float kCrateHeight = 0.5f;

std::string CrateBlock(const TrackLayout& layout, const PlacedItem& item) {
    const CrateKind& kind = kCrateKindTable[item.kind];
    const std::string name = std::string("Crate ") + kind.name + " " + std::to_string(int(std::lround(item.metre)));
    const float halfWidth = layout.HalfWidthAt(item.metre);
    // Turns the 0 to 1 lateral into metres from the centre line, left positive: with a half width
    // of 8 m, 0.25 gives 4, 0.5 gives 0 and 0.75 gives -4.
    Vector3 at = layout.At(item.metre, halfWidth * (1 - 2 * item.lateral));
    at.y += kCrateHeight;
    return Banner(name) + "DYNAMIC OBJECT START\nclass type: \"class WeaponCrate\"\n[WeaponCrate] \"" + name +
           "\"\n{\n" + ElementHeader(name, 0, "") + "    \"position\" " + Position(at) +
           "\n    \"rotation\" 1 0 0 0\n    \"global y offset\" 1.2\n    \"rotation speed\" 1.5707964\n"
           "    \"weapon type\" " + std::to_string(kind.weapon) + "\n}\n\n";
}

// A lamp post beside each tunnel mouth, on the left beyond the verge.
constexpr float kLampBeyondFoot = 0.6f;

std::string LampBlock(const TrackLayout& layout, const PlacedItem& item, int index) {
    // Left is positive, so the extra distance is added on the left and taken away on the right;
    // both move the post outwards from the wall's foot.
    const float lateral = WallFootLateral(layout, item.metre, item.lateral < 0.5f) +
                          (item.lateral < 0.5f ? kLampBeyondFoot : -kLampBeyondFoot);
    Vector3 at = layout.At(item.metre, lateral);
    at.y -= 0.1f;
    return Banner("Lamp Post " + std::to_string(index) + ": lap metre " + Number(item.metre)) +
           ClumpBlock("Lamp Post " + std::to_string(index), "lamppost.dff", at);
}

enum class Rule { kCrates, kTunnelLamps };

struct PlacementRule {
    Rule rule;
    PlaceWhere where;
    float spacing, jitter;  // metres between items and how far each may move
    float laterals[3];      // across the road in turn
    int lateralCount;
    float lineClearance;    // metres clear of the line either way
    bool clearOfTunnels;
    float crossingClearance;
};

// PlacedItem::rule is an index into this table. Reordering the rows changes the order of the
// blocks, and can change which random numbers a rule draws.
const PlacementRule kRules[] = {
    {Rule::kCrates, PlaceWhere::kAll, kCrateSpacing, 20.0f, {0.25f, 0.5f, 0.75f}, 3, kCrateLineClearance, true,
     30.0f},
    {Rule::kTunnelLamps, PlaceWhere::kTunnelMouths, 0, 0, {0.0f, 1.0f, 0.0f}, 2, 0, false, 0},
};

bool KeptClear(const TrackLayout& layout, const PlacementRule& rule, float s) {
    // True means the item is dropped. On a 5000 m lap a 100 m clearance keeps metres 100 to 4900,
    // ends included; a clearance of 0 still drops metres outside the lap.
    if (s < rule.lineClearance || s > layout.length - rule.lineClearance) {
        return true;
    }
    if (rule.clearOfTunnels && layout.InTunnel(s)) {
        return true;
    }
    // The comparison is strict, so a clearance of 0 rejects nothing here.
    return std::any_of(layout.crossings.begin(), layout.crossings.end(), [&](const LapCrossing& c) {
        return std::fabs(s - c.lower) < rule.crossingClearance || std::fabs(s - c.upper) < rule.crossingClearance;
    });
}

// Lap metres a rule places at, before keep-outs.
std::vector<float> Stations(const TrackLayout& layout, const PlacementRule& rule, PlacementRandom& random) {
    std::vector<float> stations;
    switch (rule.where) {
    case PlaceWhere::kAll:
        // Needs a spacing above 0, or the loop would not end. The jitter goes on the stored metre
        // and not on s, so it does not accumulate: the first crate falls between 280 and 320, the
        // second between 580 and 620.
        for (float s = rule.spacing; s < layout.length; s += rule.spacing) {
            stations.push_back(s + (2 * random.Next() - 1) * rule.jitter);
        }
        break;
    case PlaceWhere::kTunnelMouths:
        for (const LapSpan& tunnel : layout.tunnels) {
            stations.push_back(tunnel.start);
            stations.push_back(tunnel.end);
        }
        break;
    case PlaceWhere::kLongStraights:
    case PlaceWhere::kBeforeBends:
        break;
    }
    return stations;
}

} // namespace

std::vector<PlacedItem> PlaceItems(const TrackLayout& layout) {
    std::vector<PlacedItem> items;
    PlacementRandom random(uint32_t(layout.circuit));
    for (size_t r = 0; r < std::size(kRules); ++r) {
        const PlacementRule& rule = kRules[r];
        // Counts only the stations that were kept, so a rejected one leaves no gap in the
        // sequence. With 3 laterals and 7 kinds, a pair of lateral and weapon comes back after 21
        // crates.
        int turn = 0;
        for (float s : Stations(layout, rule, random)) {
            if (KeptClear(layout, rule, s)) {
                continue;
            }
            // A tunnel mouth gets one item for each lateral at the same metre; elsewhere a station
            // gets a single item, whose lateral changes from turn to turn.
            for (int side = 0; side < (rule.where == PlaceWhere::kTunnelMouths ? rule.lateralCount : 1); ++side) {
                const float lateral = rule.where == PlaceWhere::kTunnelMouths
                                          ? rule.laterals[side]
                                          : rule.laterals[turn % rule.lateralCount];
                items.push_back({int(r), turn % kCrateKinds, s, lateral});
            }
            ++turn;
        }
    }
    return items;
}

std::string PlacedObjectsFile(const TrackLayout& layout) {
    std::string text = Marker("Start Marker", 0) + Marker("Unused Marker", -1);
    text += "# The placed objects of circuit " + std::to_string(layout.circuit) + ", made by the builder's rules; the lap is " +
            Number(layout.length) + " m from the start line.\n\n";
    text += Banner("Start Gantry: lap metre 0, over the road") + ClumpBlock("Start Gantry", "gantry.dff", {0, -0.1f, 0});
    text += ForestBlock();
    // Numbers the lamps from 1 across all tunnels, which gives each post a name of its own.
    int lamp = 0;
    for (const PlacedItem& item : PlaceItems(layout)) {
        switch (kRules[item.rule].rule) {
        case Rule::kCrates:
            text += CrateBlock(layout, item);
            break;
        case Rule::kTunnelLamps:
            text += LampBlock(layout, item, ++lamp);
            break;
        }
    }
    return text;
}

} // namespace content

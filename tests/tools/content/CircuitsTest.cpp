// The eight circuits: their characters, the builder's checks (each broken rule caught
// alone, with its metre), the same bytes on every build, and the game's track path on
// the generated edges of their levels.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "game/GameParameters.h"
#include "physics/TrackPath.h"
#include "physics/TrackWorld.h"
#include "tools/content/CircuitChecks.h"
#include "tools/content/Circuits.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Placement.h"
#include "tools/content/TrackLayout.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using content::Circuit;
using content::CircuitLayout;
using content::CircuitSpec;
using content::TrackLayout;

namespace {

size_t VertexCount(const TrackLayout& layout) {
    size_t vertices = 0;
    for (const CollisionWorld::Sector& sector : content::BuildCollisionWorld(layout).sectors) {
        vertices += sector.vertices.size();
    }
    return vertices;
}

content::CircuitFacts FactsOf(const TrackLayout& layout) {
    return {content::InvalidRespawnAreas(layout), content::GateCountsOfVenue(layout.circuit), VertexCount(layout)};
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

} // namespace

// Each circuit's character as planned: its lap within 5 % of the planned length, the
// road 10 to 16 m wide, the banks, tunnels and the one crossing where they belong.
TEST(Circuits, EachHasItsCharacter) {
    struct Planned {
        float lap;
        float widest, narrowest;
        float steepestBank; // degrees
        size_t tunnels, crossings;
        float highest, lowest;
    };
    const Planned planned[content::kCircuitCount] = {
        {1613.6f, 12, 12, 0, 1, 0, 10, 0},  // harbour ring
        {2200, 12, 12, 0, 0, 0, 30, 0},     // quarry: 30 m climb
        {3400, 16, 14, 0, 0, 0, 0, 0},      // airfield: the runway 16 m
        {2400, 12, 12, 0, 1, 1, 8, 0},      // figure of eight: the bridge 8 m
        {1200, 10, 10, 0, 1, 0, 0, 0},      // town: 10 m streets, the underpass
        {3000, 12, 12, 5, 1, 0, 15, -15},   // hills: rolls of 15 m, a 5 degree bank
        {1800, 14, 14, 6, 0, 0, 0, 0},      // bowl: two 6 degree bends
        {4000, 12, 12, 0, 2, 0, 6, -8},     // coast: two tunnels
    };
    for (int n = 1; n <= content::kCircuitCount; ++n) {
        SCOPED_TRACE(n);
        const TrackLayout& layout = CircuitLayout(n);
        const Planned& p = planned[n - 1];
        EXPECT_EQ(layout.circuit, n);
        EXPECT_NEAR(layout.length, p.lap, 0.05f * p.lap);
        float widest = 0, narrowest = 1e9f, bank = 0, highest = -1e9f, lowest = 1e9f;
        for (size_t i = 0; i < layout.centre.size(); ++i) {
            widest = std::max(widest, 2 * layout.halfWidth[i]);
            narrowest = std::min(narrowest, 2 * layout.halfWidth[i]);
            bank = std::max(bank, std::fabs(layout.bank[i]) * 180.0f / 3.14159265f);
            highest = std::max(highest, layout.centre[i].y);
            lowest = std::min(lowest, layout.centre[i].y);
        }
        EXPECT_FLOAT_EQ(widest, p.widest);
        EXPECT_FLOAT_EQ(narrowest, p.narrowest);
        EXPECT_NEAR(bank, p.steepestBank, 0.01f);
        EXPECT_EQ(layout.tunnels.size(), p.tunnels);
        EXPECT_EQ(layout.crossings.size(), p.crossings);
        EXPECT_NEAR(highest, p.highest, 0.05f);
        EXPECT_NEAR(lowest, p.lowest, 0.05f);
    }
    // The town's corners: eight right angles of 25 to 30 m.
    int corners = 0;
    for (const content::LayoutPiece& piece : CircuitLayout(5).pieces) {
        if (piece.radius > 0) {
            ++corners;
            EXPECT_EQ(std::fabs(piece.degrees), 90.0f);
            EXPECT_GE(piece.radius, 25.0f);
            EXPECT_LE(piece.radius, 30.0f);
        }
    }
    EXPECT_EQ(corners, 8);
}

TEST(CircuitChecks, TheEightPass) {
    for (int n = 1; n <= content::kCircuitCount; ++n) {
        const TrackLayout& layout = CircuitLayout(n);
        EXPECT_EQ(Lines(content::CheckCircuit(layout, FactsOf(layout))), "") << "circuit " << n;
    }
}

// Each broken rule gives one line naming the rule, where it breaks and its limit.
TEST(CircuitChecks, EachBrokenRuleIsNamedWithItsMetre) {
    struct Case {
        const char* what;
        int circuit;
        std::function<void(CircuitSpec&)> spec;
        std::function<void(TrackLayout&, content::CircuitFacts&)> layout;
        const char* words;
        const char* metre;
    };
    const auto none = [](CircuitSpec&) {};
    const auto same = [](TrackLayout&, content::CircuitFacts&) {};
    const Case cases[] = {
        {"a lap turning 350 degrees", 1, [](CircuitSpec& s) { s.pieces[10].degrees = -130; }, same,
         "does not close", "(limit 0.01 m, 0.01 degrees)"},
        {"straights 15 m apart", 3, none,
         [](TrackLayout& l, content::CircuitFacts&) {
             // Most of the runway, 600 m from the start straight, moved to 15 m beside it.
             for (size_t i = 900; i < 1700; ++i) {
                 l.centre[i] = l.centre[i] + l.Left(i) * 585.0f;
             }
         },
         "walls", "(limit 4 m)"},
        {"a 60 degree crossing", 4, none,
         [](TrackLayout& l, content::CircuitFacts&) {
             const float c = 0.8660254f, s = 0.5f;
             for (size_t i = size_t(l.crossings[0].upper) - 45; i < size_t(l.crossings[0].upper) + 45; ++i) {
                 const Vector3 f = l.forward[i];
                 l.forward[i] = {f.x * c - f.z * s, 0, f.x * s + f.z * c};
             }
         },
         "30.0 degrees off square", "lap metre 1071"},
        {"a 4 m crossing", 4, [](CircuitSpec& s) { s.bumps[0].height = 4; }, same, "4.0 m over the road below",
         "lap metre 1071"},
        {"tunnels out of order", 8, [](CircuitSpec& s) { std::swap(s.tunnels[0], s.tunnels[1]); }, same,
         "comes before", "lap metre 1787"},
        {"a tunnel over the crossing", 4, [](CircuitSpec& s) { s.tunnels.insert(s.tunnels.begin(), {2, 150, 60}); },
         same, "runs over the crossing", "lap metre 1044"},
        {"a gate in a tunnel", 1, none,
         [](TrackLayout&, content::CircuitFacts& f) { f.gateCounts = {5}; }, "gate 2/5 at lap metre 645",
         "in a tunnel"},
        {"overlapping respawn areas", 1, none,
         [](TrackLayout&, content::CircuitFacts& f) { f.respawnAreas = {{300, 400}, {350, 450}}; },
         "respawn area 2 at lap metre 350.0 overlaps", "ending at 400.0"},
        {"a 12 % grade", 1, [](CircuitSpec& s) { s.bumps[0].height = 16; }, same, "grade 12.0 % at lap metre 1067", "(limit 8 %)"},
        {"a 15 m radius", 1,
         [](CircuitSpec& s) {
             s.pieces[9].radius = 15;
             s.sandArcs.clear();
         },
         same, "radius 15.0 m at lap metre 1082", "(limit 20 m)"},
        {"a bent grid", 1, [](CircuitSpec& s) { s.pieces[0].length = 5; }, same, "the grid bends at lap metre 5.0",
         "straight from 52 m behind"},
        {"17 tunnels", 8,
         [](CircuitSpec& s) {
             s.tunnels.clear();
             for (int k = 0; k < 17; ++k) {
                 s.tunnels.push_back({6, 20.0f + 40.0f * float(k), 10});
             }
         },
         same, "17 tunnels", "(limit 16)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircuitSpec spec = Circuit(c.circuit);
        c.spec(spec);
        TrackLayout layout = content::BuildLayout(spec);
        content::CircuitFacts facts{{}, {}, 0};
        c.layout(layout, facts);
        const std::vector<std::string> lines = content::CheckCircuit(layout, facts);
        ASSERT_EQ(lines.size(), 1u) << Lines(lines);
        EXPECT_NE(lines[0].find(c.words), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.metre), std::string::npos) << lines[0];
    }
}

// Two builds of a circuit give the same layout and the same collision world, the one
// in the run folder; level 1's files are as they were before the circuits were written
// as specs (CRC-32s taken then).
TEST(Circuits, BuildTheSameBytesEveryTime) {
    auto bytes = [](const TrackLayout& layout) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(WriteCollisionWorld(content::BuildCollisionWorld(layout), out));
        return out;
    };
    for (int n = 1; n <= content::kCircuitCount; ++n) {
        SCOPED_TRACE(n);
        const TrackLayout a = content::BuildLayout(Circuit(n)), b = content::BuildLayout(Circuit(n));
        ASSERT_EQ(a.centre.size(), b.centre.size());
        EXPECT_EQ(0, std::memcmp(a.centre.data(), b.centre.data(), a.centre.size() * sizeof(Vector3)));
        EXPECT_EQ(content::TrackShadowBytes(a), content::TrackShadowBytes(b));
        const std::vector<uint8_t> world = bytes(a);
        EXPECT_EQ(world, bytes(b));
        char level[16];
        std::snprintf(level, sizeof level, "level%02d", n);
        const std::string path = testsupport::RunFolder() + "/data/common/" + level + "/objects/level_collision.bsp";
        const std::string onDisk = testsupport::ReadFile(path);
        EXPECT_EQ(onDisk, std::string(world.begin(), world.end())) << path;
        EXPECT_EQ(content::PlacedObjectsFile(a), content::PlacedObjectsFile(b));
    }
    struct Recorded {
        const char* file;
        uint32_t crc;
    };
    const Recorded level1[] = {
        {"common/level01/objects/street_left.spl", 0xb6f28f02u},
        {"common/level01/objects/street_right.spl", 0x831cd369u},
        {"common/level01/trackshadow.raw", 0xf9ddd727u},
        {"common/level01/objects/level_collision.bsp", 0x6cf4526fu},
        {"pc/level01/objects/level.bsp", 0x0720caeau},
    };
    for (const Recorded& r : level1) {
        const std::string data = testsupport::ReadFile(testsupport::RunFolder() + "/data/" + r.file);
        ASSERT_FALSE(data.empty()) << r.file;
        EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))), r.crc)
            << r.file;
    }
}

// The game's track path on each level's generated edges: every edge point matched,
// a lap within 2 % of the layout's, the distance growing with travel (on the reversed
// levels against the layout's direction), width and middle as the layout's, and at the
// crossing each branch its own distance.
TEST(CircuitPaths, TheTrackPathFollowsTheLayout) {
    RwInstallFileSystem();
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) {
        SCOPED_TRACE(level);
        const TrackLayout& layout = content::VenueLayout(content::VenueOf(level));
        char folder[64];
        std::snprintf(folder, sizeof folder, "%s/data/common/level%02d", testsupport::RunFolder().c_str(), level);
        FileSystem::Instance()->SetPath("<CLP>", folder);
        GameParameters::Instance()->activeTrack = level;
        const size_t logBefore = testsupport::ReadLog().size();
        TrackPath path;
        ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
        EXPECT_EQ(testsupport::ReadLog().find("could not find intersection", logBefore), std::string::npos);
        EXPECT_NEAR(path.GetLength(), layout.length, 0.02f * layout.length);
        const bool reversed = TrackPath::DirectionSignOf(level) < 0;
        EXPECT_EQ(path.GetDirectionSign() < 0, reversed);
        // Width and middle as the layout's, outside the bends under 30 m (there the
        // path pairs the inner edge's points with the outer's at an angle).
        auto inTightBend = [&layout](float s) {
            for (const content::LayoutPiece& piece : layout.pieces) {
                if (piece.radius > 0 && piece.radius < 30 && s > piece.span.start - 20 && s < piece.span.end + 20) {
                    return true;
                }
            }
            return false;
        };
        float worstWidth = 0, worstMiddle = 0, widthAt = 0, middleAt = 0;
        for (float s = 20; s < layout.length - 20; s += 10) {
            const float here = path.FindDistance(layout.At(s, 0), -1, false);
            const float later = path.FindDistance(layout.At(reversed ? s - 10 : s + 10, 0), -1, false);
            EXPECT_GT(later, here) << "lap metre " << s;
            if (inTightBend(s)) {
                continue;
            }
            const float width = std::fabs(path.GetWidth(here) - 2 * layout.HalfWidthAt(s));
            const float middle = (path.TrackSpaceToWorld(here, 0.5f) - layout.At(s, 0)).Length();
            if (width > worstWidth) {
                worstWidth = width, widthAt = s;
            }
            if (middle > worstMiddle) {
                worstMiddle = middle, middleAt = s;
            }
        }
        EXPECT_LE(worstWidth, 0.5f) << "at lap metre " << widthAt;
        EXPECT_LE(worstMiddle, 1.0f) << "at lap metre " << middleAt;
        for (const content::LapCrossing& crossing : layout.crossings) {
            for (float s : {crossing.lower, crossing.upper}) {
                const float expected = (reversed ? layout.length - s : s) / layout.length;
                EXPECT_NEAR(path.FindDistance(layout.At(s, 0), -1, false), expected, 0.02f) << "lap metre " << s;
            }
        }
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    GameParameters::Instance()->activeTrack = 1;
    RwUninstallFileSystem();
}

// The rules' items on every circuit: crates every 300 m, clear of the tunnels and of
// the line by 100 m, laterals and weapons in turn; a lamp post each side of each
// tunnel mouth.
TEST(Placement, RulesPlaceCratesAndTunnelLamps) {
    for (int n = 2; n <= content::kCircuitCount; ++n) {
        SCOPED_TRACE(n);
        const TrackLayout& layout = CircuitLayout(n);
        int crates = 0, lamps = 0;
        float last = -1e9f;
        for (const content::PlacedItem& item : content::PlaceItems(layout)) {
            if (item.rule == 0) {
                EXPECT_FALSE(layout.InTunnel(item.metre)) << item.metre;
                EXPECT_GE(item.metre, content::kCrateLineClearance);
                EXPECT_LE(item.metre, layout.length - content::kCrateLineClearance);
                EXPECT_GT(item.metre - last, content::kCrateSpacing - 50.0f);
                EXPECT_EQ(item.kind, crates % content::kCrateKinds);
                const float laterals[] = {0.25f, 0.5f, 0.75f};
                EXPECT_EQ(item.lateral, laterals[crates % 3]);
                last = item.metre;
                ++crates;
            } else {
                ++lamps;
            }
        }
        EXPECT_GE(crates, int(layout.length / content::kCrateSpacing) - 2 - int(layout.tunnels.size()));
        EXPECT_EQ(lamps, int(4 * layout.tunnels.size()));
    }
}

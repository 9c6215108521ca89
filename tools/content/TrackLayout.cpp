/*
 * Turns a sampled centre line into what a level needs: points on the road, edge splines, shade
 * bytes, and collision and render worlds. CentreAt, LeftAt, HalfWidthAt and BankAt interpolate the
 * per-metre samples, At combines them into a point across the road, and the geometry is placed
 * through At. BuildRenderWorld starts from BuildCollisionWorld's sectors, adds grass banks,
 * converts the result to drawable sectors and finally lays ground cells around it. Lap metres run
 * parallel to the vertices throughout, because the light is worked out from them. The flat test
 * level has its own closed-form layout and collision grid.
 */
#include "tools/content/TrackLayout.h"

#include "tools/content/Circuits.h"

#include "core/MathUtil.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace content {

const TrackLayout& Level1Layout() { return CircuitLayout(1); }

float FlatRadius() {
    // Half the square less the inset = half a straight + the radius, and the lap is
    // two straights and a full circle.
    const float reach = 0.5f * kFlatSquareSize - kFlatEdgeInset;
    // Solves reach = straight / 2 + r with straight = length / 2 - pi * r. With a reach of 90 and
    // a length of 500 this is (90 - 125) / (1 - 1.5708), about 61.3 m; numerator and denominator
    // are both negative.
    return (reach - 0.25f * kFlatLength) / (1.0f - 0.5f * kPi);
}

// Half the lap is one straight and one half circle, so with a radius of about 61.3 m this leaves
// 250 - 192.6, about 57.4 m.
float FlatStraight() { return 0.5f * kFlatLength - kPi * FlatRadius(); }

namespace {

TrackLayout BuildFlat() {
    const float r = FlatRadius(), l = FlatStraight(), half = 0.5f * l;
    TrackLayout layout;
    layout.length = kFlatLength;
    for (int i = 0; i < int(kFlatLength); ++i) {
        // u is the distance into the current stretch. Each failed test below has already
        // subtracted the stretch it tested, so the next branch starts from its own zero;
        // reordering the branches would break that.
        double u = double(i), heading = 0;
        double x = 0, z = 0;
        const double arc = kPi * double(r);
        if (u < half) {
            // The lap starts in the middle of a straight, so only half of it comes before the
            // first half circle and the other half is left for the final branch.
            x = u, z = r;
        } else if ((u -= half) < arc) {
            heading = u / r;
            x = half + r * std::sin(heading), z = r * std::cos(heading);
        } else if ((u -= arc) < l) {
            heading = kPi;
            x = half - u, z = -r;
        } else if ((u -= l) < arc) {
            const double a = u / r;
            heading = kPi + a;
            x = -half - r * std::sin(a), z = -r * std::cos(a);
        } else {
            u -= arc;
            heading = 2 * kPi;
            x = -half + u, z = r;
        }
        layout.centre.push_back({float(x), 0, float(z)});
        // A growing heading turns +x towards -z, which is a left turn under TrackLayout::Left, so
        // the infield is on the left all the way round.
        layout.forward.push_back({float(std::cos(heading)), 0, float(-std::sin(heading))});
    }
    // Width and bank need one entry per centre sample, since SampleAt wraps its index by the size
    // of the array it is given.
    layout.halfWidth.assign(layout.centre.size(), kTrackHalfWidth);
    layout.bank.assign(layout.centre.size(), 0.0f);
    layout.pieces.push_back({{0, kFlatLength}, 0, 0});
    return layout;
}

} // namespace

const TrackLayout& FlatLayout() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference.
    static const TrackLayout layout = BuildFlat();
    return layout;
}

CollisionWorld BuildFlatCollisionWorld() {
    CollisionWorld world;
    world.materialTextures = {"C_street", "C_wall"};
    // The square in 10 m cells, a sector per 100 m band along z.
    constexpr int kCells = 30, kBands = 3, kBandCells = kCells / kBands;
    constexpr float kCell = kFlatSquareSize / kCells, kHalf = 0.5f * kFlatSquareSize;
    for (int band = 0; band < kBands; ++band) {
        CollisionWorld::Sector& sector = world.sectors.emplace_back();
        // Each band has its own 11 by 31 vertices, 341 in all. The row on a border between bands
        // is stored in both, because triangle indices are local to a sector.
        for (int j = 0; j <= kBandCells; ++j) {
            for (int i = 0; i <= kCells; ++i) {
                sector.vertices.push_back(
                    {-kHalf + kCell * float(i), 0, -kHalf + kCell * float(band * kBandCells + j)});
            }
        }
        for (int j = 0; j < kBandCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                // Rows are kCells + 1 vertices long, so c sits one row further along z from a.
                // Cell j = 1, i = 0 has a = 31, b = 32, c = 62 and d = 63.
                const uint32_t a = uint32_t(j * (kCells + 1) + i), b = a + 1, c = a + uint32_t(kCells + 1),
                               d = c + 1;
                sector.triangles.push_back({{a, c, b}, 0});
                sector.triangles.push_back({{b, c, d}, 0});
            }
        }
        // The wall stands at z = 0, which falls inside the middle band (z from -50 to 50), so its
        // triangles go into that sector with material 1.
        if (band == kBands / 2) {
            const uint32_t base = uint32_t(sector.vertices.size());
            for (float y : {0.0f, kFlatWallHeight}) {
                sector.vertices.push_back({-kFlatWallHalfLength, y, 0});
                sector.vertices.push_back({kFlatWallHalfLength, y, 0});
            }
            sector.triangles.push_back({{base, base + 2, base + 1}, 1});
            sector.triangles.push_back({{base + 1, base + 2, base + 3}, 1});
        }
    }
    return world;
}

Vector3 TrackLayout::CentreAt(float s) const {
    const size_t n = centre.size();
    s = std::fmod(s, length);
    if (s < 0) {
        s += length;
    }
    // A tiny negative s can round up to exactly length after the wrap, so the index is held to the
    // last sample. The centre line must not be empty, or n - 1 would wrap round.
    const size_t i = std::min(size_t(std::floor(s)), n - 1);
    if (i + 1 < n) {
        return centre[i] + (centre[i + 1] - centre[i]) * (s - float(i));
    }
    // The last sample runs on to the start line, which is sample 0.
    const float span = std::max(length - float(i), 1e-3f);
    return centre[i] + (centre[0] - centre[i]) * std::min((s - float(i)) / span, 1.0f);
}

Vector3 TrackLayout::LeftAt(float s) const {
    s = std::fmod(s, length);
    if (s < 0) {
        s += length;
    }
    const size_t i = size_t(std::floor(s)) % centre.size();
    const size_t j = (i + 1) % centre.size();
    const float f = s - std::floor(s);
    // A blend of two unit vectors that differ is shorter than 1, so it is normalised; otherwise
    // lateral distances would shrink in curves.
    Vector3 l = Left(i) * (1 - f) + Left(j) * f;
    l.Normalize();
    return l;
}

namespace {

// A per-sample value at lap metre s, interpolated (exact where neighbours agree).
float SampleAt(const TrackLayout& layout, const std::vector<float>& values, float s) {
    s = std::fmod(s, layout.length);
    if (s < 0) {
        s += layout.length;
    }
    // The remainder keeps the index valid if rounding has brought s up to length, and makes the
    // last sample blend into sample 0.
    const size_t i = size_t(std::floor(s)) % values.size();
    const size_t j = (i + 1) % values.size();
    return values[i] + (values[j] - values[i]) * (s - std::floor(s));
}

constexpr float kSandRamp = 20.0f;         // sand narrows to the verge over this
// Twice kSandRamp: 20 m at full width and 20 m of narrowing. SandAt therefore changes to grass
// just where SandReach is back to the verge's width; change the two together.
constexpr float kSandMaterialReach = 40.0f; // ... and its material runs this far past the arc

// Width of the run-off from one sand area, without wrapping s round the lap. For an arc from 100
// to 150 the full 15 m holds from 80 to 170. At s = 70 the factor is (70 - 60) / 20 = 0.5, giving
// 3 + 12 * 0.5 = 9 m, and from 60 down it is the 3 m verge.
float SandReach(const SandRunOff& sand, float s) {
    const float start = sand.arc.start - kSandRamp, end = sand.arc.end + kSandRamp;
    if (s <= start - kSandRamp || s >= end + kSandRamp) {
        return kVergeWidth;
    }
    float f = 1;
    if (s < start) {
        f = (s - (start - kSandRamp)) / kSandRamp;
    } else if (s > end) {
        f = ((end + kSandRamp) - s) / kSandRamp;
    }
    return kVergeWidth + (kSandWidth - kVergeWidth) * f;
}

} // namespace

float TrackLayout::HalfWidthAt(float s) const { return SampleAt(*this, halfWidth, s); }

float TrackLayout::BankAt(float s) const { return SampleAt(*this, bank, s); }

// Lateral is measured along the tilted surface, so its horizontal part shrinks by the cosine. With
// a bank of 0.1 rad, 6 m left lands about 5.97 m out and 0.6 m up, and 6 m right as far down. The
// same tilt carries on past the road edge to the walls' feet.
Vector3 TrackLayout::At(float s, float lateral) const {
    const float tilt = BankAt(s);
    if (tilt == 0) {
        return CentreAt(s) + LeftAt(s) * lateral;
    }
    Vector3 p = CentreAt(s) + LeftAt(s) * (lateral * std::cos(tilt));
    p.y += lateral * std::sin(tilt);
    return p;
}

bool TrackLayout::InTunnel(float s) const {
    return std::any_of(tunnels.begin(), tunnels.end(), [s](const LapSpan& t) { return t.Holds(s); });
}

// Where sand areas overlap on one side the widest wins, and the result never falls below the
// verge's width.
float TrackLayout::RunOff(float s, bool left) const {
    float reach = kVergeWidth;
    for (const SandRunOff& sand : sands) {
        if (sand.left == left) {
            reach = std::max(reach, SandReach(sand, s));
        }
    }
    return reach;
}

bool TrackLayout::SandAt(float s, bool left) const {
    return std::any_of(sands.begin(), sands.end(), [s, left](const SandRunOff& sand) {
        return sand.left == left && s > sand.arc.start - kSandMaterialReach &&
               s < sand.arc.end + kSandMaterialReach;
    });
}

std::vector<Vector3> EdgePoints(const TrackLayout& layout, bool left) {
    std::vector<Vector3> points;
    // Stopping half a spacing before the end keeps the last point from crowding the first. A 500 m
    // lap gives 100 points, the last at 495; at 502 m the last is still 495, while at 503 m there
    // is one more at 500.
    for (float s = 0; s < layout.length - 0.5f * kEdgeSplineSpacing; s += kEdgeSplineSpacing) {
        const float halfWidth = layout.HalfWidthAt(s);
        points.push_back(layout.At(s, left ? halfWidth : -halfWidth));
    }
    return points;
}

namespace {

// How far into the tunnels lap metre s is, 0 outside to 1 inside, fading over `fade`
// metres centred on each mouth.
float TunnelDepth(const TrackLayout& layout, float s, float fade) {
    float depth = 0;
    for (const LapSpan& tunnel : layout.tunnels) {
        // Distance inside the span widened by half a fade at each end, taken from the nearer end.
        // For a tunnel starting at 300 with a fade of 20, s = 290 gives 0, the mouth itself 0.5
        // and s = 310 gives 1, if the far end is not nearer.
        const float into = std::min(s - (tunnel.start - fade / 2), (tunnel.end + fade / 2) - s);
        depth = std::max(depth, std::clamp(into / fade, 0.0f, 1.0f));
    }
    return depth;
}

} // namespace

std::vector<uint8_t> TrackShadowBytes(const TrackLayout& layout) {
    constexpr int kWidth = int(kTrackShadeRowBytes), kHeight = 1024;
    constexpr float kOpen = 143, kTunnel = 60, kRamp = 20;
    std::vector<uint8_t> bytes(size_t(kWidth * kHeight));
    for (int row = 0; row < kHeight; ++row) {
        const float s = float(row) / float(kHeight) * layout.length;
        // Light fades over 20 m centred on each mouth.
        const float f = TunnelDepth(layout, s, kRamp);
        // At a mouth f is 0.5, so the shade is 143 - 41.5 = 101.5, which lround takes to 102.
        const uint8_t shade = uint8_t(std::lround(kOpen + (kTunnel - kOpen) * f));
        std::fill(bytes.begin() + row * kWidth, bytes.begin() + (row + 1) * kWidth, shade);
    }
    return bytes;
}

namespace {

// The circuit's cross-sections are this far apart along the lap (about).
constexpr float kSectionStep = 2.5f;

// Rounding up keeps the real step at or below kSectionStep and lets a whole number of sections
// fill the lap. A 501 m lap has 201 sections of about 2.49 m. AddHillBanks uses the same count so
// that its sections line up with the walls'.
int SectionCount(const TrackLayout& layout) { return int(std::ceil(layout.length / kSectionStep)); }

} // namespace

float GroundPlaneHeight(const TrackLayout& layout) {
    float lowest = 1e30f;
    for (const Vector3& c : layout.centre) {
        lowest = std::min(lowest, c.y);
    }
    return lowest - kGroundDrop;
}

// Signed like every lateral here: positive on the left, negative on the right, ready to pass to
// At.
float WallFootLateral(const TrackLayout& layout, float s, bool left) {
    const float reach = layout.HalfWidthAt(s) + layout.RunOff(s, left);
    return left ? reach : -reach;
}

namespace {

// Where a strip's side runs across a cross-section.
enum class Across { kRoadLeft, kRoadRight, kFootLeft, kFootRight, kVergeRight };

float LateralOf(const TrackLayout& layout, float s, Across where) {
    const float halfWidth = layout.HalfWidthAt(s);
    switch (where) {
    case Across::kRoadLeft:
        return halfWidth;
    case Across::kRoadRight:
        return -halfWidth;
    case Across::kFootLeft:
        return WallFootLateral(layout, s, true);
    case Across::kFootRight:
        return WallFootLateral(layout, s, false);
    case Across::kVergeRight:
        break;
    }
    // The right edge of the plain verge, whatever sand there is. It is the same place as
    // kFootRight where the right side has no sand.
    return -(halfWidth + kVergeWidth);
}

} // namespace

// Walks the lap in cross-section steps and joins each pair of sections with strips. If lapMetres
// is given it should start empty, as one list is appended per sector and its index has to match
// the sector's.
CollisionWorld BuildCollisionWorld(const TrackLayout& layout, std::vector<std::vector<float>>* lapMetres) {
    CollisionWorld world;
    for (const char* name : kTrackMaterials) {
        world.materialTextures.push_back(name);
    }
    constexpr float kSectorLength = 100.0f;
    const int sectionCount = SectionCount(layout);
    const float step = layout.length / float(sectionCount);
    CollisionWorld::Sector* sector = nullptr;
    float sectorEnd = -1;
    for (int k = 0; k < sectionCount; ++k) {
        const float s0 = step * float(k), s1 = step * float(k + 1);
        // The starting sectorEnd of -1 opens the first sector at k = 0. Later ones open at the
        // first section boundary 100 m or more on, so a sector holds whole sections and can run
        // slightly over; the tolerance absorbs rounding in step * k.
        if (s0 >= sectorEnd - 1e-3f) {
            world.sectors.emplace_back();
            // Fetched again after each emplace_back, since growing the vector may move the sectors
            // and leave the old pointer dangling.
            sector = &world.sectors.back();
            if (lapMetres) {
                lapMetres->emplace_back();
            }
            sectorEnd = s0 + kSectorLength;
        }
        // Tunnel and sand are decided once per section at its middle, so walls, roof and ground
        // materials change only on section boundaries.
        const float middle = 0.5f * (s0 + s1);
        const bool tunnel = layout.InTunnel(middle);
        auto at = [&](float s, Across where, float height) {
            // The height is added straight up after the bank has been applied, so walls stand
            // vertical on a tilted road.
            return layout.At(s, LateralOf(layout, s, where)) + Vector3(0, height, 0);
        };
        // A strip between the two sections: where its two sides run across each
        // section, and their heights.
        auto strip = [&](int material, Across sideA, float heightA, Across sideB, float heightB) {
            const uint32_t base = uint32_t(sector->vertices.size());
            sector->vertices.push_back(at(s0, sideA, heightA));
            sector->vertices.push_back(at(s0, sideB, heightB));
            sector->vertices.push_back(at(s1, sideA, heightA));
            sector->vertices.push_back(at(s1, sideB, heightB));
            if (lapMetres) {
                // One lap metre per vertex, in the same order as the four pushes above.
                // BuildRenderWorld reads both lists with one index.
                lapMetres->back().insert(lapMetres->back().end(), {s0, s0, s1, s1});
            }
            sector->triangles.push_back({{base, base + 2, base + 1}, material});
            sector->triangles.push_back({{base + 1, base + 2, base + 3}, material});
        };
        const float wallHeight = tunnel ? kTunnelHeight : kWallHeight;
        const int wall = tunnel ? kStone : kWall;
        // Sides A and B follow one loop round the cross-section: down the left wall, across to the
        // right, up the right wall and back along the roof. Swapping the two sides of a strip
        // would flip its winding against the others.
        strip(kStreet, Across::kRoadLeft, 0, Across::kRoadRight, 0);
        strip(layout.SandAt(middle, true) ? kSand : kGrass, Across::kFootLeft, 0, Across::kRoadLeft, 0);
        strip(layout.SandAt(middle, false) ? kSand : kGrass, Across::kRoadRight, 0, Across::kFootRight, 0);
        strip(wall, Across::kFootLeft, wallHeight, Across::kFootLeft, 0);
        strip(wall, Across::kFootRight, 0, Across::kFootRight, wallHeight);
        if (tunnel) {
            strip(kStone, Across::kVergeRight, kTunnelHeight, Across::kFootLeft, kTunnelHeight);
        }
    }
    return world;
}

namespace {

namespace gfx = kit::gfx;

constexpr int kGroundCellSteps = 8;           // quads along a cell's side
constexpr float kGroundPatch = 60.0f;         // metres between the ground's light patches
constexpr uint8_t kGroundLight = 255;         // the ground's light at its brightest
constexpr uint8_t kGroundPatchDarkening = 36; // ... and that much darker at the darkest
constexpr float kTextureMetres = 4.0f;        // one texture repeat
constexpr uint8_t kOpenLight = 255, kTunnelLight = 110;
constexpr float kTunnelFade = 20.0f; // metres of fading light across each mouth

// Inside out, so the first point passed to Grow sets both corners.
const gfx::BBox kEmptyBox{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};

void Grow(gfx::BBox& box, const gfx::V3& p) {
    box.inf = {std::min(box.inf.x, p.x), std::min(box.inf.y, p.y), std::min(box.inf.z, p.z)};
    box.sup = {std::max(box.sup.x, p.x), std::max(box.sup.y, p.y), std::max(box.sup.z, p.z)};
}

// Adding the height to both coordinates keeps the texture from smearing down vertical walls. The
// point (10, 2, 6) maps to u = 3 and v = 2.
gfx::TexCoords GroundUv(const gfx::V3& p) {
    return {(p.x + p.y) / kTextureMetres, (p.z + p.y) / kTextureMetres};
}

// The sector of a shape whose lap metres hold s (the last one when none does).
size_t SectorOfLapMetre(const std::vector<std::vector<float>>& lapMetres, float s) {
    for (size_t k = 0; k < lapMetres.size(); ++k) {
        if (!lapMetres[k].empty() && s >= lapMetres[k].front() && s <= lapMetres[k].back()) {
            return k;
        }
    }
    return lapMetres.size() - 1;
}

// Whether s is on the bridge of a crossing or its ramps' first metres, where the road
// below must stay open.
bool NearTheCrossing(const TrackLayout& layout, float s) {
    constexpr float kOpenUnderTheBridge = 60.0f;
    return std::any_of(layout.crossings.begin(), layout.crossings.end(), [&](const LapCrossing& crossing) {
        return std::fabs(s - crossing.upper) < kOpenUnderTheBridge;
    });
}

// The centre samples on a grid of cells, to find the parts of the lap near a point.
class NearbySamples {
public:
    // Keeps a reference to the layout, which has to outlive this object. Sample indices double as
    // lap metres in RoomFrom.
    explicit NearbySamples(const TrackLayout& layout) : layout(layout) {
        for (size_t i = 0; i < layout.centre.size(); ++i) {
            cells[CellOf(layout.centre[i])].push_back(i);
        }
    }
    // How far a bank may run out from `foot` (at lap metre s) before it comes within
    // `margin` of another part of the circuit (over 60 m of lap away): its road,
    // run-off and walls.
    float RoomFrom(const Vector3& foot, float s, float margin) const {
        constexpr float kOtherPart = 60.0f;
        float room = 1e30f;
        // Looks through the 7 by 7 cells round the foot, which take in every sample within 120 m
        // of it horizontally. With nothing from another part there, the room stays at 1e30, in
        // effect unlimited.
        const auto [cx, cz] = CellOf(foot);
        for (int dx = -kReach; dx <= kReach; ++dx) {
            for (int dz = -kReach; dz <= kReach; ++dz) {
                const auto found = cells.find({cx + dx, cz + dz});
                if (found == cells.end()) {
                    continue;
                }
                for (size_t j : found->second) {
                    const float along = std::fabs(float(j) - s);
                    // Lap distance is taken the shorter way round. On a 1000 m lap, s = 990 and
                    // sample 20 are 970 apart by index but 30 m apart on the track, so they count
                    // as the same part.
                    if (std::min(along, layout.length - along) <= kOtherPart) {
                        continue;
                    }
                    const Vector3& c = layout.centre[j];
                    // The wider of the two sides is used whichever side faces the foot, so the
                    // estimate errs towards less room.
                    const float reach =
                        std::max(-WallFootLateral(layout, float(j), false), WallFootLateral(layout, float(j), true));
                    // Measured on the ground plan, ignoring height. A centre 40 m away with a
                    // reach of 9 and a margin of 2 leaves 29 m; the result is negative when the
                    // foot is already within that reach.
                    room = std::min(room, std::hypot(foot.x - c.x, foot.z - c.z) - reach - margin);
                }
            }
        }
        return room;
    }

private:
    static constexpr float kCell = 40.0f;
    static constexpr int kReach = 3; // cells each way: banks of up to 100 m
    std::pair<int, int> CellOf(const Vector3& p) const {
        // Floor rather than truncation, so x = -5 falls in cell -1 and the cells either side of
        // the origin stay separate.
        return {int(std::floor(p.x / kCell)), int(std::floor(p.z / kCell))};
    }
    const TrackLayout& layout;
    std::map<std::pair<int, int>, std::vector<size_t>> cells;
};

// Grass banks down from both walls' feet to the ground plane, section by section
// where the road runs above the plane's level (but for the bridge over a crossing),
// in the sectors of their lap metres. A bank that would run into another part of the
// circuit gets steeper and ends short of it.
void AddHillBanks(const TrackLayout& layout, CollisionWorld& shape,
                  std::vector<std::vector<float>>& lapMetres) {
    constexpr float kBankClearance = 2.0f, kShortestBank = 0.5f;
    const NearbySamples nearby(layout);
    const float plane = GroundPlaneHeight(layout);
    const float roadLowest = plane + kGroundDrop;
    const int sectionCount = SectionCount(layout);
    const float step = layout.length / float(sectionCount);
    for (int k = 0; k < sectionCount; ++k) {
        const float s0 = step * float(k), s1 = step * float(k + 1);
        const float rise0 = layout.CentreAt(s0).y - roadLowest, rise1 = layout.CentreAt(s1).y - roadLowest;
        // Skips sections at the road's lowest level, where there is nothing to bank, and those
        // near a crossing's upper branch, where a bank would cover the road beneath.
        if ((rise0 <= 0 && rise1 <= 0) || NearTheCrossing(layout, 0.5f * (s0 + s1))) {
            continue;
        }
        const size_t index = SectorOfLapMetre(lapMetres, 0.5f * (s0 + s1));
        CollisionWorld::Sector& sector = shape.sectors[index];
        for (const bool left : {true, false}) {
            const float outwards = left ? 1.0f : -1.0f;
            const uint32_t base = uint32_t(sector.vertices.size());
            for (const float s : {s0, s1}) {
                const float foot = WallFootLateral(layout, s, left);
                const Vector3 footPoint = layout.At(s, foot);
                const float drop = footPoint.y - plane;
                sector.vertices.push_back(footPoint);
                // A foot 10.1 m above the plane gives a bank 20.2 m wide. With less room the toe
                // moves in while the drop stays, so the bank steepens; the 0.5 m minimum also
                // covers negative room.
                float run = kBankRun * drop;
                const float room = nearby.RoomFrom(footPoint, s, kBankClearance);
                if (room < run) {
                    run = std::max(room, kShortestBank);
                }
                Vector3 toe = layout.At(s, foot + outwards * run);
                // At carries the road's tilt out to the toe, so the height is replaced to put the
                // toe exactly on the plane.
                toe.y = plane;
                sector.vertices.push_back(toe);
                lapMetres[index].insert(lapMetres[index].end(), {s, s});
            }
            // Vertices run foot, toe, foot, toe, so the left and right banks wind opposite ways.
            // They still show from outside because BuildRenderWorld emits each triangle in both
            // directions.
            sector.triangles.push_back({{base, base + 2, base + 1}, kGrass});
            sector.triangles.push_back({{base + 1, base + 2, base + 3}, kGrass});
        }
    }
}

// A smooth brightness over the ground in [0, 1]: values on a lattice of patches,
// interpolated.
float GroundPatchShade(float x, float z) {
    // A repeatable value in [0, 1] for each lattice point, hashed from its indices. The arithmetic
    // is unsigned, so negative indices and overflow wrap in a defined way.
    auto lattice = [](int i, int j) {
        uint32_t h = uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h >> 8) & 0xffff) / 65535.0f;
    };
    const float u = x / kGroundPatch, v = z / kGroundPatch;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float fu = u - float(i), fv = v - float(j);
    // Smoothstep weights have zero slope at both ends, so no crease shows along the lattice lines.
    // At x = 90, u is 1.5, and the weight is 0.5 between points 1 and 2.
    const float su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * su;
    const float bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * su;
    return top + (bottom - top) * sv;
}

// One cell of the ground plane: a grid of quads facing up, grass.
gfx::WorldSector* GroundCell(int format, float plane, float x0, float z0, float sizeX, float sizeZ) {
    auto* sector = new gfx::WorldSector;
    sector->format = format;
    sector->box = kEmptyBox;
    constexpr int kSide = kGroundCellSteps + 1;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const gfx::V3 p{x0 + sizeX * float(i) / kGroundCellSteps, plane,
                            z0 + sizeZ * float(j) / kGroundCellSteps};
            sector->positions.push_back(p);
            Grow(sector->box, p);
            // Between 219 and 255. The shade depends on world position, not on the cell, so
            // neighbouring cells agree along their shared border.
            const uint8_t light =
                uint8_t(std::lround(kGroundLight - kGroundPatchDarkening * GroundPatchShade(p.x, p.z)));
            sector->prelit.push_back({light, light, light, 255});
            sector->uvs.push_back(GroundUv(p));
        }
    }
    for (int j = 0; j < kGroundCellSteps; ++j) {
        for (int i = 0; i < kGroundCellSteps; ++i) {
            // Front faces run clockwise seen from above: along +x, then +z.
            const uint16_t a = uint16_t(j * kSide + i), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                           d = uint16_t(c + 1);
            sector->triangles.push_back({{a, b, c}, kGrass});
            sector->triangles.push_back({{b, d, c}, kGrass});
        }
    }
    return sector;
}

// The ground plane's cells over the circuit's box and the margin round it.
void AddGroundCells(const TrackLayout& layout, gfx::World* world, gfx::BBox& all) {
    const float plane = GroundPlaneHeight(layout);
    // The origin and size are fixed before the loop, because the loop itself grows the box they
    // come from.
    const float x0 = all.inf.x - kGroundMargin, z0 = all.inf.z - kGroundMargin;
    const float width = all.sup.x + kGroundMargin - x0, depth = all.sup.z + kGroundMargin - z0;
    // Rounds to the nearest whole number of cells and stretches them to fit. A circuit 530 m wide
    // gives 1130 m with margins, so 11 columns of about 102.7 m.
    const int columns = std::max(1, int(std::lround(width / kGroundCell)));
    const int rows = std::max(1, int(std::lround(depth / kGroundCell)));
    const float sizeX = width / float(columns), sizeZ = depth / float(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            gfx::WorldSector* cell = GroundCell(world->flags, plane, x0 + sizeX * float(column),
                                                z0 + sizeZ * float(row), sizeX, sizeZ);
            Grow(all, cell->box.inf);
            Grow(all, cell->box.sup);
            gfx::WorldAddSector(world, cell);
        }
    }
}

// Darker in the tunnel, with the light fading across each mouth.
uint8_t TrackLight(const TrackLayout& layout, float s) {
    const float f = TunnelDepth(layout, s, kTunnelFade);
    return uint8_t(std::lround(kOpenLight - (kOpenLight - kTunnelLight) * f));
}

} // namespace

kit::gfx::World* BuildRenderWorld(const TrackLayout& layout) {
    std::vector<std::vector<float>> lapMetres;
    CollisionWorld shape = BuildCollisionWorld(layout, &lapMetres);
    // Has to run before the conversion below, which copies the sectors' vertices and lap metres as
    // they stand.
    AddHillBanks(layout, shape, lapMetres);
    gfx::World* world = gfx::WorldCreate({{-1e4f, -100, -1e4f}, {1e4f, 100, 1e4f}});
    world->flags = gfx::kGeometryPositions | gfx::kGeometryPrelit | gfx::kGeometryTextured |
                   gfx::kGeometryModulateMaterialColour;
    // Materials are added in the order of kTrackTextures, which matches TrackMaterial, so a
    // triangle's material number serves as the index in both worlds.
    for (const char* texture : kTrackTextures) {
        gfx::Material* material = gfx::MaterialCreate();
        gfx::Texture* named = NamedTexture(texture);
        gfx::MaterialSetTexture(material, named);
        gfx::TextureDestroy(named);
        world->materials.push_back(material);
    }
    gfx::BBox all = kEmptyBox;
    for (size_t k = 0; k < shape.sectors.size(); ++k) {
        const CollisionWorld::Sector& from = shape.sectors[k];
        auto* sector = new gfx::WorldSector;
        sector->format = world->flags;
        sector->box = kEmptyBox;
        for (size_t i = 0; i < from.vertices.size(); ++i) {
            const Vector3& p = from.vertices[i];
            const gfx::V3 v{p.x, p.y, p.z};
            sector->positions.push_back(v);
            Grow(sector->box, v);
            Grow(all, v);
            // Ground maps from above, walls and roof by lap metre and height.
            const uint8_t light = TrackLight(layout, lapMetres[k][i]);
            sector->prelit.push_back({light, light, light, 255});
            sector->uvs.push_back(GroundUv(v));
        }
        for (const CollisionWorld::Triangle& t : from.triangles) {
            // Both faces, so that the road and walls show from either side.
            gfx::Triangle front, back;
            for (int c = 0; c < 3; ++c) {
                // Indices narrow to 16 bits here, so a sector has to stay within 65,536 vertices.
                // Longer sectors or finer sections push towards that limit.
                front.vertex[c] = uint16_t(t.vertex[c]);
                back.vertex[c] = uint16_t(t.vertex[2 - c]);
            }
            front.material = back.material = uint16_t(t.material);
            sector->triangles.push_back(front);
            sector->triangles.push_back(back);
        }
        // Groups the triangles by material and leaves those of one material in the order they were
        // built.
        std::stable_sort(
            sector->triangles.begin(), sector->triangles.end(),
            [](const gfx::Triangle& a, const gfx::Triangle& b) { return a.material < b.material; });
        gfx::WorldAddSector(world, sector);
    }
    // Runs after the track's sectors so that they keep the collision world's order at the front,
    // and so that the box already spans the whole circuit when the cells are laid out. It grows
    // the box to cover the ground before it is stored.
    AddGroundCells(layout, world, all);
    world->box = all;
    return world;
}

std::vector<uint8_t> TrackTexels(int material, int size) {
    if (material == kStreet) {
        return RoadTexels(size);
    }
    if (material == kWall) {
        return WallTexels(size);
    }
    // One row per TrackMaterial. The street and wall rows are never read, since those two return
    // above.
    static const uint8_t colours[kTrackMaterialCount][3] = {
        {0, 0, 0}, {70, 130, 50}, {200, 180, 120}, {0, 0, 0}, {120, 115, 110}};
    std::vector<uint8_t> texels;
    // The seed depends only on the material, so a texture comes out the same on every call and the
    // speckle differs between materials.
    uint32_t noise = 12345u + uint32_t(material);
    for (int i = 0; i < size * size; ++i) {
        noise = noise * 214013u + 2531011u;
        // From -16 to 15, added alike to all three channels, so texels vary in brightness; grass
        // red runs from 54 to 85.
        const int shade = int((noise >> 16) & 31) - 16;
        for (int c = 0; c < 3; ++c) {
            texels.push_back(uint8_t(std::clamp(int(colours[material][c]) + shade, 0, 255)));
        }
        texels.push_back(255);
    }
    return texels;
}

std::string TrackTextureDescription() {
    // The names repeat kTrackTextures in order and have to be kept in step with it; only the road
    // carries flag 1.
    return "# texture, road flag\nroad,1\ngrass,0\nsand,0\nwall,0\nstone,0\n";
}

} // namespace content

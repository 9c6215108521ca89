#pragma once
// A circuit's centre line sampled every metre, with its road width and bank per sample
// and the lap metres of its pieces, tunnels, hairpins, hills and sand run-offs
// (Circuits.h builds the venues' circuits). Grass verges of 3 m, walls 1.5 m high.
// From it come the edge splines, the shade map and the collision and render worlds of
// the levels that ride it.
#include "core/Vector.h"
#include "physics/Track.h"

namespace kit::gfx {
class World;
}

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// A stretch of lap metres.
struct LapSpan {
    float start = 0, end = 0;
    bool Holds(float s) const { return s >= start && s <= end; }
};

// A piece of the centre line: a straight (radius 0) or an arc turning left (degrees
// > 0) or right.
struct LayoutPiece {
    LapSpan span;
    float radius;
    float degrees;
};

// Sand outside an arc on one side: full width from 20 m before the arc to 20 m after
// it, narrowing to the verge over 20 m more at each end (its material reaches as far).
struct SandRunOff {
    LapSpan arc;
    bool left;
};

// The lap metres of the two branches where the lap crosses itself.
struct LapCrossing {
    float lower, upper;
};

struct TrackLayout {
    int circuit = 0; // its number among the venues' circuits, 0 for the flat test level
    // The centre line every metre of lap distance s (s = index), from the start line.
    std::vector<Vector3> centre;
    std::vector<Vector3> forward;  // horizontal unit direction of travel
    std::vector<float> halfWidth;  // the road's, per sample
    std::vector<float> bank;       // radians per sample, > 0 raising the left side
    float length = 0;
    std::vector<LayoutPiece> pieces;
    std::vector<LapSpan> tunnels;  // ascending lap metres
    std::vector<LapSpan> hairpins; // arcs turning 150 degrees or more
    std::vector<LapSpan> hills;    // the height bumps
    std::vector<SandRunOff> sands;
    std::vector<LapCrossing> crossings;
    // How far the walk of the pieces ends from the start line, and how far its heading
    // is turned from a whole number of turns (degrees).
    float closingGap = 0, closingTurn = 0;

    Vector3 Left(size_t i) const { return {forward[i].z, 0, -forward[i].x}; }
    // Centre, direction and left side at lap metre s (wrapped, interpolated).
    Vector3 CentreAt(float s) const;
    Vector3 LeftAt(float s) const;
    float HalfWidthAt(float s) const;
    float BankAt(float s) const;
    // The point `lateral` metres left of the centre across the banked road at s.
    Vector3 At(float s, float lateral) const;
    bool InTunnel(float s) const;
    // How far the run-off on one side reaches from the road edge (3 m of grass, up to
    // 15 m of sand round the arcs that have it).
    float RunOff(float s, bool left) const;
    float RightRunOff(float s) const { return RunOff(s, false); }
    // Whether the run-off's ground at s is sand.
    bool SandAt(float s, bool left) const;
};

inline constexpr float kTrackHalfWidth = 6.0f; // level 1's road, all round
inline constexpr float kVergeWidth = 3.0f;
inline constexpr float kSandWidth = 15.0f;
inline constexpr float kWallHeight = 1.5f;
inline constexpr float kTunnelHeight = 6.0f;
inline constexpr float kHillHeight = 10.0f;
inline constexpr float kEdgeSplineSpacing = 5.0f;

// Collision materials in sub-part order.
inline const char* const kTrackMaterials[] = {"C_street", "C_grass", "C_sand", "C_wall", "C_stone"};
enum TrackMaterial { kStreet, kGrass, kSand, kWall, kStone, kTrackMaterialCount };

// Render textures in material order, under "<LP>\<TP>\".
inline const char* const kTrackTextures[] = {"road", "grass", "sand", "wall", "stone"};

// Level 1's circuit (circuit 1 of Circuits.h): a 200 m straight ends at the start line,
// then sweeping curves, an S-bend, a 120 m tunnel with walls and roof, a hill 10 m high
// (grades under 8 %), a hairpin with sand run-off outside it, and back. Road 12 m.
const TrackLayout& Level1Layout();

// The flat test level: a 300 x 300 m square of street at height 0 centred on the origin,
// an oval path round it (two straights of about 57 m along x joined by half circles, 500 m,
// 12 m wide, its centre line 60 m inside the square's edge at the ends), the start line
// in the middle of the straight at z = +radius, travel along +x. A plain wall 3 m high
// and 60 m long, without thickness, stands in the infield along x at z = 0.
inline constexpr float kFlatSquareSize = 300.0f;
inline constexpr float kFlatEdgeInset = 60.0f;
inline constexpr float kFlatLength = 500.0f;
inline constexpr float kFlatWallHeight = 3.0f;
inline constexpr float kFlatWallHalfLength = 30.0f;
const TrackLayout& FlatLayout();
// The half circles' radius and the straights' length.
float FlatRadius();
float FlatStraight();
// Its collision world: "C_street" (0) for the square, "C_wall" (1) for the wall.
CollisionWorld BuildFlatCollisionWorld();

// Edge points every 5 m from the start line; left true for the left edge.
std::vector<Vector3> EdgePoints(const TrackLayout& layout, bool left);
// "trackshadow.raw" in its grey form, a row of 16 bytes per 1/1024 of the lap: 143 in
// the open, 60 in the tunnels, 20 m ramps.
inline constexpr size_t kTrackShadeRowBytes = 16;
std::vector<uint8_t> TrackShadowBytes(const TrackLayout& layout);
// The collision world: a sector per 100 m, materials as kTrackMaterials. With
// lapMetres, the lap metre of each vertex, per sector.
CollisionWorld BuildCollisionWorld(const TrackLayout& layout,
                                   std::vector<std::vector<float>>* lapMetres = nullptr);

// The ground the circuit stands on, drawn only (the bikes never reach it): a grass
// plane 10 cm below the road's lowest level, under the circuit and 300 m beyond it
// all round, in square cells of about 100 m (a sector each, so that the track's
// visibility culls them), and grass banks of 1 in 2 from each wall's foot down to the
// plane where the road runs above it (the hill).
inline constexpr float kGroundDrop = 0.1f;
inline constexpr float kGroundMargin = 300.0f;
inline constexpr float kGroundCell = 100.0f;
inline constexpr float kBankRun = 2.0f; // metres out per metre down
// The plane's height (the road's lowest level less the drop).
float GroundPlaneHeight(const TrackLayout& layout);
// How far out from the centre line a wall's foot stands at lap metre s: left true for
// the left wall (beyond the verge), else the right one (beyond the run-off).
float WallFootLateral(const TrackLayout& layout, float s, bool left);

// The roadside pines of level 1: spots every 9 to 15 m on both sides, 4 to 12 m beyond
// the walls (on the ground or the hill's banks), none beside the grandstands, the
// houses, the tunnel, the hairpin's sand or the start gantry; from 10 to 330 m past the
// line, where the grid looks, one in two of them, 8 m further back (ElementContent.cpp).
std::vector<Vector3> RoadsideForestSpots(const TrackLayout& layout);
// The far woods: about 1,600 spots on the ground 50 to 150 m out from the walls' feet
// (past the hill's banks), clear of the circuit and its banks by 2 m and of the placed
// models; and the twelve lamps along the top of the hairpin's outer wall, 10 m apart
// (ElementContent.cpp).
std::vector<Vector3> FarWoodsSpots(const TrackLayout& layout);
std::vector<Vector3> HairpinLampSpots(const TrackLayout& layout);
// Whether `spot` stands at least `clearance` beyond every part of the circuit beside it
// (road, verges or run-off, and walls).
bool ClearsTheCircuit(const TrackLayout& layout, const Vector3& spot, float clearance);

// The render world: the collision world's surfaces seen from both sides, prelit
// (darker in the tunnel), textured with kTrackTextures, with the hill's banks in the
// sectors of their lap metres; then the ground's cells.
// The collision world's sectors come first, in its order.
kit::gfx::World* BuildRenderWorld(const TrackLayout& layout);
// RGBA rows of a texture of kTrackTextures.
std::vector<uint8_t> TrackTexels(int material, int size);
// "TextureDescription.txt" of the circuit's textures.
std::string TrackTextureDescription();

} // namespace content

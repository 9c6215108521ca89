// The track's collision geometry: collecting it from the collision world, welding,
// material names and types, and the "collision.dat" cache format.
#include "physics/Track.h"

#include "core/Debug.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr char kTrailerMagic[4] = {'T', 'C', 'O', 'L'};
constexpr uint32_t kTrailerVersion = 1;
// Four fields of four bytes: the magic, the version, the checksum of the body and the checksum of
// the collision world.
constexpr size_t kTrailerSize = 16;
constexpr size_t kHeaderSize = 16;
constexpr size_t kNameField = 32;
constexpr int64_t kMaxMaterials = 4096;
// The file stores a triangle corner in 16 bits, so 65535 is the highest index it can hold.
constexpr int64_t kMaxVertices = 65536;
constexpr int64_t kMaxTriangles = int64_t(1) << 21;
constexpr float kWeldDistanceSquared = 1e-6f;
// A cell is as wide as the weld distance, so two vertices close enough to weld are at most one
// cell apart on each axis.
constexpr double kWeldCell = 0.001;
constexpr double kMaxCell = 4503599627370496.0; // 2^52

// Writes the low byte first whatever the machine's own byte order: 0x01020304 becomes 04 03 02 01.
// GetU32 reads the same order back.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}
void PutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float GetF32(const uint8_t* p) {
    uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
uint32_t Crc(const uint8_t* data, size_t size) {
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), data, uInt(size)));
}

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};
// Different cells may share a hash, which only costs time, because the map then compares the cells
// themselves.
struct CellHash {
    size_t operator()(const Cell& c) const {
        return size_t(uint64_t(c.x) * 73856093u ^ uint64_t(c.y) * 19349663u ^ uint64_t(c.z) * 83492791u);
    }
};
bool CellOf(const Vector3& v, Cell& cell) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        return false;
    }
    // Far out every coordinate shares the outermost cells, which are searched like
    // any other: vertices within 0.001 m still meet there.
    auto index = [](float coordinate) {
        // floor, not truncation: 0.0025 goes to cell 2 and -0.0005 to cell -1, where truncation
        // would put both sides of zero in one double-width cell. The clamp comes before the cast
        // because casting a double outside int64_t's range is undefined.
        return int64_t(std::clamp(std::floor(double(coordinate) / kWeldCell), -kMaxCell, kMaxCell));
    };
    cell = {index(v.x), index(v.y), index(v.z)};
    return true;
}

// Welds the vertices within 0.001 m of each other (the first claims the later ones) and
// gives each old vertex's new index.
std::vector<int> WeldVertices(CollisionGeometry& geometry) {
    const std::vector<Vector3>& old = geometry.vertices;
    const int oldCount = int(old.size());
    std::unordered_map<Cell, std::vector<int>, CellHash> cells;
    std::vector<Cell> cellOf(old.size());
    // False for a vertex that is not finite: it is in no cell, so nothing can claim it and it
    // keeps an index of its own.
    std::vector<bool> hashed(old.size(), false);
    for (int i = 0; i < oldCount; ++i) {
        if (CellOf(old[size_t(i)], cellOf[size_t(i)])) {
            hashed[size_t(i)] = true;
            cells[cellOf[size_t(i)]].push_back(i);
        }
    }
    // Vertices within 0.001 m of each other lie in neighbouring cells, so the search
    // finds exactly the vertices the all-pairs rule would.
    std::vector<int> map(old.size(), -1);
    std::vector<Vector3> welded;
    for (int i = 0; i < oldCount; ++i) {
        // A claimed vertex claims nothing itself, so welds don't chain. For x at 0, 0.0008 and
        // 0.0016 the first takes the second, but the third is 0.0016 from the first and gets a new
        // vertex: the map is 0, 0, 1.
        if (map[size_t(i)] >= 0) {
            continue;
        }
        const int index = int(welded.size());
        map[size_t(i)] = index;
        welded.push_back(old[size_t(i)]);
        if (!hashed[size_t(i)]) {
            continue;
        }
        const Cell c = cellOf[size_t(i)];
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto found = cells.find({c.x + dx, c.y + dy, c.z + dz});
                    if (found == cells.end()) {
                        continue;
                    }
                    for (int j : found->second) {
                        // An earlier claim stands, and distance is measured to the claiming
                        // vertex, so the order in which the cells are visited can't change the
                        // result.
                        if (j > i && map[size_t(j)] < 0 &&
                            (old[size_t(j)] - old[size_t(i)]).LengthSquared() < kWeldDistanceSquared) {
                            map[size_t(j)] = index;
                        }
                    }
                }
            }
        }
    }
    // Only now may the vertices be replaced: old is a reference to this same vector, and the loop
    // above reads it throughout.
    geometry.vertices = std::move(welded);
    return map;
}

// The triangles through the weld's map; one that lost a corner is dropped and its
// sub-part's count lowered.
void RemapTriangles(CollisionGeometry& geometry, const std::vector<int>& map) {
    // Walks the triangles in sub-part order, as the indices are laid out, to know which count each
    // belongs to. The map is read without a range check, so every index has to be one that the
    // weld saw.
    const int oldTriangles = geometry.GetTriangleCount();
    std::vector<uint32_t> kept;
    kept.reserve(geometry.indices.size());
    size_t subPart = 0;
    int leftInSubPart = geometry.subPartCounts.empty() ? 0 : geometry.subPartCounts[0];
    // Lowered as triangles are dropped, while the walk reads the original counts, which still
    // match the old triangles.
    std::vector<int> counts = geometry.subPartCounts;
    for (int t = 0; t < oldTriangles; ++t) {
        // Steps over empty sub-parts too. With counts 2, 0, 1 the third triangle finds none left
        // in sub-part 0, passes sub-part 1 and is counted to sub-part 2.
        while (leftInSubPart == 0 && subPart + 1 < counts.size()) {
            leftInSubPart = geometry.subPartCounts[++subPart];
        }
        --leftInSubPart;
        uint32_t a = uint32_t(map[geometry.indices[size_t(3 * t)]]);
        uint32_t b = uint32_t(map[geometry.indices[size_t(3 * t + 1)]]);
        uint32_t c = uint32_t(map[geometry.indices[size_t(3 * t + 2)]]);
        if (a == b || b == c || a == c) {
            DebugTrace("degenerate found!\n");
            if (subPart < counts.size()) {
                --counts[subPart];
            }
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    geometry.indices = std::move(kept);
    geometry.subPartCounts = counts;
}

// The collision file's counts from its header, and the length of the body they give.
struct FileCounts {
    int64_t materials = 0, subParts = 0, vertices = 0, triangles = 0;
    // Needs counts that ReadCounts has accepted. One material, one sub-part, three vertices and
    // one triangle give 16 + 32 + 4 + 36 + 6 = 94 bytes.
    size_t BodyLength() const {
        return kHeaderSize + size_t(materials) * kNameField + size_t(subParts) * 4 + size_t(vertices) * 12 +
               size_t(triangles) * 6;
    }
};

// The decoding steps: each reads its fields at `p`, moves `p` past them and gives false with
// the reason on the first fault.
bool ReadCounts(const std::vector<uint8_t>& bytes, FileCounts& counts, std::string& reason) {
    if (bytes.size() < kHeaderSize) {
        reason = "is shorter than its header";
        return false;
    }
    // Read as signed, so a count of 2^31 or more turns negative and is refused by the range check.
    counts.materials = int32_t(GetU32(bytes.data()));
    counts.subParts = int32_t(GetU32(bytes.data() + 4));
    counts.vertices = int32_t(GetU32(bytes.data() + 8));
    counts.triangles = int32_t(GetU32(bytes.data() + 12));
    if (counts.materials < 0 || counts.materials > kMaxMaterials || counts.subParts < 0 ||
        counts.subParts > kMaxMaterials || counts.vertices < 0 || counts.vertices > kMaxVertices ||
        counts.triangles < 0 || counts.triangles > kMaxTriangles) {
        reason = "has counts out of range";
        return false;
    }
    return true;
}

// The length the counts give, with or without the trailer; a trailer must name this
// format, match the body's checksum and (when one is given) the collision world's.
bool CheckLength(const std::vector<uint8_t>& bytes, const FileCounts& counts, const uint32_t* worldCrc,
                 std::string& reason) {
    const size_t layout = counts.BodyLength();
    // With no trailer the length is all there is to check, and worldCrc is not looked at. A body
    // of 94 bytes makes a file of 94 or 110.
    if (bytes.size() == layout) {
        return true;
    }
    if (bytes.size() != layout + kTrailerSize) {
        reason = "does not have the length its counts give";
        return false;
    }
    const uint8_t* trailer = bytes.data() + layout;
    if (std::memcmp(trailer, kTrailerMagic, 4) != 0 || GetU32(trailer + 4) != kTrailerVersion) {
        reason = "has an unknown trailer";
        return false;
    }
    if (GetU32(trailer + 8) != Crc(bytes.data(), layout)) {
        reason = "fails its checksum";
        return false;
    }
    if (worldCrc && GetU32(trailer + 12) != *worldCrc) {
        reason = "was built from another collision world";
        return false;
    }
    return true;
}

bool ReadNames(const uint8_t*& p, int64_t count, std::vector<std::string>& names, std::string& reason) {
    for (int64_t i = 0; i < count; ++i, p += kNameField) {
        // Searching only inside the field bounds the name at 31 characters, and bytes after the
        // zero are ignored. The readers do not check p against the end, as CheckLength has already
        // matched the file's length to the counts.
        const void* end = std::memchr(p, 0, kNameField);
        if (!end) {
            reason = "has a material name without its end";
            return false;
        }
        names.emplace_back(reinterpret_cast<const char*>(p), size_t(static_cast<const uint8_t*>(end) - p));
    }
    return true;
}

bool ReadSubParts(const uint8_t*& p, const FileCounts& counts, CollisionGeometry& geometry,
                  std::string& reason) {
    int64_t sum = 0;
    for (int64_t i = 0; i < counts.subParts; ++i, p += 4) {
        const int32_t count = int32_t(GetU32(p));
        if (count < 0) {
            reason = "has a negative sub-part count";
            return false;
        }
        sum += count;
        geometry.subPartCounts.push_back(count);
    }
    // Walking the triangles by sub-part, as RemapTriangles does, works only when the counts cover
    // them exactly.
    if (sum != counts.triangles) {
        reason = "has sub-part counts that do not sum to its triangles";
        return false;
    }
    return true;
}

bool ReadVertices(const uint8_t*& p, int64_t count, CollisionGeometry& geometry, std::string& reason) {
    geometry.vertices.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i, p += 12) {
        Vector3& vertex = geometry.vertices[size_t(i)];
        vertex = {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) {
            reason = "has a vertex that is not a number";
            return false;
        }
        if (!IsWithinWorld(vertex)) {
            reason = "has a vertex beyond the world's bounds";
            return false;
        }
    }
    return true;
}

bool ReadIndices(const uint8_t*& p, const FileCounts& counts, CollisionGeometry& geometry,
                 std::string& reason) {
    geometry.indices.resize(size_t(counts.triangles) * 3);
    for (size_t i = 0; i < geometry.indices.size(); ++i, p += 2) {
        const uint32_t index = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        if (int64_t(index) >= counts.vertices) {
            reason = "has a triangle index beyond its vertices";
            return false;
        }
        geometry.indices[i] = index;
    }
    return true;
}

} // namespace

CollisionGeometry Track::CollectGeometry(const CollisionWorld& world) {
    CollisionGeometry geometry;
    // Where each sector's vertices begin in the joined list. A second sector after one of 100
    // vertices has base 100, so its corner 7 becomes 107.
    std::vector<uint32_t> bases;
    for (const CollisionWorld::Sector& sector : world.sectors) {
        bases.push_back(uint32_t(geometry.vertices.size()));
        geometry.vertices.insert(geometry.vertices.end(), sector.vertices.begin(), sector.vertices.end());
    }
    // The materials are the outer loop so that each one's triangles lie together, whichever
    // sectors they come from. A material without triangles still adds a zero, which keeps sub-part
    // i matched to material i.
    for (int material = 0; material < int(world.materialTextures.size()); ++material) {
        int count = 0;
        for (size_t s = 0; s < world.sectors.size(); ++s) {
            for (const CollisionWorld::Triangle& triangle : world.sectors[s].triangles) {
                if (triangle.material != material) {
                    continue;
                }
                for (uint32_t corner : triangle.vertex) {
                    geometry.indices.push_back(corner + bases[s]);
                }
                ++count;
            }
        }
        geometry.subPartCounts.push_back(count);
    }
    return geometry;
}

void Track::OptimizeGeometry(CollisionGeometry& geometry) {
    const int oldCount = int(geometry.vertices.size());
    // From here until RemapTriangles the indices still name the old vertices, so no corner may be
    // looked up in between.
    const std::vector<int> map = WeldVertices(geometry);
    DebugTrace("Track::OptimizeGeometry: old vertex count = %d\nnew vertex count = %d", oldCount,
               int(geometry.vertices.size()));
    const int oldTriangles = geometry.GetTriangleCount();
    RemapTriangles(geometry, map);
    DebugTrace("Track::OptimizeGeometry: old triangles count = %d new triangles count = %d\n", oldTriangles,
               geometry.GetTriangleCount());
}

std::vector<std::string> Track::MakeMaterialNames(const std::vector<std::string>& textures) {
    std::vector<std::string> names;
    for (size_t i = 0; i < textures.size(); ++i) {
        std::string base = textures[i].empty() ? "material " + std::to_string(i) : textures[i];
        // Cut before the comparison, so two long names that differ only past the limit are seen as
        // a repeat and get a number.
        base = base.substr(0, kMaterialNameLength);
        std::string name = base;
        // A repeated name gets a number; the number's room comes off the name, so
        // that every name still fits its field.
        for (int number = 2; std::find(names.begin(), names.end(), name) != names.end(); ++number) {
            // Built from the base each time, not from the last attempt: three textures named road
            // become road, road 2 and road 3.
            const std::string suffix = " " + std::to_string(number);
            name = base.substr(0, kMaterialNameLength - suffix.size()) + suffix;
        }
        names.push_back(name);
    }
    return names;
}

int Track::MaterialTypeOfName(const std::string& name) {
    static const char* const kPrefixes[8] = {"C_wood", "C_path", "C_sand", "C_ston",
                                             "C_stre", "C_wall", "C_gras", "C_meta"};
    for (int type = 0; type < 8; ++type) {
        // Matches the first six characters, with case: C_stone is type 3 and C_street type 4. A
        // shorter name matches none and falls through to 4.
        if (name.compare(0, 6, kPrefixes[type]) == 0) {
            return type;
        }
    }
    return 4;
}

bool Track::EncodeCollisionFile(const CollisionGeometry& geometry, const std::vector<std::string>& names,
                                uint32_t worldCrc, std::vector<uint8_t>& out) {
    out.clear();
    if (int64_t(geometry.vertices.size()) > kMaxVertices) {
        return false;
    }
    PutU32(out, uint32_t(names.size()));
    PutU32(out, uint32_t(geometry.subPartCounts.size()));
    PutU32(out, uint32_t(geometry.vertices.size()));
    PutU32(out, uint32_t(geometry.GetTriangleCount()));
    for (const std::string& name : names) {
        // Zero-filled so that the name has the end that ReadNames looks for; this holds while
        // kMaterialNameLength is below kNameField.
        char field[kNameField] = {};
        std::memcpy(field, name.data(), std::min(name.size(), size_t(kMaterialNameLength)));
        out.insert(out.end(), field, field + kNameField);
    }
    for (int count : geometry.subPartCounts) {
        PutU32(out, uint32_t(count));
    }
    for (const Vector3& v : geometry.vertices) {
        PutF32(out, v.x);
        PutF32(out, v.y);
        PutF32(out, v.z);
    }
    for (uint32_t index : geometry.indices) {
        // Only the low 16 bits are written. They are the whole index because the vertex limit was
        // checked at the top, as long as no index points past the vertices.
        out.push_back(uint8_t(index));
        out.push_back(uint8_t(index >> 8));
    }
    // Has to be taken before the trailer is added, as CheckLength recomputes it over the body
    // alone.
    const uint32_t bodyCrc = Crc(out.data(), out.size());
    out.insert(out.end(), kTrailerMagic, kTrailerMagic + 4);
    PutU32(out, kTrailerVersion);
    PutU32(out, bodyCrc);
    PutU32(out, worldCrc);
    return true;
}

bool Track::DecodeCollisionFile(const std::vector<uint8_t>& bytes, const uint32_t* worldCrc,
                                CollisionGeometry& geometry, std::vector<std::string>& names,
                                std::string& reason) {
    // Both outputs are emptied first and then filled as the steps go, so after a false they may
    // hold part of the file and must not be used.
    geometry = {};
    names.clear();
    FileCounts counts;
    // The counts have to be in range before CheckLength multiplies them into a length.
    if (!ReadCounts(bytes, counts, reason) || !CheckLength(bytes, counts, worldCrc, reason)) {
        return false;
    }
    const uint8_t* p = bytes.data() + kHeaderSize;
    // The order is the order in the file: each step starts where the previous one left p, and the
    // first failure stops the rest.
    return ReadNames(p, counts.materials, names, reason) && ReadSubParts(p, counts, geometry, reason) &&
           ReadVertices(p, counts.vertices, geometry, reason) && ReadIndices(p, counts, geometry, reason);
}

#pragma once
// The pieces clump and world files share: materials and geometries in our layout.
#include "kit/gfx/clump.h"
#include "kit/gfx/detail/bytes.h"
#include "kit/gfx/geometry.h"

#include <vector>

namespace kit::gfx::detail {

void WriteMaterial(ByteWriter& w, const Material* material);
// Null on a short read; a texture that is not found leaves the material without
// one (TextureRead records the error).
Material* ReadMaterial(ByteReader& r, bool withTextures);
void WriteGeometry(ByteWriter& w, const Geometry* geometry);
// Null on a short read or a bad count or index, with the reason in `why`.
Geometry* ReadGeometry(ByteReader& r, bool withTextures, const char*& why);

// The bone hierarchies (0x0121) and skins (0x0122) of a clump (hierarchy.cpp).
constexpr uint32_t kHierarchyExtensionVersion = 1;
constexpr uint32_t kSkinExtensionVersion = 1;
void AppendAnimationExtensions(const std::vector<Frame*>& frames,
                               const std::vector<const Geometry*>& geometries,
                               std::vector<ClumpExtension>& out);
// Puts the hierarchy on its frame (attached) and gives the frames their bone ids.
bool ApplyHierarchyExtension(const std::vector<uint8_t>& bytes, const std::vector<Frame*>& frames,
                             const char*& why);
bool ApplySkinExtension(const std::vector<uint8_t>& bytes, const std::vector<Geometry*>& geometries,
                        const char*& why);
// The world sphere of a skinned atomic (AtomicIsSkinned).
Sphere SkinnedWorldSphere(const Atomic* atomic);

} // namespace kit::gfx::detail

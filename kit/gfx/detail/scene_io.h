#pragma once
// The pieces clump and world files share: materials and geometries in our layout.
#include "kit/gfx/detail/bytes.h"
#include "kit/gfx/geometry.h"

namespace kit::gfx::detail {

void WriteMaterial(ByteWriter& w, const Material* material);
// Null on a short read; a texture that is not found leaves the material without
// one (TextureRead records the error).
Material* ReadMaterial(ByteReader& r, bool withTextures);
void WriteGeometry(ByteWriter& w, const Geometry* geometry);
// Null on a short read or a bad count or index, with the reason in `why`.
Geometry* ReadGeometry(ByteReader& r, bool withTextures, const char*& why);

} // namespace kit::gfx::detail

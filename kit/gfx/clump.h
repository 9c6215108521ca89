#pragma once
// kit::gfx atomics and clumps. An atomic draws one geometry at its frame's LTM
// through its render callback (the default lights and draws it); a clump is a
// frame tree with atomics in a stable order. Clones share geometries and copy the
// frame tree. Clumps are read from and written to chunk 0x10 in our layout:
//
//   layout version (1)
//   frames:     count; per frame parent index (-1 for the root, else lower than
//               its own index), right/up/at/pos (12 floats), name
//   geometries: count; per geometry format bits, vertices, triangles, UV sets,
//               materials (colour bytes, texture name, mask name, ambient,
//               specular, diffuse), positions, normals (0x10), prelit colours
//               (0x08), UV sets, triangles (3 x u16 vertex, u16 material), sphere
//   atomics:    count; per atomic frame index, geometry index, flags
//   extensions: count; per extension id, size, bytes. Ours: the material
//               effects (0x0120), the bone hierarchies (0x0121: frame, flags,
//               nodes {bone id, flags}, the frames' bone ids) and the skins
//               (0x0122: per geometry bones, skin-to-bone matrices, four indices
//               and weights per vertex), made live on reading; others are kept
//               as bytes
//
// Every count, size and index is checked: any failure gives none and one log line.
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::gfx {

class Atomic;
class Clump;
class Hierarchy;

// Frames keep their names beside them (clump frames are named in files).
void FrameSetName(Frame* frame, const std::string& name);
const std::string& FrameGetName(const Frame* frame);
// Copies a frame and all its children (matrices and names).
Frame* FrameCloneHierarchy(const Frame* root);
// Destroys a frame and all its children.
void FrameDestroyHierarchy(Frame* root);
// The frames of a tree, parents before children (the root first).
std::vector<Frame*> FrameListHierarchy(Frame* root);

using AtomicRenderCallBack = Atomic* (*)(Atomic* atomic);

enum AtomicFlags { kAtomicCollisionTest = 1, kAtomicRender = 4 };

class Atomic {
public:
    Geometry* geometry = nullptr; // holds one reference
    Frame* frame = nullptr;       // not owned (the clump's tree owns it)
    Clump* clump = nullptr;
    AtomicRenderCallBack renderCallBack = nullptr;
    int flags = kAtomicCollisionTest | kAtomicRender;
    void* userData = nullptr;
    Hierarchy* hierarchy = nullptr; // drives the geometry's skin (not owned)
};

Atomic* AtomicCreate();
bool AtomicDestroy(Atomic* atomic);
Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry);
Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame);
Atomic* AtomicSetRenderCallBack(Atomic* atomic, AtomicRenderCallBack callBack);
AtomicRenderCallBack AtomicGetRenderCallBack(const Atomic* atomic);
// The kit's own drawing (lit by the current camera's world); wrappers call it.
Atomic* AtomicDefaultRenderCallBack(Atomic* atomic);
// Through the render callback, unless the render flag is clear.
Atomic* AtomicRender(Atomic* atomic);
// The geometry's sphere at the frame's LTM (scaled by the largest axis).
Sphere AtomicGetWorldBoundingSphere(const Atomic* atomic);

struct ClumpExtension {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
};

class Clump {
public:
    Frame* frame = nullptr;       // the root of the frame tree (owned)
    std::vector<Atomic*> atomics; // owned, in a stable order
    std::vector<ClumpExtension> extensions;
    void* userData = nullptr;
};

Clump* ClumpCreate();
// Destroys the atomics, the hierarchies on its frames and the whole frame tree.
bool ClumpDestroy(Clump* clump);
Clump* ClumpSetFrame(Clump* clump, Frame* frame);
Clump* ClumpAddAtomic(Clump* clump, Atomic* atomic);
// Takes the atomic out (the caller owns it again).
Clump* ClumpRemoveAtomic(Clump* clump, Atomic* atomic);
Clump* ClumpForAllAtomics(Clump* clump, const std::function<void(Atomic*)>& visit);
Clump* ClumpRender(Clump* clump);
// A copy with its own frame tree, hierarchies (pose and matrices copied) and atomics
// sharing the geometries (and skins).
Clump* ClumpClone(const Clump* clump);
// A white unit cube (normals, one untextured white material), for a missing model.
Clump* ClumpCreateDummy();

constexpr uint32_t kChunkClump = 0x10;
// The materials' effect types travel in a clump extension of this id (geometry index,
// material index, effect type per entry); reading applies them and drops the entry.
constexpr uint32_t kExtensionMaterialEffects = 0x0120;
constexpr uint32_t kExtensionHierarchy = 0x0121;
constexpr uint32_t kExtensionSkins = 0x0122;
constexpr uint32_t kClumpLayoutVersion = 1;
// The chunk, header included.
bool ClumpWrite(const Clump* clump, std::vector<uint8_t>& out);
// From the chunk header on; textures are read by name (TextureRead) unless
// `withTextures` is false (then only their names, on textures without raster).
// Null and a log line on any fault.
Clump* ClumpRead(const uint8_t* data, size_t size, bool withTextures = true);

} // namespace kit::gfx

// Clumps: loading (".inst" first), placement, hidden atomics, clones, frozen
// transforms and alternate textures.
#include "render/Clump.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "kit/io/stream.h"
#include "render/RwGraphics.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>

namespace {

// Tests by opening for reading, so a file that is there but can't be opened counts as missing. The
// opened File belongs to the caller, hence the delete.
bool Exists(const std::string& path) {
    File* file = FileSystem::Instance()->Open(path.c_str(), "rb");
    if (!file)
        return false;
    file->Close();
    delete file;
    return true;
}

} // namespace

// The order matters. Swapping out needs the materials, which may go with the clump. The instance
// frames go after the clump, because RenderInstances leaves the atomics attached to them. The
// alternate textures are released last, when the swap has taken them off the materials.
Clump::~Clump() {
    SwapOutAlternateTextures();
    DestroyRwClump();
    for (kit::gfx::Frame* frame : instanceFrames)
        kit::gfx::FrameDestroy(frame);
    for (Texture* texture : alternateOwners)
        TextureManager::Instance()->DeleteTexture(texture);
}

// Adds n frames to those already there; turning instancing off keeps them, and they live until the
// destructor.
void Clump::CreateInstanceFrames(bool enable, int n) {
    instancing = enable;
    if (!enable)
        return;
    for (int i = 0; i < n; ++i)
        instanceFrames.push_back(kit::gfx::FrameCreate());
}

bool Clump::CreateDummy() {
    DestroyRwClump();
    rpClump = kit::gfx::ClumpCreateDummy();
    // Set after DestroyRwClump, which clears the flag.
    dummy = true;
    return true;
}

void Clump::DestroyRwClump() {
    if (!rpClump)
        return;
    // The hierarchy is reached through the clump's root frame, so it has to be detached and
    // destroyed while the clump still exists.
    if (kit::gfx::Hierarchy* hierarchy = kit::gfx::FrameGetHierarchy(rpClump->frame)) {
        kit::gfx::HierarchyDetach(hierarchy);
        kit::gfx::HierarchyDestroy(hierarchy);
    }
    kit::gfx::ClumpDestroy(rpClump);
    rpClump = nullptr;
    dummy = false;
}

kit::gfx::Frame* Clump::GetFrame() const { return rpClump ? rpClump->frame : nullptr; }

kit::gfx::Matrix* Clump::GetMatrix() const {
    return rpClump ? kit::gfx::FrameGetMatrix(rpClump->frame) : nullptr;
}

// Appends to the list and returns its whole size: a list of 3 and a clump with 2 atomics give 5.
int Clump::GetAtomics(std::vector<kit::gfx::Atomic*>& atomics) const {
    if (rpClump)
        atomics.insert(atomics.end(), rpClump->atomics.begin(), rpClump->atomics.end());
    return int(atomics.size());
}

// Speaks for the first atomic only, from its world matrix; the zero vector when there is no clump,
// atomic or frame.
Vector3 Clump::GetAtomicPosition() const {
    if (!rpClump || rpClump->atomics.empty() || !rpClump->atomics[0]->frame)
        return Vector3();
    return Vector3FromKit(kit::gfx::FrameGetLTM(rpClump->atomics[0]->frame).pos);
}

Quaternion Clump::GetAtomicRotation() const {
    if (!rpClump || rpClump->atomics.empty() || !rpClump->atomics[0]->frame)
        return Quaternion();
    return QuaternionFromRwMatrix(kit::gfx::FrameGetLTM(rpClump->atomics[0]->frame));
}

// A null or empty name returns false and leaves the current clump alone. A file that can't be read
// still ends in a dummy clump, so a true result doesn't prove that the file was loaded.
bool Clump::LoadClump(const char* file, const char* newTexturePath, int flags) {
    if (!file || !*file)
        return false;
    texturePath = newTexturePath ? newTexturePath : "";
    loadedFromInst = false;
    // The suffix goes after the full name: "bike.dff" is looked for as "bike.dff.inst".
    instPath = std::string(file) + ".inst";
    if (!(flags & kLoadIgnoreInst) && Exists(instPath)) {
        geometryPath = instPath;
        loadedFromInst = true;
    } else {
        geometryPath = file;
    }
    DebugTrace("loading Clump: \"%s\" (\"%s\") (original name = %s)\n", geometryPath.c_str(),
               texturePath.c_str(), file);
    kit::gfx::ImageSetPath(texturePath.c_str());
    DestroyRwClump();
    File* stream = FileSystem::Instance()->Open(geometryPath.c_str(), "rb");
    if (!stream) {
        DebugError("Clump::LoadClump: Failed to load file <%s>!\n", geometryPath.c_str());
    } else {
        // A negative length counts as an empty file, and the buffer is cut to what was really
        // read: 60 bytes out of 100 leave 60 for the chunk search.
        std::vector<uint8_t> bytes(size_t(std::max(0, stream->Length())));
        int got = bytes.empty() ? 0 : stream->Read(bytes.data(), int(bytes.size()));
        bytes.resize(size_t(std::max(0, got)));
        stream->Close();
        delete stream;
        kit::io::ChunkHeader header;
        std::span<const uint8_t> body;
        if (!kit::io::FindChunk(bytes, kit::gfx::kChunkClump, header, body)) {
            DebugError("Clump::LoadClump: Could not find chunk.\n");
        } else {
            // FindChunk returns the body behind the chunk header, while ClumpRead is given the
            // header too. The pointer therefore steps back by the header size and the length grows
            // by the same amount.
            rpClump = kit::gfx::ClumpRead(body.data() - kit::io::kChunkHeaderSize,
                                          body.size() + kit::io::kChunkHeaderSize);
        }
    }
    if (!rpClump) {
        DebugError("Clump::LoadClump: Failed to read clump, creating a dummy clump.\n");
        CreateDummy();
    }
    // Update overwrites the root matrix, so the transform the file came with is saved here and
    // combined with the placement there. A root at (0, 1, 0) and a position of (5, 0, 0) put the
    // clump at (5, 1, 0).
    const kit::gfx::Matrix& root = rpClump->frame->modelling;
    localRotation = QuaternionFromRwMatrix(root);
    localOffset = Vector3FromKit(root.pos);
    position = Vector3();
    rotation = Quaternion();
    return AttachSkins(flags);
}

// Needs a clump. One without a hierarchy has nothing to attach and succeeds; one whose hierarchy
// lacks matrices is destroyed, with no dummy in its place.
bool Clump::AttachSkins(int flags) {
    kit::gfx::Hierarchy* hierarchy = kit::gfx::FrameGetHierarchy(rpClump->frame);
    if (!hierarchy)
        return true;
    if (hierarchy->flags & kit::gfx::kHierarchyNoMatrices) {
        DebugError("Clump::LoadClump: Clump is exported with no matrices!\n");
        DestroyRwClump();
        return false;
    }
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        const kit::gfx::Skin* skin = kit::gfx::GeometryGetSkin(atomic->geometry);
        if (!skin)
            continue;
        kit::gfx::SkinAtomicSetHierarchy(atomic, hierarchy);
        if (!(flags & kLoadBindPose))
            continue;
        hierarchy->flags |= kit::gfx::kHierarchyLocalSpace;
        // The inverse of a bone's skinToBone matrix cancels it when the skin is applied, so the
        // vertices stay as modelled until an animation writes other matrices. The loop stops at
        // the shorter of the two counts.
        for (int i = 0; i < skin->boneCount && i < int(hierarchy->matrices.size()); ++i)
            hierarchy->matrices[size_t(i)] = kit::gfx::Invert(skin->skinToBone[size_t(i)]);
    }
    return true;
}

void Clump::Update(float) {
    kit::gfx::Frame* frame = GetFrame();
    if (!frame)
        return;
    // The matrix is built anew from position and rotation on each call, so the scale applied next
    // doesn't pile up. Pre-concatenation scales along the model's own axes, before the rotation.
    RwMatrixFromPositionRotation(position + localOffset, rotation * localRotation, frame->modelling);
    kit::gfx::FrameScale(frame, KitFromVector3(scale), kit::gfx::kCombinePreConcat);
}

// The callbacks enclose the drawing, and neither runs without a clump.
void Clump::Render() {
    if (!rpClump)
        return;
    if (preRender)
        preRender(this);
    if (hiddenAtomics.empty()) {
        kit::gfx::ClumpRender(rpClump);
    } else {
        for (size_t i = 0; i < rpClump->atomics.size(); ++i) {
            // Hidden atomics are listed by their index in the clump: with 1 listed, a clump of
            // three draws 0 and 2.
            if (std::find(hiddenAtomics.begin(), hiddenAtomics.end(), int(i)) != hiddenAtomics.end())
                continue;
            kit::gfx::AtomicRender(rpClump->atomics[i]);
        }
    }
    if (postRender)
        postRender(this);
}

// Draws at most as many copies as there are instance frames: n = 5 with 3 frames draws 3. The
// caller places the frames beforehand. Hidden atomics and the render callbacks play no part here,
// and each atomic stays on the last frame it was given.
void Clump::RenderInstances(int n) {
    if (!rpClump)
        return;
    n = std::min(n, int(instanceFrames.size()));
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        for (int i = 0; i < n; ++i) {
            kit::gfx::AtomicSetFrame(atomic, instanceFrames[i]);
            kit::gfx::AtomicRender(atomic);
        }
    }
}

// Returns 0 without a clump, the same as for one right at the camera.
float Clump::GetCameraDistance() {
    kit::gfx::Frame* frame = GetFrame();
    if (!frame)
        return 0;
    return RwGraphics::Instance()->GetDistanceToCamera(Vector3FromKit(kit::gfx::FrameGetLTM(frame).pos));
}

void Clump::FreezeTransform() {
    kit::gfx::Frame* frame = GetFrame();
    if (!frame)
        return;
    // A copy, because the root matrix is reset below while the vertices must all be moved by the
    // old one.
    const kit::gfx::Matrix m = frame->modelling;
    kit::gfx::Matrix inverse = kit::gfx::Invert(m);
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        kit::gfx::Geometry* g = atomic->geometry;
        if (!g)
            continue;
        kit::gfx::GeometryLock(g);
        for (kit::gfx::V3& p : g->positions)
            p = kit::gfx::TransformPoint(m, p);
        // Normals turn with the inverse transpose.
        for (kit::gfx::V3& n : g->normals) {
            // Plain rotation by m would tilt normals under uneven scale. With x doubled,
            // inverse.right is (0.5, 0, 0), so (0.6, 0.8, 0) becomes (0.3, 0.8, 0) and,
            // normalised, about (0.35, 0.94, 0).
            kit::gfx::V3 turned{kit::gfx::Dot(n, inverse.right), kit::gfx::Dot(n, inverse.up),
                                kit::gfx::Dot(n, inverse.at)};
            n = kit::gfx::Normalize(turned);
        }
        kit::gfx::GeometryUnlock(g); // recomputes the sphere
        if (atomic->frame) {
            atomic->frame->modelling = kit::gfx::Identity();
            kit::gfx::FrameUpdateObjects(atomic->frame);
        }
    }
    frame->modelling = kit::gfx::Identity();
    kit::gfx::FrameUpdateObjects(frame);
    // The vertices now hold this transform, so the placement is cleared too; otherwise the next
    // Update would apply it a second time.
    localRotation = Quaternion();
    rotation = Quaternion();
    localOffset = Vector3();
    position = Vector3();
}

// The copy should not hold a clump yet: its pointer is overwritten, not destroyed.
void Clump::CloneInto(Clump& copy) const {
    copy.position = position;
    copy.rotation = rotation;
    copy.scale = scale;
    if (rpClump)
        copy.rpClump = kit::gfx::ClumpClone(rpClump); // atomics keep the source's order
}

// The caller owns the result.
Clump* Clump::Clone() {
    Clump* copy = new Clump;
    CloneInto(*copy);
    return copy;
}

void Clump::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Clump", name);
    std::string geometry = geometryPath, textures = texturePath;
    serializer.Hint("filename [Geometry|*.dff]", "");
    serializer.SerializeString("geometry", geometry);
    serializer.Hint("filename [Path|*.*]", "");
    serializer.SerializeString("textures", textures);
    // Reloads only when a path differs from the current one, so reading the same settings again
    // keeps the loaded clump.
    if (serializer.IsReading() && (geometry != geometryPath || textures != texturePath)) {
        // LoadClump returns early on an empty name, so the old clump is removed here first.
        DestroyRwClump();
        LoadClump(geometry.c_str(), textures.c_str(), kLoadBindPose);
    }
    // Read after the load, because LoadClump resets position and rotation.
    serializer.SerializeVector3("Position", position);
    serializer.SerializeQuaternion("Orientation", rotation);
    serializer.SerializeVector3("Scale", scale);
    serializer.EndSection();
}

// Only collects; the materials keep their textures until SwapInAlternateTextures. A material
// texture "road" with suffix "_b" looks up "road_b".
void Clump::SetAlternateTexture(const char* prefix, const char* suffix) {
    if (!rpClump)
        return;
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        if (!atomic->geometry)
            continue;
        for (kit::gfx::Material* material : atomic->geometry->materials) {
            if (!material->texture)
                continue;
            std::string name =
                std::string(prefix ? prefix : "") + material->texture->name + (suffix ? suffix : "");
            Texture* texture = TextureManager::Instance()->GetTexture(name.c_str(), nullptr, false);
            if (!texture || !texture->GetRwTexture()) {
                DebugError("Clump::SetAlternateTexture, error creating texture %s.\n",
                           material->texture->name.c_str());
                continue;
            }
            kit::gfx::TextureSetFilterMode(texture->GetRwTexture(), kit::gfx::kFilterLinearMipLinear);
            // The three lists grow together, so one index means the same material, texture and
            // owner in each; a failed lookup adds to none.
            alternateMaterials.push_back(material);
            alternateTextures.push_back(texture->GetRwTexture());
            alternateOwners.push_back(texture);
        }
    }
}

void Clump::SwapInAlternateTextures() {
    // A filled list means the alternates are already in; saving again would record them as the
    // originals.
    if (!savedTextures.empty())
        return;
    for (size_t i = 0; i < alternateMaterials.size(); ++i) {
        kit::gfx::Material* material = alternateMaterials[i];
        // The extra reference keeps the original alive while the material holds the alternate.
        savedTextures.push_back(kit::gfx::TextureAddRef(material->texture));
        kit::gfx::MaterialSetTexture(material, alternateTextures[i]);
    }
}

void Clump::SwapOutAlternateTextures() {
    for (size_t i = 0; i < savedTextures.size() && i < alternateMaterials.size(); ++i) {
        kit::gfx::MaterialSetTexture(alternateMaterials[i], savedTextures[i]);
        // Gives back the reference taken when swapping in, once the material has its texture
        // again.
        kit::gfx::TextureDestroy(savedTextures[i]);
    }
    // The empty list lets the next swap in run, and makes a swap out without one do nothing.
    savedTextures.clear();
}

namespace {
void SwapIn(Clump* clump) { clump->SwapInAlternateTextures(); }
void SwapOut(Clump* clump) { clump->SwapOutAlternateTextures(); }
} // namespace

// Leaves the alternates on the materials only while Render draws this clump, so others that share
// the materials keep their usual look. The clump must be loaded first: without one,
// SetAlternateTexture collects nothing.
ClonedClumpWrapper::ClonedClumpWrapper(Clump* clump, const char* prefix, const char* suffix) {
    clump->SetAlternateTexture(prefix, suffix);
    clump->SetPreRenderCallback(SwapIn);
    clump->SetPostRenderCallback(SwapOut);
}

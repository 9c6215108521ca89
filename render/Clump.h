#pragma once
// The drawable model of the game: a kit clump loaded from a ".dff" file (or its
// ".inst" twin, preferred unless flag 4), placed by position, rotation and scale
// over the offset and rotation its file's root frame carries. Listed atomics can
// be hidden; clones share geometry; alternate textures are swapped in only while
// the clump is drawn (ClonedClumpWrapper). A missing model gets a dummy cube.
// A skinned model's atomics follow the bone hierarchy on its root frame (or the
// root's first child holding one); with kLoadBindPose its bones hold the bind pose
// relative to the root. A hierarchy made without matrices is refused.
#include "core/RenderObject.h"

#include <string>
#include <vector>

namespace kit::gfx {
class Atomic;
class Clump;
class Frame;
class Material;
class Texture;
struct Matrix;
} // namespace kit::gfx

class Texture;

class Clump : public RenderObject {
public:
    using Callback = void (*)(Clump* clump);
    // Other bits (the riders pass 1 and 8) mean nothing here.
    enum LoadFlags { kLoadBindPose = 2, kLoadIgnoreInst = 4 };

    Clump() = default;
    Clump(const Clump&) = delete;
    Clump& operator=(const Clump&) = delete;
    ~Clump() override;

    const char* GetClassName() const override { return "Clump"; }
    void Serialize(Serializer& serializer, const char* name) override;
    float GetCameraDistance() override;
    void Render() override;
    void Update(float dt) override;
    virtual void RenderInstances(int n);
    virtual bool LoadClump(const char* file, const char* texturePath, int flags);
    virtual Clump* Clone();
    // A clump whose bones follow its pose only when asked works them out here (and the
    // frames that follow them); whoever reads or writes the bone matrices of its
    // hierarchy outside drawing calls it first. Nothing to do for the others.
    virtual void BringBonesUpToDate() {}

    void CreateInstanceFrames(bool enable, int n);
    bool CreateDummy();
    // The dummy cube stands in for a model that failed to load.
    bool IsDummy() const { return dummy; }
    void DestroyRwClump();
    kit::gfx::Frame* GetFrame() const;
    kit::gfx::Matrix* GetMatrix() const;
    int GetAtomics(std::vector<kit::gfx::Atomic*>& atomics) const;
    Vector3 GetAtomicPosition() const;
    Quaternion GetAtomicRotation() const;
    // Bakes the frame's transform into the geometry (positions, normals, sphere)
    // and resets the placement; the scale stays.
    void FreezeTransform();
    void SetAlternateTexture(const char* prefix, const char* suffix);
    void SwapInAlternateTextures();
    void SwapOutAlternateTextures();

    void SetScale(const Vector3& newScale) { scale = newScale; }
    const Vector3& GetScale() const { return scale; }
    void SetHiddenAtomics(const std::vector<int>& indices) { hiddenAtomics = indices; }
    const std::vector<int>& GetHiddenAtomics() const { return hiddenAtomics; }
    void SetPreRenderCallback(Callback callback) { preRender = callback; }
    void SetPostRenderCallback(Callback callback) { postRender = callback; }
    bool HasRenderCallbacks() const { return preRender || postRender; }
    kit::gfx::Clump* GetRpClump() const { return rpClump; }
    const std::string& GetGeometryPath() const { return geometryPath; }
    bool IsLoadedFromInst() const { return loadedFromInst; }
    const Vector3& GetLocalOffset() const { return localOffset; }
    const Quaternion& GetLocalRotation() const { return localRotation; }
    int GetAlternateTextureCount() const { return int(alternateMaterials.size()); }

protected:
    // What every clone takes: placement and an engine copy of the clump.
    void CloneInto(Clump& copy) const;

private:
    // Steps after reading: the skinned atomics follow the hierarchy.
    bool AttachSkins(int flags);
    Vector3 scale{1, 1, 1};
    bool instancing = false;
    std::vector<kit::gfx::Frame*> instanceFrames;
    std::string geometryPath, instPath, texturePath;
    bool loadedFromInst = false;
    kit::gfx::Clump* rpClump = nullptr;
    Vector3 localOffset;
    Quaternion localRotation;
    std::vector<int> hiddenAtomics;
    std::vector<kit::gfx::Material*> alternateMaterials;
    std::vector<kit::gfx::Texture*> alternateTextures;
    std::vector<kit::gfx::Texture*> savedTextures;
    std::vector<Texture*> alternateOwners;
    Callback preRender = nullptr;
    Callback postRender = nullptr;
    bool dummy = false;
};

// Gives a (cloned) clump its own textures, named prefix + name + suffix, swapped
// in while it is drawn.
class ClonedClumpWrapper {
public:
    ClonedClumpWrapper(Clump* clump, const char* prefix, const char* suffix);
    virtual ~ClonedClumpWrapper() = default;
};

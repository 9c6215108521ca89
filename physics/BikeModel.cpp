// The bike's model: one ClumpLOD per bike model shared by its first bike, clones for
// the others (each drawn with its own variant's textures), the variant's texture
// dictionary (an empty one when the file is missing), the frame lists the wheel and
// crash code index by letter, the environment-map frames and the shadow model.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Matrix3.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/texture.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/CrashingBike.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/TextureManager.h"

namespace {

constexpr int kLevels = 4;
constexpr int kModelLoadFlags = 4 | 2;
constexpr int kShadowLoadFlags = 10;

// For each model number the shared model exists exactly while its count is above 0. LoadModel and
// ReleaseModel keep the two arrays in step.
ClumpLOD* sharedModels[kBikeModelCount] = {};
int modelReferences[kBikeModelCount] = {};

// The frame's right, up and at axes become columns 0, 1 and 2. The position is left out;
// FillFrameLists stores it separately.
Quaternion RotationOf(const kit::gfx::Matrix& m) {
    Matrix3 rotation;
    rotation.SetColumn(0, m.right.x, m.right.y, m.right.z);
    rotation.SetColumn(1, m.up.x, m.up.y, m.up.z);
    rotation.SetColumn(2, m.at.x, m.at.y, m.at.z);
    return Quaternion::FromMatrix(rotation);
}

} // namespace

int Bike::GetModelReferences(int modelNumber) {
    return modelNumber >= 0 && modelNumber < kBikeModelCount ? modelReferences[modelNumber] : 0;
}

ClumpLOD* Bike::GetSharedModel(int modelNumber) {
    return modelNumber >= 0 && modelNumber < kBikeModelCount ? sharedModels[modelNumber] : nullptr;
}

void Bike::LoadModel() {
    // Loading changes the current dictionary, which is global state. It is put back at the end, so
    // an early return added in between would have to restore it too.
    kit::gfx::TexDictionary* previous = kit::gfx::TexDictionaryGetCurrent();
    const std::string variantFolder = VariantFolder(variant);
    // Drops the folder's trailing separator, so the dictionary is looked for beside the folder,
    // under the folder's name.
    const std::string dictionary = variantFolder.substr(0, variantFolder.size() - 1) + ".dict";
    TextureManager* textures = TextureManager::Instance();
    kit::gfx::TexDictionary* skin = nullptr;
    if (FileSystem::Instance()->FileExists(dictionary.c_str())) {
        DebugTrace("loading dict: %s\n", dictionary.c_str());
        skin = textures->ReadDictionary(dictionary.c_str(), true);
    }
    // Covers a file that is missing as well as one that could not be read. Either way there is a
    // dictionary to make current.
    if (!skin) {
        skin = kit::gfx::TexDictionaryCreate();
        textures->AddDictionary(skin, true);
    }
    kit::gfx::TexDictionarySetCurrent(skin);

    const std::string texturePath = variantFolder + "<TP>\\";
    const std::string modelFolder = "<PP>" + ModelFolder(model);
    // The first bike of a model loads it from disk and uses it directly; later ones get clones.
    // model must be a valid index, and each call needs one ReleaseModel to balance the count.
    if (++modelReferences[model] == 1) {
        sharedModels[model] = new ClumpLOD(kLevels);
        sharedModels[model]->Load(modelFolder.c_str(), "bike.dff", texturePath.c_str(), kLevels,
                                  kModelLoadFlags);
        lod = sharedModels[model];
    } else {
        // The variant's own textures, by their names under its texture path (a bare
        // name finds the skin of the first variant of this model cloned).
        lod = sharedModels[model]->Clone(texturePath.c_str(), "", false);
    }
    kit::gfx::TexDictionarySetCurrent(previous);
}

// Does nothing without a model, so a second call cannot lower the count twice.
void Bike::ReleaseModel() {
    if (!lod)
        return;
    // A clone belongs to its bike and goes with it. The shared model does not: if the first of
    // three bikes leaves, the count drops to 2 and the model stays for the clones.
    if (lod != sharedModels[model])
        delete lod;
    lod = nullptr;
    if (--modelReferences[model] <= 0) {
        modelReferences[model] = 0;
        delete sharedModels[model];
        sharedModels[model] = nullptr;
    }
}

// Fills three parallel lists: index i means the same frame in each, in hierarchy order. The
// pointers belong to the level active at this moment. Without a model the lists end up empty.
void Bike::FillFrameLists() {
    frames.clear();
    restRotations.clear();
    restPositions.clear();
    Clump* level = lod ? lod->GetLevel(lod->GetActiveLevel()) : nullptr;
    if (!level || !level->GetRpClump())
        return;
    for (kit::gfx::Frame* frame : kit::gfx::FrameListHierarchy(level->GetRpClump()->frame)) {
        frames.push_back(frame);
        restRotations.push_back(RotationOf(frame->modelling));
        restPositions.push_back(
            Vector3(frame->modelling.pos.x, frame->modelling.pos.y, frame->modelling.pos.z));
    }
}

void Bike::CreateEnvMapFrames() {
    if (!lod)
        return;
    for (int i = 0; i < lod->GetLevelCount(); ++i) {
        Clump* level = lod->GetLevel(i);
        if (!level || !level->GetRpClump())
            continue;
        for (kit::gfx::Atomic* atomic : level->GetRpClump()->atomics) {
            if (!atomic->geometry)
                continue;
            for (kit::gfx::Material* material : atomic->geometry->materials) {
                const bool reflects = material->effectType == kit::gfx::kEffectEnvMap ||
                                      material->effectType == kit::gfx::kEffectBumpEnvMap;
                // A material can be met more than once, so one that already has a frame is left
                // alone. Only frames created here are recorded, and only those are destroyed
                // later.
                if (!reflects || material->envMapFrame)
                    continue;
                kit::gfx::Frame* frame = kit::gfx::FrameCreate();
                material->envMapFrame = frame;
                envMapFrames.push_back({material, frame});
            }
        }
    }
}

// Reads the recorded materials, so it must run while the model that holds them still exists.
void Bike::DestroyEnvMapFrames() {
    for (const EnvMapFrame& entry : envMapFrames) {
        // Clears the pointer only if it is still this bike's frame; one set by someone else since
        // then stays.
        if (entry.material->envMapFrame == entry.frame)
            entry.material->envMapFrame = nullptr;
        kit::gfx::FrameDestroy(entry.frame);
    }
    envMapFrames.clear();
}

void Bike::LoadShadowModel() {
    shadowModel = std::make_unique<Clump>();
    shadowModel->LoadClump("<PP>\\Bikes\\bi0shad.dff", VariantFolder(variant).c_str(), kShadowLoadFlags);
}

void Bike::Render() {
    if (rider && rider->IsInactive())
        return;
    // Draws either the whole bike or the crash pieces, never both. In a crash state without active
    // pieces nothing is drawn.
    if (crash.crashState == kCrashRiding) {
        if (lod)
            lod->Render();
    } else if (crashing && crashing->IsActive()) {
        crashing->Render();
    }
}

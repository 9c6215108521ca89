#include "riders/CharacterPuppet.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/texture.h"
#include "render/AnimatedClump.h"
#include "render/Clump.h"
#include "render/ClumpAlpha.h"
#include "render/ClumpLOD.h"
#include "render/RwMatrixConvert.h"
#include "render/TextureManager.h"
#include "riders/Character.h"

namespace {

constexpr const char* kModelFolder = "<PP>\\Characters\\Male_1\\";
constexpr const char* kModelFile = "char.dff"; // levels "charA.dff" .. "charC.dff"
// Until the rider animations come every rider holds the riding clip's pose on the saddle.
constexpr const char* kRidingClip = "<PP>\\Characters\\Anims\\ride_normal.anm";
constexpr int kLevelLoadFlags[CharacterPuppet::kLevels] = {1, 1, 9};
// The parts (A = atomic 0) each rider type shows.
constexpr const char* kVisibleParts[Character::kRiderTypes] = {"BDFM",   "CEFGHK", "AFIJLN",
                                                               "CEFGHK", "BDFM",   "F"};
// The frustum test: a sphere this big this far above the puppet.
constexpr float kCullRadius = 2.0f;
constexpr float kCullHeight = 0.5f;
constexpr float kFadeNear = 0.5f;
constexpr float kFadeFar = 1.0f;

// The riding clip as the level's one animation slot, so that the level switches and the
// clones carry it.
void HoldRidingPose(Clump* level) {
    auto* animated = dynamic_cast<AnimatedMirrorableClump*>(level);
    if (!animated || !animated->LoadAnimation(kRidingClip))
        return;
    AnimSlot slot;
    slot.file = kRidingClip;
    slot.animationIndex = 0;
    animated->SetAnimSlots({slot});
    animated->SetAnimation(0, 0.0f);
}

int CheckedType(int riderType) {
    return riderType >= 0 && riderType < Character::kRiderTypes ? riderType : 0;
}

} // namespace

std::string CharacterPuppet::Folder(int riderType) {
    return "Male_" + std::to_string(CheckedType(riderType) + 1);
}

std::vector<int> CharacterPuppet::HiddenParts(int riderType) {
    const std::string visible = kVisibleParts[CheckedType(riderType)];
    std::vector<int> hidden;
    for (int part = 0; part < kParts; ++part)
        if (visible.find(char('A' + part)) == std::string::npos)
            hidden.push_back(part);
    return hidden;
}

CharacterPuppet::CharacterPuppet(int type) : riderType(CheckedType(type)) {
    // 1. The rider type's texture dictionary.
    kit::gfx::TexDictionary* previous = kit::gfx::TexDictionaryGetCurrent();
    LoadDictionary(riderType);
    // 2. The shared model: the first puppet loads and uses it, the others clone it.
    const std::string texturePath = "<PP>\\Characters\\" + Folder(riderType) + "\\<TP>";
    if (!sharedModel) {
        sharedModel = new ClumpLOD(kLevels);
        for (int level = 0; level < kLevels; ++level)
            sharedModel->LoadLevel(level, kModelFolder, kModelFile, texturePath.c_str(),
                                   kLevelLoadFlags[level]);
        const Clump* near = sharedModel->GetLevel(0);
        modelLoaded = near && !near->IsDummy();
        for (int level = 0; modelLoaded && level < kLevels; ++level)
            HoldRidingPose(sharedModel->GetLevel(level));
        model = sharedModel;
    } else {
        model = sharedModel->Clone("", "", true);
    }
    kit::gfx::TexDictionarySetCurrent(previous);
    // 3. Level switch distances.
    for (int level = 0; level < kLevels - 1; ++level)
        model->SetDistance(level, kLevelDistances[level]);
    // 4. The rider type's hidden parts (the torso standing in has none).
    if (Clump* near = model->GetLevel(0); near && modelLoaded)
        near->SetHiddenAtomics(HiddenParts(riderType));
    // 7. Counted.
    ++puppetCount;
}

CharacterPuppet::~CharacterPuppet() {
    if (model != sharedModel)
        delete model;
    model = nullptr;
    if (--puppetCount <= 0) {
        puppetCount = 0;
        delete sharedModel;
        sharedModel = nullptr;
    }
}

void CharacterPuppet::LoadDictionary(int type) {
    const std::string path = "<PP>\\Characters\\" + Folder(type) + ".dict";
    TextureManager* textures = TextureManager::Instance();
    kit::gfx::TexDictionary* dictionary = nullptr;
    if (FileSystem::Instance()->FileExists(path.c_str())) {
        DebugTrace("loading dict: %s\n", path.c_str());
        dictionary = textures->ReadDictionary(path.c_str(), true);
    }
    if (!dictionary) {
        DebugTrace("Creating texture dictionary %s\n", path.c_str());
        dictionary = kit::gfx::TexDictionaryCreate();
        textures->AddDictionary(dictionary, true);
    }
    kit::gfx::TexDictionarySetCurrent(dictionary);
}

Clump* CharacterPuppet::GetClump() const { return model ? model->GetLevel(0) : nullptr; }

void CharacterPuppet::PlaceActiveLevel() {
    Clump* level = model ? model->GetLevel(model->GetActiveLevel()) : nullptr;
    if (!level)
        return;
    if (modelLoaded) {
        level->SetPosition(position);
        level->SetRotation(rotation);
        return;
    }
    level->SetScale(Vector3(kTorsoSize[0], kTorsoSize[1], kTorsoSize[2]));
    level->SetPosition(position + rotation.Rotate(Vector3(0.0f, kTorsoHeight, 0.0f)));
    level->SetRotation(rotation);
}

void CharacterPuppet::Update(float dt) {
    // 1. The model follows the puppet (the controller's extra brake comes with the
    // animations).
    PlaceActiveLevel();
    // 8. The model's own update.
    if (model)
        model->Update(dt, owner ? owner->GetId() : 0);
}

float CharacterPuppet::AlphaForDepth(float depth) {
    if (depth > kFadeFar)
        return 1.0f;
    if (depth > kFadeNear)
        return 2.0f * (depth - kFadeNear);
    return 0.0f;
}

void CharacterPuppet::Render() {
    Clump* level = model ? model->GetLevel(model->GetActiveLevel()) : nullptr;
    kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    if (!level || !camera || !camera->frame)
        return;
    PlaceActiveLevel();
    // 1. Outside the view nothing is drawn.
    const Vector3 centre = position + Vector3(0.0f, kCullHeight, 0.0f);
    if (kit::gfx::CameraFrustumTestSphere(camera, KitFromVector3(centre), kCullRadius) ==
        kit::gfx::kFrustumOutside)
        return;
    // 2. Faded near the camera.
    const kit::gfx::Matrix& view = kit::gfx::FrameGetLTM(camera->frame);
    const kit::gfx::V3 at = KitFromVector3(position) - view.pos;
    SetClumpAlpha(level, AlphaForDepth(kit::gfx::Dot(at, view.at)));
    // 3. The model.
    model->Render();
}

/*
 * Keeps one shared model per weapon kind and gives each held weapon its own clone of it.
 * LoadModels must fill the list before SetKind can find a model to clone. Placing, updating and
 * drawing then act on the clone, so weapons of the same kind can sit in different hands.
 */
#include "riders/Weapon.h"

#include "core/Debug.h"
#include "render/Clump.h"

#include <string>

namespace {

struct KindRow {
    const char* name;
    const char* file;
};

// Indexed by WeaponKind, so the rows must stay in the enum's order.
constexpr KindRow kKinds[Weapon::kModelKinds] = {
    {"WEAPON_WOODEN_BASEBALL_BAT", "w00_BaseballBat.dff"},
    {"WEAPON_LEAD_PIPE", "w01_Pipe.dff"},
    {"WEAPON_CROWBAR", "w02_Crobar.dff"},
    {"WEAPON_SPIKED_CLUB", "w03_Club.dff"},
    {"WEAPON_TAZER", "w04_Tazer.dff"},
    {"WEAPON_SAWED_OFF_SHOTGUN", "w05_Shotgun.dff"},
    {"WEAPON_MOLOTOV", "w06_Molotov.dff"},
    {"WEAPON_GRENADE", "w07_Grenade.dff"},
};

bool HasModelKind(int kind) { return kind >= 0 && kind < Weapon::kModelKinds; }

} // namespace

const char* Weapon::KindName(int kind) { return HasModelKind(kind) ? kKinds[kind].name : ""; }
const char* Weapon::ModelFile(int kind) { return HasModelKind(kind) ? kKinds[kind].file : ""; }
bool Weapon::IsValidKind(int kind) { return HasModelKind(kind) || kind == WEAPON_NONE; }

// Frees the clone; the shared models belong to the static list.
Weapon::~Weapon() { delete model; }

void Weapon::SetKind(int newKind) {
    if (!IsValidKind(newKind)) {
        DebugWarning("Weapon::SetKind: %d is no weapon kind, holding none.\n", newKind);
        newKind = WEAPON_NONE;
    }
    // The old clone goes even when the kind is unchanged. Clearing the pointer first matters
    // because a kind without a shared model assigns nothing below.
    delete model;
    model = nullptr;
    kind = newKind;
    if (Clump* shared = GetSharedModel(kind))
        model = shared->Clone();
}

void Weapon::Update(float dt) {
    if (model)
        model->Update(dt);
}

void Weapon::Render() {
    if (model)
        model->Render();
}

void Weapon::SetPosition(const Vector3& position) {
    if (model)
        model->SetPosition(position);
}

void Weapon::SetRotation(const Quaternion& rotation) {
    if (model)
        model->SetRotation(rotation);
}

Vector3 Weapon::GetPosition() const { return model ? *model->GetPosition() : Vector3(); }

Clump* Weapon::GetSharedModel(int kind) { return HasModelKind(kind) ? models[kind] : nullptr; }

void Weapon::LoadModels() {
    for (int kind = 0; kind < kModelKinds; ++kind)
        LoadWeapon(kind);
}

bool Weapon::LoadWeapon(int kind) {
    if (!HasModelKind(kind))
        return false;
    // A reload drops the old model first, so a failed load leaves the entry null instead of stale.
    delete models[kind];
    models[kind] = nullptr;
    const std::string path = std::string(kModelFolder) + kKinds[kind].file;
    auto* clump = new Clump;
    // A file that cannot be read leaves the kit's dummy cube: that counts as failed.
    if (!clump->LoadClump(path.c_str(), kTextureFolder, Clump::kLoadBindPose) || clump->IsDummy()) {
        DebugError("LoadWeapon: Could not load LOD %s.\n", path.c_str());
        delete clump;
        return false;
    }
    models[kind] = clump;
    return true;
}

void Weapon::UnloadModels() {
    // Iterating by reference to the pointer lets the loop null the list entries, so a second call
    // finds nothing to delete.
    for (Clump*& clump : models) {
        if (!clump)
            continue;
        clump->DestroyRwClump();
        delete clump;
        clump = nullptr;
    }
}

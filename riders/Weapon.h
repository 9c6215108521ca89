#pragma once
// The weapon a rider holds: its kind and the clone of that kind's model, which the
// rider places in the hand every frame. Every Character embeds one.
//
// The eight weapon models are loaded once per level (LoadModels, by the in-game state)
// into a shared list indexed by kind; a kind whose file failed to load holds no model,
// and riders given that kind draw nothing. Riders are deleted before UnloadModels; a
// Weapon never clones after the list is unloaded.
#include "core/Quaternion.h"
#include "core/Vector.h"

class Clump;

// The weapon kinds; 8 to 10 are none.
enum WeaponKind : int {
    WEAPON_WOODEN_BASEBALL_BAT = 0,
    WEAPON_LEAD_PIPE = 1,
    WEAPON_CROWBAR = 2,
    WEAPON_SPIKED_CLUB = 3,
    WEAPON_TAZER = 4,
    WEAPON_SAWED_OFF_SHOTGUN = 5,
    WEAPON_MOLOTOV = 6,
    WEAPON_GRENADE = 7,
    WEAPON_NONE = 11,
};

class Weapon {
public:
    // Kinds 0..7 have a model and settings.
    static constexpr int kModelKinds = 8;
    static constexpr const char* kModelFolder = "<PP>\\Weapons\\";
    static constexpr const char* kTextureFolder = "<PP>\\Weapons\\Textures\\";

    // The kind's name (the settings' type text) and model file; "" outside 0..7.
    static const char* KindName(int kind);
    static const char* ModelFile(int kind);
    // 0..7 and WEAPON_NONE.
    static bool IsValidKind(int kind);

    Weapon() = default;
    virtual ~Weapon();
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // Drops the held clone and holds `kind`: a fresh clone of its shared model (none for
    // WEAPON_NONE or a kind whose model failed to load). A kind that is no weapon warns
    // and becomes WEAPON_NONE.
    void SetKind(int kind);
    int GetKind() const { return kind; }
    Clump* GetModel() const { return model; }

    bool IsClub() const { return IsClubKind(kind); }
    bool IsTazer() const { return IsTazerKind(kind); }
    bool IsShotgun() const { return kind == WEAPON_SAWED_OFF_SHOTGUN; }
    static bool IsClubKind(int k) { return k >= WEAPON_WOODEN_BASEBALL_BAT && k <= WEAPON_SPIKED_CLUB; }
    static bool IsTazerKind(int k) { return k == WEAPON_TAZER; }
    static bool IsThrownKind(int k) { return k == WEAPON_MOLOTOV || k == WEAPON_GRENADE; }

    // Forwarded to the model; nothing without one (the origin for GetPosition).
    void Update(float dt);
    void Render();
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    Vector3 GetPosition() const;

    // The shared list: LoadWeapon for the eight kinds; each kind's entry is its own,
    // whatever the others did. UnloadModels destroys and forgets them all.
    static void LoadModels();
    static void UnloadModels();
    // Loads kind's model from kModelFolder with kTextureFolder; false (logged with the
    // full path, the kind left without a model) when the file cannot be read.
    static bool LoadWeapon(int kind);
    // The shared model of a kind, or null.
    static Clump* GetSharedModel(int kind);

    // The club swing under way: its side (kSwingLeft, kSwingRight; 0 none) and value.
    static constexpr int kSwingLeft = 2;
    static constexpr int kSwingRight = 3;
    int swingSide = 0;
    float swingValue = 0.0f;

private:
    Clump* model = nullptr;
    int kind = WEAPON_NONE;
    static inline Clump* models[kModelKinds] = {};
};

// The weapons: the settings tables (defaults, the file round trip, the effective values
// and their cap), the shipped "weapons.txt", and the held weapon's model: kinds checked,
// a fresh clone per SetKind, each kind's model loaded from its own file.
#include "riders/Weapon.h"
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "game/SettingsFiles.h"
#include "render/Clump.h"
#include "render/TextureManager.h"
#include "riders/Character.h"
#include "riders/WeaponSettings.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One kind's expected values, in the order in which ExpectRow compares them. As an aggregate it
// can be written as an empty pair of braces, which makes every field 0: the row expected for a
// kind without settings.
struct WeaponRow {
    float range, rate, damage, block, desirability, pickup;
};

// The index is the weapon kind, so the order of the rows matters: row 3 holds damage 1, the value
// the shipped file's test expects for kind 3.
constexpr WeaponRow kDefaults[Weapon::kModelKinds] = {
    {1.6f, 1.7f, 0.4f, 0.5f, 1, 1},   {2, 1.6f, 0.7f, 0.5f, 4, 1},      {2, 1.3f, 0.8f, 0.5f, 9, 1},
    {2, 0.9f, 1, 0.5f, 11, 1},        {2, 1, 0.5f, 0.5f, 7, 1},         {20, 0.3f, 3, 0.5f, 15, 0.15f},
    {1.3f, 0.2f, 3, 0.5f, 13, 0.25f}, {1.3f, 0.2f, 3, 0.5f, 13, 0.25f},
};

// Uses EXPECT rather than ASSERT, so one run reports each value that differs, and the trace adds
// the kind to every failure message.
void ExpectRow(const WeaponSettings& s, int kind, const WeaponRow& row) {
    SCOPED_TRACE(kind);
    EXPECT_FLOAT_EQ(s.GetRange(kind), row.range);
    EXPECT_FLOAT_EQ(s.GetRate(kind), row.rate);
    EXPECT_FLOAT_EQ(s.GetDamage(kind), row.damage);
    EXPECT_FLOAT_EQ(s.GetBlockPercentage(kind), row.block);
    EXPECT_FLOAT_EQ(s.GetDesirability(kind), row.desirability);
    EXPECT_FLOAT_EQ(s.GetPickupPercentage(kind), row.pickup);
}

} // namespace

TEST(WeaponSettings, DefaultsAndNoneForKindsWithoutSettings) {
    WeaponSettings settings;
    for (int kind = 0; kind < Weapon::kModelKinds; ++kind)
        ExpectRow(settings, kind, kDefaults[kind]);
    // 8 lies just past the last row and -1 before the first: the getters must answer 0 for them
    // instead of reading outside the table.
    for (int kind : {int(WEAPON_NONE), 8, -1})
        ExpectRow(settings, kind, {});
    EXPECT_FLOAT_EQ(settings.character.stamina, 1.0f);
    EXPECT_FLOAT_EQ(settings.character.punchRange, 1.3f);
    EXPECT_FLOAT_EQ(settings.character.punchDamage, 0.4f);
    EXPECT_FLOAT_EQ(settings.character.kickRange, 1.3f);
    EXPECT_FLOAT_EQ(settings.character.kickDamage, 0.4f);
}

TEST(WeaponSettings, FileRoundTripKeepsEveryValueByKindName) {
    WeaponSettings written;
    for (int kind = 0; kind < Weapon::kModelKinds; ++kind) {
        WeaponSettings::WeaponParams& p = written.weapons[kind];
        const float k = float(kind);
        // Each field has its own range and each kind its own offset, so swapped fields or swapped
        // kinds show up. Kind 3 gets 13, 23, 33, 0.3, 43 and 0.03; the two small ones stay below 1
        // for every kind.
        p = {10 + k, 20 + k, 30 + k, 0.1f * k, 40 + k, 0.01f * k};
    }
    written.character = {2.5f, 1.1f, 0.3f, 1.2f, 0.6f};
    Cast out;
    out.Add(&written, "Weapons");
    ASSERT_TRUE(SaveSettings(&out, "", "weapons.txt", false));
    const std::string text = testsupport::ReadFile(testsupport::TestFolder() + "/weapons.txt");
    EXPECT_NE(text.find("[weapon params] \"WEAPON_SAWED_OFF_SHOTGUN\""), std::string::npos);
    EXPECT_NE(text.find("[character params] \"All Characters\""), std::string::npos);

    // A fresh object starts with the defaults, so an entry the load skips shows itself: kind 0
    // would still have range 1.6 instead of 10.
    WeaponSettings read;
    Cast in;
    in.Add(&read, "Weapons");
    ASSERT_TRUE(LoadSettings(&in, "", "weapons.txt", false));
    for (int kind = 0; kind < Weapon::kModelKinds; ++kind) {
        const WeaponSettings::WeaponParams& p = written.weapons[kind];
        ExpectRow(read, kind,
                  {p.range, p.rate, p.damage, p.blockPercentage, p.desirability, p.aiPickupPercentage});
    }
    EXPECT_FLOAT_EQ(read.character.stamina, 2.5f);
    EXPECT_FLOAT_EQ(read.character.punchRange, 1.1f);
    EXPECT_FLOAT_EQ(read.character.punchDamage, 0.3f);
    EXPECT_FLOAT_EQ(read.character.kickRange, 1.2f);
    EXPECT_FLOAT_EQ(read.character.kickDamage, 0.6f);
}

// An effective value is the smaller of the current value and the one held at the last
// UpdateDerivedValues. With a cap of 1.0, stamina 3.0 counts as 1.0 and stamina 0.5 as 0.5.
TEST(WeaponSettings, EffectiveValuesAreCappedAtTheLastUpdate) {
    WeaponSettings settings;
    // Before the first update every cap is 0.
    EXPECT_EQ(settings.GetEffectiveStamina(0), 0.0f);
    // Takes the current values as the new caps, which lifts the effective stamina from 0 to the
    // default 1.0.
    settings.UpdateDerivedValues();
    // The defaults tie: the damage threshold takes kick damage.
    EXPECT_FLOAT_EQ(settings.damageThreshold, 0.4f);
    EXPECT_FLOAT_EQ(settings.GetEffectiveKickDamage(2), 0.4f);
    EXPECT_FLOAT_EQ(settings.GetEffectivePunchDamage(2), 0.4f);
    EXPECT_FLOAT_EQ(settings.GetEffectiveStamina(0), 1.0f);
    EXPECT_EQ(settings.staminaRatio, 0.0f);
    EXPECT_EQ(settings.damageRatio, 0.0f);

    struct Case {
        float stamina, punch, kick;
        float effectiveStamina, effectivePunch, effectiveKick; // before the next update
    } cases[] = {
        {3.0f, 0.4f, 0.4f, 1.0f, 0.4f, 0.4f}, // raised stamina waits for the next update
        {0.5f, 0.2f, 0.9f, 0.5f, 0.2f, 0.4f}, // lowered values count at once; raised kick capped
        {1.0f, 0.6f, 0.1f, 1.0f, 0.4f, 0.1f}, //
    };
    for (const Case& c : cases) {
        settings.character.stamina = c.stamina;
        settings.character.punchDamage = c.punch;
        settings.character.kickDamage = c.kick;
        EXPECT_FLOAT_EQ(settings.GetEffectiveStamina(0), c.effectiveStamina) << c.stamina;
        EXPECT_FLOAT_EQ(settings.GetEffectivePunchDamage(0), c.effectivePunch) << c.punch;
        EXPECT_FLOAT_EQ(settings.GetEffectiveKickDamage(0), c.effectiveKick) << c.kick;
        // The second update moves the caps to the new values, so raised ones now come through in
        // full: stamina 3.0 in the first case, kick damage 0.9 in the second.
        settings.UpdateDerivedValues();
        EXPECT_FLOAT_EQ(settings.GetEffectiveStamina(0), c.stamina);
        EXPECT_FLOAT_EQ(settings.GetEffectivePunchDamage(0), c.punch);
        EXPECT_FLOAT_EQ(settings.GetEffectiveKickDamage(0), c.kick);
        // Back to the defaults, and an update to bring the caps back too. Without that update the
        // second case would leave a stamina cap of 0.5, and the third would get 0.5 where it
        // expects 1.0.
        settings.character = {1.0f, 1.3f, 0.4f, 1.3f, 0.4f};
        settings.UpdateDerivedValues();
    }
}

// The shipped file is what a fresh object writes (DefaultFilesTest) and reads back
// without a warning.
TEST(WeaponSettings, ShippedFileLoadsCleanly) {
    // The load below looks in the test's folder, so the shipped file is copied there first.
    testsupport::WriteFile(
        testsupport::TestFolder() + "/weapons.txt",
        testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + "/data/common/settings/global/weapons.txt"));
    WeaponSettings read;
    // Damage 1 is also the default, so it is spoilt first: only a value really read from the file
    // turns 9 back into 1.
    read.weapons[3].damage = 9.0f;
    Cast in;
    in.Add(&read, "Weapons");
    ASSERT_TRUE(LoadSettings(&in, "", "weapons.txt", false));
    EXPECT_FLOAT_EQ(read.GetDamage(3), 1.0f);
    // Leaving out the first letter matches both "Warning" and "warning".
    EXPECT_EQ(testsupport::ReadLog().find("arning"), std::string::npos) << testsupport::ReadLog();
}

namespace {

// The weapons' models as loose files of the test's folder, each taken from the run
// folder's archive; `missing` is left out.
class WeaponModels : public NullGraphics {
protected:
    // Keeps every model's bytes in memory and then takes the archive away, so that each test
    // decides through WriteModels which files exist. Weapon::LoadModels is left to the test, since
    // it has to run after the files are written.
    void SetUp() override {
        StartGraphics(160, 120);
        TextureManager::Instance()->Init();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        testsupport::AddRunArchive("weapons");
        for (int kind = 0; kind < Weapon::kModelKinds; ++kind) {
            const std::string path = std::string(Weapon::kModelFolder) + Weapon::ModelFile(kind);
            const std::vector<uint8_t> bytes = testsupport::ReadGameFile(path);
            ASSERT_FALSE(bytes.empty()) << path;
            // The string is built from a range, so zero bytes inside the binary model are kept.
            models[kind] = std::string(bytes.begin(), bytes.end());
        }
        // With the archive gone, a model that WriteModels leaves out cannot be found there
        // instead.
        testsupport::RemoveRunArchive("weapons");
    }
    // Writes into the folder that "<PP>" stands for. No kind equals -1, so passing -1 writes all
    // the models.
    void WriteModels(int missing) {
        for (int kind = 0; kind < Weapon::kModelKinds; ++kind)
            if (kind != missing)
                testsupport::WriteFile(
                    testsupport::TestFolder() + "/data/pc/Weapons/" + Weapon::ModelFile(kind), models[kind]);
    }
    // The models go first, while the textures and the graphics are still up. The path is removed
    // because the file system is shared with the tests that follow.
    void TearDown() override {
        Weapon::UnloadModels();
        FileSystem::Instance()->RemovePath("<PP>");
        TextureManager::Instance()->Clear();
        NullGraphics::TearDown();
    }
    std::string models[Weapon::kModelKinds];
};

} // namespace

TEST_F(WeaponModels, AMissingFileLeavesOnlyItsOwnKindEmpty) {
    constexpr int kMissing = 3;
    WriteModels(kMissing);
    Weapon::LoadModels();
    EXPECT_NE(testsupport::ReadLog().find("LoadWeapon: Could not load LOD <PP>\\Weapons\\w03_Club.dff."),
              std::string::npos);
    // Each loaded model must name its own file in its geometry path, so a neighbour's model
    // standing in for the missing one would be noticed.
    for (int kind = 0; kind < Weapon::kModelKinds; ++kind) {
        SCOPED_TRACE(kind);
        Clump* shared = Weapon::GetSharedModel(kind);
        if (kind == kMissing) {
            EXPECT_EQ(shared, nullptr);
            continue;
        }
        ASSERT_NE(shared, nullptr);
        EXPECT_FALSE(shared->IsDummy());
        EXPECT_NE(shared->GetGeometryPath().find(Weapon::ModelFile(kind)), std::string::npos);
    }
    // A kind whose model did not load is still a valid kind: it is kept while the model stays
    // null, so code using the model has to check it. The next SetKind with a loaded kind gives a
    // model again.
    Weapon held;
    held.SetKind(kMissing);
    EXPECT_EQ(held.GetKind(), kMissing);
    EXPECT_EQ(held.GetModel(), nullptr);
    held.SetKind(WEAPON_GRENADE);
    EXPECT_NE(held.GetModel(), nullptr);
}

TEST_F(WeaponModels, SetKindClonesAfreshAndChecksTheKind) {
    WriteModels(-1);
    Weapon::LoadModels();
    Weapon held;
    EXPECT_EQ(held.GetKind(), WEAPON_NONE);
    EXPECT_EQ(held.GetModel(), nullptr);

    held.SetKind(WEAPON_CROWBAR);
    Clump* first = held.GetModel();
    ASSERT_NE(first, nullptr);
    // The held model is a copy, so placing one rider's weapon does not move the shared model.
    EXPECT_NE(first, Weapon::GetSharedModel(WEAPON_CROWBAR));
    // The position marks this clone. A new clone may land at the same address, so the test below
    // looks for the position going back to zero rather than for another pointer.
    held.SetPosition(Vector3(1, 2, 3));
    EXPECT_EQ(held.GetPosition(), Vector3(1, 2, 3));
    held.SetKind(WEAPON_CROWBAR); // the same kind again: a fresh clone
    EXPECT_NE(held.GetModel(), nullptr);
    EXPECT_EQ(held.GetPosition(), Vector3());

    held.SetKind(WEAPON_NONE);
    EXPECT_EQ(held.GetModel(), nullptr);
    EXPECT_EQ(held.GetPosition(), Vector3());

    for (int notAKind : {8, 9, 10, -1, 12}) {
        // Starts from a real weapon each time, so the empty result must come from the refused kind
        // and not from the round before.
        held.SetKind(WEAPON_LEAD_PIPE);
        held.SetKind(notAKind);
        EXPECT_EQ(held.GetKind(), WEAPON_NONE) << notAKind;
        EXPECT_EQ(held.GetModel(), nullptr) << notAKind;
    }
    EXPECT_NE(testsupport::ReadLog().find("Weapon::SetKind: 9 is no weapon kind"), std::string::npos);
}

// Loads no models: the groups follow from the kind number alone. Kind 11 belongs to no group, yet
// it is kept and given back as 11.
TEST(Weapon, KindTests) {
    struct Case {
        int kind;
        bool club, tazer, shotgun, thrown;
    } cases[] = {
        {0, true, false, false, false},   {3, true, false, false, false}, {4, false, true, false, false},
        {5, false, false, true, false},   {6, false, false, false, true}, {7, false, false, false, true},
        {11, false, false, false, false},
    };
    for (const Case& c : cases) {
        Weapon held;
        held.SetKind(c.kind);
        EXPECT_EQ(held.IsClub(), c.club) << c.kind;
        EXPECT_EQ(held.IsTazer(), c.tazer) << c.kind;
        EXPECT_EQ(held.IsShotgun(), c.shotgun) << c.kind;
        EXPECT_EQ(Weapon::IsThrownKind(c.kind), c.thrown) << c.kind;
        // The rider must give the same answers as the weapon it holds.
        Character rider;
        rider.weapon.SetKind(c.kind);
        EXPECT_EQ(rider.HasClub(), c.club);
        EXPECT_EQ(rider.IsThrownKind(c.kind), c.thrown);
        EXPECT_EQ(rider.GetWeaponKind(), c.kind);
    }
}

// The hand bone's axes give the weapon's rotation; a degenerate axis hides it.
TEST(Weapon, HandRotation) {
    Quaternion q;
    EXPECT_FALSE(Character::HandRotation({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, q));
    EXPECT_FALSE(Character::HandRotation({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, q));
    // Scaled axes are normalised: a quarter turn about y.
    ASSERT_TRUE(Character::HandRotation({0, 0, -2}, {0, 3, 0}, {0.5f, 0, 0}, q));
    // The x axis (0, 0, -2) has length 2 and becomes (0, 0, -1), so that is where the rotation
    // must take (1, 0, 0).
    const Vector3 turned = q.Rotate(Vector3(1, 0, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
    // Sheared axes that give no rotation: the identity.
    ASSERT_TRUE(Character::HandRotation({1, 0, 0}, {1, 0, 0}, {1, 0, 0}, q));
    // All three axes have a length, so the call still succeeds, unlike the zero axes above, and
    // the weapon stays in sight unturned.
    EXPECT_EQ(q, kQuaternionIdentity);
}

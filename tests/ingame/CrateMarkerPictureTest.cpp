// A weapon crate and the throw target marker on the GL device with the shipped HUD and
// item archives, compared with stored pictures: the grenade crate early and late in its
// pulse (a small bright ring round the icon, then a wide faint one), and the marker on
// the flat test level's ground, its ring flat on the road under the arrow's three bands.
#include "core/TimeInfo.h"
#include "elements/ProjectileElement.h"
#include "elements/WeaponCrate.h"
#include "game/GameSettings.h"
#include "render/Hud.h"
#include "riders/Weapon.h"
#include "tests/physics/FlatLevel.h"
#include "tests/support/ContentPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Color kDusk = Color::FromRGBA(0.12f, 0.14f, 0.18f, 1.0f);

class CrateMarkerPicture : public testsupport::ContentPicture {
protected:
    CrateMarkerPicture() : ContentPicture({"hud", "items"}) {}

    void SetUp() override {
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(level.loaded);
        *GameSettings::Instance() = GameSettings();
        TimeInfo::Instance()->Reset();
        Hud::Instance()->Init(1);
        ASSERT_NE(Hud::Instance()->GetTargetIndicator(), nullptr);
        ASSERT_NE(Hud::Instance()->GetTargetFloorTexture(), nullptr);
        ProjectileElement::Init();
    }
    void TearDown() override {
        ProjectileElement::Shutdown();
        Hud::Instance()->Release();
        ContentPicture::TearDown();
    }

    biketest::FlatLevel level;
};

TEST_F(CrateMarkerPicture, TheGrenadeCratesRingGrowsAndFadesThroughItsPulse) {
    struct Case {
        const char* picture;
        float pulseSeconds; // of WeaponCrate::kPulsePeriod
    };
    const Case cases[] = {
        {"crate_pulse_early", 0.1f}, // 0.8 m wide, 96 % of its alpha
        {"crate_pulse_late", 0.4f},  // 3.2 m wide, 36 % of its alpha
    };
    WeaponCrate crate;
    ASSERT_NE(WeaponCrate::GetGlowTexture(), nullptr) << "the glow of items.dat";
    crate.SetWeaponType(WEAPON_GRENADE);
    crate.SetPosition(Vector3(0.0f, 0.5f, 0.0f));
    LookAt({0.0f, 2.2f, -4.0f}, {0.0f, 1.5f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        crate.SetPhase(0.0f, c.pulseSeconds);
        EXPECT_TRUE(testsupport::MatchesStoredPicture(c.picture, DrawPicture(kDusk, [&] { crate.Render(); })));
    }
}

TEST_F(CrateMarkerPicture, TheMarkerStandsOverItsRingOnFlatGround) {
    // The flat level's street is at height 0; the marker aims at a point 1 m above it.
    const Vector3 aim(0.0f, 1.0f, 0.0f);
    LookAt({0.0f, 4.0f, -7.0f}, {0.0f, 0.5f, 0.0f});
    bool drawn = false;
    const testsupport::Picture picture = DrawPicture(kDusk, [&] {
        drawn = ProjectileElement::RenderTargetMarker(aim, false, true, false);
    });
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("throw_marker_flat", picture));
}

} // namespace

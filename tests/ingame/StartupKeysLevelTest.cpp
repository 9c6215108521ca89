// The start-up keys of data\pc\config.txt reach the race they start: the player's
// bike, rider, the language of the texts and the bikes' shadows; values the game cannot
// use are refused with a line and change nothing.
#include "game/GameMissions.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/Ragdoll.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using gametest::GameBrisanLevel;

TEST_F(GameBrisanLevel, StartupKeysPickTheBikeTheRiderAndTheTexts) {
    testsupport::WriteFile("data/common/text_german.csv", "1007;FALSCHE RICHTUNG!\r\n");
    SetConfig("playerBike", "5");
    SetConfig("playerCharacter", "3");
    SetConfig("locale", "german");
    Load();
    ASSERT_FALSE(BikerManager::Instance()->GetBikes().empty());
    EXPECT_EQ(BikerManager::Instance()->GetBikes()[0]->variant, 5);
    EXPECT_EQ(GameMissions::Instance()->participants[0].bikeVariant, 5);
    EXPECT_EQ(GameMissions::Instance()->participants[0].riderModel, 3);
    EXPECT_EQ(TextManager::Instance()->locale, "german");
    EXPECT_EQ(TextManager::Instance()->GetText(1007), "FALSCHE RICHTUNG!");
    // Every rider has a ragdoll of the pool on its own model.
    BikerManager* manager = BikerManager::Instance();
    EXPECT_EQ(Character::GetRagdollPoolSize(), manager->GetRiderCount());
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* rider = manager->GetCharacter(i);
        ASSERT_NE(rider->GetRagdoll(), nullptr) << i;
        EXPECT_EQ(rider->GetRagdoll()->GetClump(), rider->GetModelClump()) << i;
    }
    Unload();
    EXPECT_EQ(Character::GetRagdollPoolSize(), 0);

    *GameParameters::Instance() = GameParameters();
    SetConfig("playerBike", "18");
    SetConfig("playerCharacter", "-1");
    SetConfig("locale", "klingon");
    Load();
    ASSERT_FALSE(BikerManager::Instance()->GetBikes().empty());
    EXPECT_EQ(BikerManager::Instance()->GetBikes()[0]->variant, 0);
    EXPECT_EQ(GameMissions::Instance()->participants[0].riderModel, 0);
    EXPECT_EQ(TextManager::Instance()->locale, "english");
    EXPECT_EQ(TextManager::Instance()->GetText(1007), "WRONG WAY!");
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("setting <playerBike> value <18> is outside 0..17"), std::string::npos);
    EXPECT_NE(log.find("setting <playerCharacter> value <-1> is outside 0..5"), std::string::npos);
    EXPECT_NE(log.find("no text table for locale <klingon>, english used"), std::string::npos);
    Unload();
}

TEST_F(GameBrisanLevel, TheShadowsKeySwitchesTheBikesShadows) {
    struct Case {
        const char* value;
        bool on;
        const char* logged; // null: nothing refused
    } const cases[] = {
        {"0", false, nullptr},
        {"1", true, nullptr},
        {"2", true, "setting <shadows> value <2> is outside 0..1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        *GameParameters::Instance() = GameParameters();
        SetConfig("shadows", c.value);
        GameBrisan& game = Load();
        EXPECT_EQ(Bike::shadowsOn, c.on);
        EXPECT_EQ(GameParameters::Instance()->shadows != 0, c.on);
        for (int frame = 0; frame < 10; ++frame)
            game.Update(1.0f / 60.0f);
        // Off, no bike asks for its shadow's texture.
        int refreshes = 0;
        for (const Bike* bike : BikerManager::Instance()->GetBikes())
            refreshes += bike->projectedShadow ? bike->projectedShadow->refreshes : 0;
        EXPECT_EQ(refreshes > 0, c.on);
        if (c.logged) {
            EXPECT_NE(testsupport::ReadLog().find(c.logged), std::string::npos);
        }
        Unload();
    }
    Bike::shadowsOn = true;
}

// Damaged values in the level's settings (a race without laps, non-numbers, a
// reversed steering limit) are refused where they are read; the level loads, rides
// and unloads, and the sanitizers see nothing.
TEST_F(GameBrisanLevel, DamagedSettingsValuesLoadAndRideSafely) {
    // Loose copies of the shipped files, newer than the settings archive, are read in
    // its place (as an editor save would be).
    auto damage = [](const std::string& name, const std::string& key, const std::string& value) {
        const std::string loose = "data/common/settings/global/" + name;
        std::string text = std::filesystem::exists(loose)
                               ? testsupport::ReadFile(loose)
                               : testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + "/" + loose);
        const std::string quoted = "\"" + key + "\"";
        const size_t at = text.find(quoted);
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = text.find('\n', at);
        text.replace(at, end - at, quoted + " " + value);
        std::filesystem::create_directories("data/common/settings/global");
        testsupport::WriteFile(loose, text);
    };
    const std::string tracks = "tracks.txt";
    const std::string global = "global.txt";
    damage(tracks, "race numLaps", "0");
    damage(global, "steeringLimit", "-1e30");
    damage(global, "impulse hit strength", "nan");
    SetConfig("playerBike", "1.5e3");
    GameBrisan& game = Load();
    // The refused lap count leaves the track its own three laps, not a one-lap race.
    EXPECT_EQ(GameParameters::Instance()->laps, SingleTrackSettings::kShippedRaceLaps);
    for (int frame = 0; frame < 120; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("value 0 of <race numLaps> is outside 1..50"), std::string::npos) << log;
    EXPECT_NE(log.find("value -1e+30 of <steeringLimit> is outside 0..10"), std::string::npos);
    EXPECT_NE(log.find("value <nan> of <impulse hit strength> is not finite"), std::string::npos);
    EXPECT_NE(log.find("setting <playerBike> value <1.5e3> is not a number"), std::string::npos);
    Unload();
}

} // namespace

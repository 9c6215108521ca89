/*
 * Reads and writes one level's settings through a Serializer and answers whether a point of the
 * lap lies in a tunnel. Serialize drives the helpers in file order: start values, tunnels, then
 * the mission block with the rider slots and medal targets. The same calls serve both directions,
 * so the section titles, key texts and nesting are the file format, and changing one orphans the
 * values in existing level files.
 */
#include "game/LevelSettings.h"

#include "core/Serializer.h"
#include "core/StringUtil.h"

namespace {

// The stored number is the position in this list, counted from 0: VELOKA is 0, VORTAN is 15 and
// NONE is 18, which must stay equal to kNoBike. Inserting a name in the middle would shift the
// bikes of existing level files.
const char* const kBikeList = "combobox [VELOKA][KESTOV][SOLTARA][TARSK950][ORVAN][VELOKA_1][KESTOV_1][SOLTARA_1]"
                              "[TARSK950_1][ORVAN_1][VELOKA_2][KESTOV_2][SOLTARA_2][TARSK950_2][ORVAN_2][VORTAN]"
                              "[VORTAN_1][VORTAN_2][NONE]";
// Counted the same way: MALE_1 is 0 and NONE is 6, equal to kNoRider.
const char* const kRiderList = "combobox [MALE_1][MALE_2][MALE_3][MALE_4][MALE_5][MALE_6][NONE]";

// The time-attack and drop-out sections both hold a "Gold lap time": when a file lacks
// one of them, its values are not looked up in the rest of the block (where the other
// section's key would be found), so they keep their values.
bool OpenOwnSection(Serializer& s, const char* title, const char* name) {
    // BeginSection comes first so that the section is opened in both directions; when writing, the
    // values follow whatever it returns. On false the caller skips EndSection too, as no section
    // was opened.
    return s.BeginSection(title, name) || s.IsWriting();
}

} // namespace

// Slots left at their defaults (start 1, end -1) match nothing, because no number is both above 1
// and below -1. For the same reason a slot from 0.95 to 0.05 never matches: a stretch across the
// lap line needs two slots, one on each side.
bool LevelSettings::IsInTunnel(float lapFraction) const {
    for (int i = 0; i < kTunnels; ++i) {
        if (tunnelStart[i] < lapFraction && lapFraction < tunnelEnd[i]) {
            return true;
        }
    }
    return false;
}

namespace {

// Where the player's bike starts, rain and the shadow light.
void SerializeStart(Serializer& s, LevelSettings& level) {
    s.SerializeVector3("Bike Initial Position", level.bikeInitialPosition);
    s.SerializeFloat("Bike Initial Rotation", level.bikeInitialRotation);
    s.SerializeBool("Raining", level.raining);
    s.SerializeFloat("shadowAlpha", level.shadowAlpha);
    s.SerializeInt("shadowSize", level.shadowSize);
    s.Hint("angle", "");
    s.SerializeFloat("Shadow Light Angle X", level.shadowLightAngleX);
    s.Hint("angle", "");
    s.SerializeFloat("Shadow Light Angle Y", level.shadowLightAngleY);
    s.SerializeInt("levelToGoTo", level.levelToGoTo);
    s.SerializeFloat("startLineBehindDistance", level.startLineBehindDistance);
}

void SerializeTunnels(Serializer& s, const char* name, LevelSettings& level) {
    s.BeginSection("Tunnels", name);
    for (int i = 0; i < LevelSettings::kTunnels; ++i) {
        // The number is part of the key, from "tunnel start0" to "tunnel end15".
        s.SerializeFloat(StringUtil::Format("tunnel start%d", i).c_str(), level.tunnelStart[i]);
        s.SerializeFloat(StringUtil::Format("tunnel end%d", i).c_str(), level.tunnelEnd[i]);
    }
    s.EndSection();
}

// The computer riders' bikes and riders, slot 0 being the player's.
void SerializeRaceSlots(Serializer& s, LevelSettings& level) {
    for (int n = 1; n < LevelSettings::kNpcSlots; ++n) {
        s.Hint(kBikeList, "");
        s.SerializeInt(StringUtil::Format("NPC Bike %d", n).c_str(), level.npcBike[n]);
        s.Hint(kRiderList, "");
        s.SerializeInt(StringUtil::Format("NPC Char %d", n).c_str(), level.npcChar[n]);
    }
}

// The medal targets, one section per mission type.
void SerializeMedalTargets(Serializer& s, const char* name, LevelSettings& level) {
    // The sections opened without OpenOwnSection have keys that occur in no other section, so a
    // lookup in the rest of the block cannot pick up another mission's value.
    s.BeginSection("Jack bike mission", name);
    s.SerializeInt("Silver lap", level.silverLap);
    s.SerializeInt("Gold lap", level.goldLap);
    s.SerializeFloat("rabbitInitialLead", level.rabbitInitialLead);
    s.SerializeFloat("rabbitMaxDistance", level.rabbitMaxDistance);
    s.SerializeFloat("jackBoostTime", level.jackBoostTime);
    s.EndSection();

    s.BeginSection("Race mission", name);
    s.SerializeInt("Silver position", level.silverPosition);
    s.SerializeInt("Silver min dist fr. leader", level.silverMinDistFromLeader);
    s.SerializeInt("Gold position", level.goldPosition);
    s.SerializeFloat("Gold best lap time", level.goldBestLapTime);
    s.EndSection();

    s.BeginSection("Gang battle mission", name);
    s.SerializeInt("Total tokens", level.totalTokens);
    s.SerializeInt("Gold MaxTokensEnemy", level.goldMaxTokensEnemy);
    s.EndSection();

    if (OpenOwnSection(s, "Time attack mission", name)) {
        s.SerializeFloat("Silver lap time", level.silverLapTime);
        s.SerializeFloat("Silver total time", level.silverTotalTime);
        s.SerializeFloat("Gold lap time", level.goldLapTime);
        s.SerializeFloat("Gold jump length", level.goldJumpLength);
        s.SerializeFloat("Gold total time", level.goldTotalTime);
        s.EndSection();
    }

    s.BeginSection("Time assault mission", name);
    s.SerializeInt("Silver enemies killed", level.silverEnemiesKilled);
    s.SerializeFloat("Silver goal time", level.silverGoalTime);
    s.SerializeInt("Gold enemies killed", level.goldEnemiesKilled);
    s.SerializeFloat("Gold goal time", level.goldGoalTime);
    s.EndSection();

    if (OpenOwnSection(s, "Drop out mission", name)) {
        s.SerializeInt("Silver remaining num", level.silverRemainingNum);
        s.SerializeInt("Gold remaining num", level.goldRemainingNum);
        s.SerializeInt("Gold lap num", level.goldLapNum);
        // Same key text as in the time-attack section but a different field; only the open section
        // tells the two apart.
        s.SerializeFloat("Gold lap time", level.dropOutGoldLapTime);
        s.EndSection();
    }

    s.BeginSection("Survival mission", name);
    s.SerializeInt("Checkpoints for gold", level.checkpointsForGold);
    s.SerializeInt("Checkpoints for silver", level.checkpointsForSilver);
    s.EndSection();
}

} // namespace

void LevelSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("LevelSettings", name);
    SerializeStart(s, *this);
    SerializeTunnels(s, name, *this);

    s.BeginSection("Mission Info", name);
    SerializeRaceSlots(s, *this);
    s.SerializeInt("Bike to jack index", bikeToJackIndex);
    SerializeMedalTargets(s, name, *this);
    s.EndSection(); // Mission Info

    // Belongs to the outer section, so it has to come after Mission Info is closed.
    s.SerializeFloat("darkeningTextureMultiplier", darkeningTextureMultiplier);
    s.EndSection(); // LevelSettings
}

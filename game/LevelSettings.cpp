#include "game/LevelSettings.h"

#include "core/Serializer.h"
#include "core/StringUtil.h"

namespace {

const char* const kBikeList = "combobox [VELOKA][KESTOV][SOLTARA][TARSK950][ORVAN][VELOKA_1][KESTOV_1][SOLTARA_1]"
                              "[TARSK950_1][ORVAN_1][VELOKA_2][KESTOV_2][SOLTARA_2][TARSK950_2][ORVAN_2][VORTAN]"
                              "[VORTAN_1][VORTAN_2][NONE]";
const char* const kRiderList = "combobox [MALE_1][MALE_2][MALE_3][MALE_4][MALE_5][MALE_6][NONE]";

// The time-attack and drop-out sections both hold a "Gold lap time": when a file lacks
// one of them, its values are not looked up in the rest of the block (where the other
// section's key would be found), so they keep their values.
bool OpenOwnSection(Serializer& s, const char* title, const char* name) {
    return s.BeginSection(title, name) || s.IsWriting();
}

} // namespace

bool LevelSettings::IsInTunnel(float lapFraction) const {
    for (int i = 0; i < kTunnels; ++i) {
        if (tunnelStart[i] < lapFraction && lapFraction < tunnelEnd[i]) {
            return true;
        }
    }
    return false;
}

void LevelSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("LevelSettings", name);
    s.SerializeVector3("Bike Initial Position", bikeInitialPosition);
    s.SerializeFloat("Bike Initial Rotation", bikeInitialRotation);
    s.SerializeBool("Raining", raining);
    s.SerializeFloat("shadowAlpha", shadowAlpha);
    s.SerializeInt("shadowSize", shadowSize);
    s.Hint("angle", "");
    s.SerializeFloat("Shadow Light Angle X", shadowLightAngleX);
    s.Hint("angle", "");
    s.SerializeFloat("Shadow Light Angle Y", shadowLightAngleY);
    s.SerializeInt("levelToGoTo", levelToGoTo);
    s.SerializeFloat("startLineBehindDistance", startLineBehindDistance);

    s.BeginSection("Tunnels", name);
    for (int i = 0; i < kTunnels; ++i) {
        s.SerializeFloat(StringUtil::Format("tunnel start%d", i).c_str(), tunnelStart[i]);
        s.SerializeFloat(StringUtil::Format("tunnel end%d", i).c_str(), tunnelEnd[i]);
    }
    s.EndSection();

    s.BeginSection("Mission Info", name);
    for (int n = 1; n < kNpcSlots; ++n) {
        s.Hint(kBikeList, "");
        s.SerializeInt(StringUtil::Format("NPC Bike %d", n).c_str(), npcBike[n]);
        s.Hint(kRiderList, "");
        s.SerializeInt(StringUtil::Format("NPC Char %d", n).c_str(), npcChar[n]);
    }
    s.SerializeInt("Bike to jack index", bikeToJackIndex);

    s.BeginSection("Jack bike mission", name);
    s.SerializeInt("Silver lap", silverLap);
    s.SerializeInt("Gold lap", goldLap);
    s.SerializeFloat("rabbitInitialLead", rabbitInitialLead);
    s.SerializeFloat("rabbitMaxDistance", rabbitMaxDistance);
    s.SerializeFloat("jackBoostTime", jackBoostTime);
    s.EndSection();

    s.BeginSection("Race mission", name);
    s.SerializeInt("Silver position", silverPosition);
    s.SerializeInt("Silver min dist fr. leader", silverMinDistFromLeader);
    s.SerializeInt("Gold position", goldPosition);
    s.SerializeFloat("Gold best lap time", goldBestLapTime);
    s.EndSection();

    s.BeginSection("Gang battle mission", name);
    s.SerializeInt("Total tokens", totalTokens);
    s.SerializeInt("Gold MaxTokensEnemy", goldMaxTokensEnemy);
    s.EndSection();

    if (OpenOwnSection(s, "Time attack mission", name)) {
        s.SerializeFloat("Silver lap time", silverLapTime);
        s.SerializeFloat("Silver total time", silverTotalTime);
        s.SerializeFloat("Gold lap time", goldLapTime);
        s.SerializeFloat("Gold jump length", goldJumpLength);
        s.SerializeFloat("Gold total time", goldTotalTime);
        s.EndSection();
    }

    s.BeginSection("Time assault mission", name);
    s.SerializeInt("Silver enemies killed", silverEnemiesKilled);
    s.SerializeFloat("Silver goal time", silverGoalTime);
    s.SerializeInt("Gold enemies killed", goldEnemiesKilled);
    s.SerializeFloat("Gold goal time", goldGoalTime);
    s.EndSection();

    if (OpenOwnSection(s, "Drop out mission", name)) {
        s.SerializeInt("Silver remaining num", silverRemainingNum);
        s.SerializeInt("Gold remaining num", goldRemainingNum);
        s.SerializeInt("Gold lap num", goldLapNum);
        s.SerializeFloat("Gold lap time", dropOutGoldLapTime);
        s.EndSection();
    }

    s.BeginSection("Survival mission", name);
    s.SerializeInt("Checkpoints for gold", checkpointsForGold);
    s.SerializeInt("Checkpoints for silver", checkpointsForSilver);
    s.EndSection();

    s.EndSection(); // Mission Info
    s.SerializeFloat("darkeningTextureMultiplier", darkeningTextureMultiplier);
    s.EndSection(); // LevelSettings
}

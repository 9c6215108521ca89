/*
 * Ties the gameplay tunables of two records to the keys of a settings file. Serialize opens a
 * section, passes the keyed fields along with their keys, then closes the section. GameSettings
 * splits this over private helpers that run inside its open section, some of which nest a section
 * of their own, while GameSettings2 uses one flat list. The helpers share the serializer, which
 * carries the open section from one to the next, so Begin and End calls have to pair up and the
 * helpers have to keep their order.
 */
#include "game/GameSettings.h"

#include "core/Serializer.h"
#include "core/StringUtil.h"

// Runs after the header's member initialisers have set the numbers, flags and vectors, and fills
// in the arrow colours, which have no initialiser there. A new Color field needs its default added
// here too, or it keeps whatever Color's own default constructor gives.
GameSettings::GameSettings() {
    // The fourth byte is 192 in all eight colours, so an on and an off shade differ just in the
    // first three.
    arrowHumanAimOn = Color::FromBytes(100, 255, 100, 192);
    // The off shade is the on shade at about 30 percent: 100 * 0.3 = 30, and 255 * 0.3 = 76.5,
    // written as 76. If one of a pair changes, work out the other again to keep that ratio.
    arrowHumanAimOff = Color::FromBytes(30, 76, 30, 192);
    // The fly colours start equal to the aim colours, but they are separate fields with separate
    // keys, so a file can set them apart.
    arrowHumanFlyOn = Color::FromBytes(100, 255, 100, 192);
    arrowHumanFlyOff = Color::FromBytes(30, 76, 30, 192);
    // The computer riders' shades are the human ones with the first two bytes swapped: 100, 255,
    // 100 becomes 255, 100, 100, and 30, 76, 30 becomes 76, 30, 30.
    arrowAiAimOn = Color::FromBytes(255, 100, 100, 192);
    arrowAiAimOff = Color::FromBytes(76, 30, 30, 192);
    arrowAiFlyOn = Color::FromBytes(255, 100, 100, 192);
    arrowAiFlyOff = Color::FromBytes(76, 30, 30, 192);
}

// Hands the same serializer to each helper in turn, so the place of a key is settled by this call
// order and by the order of lines within the helper. A new tunable needs a field with a default in
// the header and a call in the helper where its key stands in the file.
void GameSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("GameSettings", name);
    SerializeCombat(s);
    // This helper and the next open and close a section of their own, so the score keys after them
    // land in the outer section again.
    SerializeCameraDistortion(s);
    SerializeCrashDamage(s);
    SerializeScoresAndBoost(s);
    SerializeRidersAndHud(s);
    SerializeWeapons(s);
    SerializeAiJackingAndEffects(s);
    SerializeRagdollsAndRespawns(s);
    SerializeTargetArrows(s);
    SerializeLateValues(s);
    s.EndSection();
}

// Hits, health, combat distances and the pick-up distances.
void GameSettings::SerializeCombat(Serializer& s) {
    // Stays 0 unless the file gives it a value, as do "up component", the head and body heights
    // and the combat distance, speed and timing limits below.
    s.SerializeFloat("impulse hit strength", impulseHitStrength);
    s.SerializeFloat("up component", upComponent);
    s.SerializeFloat("health rec rate AI gang", healthRecRateAiGang);
    s.SerializeFloat("health rec rate AI race", healthRecRateAiRace);
    // The woozy state's values are spread over three helpers: this level here, the hit count,
    // minimum speed and deceleration in SerializeRidersAndHud, and the recovery multiplier in
    // SerializeLateValues. The keys use both "woosy" and "woozy", so search for both spellings.
    s.SerializeFloat("woosy recovery level", woosyRecoveryLevel);
    s.SerializeFloat("hit health damage race", hitHealthDamageRace);
    s.SerializeFloat("enemy hit health damage race", enemyHitHealthDamageRace);
    s.SerializeFloat("hit health damage gang", hitHealthDamageGang);
    s.SerializeFloat("enemy hit health damage gang", enemyHitHealthDamageGang);
    s.SerializeFloat("head height", headHeight);
    s.SerializeFloat("body height", bodyHeight);
    s.SerializeFloat("max combat distance metres", maxCombatDistanceMetres);
    s.SerializeFloat("average time between hits", averageTimeBetweenHits);
    s.SerializeFloat("hit interval spread", hitIntervalSpread);
    s.SerializeFloat("min combat mode speed KPH", minCombatModeSpeedKph);
    s.SerializeFloat("min time between combat with same character", minTimeBetweenCombatWithSameCharacter);
    s.SerializeFloat("Game element display distance", gameElementDisplayDistance);
    s.SerializeFloat("bandana human pick-up distance", bandanaHumanPickUpDistance);
    s.SerializeFloat("bandana AI pick-up distance", bandanaAiPickUpDistance);
    s.SerializeFloat("steeringDistance", steeringDistance);
    s.SerializeFloat("steeringDistanceSpeedFactor", steeringDistanceSpeedFactor);
    s.SerializeFloat("jackitSteeringDistance", jackitSteeringDistance);
    s.SerializeFloat("AI finishing move probability", aiFinishingMoveProbability);
}

// Runs while Serialize's section is open, so its keys sit one level deeper than the combat keys.
void GameSettings::SerializeCameraDistortion(Serializer& s) {
    s.BeginSection("camera distortion", "Unknown");
    s.SerializeFloat("cameraSpeedDistortionFactor", cameraSpeedDistortionFactor);
    s.SerializeFloat("cameraSpeedDistortionMinSpeed", cameraSpeedDistortionMinSpeed);
    s.SerializeFloat("cameraSpeedDistortionMaxSpeed", cameraSpeedDistortionMaxSpeed);
    s.SerializeFloat("cameraSpeedDistortionPower", cameraSpeedDistortionPower);
    // The boost distortion has a minimum speed and a factor, but no maximum or power of its own as
    // the speed distortion has.
    s.SerializeFloat("cameraBoostDistortionMinSpeed", cameraBoostDistortionMinSpeed);
    s.SerializeFloat("cameraBoostDistortionFactor", cameraBoostDistortionFactor);
    s.SerializeFloat("cameraDistortionSmoothing", cameraDistortionSmoothing);
    // Without this close, the crash section would nest inside this one, and the last EndSection in
    // Serialize would no longer end the outer section.
    s.EndSection();
}

// The title used here comes back in SerializeTargetArrows. A title alone cannot tell the two
// sections apart, which is a reason to keep this helper ahead of that one.
void GameSettings::SerializeCrashDamage(Serializer& s) {
    s.BeginSection("collision damage", "Unknown");
    s.SerializeFloat("Min force for health damage ", minForceForHealthDamage);
    s.SerializeFloat("Health damage factor", healthDamageFactor);
    s.SerializeFloat("Min. speed to crash", minSpeedToCrash);
    // Has its own threshold, half as high by default: 10 against the 20 of "Min. speed to crash".
    s.SerializeFloat("AI-traffic Min. speed to crash", aiTrafficMinSpeedToCrash);
    s.SerializeFloat("crashSpeedFactorY", crashSpeedFactorY);
    // Types 2 and 3 have factors, 1.2 and 1.5 by default; there is no key for a type 1 factor.
    s.SerializeFloat("crashType2Factor", crashType2Factor);
    s.SerializeFloat("crashType3Factor", crashType3Factor);
    s.EndSection();
}

// Unlock scores, the boost's use and restore, and the points of each deed.
void GameSettings::SerializeScoresAndBoost(Serializer& s) {
    s.SerializeFloat("Vortan unlock score", vortanUnlockScore);
    s.SerializeFloat("Orvan unlock score", orvanUnlockScore);
    // The bound repeats the size of characterUnlockPoints in the header. A larger bound would run
    // past the array and a smaller one would leave the last entries at their defaults, so change
    // the two together.
    for (int i = 0; i < 11; ++i) {
        // Builds the key from the index: i = 2 gives "Character 2 unlock pts", whose default is
        // 70000. The cast is needed because %lu takes an unsigned long while i is an int, and the
        // two can differ in size. The temporary string lives until the end of this call, so the
        // pointer from c_str() is valid for that long and no longer.
        s.SerializeFloat(StringUtil::Format("Character %lu unlock pts", (unsigned long)i).c_str(),
                         characterUnlockPoints[i]);
    }
    s.SerializeFloat("Min Boost", minBoost);
    s.SerializeFloat("Boost Restore Speed", boostRestoreSpeed);
    s.SerializeFloat("Boost Use Speed", boostUseSpeed);
    // The critical speed's values are not all together: the score, its time and the points are in
    // this helper, while criticalSpeedMinTime and boostAddCriticalSpeed are in
    // SerializeRidersAndHud.
    s.SerializeFloat("criticalSpeedScore", criticalSpeedScore);
    s.SerializeFloat("criticalSpeedScoreTime", criticalSpeedScoreTime);
    s.SerializeFloat("wild horse time", wildHorseTime);
    s.SerializeFloat("pointsPunch", pointsPunch);
    s.SerializeFloat("pointsWeaponPickup", pointsWeaponPickup);
    s.SerializeFloat("pointsHitEnemyClub", pointsHitEnemyClub);
    s.SerializeFloat("pointsKnockOffEnemy", pointsKnockOffEnemy);
    s.SerializeFloat("pointsHitEnemySpecial", pointsHitEnemySpecial);
    s.SerializeFloat("pointsHitCriticalSpeed", pointsHitCriticalSpeed);
    s.SerializeFloat("pointsAboveCriticalSpeed", pointsAboveCriticalSpeed);
    s.SerializeFloat("pointsPerformWheelie", pointsPerformWheelie);
    s.SerializeFloat("pointsbeatLaptime", pointsbeatLaptime);
    s.SerializeFloat("pointsJack", pointsJack);
    s.SerializeFloat("pointsFinishingMove", pointsFinishingMove);
    // The finishing places are three separate fields, not an indexed array like the unlock points,
    // so a fourth place would need its own field and line.
    s.SerializeFloat("pointsFinish1st", pointsFinish1st);
    s.SerializeFloat("pointsFinish2nd", pointsFinish2nd);
    s.SerializeFloat("pointsFinish3rd", pointsFinish3rd);
    s.SerializeFloat("pointsTrackUnlocked", pointsTrackUnlocked);
    s.SerializeFloat("pointsBikeUnlocked", pointsBikeUnlocked);
}

// Taunts, woozy riders, fall-off resets, recovery, the bikes' shares, the 3-D HUD,
// the boost each deed adds and the computer riders' spawning.
void GameSettings::SerializeRidersAndHud(Serializer& s) {
    s.SerializeFloat("Threshold for random laughter", thresholdForRandomLaughter);
    s.SerializeFloat("Threshold for hithard taunt", thresholdForHithardTaunt);
    s.SerializeFloat("criticalSpeedMinTime", criticalSpeedMinTime);
    // The call has to match the field's type: this count is an int, while the times and distances
    // around it are floats.
    s.SerializeInt("Num woozy hits to fall off", numWoozyHitsToFallOff);
    s.SerializeFloat("Distance for fading of 3D HUD", distanceForFadingOf3dHud);
    s.SerializeFloat("playerHitFadeHudTime", playerHitFadeHudTime);
    s.SerializeFloat("fallOffResetTimeHumanGangWar", fallOffResetTimeHumanGangWar);
    s.SerializeFloat("fallOffResetTimeHumanRace", fallOffResetTimeHumanRace);
    s.SerializeFloat("fallOffResetTimeAIGangWar", fallOffResetTimeAiGangWar);
    s.SerializeFloat("fallOffResetTimeAIRaceMode", fallOffResetTimeAiRaceMode);
    // afterPreRunTime, the next field in the header, is passed over here, so loading a file leaves
    // it as it was.
    s.SerializeFloat("preRunTime", preRunTime);
    s.SerializeFloat("recoveryAdd", recoveryAdd);
    s.SerializeFloat("recoveryDecreaseSpeed", recoveryDecreaseSpeed);
    s.SerializeFloat("waggleDecay", waggleDecay);
    s.SerializeFloat("waggleEffect", waggleEffect);
    s.SerializeFloat("waggleMax", waggleMax);
    s.SerializeFloat("initialScreenTime", initialScreenTime);
    // Keys run from "bikePercentages0" to "bikePercentages17", with no space or leading zero. The
    // values are on a scale of 0 to 100, not fractions: entry 1 starts at 1, which means 1
    // percent.
    for (int i = 0; i < 18; ++i) {
        s.SerializeFloat(StringUtil::Format("bikePercentages%d", i).c_str(), bikePercentages[i]);
    }
    // Uses the same indices under a different key stem. Adding an entry to both lists means
    // changing two array sizes in the header and both loop bounds here.
    for (int i = 0; i < 18; ++i) {
        s.SerializeFloat(StringUtil::Format("bikeGangPercentages%d", i).c_str(), bikeGangPercentages[i]);
    }
    s.SerializeFloat("player3DHUDHeight", player3dHudHeight);
    s.SerializeFloat("other3DHUDHeight", other3dHudHeight);
    // A deed's boost is set here and its points in SerializeScoresAndBoost, so retuning a reward
    // can touch both. A jack, for example, has boostAddJacking at 0.7 and pointsJack at 450.
    s.SerializeFloat("boostAddFinishMove", boostAddFinishMove);
    s.SerializeFloat("boostAddBeatLap", boostAddBeatLap);
    s.SerializeFloat("boostAddCollectWeapon", boostAddCollectWeapon);
    s.SerializeFloat("boostAddWeapon", boostAddWeapon);
    s.SerializeFloat("boostAddKick", boostAddKick);
    s.SerializeFloat("boostAddJacking", boostAddJacking);
    s.SerializeFloat("boostAddWildHorse", boostAddWildHorse);
    s.SerializeFloat("boostAddCriticalSpeed", boostAddCriticalSpeed);
    s.SerializeFloat("boostAddCrate", boostAddCrate);
    s.SerializeFloat("tiltSpeed", tiltSpeed);
    s.SerializeFloat("mp3DHUDHeightOffset", mp3dHudHeightOffset);
    s.SerializeFloat("mp3DHUDScale", mp3dHudScale);
    s.SerializeFloat("minWoosySpeed", minWoosySpeed);
    s.SerializeFloat("timeBeforeSpeedStartsToDropInWoosyState", timeBeforeSpeedStartsToDropInWoosyState);
    // The minus sign is part of the value, -3 by default, so a number in the file has to be
    // negative to keep the same direction.
    s.SerializeFloat("woosyStateDeceleration", woosyStateDeceleration);
    s.SerializeFloat("timeBeforeAutoSpawn", timeBeforeAutoSpawn);
    s.SerializeFloat("timeBetweenAutoSpawn", timeBetweenAutoSpawn);
}

// Bombs, bolas, guns and fires share one flat run of keys in the outer section, so a key here must
// not clash with one from another helper that writes to that section.
void GameSettings::SerializeWeapons(Serializer& s) {
    s.SerializeVector3("petrol bomb velocity", petrolBombVelocity);
    s.SerializeVector3("grenade velocity", grenadeVelocity);
    s.SerializeBool("targettedGrenade", targettedGrenade);
    s.SerializeBool("targettedPetrolBomb", targettedPetrolBomb);
    s.SerializeFloat("molotovIndicatorOffset", molotovIndicatorOffset);
    s.SerializeFloat("bolaTargetSeekRange", bolaTargetSeekRange);
    s.SerializeFloat("bolaHumanPreference", bolaHumanPreference);
    // The throw limits are passed one by one, with no comparison between them. Whoever edits the
    // file keeps the minimum below the maximum, as in the defaults of 10 and 80.
    s.SerializeFloat("bolaMinThrowSpeed", bolaMinThrowSpeed);
    s.SerializeFloat("bolaMaxThrowSpeed", bolaMaxThrowSpeed);
    s.SerializeFloat("bolaMaxThrowTime", bolaMaxThrowTime);
    s.SerializeBool("fullAiSearch", fullAiSearch);
    s.SerializeInt("gunAmmunition", gunAmmunition);
    s.SerializeInt("grenadeAmmunition", grenadeAmmunition);
    s.SerializeInt("molotovAmmunition", molotovAmmunition);
    s.SerializeFloat("humanFireExplosionRadius", humanFireExplosionRadius);
    s.SerializeFloat("aiFireExplosionRadius", aiFireExplosionRadius);
    s.SerializeFloat("molotovRoadFireLifeSpan", molotovRoadFireLifeSpan);
    s.SerializeFloat("molotovImmunityTime", molotovImmunityTime);
    // A count held as a float, unlike the ammunition above, so this call and the field's type have
    // to change together.
    s.SerializeFloat("maxMolotovRoadFires", maxMolotovRoadFires);
}

// The computer riders' steering, killable team members, crates, jacking ranges and
// times, skid energy, slow motion, lightning and sparks.
void GameSettings::SerializeAiJackingAndEffects(Serializer& s) {
    s.SerializeFloat("aiMaxSteeringAngle", aiMaxSteeringAngle);
    s.SerializeFloat("aiSteeringAngleFactor", aiSteeringAngleFactor);
    s.SerializeFloat("jackitAiSteeringAngleFactor", jackitAiSteeringAngleFactor);
    s.SerializeBool("aiTeamMembersKillable", aiTeamMembersKillable);
    s.SerializeBool("humanTeamMembersKillable", humanTeamMembersKillable);
    s.SerializeBool("loseBandanaIfCrashed", loseBandanaIfCrashed);
    s.SerializeVector3("crate size", crateSize);
    s.SerializeFloat("crate respawn delay", crateRespawnDelay);
    // Human and AI riders have separate ranges that start out the same, 6 to 20, so a change to
    // one pair leaves the other where it was.
    s.SerializeFloat("minJackingRange", minJackingRange);
    s.SerializeFloat("maxJackingRange", maxJackingRange);
    s.SerializeFloat("minAiJackingRange", minAiJackingRange);
    s.SerializeFloat("maxAiJackingRange", maxAiJackingRange);
    // Goes through a bounded call, unlike the other floats. The limit applies on both sides of
    // zero, so a negative one would cross the bounds: -1 would ask for a value between 1 and -1.
    s.SerializeFloatInRange("steeringLimit", steeringLimit, 0.0f, kMaxSteeringLimit);
    s.SerializeFloat("skidEnergySmoothSpring", skidEnergySmoothSpring);
    s.SerializeFloat("skidEnergySmoothDamp", skidEnergySmoothDamp);
    s.SerializeBool("slowMotionJacking", slowMotionJacking);
    s.SerializeFloat("slowMotionFactorCharacter", slowMotionFactorCharacter);
    s.SerializeFloat("slowMotionFactorWorld", slowMotionFactorWorld);
    s.SerializeFloat("lightningWidth", lightningWidth);
    s.SerializeFloat("extra time for player2", extraTimeForPlayer2);
    s.SerializeFloat("sparkMinCollVel", sparkMinCollVel);
    s.SerializeFloat("sparkCollVelFact", sparkCollVelFact);
    s.SerializeFloat("bikeParticlesDisplayDistance", bikeParticlesDisplayDistance);
    s.SerializeFloat("minAiJackTimeGangWar", minAiJackTimeGangWar);
    s.SerializeFloat("maxAiJackTimeGangWar", maxAiJackTimeGangWar);
    s.SerializeFloat("minAiJackTime", minAiJackTime);
    s.SerializeFloat("maxAiJackTime", maxAiJackTime);
}

// Ragdolls and crashing bikes in the air, drones, nitro jumps, respawns.
void GameSettings::SerializeRagdollsAndRespawns(Serializer& s) {
    // Resistance and delay form a pair, once for ragdolls and once for crashing bikes. Both pairs
    // start at 0.005 and 0.3 but are tuned apart.
    s.SerializeFloat("ragdollAirResistance", ragdollAirResistance);
    s.SerializeFloat("ragdollAirResistanceDelay", ragdollAirResistanceDelay);
    s.SerializeFloat("crashingBikeAirResistance", crashingBikeAirResistance);
    s.SerializeFloat("crashingBikeAirResistanceDelay", crashingBikeAirResistanceDelay);
    // The default stiffness starts at 0.3, while the grenade and jack cases have their own values,
    // which start at 0.
    s.SerializeFloat("ragdollStiffnessDefault", ragdollStiffnessDefault);
    s.SerializeFloat("ragdollStiffnessGrenade", ragdollStiffnessGrenade);
    s.SerializeFloat("ragdollStiffnessJack", ragdollStiffnessJack);
    s.SerializeFloat("dangerousDronesTime", dangerousDronesTime);
    s.SerializeFloat("jumpDistanceToNitro", jumpDistanceToNitro);
    s.SerializeFloat("jumpDistanceMinimumForNitro", jumpDistanceMinimumForNitro);
    s.SerializeFloat("respawn Speed Factor", respawnSpeedFactor);
    s.SerializeFloat("respawn Max Speed", respawnMaxSpeed);
    s.SerializeFloat("crashingBikeFriction", crashingBikeFriction);
    s.SerializeFloat("crashingBikeRestitution", crashingBikeRestitution);
    s.SerializeFloat("maxGWSeparationForAICombat", maxGwSeparationForAiCombat);
}

// The target arrows: a popup section, titled "collision damage" like the crash values.
void GameSettings::SerializeTargetArrows(Serializer& s) {
    // Comes before BeginSection so that the hint is already given when the section it belongs to
    // opens.
    s.Hint("popup", "");
    s.BeginSection("collision damage", "Unknown");
    s.SerializeBool("circleVisible", circleVisible);
    s.SerializeBool("arrowCycleDirection", arrowCycleDirection);
    s.SerializeBool("arrowAdtvTransparency", arrowAdtvTransparency);
    // Eight keys come from three choices of two: human or AI, aim or fly, on or off. A third kind
    // of rider would need four more colours, here, in the header and in the constructor.
    s.SerializeColor("arrowHumanAimOn", arrowHumanAimOn);
    s.SerializeColor("arrowHumanAimOff", arrowHumanAimOff);
    s.SerializeColor("arrowHumanFlyOn", arrowHumanFlyOn);
    s.SerializeColor("arrowHumanFlyOff", arrowHumanFlyOff);
    s.SerializeColor("arrowAiAimOn", arrowAiAimOn);
    s.SerializeColor("arrowAiAimOff", arrowAiAimOff);
    s.SerializeColor("arrowAiFlyOn", arrowAiFlyOn);
    s.SerializeColor("arrowAiFlyOff", arrowAiFlyOff);
    // Closes the popup section, so the keys of SerializeLateValues go back to the outer one.
    s.EndSection();
}

// Boost delays, the debug values, the camera's boost lift, woozy hits, the ragdolls'
// impulses and the recovery bar's flash.
void GameSettings::SerializeLateValues(Serializer& s) {
    s.SerializeFloat("wheelieBoostDelay", wheelieBoostDelay);
    s.SerializeFloat("stoppieBoostDelay", stoppieBoostDelay);
    // The debug values are keyed like the rest, so a number left in the file is applied again at
    // the next load.
    s.SerializeFloat("debugFloatValue1", debugFloatValue1);
    s.SerializeFloat("debugFloatValue2", debugFloatValue2);
    s.SerializeFloat("debugFloatValue3", debugFloatValue3);
    s.SerializeFloat("debugFloatValue4", debugFloatValue4);
    s.SerializeInt("debugIntValue1", debugIntValue1);
    s.SerializeInt("debugIntValue2", debugIntValue2);
    s.SerializeBool("debugBoolValue1", debugBoolValue1);
    s.SerializeBool("debugBoolValue2", debugBoolValue2);
    s.SerializeFloat("boostMoveUpInMainCam", boostMoveUpInMainCam);
    s.SerializeFloat("woozyRecoveryHitMultiply", woozyRecoveryHitMultiply);
    // One key carries all three components, so the axes can be tuned apart without extra keys.
    s.SerializeVector3("ragdollImpulseMultiplier", ragdollImpulseMultiplier);
    s.SerializeVector3("ragdollAngularImpulseRange", ragdollAngularImpulseRange);
    s.SerializeVector3("ragdollAngularImpulseMultiplier", ragdollAngularImpulseMultiplier);
    s.SerializeFloat("recoveryBarFlashMultiplier", recoveryBarFlashMultiplier);
}

// Opens and closes its own section and touches no field of GameSettings, so neither record depends
// on the other being read first. afterScoreTwice and attackCommandInterval are not passed on and
// keep the values they have in memory.
void GameSettings2::Serialize(Serializer& s, const char* name) {
    s.BeginSection("GameSettings2", name);
    // Small, medium and large each have the same four values, a speed range and a volume range.
    // The lines are written out instead of looped, so a value added for one size has to be added
    // by hand for the others.
    s.SerializeFloat("smallMinImpactSpeedToMakeSound", smallMinImpactSpeedToMakeSound);
    s.SerializeFloat("smallMaxImpactSpeedToMakeSound", smallMaxImpactSpeedToMakeSound);
    s.SerializeFloat("smallMinImpactVolume", smallMinImpactVolume);
    s.SerializeFloat("smallMaxImpactVolume", smallMaxImpactVolume);
    s.SerializeFloat("medMinImpactSpeedToMakeSound", medMinImpactSpeedToMakeSound);
    s.SerializeFloat("medMaxImpactSpeedToMakeSound", medMaxImpactSpeedToMakeSound);
    s.SerializeFloat("medMinImpactVolume", medMinImpactVolume);
    s.SerializeFloat("medMaxImpactVolume", medMaxImpactVolume);
    s.SerializeFloat("largeMinImpactSpeedToMakeSound", largeMinImpactSpeedToMakeSound);
    s.SerializeFloat("largeMaxImpactSpeedToMakeSound", largeMaxImpactSpeedToMakeSound);
    s.SerializeFloat("largeMinImpactVolume", largeMinImpactVolume);
    s.SerializeFloat("largeMaxImpactVolume", largeMaxImpactVolume);
    s.SerializeBool("stop after crash", stopAfterCrash);
    s.SerializeBool("stop if way blocked", stopIfWayBlocked);
    s.SerializeBool("stopIfPlayerInZone", stopIfPlayerInZone);
    s.SerializeFloat("ScoutingAISlowDown", scoutingAiSlowDown);
    s.SerializeBool("humansCanScoreTwiceOnSameCheckPoint", humansCanScoreTwiceOnSameCheckPoint);
    s.SerializeFloat("respawnMetresBackObstacle", respawnMetresBackObstacle);
    s.SerializeFloat("respawnMetresBackTraffic", respawnMetresBackTraffic);
    s.SerializeFloat("respawnMetresBackTimedAssault", respawnMetresBackTimedAssault);
    // The look-ahead is given both as a time, with a separate key for the AI below, and as a
    // distance in respawnMetresAheadCheck.
    s.SerializeFloat("respawnTimeAheadCheck", respawnTimeAheadCheck);
    s.SerializeFloat("AIRespawnTimeAheadCheck", aiRespawnTimeAheadCheck);
    s.SerializeFloat("respawnMetresAheadCheck", respawnMetresAheadCheck);
    s.SerializeFloat("respawnMetresBackIterated", respawnMetresBackIterated);
    s.SerializeFloat("failJackAIRespawnDistance", failJackAIRespawnDistance);
    s.SerializeFloat("finishingMoveDistanceWindows", finishingMoveDistanceWindows);
    s.SerializeFloat("finishingMoveDistance", finishingMoveDistance);
    s.EndSection();
}

#pragma once
// The single-player game is 24 missions, each on one track with one mission type; the
// two-player game offers 8 multiplayer tracks. GameMissions holds these tables (cast
// "tracks", "Game Missions", in "tracks.txt") and does the work that depends on the
// mission type: who rides in a race, the creation of the riders and bikes when a level
// starts and their removal when it ends, and every frame the mission figures of the
// HUD. The riders and bikes are made through the installed RacerFactory and the race
// is read through the installed RaceView (MissionRacers.h).
//
// In every table element 0 belongs to no mission. Game modes are those of
// GameParameters: 0 gang battle, 1 race, 2 time attack, 3 jack bike, 4 timed assault,
// 5 drop out, 6 survival; 8 and 9 the two-player gang battle and race.
#include "core/Object.h"
#include "core/Singleton.h"

#include <string>

class RacerFactory;
class RaceView;

struct MissionParticipant {
    bool human = false;
    int team = 0;        // gang 0 or 1 in the gang battle, otherwise 0
    int riderModel = 0;  // 0 to 5
    int bikeVariant = 0; // 0 to 17
    bool gangMember = false;
    Object* bikeObject = nullptr;
};

class GameMissions : public Singleton<GameMissions>, public Object {
public:
    static constexpr int kMissions = 25;
    static constexpr int kMpTracks = 9;
    static constexpr int kMaxParticipants = 10;
    static constexpr int kBikeVariants = 18;
    static constexpr int kRiderModels = 6;

    // Bike object names by variant: the cast name and the settings file of each bike.
    static const char* const kBikeNames[kBikeVariants];
    // Ability rank by variant; a bike the profile has not unlocked counts 100 more.
    static const int kAbilityRanks[kBikeVariants];

    GameMissions();

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "GameMissions"; }

    // Null restores the do-nothing default.
    void SetRacerFactory(RacerFactory* factory);
    void SetRaceView(const RaceView* view);

    // The first mission 0..24 on the track; the track itself when there is none.
    int GetMissionForTrack(int track) const;
    // Unlock k (0..2) of the mission; 0 for indices outside the table.
    int GetUnlock(int mission, int k) const;
    // After a won race on `track` (the active track): its mission completed in the
    // live save record (gold with a gold medal), and the tracks of the mission's unlock
    // table unlocked and appended to the parameters' track unlock list. A track without
    // a mission 1..24, and an unlock outside 1..24, log a warning and unlock nothing.
    void UnlockRewards(int track) const;

    // The participants of the current game mode, then their riders and bikes.
    void SetupParticipants();
    void RemoveRacers();
    void Update(float dt);
    void UpdateMissionHud();
    // The coloured gap text of the HUD: four characters, leading blanks as "b".
    static std::string FormatDistance(float metres);

    MissionParticipant participants[kMaxParticipants];
    int unlockTable[kMissions][3] = {};
    int silverPoints = 0;
    int goldPoints = 0;
    int aiCount = 0;
    int humanCount = 0;
    int participantCount = 0;
    int nextBikeId = 0;
    int jackTargetIndex = -1;
    int missionTrack[kMissions] = {};
    int missionType[kMissions] = {};
    int mpTrackType[kMpTracks] = {};
    int mpTrackDirection[kMpTracks] = {};

    // Appends a record; false (with an error) when the list is full.
    bool AddParticipant(bool human, int team, int riderModel, int bikeVariant, bool gangMember);

private:
    void AddHumanParticipants();
    void AddRaceParticipants();
    void AddGangWarParticipants();
    void AddJackBikeParticipants();
    void AssignAiAbilities();
    void CreateRacers();

    int PlayerCount() const;
    int PlayerBike(int player) const;
    int PlayerRider(int player) const;
    // A computer rider's model from the level, with player 1's model replaced by 0.
    int Substituted(int riderModel) const;

    RacerFactory* factory;
    const RaceView* view;
};

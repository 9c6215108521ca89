/*
 * Runs the missions of the game: which track each one uses, what winning it unlocks, who takes
 * part and what the HUD shows. SetupParticipants clears the last race, fills the participant list
 * according to the race type and then has CreateRacers build bikes and riders from it through the
 * racer factory. The order of that list matters later: the first two entries lead teams 0 and 1,
 * and the HUD addresses riders by their index. Update refreshes the mission figures from the race
 * view, the level settings and the game parameters. RemoveRacers undoes a set-up and must run
 * before the list is filled again.
 */
#include "game/GameMissions.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/MissionRacers.h"
#include "game/SaveData.h"
#include "render/Hud.h"

#include <cmath>
#include <vector>

// [SECTION] Index
//   Tables          names, ranks, defaults, the settings form and the unlocks
//   Set-up          the participants of each game mode
//   Racers          creation and removal of the riders and bikes
//   HUD             the mission figures of every frame

namespace {

// The fallbacks keep `factory` and `view` from being null, so the methods below use them
// unchecked.
RacerFactory defaultFactory;
const RaceView defaultView;

// Both archives are added only while CreateRacers builds from them, and removed again straight
// after.
const char* const kBikesArchive = "<PP>\\bikes\\bikes.dat";
const char* const kCharactersArchive = "<PP>\\characters\\characters.dat";
constexpr int kMissionCount = 24;
constexpr int kFirstMission = 1;
constexpr int kFirstTrack = 1;
constexpr int kLastTrack = 24;
// Tracks count from 1, which leaves 0 free to mark an empty unlock entry.
constexpr int kNoUnlock = 0;
constexpr int kGoldMedal = 2;
// The single-player game modes a mission can be (gang battle to survival), and the
// two of a multiplayer track; a file's type outside them is refused at load.
constexpr int kMissionTypeCount = 7;
constexpr int kMpTrackTypeCount = 2;
constexpr int kMpTrackCount = 8;
constexpr int kNoFormation = 0;
constexpr int kLeaderFormation = 1;

// Needed before a variant is used as an index into kBikeNames or kAbilityRanks; the values come
// from settings and may be anything.
bool IsBike(int variant) { return variant >= 0 && variant < GameMissions::kBikeVariants; }
bool IsRider(int model) { return model >= 0 && model < GameMissions::kRiderModels; }

} // namespace

// [SECTION] Tables

const char* const GameMissions::kBikeNames[kBikeVariants] = {
    "Veloka v1", "Kestov v1",      "Soltara v1",  "Tarsk 950 v1", "Orvan v1",  "Veloka v2",
    "Kestov v2",     "Soltara v2",  "Tarsk 950 v2", "Orvan v2",   "Veloka v3", "Kestov v3",
    "Soltara v3", "Tarsk 950 v3", "Orvan v3",   "Vortan v1",      "Vortan v2",     "Vortan v3"};

// Indexed by bike variant, in the order of kBikeNames. Each rank from 1 to 18 occurs once, and the
// order is not that of the variants: "Orvan v1" (variant 4) has rank 9, "Veloka v2" (variant 5)
// rank 5. AssignAiAbilities relies on all ranks being below 100.
const int GameMissions::kAbilityRanks[kBikeVariants] = {1,  2,  3,  4,  9,  5,  6,  7,  8,
                                                        14, 11, 12, 13, 15, 17, 10, 16, 18};

// Until a file is read, each mission uses the track of its own number. Missions count from 1;
// entry 0 of the tables is not serialised and is marked with -1.
GameMissions::GameMissions() : factory(&defaultFactory), view(&defaultView) {
    unlockTable[0][0] = unlockTable[0][1] = unlockTable[0][2] = -1;
    for (int m = 0; m < kMissions; ++m) {
        missionTrack[m] = m;
    }
    // Must follow the loop, which has just set this entry to 0.
    missionTrack[0] = -1;
    missionType[0] = -1;
    mpTrackType[0] = -1;
    mpTrackDirection[0] = -1;
}

// The factory is not owned and must outlive its use here. Change it only while no racers exist,
// because RemoveRacers asks the current factory for the bikes and riders to clear.
void GameMissions::SetRacerFactory(RacerFactory* newFactory) {
    factory = newFactory ? newFactory : &defaultFactory;
}

void GameMissions::SetRaceView(const RaceView* newView) { view = newView ? newView : &defaultView; }

// One routine for reading and writing. The keys are built from the 1-based numbers and belong to
// the file format, colons included, so a changed wording no longer matches existing files.
void GameMissions::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Game Missions", name);
    s.BeginSection("Mission Map", name);
    for (int m = 1; m <= kMissionCount; ++m) {
        s.SerializeInt(StringUtil::Format("Mission %d to track map", m).c_str(), missionTrack[m]);
    }
    s.EndSection();
    s.BeginSection("Mission Type", name);
    for (int m = 1; m <= kMissionCount; ++m) {
        // The labels stand in the order of the stored values, from 0 for the gang battle to 6 for
        // survival. A new type needs its label in the same place and a higher kMissionTypeCount.
        s.Hint("combobox [Gang Battle][Race][Time attack][Jack Bike][Timed assult][Drop out][Survival]", "");
        s.SerializeIntInRange(StringUtil::Format("Track %d type", m).c_str(), missionType[m], 0,
                              kMissionTypeCount - 1);
    }
    for (int k = 1; k <= kMpTrackCount; ++k) {
        s.Hint("combobox [MP Gang Battle][MP Race]", "");
        s.SerializeIntInRange(StringUtil::Format("MultiplayerTrack %d type", k).c_str(), mpTrackType[k], 0,
                              kMpTrackTypeCount - 1);
    }
    for (int k = 1; k <= kMpTrackCount; ++k) {
        s.Hint("combobox [Mission A][Mission B][Mission C]", "");
        s.SerializeInt(StringUtil::Format("MultiplayerTrack %d direction", k).c_str(), mpTrackDirection[k]);
    }
    s.EndSection();
    s.BeginSection("Unlocking Table", name);
    for (int m = 1; m <= kMissionCount; ++m) {
        // Each mission has up to three unlocks, stored as track numbers, with 0 for none. They are
        // not checked here; UnlockRewards checks each one when it is used.
        s.SerializeInt(StringUtil::Format("Mission %d first unlock:", m).c_str(), unlockTable[m][0]);
        s.SerializeInt(StringUtil::Format("Mission %d second unlock:", m).c_str(), unlockTable[m][1]);
        s.SerializeInt(StringUtil::Format("Mission %d third unlock:", m).c_str(), unlockTable[m][2]);
    }
    s.EndSection();
    s.BeginSection("Necessary Unlocking Points", name);
    s.SerializeInt("Silver Points:", silverPoints);
    s.SerializeInt("Gold Points:", goldPoints);
    s.EndSection();
    s.EndSection();
}

// Searches missionTrack backwards, from track to mission. If two missions share a track the lower
// one wins: with missionTrack[3] set to 7 and missionTrack[7] still 7, track 7 gives mission 3.
int GameMissions::GetMissionForTrack(int track) const {
    for (int m = 0; m < kMissions; ++m) {
        if (missionTrack[m] == track) {
            return m;
        }
    }
    // A track that no mission uses comes back as its own number, so the result may lie outside the
    // mission range and must be checked before it is used as an index.
    return track;
}

// A bad index gives 0, the same value as an empty entry, so a caller that skips empty entries
// skips this too.
int GameMissions::GetUnlock(int mission, int k) const {
    if (mission < 0 || mission >= kMissions || k < 0 || k > 2) {
        DebugWarning("GameMissions::GetUnlock - no unlock %d of mission %d\n", k, mission);
        return 0;
    }
    return unlockTable[mission][k];
}

// After a won race: the mission's entries in the live save record, then each track of
// its unlock table that the record does not have yet.
void GameMissions::UnlockRewards(int raceTrack) const {
    const int mission = GetMissionForTrack(raceTrack);
    if (mission < kFirstMission || mission > kMissionCount) {
        DebugWarning("GameMissions::UnlockRewards - track %d has no mission 1..24 (%d), nothing unlocked\n",
                     raceTrack, mission);
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    SaveData* save = parameters->GetSaveData(true);
    // Recorded under the mission's number, not the track's, and before the unlocks, so a mission
    // that unlocks nothing still counts as completed.
    save->SetTrackCompleted(mission);
    if (parameters->medal == kGoldMedal) {
        save->SetGoldTrack(mission);
    }
    parameters->pointsForTrackUnlock = static_cast<int>(GameSettings::Instance()->pointsTrackUnlocked);
    // Stays 0 if this race brings nothing new. Otherwise it ends as the last new track in table
    // order, which need not be the highest: unlocks 5, 9 and 7 leave 7 here, while the best
    // unlocked track becomes at least 9.
    parameters->lastUnlockedTrack = 0;
    for (int k = 0; k < 3; ++k) {
        const int unlock = GetUnlock(mission, k);
        if (unlock == kNoUnlock) {
            continue;
        }
        if (unlock < kFirstTrack || unlock > kLastTrack) {
            DebugWarning("GameMissions::UnlockRewards - mission %d unlocks track %d, skipped\n", mission,
                         unlock);
            continue;
        }
        // Winning a mission again must not list its tracks as new a second time.
        if (save->IsTrackUnlocked(unlock)) {
            continue;
        }
        save->UnlockTrack(unlock);
        parameters->AppendUnlock(GameParameters::UnlockList::kTracks, unlock);
        parameters->lastUnlockedTrack = unlock;
        // Only ever raised, so replaying an early mission cannot lower it.
        if (save->GetBestUnlockedTrack() < unlock) {
            save->SetBestUnlockedTrack(unlock);
        }
    }
}

// [SECTION] Set-up

int GameMissions::PlayerCount() const {
    // Any other count falls back to one player, which keeps the callers' player numbers at 1 and
    // 2.
    const int count = GameParameters::Instance()->player_count;
    if (count != 1 && count != 2) {
        DebugWarning("GameMissions - player_count %d is not 1 or 2, one player used\n", count);
        return 1;
    }
    return count;
}

// `player` counts from 1, as in the arrays of GameParameters; it is used as an index unchecked.
int GameMissions::PlayerBike(int player) const {
    const int variant = GameParameters::Instance()->bike[player];
    if (!IsBike(variant)) {
        DebugWarning("GameMissions - player %d's bike %d is not 0..17, bike 0 used\n", player, variant);
        return 0;
    }
    return variant;
}

int GameMissions::PlayerRider(int player) const {
    const int model = GameParameters::Instance()->player_character[player];
    if (!IsRider(model)) {
        DebugWarning("GameMissions - player %d's rider %d is not 0..5, rider 0 used\n", player, model);
        return 0;
    }
    return model;
}

// Keeps a computer rider from looking like player 1: if player 1 has model 4, a computer rider
// with model 4 gets model 0 and one with model 2 keeps it. Player 2's model is not compared.
int GameMissions::Substituted(int riderModel) const {
    return riderModel == GameParameters::Instance()->player_character[1] ? 0 : riderModel;
}

// Appends to the list, so the order of the calls sets each rider's index. A full list refuses the
// rider and returns false.
bool GameMissions::AddParticipant(bool human, int team, int riderModel, int bikeVariant, bool gangMember) {
    if (participantCount < 0 || participantCount >= kMaxParticipants) {
        DebugError("GameMissions::AddParticipant - the participant list is full (%d), rider refused\n",
                   participantCount);
        return false;
    }
    MissionParticipant& record = participants[participantCount++];
    // The array entries are reused from race to race; resetting the whole record first drops
    // leftovers such as the old bikeObject.
    record = MissionParticipant();
    record.human = human;
    record.team = team;
    record.riderModel = riderModel;
    record.bikeVariant = bikeVariant;
    record.gangMember = gangMember;
    return true;
}

// Runs first in each mode that uses it, so player 1 becomes participant 0 and player 2 participant
// 1.
void GameMissions::AddHumanParticipants() {
    const int players = PlayerCount();
    for (int p = 1; p <= players; ++p) {
        AddParticipant(true, 0, PlayerRider(p), PlayerBike(p), false);
    }
}

void GameMissions::AddRaceParticipants() {
    AddHumanParticipants();
    const LevelSettings* level = LevelSettings::Instance();
    const int players = PlayerCount();
    // The level's slots start after the human players: one player meets slots 1 to 5, two players
    // slots 2 and 3. The grid therefore holds at most six or four riders.
    const int total = players == 1 ? 6 : 4;
    for (int slot = players; slot < total; ++slot) {
        const int variant = level->npcBike[slot];
        const int model = level->npcChar[slot];
        // Either none value leaves the slot empty on purpose, so there is no warning, unlike for
        // the out-of-range values below.
        if (model == LevelSettings::kNoRider || variant == LevelSettings::kNoBike) {
            continue;
        }
        if (!IsRider(model) || !IsBike(variant)) {
            DebugWarning("GameMissions - NPC slot %d has rider %d and bike %d, slot left empty\n", slot,
                         model, variant);
            continue;
        }
        // Skipped slots leave no gap in the list, so a participant's index can be lower than its
        // slot number.
        AddParticipant(false, 0, Substituted(model), variant, false);
    }
}

namespace {

// A level value used as a bike or rider where the set-up needs one: bad values (the
// none values included) become 0, with a warning naming the slot.
int CheckedNpcBike(int slot) {
    const int variant = LevelSettings::Instance()->npcBike[slot];
    if (!IsBike(variant)) {
        DebugWarning("GameMissions - \"NPC Bike %d\" is %d, bike 0 used\n", slot, variant);
        return 0;
    }
    return variant;
}

int CheckedNpcRider(int slot) {
    const int model = LevelSettings::Instance()->npcChar[slot];
    if (!IsRider(model)) {
        DebugWarning("GameMissions - \"NPC Char %d\" is %d, rider 0 used\n", slot, model);
        return 0;
    }
    return model;
}

} // namespace

void GameMissions::AddJackBikeParticipants() {
    AddHumanParticipants();
    // Taken between the two additions, when the count equals the index the target is about to get:
    // 1 with one player, 2 with two. UpdateMissionHud measures the gap to this index.
    jackTargetIndex = participantCount;
    int slot = LevelSettings::Instance()->bikeToJackIndex;
    if (slot < 1 || slot >= LevelSettings::kNpcSlots) {
        DebugWarning("GameMissions - \"Bike to jack index\" %d is not 1..5, slot 1 used\n", slot);
        slot = 1;
    }
    AddParticipant(false, 0, Substituted(CheckedNpcRider(slot)), CheckedNpcBike(slot), false);
}

// The two leaders have to come first, team 0 and then team 1, because CreateRacers finds a
// member's leader by using the team number as an index. The members follow, two for each team,
// with their leader's rider model and bikes from the level's slots.
void GameMissions::AddGangWarParticipants() {
    const int leaderBike = PlayerBike(1);
    const int leaderRider = PlayerRider(1);
    AddParticipant(true, 0, leaderRider, leaderBike, false);
    int rival = 0;
    if (PlayerCount() == 1) {
        // Slot 3 supplies the rival leader only when there is no second player; the rival's model
        // is kept for the two members of team 1 below.
        rival = Substituted(CheckedNpcRider(3));
        AddParticipant(false, 1, rival, CheckedNpcBike(3), false);
    } else {
        rival = PlayerRider(2);
        AddParticipant(true, 1, rival, PlayerBike(2), false);
    }
    AddParticipant(false, 0, leaderRider, CheckedNpcBike(1), true);
    AddParticipant(false, 0, leaderRider, CheckedNpcBike(2), true);
    AddParticipant(false, 1, rival, CheckedNpcBike(4), true);
    AddParticipant(false, 1, rival, CheckedNpcBike(5), true);
}

void GameMissions::SetupParticipants() {
    // Without this the new riders would be appended to the old list and the earlier bikes and
    // riders would stay in the factory and the cast.
    if (participantCount != 0) {
        DebugWarning(
            "GameMissions::SetupParticipants - %d participants left from the last race, removed first\n",
            participantCount);
        RemoveRacers();
    }
    factory->ResetRaceCounters();
    GameParameters* parameters = GameParameters::Instance();
    // These results belong to a single race. UnlockRewards reads the medal and the HUD reads the
    // kill count and the silver flag, so none may carry over.
    parameters->enemiesKilled = 0;
    parameters->SetRaceEndMessage("");
    parameters->medal = 0;
    parameters->goldTimeReached = false;
    parameters->silverTimeReached = false;

    switch (parameters->raceType) {
    case kRaceTypeRace:
        // Jack bike shares the race type of an ordinary race, so only the game mode tells them
        // apart.
        if (parameters->game_mode == kGameModeJackBike) {
            AddJackBikeParticipants();
        } else {
            AddRaceParticipants();
        }
        break;
    case kRaceTypeTimeAttack:
        AddHumanParticipants();
        break;
    case kRaceTypeGangWar:
        AddGangWarParticipants();
        break;
    default:
        break;
    }
    // Works through the finished list, so it has to come after the switch.
    CreateRacers();
    if (parameters->raceType == kRaceTypeGangWar) {
        // The rival team starts with the bandana. This follows CreateRacers because the riders
        // must exist; the size check covers riders the factory could not create.
        factory->SetBandanaTeam(1);
        std::vector<Object*> riders = factory->GetRiders();
        if (riders.size() > 1) {
            factory->UpdateCheckpointTimer(riders[1], 0);
        }
    }
}

// [SECTION] Racers

void GameMissions::AssignAiAbilities() {
    // Builds one rank per participant, in list order, for the factory to work from. A variant
    // outside 0 to 17 starts from rank 0.
    const SaveData* save = GameParameters::Instance()->GetSaveData(true);
    std::vector<int> ranks;
    for (int i = 0; i < participantCount; ++i) {
        const int variant = participants[i].bikeVariant;
        int rank = IsBike(variant) ? kAbilityRanks[variant] : 0;
        if (!save->IsBikeUnlocked(variant)) {
            // Puts each bike the save does not have yet above all the unlocked ones: variant 3 has
            // rank 4, or 104 while locked.
            rank += 100;
        }
        ranks.push_back(rank);
    }
    const GameParameters* parameters = GameParameters::Instance();
    factory->AssignAbilities(parameters->player_count, parameters->raceType == kRaceTypeGangWar, ranks);
}

void GameMissions::CreateRacers() {
    AssignAiAbilities();
    FileSystem* files = FileSystem::Instance();
    Cast* bikesCast = CastManager::Instance()->GetCast("bikes");

    // Has its matching RemoveDataFile after the bike loop. An early return added in between would
    // leave the archive in place.
    files->AddDataFile(kBikesArchive, true);
    std::vector<int> variants;
    for (int i = 0; i < participantCount; ++i) {
        if (participants[i].bikeVariant >= 0) {
            variants.push_back(participants[i].bikeVariant);
        }
    }
    // Shapes are loaded for all the bikes before the first is created. The list can name a variant
    // more than once, since riders may share one.
    factory->LoadCollisionShapes(variants);
    for (int i = 0; i < participantCount; ++i) {
        MissionParticipant& record = participants[i];
        // Stays null if there is no variant or the factory fails; the rider loop passes it on to
        // CreateRider as it is.
        record.bikeObject = nullptr;
        if (record.bikeVariant < 0) {
            continue;
        }
        // The number is used up even when creation fails, so ids may have gaps and need not match
        // participant indexes. The index is passed separately.
        const int id = nextBikeId++;
        Object* bike = factory->CreateBike(id, record.bikeVariant, i);
        if (!bike) {
            continue;
        }
        if (bikesCast && IsBike(record.bikeVariant)) {
            bikesCast->Add(bike, kBikeNames[record.bikeVariant]);
        }
        factory->AddBike(bike);
        record.bikeObject = bike;
    }
    files->RemoveDataFile(kBikesArchive);

    files->AddDataFile(kCharactersArchive, true);
    std::vector<Object*> leaders;
    for (int i = 0; i < participantCount; ++i) {
        const MissionParticipant& record = participants[i];
        Object* rider = factory->CreateRider(i, record.riderModel, record.bikeObject);
        if (rider) {
            if (i == 0) {
                // One pool is made with the first rider and sized for the whole field; it has to
                // come before the AssignRagdoll call below.
                factory->CreateRagdollPool(rider, participantCount);
            }
            factory->AssignRagdoll(rider, i);
            factory->CreateController(rider, record.human, i);
            if (bikesCast) {
                bikesCast->Add(rider, record.human ? "Player character" : "NPC character");
            }
            factory->SetTeam(rider, record.team, record.gangMember);
            // The first two participants ride without a leader and are remembered by index. Later
            // ones look theirs up by team: in a gang war participants 2 and 3 follow rider 0, and
            // 4 and 5 follow rider 1.
            if (i < 2) {
                factory->SetLeader(rider, nullptr);
                factory->SetFormation(rider, record.human ? kNoFormation : kLeaderFormation);
                leaders.push_back(rider);
            } else {
                // The range check comes before the index. A team without an entry gives a null
                // leader, and so does a leader who could not be created.
                Object* leader = record.team >= 0 && record.team < static_cast<int>(leaders.size())
                                     ? leaders[static_cast<size_t>(record.team)]
                                     : nullptr;
                factory->SetLeader(rider, leader);
            }
            factory->AddRider(rider);
        } else if (i < 2) {
            // Holds the place of a leader who could not be created, so that position 1 still means
            // team 1.
            leaders.push_back(nullptr);
        }
        // Counts participants, not created riders: an entry is counted even if the factory
        // returned null.
        if (record.human) {
            ++humanCount;
        } else {
            ++aiCount;
        }
    }
    files->RemoveDataFile(kCharactersArchive);
}

void GameMissions::RemoveRacers() {
    // The cast entries have to go first, because the bikes and riders are looked up through the
    // factory's lists, which ClearRacers then empties.
    if (Cast* bikesCast = CastManager::Instance()->GetCast("bikes")) {
        for (Object* bike : factory->GetBikes()) {
            bikesCast->Remove(bike);
        }
        for (Object* rider : factory->GetRiders()) {
            bikesCast->Remove(rider);
        }
    }
    factory->ClearRacers();
    aiCount = 0;
    humanCount = 0;
    // A count of 0 is what SetupParticipants takes as a cleared race.
    participantCount = 0;
    nextBikeId = 0;
}

// [SECTION] HUD

void GameMissions::Update(float /*dt*/) { UpdateMissionHud(); }

// The digits carry no sign; the colour tells whether the gap is positive or not. 42 metres with
// units 1 gives "bb42" in the first colour, -42 the same text in the second.
std::string GameMissions::FormatDistance(float metres) {
    float d = metres;
    // Every unit setting other than 1 shows feet.
    if (GameParameters::Instance()->units != 1) {
        d *= 3.2808399f;
    }
    std::string text = "9999";
    // The limit applies after the conversion, so 4000 metres show as 4000, but in feet (about
    // 13123) as "9999". Checking first also keeps infinite or huge values away from the cast to
    // int, where they would be undefined.
    if (std::isfinite(d) && std::fabs(d) < 10000.0f) {
        text = StringUtil::Format("%4d", static_cast<int>(std::fabs(d)));
    }
    // Replaces only the leading blanks and stops at the first digit, so the text keeps its four
    // characters.
    for (char& c : text) {
        if (c != ' ') {
            break;
        }
        c = 'b';
    }
    return StringUtil::Format(d > 0.0f ? "<color 251 80 56>%s</color>" : "<color 64 255 64>%s</color>",
                              text.c_str());
}

void GameMissions::UpdateMissionHud() {
    GameParameters* parameters = GameParameters::Instance();
    Hud* hud = Hud::Instance();
    const LevelSettings* level = LevelSettings::Instance();
    const float length = view->GetTrackLength();
    // Positive when `to` is further along the track than `from`. Positions 0.25 and 0.30 on a
    // track of length 2000 give 100.
    auto gap = [&](int from, int to) {
        return (view->GetTrackPosition(to) - view->GetTrackPosition(from)) * length;
    };

    switch (parameters->game_mode) {
    case kGameModeGangWar:
    case kGameModeTwoPlayerGangWar: {
        hud->players[0].tokens = parameters->scores[0];
        hud->players[1].tokens = parameters->scores[1];
        // Limited to the number of players the HUD has room for, whatever the parameters say.
        const int players =
            parameters->player_count < Hud::kPlayers ? parameters->player_count : Hud::kPlayers;
        for (int i = 0; i < players; ++i) {
            // The side that has the bandana has nobody to chase, so its texts are cleared; the
            // other sees the gap to the opposing leader.
            if (view->GetBandanaTeam() == view->GetTeam(i)) {
                hud->SetMissionInfoDistance(i, "");
                hud->SetMissionInfoTime(i, "");
                continue;
            }
            const float d = gap(i, i == 0 ? 1 : 0);
            hud->SetMissionInfoDistance(i, FormatDistance(d));
            hud->SetGapArrowUp(i, d > 0.0f);
        }
        break;
    }
    case kGameModeJackBike: {
        const float d = gap(0, jackTargetIndex);
        hud->SetMissionInfoDistance(0, FormatDistance(d));
        hud->SetGapArrowUp(0, d > 0.0f);
        break;
    }
    case kGameModeTimedAssault: {
        hud->players[0].killCount = parameters->enemiesKilled;
        float remaining = level->silverGoalTime - parameters->raceTime;
        // Once the silver time has passed, the display stays at zero: a goal of 120 at race time
        // 125 would otherwise give -5.
        if (remaining < 0.0f) {
            remaining = 0.0f;
        }
        hud->SetMissionInfoTime(0, Hud::FormatTime(remaining, true));
        // The start value is far beyond any track, so the arrow points up if the view leaves the
        // distance unset.
        float d = 1e20f;
        view->GetNearestRider(0, &d);
        hud->SetGapArrowUp(0, d > 0.0f);
        break;
    }
    case kGameModeTimeAttack: {
        float target = level->silverLapTime;
        const int mission = GetMissionForTrack(parameters->activeTrack);
        // The silver time is the target until it has been beaten, in this race or in an earlier
        // one that completed the mission; from then on it is the gold time.
        if (parameters->GetSaveData(true)->IsTrackCompleted(mission) || parameters->silverTimeReached) {
            target = level->goldLapTime;
        }
        hud->SetTargetTimeText(0, Hud::FormatTime(target, true));
        break;
    }
    case kGameModeDropOut: {
        const int ahead = view->GetNearestRiderAhead(0);
        // A negative index means nobody is ahead; both texts are then cleared so that no old gap
        // stays on screen.
        if (ahead >= 0) {
            hud->SetMissionInfoDistance(0, FormatDistance(gap(0, ahead)));
        } else {
            hud->SetMissionInfoDistance(0, "");
            hud->SetMissionInfoTime(0, "");
        }
        break;
    }
    case kGameModeSurvival: {
        const int passed = parameters->scores[0];
        // Counts down to silver first and then to gold: with goals of 10 and 15, 4 checkpoints
        // passed show 6, and 10 passed show 5.
        hud->players[0].checkpoints = passed < level->checkpointsForSilver
                                          ? level->checkpointsForSilver - passed
                                          : level->checkpointsForGold - passed;
        break;
    }
    default:
        break;
    }
}

/*
 * Turns the figures of a finished race into what the summary and debriefing show, without touching
 * a screen itself. The one-player lines come from a table with a row per mode, whose small
 * functions pick a text id and fill in a value from the record or the goals. The two-player
 * functions compare places, tokens or the winning gang. Lap entry shifts the best-lap table and
 * the players' markers in step, so one position indexes both. The unlock walk keeps its progress
 * in GameParameters, so a call resumes where the last one stopped and uses up one entry when it
 * returns a page.
 */
#include "frontend/RaceResults.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/TextFormat.h"
#include "game/GameMissions.h"
#include "game/LevelSettings.h"
#include "render/Hud.h"
#include "render/TextManager.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace results {
namespace {
// Markers are indexed with positions of the best-lap table, so the two sizes have to agree.
static_assert(GameParameters::kBestLapEntries == HighscoreTrack::kEntries);

// The ordinal of place p is the text kOrdinalNumberText + p followed by kOrdinalSuffixText + p.
constexpr int kOrdinalNumberText = 1999, kOrdinalSuffixText = 2009;
// Place 1 reads texts 2000 and 2010, place 10 reads 2009 and 2019. Place 11 would take 2010, a
// suffix, as its number, hence the upper limit.
constexpr int kFirstOrdinal = 1, kLastOrdinal = 10;

// The summary's lines by text id.
enum SummaryText {
    kTokensNeeded = 20020,
    kPlaceReached = 20021,
    kPlaceForSilver = 20022,
    kLapForSilver = 20023,
    kBestLapRidden = 20024,
    kTargetNotTaken = 20025,
    kTakeTheTarget = 20026,
    kKillsForSilver = 20027,
    kKillsMade = 20028,
    kRidersLeftForSilver = 20029,
    kDroppedOutAt = 20030,
    kCheckpointsForSilver = 20031,
    kCheckpointsPassed = 20032,
    kTargetEscaped = 20033,
    kOneKillMade = 20040,
    kOneCheckpointPassed = 20041,
    kEnemyTokensScored = 20050,
    kSilverPlace = 20051,
    kPlaceForGold = 20052,
    kLapForGold = 20053,
    kSilverBestLap = 20054,
    kJackedInLap = 20055,
    kJackByLap = 20056,
    kKillsForGold = 20057,
    kSilverKills = 20058,
    kRidersLeftForGold = 20059,
    kSilverDropOutPlace = 20060,
    kCheckpointsForGold = 20061,
    kSilverCheckpoints = 20062,
    kEnemyTokensForGold = 20064,
    kOneEnemyTokenForGold = 20065,
    kSilverOneKill = 20070,
    kSilverOneCheckpoint = 20071,
    kOneRiderLeftForGold = 20072,
    kOneEnemyTokenScored = 20073,
    kNoEnemyTokenForGold = 20074,
    kWinForGold = 20075,
};

// Runs when a line is built, not when the table below is set up, so the table holds no text of its
// own.
std::string Text(int id) { return TextManager::Instance()->GetText(id); }
std::string Format(int id, const TextArgument& value) { return FormatText(Text(id), {value}); }
std::string Time(float seconds) { return Hud::FormatTime(seconds, true); }

using Line = std::string (*)(const RaceRecord& race, const LevelSettings& goals);
// Stands in for a line a mode doesn't have, so that SummaryLinesFor can call both functions of a
// pair without a null check.
std::string Empty(const RaceRecord&, const LevelSettings&) { return {}; }

// One mode's lines: failed, then silver; each the first and the second line.
struct SummaryRow {
    int mode;
    Line failed[2];
    Line silver[2];
};
using R = const RaceRecord&;
using G = const LevelSettings&;
// Rows are found by mode, so their order is free. Whether the goal or the rider's result comes
// first differs: a failed race names the place reached and then the goal, a failed time attack the
// goal and then the best lap.
const SummaryRow kSummaryRows[] = {
    {kGameModeGangWar,
     {[](R, G goals) { return Format(kTokensNeeded, goals.totalTokens); }, Empty},
     {[](R race, G) {
          // Exactly one has its own text, which takes no value; 0 goes through the counting text
          // like 2 and above.
          return race.enemyTokens == 1 ? Text(kOneEnemyTokenScored) : Format(kEnemyTokensScored, race.enemyTokens);
      },
      [](R, G goals) {
          // A limit of 3 gives the counting text with 3, a limit of 1 the singular text, and 0 or
          // less the text for none at all.
          return goals.goldMaxTokensEnemy > 1    ? Format(kEnemyTokensForGold, goals.goldMaxTokensEnemy)
                 : goals.goldMaxTokensEnemy == 1 ? Text(kOneEnemyTokenForGold)
                                                 : Text(kNoEnemyTokenForGold);
      }}},
    {kGameModeRace,
     {[](R race, G) { return Format(kPlaceReached, OrdinalText(race.position)); },
      [](R, G goals) { return Format(kPlaceForSilver, OrdinalText(goals.silverPosition)); }},
     {[](R race, G) { return Format(kSilverPlace, OrdinalText(race.position)); },
      [](R, G goals) {
          // Gold for first place only has a text of its own instead of "1st" put into the general
          // one.
          return goals.goldPosition == 1 ? Text(kWinForGold) : Format(kPlaceForGold, OrdinalText(goals.goldPosition));
      }}},
    {kGameModeTimeAttack,
     {[](R, G goals) { return Format(kLapForSilver, Time(goals.silverLapTime)); },
      [](R race, G) { return Format(kBestLapRidden, Time(race.bestLap)); }},
     {[](R race, G) { return Format(kSilverBestLap, Time(race.bestLap)); },
      [](R, G goals) { return Format(kLapForGold, Time(goals.goldLapTime)); }}},
    {kGameModeJackBike,
     {[](R race, G) { return Text(race.targetEscaped ? kTargetEscaped : kTargetNotTaken); },
      [](R, G) { return Text(kTakeTheTarget); }},
     {[](R race, G) { return Format(kJackedInLap, race.jackLap); },
      [](R, G goals) { return Format(kJackByLap, goals.goldLap); }}},
    {kGameModeTimedAssault,
     {[](R, G goals) { return Format(kKillsForSilver, goals.silverEnemiesKilled); },
      [](R race, G) {
          return race.enemiesKilled == 1 ? Text(kOneKillMade) : Format(kKillsMade, race.enemiesKilled);
      }},
     {[](R race, G) {
          return race.enemiesKilled == 1 ? Text(kSilverOneKill) : Format(kSilverKills, race.enemiesKilled);
      },
      [](R, G goals) { return Format(kKillsForGold, goals.goldEnemiesKilled); }}},
    {kGameModeDropOut,
     {[](R, G goals) { return Format(kRidersLeftForSilver, goals.silverRemainingNum); },
      [](R race, G) { return Format(kDroppedOutAt, OrdinalText(race.position)); }},
     {[](R race, G) { return Format(kSilverDropOutPlace, OrdinalText(race.position)); },
      [](R, G goals) {
          return goals.goldRemainingNum == 1 ? Text(kOneRiderLeftForGold)
                                             : Format(kRidersLeftForGold, goals.goldRemainingNum);
      }}},
    {kGameModeSurvival,
     {[](R, G goals) { return Format(kCheckpointsForSilver, goals.checkpointsForSilver); },
      [](R race, G) {
          // In this mode playerTokens holds the checkpoints passed, not tokens.
          return race.playerTokens == 1 ? Text(kOneCheckpointPassed) : Format(kCheckpointsPassed, race.playerTokens);
      }},
     {[](R race, G) {
          return race.playerTokens == 1 ? Text(kSilverOneCheckpoint)
                                        : Format(kSilverCheckpoints, race.playerTokens);
      },
      [](R, G goals) { return Format(kCheckpointsForGold, goals.checkpointsForGold); }}},
};

// The two-player marks.
constexpr const char* kFirstWinner = "p1_winner";
constexpr const char* kFirstLoser = "p1_looser";
constexpr const char* kSecondWinner = "p2_winner";
constexpr const char* kSecondLoser = "p2_looser";
constexpr int kFirstPlayer = 0, kSecondPlayer = 1;
constexpr int kFirstPlayersGang = 0;

// The unlock pages: per list its texts, its picture and its name.
constexpr int kTrackPageTitle = 20731, kBikePageTitle = 20732, kExtraPageTitle = 20734;
constexpr int kTrackHeadline = 20713, kBikeHeadline = 20714, kExtraHeadline = 20715;
constexpr int kTrackSubheadline = 20723, kBikeSubheadline = 20724, kExtraSubheadline = 20725;
constexpr int kMissionNameText = 11699, kGameModeNameText = 11640;
constexpr int kBikeNameText = 20750, kExtraNameText = 20779;
constexpr int kFirstExtraBike = 15; // extra e is shown as bike e + 15
// Keeps extra + kFirstExtraBike below kBikeVariants, so an accepted extra has a picture number
// within the bikes' range.
constexpr int kExtras = GameMissions::kBikeVariants - kFirstExtraBike;
constexpr const char* kTrackImage = "track_%d.tga";
constexpr const char* kBikeImage = "bike_%d.tga";
constexpr const char* kNameSeparator = " - ";
enum Stage { kTrackPages = 1, kBikePages = 2, kExtraPages = 3, kBestLaps = 4 };

constexpr int kFirstMissionLevel = 1; // level 0 is no mission's
bool IsMissionLevel(int level) { return level >= kFirstMissionLevel && level < GameMissions::kMissions; }

// The entry is an index into missionTrack, which gives the level; picture and title both go by
// that level. A track out of range leaves the image empty, while a level that is no mission's
// still gets its picture name but an empty title.
std::string TrackPage(int track, UnlockPage& page) {
    const GameMissions* missions = GameMissions::Instance();
    if (track < 0 || track >= GameMissions::kMissions) {
        DebugWarning("Debriefing: no track %d to show as unlocked\n", track);
        return {};
    }
    const int level = missions->missionTrack[track];
    if (!IsMissionLevel(level)) {
        DebugWarning("Debriefing: track %d leads to no mission (level %d)\n", track, level);
    }
    page.image = FormatText(kTrackImage, {level});
    return MissionTitle(level);
}

std::string BikePage(int bike, UnlockPage& page) {
    if (bike < 0 || bike >= GameMissions::kBikeVariants) {
        DebugWarning("Debriefing: no bike %d to show as unlocked\n", bike);
        return {};
    }
    page.image = FormatText(kBikeImage, {bike});
    return Text(kBikeNameText + bike);
}

// Picture and name are numbered differently: extra 2 shows bike_17.tga but is named by text 20781,
// not by the name text of bike 17.
std::string ExtraPage(int extra, UnlockPage& page) {
    if (extra < 0 || extra >= kExtras) {
        DebugWarning("Debriefing: no extra %d to show as unlocked\n", extra);
        return {};
    }
    page.image = FormatText(kBikeImage, {extra + kFirstExtraBike});
    return Text(kExtraNameText + extra);
}

// Points into the caller's GameParameters, so counting down through `count` uses up the entry
// there.
struct UnlockList {
    int stage;
    int* entries;
    int* count;
    int titleText, headlineText, subheadlineText;
    // Sets the page's image and returns the unlock's name, empty for an entry out of range.
    std::string (*describe)(int entry, UnlockPage& page);
};

// Moves the entries from `position` down one place (the last drops out).
void MakeRoom(HighscoreTrack& table, int position) {
    // Runs from the bottom up so that each entry is copied before it is overwritten. With five
    // entries and position 2, entry 3 goes to 4, then 2 to 3; position 2 keeps its old data until
    // the caller fills it.
    for (int p = HighscoreTrack::kEntries - 1; p > position; --p) {
        table.time[p] = table.time[p - 1];
        std::memcpy(table.name[p], table.name[p - 1], sizeof table.name[p]);
        table.bikeId[p] = table.bikeId[p - 1];
        table.characterId[p] = table.characterId[p - 1];
        table.date[p] = table.date[p - 1];
    }
}

// Mirrors MakeRoom for one player's markers and must run for the same position, or the markers
// would point at other laps.
void MoveDown(NewEntries& entries, int position) {
    for (int p = HighscoreTrack::kEntries - 1; p > position; --p) {
        entries.marker[p] = entries.marker[p - 1];
    }
    entries.marker[position] = GameParameters::kNotNewLapEntry;
    // A best above the opened position stays. With five entries, opening position 1 turns a best
    // of 2 into 3, and a best of 4 into none.
    if (entries.best >= position) {
        entries.best = entries.best + 1 < HighscoreTrack::kEntries ? entries.best + 1 : GameParameters::kNoNewPosition;
    }
}

bool AnyNewAbove(const NewEntries& entries, int position) {
    for (int p = 0; p < position; ++p) {
        if (entries.marker[p] == GameParameters::kNewLapEntry) {
            return true;
        }
    }
    return false;
}

// The first position whose time is above the lap's; kEntries when none is.
int PositionFor(const HighscoreTrack& table, float lap) {
    // An equal time keeps its place ahead of the new lap: in 60, 62, 65, 70, 75 a lap of 62 gets
    // position 2. This also keeps an ascending table ascending.
    int position = 0;
    while (position < HighscoreTrack::kEntries && !(table.time[position] > lap)) {
        ++position;
    }
    return position;
}
} // namespace

std::string MissionTitle(int level) {
    if (!IsMissionLevel(level)) {
        return {};
    }
    const std::string name = Text(kMissionNameText + level);
    const int mode = GameMissions::Instance()->missionType[level];
    if (!IsOnePlayerMode(mode)) {
        return name;
    }
    // Level 3 with mode 1 joins texts 11702 and 11641 around the separator.
    return name + kNameSeparator + Text(kGameModeNameText + mode);
}

std::string OrdinalText(int position) {
    if (position < kFirstOrdinal || position > kLastOrdinal) {
        DebugWarning("Results: no ordinal for place %d\n", position);
        return {};
    }
    return Text(kOrdinalNumberText + position) + Text(kOrdinalSuffixText + position);
}

// No value means the outcome has no lines at all; a failed or silver race in a mode without a row
// still gets a value, with both lines empty.
std::optional<SummaryLines> SummaryLinesFor(const RaceRecord& race, const LevelSettings& goals) {
    if (race.outcome != kFailed && race.outcome != kSilver) {
        return std::nullopt;
    }
    for (const SummaryRow& row : kSummaryRows) {
        if (row.mode == race.mode) {
            const Line* lines = race.outcome == kFailed ? row.failed : row.silver;
            return SummaryLines{lines[0](race, goals), lines[1](race, goals)};
        }
    }
    DebugWarning("Results: game mode %d has no summary lines\n", race.mode);
    return SummaryLines{};
}

// The result names what to hide, so the winner loses the loser mark and the loser the winner mark.
// Places 2 and 1 hide "p2_looser" and "p1_winner", which leaves player 2 as the winner.
HiddenMarks TwoPlayerHiddenMarks(int mode, const int places[2], int winningTeam) {
    if (mode == kGameModeTwoPlayerGangWar) {
        return winningTeam != kFirstPlayersGang ? HiddenMarks{kSecondLoser, kFirstWinner}
                                                : HiddenMarks{kFirstLoser, kSecondWinner};
    }
    if (places[kFirstPlayer] < places[kSecondPlayer]) {
        return {kFirstLoser, kSecondWinner};
    }
    if (places[kSecondPlayer] < places[kFirstPlayer]) {
        return {kSecondLoser, kFirstWinner};
    }
    return {kFirstLoser, kSecondLoser};
}

// Unlike the marks, this has to settle on one player even in a tie, and it decides the gang battle
// by tokens instead of the winning gang.
int TwoPlayerWinner(int mode, const int places[2], const int tokens[2]) {
    if (mode == kGameModeTwoPlayerGangWar) {
        return tokens[kFirstPlayer] > tokens[kSecondPlayer] ? kFirstPlayer : kSecondPlayer;
    }
    return places[kFirstPlayer] > places[kSecondPlayer] ? kSecondPlayer : kFirstPlayer;
}

// Laps 64 and 61 entering 60, 62, 65, 70, 75 show the steps: 64 takes position 2 and is the best;
// 61 then takes position 1, pushes 64 to position 3 and becomes the best. The table ends as 60,
// 61, 62, 64, 65 and the result is 2.
int EnterLaps(HighscoreTrack& table, const float* laps, int lapCount, const LapOwner& owner, NewEntries& own,
              NewEntries* other) {
    int entered = 0;
    for (int lap = 0; lap < lapCount; ++lap) {
        const float time = laps[lap];
        // Without this a lap of -1 would be below every real time and take the top of the table.
        if (!std::isfinite(time) || time <= 0.0f) {
            continue; // no time (-1), or none a rider can ride
        }
        const int position = PositionFor(table, time);
        if (position == HighscoreTrack::kEntries) {
            continue;
        }
        MakeRoom(table, position);
        MoveDown(own, position);
        if (other) {
            MoveDown(*other, position);
        }
        table.time[position] = time;
        // string::copy writes no terminator. Clearing the whole field first and copying at most
        // its size less one ends the name properly and removes what the former, perhaps longer,
        // name left.
        std::memset(table.name[position], 0, sizeof table.name[position]);
        owner.name.copy(table.name[position], sizeof table.name[position] - 1);
        table.bikeId[position] = owner.bike;
        table.characterId[position] = owner.character;
        table.date[position] = owner.date;
        // Has to follow MoveDown, which marks the opened position as not new.
        own.marker[position] = GameParameters::kNewLapEntry;
        if (!AnyNewAbove(own, position)) {
            own.best = position;
        }
        // Counts entries made, not entries kept: a later lap can push an earlier one out again.
        ++entered;
    }
    return entered;
}

// The lists stand in stage order, so raising the stage for an empty list lets the same loop go
// straight on to the next one. A stage outside the three lists gives no page and changes nothing.
std::optional<UnlockPage> NextUnlockPage(GameParameters& parameters) {
    const UnlockList lists[] = {
        {kTrackPages, parameters.unlockedTracks, &parameters.unlockedTrackCount, kTrackPageTitle, kTrackHeadline,
         kTrackSubheadline, &TrackPage},
        {kBikePages, parameters.jackUnlockedBikes, &parameters.jackUnlockedBikeCount, kBikePageTitle, kBikeHeadline,
         kBikeSubheadline, &BikePage},
        {kExtraPages, parameters.unlockedBikes, &parameters.unlockedBikeCount, kExtraPageTitle, kExtraHeadline,
         kExtraSubheadline, &ExtraPage},
    };
    for (const UnlockList& list : lists) {
        if (parameters.debriefingStage != list.stage) {
            continue;
        }
        int& count = *list.count;
        // Written back through the reference, so the stored count is capped too and count - 1
        // stays within the list size.
        count = std::min(count, GameParameters::kUnlockListSize);
        if (count <= 0) {
            count = 0;
            ++parameters.debriefingStage; // nothing of this list: the next one
            continue;
        }
        UnlockPage page;
        // Capped at the last dot, as it also indexes debriefingPageTitles.
        page.dot = std::min(parameters.debriefingPageCount, GameParameters::kDebriefingPages - 1);
        page.titleText = list.titleText;
        page.headlineText = list.headlineText;
        page.subheadlineText = list.subheadlineText;
        page.unlockName = list.describe(list.entries[count - 1], page);
        parameters.debriefingPageTitles[page.dot] = Text(list.titleText);
        // Two tracks and one bike, starting from page count 0, give dots 0, 0 and 1. The first
        // track leaves the page count at 0, the second raises it to 1 along with the stage.
        --count;
        if (count == 0) {
            ++parameters.debriefingStage;
            parameters.debriefingPageCount = page.dot + 1; // the next list lights the next dot
        } else {
            parameters.debriefingPageCount = page.dot; // the next entry of this list shares the dot
        }
        return page;
    }
    return std::nullopt;
}

} // namespace results

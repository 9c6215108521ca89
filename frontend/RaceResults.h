#pragma once
// What the race summary and the debriefing decide, apart from their screens: the two
// lines that say why a medal was missed or what gold needs, the winner and loser marks
// of a two-player summary, the laps that enter a best-lap table and the unlock pages of
// the debriefing. Texts come from the text tables by id; a value that would pick a text
// outside its rows gives an empty text and one warning.
#include "game/GameParameters.h"
#include "game/SaveData.h"

#include <optional>
#include <string>

class LevelSettings;

namespace results {

// The race outcomes (GameParameters' medal).
enum Outcome { kFailed = 0, kSilver = 1, kGold = 2 };

// The figures of a one-player race that the summary's lines name.
struct RaceRecord {
    int mode = 0;    // the game mode, 0 to 6
    int outcome = kFailed;
    int position = 1;     // the rider's place
    float bestLap = -1.0f; // the rider's best lap, seconds
    int jackLap = -1;      // the lap in which the rider took the target bike
    int enemyTokens = 0;   // the other gang's tokens
    int playerTokens = 0;  // the player's tokens; the checkpoints passed in survival
    int enemiesKilled = 0;
    bool targetEscaped = false; // jack bike: the target bike got away
};

// The summary's two lines ("%failure_text1%", "%failure_text2%").
struct SummaryLines {
    std::string first, second;
};
// The lines of a failed or silver race against the level's goals; none for gold (its
// screen says it all).
std::optional<SummaryLines> SummaryLinesFor(const RaceRecord& race, const LevelSettings& goals);

// A mission as the debriefing and the statistics name it: its circuit and time of day,
// then its game mode ("Harbour Ring Dusk - Gang War"). Empty for a level that is no
// mission's (1 to 24); the name alone for a mission whose mode has no name.
std::string MissionTitle(int level);

// "1st", "2nd" ... from the ordinal texts; empty (and a warning) for a place without one.
std::string OrdinalText(int position);

// The two marks a two-player summary hides, of "p1_winner", "p1_looser", "p2_winner",
// "p2_looser": in the race (mode 9) by the places (lower is better; a tie shows both as
// winners), in the gang battle (mode 8) by the winning gang (0: player 1's).
struct HiddenMarks {
    const char* first;
    const char* second;
};
HiddenMarks TwoPlayerHiddenMarks(int mode, const int places[2], int winningTeam);

// The two-player debriefing's winner: 0 or 1. The race by the lower place, a tie to
// player 1; the gang battle by the higher token count, a tie to player 2.
int TwoPlayerWinner(int mode, const int places[2], const int tokens[2]);

// A player's place in a best-lap table: the positions its laps took and the best.
using NewEntries = GameParameters::NewLapEntries;
// Who rides the laps that enter a table.
struct LapOwner {
    std::string name;
    int bike = 0;
    int character = 0;
    HighscoreDate date{};
};
// Enters the laps in order: a lap that is finite and above 0 takes the first position
// whose time is above it, the entries from there down move one place (the fifth drops
// out) and it is marked new. `other` (the other player's entries in the same table)
// moves down with the entries; its best falls to none when it drops out.
// The number of laps that entered.
int EnterLaps(HighscoreTrack& table, const float* laps, int lapCount, const LapOwner& owner, NewEntries& own,
              NewEntries* other = nullptr);

// One unlock page of the debriefing.
struct UnlockPage {
    int dot = 0;           // the page dot it lights (pages of one list share one)
    int titleText = 0;     // the dot's title
    int headlineText = 0;  // "%deb_headline%" and "%deb_subheadline%"
    int subheadlineText = 0;
    std::string image;       // the picture of the unlocked track or bike
    std::string unlockName;  // "%deb_unlockname%"
};
// The debriefing's walk over the three unlock lists (GameParameters' unlockedTracks,
// jackUnlockedBikes, unlockedBikes, each from its last entry): the next page,
// its entry consumed; none when the lists are spent (the stage is then the best laps').
std::optional<UnlockPage> NextUnlockPage(GameParameters& parameters);

} // namespace results

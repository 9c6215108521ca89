// After a race: the summary (why the medal was won or missed, what gold needs, the laps)
// and the debriefing, a page per unlocked track, bike and extra and one for a new best
// lap with its name entry, then the best-lap table; it writes the save and returns to
// the track selection, or after the last medal of the game to the credits. Two players
// get a winner page, a name entry per player with a new best lap and the table.
#include "frontend/BrisanMenuResults.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/StringUtil.h"
#include "frontend/RaceResults.h"
#include "frontend/SaveGamePC.h"
#include "frontend/menu/MenuImage.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "game/SystemTime.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

// constinit makes the compiler refuse a name that would need code at start-up, so a table in
// another source file can use these names in its own static initialisation whatever order the
// files are initialised in.
constinit const MessageName BrisanMenu::Results::kLoadHiPosImages{"LoadHiPosImages"};
constinit const MessageName BrisanMenu::Results::kLoadSummary{"LoadSummary"};
constinit const MessageName BrisanMenu::Results::kBackToSummary{"BackToSummary"};
constinit const MessageName BrisanMenu::Results::kLoadDebriefing{"LoadDebriefing"};
constinit const MessageName BrisanMenu::Results::kContinueDebriefing{"ContinueDebriefing"};
constinit const MessageName BrisanMenu::Results::kLoadMultiplayerDebriefing{"LoadMultiplayerDebriefing"};
constinit const MessageName BrisanMenu::Results::kContinueMultiplayerDebriefing{"ContinueMultiplayerDebriefing"};

namespace {
constexpr intptr_t kGoOn = 0;
constexpr bool kQuietSave = true;
// Two countings of the same two players run side by side. lapTimes, racePosition, bestLapTime,
// scores and newLapEntries are indexed 0 and 1, while bike, player_character and turn_player use 1
// and 2. Mixing them reads the other player's data or a wrong element without a compile error.
constexpr int kFirstPlayer = 0, kSecondPlayer = 1;           // player index
constexpr int kFirstPlayerSlot = 1, kSecondPlayerSlot = 2;   // per-player arrays, turn_player
constexpr int kTwoPlayers = 2;
constexpr int kEntries = HighscoreTrack::kEntries;
constexpr int kPages = GameParameters::kDebriefingPages;

// Screens.
constexpr const char* kGoldSummary = "ingame_mission_summary";
constexpr const char* kFailedSummary = "ingame_mission_failed_summary";
constexpr const char* kDebriefing = "debriefing";
constexpr const char* kTwoPlayerDebriefing = "debriefing_mp";
constexpr const char* kTwoPlayerDebriefingEnd = "debriefing_mp_end";
constexpr const char* kCredits = "credits";
constexpr const char* kTrackSelection = "track_selection";

// The summary's items.
constexpr int kLapRows = 5;
// Formats filled with the lap number, so lap 3 gives "lap3_time" and "lap3_head". LoadSummary's
// two-player branch walks this array and the next with one index up to 2, so both need to keep two
// entries.
constexpr const char* kLapRow[] = {"lap%d_time", "lap%d_head"};
constexpr const char* kSecondLapRow[] = {"lap%d_p2_time", "lap%d_p2_head"};
constexpr const char* kGangWon = "gangwon";
constexpr const char* kGangLost = "ganglost";
const std::initializer_list<const char*> kFailedHides = {"silver_img", "gold_img", "silver_txt", "gold_txt"};
const std::initializer_list<const char*> kSilverHides = {"gold_txt", "gold_img", "failed_txt"};
const std::initializer_list<const char*> kGoldHides = {"silver_txt", "silver_img"};
constexpr const char* kFirstLine = "%failure_text1%";
constexpr const char* kSecondLine = "%failure_text2%";

// The best-lap table's pictures.
constexpr const char* kPositionImage = "pos%dimg";
constexpr const char* kRiderPicture = "male_%d.tga";
constexpr const char* kNoRiderPicture = "blank_thumbnail.tga";
constexpr int kNoCharacter = -1;

// The debriefing's items and texts.
constexpr const char* kPageDot = "dot_icon_%d";
constexpr const char* kTwoPlayerPageDot = "dot_icon";
constexpr const char* kTwoPlayerPageText = "dot_text";
constexpr const char* kKeyboard = "keyboard";
constexpr const char* kKeyboardClumps[] = {"keyboardclump", "keyboardclump2", "keyboardclump3"};
constexpr const char* kNameEntryItems[] = {"subhead", "namefield"};
constexpr const char* kUnlockedImage = "unlocked_item_image";
constexpr const char* kTrackName = "trackname";
constexpr const char* kLeftBar = "leftbar";
constexpr const char* kContinue = "continue";
// Formats filled with a row number counted from 1: row 3 is made of the items "3", "name3" and
// "min3". Table positions count from 0, so a position needs 1 added before it is used here.
constexpr const char* kTableRows[] = {"%d", "name%d", "min%d"};
constexpr const char* kMedalItems[] = {"mission_text", "silver_text", "gold_text", "silver_img", "gold_img"};
// Item names looked up in the screen, so the spelling "looser" is part of the key and has to match
// the screen's own.
constexpr const char* kWinnerItems[] = {"winner_img",  "looser_img",  "winner_points", "looser_points",
                                        "winner_name", "looser_name", "winner_bike",   "looser_bike"};
constexpr const char* kWinnerImage = "winner_img";
constexpr const char* kLoserImage = "looser_img";
constexpr const char* kHeadline = "%deb_headline%";
constexpr const char* kSubheadline = "%deb_subheadline%";
constexpr const char* kUnlockName = "%deb_unlockname%";
constexpr int kBestLapPageTitle = 20730, kBestLapHeadline = 20712, kBestLapSubheadline = 20722;
constexpr int kFirstPlayerName = 20610, kSecondPlayerName = 20611;
constexpr const char* kLapTimeColour = "<color 255 96 0>";
constexpr const char* kColourEnd = "</color>";

// The one-player debriefing's stages: the first page, the three unlock lists, the best
// laps, the name entry, the table and the end.
enum Stage { kFirstPage = 0, kTrackPages = 1, kBestLaps = 4, kNameEntry = 5, kTable = 6, kEnd = 7 };
// The two-player debriefing's stages.
enum TwoPlayerStage {
    // Both debriefings keep their stage in the same debriefingStage, and both first stages are 0.
    // Each ending sets it back to 0, so the next debriefing of either kind starts at its first
    // page. A new stage numbering has to keep that.
    kWinnerPage = 0,
    kFirstPlayersLaps = 1,
    // A name stage is entered only when that player's laps reached the table. It runs on the call
    // after the keyboard page, to collect the name typed there.
    kFirstPlayersName = 2,
    kSecondPlayersLaps = 3,
    kSecondPlayersName = 4,
    kTwoPlayerTable = 5,
    kTwoPlayerEnd = 6,
};

// The map: eight locations of three entries each (1 to 24).
constexpr int kMissionsPerLocation = 3;
constexpr int kLastEntry = 24;
// Entries count from 1, hence the shift by one: entry 5 gives 5 - 4 % 3 = 4, and entry 24 gives 24
// - 23 % 3 = 22. Callers clamp the entry to 1 to 24 first.
int FirstEntryOfLocation(int entry) { return entry - (entry - 1) % kMissionsPerLocation; }

GameParameters* Parameters() { return GameParameters::Instance(); }
SaveData* Record() { return Parameters()->GetSaveData(true); }
std::string Text(int id) { return TextManager::Instance()->GetText(id); }
std::string Formatted(const char* format, int value) { return StringUtil::Format(format, value); }
std::string ProfileName() {
    const SaveProfile& profile = Record()->GetCurrentProfile();
    // strnlen stops at the end of the array, so a name that fills it without a terminator is still
    // read within bounds.
    return std::string(profile.name, strnlen(profile.name, sizeof profile.name));
}

// The best-lap table of a track; null (with a warning) for a track without one.
HighscoreTrack* TableOf(int track) {
    if (track < 0 || track >= SaveData::kHighscoreTracks) {
        DebugWarning("Debriefing: track %d has no best-lap table\n", track);
        return nullptr;
    }
    // The pointer leads into the save record itself, so laps and names put through it are part of
    // what a later save writes. Callers test for null before they use it.
    return &Record()->highscores[track];
}

Character* FirstRider() {
    BikerManager* manager = BikerManager::Instance();
    return manager->GetRiderCount() > 0 ? manager->GetCharacter(0) : nullptr;
}

// The race as the summary explains it: the rider's figures from player 1's rider (the
// race's hand-over fields without one).
results::RaceRecord RaceOfFirstPlayer() {
    const GameParameters* parameters = Parameters();
    results::RaceRecord race;
    race.mode = parameters->game_mode;
    race.outcome = parameters->medal;
    race.position = parameters->racePosition[kFirstPlayer];
    race.bestLap = parameters->bestLapTime[kFirstPlayer];
    race.jackLap = parameters->jackTargetLap;
    // A live rider's own figures replace the hand-over fields set just above; without a rider
    // those fields stay as the answer.
    if (const Character* rider = FirstRider()) {
        race.position = rider->racePosition;
        race.bestLap = rider->GetBestLapTime();
        race.jackLap = rider->jackLap;
    }
    // In a one-player race the second score belongs to the opposing side, so index 1 here is not a
    // second player.
    race.playerTokens = parameters->scores[kFirstPlayer];
    race.enemyTokens = parameters->scores[kSecondPlayer];
    race.enemiesKilled = parameters->enemiesKilled;
    race.targetEscaped = parameters->rabbitEscaped;
    return race;
}

// The laps a player rode (times of -1 for laps without one).
int RiddenLaps() { return std::clamp(Parameters()->laps, 0, GameParameters::kMaxLaps); }

// A player's laps into the table (the other player's entries move with it); its laps are
// spent then.
int EnterLapsOf(int player, HighscoreTrack& table, const std::string& name) {
    GameParameters* parameters = Parameters();
    const int slot = player == kFirstPlayer ? kFirstPlayerSlot : kSecondPlayerSlot;
    results::LapOwner owner;
    owner.name = name;
    owner.bike = parameters->bike[slot];
    owner.character = parameters->player_character[slot];
    SystemTime::Instance()->GetDate(owner.date.day, owner.date.month, owner.date.year);
    // Only the first lapCount elements are filled, and the same count goes to EnterLaps, so the
    // rest are never meant to be read.
    float laps[GameParameters::kMaxLaps];
    const int lapCount = RiddenLaps();
    for (int lap = 0; lap < lapCount; ++lap) {
        laps[lap] = parameters->lapTimes[lap][player];
        // Taking a lap also wipes it, so running this again for the same race finds -1 everywhere
        // and cannot enter a lap twice.
        parameters->lapTimes[lap][player] = -1.0f;
    }
    // Player 1's laps always go in first, so there are no other entries to move yet. Player 2's
    // laps can push player 1's rows down, and passing player 1's entries lets their positions
    // follow.
    GameParameters::NewLapEntries* other = player == kFirstPlayer ? nullptr : &parameters->newLapEntries[kFirstPlayer];
    const int entered = results::EnterLaps(table, laps, lapCount, owner, parameters->newLapEntries[player], other);
    if (entered > 0) {
        parameters->goto_hiscore = 1;
    }
    return entered;
}

// Renames only the rows marked as new for this player; the laps were entered earlier under a
// default name. It relies on the markers still matching the rows, so it has to run before
// ForgetNewEntries.
void NameNewEntries(int player, HighscoreTrack& table, const char* name) {
    const GameParameters::NewLapEntries& entries = Parameters()->newLapEntries[player];
    for (int p = 0; p < kEntries; ++p) {
        if (entries.marker[p] == GameParameters::kNewLapEntry) {
            // Clearing the whole field removes the tail of a longer old name. Since the copy stops
            // one byte short of the field, the last byte stays zero and the name is always
            // terminated, cut if it is too long.
            std::memset(table.name[p], 0, sizeof table.name[p]);
            std::strncpy(table.name[p], name, sizeof table.name[p] - 1);
        }
    }
}

bool HasNewPosition(int player) {
    // best is the position, counted from 0, of the player's best new lap. The kNoNewPosition value
    // means no lap made the table, and the debriefings then skip the name entry for that player.
    return Parameters()->newLapEntries[player].best != GameParameters::kNoNewPosition;
}

void ForgetNewEntries() {
    for (GameParameters::NewLapEntries& entries : Parameters()->newLapEntries) {
        entries = GameParameters::NewLapEntries{};
    }
}

void EmptyPageTitles() {
    for (std::string& title : Parameters()->debriefingPageTitles) {
        title.clear();
    }
}
} // namespace

// A short-lived helper that each command builds for itself. It owns neither the menu nor the
// screen, and the screen may be null, so methods that use it directly test it first. It should not
// be used after a switch of screen.
struct DebriefingScreen {
    BrisanMenu& menu;
    Menu* screen;

    void SetImage(const char* item, const std::string& texture) const {
        if (screen && screen->HasItem(item)) {
            // A missing item, or one that is not an image, is passed over silently, so a screen
            // without the picture still works.
            if (auto* image = dynamic_cast<MenuImage*>(screen->GetItem(item))) {
                image->SetTexture(texture);
            }
        }
    }
    void HideTableRows() const {
        for (int row = 1; row <= kEntries; ++row) {
            for (const char* item : kTableRows) {
                menu.HideItem(Formatted(item, row));
            }
        }
    }
    void ShowTable(std::initializer_list<int> bestPositions) const {
        menu.ShowItem(kTrackName);
        for (int row = 1; row <= kEntries; ++row) {
            for (const char* item : kTableRows) {
                menu.ShowItem(Formatted(item, row));
            }
        }
        // Marks the rows of the new best laps. A best of 2 marks "3", "name3" and "min3"; a player
        // without a new position is skipped, so the two-player table can pass both values
        // untested.
        for (int best : bestPositions) {
            if (best != GameParameters::kNoNewPosition) {
                for (const char* item : kTableRows) {
                    menu.SetItemAlter(Formatted(item, best + 1), true);
                }
            }
        }
    }
    void HideNameEntry() const {
        menu.DisableItem(kKeyboard);
        menu.HideItem(kKeyboard);
        for (const char* item : kKeyboardClumps) {
            menu.HideItem(item);
        }
        for (const char* item : kNameEntryItems) {
            menu.HideItem(item);
        }
    }
    // The keys reach the keyboard alone: the item selected before is deselected.
    void ShowNameEntry() const {
        // The continue item is disabled while the keyboard is up, so the page cannot be left
        // through it before the name is entered.
        menu.HideItem(kLeftBar);
        menu.DisableItem(kContinue);
        if (screen) {
            if (MenuItem* selected = screen->GetSelectedItem()) {
                selected->Deselect();
            }
        }
        menu.EnableItem(kKeyboard);
        menu.ShowItem(kKeyboard);
        menu.SelectItemByName(kKeyboard);
        for (const char* item : kKeyboardClumps) {
            menu.ShowItem(item);
        }
        for (const char* item : kNameEntryItems) {
            menu.ShowItem(item);
        }
    }
};

// [SECTION] The summary

intptr_t BrisanMenu::Results::LoadHiPosImages(BrisanMenu& menu, const MenuCommand&) {
    const HighscoreTrack* table = TableOf(Parameters()->track);
    if (!table) {
        return kGoOn;
    }
    const DebriefingScreen shown{menu, menu.screen.get()};
    for (int p = 0; p < kEntries; ++p) {
        const int character = table->characterId[p];
        const bool known = character >= 0 && character < GameMissions::kRiderModels;
        // An empty row holds -1 and gets the blank picture without a word; any other number
        // outside the riders gets the same picture but also a warning.
        if (!known && character != kNoCharacter) {
            DebugWarning("BrisanMenu: the best-lap table of track %d names rider %d\n", Parameters()->track,
                         character);
        }
        // Image items count from 0 and picture files from 1: rider 0 in the first row puts
        // "male_1.tga" on "pos0img".
        shown.SetImage(Formatted(kPositionImage, p).c_str(),
                       known ? Formatted(kRiderPicture, character + 1) : kNoRiderPicture);
    }
    return kGoOn;
}

intptr_t BrisanMenu::Results::LoadSummary(BrisanMenu& menu, const MenuCommand&) {
    const GameParameters* parameters = Parameters();
    const int laps = std::min(RiddenLaps(), kLapRows);
    if (parameters->player_count == kTwoPlayers) {
        // Here rows are only hidden, never shown. With 3 laps ridden, rows 0, 4 and 5 disappear
        // for both players and rows 1 to 3 are left as they are. Laps past the fifth have no row.
        for (int lap = 0; lap <= kLapRows; ++lap) {
            if (lap >= 1 && lap <= laps) {
                continue; // row 0 is no lap
            }
            for (int row = 0; row < 2; ++row) {
                menu.HideItem(Formatted(kLapRow[row], lap));
                menu.HideItem(Formatted(kSecondLapRow[row], lap));
            }
        }
        const results::HiddenMarks marks =
            results::TwoPlayerHiddenMarks(parameters->game_mode, parameters->racePosition, parameters->winningTeam);
        menu.HideItem(marks.first);
        menu.HideItem(marks.second);
        return kGoOn;
    }
    // One player works the other way round: every lap row and both gang results are hidden first,
    // then only the fitting ones are shown below.
    for (int lap = 0; lap <= kLapRows; ++lap) {
        for (const char* row : kLapRow) {
            menu.HideItem(Formatted(row, lap));
        }
    }
    menu.HideItem(kGangWon);
    menu.HideItem(kGangLost);
    const results::RaceRecord race = RaceOfFirstPlayer();
    // All three choices are lists of the same type, so the reference binds to the chosen list
    // without a copy. Any outcome other than failed or silver takes the gold list.
    const auto& hides = race.outcome == results::kFailed   ? kFailedHides
                        : race.outcome == results::kSilver ? kSilverHides
                                                           : kGoldHides;
    for (const char* item : hides) {
        menu.HideItem(item);
    }
    // Gold needs no reason; its lines are emptied, so a restarted race shows none of the last one's.
    const results::SummaryLines lines =
        results::SummaryLinesFor(race, *LevelSettings::Instance()).value_or(results::SummaryLines{});
    menu.SetTextVariable(kFirstLine, lines.first);
    menu.SetTextVariable(kSecondLine, lines.second);
    // A gang war shows its result instead of lap times. Returning here leaves the lap rows hidden
    // from the loop above, and silver counts as won just like gold.
    if (race.mode == kGameModeGangWar) {
        menu.ShowItem(race.outcome != results::kFailed ? kGangWon : kGangLost);
        return kGoOn;
    }
    for (int lap = 1; lap <= laps; ++lap) {
        for (const char* row : kLapRow) {
            menu.ShowItem(Formatted(row, lap));
        }
    }
    return kGoOn;
}

intptr_t BrisanMenu::Results::BackToSummary(BrisanMenu& menu, const MenuCommand&) {
    // Only gold has its own summary screen. Silver goes to the failed summary, where LoadSummary
    // hides the gold and failed items.
    menu.FadeTo(Parameters()->medal == results::kGold ? kGoldSummary : kFailedSummary);
    return kGoOn;
}

// [SECTION] The one-player debriefing

namespace {
void ClearDebriefingPage(BrisanMenu& menu, const DebriefingScreen& shown) {
    // Dots below the count belong to pages already shown and stay lit; with a count of 2, dots 0
    // and 1 are left alone and hiding starts at dot 2. The clamp keeps a stale count within the
    // dots.
    const int pageCount = std::clamp(Parameters()->debriefingPageCount, 0, kPages);
    for (int dot = pageCount; dot < kPages; ++dot) {
        menu.HideItem(Formatted(kPageDot, dot));
    }
    for (const char* item : kMedalItems) {
        menu.HideItem(item);
    }
    shown.HideNameEntry();
    menu.HideItem(kUnlockedImage);
    menu.HideItem(kTrackName);
    shown.HideTableRows();
    for (const char* variable : {kHeadline, kSubheadline, kUnlockName}) {
        menu.SetTextVariable(variable, "");
    }
}

// The next page dot lights with its title.
void LightPageDot(BrisanMenu& menu, int titleText) {
    GameParameters* parameters = Parameters();
    // The count is also the index of the next free dot: a count of 2 lights dot 2 and becomes 3.
    // When all dots are used, the last one is lit again and its title replaced, rather than
    // writing past the titles.
    const int dot = std::clamp(parameters->debriefingPageCount, 0, kPages - 1);
    menu.ShowItem(Formatted(kPageDot, dot));
    parameters->debriefingPageTitles[dot] = Text(titleText);
    parameters->debriefingPageCount = dot + 1;
}

// The end: the credits after the last medal the game gives (every track completed, then
// every track with gold), once each; the save written; back to the track selection.
void EndDebriefing(BrisanMenu& menu) {
    GameParameters* parameters = Parameters();
    SaveData* record = Record();
    SaveProfile& profile = record->GetCurrentProfile();
    parameters->debriefingStage = kFirstPage;
    EmptyPageTitles();
    ForgetNewEntries();
    // Both counts are compared with 24, the last map entry, so the credits need every entry of the
    // map.
    const bool allGold = record->CountGoldTracks() == kLastEntry;
    const bool allCompleted = record->CountCompletedTracks() == kLastEntry;
    bool credits = false;
    if (allGold && !profile.ftaGold) {
        // Gold on every track marks both credits as shown, so a player who reaches it before the
        // completed-tracks credits sees one run and not a second one at the next debriefing.
        profile.ftaGold = profile.ftaSilver = 1;
        credits = true;
    } else if (allCompleted && !profile.ftaSilver) {
        profile.ftaSilver = 1;
        credits = true;
    }
    // Written after the flags are set and the names entered, so the save holds both; writing
    // earlier would let the credits come again after a reload.
    SaveGamePC::Instance()->Write(kQuietSave);
    parameters->creditsAtEnd = credits;
    menu.SwitchTo(credits ? kCredits : kTrackSelection);
    menu.trackSelected = 0;
    // The map returns to the location's first entry: a race on entry 6 leads back to entry 4.
    parameters->track = FirstEntryOfLocation(std::clamp(parameters->track, 1, kLastEntry));
}
} // namespace

// Shows one page per call and keeps its place in debriefingStage between calls. Each stage either
// shows something and sets shownPage, or moves the stage on and lets the loop try the next. A
// stage that did neither would loop forever.
intptr_t BrisanMenu::Results::LoadDebriefing(BrisanMenu& menu, const MenuCommand&) {
    GameParameters* parameters = Parameters();
    const DebriefingScreen shown{menu, menu.screen.get()};
    ClearDebriefingPage(menu, shown);
    bool shownPage = false;
    while (!shownPage) {
        switch (parameters->debriefingStage) {
        case kFirstPage:
            // ClearDebriefingPage has already run with the count left from last time and may have
            // kept old dots, so all of them are hidden again once the count is 0.
            parameters->debriefingPageCount = 0;
            for (int dot = 0; dot < kPages; ++dot) {
                menu.HideItem(Formatted(kPageDot, dot));
            }
            EmptyPageTitles();
            ForgetNewEntries();
            parameters->debriefingStage = kTrackPages;
            break;
        case kBestLaps: {
            // The laps enter the table the rows show: that of the location's first entry.
            parameters->track = FirstEntryOfLocation(std::clamp(parameters->track, 1, kLastEntry));
            // The table is looked up after the track has moved to the location's first entry. The
            // later name and table stages read the same track, so they reach the same table.
            HighscoreTrack* table = TableOf(parameters->track);
            if (table) {
                // The laps go in under the profile's name at once; the name typed on the next page
                // replaces it in the table stage.
                EnterLapsOf(kFirstPlayer, *table, ProfileName());
            }
            parameters->ResetLapTimes(); // the laps of both players are spent
            if (!table || !HasNewPosition(kFirstPlayer)) {
                parameters->debriefingStage = kEnd;
                break;
            }
            LightPageDot(menu, kBestLapPageTitle);
            menu.SetTextVariable(kHeadline, Text(kBestLapHeadline));
            menu.SetTextVariable(kSubheadline, Text(kBestLapSubheadline));
            // best is a valid row here because the test above has left the case without a new
            // position.
            const float time = table->time[parameters->newLapEntries[kFirstPlayer].best];
            menu.SetTextVariable(kUnlockName, kLapTimeColour + FormatRaceTime(time) + kColourEnd);
            parameters->debriefingStage = kNameEntry;
            shownPage = true;
            break;
        }
        case kNameEntry:
            if (!HasNewPosition(kFirstPlayer)) {
                parameters->debriefingStage = kEnd;
                break;
            }
            // Slot 0 is filled with the profile's name as the starting text, and the table stage
            // reads the same slot back as the entered name.
            parameters->SetPlayerName(0, ProfileName().c_str());
            shown.ShowNameEntry();
            parameters->debriefingStage = kTable;
            shownPage = true;
            break;
        case kTable: {
            HighscoreTrack* table = TableOf(parameters->track);
            if (!table || !HasNewPosition(kFirstPlayer)) {
                parameters->debriefingStage = kEnd;
                break;
            }
            NameNewEntries(kFirstPlayer, *table, parameters->playerNames[0]);
            // Once the typed name is in the table, slot 0 returns to the profile's name, so the
            // entry does not carry over as the player's name.
            parameters->SetPlayerName(0, ProfileName().c_str());
            shown.ShowTable({parameters->newLapEntries[kFirstPlayer].best});
            parameters->debriefingStage = kEnd;
            shownPage = true;
            break;
        }
        default:
            if (parameters->debriefingStage > kFirstPage && parameters->debriefingStage < kBestLaps) {
                // Covers stages 1 to 3, the unlock lists. Nothing here changes the stage, so
                // NextUnlockPage has to move it on when a list is used up; a null result only
                // sends the loop round again.
                if (const auto page = results::NextUnlockPage(*parameters)) {
                    menu.ShowItem(Formatted(kPageDot, page->dot));
                    menu.SetTextVariable(kHeadline, Text(page->headlineText));
                    menu.SetTextVariable(kSubheadline, Text(page->subheadlineText));
                    menu.SetTextVariable(kUnlockName, page->unlockName);
                    shown.SetImage(kUnlockedImage, page->image);
                    menu.ShowItem(kUnlockedImage);
                    shownPage = true;
                }
                break;
            }
            // Reached at kEnd and for any stage outside the known range, so an unexpected value
            // ends the debriefing instead of looping.
            EndDebriefing(menu);
            shownPage = true;
            break;
        }
    }
    menu.UpdateTextVariables();
    return kGoOn;
}

intptr_t BrisanMenu::Results::ContinueDebriefing(BrisanMenu& menu, const MenuCommand&) {
    menu.FadeTo(kDebriefing);
    return kGoOn;
}

// [SECTION] The two-player debriefing

namespace {
void ClearTwoPlayerPage(BrisanMenu& menu, const DebriefingScreen& shown) {
    menu.HideItem(kTwoPlayerPageDot);
    menu.HideItem(kTwoPlayerPageText);
    for (const char* item : kWinnerItems) {
        menu.HideItem(item);
    }
    shown.HideNameEntry();
    menu.HideItem(kTrackName);
    shown.HideTableRows();
}

void ShowWinnerPage(BrisanMenu& menu, const DebriefingScreen& shown) {
    GameParameters* parameters = Parameters();
    const int tokens[2] = {parameters->scores[kFirstPlayer], parameters->scores[kSecondPlayer]};
    const int winner = results::TwoPlayerWinner(parameters->game_mode, parameters->racePosition, tokens);
    // The winner comes back as an index of 0 or 1 and is turned into slots: winner 1 means slot 2
    // holds the winning character and slot 1 the losing one.
    const int winnerSlot = winner == kFirstPlayer ? kFirstPlayerSlot : kSecondPlayerSlot;
    const int loserSlot = winner == kFirstPlayer ? kSecondPlayerSlot : kFirstPlayerSlot;
    shown.SetImage(kWinnerImage, Formatted(kRiderPicture, parameters->player_character[winnerSlot] + 1));
    shown.SetImage(kLoserImage, Formatted(kRiderPicture, parameters->player_character[loserSlot] + 1));
    for (const char* item : kWinnerItems) {
        menu.ShowItem(item);
    }
}

// The table both players' laps enter: that of the location's first entry.
HighscoreTrack* TwoPlayerTable() {
    // Works on a clamped copy of the track and, unlike the one-player debriefing, leaves the track
    // itself unchanged.
    return TableOf(FirstEntryOfLocation(std::clamp(Parameters()->track, 1, kLastEntry)));
}

void ShowTwoPlayerNameEntry(BrisanMenu& menu, const DebriefingScreen& shown, int nameText) {
    menu.ShowItem(kTwoPlayerPageDot);
    menu.ShowItem(kTwoPlayerPageText);
    // Both players type into name slot 0, one after the other, so the first name has to be stored
    // in the table before this runs for the second.
    Parameters()->SetPlayerName(0, Text(nameText).c_str());
    menu.UpdateTextVariables();
    shown.ShowNameEntry();
}
} // namespace

// Works like LoadDebriefing, one page per call. If only player 2 has a new lap, the stages run 0
// on the first call, 1 then 3 on the second, which shows the keyboard, 4 then 5 on the third,
// which shows the table, and 6 on the last.
intptr_t BrisanMenu::Results::LoadMultiplayerDebriefing(BrisanMenu& menu, const MenuCommand&) {
    GameParameters* parameters = Parameters();
    const DebriefingScreen shown{menu, menu.screen.get()};
    ClearTwoPlayerPage(menu, shown);
    bool shownPage = false;
    while (!shownPage) {
        // Fetched anew on every round because the winner stage sets the track. That stage does not
        // use the pointer, and the lap stages run on a later call with the new track.
        HighscoreTrack* table = TwoPlayerTable();
        switch (parameters->debriefingStage) {
        case kWinnerPage:
            parameters->debriefingPageCount = 0;
            parameters->turn_player = kFirstPlayerSlot;
            parameters->track = GameMissions::Instance()->GetMissionForTrack(parameters->activeTrack);
            ForgetNewEntries();
            ShowWinnerPage(menu, shown);
            parameters->debriefingStage = kFirstPlayersLaps;
            shownPage = true;
            break;
        case kFirstPlayersLaps:
            if (table) {
                EnterLapsOf(kFirstPlayer, *table, ProfileName());
            }
            // The stage is set for the case without a new lap and overridden below when a name is
            // needed, so a missing table also moves on.
            parameters->debriefingStage = kSecondPlayersLaps;
            if (table && HasNewPosition(kFirstPlayer)) {
                ShowTwoPlayerNameEntry(menu, shown, kFirstPlayerName);
                parameters->debriefingStage = kFirstPlayersName;
                shownPage = true;
            }
            break;
        case kFirstPlayersName:
            if (table) {
                // Shows nothing itself: it stores the name and the loop goes straight on to player
                // 2's laps, so player 1's rows are already named when player 2's laps may push
                // them down.
                NameNewEntries(kFirstPlayer, *table, parameters->playerNames[0]);
            }
            parameters->debriefingStage = kSecondPlayersLaps;
            break;
        case kSecondPlayersLaps:
            parameters->turn_player = kSecondPlayerSlot;
            if (table) {
                EnterLapsOf(kSecondPlayer, *table, Text(kSecondPlayerName));
            }
            parameters->debriefingStage = kTwoPlayerTable;
            if (table && HasNewPosition(kSecondPlayer)) {
                ShowTwoPlayerNameEntry(menu, shown, kSecondPlayerName);
                parameters->debriefingStage = kSecondPlayersName;
                shownPage = true;
            }
            break;
        case kSecondPlayersName:
            if (table) {
                NameNewEntries(kSecondPlayer, *table, parameters->playerNames[0]);
            }
            parameters->debriefingStage = kTwoPlayerTable;
            break;
        case kTwoPlayerTable:
            parameters->turn_player = kFirstPlayerSlot;
            // Without a new lap from either player the table page is skipped. turn_player is
            // already back on player 1 by then, whichever way this stage ends.
            if (!HasNewPosition(kFirstPlayer) && !HasNewPosition(kSecondPlayer)) {
                parameters->debriefingStage = kTwoPlayerEnd;
                break;
            }
            menu.ShowItem(kTwoPlayerPageDot);
            menu.ShowItem(kTwoPlayerPageText);
            shown.ShowTable({parameters->newLapEntries[kFirstPlayer].best, parameters->newLapEntries[kSecondPlayer].best});
            parameters->debriefingStage = kTwoPlayerEnd;
            shownPage = true;
            break;
        default:
            // The stage returns to 0 before the switch, so the next two-player race begins with
            // its winner page.
            parameters->debriefingStage = kWinnerPage;
            ForgetNewEntries();
            menu.SwitchTo(kTwoPlayerDebriefingEnd);
            shownPage = true;
            break;
        }
    }
    menu.UpdateTextVariables();
    return kGoOn;
}

intptr_t BrisanMenu::Results::ContinueMultiplayerDebriefing(BrisanMenu& menu, const MenuCommand&) {
    menu.FadeTo(kTwoPlayerDebriefing);
    return kGoOn;
}

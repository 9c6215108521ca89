// The mode rules that belong to one rider: the bandana and survival countdowns, the
// checkpoints of the checkpoint modes (gang-war points, survival's count, drop out's
// tally) with their sounds, popups and screen flashes, drop out's elimination, and
// the jack-bike messages about the target bike's distance. Update and
// UpdateRaceProgress call them; each does nothing outside its mode.
//
// Index: [SECTION] countdowns, [SECTION] checkpoints, [SECTION] drop out and jack bike
#include "riders/Character.h"

#include "core/Color.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/TextFormat.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "render/Hud.h"
#include "render/ScreenFlash.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMessageSeconds = 1.5f;
constexpr float kTimeUpSeconds = 5.0f;
constexpr int kMessagePriority = 9;
// Message ids for controller layout n lie n thousands above the base id: 3225 becomes 5225 for
// layout 2.
constexpr int kTextsPerLayout = 1000;
constexpr float kBlinkBelow = 10.0f;
constexpr float kFastBlinkBelow = 2.0f;
constexpr float kFastBlinkFactor = 4.0f;
// A checkpointTimer above this has no time set yet; the survival countdown neither runs nor shows
// such a value.
constexpr float kUnsetTimer = 1e10f;
constexpr float kTimerBeforeTheStart = 1e14f;
constexpr float kFirstLapMiddleFrom = 0.4f;
constexpr float kFirstLapMiddleTo = 0.8f;
// Far beyond any progress a race reaches, so a halfSplit set to this keeps the last-place message
// from showing again.
constexpr float kNoHalfSplit = 1e6f;
constexpr float kFlashSeconds = 0.4f;
constexpr float kGangWarPointDelay = 0.5f;
// The near message has two limits: it is used up below 100 and armed again only beyond 300, so a
// distance hovering around 100 does not repeat it.
constexpr float kNearClearDistance = 300.0f;
constexpr float kNearDistance = 100.0f;
constexpr float kNearMessageDistance = 80.0f;
constexpr float kFarClearMargin = 60.0f;
constexpr float kFarMargin = 50.0f;
constexpr float kVeryFarMargin = 100.0f;
// Once the survival time is out the player's controller brakes the bike down to this
// speed (km/h, as HumanBikeController's time-up brake); there the player's survival ends.
constexpr float kSurvivalRestSpeed = 3.0f;

constexpr Color kPointFlash = Color::FromRGBA(1.0f, 0.8f, 0.8f, 0.6f);
constexpr Color kNeutralFlash = Color::FromRGBA(0.7f, 0.7f, 1.0f, 0.4f);

constexpr int kTextGangWarPoint = 3204;
constexpr int kTextRivalPointOnePlayer = 3205;
constexpr int kTextRivalPointTwoPlayers = 3246;
constexpr int kTextBandanaTenSeconds = 3225;
constexpr int kTextDroppedOut = 3233;
constexpr int kTextLastRider = 3234;
constexpr int kTextTimeUp = 3236;
constexpr int kTextTargetClose = 3241;
constexpr int kTextTargetGettingAway = 3242;
constexpr int kTextTargetAlmostGone = 3243;

const char* const kBeep = "bandana countdown beep";
const char* const kPlayerPoint = "player gangwar point";
const char* const kRivalPoint = "AI gangwar point";
const char* const kNeutralCheckpoint = "player neutral checkpoint";

// Player 0 has its own layout; any other id reads the second one.
int LayoutOf(int player) {
    const GameParameters* parameters = GameParameters::Instance();
    return player == 0 ? parameters->controller_layout : parameters->controller_layout_2;
}

std::string Text(int id) { return TextManager::Instance()->GetText(id); }

void Popup(int player, const std::string& text, float seconds = kMessageSeconds) {
    Hud::Instance()->ShowPopupMessage(player, text, seconds, true, kMessagePriority, true);
}

bool IsOnePlayerGame() { return GameParameters::Instance()->player_count != 2; }
bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }
bool IsCheckpointMode() {
    const int mode = GameParameters::Instance()->game_mode;
    return mode == kGameModeDropOut || mode == kGameModeSurvival || IsGangWar();
}

int Splits() {
    const GameParameters* parameters = GameParameters::Instance();
    // At least 1, because PassCheckpoint divides by this count.
    return std::max(TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints, 1);
}

int WholeSeconds(float timer) { return TruncateToInt(timer); }

} // namespace

// [SECTION] countdowns

std::string Character::CountdownText(float timer, bool bandana, bool* blinking) {
    // The sign is dropped, so time past zero is shown counting up, and without the bandana flag it
    // does not blink.
    const std::string time = Hud::FormatTime(std::fabs(timer), true);
    const bool blink = timer < kBlinkBelow && (bandana || timer >= 0.0f);
    if (blinking) {
        *blinking = blink;
    }
    if (!blink) {
        return time;
    }
    const float x = timer < kFastBlinkBelow ? timer * kFastBlinkFactor : timer;
    // Red stays at 255 while green and blue follow the fraction of the second, from 155 up to
    // nearly 255. At 9.5 the fraction 0.5 gives 205; the text fades from near white to light red,
    // then jumps back each second. Below 2 the timer is multiplied by 4 first, so 1.125 becomes
    // 4.5, also 205, and the fade runs four times a second.
    const int c = TruncateToInt((x - std::trunc(x)) * 100.0f + 155.0f);
    return "<color 255 " + std::to_string(c) + " " + std::to_string(c) + ">" + time + "</color>";
}

void Character::UpdateBandanaCountdown(float dt) {
    if (!IsGangWar() || !IsHuman()) {
        return;
    }
    Hud* hud = Hud::Instance();
    if (!HasTeamBandana()) {
        // -1 takes the counter down, so it does not linger after the bandana is lost.
        hud->SetFatalCounter(id, -1);
        return;
    }
    // The value before this step is kept to detect a crossed second. Going from 5.01 to 4.99
    // changes 5 to 4 and beeps once; the ten-second popup also needs the old value to be 10 or
    // more, so it shows on the crossing only.
    const float before = checkpointTimer;
    if (state != CHAR_STATE_NONE) {
        checkpointTimer = std::max(0.0f, checkpointTimer - dt);
    }
    bool blinking = false;
    hud->SetMissionInfoTime(id, CountdownText(checkpointTimer, true, &blinking));
    hud->SetFatalCounter(id, blinking && IsOnePlayerGame() ? WholeSeconds(checkpointTimer) : -1);
    if (checkpointTimer < kBlinkBelow && WholeSeconds(before) != WholeSeconds(checkpointTimer)) {
        if (before >= kBlinkBelow) {
            Popup(id, Text(kTextBandanaTenSeconds + kTextsPerLayout * LayoutOf(id)));
        }
        PlaySound(kBeep, &position, 1.0f);
    }
}

void Character::UpdateSurvivalCountdown(float dt) {
    if (GameParameters::Instance()->game_mode != kGameModeSurvival || !IsHuman()) {
        return;
    }
    const float before = checkpointTimer;
    if (state != CHAR_STATE_NONE) {
        // An unset timer is first given to UpdateCheckpointTimer; time is taken off only if it
        // then holds a real value.
        if (checkpointTimer > kUnsetTimer) {
            UpdateCheckpointTimer(1);
        }
        if (checkpointTimer <= kUnsetTimer) {
            // Unlike the bandana timer this one is not held at 0. It runs on below zero while the
            // bike rolls to rest, and the test against the old value shows the time-up popup only
            // on the step that crosses zero.
            checkpointTimer -= dt;
            if (before > 0.0f && checkpointTimer <= 0.0f) {
                Popup(id, Text(kTextTimeUp), kTimeUpSeconds);
            }
        }
    }
    // Copied after the step, so survivalTime holds the same value that UpdateSurvivalEnd judges
    // next.
    survivalTime = checkpointTimer;
    UpdateSurvivalEnd();
    Hud* hud = Hud::Instance();
    const bool unset = checkpointTimer > kUnsetTimer;
    const bool blinking = !unset && checkpointTimer > 0.0f && checkpointTimer < kBlinkBelow;
    std::string text = Hud::FormatTime(unset ? 0.0f : std::fabs(checkpointTimer), true);
    if (blinking) {
        text = CountdownText(checkpointTimer, false, nullptr);
    }
    hud->SetMissionInfoTime(id, text);
    hud->SetFatalCounter(id, blinking ? WholeSeconds(checkpointTimer) : -1);
    if (checkpointTimer >= 0.0f && checkpointTimer < kBlinkBelow &&
        WholeSeconds(before) != WholeSeconds(checkpointTimer)) {
        PlaySound(kBeep, &position, 1.0f);
        if (before >= kBlinkBelow) {
            Popup(id, Text(kTextBandanaTenSeconds));
        }
    }
}

// Needs both the time to be out and the bike to be slow, and a rider without a bike counts as at
// rest. Until then a rolling player can still reach a checkpoint, which takes down the time-up
// popup and updates the timer. The flag is only set here, not cleared.
void Character::UpdateSurvivalEnd() {
    const bool timeOut = checkpointTimer <= 0.0f;
    const bool atRest = !bike || bike->GetSpeed() <= kSurvivalRestSpeed;
    if (timeOut && atRest && state != CHAR_STATE_NONE) {
        survivalEnded = true;
    }
}

// [SECTION] checkpoints

void Character::UpdateCheckpoints() {
    if (!IsCheckpointMode()) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    // The flag is shared by all riders: once one of the first two riders, if human, is seen
    // between 0.4 and 0.8 of a lap, this start-up step ends for everyone. The upper limit keeps a
    // lap fraction close to 1 from counting.
    if (!parameters->humanPassedFirstLapMiddle) {
        if (checkpointTimer > kTimerBeforeTheStart) {
            UpdateCheckpointTimer(0);
        }
        if (IsHuman() && id < 2 && race.lapFraction > kFirstLapMiddleFrom &&
            race.lapFraction < kFirstLapMiddleTo) {
            parameters->humanPassedFirstLapMiddle = true;
        }
    }
    if (race.GetProgress() > nextCheckpoint && !parameters->raceOver) {
        PassCheckpoint();
    }
}

void Character::PassCheckpoint() {
    const int mode = GameParameters::Instance()->game_mode;
    const int n = Splits();
    // k is the number of checkpoints covered by the progress so far. With 4 splits and progress
    // 1.3, k is 5 and the next checkpoint lies at 6 / 4 = 1.5. Since it is worked out from
    // progress, a jump over several checkpoints counts as one pass and the next one is still
    // ahead.
    const int k = TruncateToInt(static_cast<float>(n) * race.GetProgress());
    // Claimed before the mode checks, so a bandana holder raises the shared best even on its first
    // checkpoint, which scores nothing.
    const bool score = ClaimGangWarCheckpoint(k);
    ++checkpointsPassed;
    nextCheckpoint = static_cast<float>(k + 1) / static_cast<float>(n);
    const bool first = checkpointsPassed == 1;
    if (mode == kGameModeDropOut) {
        ++dropOutCheckpoints;
        ShowNeutralCheckpoint(first);
        return;
    }
    if (mode == kGameModeSurvival) {
        PassSurvivalCheckpoint(first);
        return;
    }
    // In gang war a rider's first checkpoint has no effect beyond the claim and the count, and
    // riders other than 0 and 1 neither score nor get feedback.
    if (!IsGangWar() || checkpointsPassed < 2 || id > 1) {
        return;
    }
    if (!score) {
        ShowNeutralCheckpoint(first);
        return;
    }
    ScoreGangWarPoint();
}

// The best checkpoint is kept in BikerManager and so compared across all riders. It rises only for
// a bandana holder; a rider without one leaves it alone, so that checkpoint can still be claimed
// later. A repeat at the same number returns true without changing it.
bool Character::ClaimGangWarCheckpoint(int checkpoint) {
    // The team with the bandana scores a checkpoint no one reached before; a human may
    // score the furthest one again when the settings allow.
    int& best = BikerManager::Instance()->bestGangWarCheckpoint;
    if (checkpoint > best && HasTeamBandana()) {
        best = checkpoint;
        return true;
    }
    return IsHuman() && checkpoint == best && HasTeamBandana() &&
           GameSettings2::Instance()->humansCanScoreTwiceOnSameCheckPoint;
}

void Character::ShowNeutralCheckpoint(bool first) {
    // A player hears and sees the checkpoint, except its first.
    if (IsHuman() && !first) {
        PlaySound(kNeutralCheckpoint, &position, 1.0f);
        ScreenFlash::Instance()->Flash(id, kNeutralFlash, kFlashSeconds, position.x, position.y, position.z);
    }
}

void Character::PassSurvivalCheckpoint(bool first) {
    ++dropOutCheckpoints;
    if (!IsHuman())
        return;
    // The first checkpoint is not scored, so the third one gives a score of 2.
    GameParameters::Instance()->scores[0] = dropOutCheckpoints - 1;
    if (first)
        return;
    Hud::Instance()->ClearPopupMessage(id, Text(kTextTimeUp));
    PlaySound(kNeutralCheckpoint, &position, 1.0f);
    ScreenFlash::Instance()->Flash(id, kNeutralFlash, kFlashSeconds, position.x, position.y, position.z);
    UpdateCheckpointTimer(0);
}

void Character::ScoreGangWarPoint() {
    GameParameters* parameters = GameParameters::Instance();
    const int mode = parameters->game_mode;
    const int side = team == 1 ? 1 : 0;
    ++parameters->scores[side];
    parameters->scoreStreaks[side] = 0;
    // The voice is left out for the point that reaches the target: with totalTokens at 5, points 1
    // to 4 are voiced and the fifth is not.
    if ((mode == kGameModeGangWar || mode == kGameModeTwoPlayerGangWar) &&
        parameters->scores[side] < LevelSettings::Instance()->totalTokens) {
        PlayVoice("gangwar_point", kGangWarPointDelay);
    }
    const int layout = LayoutOf(id);
    if (IsHuman()) {
        Popup(id, Text(kTextGangWarPoint + kTextsPerLayout * layout));
        PlaySound(kPlayerPoint, &position, 1.0f);
        ScreenFlash::Instance()->Flash(id, kPointFlash, kFlashSeconds, position.x, position.y, position.z);
    }
    // Flipping the lowest bit pairs rider 0 with rider 1, the only ids PassCheckpoint lets
    // through.
    const int rivalId = id ^ 1;
    Character* rival = BikerManager::Instance()->GetCharacter(rivalId);
    if (rival && rival->IsHuman()) {
        const int text = IsOnePlayerGame() ? kTextRivalPointOnePlayer : kTextRivalPointTwoPlayers;
        Popup(rivalId, Text(text + kTextsPerLayout * layout));
        PlaySound(kRivalPoint, &rival->position, 1.0f);
    }
    UpdateCheckpointTimer(0);
}

// [SECTION] drop out and jack bike

void Character::UpdateDropOut() {
    if (GameParameters::Instance()->game_mode != kGameModeDropOut) {
        return;
    }
    BikerManager* manager = BikerManager::Instance();
    const int active = manager->GetActiveRiderCount();
    int ahead = 0;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* other = manager->GetCharacter(i);
        if (other && other != this && !other->IsInactive() &&
            other->dropOutCheckpoints > dropOutCheckpoints) {
            ++ahead;
        }
    }
    // True when every other active rider has more checkpoints. With four active riders at 3, 3, 3
    // and 2, the last counts 3 ahead and goes; at 3, 3, 2 and 2 each of the trailing pair counts
    // only 2, so neither does. At least one checkpoint is needed.
    if (active == ahead + 1 && dropOutCheckpoints >= 1) {
        if (IsHuman()) {
            droppedOut = true;
        } else if (!requestedInactive) {
            // Set before the popup so that an AI rider announces its exit once, although this test
            // may hold again on later updates.
            requestedInactive = true;
            Popup(0, FormatText(Text(kTextDroppedOut), {TextArgument(active)}));
        }
    }
    if (!IsHuman()) {
        return;
    }
    const bool last = racePosition == active;
    if (last && race.GetProgress() > race.halfSplit &&
        LevelSettings::Instance()->silverRemainingNum < active) {
        Popup(id, Text(kTextLastRider));
        race.halfSplit = kNoHalfSplit;
    }
    // Sent on each update, so the blinking stops as soon as the player is no longer last.
    Hud::Instance()->SetPositionBlink(id, last);
}

// Returns the text to show, or 0, and updates the flags that keep each message from repeating.
// With maxDistance 500, "getting away" comes above 400 and is not armed again here, while "almost
// gone" comes between 450 and 500 and is armed again below 440. The far messages wait for the
// start, and a later block's text replaces an earlier one.
int Character::StepJackBikeMessages(bool flags[kJackBikeFlags], float d, float maxDistance,
                                    bool beforeStart) {
    int text = 0;
    if (flags[kJackBikeNear]) {
        flags[kJackBikeNear] = d <= kNearClearDistance;
    } else if (d < kNearDistance) {
        // A target first met at 80 or closer uses up the near message silently; only a distance
        // between 80 and 100 shows it.
        text = d > kNearMessageDistance ? kTextTargetClose : 0;
        flags[kJackBikeNear] = true;
    }
    if (flags[kJackBikeFar]) {
        flags[kJackBikeFar] = d >= maxDistance - kFarClearMargin;
    } else if (!beforeStart && d > maxDistance - kFarMargin && d < maxDistance) {
        text = kTextTargetAlmostGone;
        // Marking the milder message as shown too keeps the next block from replacing this text in
        // the same call.
        flags[kJackBikeFar] = flags[kJackBikeVeryFar] = true;
    }
    if (!flags[kJackBikeVeryFar] && !beforeStart && d > maxDistance - kVeryFarMargin) {
        text = kTextTargetGettingAway;
        flags[kJackBikeVeryFar] = true;
    }
    return text;
}

void Character::UpdateJackBikeMessages() {
    if (GameParameters::Instance()->game_mode != kGameModeJackBike || !IsHuman()) {
        return;
    }
    BikerManager* manager = BikerManager::Instance();
    // Rider 1 is the target in this mode, so that rider gets no messages about itself.
    const Character* target = manager->GetCharacter(1);
    if (!target || target == this) {
        return;
    }
    const float d = manager->GetDistance(target, this);
    const int text = StepJackBikeMessages(
        jackBikeMessagesShown, d, LevelSettings::Instance()->rabbitMaxDistance, state == CHAR_STATE_NONE);
    if (text) {
        Popup(id, Text(text));
    }
}

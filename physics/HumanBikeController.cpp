/*
 * Turns one player's input into the bike's driver input each frame and queues the rider's
 * commands. Update runs its numbered steps in a fixed order: the throttle a and the brake b are
 * read once, later steps may override them, and the result is written to bike.driverInput. Slides,
 * jumps, boosts and wrong-way riding keep their state between frames, partly here and partly in
 * the bike, so a slide begun at the end of one frame bends the steering of the next. Without a
 * rider on a bike Update does nothing.
 */
#include "physics/HumanBikeController.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/MathUtil.h"
#include "core/MessageListener.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "core/TextFormat.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"
#include "render/Hud.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>

namespace {

// A brake value above this cuts the player's throttle to 0.
constexpr float kBrakeOverridesAccelerator = 0.3f;
constexpr float kFullThrottle = 0.75f;
constexpr float kSqueakBrake = 0.5f;
constexpr float kSqueakDelay = 0.2f;
constexpr float kDuckSpeed = 100.0f;
// A leanOver beyond this is no real angle: it marks that no fall is under way.
constexpr float kLeanOverOff = 3.14f;
constexpr float kLeanOverStart = 0.1f;
constexpr float kLeanOverMax = 1.57f;
// This is 3.14 / 3, a lean of about 60 degrees.
constexpr float kLeanOverScrape = 1.0466667f;
constexpr float kJackBoostCheckTime = 2.0f;
constexpr float kJackBoostMinProgress = 5.0f; // metres per check
constexpr float kLookNear = 4.0f;
constexpr float kLookRange = 15.0f;
// The cosine of 135 degrees: the bike must point well back along the track, not just across it, to
// count as facing the wrong way.
constexpr float kWrongWayFacing = -0.70710677f;
constexpr float kWrongWayTime = 5.0f;
constexpr float kJumpMinAlive = 3.0f;
constexpr float kJumpRay = 100.0f;
// The ray that finds the ground under a jump.
const Vector3 kJumpDown(0.0f, -kJumpRay, 0.0f);
// The jump pop-ups' seconds on screen and their priority.
constexpr float kJumpPopupTime = 1.5f;
constexpr int kJumpPopupPriority = 9;
constexpr float kJumpHeightRange = 50.0f;
constexpr float kJumpTakeOff = 0.5f;
constexpr float kJumpHeightOnly = 5.0f;
constexpr float kJumpMinHeight = 1.0f;
constexpr float kFeetPerMetre = 3.28084f;
constexpr float kLeanToSteering = 2.864789f;
constexpr float kDriverInputTuning[2] = {0.13f, 1.45f};

// The loaded text tables; a number they lack gives "" (the pop-up shows its argument alone).
std::string TableTexts(int id) {
    TextManager* texts = TextManager::Instance();
    return texts->HasText(id) ? texts->GetText(id) : std::string();
}
// Shared by all controllers and never null, since SetTextSource puts TableTexts back when given
// null; PopupText therefore calls it unchecked.
HumanBikeController::TextSource textSource = TableTexts;

// Only a full 1.0 is a press; a partly pulled trigger is not.
bool Pressed(float value) { return value == 1.0f; }

float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

SaveData* Profile() { return GameParameters::Instance()->GetSaveData(true); }

bool OnePlayer() { return GameParameters::Instance()->player_count < 2; }

// A rider without a listener gets no message. The callers here pass the address of a local
// variable, so data is valid only until they return.
void SendToRider(BikeRider* rider, const MessageName& message, void* data) {
    MessageServer* server = MessageServer::Instance();
    if (rider && rider->GetListener())
        server->SendMessageTo(rider->GetListener(), message.Id(), data);
}

} // namespace

void HumanBikeController::SetTextSource(TextSource source) { textSource = source ? source : TableTexts; }

std::string HumanBikeController::PopupText(int id, const std::string& argument) {
    const std::string text = textSource(id);
    if (text.empty())
        return argument;
    return FormatTextWithString(text.c_str(), argument.c_str());
}

// A height of 3 metres reads "+3.0m" in metric and "+9.8 ft" otherwise (3 x 3.28084 = 9.84); a
// length has no plus sign.
std::string HumanBikeController::JumpText(float metres, bool height, bool metric) {
    if (metric)
        return StringUtil::Format(height ? "+%.1fm" : "%.1fm", static_cast<double>(metres));
    return StringUtil::Format(height ? "+%.1f ft" : "%.1f ft", static_cast<double>(metres * kFeetPerMetre));
}

HumanBikeController::HumanBikeController() {
    computerControlled = 0;
    ResetSprings();
}

// The class name is spelled out because a destructor can't reach an override in a derived class;
// the call stops voices that would otherwise outlive their controller.
HumanBikeController::~HumanBikeController() { HumanBikeController::Detach(); }

bool HumanBikeController::Attach() {
    lookAtTimer = 0.0f;
    autoSpawnCount = 0;
    // The rider's number is added in seconds, so riders attached together do not spawn together:
    // with a setting of 10, rider 0 waits 10 s and rider 3 waits 13 s.
    autoSpawnTimer =
        static_cast<float>(rider ? rider->GetId() : 0) + GameSettings::Instance()->timeBeforeAutoSpawn;
    return true;
}

bool HumanBikeController::Detach() {
    StopVoice(brakeSqueak);
    StopVoice(wheelieNitro);
    return true;
}

// Empties the caller's handle as well, so a second call is harmless and the code that starts the
// voice sees that it has to create a new one.
void HumanBikeController::StopVoice(AudioVoiceHandle& voice) {
    if (!voice)
        return;
    voice->Stop();
    RwAudio::Instance()->DestroyVoice(voice);
    voice = AudioVoiceHandle();
}

// The same number picks the input device, the HUD half and the controller layout. With one player
// it is 0 whatever number the rider has.
int HumanBikeController::GetPlayerIndex() const {
    if (!rider || OnePlayer())
        return 0;
    return rider->GetId();
}

// Callers add 1000 times this to a text number to get the wording for the layout: text 40 with
// layout 2 becomes 2040.
int HumanBikeController::Layout() const {
    const GameParameters* parameters = GameParameters::Instance();
    return GetPlayerIndex() == 1 ? parameters->controller_layout_2 : parameters->controller_layout;
}

float HumanBikeController::Action(int action) const {
    return InputController::Instance()->GetValue(action, GetPlayerIndex());
}

void HumanBikeController::ShowPopup(int textId, const std::string& argument, float duration, int priority) {
    Hud::Instance()->ShowPopupMessage(GetPlayerIndex(), PopupText(textId, argument), duration, false,
                                      priority);
}

// [1] automatic duck after a long full throttle.
void HumanBikeController::UpdateDriveModifier(Bike& bike) {
    // Step 9 of Update stores driveModifier after this step has run, so the duck input used here
    // is the one from the frame before.
    float m = driveModifier;
    const float t0 = bike.vehicleReadings.autoDuckStartTime, t1 = bike.vehicleReadings.autoDuckEndTime;
    if (t0 < fullThrottleTime) {
        // Rises from 0 to 1 between the two times: with a start of 3 s and an end of 5 s, 4 s of
        // full throttle gives (4 - 3) / (5 - 3) = 0.5. An end that is not after the start gives 1
        // at once and avoids a division by zero.
        const float r = t1 > t0 ? std::min((fullThrottleTime - t0) / (t1 - t0), 1.0f) : 1.0f;
        // The larger value wins, so the automatic duck never weakens the player's own.
        m = std::max(m, r);
    }
    bike.driverInput.duck = std::clamp(m, 0.0f, 1.0f);
    bike.driverInput.brakeModifiers = bike.handling.stoppie;
}

// [2] two automatic team spawns while riding.
void HumanBikeController::UpdateAutoSpawn(float dt) {
    if (rider->GetState() != CHAR_STATE_RIDING)
        return;
    // The wait runs only while riding; any other state pauses it without resetting it.
    autoSpawnTimer -= dt;
    if (autoSpawnTimer >= 0.0f)
        return;
    autoSpawnTimer = GameSettings::Instance()->timeBetweenAutoSpawn;
    if (autoSpawnCount < 2) {
        ++autoSpawnCount;
        PushCommand({kCommandSpawnTeamMember, 0.0f, 0});
    }
}

// [3] the woozy recovery bar.
void HumanBikeController::UpdateWoosyRecovery(float dt) {
    Hud* hud = Hud::Instance();
    const int player = GetPlayerIndex();
    const CharState state = rider->GetState();
    // Riding again or crashing ends the struggle and clears the bar. The remaining states except
    // woozy return further down and leave it untouched.
    if (state == CHAR_STATE_RIDING || state == CHAR_STATE_CRASHED) {
        woosyBar = 0.0f;
        woosyTime = 0.0f;
        // -999 lies far outside the bar's range of -1 to 1 and is sent whenever there is no value
        // to show.
        hud->SetWoosyBar(player, -999.0f);
        hud->SetWoosyBarBlink(player, false);
        return;
    }
    if (state != CHAR_STATE_WOOSY)
        return;
    const GameSettings* settings = GameSettings::Instance();
    const bool victim = rider->IsJackVictim();
    if (woosyBar < 1.0f) {
        // The bar sinks faster the longer the struggle lasts, because woosyTime is a factor: with
        // a decrease speed of 0.5 it loses nothing at the start and 1 per second after 2 s. Each
        // press has to outweigh that.
        woosyBar -= dt * settings->recoveryDecreaseSpeed * woosyTime;
        woosyTime += dt;
        // A jack victim's presses do not count, so its bar only sinks. With two players a press is
        // scaled by its own setting.
        if (!victim && Pressed(Action(kActionAcceleratePressed)))
            woosyBar += settings->recoveryAdd * (OnePlayer() ? 1.0f : settings->woozyRecoveryHitMultiply);
        woosyBar = std::max(woosyBar, -1.0f);
        if (!victim) {
            hud->SetWoosyBar(player, woosyBar);
        } else {
            ShowPopup(kTextJackVictim, std::string(), 0.5f, 3);
            hud->SetWoosyBar(player, -999.0f);
            hud->SetWoosyBarBlink(player, true);
        }
    }
    if (woosyBar >= 1.0f) {
        rider->SetStamina(1.0f);
        hud->SetWoosyBar(player, -999.0f);
        hud->SetWoosyBarBlink(player, false);
        woosyBar = 0.0f;
        woosyTime = 0.0f;
    } else if (woosyBar <= -1.0f) {
        // The fall is marked before the crash message goes out, so whoever handles the message
        // already finds it set.
        rider->SetFellFromWoosy(true);
        int severity = 0;
        SendToRider(rider, messages::kBikeCrash, &severity);
    }
}

// [4] steering towards the input, without overshoot.
float HumanBikeController::UpdateSteering(Bike& bike, float dt) {
    float s = rider->GetState() == CHAR_STATE_NONE ? 0.0f : Action(kActionSteer);
    // Kept before stoppie and slide change s, because the slide steps must judge what the player
    // really does with the stick.
    rawSteering = s;
    if (bike.handling.stoppie) {
        s = 0.0f;
        steering = 0.0f;
    }
    if (bike.handling.sliding && bike.handling.slideKind == 0) {
        const float keep = bike.tuning.steeringWhileSlidingFactor;
        // In a brake slide the input is mixed with the slide's direction. With a factor of 0.3,
        // full steering of -1 against a slide of 1 gives -0.3 + 0.7 = 0.4, so the bike still turns
        // into the slide.
        s = std::clamp(s * keep + (1.0f - keep) * bike.handling.slideInput, -1.0f, 1.0f);
    }
    const float previous = steering;
    float c = steering;
    // Closes a share of the gap each frame, at one speed while steering and another while
    // returning to the centre.
    c += (s != 0.0f ? bike.GetSteeringSpeed() : bike.GetSteeringResetSpeed()) * (s - c) * dt;
    // This push does not shrink near the target, so it can carry the value past the input; the
    // checks below catch that.
    c += bike.GetSteeringFactor() * s * dt;
    const float limit = GameSettings::Instance()->steeringLimit;
    c = std::clamp(c, -limit, limit);
    // Only a value that crossed the input in this frame is set to it: from -0.4 with input -0.5, a
    // result of -0.6 becomes -0.5. A value already beyond the input, as when the player eases off,
    // drifts back gradually.
    if (s < 0.0f && c < s && previous >= s)
        c = s;
    if (s > 0.0f && c > s && previous <= s)
        c = s;
    return c;
}

// [6] the brake squeak voice.
void HumanBikeController::UpdateBrakeSqueak(float dt, float brakeInput) {
    if (brakeInput <= kSqueakBrake) {
        StopVoice(brakeSqueak);
        brakeSqueakTimer = 0.0f;
        return;
    }
    brakeSqueakTimer += dt;
    // The brake must stay down for longer than the delay, so a short tap makes no sound.
    if (brakeSqueakTimer <= kSqueakDelay)
        return;
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    const Vector3 position = rider ? rider->GetPosition() : Vector3();
    if (!brakeSqueak) {
        brakeSqueak = RwAudio::Instance()->CreateVoiceByName("brake squeak", false);
        brakeSqueak->SetPosition(position);
        brakeSqueak->Play();
    }
    const float speed = bike ? bike->GetSignedSpeed() : 0.0f;
    // Louder with pressure and speed: a full brake reaches full volume at speed 80 (80 x 0.0125 =
    // 1).
    brakeSqueak->SetVolume(std::min(brakeInput * speed * 0.0125f, 1.0f));
    brakeSqueak->SetPosition(position);
}

// [8] a riderless bike falls over.
void HumanBikeController::UpdateRiderlessLean(Bike& bike, float dt, float& a, float& b) {
    float& angle = bike.driverInput.leanOver;
    if (!knockedOff) {
        // Far above kLeanOverOff, so the next knock-off starts a new fall instead of continuing an
        // old one.
        angle = 1e9f;
        rider->StopScrapeSound();
        return;
    }
    if (angle > kLeanOverOff) {
        // The fall starts a little to a random side. It can't start at 0, because the angle grows
        // by multiplication and 0 would stay 0.
        angle = RandomInt(2) ? kLeanOverStart : -kLeanOverStart;
    } else {
        // Falls faster the further it leans, until about a right angle: with a tilt speed of 2 and
        // frames of 0.02 s, each frame multiplies the angle by 1.04.
        if (std::fabs(angle) < kLeanOverMax)
            angle *= dt * GameSettings::Instance()->tiltSpeed + 1.0f;
        if (std::fabs(angle) > kLeanOverScrape)
            rider->StartScrapeSound(dt);
    }
    a = 0.0f;
    b = 0.0f;
}

// [10] the jack boost must make progress and must not end in a crash.
void HumanBikeController::UpdateJackBoost(Bike& bike, float dt) {
    if (jackBoostTimeLeft > 0.0f) {
        jackBoostCheckTimer -= dt;
        if (jackBoostCheckTimer <= 0.0f) {
            const BikeTrack* track = BikeTrack::Get();
            const float length = track ? track->GetLength() : 0.0f;
            // The difference in track position times the track's length gives metres: 0.001 on a
            // track of 4000 is 4, below the 5 required, and the bike crashes.
            if ((bike.trackPlace.totalTrackPosition - jackBoostStartPosition) * length <
                kJackBoostMinProgress) {
                DebugTrace("Bike did not move during the jacking boost, crash!\n");
                int severity = 0;
                SendToRider(rider, messages::kBikeCrash, &severity);
            }
            // Each check starts a new stretch, so early progress does not make up for standing
            // still later.
            jackBoostStartPosition = bike.trackPlace.totalTrackPosition;
            jackBoostCheckTimer = kJackBoostCheckTime;
        }
        // This must come before UpdateBoost, which would otherwise let the time run out and count
        // a crashed boost as a successful jack.
        const bool crashed = bike.crash.crashState == kCrashRequested || bike.crash.crashState == kCrashed;
        if (crashed || rider->GetState() == CHAR_STATE_FALLEN) {
            ShowPopup(kTextJackBoostFailed + 1000 * Layout(), std::string(), 1.0f, 9);
            jackBoostTimeLeft = 0.0f;
            if (OnePlayer())
                ++Profile()->GetCurrentProfile().jacksCrashed;
        }
    }
    // Set afresh each frame from the time left. UpdateBoost runs later, so the flag falls one
    // frame after the boost has run out.
    bike.handling.jackBoost = jackBoostTimeLeft > 0.0f;
    GameParameters::Instance()->jackBoostActive = bike.handling.jackBoost;
}

// [11] boost from the store, or the jack boost.
void HumanBikeController::UpdateBoost(Bike& bike, float dt, float& a, float& b) {
    // The jack boost comes first and asks for neither a button nor stored boost.
    if (jackBoostTimeLeft > 0.0f) {
        jackBoostTimeLeft -= dt;
        SetBoostButton(true);
        a = 1.0f;
        if (jackBoostTimeLeft <= 0.0f) {
            // Reaching the end without a crash is what makes the jack succeed. The time is set to
            // exactly 0 first, so this happens once per boost.
            jackBoostTimeLeft = 0.0f;
            OnJackSuccess();
        }
    } else if (Action(kActionBoostHeld) == 0.0f || bike.handling.boostAmount <= 0.0f || rider->IsWoosy()) {
        SetBoostButton(false);
        timeSinceLastBoost += dt;
    } else if (boostButton || Pressed(Action(kActionBoostPressed))) {
        // A boost begins with a fresh press and then goes on while the button is held. If it was
        // cut off with the button still down, the last branch keeps it off until the next press.
        if (rider->IsRiding() && rider->GetState() != CHAR_STATE_JACKING) {
            SetBoostButton(true);
            a = 1.0f;
            // Boosting overrides the brake as well as the throttle.
            b = 0.0f;
            timeSinceLastBoost = 0.0f;
        } else {
            SetBoostButton(false);
        }
    } else {
        SetBoostButton(false);
    }
}

// [12] pedals, or the woozy speed limit.
void HumanBikeController::UpdatePedals(Bike& bike, float dt, float a, float b) {
    if (!rider->IsWoosy()) {
        accelerator = a;
        SetBrake(b);
        return;
    }
    // A woozy rider's own pedals are ignored; both are worked out from the distance to the target
    // speed instead.
    accelerator = 0.0f;
    brake = 0.0f;
    UpdateWoosySlowdown(dt);
    const float v = woosyTargetSpeed;
    const float speed = std::max(bike.GetSignedSpeed(), 0.0f);
    if (speed >= v) {
        // Brakes harder the further the bike is above the target, fully from 40 above it (40 x
        // 0.025 = 1).
        brake = std::min((speed - v) * 0.025f, 1.0f);
        if (speed == v)
            accelerator = 1.0f;
    } else {
        // A target of 20 or more gets full throttle. A lower one is approached gently: target 10
        // at speed 4 gives 6 x 0.05 = 0.3.
        accelerator = v >= 20.0f ? 1.0f : std::min((v - speed) * 0.05f, 1.0f);
    }
}

// [15] rider commands from the fight, jack, scout and camera actions.
void HumanBikeController::PushCommands() {
    auto push = [this](int action, int command) {
        if (Pressed(Action(action)))
            PushCommand({command, 0.0f, 0});
    };
    push(kActionPunchLeft, kCommandAttackLeft);
    push(kActionPunchRight, kCommandAttackRight);
    push(kActionJack, kCommandJack);
    push(kActionScout, kCommandScout);
    push(kActionCamera, kCommandCamera);
    if (rider->HasClub()) {
        push(kActionFinishLeft, kCommandFinishLeft);
        push(kActionFinishRight, kCommandFinishRight);
    }
    // One fire button serves several weapons, so the kind in hand decides which command a press
    // becomes. Holding fire is passed on whatever the weapon.
    const int weapon = rider->GetWeaponKind();
    if (weapon == kWeaponShotgun)
        push(kActionFirePressed, kCommandShotgun);
    else if (rider->IsThrownKind(weapon))
        push(kActionFirePressed, kCommandThrow);
    push(kActionFireHeld, kCommandFireHeld);
}

// [16] the rider looks at a rider close behind or ahead.
void HumanBikeController::UpdateLookAt(Bike& bike, float dt) {
    // PushCommands has just run, so a waiting fight or jack command takes precedence over a mere
    // glance.
    if (!IsCommandQueueEmpty())
        return;
    float d = 0.0f;
    BikeRider* other = BikeRoster::Get()->GetNearestRider(rider, &d);
    if (!other || bike.GetSignedSpeed() < 0.0f || d <= -0.2f || d >= kLookRange)
        return;
    // The wait passes only while another rider is in range; after a glance it is set to between 2
    // and 6 s.
    lookAtTimer -= dt;
    if (lookAtTimer > 0.0f)
        return;
    const bool left = rider->IsOnLeft(other);
    const int command = d > kLookNear ? (left ? kCommandLookFarLeft : kCommandLookFarRight)
                                      : (left ? kCommandLookNearLeft : kCommandLookNearRight);
    PushCommand({command, 0.0f, 0});
    lookAtTimer = 2.0f + Random01() * 4.0f;
}

// [17] records of the current profile and the HUD's speed and nitro.
void HumanBikeController::UpdateStatistics(Bike& bike, float dt) {
    SaveData* save = Profile();
    const float speed = bike.GetSpeed();
    // Speeds reached with boost go to their own record, so they never raise the ordinary top
    // speed.
    if (!boostButton) {
        boostDuration = 0.0f;
        if (speed > save->GetTopSpeed())
            save->SetHighestSpeed(speed);
    } else {
        boostDuration += dt;
        if (boostDuration > save->GetCurrentProfile().longestBoost)
            save->SetLongestBoost(boostDuration);
        if (speed > save->GetCurrentProfile().highestBoostSpeed)
            save->SetHighestBoostSpeed(speed);
    }
    Hud* hud = Hud::Instance();
    const int player = GetPlayerIndex();
    hud->SetSpeed(player,
                  static_cast<float>(GameParameters::Instance()->ConvertSpeed(static_cast<int>(speed))));
    // A bike without boost capacity shows an empty bar instead of dividing by zero.
    const float fill =
        bike.tuning.maxBoostAmount != 0.0f ? bike.handling.boostAmount / bike.tuning.maxBoostAmount : 0.0f;
    hud->SetNitroAmount(player, std::clamp(fill, 0.0f, 1.0f));
    hud->SetNitroActive(player, boostButton);
}

// [18] riding the wrong way for more than 5 s puts the bike back on its grid line.
void HumanBikeController::UpdateWrongWay(Bike& bike, float dt) {
    BikeTrack* track = BikeTrack::Get();
    if (!track)
        return;
    const float t = bike.trackPlace.totalTrackPosition;
    const float behind = bestTrackPosition - t;
    // Only a bike somewhat behind its best position is judged by its movement: on a track of 4000
    // metres this window is 20 to 60 metres. Outside it the latch is cleared, and only the facing
    // test below can set it.
    if (behind > 0.005f && behind <= 0.015f) {
        // The reference trails the bike by 0.0001, so small jitter does not flip the latch.
        // Latched at 2.5000 it stands at 2.5001, and the bike must pass 2.5002 to count as going
        // forward again.
        if (t < wrongWayReference - 0.0001f) {
            wrongWayLatch = true;
            wrongWayReference = t + 0.0001f;
        } else if (t > wrongWayReference + 0.0001f) {
            wrongWayLatch = false;
            wrongWayReference = t - 0.0001f;
        }
    } else {
        wrongWayLatch = false;
    }
    Vector3 direction;
    track->TrackSpaceToWorld(bike.trackPlace.lapFraction, 0.5f, &direction);
    if (direction.Dot(bike.vehicleReadings.forward) < kWrongWayFacing)
        wrongWayLatch = true;

    wrongWay = wrongWayLatch;
    // One frame in the right direction sets the time back to 0, so the 5 s must be unbroken.
    wrongWayTimer = wrongWay ? wrongWayTimer + dt : 0.0f;
    Hud::Instance()->SetWrongWay(GetPlayerIndex(), wrongWay);
    if (wrongWayTimer > kWrongWayTime) {
        float best = bestTrackPosition;
        MessageServer* server = MessageServer::Instance();
        server->SendMessageTo(&bike, messages::kWrongWayReset.Id(), &best);
        wrongWayTimer = 0.0f;
    }
    // The best position only grows and is updated last, so the tests above compare with earlier
    // frames.
    bestTrackPosition = std::max(bestTrackPosition, t);
}

// [19] jumps: height and length popups, records and nitro.
void HumanBikeController::UpdateJumps(Bike& bike) {
    BikeTrack* track = BikeTrack::Get();
    // A wheelie is not a jump, even when no ground contact is reported.
    const bool inAir = !bike.vehicleReadings.groundContact && !bike.handling.wheelie;
    // The first seconds of a bike's life are left out, so being dropped into the world is not a
    // jump. A jump cut short here pays no nitro.
    if (!rider->IsRiding() || bike.life.timeAlive <= kJumpMinAlive || !track) {
        EndJump();
        return;
    }
    if (!jump)
        WatchForTakeOff(bike, *track, inAir);
    else if (inAir)
        ShowJumpInFlight(*track);
    else
        LandJump(bike);
    // Runs after the landing step, so a jump that has just ended is seen in the same frame.
    CheckGoldJump();
}

// Measures along the ground only, leaving out y: 3 along x and 4 along z make 5, however deep the
// drop.
float HumanBikeController::JumpDistance() const {
    const Vector3 offset = rider->GetPosition() - takeOffPoint;
    return std::sqrt(offset.x * offset.x + offset.z * offset.z);
}

void HumanBikeController::EndJump() {
    jump = false;
    StopVoice(wheelieNitro);
}

void HumanBikeController::WatchForTakeOff(Bike& bike, BikeTrack& track, bool inAir) {
    // The take-off point follows the bike while a wheel touches; the jump starts once the
    // rear wheel is airborne high enough over the ground.
    if (!bike.vehicleReadings.groundContact) {
        jumpMaxHeight = 0.0f;
        takeOffPoint = rider->GetPosition();
    }
    const Vector3 wheel = bike.vehicleReadings.rearWheelContact;
    Vector3 hit;
    // Needs ground within the ray's reach and a gap of more than 0.5 under the rear wheel, so a
    // small bump starts no jump.
    const bool tookOff =
        inAir && track.CastRay(wheel, wheel + kJumpDown, &hit) && wheel.y - hit.y > kJumpTakeOff;
    if (!tookOff)
        return;
    jump = true;
    if (!wheelieNitro) {
        wheelieNitro = RwAudio::Instance()->CreateVoiceByName("wheelie nitro", false);
        wheelieNitro->SetPosition(bike.position);
        wheelieNitro->Play();
    }
}

void HumanBikeController::ShowJumpInFlight(BikeTrack& track) {
    // The highest point over the ground so far, then the pop-up: the height of a short
    // jump, the length of a long one, a record marked and saved.
    const Vector3 from = rider->GetPosition();
    Vector3 hit;
    float h = 0.0f;
    if (track.CastRay(from, from + kJumpDown, &hit)) {
        h = from.y - hit.y;
        // A gap deeper than 50 counts as no height, as does a ray that hits nothing, so riding
        // over a chasm sets no height record.
        if (h > kJumpHeightRange)
            h = 0.0f;
    }
    jumpMaxHeight = std::max(jumpMaxHeight, h);
    const float distance = JumpDistance();
    const bool metric = GameParameters::Instance()->units == 1;
    SaveData* save = Profile();
    const int layout = 1000 * Layout();
    // Under 5 metres of distance the height is shown, and only once it has passed 1 metre; from 5
    // metres on the pop-up changes to the length.
    if (distance < kJumpHeightOnly) {
        if (jumpMaxHeight > kJumpMinHeight) {
            const bool record = jumpMaxHeight > save->GetCurrentProfile().highestJump;
            if (record)
                save->SetHighestJump(jumpMaxHeight);
            ShowPopup((record ? kTextJumpHeightRecord : kTextJumpHeight) + layout,
                      JumpText(jumpMaxHeight, true, metric), kJumpPopupTime, kJumpPopupPriority);
        }
    } else {
        const bool record = distance > save->GetCurrentProfile().longestJump;
        if (record)
            save->SetLongestJump(distance);
        ShowPopup((record ? kTextJumpLengthRecord : kTextJumpLength) + layout,
                  JumpText(distance, false, metric), kJumpPopupTime, kJumpPopupPriority);
    }
}

void HumanBikeController::LandJump(Bike& bike) {
    // A long enough jump pays nitro by its length.
    const float distance = JumpDistance();
    const GameSettings* settings = GameSettings::Instance();
    // The whole length is paid for, not just the part above the minimum: with a minimum of 10 and
    // a rate of 0.1, a jump of 30 gives 3.
    if (distance > settings->jumpDistanceMinimumForNitro)
        bike.AddBoost(distance * settings->jumpDistanceToNitro);
    EndJump();
}

void HumanBikeController::CheckGoldJump() {
    // In a time attack the level's gold jump is told once, when the longest jump passes it.
    GameParameters* parameters = GameParameters::Instance();
    // Waits until no jump is running, although the record may already have been passed in the air.
    // The flag keeps the message from coming again.
    if (jump || parameters->game_mode != kGameModeTimeAttack || parameters->goldJumpReached)
        return;
    const float gold = LevelSettings::Instance()->goldJumpLength;
    // A level with a length of 0 has no gold jump. The comparison uses the profile's longest jump,
    // not just the latest one.
    if (gold > 0.0f && Profile()->GetCurrentProfile().longestJump > gold) {
        parameters->goldJumpReached = true;
        ShowPopup(kTextGoldJump, std::string(), kJumpPopupTime, kJumpPopupPriority);
    }
}

// [20] power slides (brake and steer) and curve slides (lean and throttle).
void HumanBikeController::UpdateSlides(Bike& bike, float dt) {
    const float speed = std::fabs(bike.GetSignedSpeed());
    // The brake slide is tried first and may take over a running curve slide, but a running brake
    // slide is not started again.
    if ((!bike.handling.sliding || bike.handling.slideKind == 1) && StartBrakeSlide(bike, speed, dt))
        return;
    if (rider->IsWoosy() && bike.handling.sliding) {
        StopSlideWhenWoosy(bike);
        return;
    }
    const CurveSlideInput curve = ReadCurveSlideInput(bike);
    if (bike.handling.sliding && bike.handling.slideKind == 0)
        HoldBrakeSlide(bike, speed, dt);
    else if (!bike.handling.sliding)
        StartCurveSlide(bike, curve, speed, dt);
    else
        HoldCurveSlide(bike, curve, dt);
}

// A brake slide whose slideAmountState is still above 0.05 blocks the next one, so one has to fade
// before another begins; a curve slide does not block it.
bool HumanBikeController::StartBrakeSlide(Bike& bike, float speed, float dt) {
    // A hard lean with the brake held long enough at speed throws the bike sideways.
    const bool allowed = speed >= bike.tuning.minSpeedToSlide &&
                         !(bike.handling.slideKind == 0 && bike.handling.slideAmountState > 0.05f);
    const float b = Action(kActionBrake);
    const bool braking = allowed && std::fabs(rawSteering) > bike.tuning.minLeaningForSliding &&
                         b > bike.tuning.minBrakeForSliding;
    if (!braking) {
        // Letting go of either the lean or the brake for one frame loses all the time gathered so
        // far.
        bike.handling.slideBrakeTimer = 0.0f;
        return false;
    }
    // Time counts by brake pressure: with a minimum of 0.3, a full brake needs a little over 0.3 s
    // and a half brake twice that.
    bike.handling.slideBrakeTimer += b * dt;
    if (bike.handling.slideBrakeTimer <= bike.tuning.minBrakeTimerForSliding)
        return false;
    bike.handling.slideKind = 0;
    bike.handling.sliding = true;
    bike.handling.slideInput = rawSteering > 0.0f ? 1.0f : -1.0f;
    // Both times are filled here, because HoldBrakeSlide ends the slide when either runs out.
    slideTimer = bike.tuning.timeToSlide;
    acceleratorFreeTime = bike.tuning.maxTimeWithoutAccelerator;
    return true;
}

void HumanBikeController::StopSlideWhenWoosy(Bike& bike) {
    slideTimer = 0.0f;
    bike.handling.sliding = false;
    if (bike.handling.slideKind == 1)
        bike.handling.curveTimer = 0.0f;
}

HumanBikeController::CurveSlideInput HumanBikeController::ReadCurveSlideInput(const Bike& bike) const {
    CurveSlideInput curve;
    // The extra accelerator counts only while the gear is 1; otherwise it is 0 and can't trigger a
    // slide.
    curve.extraAccelerator = bike.vehicleReadings.gear == 1 ? Action(kActionExtraAccelerate) : 0.0f;
    const float leanFactor = bike.vehicleReadings.leanFactor;
    curve.steering = bike.GetLeanAngle() * kLeanToSteering;
    if (leanFactor != 0.0f)
        curve.steering /= leanFactor;
    curve.steering *= bike.tuning.curveSlideMultiplierSteering;
    curve.accelerator = GetAccelerator() * bike.tuning.curveSlideMultiplierAccelerator;
    return curve;
}

void HumanBikeController::HoldBrakeSlide(Bike& bike, float speed, float dt) {
    // The slide lasts while the accelerator is held and the rider leans into it.
    const float a1 = Action(kActionAccelerate);
    if (a1 >= bike.tuning.minAcceleratorForSliding)
        acceleratorFreeTime = bike.tuning.maxTimeWithoutAccelerator;
    else if (Action(kActionBrake) <= bike.tuning.minBrakeForSliding)
        acceleratorFreeTime -= (1.0f - std::fabs(a1)) * dt;
    bool ended = acceleratorFreeTime <= 0.0f || speed < bike.tuning.minSpeedToSlide;
    const float into = rawSteering * bike.handling.slideInput;
    // Leaning into the slide feeds the timer, anything else drains it, and leaning against it
    // drains faster: full opposite steering with a factor of 2 costs 1 + 2 = 3 per second.
    slideTimer += into > bike.tuning.minLeaningForSliding ? dt : -dt;
    if (into < 0.0f)
        slideTimer -= std::fabs(rawSteering) * bike.tuning.leanSlideReduceFactor * dt;
    // The cap keeps a long slide from building up a reserve: without leaning into it, it ends
    // after about 1 s at most.
    slideTimer = std::min(slideTimer, 1.0f);
    if (slideTimer < 0.0f)
        ended = true;
    if (ended) {
        bike.handling.sliding = false;
        slideTimer = 0.0f;
    }
}

void HumanBikeController::StartCurveSlide(Bike& bike, const CurveSlideInput& curve, float speed, float dt) {
    // A curve taken hard enough for long enough (sooner at speed) slides out.
    if (bike.handling.slideAmountState >= 0.05f || jackBoostTimeLeft > 0.0f)
        return;
    // Steering and throttle add up without their signs: 0.6 and 0.5 make 1.1 and pass a limit of
    // 1.0, though neither would alone.
    if (std::fabs(curve.steering) + std::fabs(curve.accelerator) > bike.tuning.curveSlideAmountStart)
        bike.handling.curveTimer += dt;
    else
        bike.handling.curveTimer = 0.0f;
    const float r = bike.tuning.curveSlideDelayMaxSpeed > 0.0f
                        ? std::min(speed / bike.tuning.curveSlideDelayMaxSpeed, 1.0f)
                        : 1.0f;
    // Min and Max name the ends of the speed range, not the shorter and longer time. With 1.0 s
    // and 0.4 s, half of the maximum speed gives a delay of 0.7 s.
    const float delay = bike.tuning.curveSlideDelayMin +
                        (bike.tuning.curveSlideDelayMax - bike.tuning.curveSlideDelayMin) * r;
    // Enough extra accelerator starts the slide at once, without the delay, and gives it its own
    // timer.
    const bool extra = curve.extraAccelerator > bike.tuning.curveSlideAcceleratorExtra;
    if (bike.handling.curveTimer > delay || extra) {
        bike.handling.sliding = true;
        bike.handling.slideKind = 1;
        // Nearly straight steering gives a slide without direction, which the lean test in
        // HoldCurveSlide can't end because the product is 0.
        bike.handling.slideInput = rawSteering > 0.1f ? 1.0f : (rawSteering < -0.1f ? -1.0f : 0.0f);
        slideTimer = extra ? bike.tuning.curveSlideTimerExtra : bike.tuning.curveSlideTimer;
    }
}

void HumanBikeController::HoldCurveSlide(Bike& bike, const CurveSlideInput& curve, float dt) {
    // Steering into the slide does not hold it; easing off for its timer or leaning the
    // other way ends it.
    float k = curve.steering;
    if (Sign(k) == Sign(bike.handling.slideInput) && bike.handling.slideInput != 0.0f)
        k = 0.0f;
    bool ended = false;
    if (std::fabs(k) + std::fabs(curve.accelerator) <= bike.tuning.curveSlideAmountStop) {
        // Time runs only while the input is weak; one stronger frame fills the timer again.
        slideTimer -= dt;
        if (slideTimer <= 0.0f)
            ended = true;
    } else {
        slideTimer = curve.extraAccelerator > bike.tuning.curveSlideAcceleratorExtra
                         ? bike.tuning.curveSlideTimerExtra
                         : bike.tuning.curveSlideTimer;
    }
    if (bike.handling.slideInput * bike.GetLeanAngle() > 0.0f)
        ended = true;
    if (ended) {
        bike.handling.sliding = false;
        slideTimer = 0.0f;
        bike.handling.curveTimer = 0.0f;
    }
}

void HumanBikeController::Update(float dt) {
    Bike* bikePointer = rider ? rider->GetBike() : nullptr;
    if (!bikePointer)
        return;
    Bike& bike = *bikePointer;

    UpdateDriveModifier(bike);                // 1
    UpdateAutoSpawn(dt);                      // 2
    UpdateWoosyRecovery(dt);                  // 3
    const float c = UpdateSteering(bike, dt); // 4

    float b = Action(kActionBrake); // 5
    float a = b <= kBrakeOverridesAccelerator ? Action(kActionAccelerate) : 0.0f;
    if (GameParameters::Instance()->game_mode == kGameModeSurvival && rider->GetSurvivalTime() < 0.0f) {
        // With survival time below 0 the player loses both pedals, and the bike is braked only
        // until it is down to speed 3.
        a = 0.0f;
        b = bike.GetSignedSpeed() > 3.0f ? rider->GetSurvivalExtraBrake() : 0.0f;
    }
    // The first pedal value that is not 0 releases the hold, which goes out below as the
    // handbrake. The survival override has already been applied, so a throttle it has cut does not
    // release it.
    if (a != 0.0f || b != 0.0f)
        hold = false;
    // Taken before the boosts change a, so only the player's own throttle leads to the automatic
    // duck.
    fullThrottleTime = a > kFullThrottle ? fullThrottleTime + dt : 0.0f;

    UpdateBrakeSqueak(dt, b); // 6
    if (rider->GetState() == CHAR_STATE_JACKING)
        a = 0.0f;                        // 7
    UpdateRiderlessLean(bike, dt, a, b); // 8

    // Below speed 100 the duck input is dropped.
    driveModifier = bike.GetSignedSpeed() < kDuckSpeed ? 0.0f : Action(kActionDuck); // 9
    lean = Action(kActionLean);
    lookAngle = Action(kActionLook) * kHalfPi;

    UpdateJackBoost(bike, dt);    // 10
    UpdateBoost(bike, dt, a, b);  // 11
    UpdatePedals(bike, dt, a, b); // 12

    bike.driverInput.wobble = wobble.Update(dt); // 13
    // Stored only now, as the starting point for the next frame's UpdateSteering.
    steering = c;
    bike.driverInput.tuning[0] = kDriverInputTuning[0]; // 14
    bike.driverInput.tuning[1] = kDriverInputTuning[1];
    bike.driverInput.reverse = false;
    bike.driverInput.steering = c;
    // Both pedals share one signed value: positive brakes and negative drives, so full throttle
    // without brake is -1.
    bike.driverInput.pedal = brake - GetAccelerator();
    bike.driverInput.handbrake = hold;

    PushCommands();                             // 15
    UpdateLookAt(bike, dt);                     // 16
    UpdateStatistics(bike, dt);                 // 17
    UpdateWrongWay(bike, dt);                   // 18
    UpdateJumps(bike);                          // 19
    // Needs this frame's pedals and rawSteering, so it comes after them; what it decides reaches
    // the steering in the next frame.
    UpdateSlides(bike, dt);                     // 20
    rearView = Action(kActionRearView) != 0.0f; // 21
}

void HumanBikeController::OnJackSuccess() {
    Bike* bike = rider ? rider->GetBike() : nullptr;
    if (!bike)
        return;
    GameParameters* parameters = GameParameters::Instance();
    // The profile's count and the unlock belong to one-player games; the full boost and the
    // mission goal below apply with two players too.
    if (OnePlayer()) {
        SaveData* save = Profile();
        ++save->GetCurrentProfile().jacksSucceeded;
        // A bike the profile already has is not announced again.
        if (!save->IsBikeUnlocked(bike->variant)) {
            save->UnlockBike(bike->variant);
            parameters->AppendUnlock(GameParameters::UnlockList::kJackBikes, bike->variant);
            parameters->lastJackUnlockedBike = bike->variant;
            ShowPopup(kTextBikeUnlocked + 1000 * Layout(), textSource(kTextBikeNames + bike->variant), 1.5f,
                      9);
        }
    }
    // A successful jack fills the store to this bike's own maximum, whatever was left in it.
    bike->SetBoostAmount(bike->tuning.maxBoostAmount);
    rider->PlayVoice("jacking_success", 1.0f);
    // Taking over the target bike is the jack-bike mission's goal: the lap it happened in.
    if (parameters->game_mode == kGameModeJackBike &&
        bike->slot == GameMissions::Instance()->jackTargetIndex) {
        parameters->targetBikeTaken = true;
        parameters->jackTargetLap = rider->GetLap();
    }
}

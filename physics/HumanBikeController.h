#pragma once
// The player's bike controller: turns one player's input actions into pedals,
// steering, lean and boost, into rider commands, and into the player-side rules
// around them: woozy recovery by tapping the accelerator, the jack boost and its
// failure, automatic team spawns, power and curve slides, wrong-way detection, jumps
// with their HUD texts and records, brake squeak and the player's statistics. The
// biker manager calls Update once per frame for every human rider, after the bikes'
// phases and the riders' updates.
//
// Update runs 21 steps in a fixed order; each step is one function below, in order.
#include "core/AudioVoice.h"
#include "core/Vector.h"
#include "physics/BikeController.h"

#include <string>

class Bike;
class BikeTrack;

// Input actions read by the controller.
enum HumanAction {
    kActionSteer = 0,
    kActionAccelerate = 1,
    kActionExtraAccelerate = 2,
    kActionBrake = 3,
    kActionBoostHeld = 4,
    kActionBoostPressed = 5,
    kActionLean = 6,
    kActionAcceleratePressed = 7,
    kActionDuck = 8,
    kActionFinishLeft = 9,
    kActionFinishRight = 10,
    kActionPunchLeft = 11,
    kActionPunchRight = 12,
    kActionLook = 13,
    kActionFirePressed = 14,
    kActionFireHeld = 15,
    kActionJack = 16,
    kActionCamera = 19,
    kActionRearView = 20,
    kActionResetBike = 33,
    kActionScout = 69,
};

// Text numbers of the controller's HUD popups (plus 1000 x the controller layout).
inline constexpr int kTextJackVictim = 3150;
inline constexpr int kTextJackBoostFailed = 3200;
inline constexpr int kTextBikeUnlocked = 3201;
inline constexpr int kTextJumpLength = 3208;
inline constexpr int kTextJumpHeight = 3209;
inline constexpr int kTextJumpLengthRecord = 3210;
inline constexpr int kTextJumpHeightRecord = 3211;
inline constexpr int kTextGoldJump = 3238;
inline constexpr int kTextBikeNames = 20750;

class HumanBikeController : public BikeController {
public:
    // The texts of the text tables by number ("" when there is none). The loaded text
    // tables unless a test installs its own (null puts them back).
    using TextSource = std::string (*)(int id);
    static void SetTextSource(TextSource source);
    // The table text with the argument inserted (a text that is not a single string
    // conversion shows as it stands; a missing text shows the argument alone).
    static std::string PopupText(int id, const std::string& argument);

    HumanBikeController();
    ~HumanBikeController() override;
    const char* GetClassName() const override { return "HumanBikeController"; }

    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override;
    bool Detach() override;
    virtual bool QueryFlag2() { return false; }

    void Update(float dt);
    void UpdateBrakeSqueak(float dt, float brakeInput);
    void OnJackSuccess();

    // The player index for input and HUD: the rider's id with two players, else 0.
    int GetPlayerIndex() const;
    // The jump popup's number: "+2.0m" for a height, "12.3m" for a length; feet
    // (x 3.28084) as "+6.6 ft" when the units are not metric.
    static std::string JumpText(float metres, bool height, bool metric);

    float boostDuration = 0.0f;
    float lookAtTimer = 0.0f;
    float bestTrackPosition = 0.0f;
    float wrongWayReference = 0.0f;
    bool wrongWayLatch = false;
    float brakeSqueakTimer = 0.0f;
    AudioVoiceHandle brakeSqueak;
    AudioVoiceHandle wheelieNitro;
    float autoSpawnTimer = 0.0f;
    int autoSpawnCount = 0;
    float woosyBar = 0.0f;
    float woosyTime = 0.0f;
    float jumpMaxHeight = 0.0f;
    Vector3 takeOffPoint;
    float fullThrottleTime = 0.0f;
    float slideTimer = 0.0f;
    float rawSteering = 0.0f;
    float acceleratorFreeTime = 0.0f;

private:
    float Action(int action) const;
    void ShowPopup(int textId, const std::string& argument, float duration, int priority);
    void StopVoice(AudioVoiceHandle& voice);
    int Layout() const;

    void UpdateDriveModifier(Bike& bike);
    void UpdateAutoSpawn(float dt);
    void UpdateWoosyRecovery(float dt);
    float UpdateSteering(Bike& bike, float dt);
    void UpdateRiderlessLean(Bike& bike, float dt, float& a, float& b);
    void UpdateJackBoost(Bike& bike, float dt);
    void UpdateBoost(Bike& bike, float dt, float& a, float& b);
    void UpdatePedals(Bike& bike, float dt, float a, float b);
    void PushCommands();
    void UpdateLookAt(Bike& bike, float dt);
    void UpdateStatistics(Bike& bike, float dt);
    void UpdateWrongWay(Bike& bike, float dt);
    void UpdateJumps(Bike& bike);
    // UpdateJumps's steps: the take-off watched for, the jump's height or length shown in
    // flight, the landing's nitro, the time attack's gold jump; the jump's distance is
    // along the ground from the take-off point.
    float JumpDistance() const;
    void EndJump();
    void WatchForTakeOff(Bike& bike, BikeTrack& track, bool inAir);
    void ShowJumpInFlight(BikeTrack& track);
    void LandJump(Bike& bike);
    void CheckGoldJump();
    void UpdateSlides(Bike& bike, float dt);
    // UpdateSlides's steps: a brake slide started (true: it was), a slide dropped by a
    // woosy rider, then the brake slide held, or a curve slide started or held, on the
    // curve's input: the lean as steering, the accelerator and the extra accelerator
    // (first gear only), each scaled by the bike's settings.
    struct CurveSlideInput {
        float extraAccelerator = 0.0f;
        float steering = 0.0f;
        float accelerator = 0.0f;
    };
    bool StartBrakeSlide(Bike& bike, float speed, float dt);
    void StopSlideWhenWoosy(Bike& bike);
    CurveSlideInput ReadCurveSlideInput(const Bike& bike) const;
    void HoldBrakeSlide(Bike& bike, float speed, float dt);
    void StartCurveSlide(Bike& bike, const CurveSlideInput& curve, float speed, float dt);
    void HoldCurveSlide(Bike& bike, const CurveSlideInput& curve, float dt);
};

#pragma once
// A tutorial trigger placed in a level's tutorial cast: it shows one help text to the
// first player when its trigger fires, after its delay, by sending "display tutorial
// message" (data: a pointer to the text id) to the current game state, which pauses
// the race under the "tutorial" menu. Each tutorial fires once per race; restarting
// the level re-arms them (ResetShownMessages). There are no tutorials with two players
// or in a soak test.
//
// Update, each frame:
// 1. nothing with two players or in a soak test;
// 2. nothing while the first rider is in CHAR_STATE_NONE, but for a kTimeMessage whose
//    time is negative;
// 3. nothing while the race is paused;
// 4. a pending text (countdown >= 0) is dropped when it is a kJackableMessage and the
//    first rider is jacking; otherwise it counts down and, at 0, is shown (text 5201
//    becomes 5203 while a pad is connected) and the tutorial is marked shown;
// 5. nothing more once shown;
// 6. the track distance of the element's place is taken when the place moved;
// 7. the time counts and the trigger is tested, strictly (time > trigger time,
//    progress - 1 > track distance, distance < trigger distance); a firing trigger
//    starts the countdown at the delay.
// "reset all tutorials" (a level restart) cancels a pending text and restarts the time
// count; it leaves the shown flag alone.
//
// The first rider's world comes through TutorialRiderView, which the in-game state
// installs (elements/ lies below it); until then the default answers: no riders.
#include "elements/GameElement.h"

class TutorialRiderView {
public:
    virtual ~TutorialRiderView() = default;

    // The first rider's state (CharState); CHAR_STATE_NONE without riders.
    virtual int GetFirstRiderState() const { return 0; }
    // Completed laps plus the lap fraction.
    virtual float GetFirstRiderProgress() const { return 0.0f; }
    // The weapon kind of the last crate the first rider touched (11 until then).
    virtual int GetFirstRiderCrateWeapon() const { return kNoCrateWeapon; }
    // The first rider's distance to rider 1 in metres; false without rider 1.
    virtual bool GetDistanceToSecondRider(float& /*metres*/) const { return false; }
    virtual bool FirstRiderTeamHoldsBandana() const { return false; }
    // A bike within the first rider's jacking reach.
    virtual bool FirstRiderCanJack() const { return false; }
    virtual bool FirstRiderJackBoostRuns() const { return false; }
    virtual bool IsRacePaused() const { return false; }
    // The lap fraction of a world point.
    virtual float GetTrackDistance(const Vector3& /*at*/) const { return 0.0f; }
    // Connected game controllers.
    virtual int GetPadCount() const { return 0; }

    static constexpr int kNoCrateWeapon = 11;
    // Null puts the default back.
    static void Install(TutorialRiderView* view);
    static const TutorialRiderView& Get();
};

class TutorialMessage : public GameElement {
public:
    // Trigger types, the settings' "type".
    enum Type {
        kTimeMessage = 0,
        kPositionMessage = 1,
        kWeaponMessage = 2,
        kNpcMessage = 3,
        kBandanaMessage = 4,
        kJackableMessage = 5,
        kJackBoostMessage = 6,
        kUndefined = 7,
    };
    // The grenade's text and the same text for a pad.
    static constexpr int kGrenadeText = 5201;
    static constexpr int kGrenadePadText = 5203;

    TutorialMessage();
    ~TutorialMessage() override;
    TutorialMessage(const TutorialMessage&) = delete;
    TutorialMessage& operator=(const TutorialMessage&) = delete;

    const char* GetClassName() const override { return "TutorialMessage"; }
    // Section "TutorialMessage": "type", "triggerTimeSeconds", "triggerDistanceMetres",
    // "triggerWeapon", "messageID", "position", "messageDelay" (no GameElement part).
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float dt) override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Clears the shown flag of every shown tutorial (level start and restart).
    static void ResetShownMessages();
    // Empties the shown list (level exit).
    static void ClearShownMessages();
    static int GetShownCount();

    int type = kUndefined;
    float trackDistance = -1.0f;
    float triggerTimeSeconds = 0.0f;
    float triggerDistanceMetres = 0.0f;
    int triggerWeapon = 12;
    int messageID = 5000;
    float messageDelay = 0.0f;
    float elapsed = 0.0f;
    float countdown = kNothingPending;
    bool shown = false;

    static constexpr float kNothingPending = -1.0f;

private:
    // Steps 1-3: whether this frame may do anything.
    bool MayRun() const;
    // Step 4; true when a pending text took the frame.
    bool RunPending(float dt);
    void Show();
    // Step 6.
    void TakeTrackDistance();
    // Step 7's test.
    bool Fires() const;
    // The place whose track distance was taken: (1, 1, 1) off it forces a new one.
    void ForgetTrackDistance();

    Vector3 cachedPosition;
};

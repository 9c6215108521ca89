#pragma once
// The source of a rider's driving inputs and rider commands, whoever produces them:
// HumanBikeController fills it from a player's input actions, the computer controller
// from the AI. The bike and the vehicle read pedals, steering, lean and boost from it;
// the rider pops the queued commands every frame (newest first). It also holds the two
// springs that make a hit bike wobble and swerve, the woozy slow-down and the jack
// boost period.
#include "core/Object.h"
#include "physics/DampedSpring.h"

#include <cstdint>
#include <vector>

class BikeRider;

// One queued rider command, stored by value.
struct CharacterCommand {
    int32_t command = 0;
    float argument = 0.0f; // a direction: above 0.2 right, below -0.2 left
    int8_t flag = 0;
};

// Rider command numbers pushed by the controllers.
inline constexpr int kCommandJack = 4;
inline constexpr int kCommandLookNearLeft = 5;
inline constexpr int kCommandLookNearRight = 6;
inline constexpr int kCommandLookFarLeft = 7;
inline constexpr int kCommandLookFarRight = 8;
inline constexpr int kCommandAttackLeft = 9;
inline constexpr int kCommandAttackRight = 10;
inline constexpr int kCommandScout = 15;
inline constexpr int kCommandSpawnTeamMember = 20;
inline constexpr int kCommandFinishLeft = 22;
inline constexpr int kCommandFinishRight = 23;
inline constexpr int kCommandShotgun = 24;
inline constexpr int kCommandThrow = 33;
inline constexpr int kCommandFireHeld = 34;
inline constexpr int kCommandCamera = 35;

class BikeController : public Object {
public:
    BikeController();
    ~BikeController() override;
    const char* GetClassName() const override { return "BikeController"; }

    // Slot order of the controllers.
    void Serialize(Serializer& serializer, const char* name) override;
    virtual void SetCharacter(BikeRider* character) { rider = character; }
    virtual void Prepare(float x) = 0;
    virtual void UpdateEarly(float dt) = 0;
    virtual bool Attach() = 0;
    virtual bool Detach() = 0;
    virtual bool Reset();
    virtual void OnHit(float strength, BikeRider* attacker, bool mirrored);
    virtual void OnCommand(const char* /*name*/) {}
    virtual void SettingsChanged() {}
    virtual bool QueryFlag() { return false; }
    virtual void OnRespawn() {}
    virtual bool GetScoutDirection(bool* /*forward*/) { return true; }
    virtual void ForceReplan(float /*x*/) {}
    virtual int IsComputerControlled() { return computerControlled; }
    virtual void SetComputerControlled(int flag) { computerControlled = flag; }

    // Appends a copy; in time attack the fighting commands are dropped.
    void PushCommand(const CharacterCommand& command);
    // The newest queued command into `out`; false when the queue is empty.
    bool PopCommand(CharacterCommand& out);
    bool IsCommandQueueEmpty() const { return commands.empty(); }
    // Whether a command is dropped in time attack.
    static bool IsDroppedInTimeAttack(int command);

    void SetBoostButton(bool pressed);
    bool IsBoostButtonDown() const;
    float GetLean() const;
    void SetBrake(float x);
    float GetBrake() const { return brake; }
    float GetAccelerator() const { return accelerator + extraAccelerator; }
    void StartJackBoost(float seconds);
    void ResetSprings();
    void StartWobble(float strength, bool mirrored);
    void UpdateWoosySlowdown(float dt);
    BikeRider* GetCharacter() const { return rider; }

    // Wobble and swerve tunables, written by the computer controller's settings.
    static float wobbleStiffness;
    static float wobbleDamping;
    static float wobbleStrengthMultiplier;
    static float swerveStiffness;
    static float swerveDamping;
    static float swerveStrengthMultiplier;
    static float maxSwerveSpeed;
    // The swerve spring's start velocity for a capped, signed strength at a bike speed;
    // 0 when "maxSwerveSpeed" is not above 0.
    static float SwerveVelocity(float strength, float speed);

    float timeSinceLastBoost = 10.0f;
    BikeRider* rider = nullptr;
    std::vector<CharacterCommand> commands;
    float accelerator = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    float extraAccelerator = 0.0f; // the rider's puppet: a forward term while it rolls backwards
    bool stopped = false;          // the rider's puppet: the rider stands (set every frame)
    bool hold = false;
    bool boostButton = false;
    float lean = 0.0f;
    float lookAngle = 0.0f;
    bool wrongWay = false;
    float wrongWayTimer = 0.0f;
    float jackBoostTimeLeft = 0.0f;
    float jackBoostStartPosition = 0.0f;
    float jackBoostCheckTimer = 0.0f;
    bool knockedOff = false;
    float driveModifier = 0.0f;
    float woosyTargetSpeed = -1.0f;
    float woosyTimer = 0.0f;
    bool jump = false;
    DampedSpring wobble{0.0f, 0.0f, 1.0f, 0.0f};
    DampedSpring swerve{0.0f, 0.0f, 1.0f, 0.0f};
    int computerControlled = 1;
    bool rearView = false;
};

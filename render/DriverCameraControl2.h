#pragma once
// The chase camera behind a rider's bike: it follows the bike's rotation with per-axis
// smoothing, turns its heading towards the direction of travel at speed, stretches
// with acceleration, slides and leans with the bike, looks back while the rear-view
// input is held, watches a fallen rider from where it stood, and keeps out of walls
// with a pull-in ray and two side probes. Four per player, one per computer rider.
#include "render/CameraControl.h"
#include "render/ChaseSubjects.h"

class DriverCameraControl2 : public CameraControl {
public:
    DriverCameraControl2() = default;
    explicit DriverCameraControl2(int followedIndex) : followedIndex(followedIndex) {}

    static CameraControl* CreateInstance() { return new DriverCameraControl2; }

    const char* GetClassName() const override { return "DriverCameraControl2"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void Update(float dt) override;
    bool Activate() override;
    bool Deactivate() override;
    Vector3* GetPosition() override { return &position; }
    Quaternion* GetRotation() override;
    void ApplyToFrame(RwFrameWrapper& frame) override;

    // Forgets the bike: the next Update starts fresh and nothing is drawn before it.
    void Reset();

    // The camera's place and look of the last ApplyToFrame.
    Vector3 GetAppliedPosition() const { return appliedPosition; }
    Quaternion GetAppliedRotation() const { return appliedRotation; }

    // Settings.
    Vector3 position{0.0f, 2.0f, 0.0f};
    float rotationSpeed = 1.0f;
    Vector3 driverOffset{0.0f, 5.0f, -15.0f};
    Vector3 driverLeanOffset{0.25f, -0.2f, 0.0f};
    Vector3 driverSlideOffset{0.2f, -0.5f, 0.0f};
    Vector3 driverSlideOffset2{0.0f, 0.0f, 0.7f};
    Vector3 positionSmoothing{0.5f, 0.5f, 0.5f};
    Vector3 rotationSmoothing{0.5f, 0.5f, 0.5f};
    Vector3 rotationScaling{1.0f, 1.0f, 1.0f};
    float velocityAngleSmoothing = 0.9f;
    float velocityAngleMinSpeed = 20.0f;
    float velocityAngleMaxSpeed = 100.0f;
    float velocityAngleFactor = 0.5f;
    float distanceSmoothing = 0.0f;
    bool isFirstPerson = false;
    float angleWhileSliding = 0.43633f;
    float minSpeedDifference = 10.0f;
    float speedDifferenceScale = 3.0f;
    float maxAcceleratingLengthModifier = 0.25f;
    float maxBrakingLengthModifier = 0.25f;
    float lengthModifierSmoothing = 0.02f;

    int followedIndex = 0;

    // State.
    bool hasBike = false;
    bool initialised = false;
    Quaternion currentRotation;
    float smoothedPitch = 0.0f, smoothedYaw = 0.0f, smoothedRoll = 0.0f, smoothedHeading = 0.0f;
    Vector3 targetPoint;
    Quaternion targetRotation;
    Vector3 lookAt;
    Vector3 savedCameraPosition;
    Vector3 velocity;
    Quaternion sideProbeRotation;
    bool fallenMode = false, jackingMode = false, rearView = false;
    float previousSpeed = 0.0f, currentSpeed = 0.0f;
    float lengthModifier = 1.0f;
    float lastAcceleration = 0.0f;
    float slideAmount1 = 0.0f, slideAmount2 = 0.0f;
    Vector3 smoothedSlideOffset1, smoothedSlideOffset2;
    Vector3 storedOffset;

private:
    // The steps of Update.
    void WatchCrash(const ChaseSubject& subject);
    void FollowBike(const ChaseSubject& subject);
    void TakeSpeedAndView(const ChaseSubject& subject);
    void FollowJacking(const ChaseSubject& subject);
    void StartAfresh();
    void SmoothRotation(const ChaseSubject& subject, bool reset);
    float YawTowardsTravel(const ChaseSubject& subject) const;
    void StretchWithAcceleration(float dt);
    // The steps of ApplyToFrame.
    Vector3 FallenCameraPosition(const ChaseSubject& subject) const;
    void PlaceBehindBike(const ChaseSubject& subject, Quaternion& rotation, Vector3& camera);
    void UpdateSlideAndLeanOffset(const ChaseSubject& subject);
    void PullInFromWalls(const ChaseSubjects& world, Vector3& camera) const;
    void ProbeSides(const ChaseSubjects& world, Quaternion& rotation, Vector3& camera);
    float TurnAroundLookAt(const Vector3& from, const Vector3& to) const;
    void ShakeWhileSliding(const ChaseSubject& subject, Quaternion& rotation) const;

    Vector3 appliedPosition;
    Quaternion appliedRotation;
};

// The next active camera index of player p (0 or 1) on a camera command: one on, two
// on when that lands on the other player's index with two players, and back to 4p
// past 4p + 3.
int NextChaseCameraIndex(int active, int player, int otherActive, bool twoPlayers);

// The angles of q = Ry(yaw) x Rx(pitch) x Rz(roll), radians.
void SplitRotation(const Quaternion& q, float& pitch, float& yaw, float& roll);

// Registers the five camera controls in CameraControlRegistry by class name:
// "CarTargetCameraControl", "DriverCameraControl", "DriverCameraControl2",
// "FreeCameraControl" and "SplineCameraControl".
void RegisterCameraControls();

#pragma once
// The older chase camera: it sits behind the rider at a distance that grows with the
// bike's speed, follows the rider's turn with per-axis smoothing (its heading pulled
// towards the track's), tips up in a wheelie, turns a little towards the middle of
// the road, backs off while its rider is being jacked, and after a knock-off or a
// crash orbits the rider from a growing distance. Update works the whole camera out;
// ApplyToFrame only writes it. The in-game state creates none: it is made by name.
//
// The orbit yaw and distance are shared by every DriverCameraControl of the process,
// so a camera switched to in mid-orbit carries on from where the last one stood.
#include "render/CameraControl.h"

struct ChaseSubject;

class DriverCameraControl : public CameraControl {
public:
    DriverCameraControl() = default;
    explicit DriverCameraControl(int followedIndex) : followedIndex(followedIndex) {}

    static CameraControl* CreateInstance() { return new DriverCameraControl; }

    const char* GetClassName() const override { return "DriverCameraControl"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void Update(float dt) override;
    bool Activate() override;
    bool Deactivate() override;
    Vector3* GetPosition() override { return &cameraPosition; }
    Quaternion* GetRotation() override { return &cameraRotation; }
    void ApplyToFrame(RwFrameWrapper& frame) override;

    // Settings.
    Vector3 lookAtOffset{0.0f, 1.0f, 0.0f};
    float localAngleX = 0.0f;
    float localAngleY = 0.0f;
    float minDistance = 3.0f;
    float maxDistance = 8.0f;
    float maxDistanceSpeed = 150.0f; // km/h
    Vector3 rotationSmoothing{0.9f, 0.9f, 0.9f};
    Vector3 rotationScaling{1.0f, 0.0f, 0.2f};
    float distanceSmoothing = 0.9f;
    Vector3 driverOffset{0.0f, 0.5f, -4.0f};
    float beingVostekDistance = 10.0f;

    int followedIndex = 0;

    // State.
    bool initialised = false;
    Vector3 targetPoint;
    float smoothedPitch = 0.0f, smoothedYaw = 0.0f, smoothedRoll = 0.0f;
    float distance = 0.0f;
    float wheeliePitch = 0.0f;
    float victimBlend = 0.0f; // 0..1
    Vector3 cameraPosition;
    Quaternion cameraRotation;

    // Shared by all instances: the orbit's yaw and distance, and whether the distance
    // has been given its first value.
    static inline float orbitYaw = 0.0f;
    static inline float orbitDistance = 0.0f;
    static inline bool orbitStarted = false;

private:
    struct Angles {
        float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    };
    // The steps of Update.
    static float TrackYaw(const ChaseSubject& subject);
    Angles GoalAngles(const ChaseSubject& subject, float trackYaw, float dt);
    void Snap(const Angles& goal);
    Quaternion Smooth(const Angles& goal);
    Vector3 FollowOffset(const ChaseSubject& subject, const Quaternion& view);
    Vector3 OrbitOffset(float dt);
    Vector3 PullIn(const Vector3& offset, const Quaternion& view) const;
};

#pragma once
// A camera at a fixed place, or one that moves along the track with a track position,
// turning smoothly to watch a target render object or the middle of the track at that
// position (a replay camera). Without a track (the menus) it stands at "Position" and
// keeps the rotation its frame has. The first ApplyToFrame after construction or
// Activate turns it at once; later ones turn it by 1 - "Orientation Smoothing".
#include "render/CameraControl.h"

class RenderObject;
class TrackView;

class CarTargetCameraControl : public CameraControl {
public:
    static CameraControl* CreateInstance() { return new CarTargetCameraControl; }

    const char* GetClassName() const override { return "CarTargetCameraControl"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void Update(float /*dt*/) override {}
    bool Activate() override;
    bool Deactivate() override;
    Vector3* GetPosition() override { return &position; }
    Quaternion* GetRotation() override;
    void ApplyToFrame(RwFrameWrapper& frame) override;

    // Where the camera stands for track position p (lap fraction): "Position", moved
    // with the track between the two move positions while "Is Moving" is on.
    Vector3 PositionFor(float p, const TrackView* track) const;
    // The rotation that looks from `from` at `at`, up kept as near the world's up as
    // it goes (the world's z when looking straight up or down); `previous` when the
    // two points are one.
    static Quaternion LookRotation(const Vector3& from, const Vector3& at, const Quaternion& previous);

    // Settings.
    Vector3 position{0.0f, 20.0f, 0.0f};
    float rotationSpeed = 1.0f; // kept in the file, used by nothing
    float orientationSmoothing = 0.8f;
    float startTrackPosition = 0.0f;
    float endTrackPosition = 0.0f;
    bool isMoving = false;
    float startMoveTrackPosition = 0.0f;
    float endMoveTrackPosition = 0.0f;

    // State.
    Quaternion currentRotation;
    Quaternion goalRotation;
    bool initialised = false;
    float trackPosition = 0.0f;
    RenderObject* target = nullptr; // not owned
};

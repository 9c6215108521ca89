#pragma once
// The articulated lorry of the road traffic (kind kKindLorry): a tractor and a trailer
// in one model, the trailer the second frame reached below the model's root (depth
// first; the shadow model has the same frames). The tractor stands at the route
// parameter facing the route kNearMetres behind it; the trailer's pivot stands there,
// facing the route kFarMetres behind, so the trailer swings through the bends. Each
// part has a key-framed body: the tractor's shape "<model>1.xml", the trailer's
// "<model>2.xml" (without that file the trailer has no body). Its tail lamps ride on
// the trailer; its flash and horn cycle is always the long one. It drives like any
// other vehicle, kLorryMetres long.
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "elements/traffic/TrafficVehicle.h"
#include "kit/gfx/math.h"

class ArticulatedLorry : public TrafficVehicle {
public:
    static constexpr float kLorryMetres = 13.0f;
    static constexpr float kNearMetres = 3.0f, kFarMetres = 10.0f;
    // The trailer's frame: the depth-first count of the frames below the model's root.
    static constexpr int kTrailerFrameCount = 1;

    ArticulatedLorry() = default;
    ~ArticulatedLorry() override;
    const char* GetClassName() const override { return "ArticulatedLorry"; }

    void Create() override;
    void CreateRigidBody() override;
    // The trailer's body, then the tractor's and the shape references.
    void DestroyRigidBody() override;
    // Both bodies keyed hard (also in slow motion); teleporting puts them at rest.
    void UpdateRigidBody(float dt) override;
    bool OwnsBody(const void* physicsBody) const override;
    void PlaceOnRoute() override;
    int LightCycle() const override { return kCruiseCycle; }

    RigidBody* GetTrailerBody() const { return trailerBody; }
    // Through the trailer frame.
    Vector3 RearLampInModel(const Vector3& lamp) const override;

    kit::gfx::Frame* trailerFrame = nullptr;       // in the model (not owned)
    kit::gfx::Frame* shadowTrailerFrame = nullptr; // in the shadow model (not owned)
    Quaternion trailerRotation;                    // world
    Vector3 trailerPosition;                       // world, the trailer's pivot
    kit::gfx::Matrix trailerMatrix;                // the trailer frame against the tractor

private:
    RigidBody* trailerBody = nullptr;                      // owned
    CollisionListener* trailerCollisionListener = nullptr; // owned
};

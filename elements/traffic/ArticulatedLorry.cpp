/*
 * Places a two-part lorry on its route and moves a physics body for either part. PlaceOnRoute
 * takes three route points, derives both world turns from them and turns the trailer frames of
 * model and shadow; UpdateRigidBody carries the stored places to the bodies, so placing has to
 * come first for them to be current. Create looks up the trailer frames once the base has run, and
 * DestroyRigidBody drops them again.
 */
#include "elements/traffic/ArticulatedLorry.h"

#include "core/Matrix3.h"
#include "elements/traffic/TrafficRoute.h"
#include "kit/gfx/frame.h"
#include "kit/phys/Keyframe.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"

#include <cmath>

namespace {

namespace gfx = kit::gfx;

// The frame reached `count`-th (from 0) walking the frames below `root` depth first.
gfx::Frame* FrameAtCount(gfx::Frame* root, int count) {
    // Goes down before across: with children A (holding A1) and B, count 1 finds A1. Too few
    // frames give null.
    int seen = 0;
    gfx::Frame* found = nullptr;
    const auto walk = [&](auto& self, gfx::Frame* frame) -> void {
        for (gfx::Frame* child : frame->children) {
            if (found)
                return;
            if (seen++ == count) {
                found = child;
                return;
            }
            self(self, child);
        }
    };
    if (root)
        walk(walk, root);
    return found;
}

gfx::Frame* TrailerFrameOf(Clump* clump) {
    return clump ? FrameAtCount(clump->GetFrame(), ArticulatedLorry::kTrailerFrameCount) : nullptr;
}

// Facing along d (+z forward, +y up), as every vehicle on its route.
Quaternion Facing(const Vector3& d) {
    // Pitch about x first, then yaw about y. A climb needs a negative pitch, because a positive
    // turn about x tips +z downwards.
    return Quaternion::FromAxisAngle(std::atan2(d.x, d.z), Vector3(0.0f, 1.0f, 0.0f)) *
           Quaternion::FromAxisAngle(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)), Vector3(1.0f, 0.0f, 0.0f));
}

gfx::Matrix TurnKeeping(const Quaternion& turn, const gfx::V3& place) {
    const Matrix3 m = turn.ToMatrix();
    gfx::Matrix out;
    out.right = {m.m00, m.m10, m.m20};
    out.up = {m.m01, m.m11, m.m21};
    out.at = {m.m02, m.m12, m.m22};
    out.pos = place;
    return out;
}

void SetTurn(gfx::Frame* frame, const Quaternion& turn) {
    if (!frame)
        return;
    // The frame's own offset is put back in, so the trailer turns without leaving its pivot.
    gfx::FrameTransform(frame, TurnKeeping(turn, frame->modelling.pos), gfx::kCombineReplace);
    gfx::FrameUpdateObjects(frame);
}

void PutAtRest(RigidBody& body, const Vector3& at, const Quaternion& turn) {
    body.SetPosition(at);
    body.SetRotation(turn);
    body.SetLinearVelocity(Vector3());
    body.SetAngularVelocity(Vector3());
    body.Deactivate();
}

} // namespace

ArticulatedLorry::~ArticulatedLorry() {
    // Here, while the trailer is still this lorry's to give back.
    Destroy();
}

void ArticulatedLorry::Create() {
    TrafficVehicle::Create();
    trailerFrame = TrailerFrameOf(model);
    shadowTrailerFrame = TrailerFrameOf(shadowModel);
    if (trailerFrame)
        trailerMatrix = trailerFrame->modelling;
    const float routeLength = RouteLength();
    // A share of the route: on 1000 m the lorry is 0.013 long.
    length = routeLength > 0.0f ? kLorryMetres / routeLength : 0.0f;
}

void ArticulatedLorry::CreateRigidBody() {
    if (!IsKind(kind))
        return;
    const std::string& shape = GetKinds()[size_t(kind)].model;
    body = CreateBodyFromShape(kBodySlot, shape + "1", collisionListener);
    trailerBody = CreateBodyFromShape(kTrailerSlot, shape + "2", trailerCollisionListener);
}

void ArticulatedLorry::DestroyRigidBody() {
    RemoveBody(trailerBody, trailerCollisionListener);
    TrafficVehicle::DestroyRigidBody();
    // The pointers lead into the models; with null, PlaceOnRoute leaves the trailer frames alone.
    trailerFrame = shadowTrailerFrame = nullptr;
}

bool ArticulatedLorry::OwnsBody(const void* physicsBody) const {
    return TrafficVehicle::OwnsBody(physicsBody) ||
           (trailerBody && physicsBody && trailerBody->GetBody() == physicsBody);
}

void ArticulatedLorry::PlaceOnRoute() {
    const float routeLength = RouteLength();
    if (!route || !(routeLength > 0.0f))
        return;
    // Behind is the higher parameter when driving backwards. On a 1000 m route at 0.5, driving
    // forwards, p1 lies at 0.497 and p2 at 0.490.
    const float behind = DrivesBackwards() ? 1.0f : -1.0f;
    const Vector3 p0 = route->GetPoint(routeParam);
    const Vector3 p1 = route->GetPoint(routeParam + behind * kNearMetres / routeLength);
    const Vector3 p2 = route->GetPoint(routeParam + behind * kFarMetres / routeLength);
    position = p0;
    rotation = Facing(p0 - p1);
    trailerPosition = p1;
    trailerRotation = Facing(p1 - p2);
    // The trailer frame hangs below the tractor's, so it takes its turn against the tractor; a
    // world turn would count the tractor's twice.
    const Quaternion relative = rotation.Inverse() * trailerRotation;
    if (trailerFrame) {
        SetTurn(trailerFrame, relative);
        // Kept for RearLampInModel, so that the tail lamps follow the trailer through the bend.
        trailerMatrix = trailerFrame->modelling;
    }
    SetTurn(shadowTrailerFrame, relative);
}

void ArticulatedLorry::UpdateRigidBody(float dt) {
    // A jump is set directly with zero speeds instead of being keyed as a movement over dt. One
    // call uses the flag up.
    if (teleport) {
        if (body)
            PutAtRest(*body, position, rotation);
        if (trailerBody)
            PutAtRest(*trailerBody, trailerPosition, trailerRotation);
        teleport = false;
        return;
    }
    if (body)
        kit::phys::ApplyHardKeyframe(*body->GetBody(), {ToKit(position), ToKit(rotation)}, dt);
    if (trailerBody)
        kit::phys::ApplyHardKeyframe(*trailerBody->GetBody(), {ToKit(trailerPosition), ToKit(trailerRotation)},
                                     dt);
}

Vector3 ArticulatedLorry::RearLampInModel(const Vector3& lamp) const {
    const gfx::V3 turned = gfx::TransformVector(trailerMatrix, {lamp.x, lamp.y, lamp.z});
    return Vector3(trailerMatrix.pos.x + turned.x, trailerMatrix.pos.y + turned.y, trailerMatrix.pos.z + turned.z);
}

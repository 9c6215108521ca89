/*
 * Places a bike's lamps in the world and hands them as sprites to the installed queue. Update
 * picks the pose and the viewing camera, then QueueLights turns the model-space offsets into world
 * positions and gives each lamp a brightness from the view direction. The brake flag and the sizes
 * decide which lamps are sent. The queue pointer is shared by all bikes, so installing another one
 * redirects every later light.
 */
#include "physics/BikeLights.h"

#include "game/PlayerInfo.h"
#include "kit/gfx/frame.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/RenderContext.h"
#include "render/RwMatrixConvert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFacingThreshold = 0.2f;
constexpr float kFacingScale = 1.25f;
// Looking along the model's backward axis the viewer faces its head lights.
const Vector3 kModelBackward(0.0f, 0.0f, -1.0f);

// Its AddLight does nothing, and Install swaps null for it, so Get always returns a usable queue.
LightSpriteQueue droppingQueue;
LightSpriteQueue* installedQueue = &droppingQueue;

// Both key tables are indexed by the Light enum, so their order must match it.
constexpr const char* kOffsetKeys[BikeLights::kLightCount] = {"front offset left", "front offset right",
                                                              "rear offset", "brake offset"};
constexpr const char* kSizeKeys[BikeLights::kLightCount] = {"front size left", "front size right",
                                                            "rear size", "brake size"};

} // namespace

LightSpriteQueue* LightSpriteQueue::Get() { return installedQueue; }

void LightSpriteQueue::Install(LightSpriteQueue* queue) { installedQueue = queue ? queue : &droppingQueue; }

void BikeLights::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Bike Lights", name);
    for (int i = 0; i < kLightCount; ++i) {
        s.SerializeVector3(kOffsetKeys[i], offsets[i]);
        s.SerializeFloat(kSizeKeys[i], sizes[i]);
    }
    s.EndSection();
}

float BikeLights::Brightness(const Vector3& axis, const Vector3& view) {
    // With unit vectors, a lamp faced squarely gives (1 - 0.2) x 1.25 = 1, a dot product of 0.6
    // gives 0.5, and 0.2 or less gives 0.
    return std::max((axis.Dot(view) - kFacingThreshold) * kFacingScale, 0.0f);
}

Camera* BikeLights::ViewerOf(int riderId) {
    const RenderContext& context = GetRenderContext();
    Camera* main = context.playerCameras[0];
    if (context.playerCount < 2)
        return main;
    const PlayerInfo* players = PlayerInfo::Instance();
    Camera* own = riderId == 0 ? players->player1Camera : players->player2Camera;
    // Falls back to the main camera, so the result is null only when that one is null too.
    return own ? own : main;
}

void BikeLights::QueueLights(const Vector3& position, const Quaternion& rotation, const Vector3& eye,
                             const Vector3& view, bool pull) const {
    LightSpriteQueue* queue = LightSpriteQueue::Get();
    const Vector3 backward = rotation.Rotate(kModelBackward);
    for (int i = 0; i < kLightCount; ++i) {
        if (i == kBrake && !brakeLight)
            continue;
        // Only the front right lamp is dropped for a zero size; another lamp of size 0 is still
        // queued.
        if (i == kFrontRight && sizes[i] == 0.0f)
            continue;
        const bool front = i == kFrontLeft || i == kFrontRight;
        const Vector3 axis = front ? backward : backward * -1.0f;
        Vector3 at = rotation.Rotate(offsets[i]) + position;
        if (pull) {
            const Vector3 towards = eye - at;
            const float distance = towards.Length();
            // Dividing by the distance makes the shift exactly the lamp's size: size 1 seen from
            // 10 units away ends up 9 away. The check above avoids dividing by zero when the eye
            // is at the lamp.
            if (distance > 0.0f)
                at = at + towards * (sizes[i] / distance);
        }
        const int kind = front ? kKindFront : (i == kRear ? kKindRear : kKindBrake);
        queue->AddLight(kind, at, sizes[i], Brightness(axis, view));
    }
}

void BikeLights::Update(float) {
    ++updates;
    if (!bike)
        return;
    // The drawn pose is the fallback for when there is no model, active level or frame. Otherwise
    // the frame's world matrix replaces both values, so the lamps follow the model as placed.
    Vector3 position = bike->pose.drawPosition;
    Quaternion rotation = bike->pose.modelRotation;
    if (ClumpLOD* model = bike->GetModel()) {
        if (Clump* level = model->GetLevel(model->GetActiveLevel()); level && level->GetFrame()) {
            const kit::gfx::Matrix& ltm = kit::gfx::FrameGetLTM(level->GetFrame());
            position = Vector3FromKit(ltm.pos);
            rotation = QuaternionFromRwMatrix(ltm);
        }
    }
    // A bike without a rider uses its slot in place of the rider id to choose the camera.
    const int riderId = bike->rider ? bike->rider->GetId() : bike->slot;
    const Camera* viewer = ViewerOf(riderId);
    if (!viewer)
        return;
    // Two players look from different places, and a sprite pulled towards one camera would be
    // displaced for the other.
    const bool onePlayer = GetRenderContext().playerCount < 2;
    QueueLights(position, rotation, viewer->GetPosition(), viewer->GetAtVector(), onePlayer);
}

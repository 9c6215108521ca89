#pragma once
// The head, tail and brake light sprites of a bike, queued every frame while the bike
// is not crashed. Settings section "Bike Lights": an offset (model axes, forward +z)
// and a size per light, in the order front left, front right, rear, brake; a front
// right size of 0 makes a one-lamp bike. The bike sets the brake flag each frame.
//
// Each light's brightness is how squarely it faces the viewer: max((axis . D - 0.2) x
// 1.25, 0) with D the viewer's view direction and the axis the bike's backward axis for
// the head lights (a viewer ahead, looking back at the bike, sees them at full), its
// forward axis for the tail and brake lights. In a one-player
// game the sprite is pulled towards the camera by its size (so that the bike's own
// body does not hide it). The viewer is the main camera; with two players riders 0
// and 1 are seen by their own player's camera, every other rider by the second
// player's (both player 1's while the split-screen cameras are not made).
//
// The sprites go to the light-sprite queues of the level's elements through
// LightSpriteQueue (the elements install it at start-up); until then they are dropped.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Vector.h"

class Bike;
class Camera;

// Where light sprites are queued: kind 0 front, 1 rear, 2 brake. The installed queue,
// or one that drops them.
class LightSpriteQueue {
public:
    virtual ~LightSpriteQueue() = default;
    virtual void AddLight(int /*kind*/, const Vector3& /*position*/, float /*size*/, float /*brightness*/) {}

    static LightSpriteQueue* Get();
    // Null puts the dropping queue back.
    static void Install(LightSpriteQueue* queue);
};

class BikeLights : public Object {
public:
    enum Light { kFrontLeft, kFrontRight, kRear, kBrake, kLightCount };
    // The sprite queues' kinds.
    static constexpr int kKindFront = 0;
    static constexpr int kKindRear = 1;
    static constexpr int kKindBrake = 2;

    explicit BikeLights(Bike* owner) : bike(owner) {}
    const char* GetClassName() const override { return "BikeLights"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Queues the lights at the bike's active model level, seen from its viewer.
    void Update(float dt);
    // The sprites are drawn with the elements' light queues: nothing here.
    void Render() {}

    // The lights at model pose (position, rotation) seen along `view` from `eye`;
    // `pull` moves each sprite towards the eye by its size.
    void QueueLights(const Vector3& position, const Quaternion& rotation, const Vector3& eye,
                     const Vector3& view, bool pull) const;
    // max((axis . view - 0.2) x 1.25, 0).
    static float Brightness(const Vector3& axis, const Vector3& view);
    // The camera that sees rider `riderId` (null when there is none).
    static Camera* ViewerOf(int riderId);

    Bike* bike;
    Vector3 offsets[kLightCount];
    float sizes[kLightCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool brakeLight = false;
    int updates = 0;
};

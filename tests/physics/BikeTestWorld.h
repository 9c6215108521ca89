#pragma once
// A small world for bike and controller tests that need no level: a flat ring road
// (500 m round its centre line, 12 m wide, lateral 0 on the outer edge, driven
// anticlockwise seen from above), riders on bikes, the message server running and a
// scripted input. FlatLevel.h has the same on the generated flat test level.
#include "core/MessageServer.h"
#include "kit/gfx/clump.h"
#include "physics/Bike.h"
#include "physics/BikeTrack.h"
#include "physics/HumanBikeController.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/support/ScriptedInput.h"

#include <cmath>

namespace biketest {

class RingTrack : public BikeTrack {
public:
    static constexpr float kLength = 500.0f;
    static constexpr float kWidth = 12.0f;
    static constexpr float kRadius = kLength / (2.0f * 3.14159265f);

    float GetLength() const override { return kLength; }
    float FindDistance(const Vector3& p, int) override {
        float d = std::atan2(p.z, p.x) / (2.0f * 3.14159265f);
        return d < 0.0f ? d + 1.0f : d;
    }
    Vector3 TrackSpaceToWorld(float d, float l, Vector3* direction) const override {
        const float a = d * 2.0f * 3.14159265f;
        const float r = kRadius + kWidth * 0.5f - kWidth * l;
        if (direction)
            *direction = Vector3(-std::sin(a), 0.0f, std::cos(a));
        return {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    // The ground is the plane y = 0 (none when `ground` is off).
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override {
        ++rays;
        if (!ground || (from.y < 0.0f) == (to.y < 0.0f) || from.y == to.y)
            return false;
        const float t = from.y / (from.y - to.y);
        *hit = from + (to - from) * t;
        hit->y = 0.0f;
        return true;
    }
    bool ground = true;
    int rays = 0;
};

// A riding human player `id` on `bike` (set up by the caller) with the human
// controller, both in the biker manager's lists.
inline Character* AddHumanRider(Bike* bike, int id = 0) {
    Character* rider = new Character;
    rider->id = id;
    rider->humanPlayers = id + 1;
    rider->SetBike(bike);
    rider->SetController(new HumanBikeController);
    rider->state = CHAR_STATE_RIDING;
    rider->Activate();
    BikerManager::Instance()->AddRider(rider);
    BikerManager::Instance()->AddBike(bike);
    return rider;
}

// The message server running, riders on bikes in the biker manager's lists and a
// scripted input; the riders leave with it. The track is the caller's.
class RiderWorld {
public:
    RiderWorld() { MessageServer::Instance()->Init(); }
    ~RiderWorld() {
        ClearRiders();
        MessageServer::Instance()->Shutdown();
    }
    RiderWorld(const RiderWorld&) = delete;
    RiderWorld& operator=(const RiderWorld&) = delete;

    // A rider with a bike, in the biker manager's lists.
    Character* AddRider(int id, bool human) {
        Character* rider = new Character;
        rider->id = id;
        rider->humanPlayers = human ? id + 1 : 0;
        Bike* bike = new Bike;
        bike->slot = id;
        rider->SetBike(bike);
        rider->Activate();
        BikerManager::Instance()->AddRider(rider);
        BikerManager::Instance()->AddBike(bike);
        const BikeTrack* track = BikeTrack::Get();
        BikerManager::Instance()->trackLength = track ? track->GetLength() : 0.0f;
        return rider;
    }
    int Send(Bike& bike, const char* message, void* data) {
        MessageServer* server = MessageServer::Instance();
        return static_cast<int>(server->SendMessageTo(&bike, server->GetMessageId(message), data));
    }
    static void ClearRiders() { BikerManager::Instance()->Clear(); }

    testsupport::ScriptedInput input;
};

// The ring road installed as the track.
class World : public RiderWorld {
public:
    World() { BikeTrack::Install(&track); }
    ~World() {
        ClearRiders();
        BikeTrack::Install(nullptr);
    }

    // Puts the bike at (distance, lateral) of the ring.
    static void Place(Bike& bike, float distance, float lateral) {
        Vector3 direction;
        bike.position = RingTrack().TrackSpaceToWorld(distance, lateral, &direction);
        bike.vehicleReadings.forward = direction;
    }

    RingTrack track;
};

// Stands the bike at `at` and turns every detail level of its model to face +x, as a
// picture test draws it without a physics step.
inline void PlaceModelFacingX(Bike* bike, const Vector3& at) {
    bike->position = at;
    kit::gfx::Matrix placed;
    placed.right = {0, 0, -1};
    placed.up = {0, 1, 0};
    placed.at = {1, 0, 0};
    placed.pos = {at.x, at.y, at.z};
    for (int level = 0; level < bike->GetModel()->GetLevelCount(); ++level) {
        kit::gfx::Frame* frame = bike->GetModel()->GetLevel(level)->GetFrame();
        *kit::gfx::FrameGetMatrix(frame) = placed;
        kit::gfx::FrameUpdateObjects(frame);
    }
}

} // namespace biketest

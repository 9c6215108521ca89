#pragma once
// race_sim's finite check (--check finite): after every frame, every body in the
// physics world (position, rotation, linear and angular velocity) and every bike's pose
// (position, rotation, the model's position and rotation, where it is drawn) must hold
// finite numbers, and the physics kit must not have been handed a value that is not
// one (it refuses such a value with a warning, so the body itself stays finite). The
// first bad value is kept with its frame and what it belongs to.
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "kit/phys/World.h"
#include "physics/Bike.h"
#include "physics/BodyOwner.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsError.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

class FiniteWatch {
public:
    // The kit's reports go through a handler that notes the refused values first; it
    // replaces the physics engine's own (the same handler with the note added).
    void Install() {
        auto* handler = new NotingHandler(*this);
        handler->SetEnabled(PhysicsError::kSilencedId, false);
        kit::phys::SetReportHandler(handler);
    }

    // Before frame `number` runs: the kit's refusals from now on are that frame's.
    void BeginFrame(int number) { frame = number; }
    // After the frame: the world's bodies and the bikes' poses.
    void Check(const BikerManager& manager) {
        if (Failed())
            return;
        for (const Bike* bike : manager.GetBikes())
            CheckBike(*bike, RiderName(manager, *bike));
        const kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
        for (int i = 0; world && i < world->GetBodyCount() && !Failed(); ++i)
            CheckBody(*world->GetBody(i), i);
    }

    bool Failed() const { return firstFrame >= 0; }
    // "frame N: <what>" of the first bad value.
    std::string FirstBad() const {
        return Failed() ? "frame " + std::to_string(firstFrame) + ": " + first : "";
    }

private:
    class NotingHandler : public PhysicsError {
    public:
        explicit NotingHandler(FiniteWatch& watch) : watch(watch) {}
        void Warning(const kit::phys::Report& report) override {
            if (report.id == kit::phys::kReportNonFinite)
                watch.Bad(std::string(report.subject) +
                          (report.body ? " of " + NameBodyOwner(*report.body) : std::string()) + ": " +
                          report.text);
            PhysicsError::Warning(report);
        }

    private:
        FiniteWatch& watch;
    };

    static bool Finite(const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    static bool Finite(const Quaternion& q) {
        return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    }
    static bool Finite(const kit::phys::Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    static bool Finite(const kit::phys::Quat& q) {
        return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    }

    static std::string RiderName(const BikerManager& manager, const Bike& bike) {
        const Character* rider = manager.GetCharacterByBike(&bike);
        return "rider " + std::to_string(rider ? rider->GetId() : bike.slot) + "'s bike";
    }

    void CheckBike(const Bike& bike, const std::string& name) {
        if (!Finite(bike.position))
            Bad(name + ": position");
        else if (!Finite(bike.rotation))
            Bad(name + ": rotation");
        else if (!Finite(bike.pose.modelPosition))
            Bad(name + ": model position");
        else if (!Finite(bike.pose.modelRotation))
            Bad(name + ": model rotation");
        else if (!Finite(bike.pose.drawPosition))
            Bad(name + ": drawn position");
    }

    // What a body of the world belongs to, for the report.
    static std::string BodyName(const kit::phys::Body& body, int index) {
        return NameBodyOwner(body) + " (body " + std::to_string(index) + " of the world)";
    }

    void CheckBody(const kit::phys::Body& body, int index) {
        const char* part = !Finite(body.GetPosition())          ? "position"
                           : !Finite(body.GetRotation())        ? "rotation"
                           : !Finite(body.GetLinearVelocity())  ? "linear velocity"
                           : !Finite(body.GetAngularVelocity()) ? "angular velocity"
                                                                : nullptr;
        if (part)
            Bad(BodyName(body, index) + ": " + part);
    }

    void Bad(const std::string& what) {
        if (Failed())
            return;
        firstFrame = frame;
        first = what;
    }

    int frame = 0;
    int firstFrame = -1;
    std::string first;
};

} // namespace bench

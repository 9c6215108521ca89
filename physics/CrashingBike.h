#pragma once
// The pieces a crashed bike breaks into. Stand-in until the crash pieces land: one
// piece, the whole model, which takes the bike's pose when activated and is drawn
// there; the count of active crashing bikes is shared. It writes no settings keys.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

class Bike;
class RigidBody;

class CrashingBike : public Object {
public:
    const char* GetClassName() const override { return "CrashingBike"; }
    void Serialize(Serializer&, const char*) override {}
    ~CrashingBike() override {
        if (active)
            --activeCount;
    }

    void LoadShapes(Bike* owner) {
        bike = owner;
        ++shapeLoads;
    }
    // Piece 0 takes the bike's pose.
    void Activate(const Vector3& position, const Quaternion& rotation) {
        if (!active)
            ++activeCount;
        active = true;
        piecePosition = position;
        pieceRotation = rotation;
    }
    void Deactivate() {
        if (active)
            --activeCount;
        active = false;
    }
    bool IsActive() const { return active; }
    Vector3 GetPiecePosition() const { return piecePosition; }
    // The first piece's body (the stand-in has none unless one is handed to it).
    RigidBody* GetFirstPieceBody() const { return firstPieceBody; }

    static inline int activeCount = 0;
    Bike* bike = nullptr;
    bool active = false;
    int shapeLoads = 0;
    int renders = 0;
    Vector3 piecePosition;
    Quaternion pieceRotation;
    RigidBody* firstPieceBody = nullptr;
};

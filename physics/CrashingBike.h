#pragma once
// The pieces a crashed bike breaks into: rigid bodies built from groups of the model's
// frames, which tumble under physics while the frames follow them. LoadShapes (at the
// bike's Init) gives every frame a shape, from "<CP>\Bikes\<model>\shape_%02d.xml" (a
// hull in physics axes, forward +x) or else the hull of the frame's own vertices, and
// a mass of 500 x the volume of the shape's box; each of the six crash variants groups
// the frames into pieces (a table per model). A frame without vertices or volume
// belongs to no piece (one warning), an empty piece is not made.
//
// Activate throws the variant's pieces into the world with the chassis' motion (only
// one crash at a time gets its variant: the others fall back to variant 0, except
// variant 4); Update parks run-away pieces, slows them by air resistance after
// "crashingBikeAirResistanceDelay" (never in variant 0), moves the model's frames
// after them and, from variant 2 on, burns: the "burning loop" and "crash explosion"
// voices and the rider's crash sparks. Deactivate takes them out again and puts every
// frame back at rest. A piece body's origin is the model origin (its rotation the
// chassis' turned into model axes), its centre of mass its hulls' centroid.
#include "core/AudioVoice.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class Bike;
class CollisionListener;
class RigidBody;
namespace kit::phys {
class Shape;
struct Vec3;
} // namespace kit::phys

class CrashingBike : public Object {
public:
    static constexpr int kVariants = 6;
    static constexpr int kMaxPieces = 12;
    static constexpr float kMassPerVolume = 500.0f;
    static constexpr float kRunAwayLimit = 10000.0f;
    static constexpr float kMaxAirSpeed = 200.0f;
    static constexpr int kCrashLayer = 7;
    static constexpr int kFallbackVariant = 0;
    static constexpr int kKeptVariant = 4;
    static constexpr int kFirstBurningVariant = 2;

    struct Piece {
        std::vector<int> frames;
        kit::phys::Shape* shape = nullptr; // one reference
        float mass = 0.0f;
    };
    struct Variant {
        std::vector<Piece> pieces;
        std::vector<int> frameToPiece; // -1: no piece
    };

    CrashingBike();
    ~CrashingBike() override;
    CrashingBike(const CrashingBike&) = delete;
    CrashingBike& operator=(const CrashingBike&) = delete;
    const char* GetClassName() const override { return "CrashingBike"; }
    void Serialize(Serializer&, const char*) override {}

    // The piece words of a model's variant ("ABJLNOP CKD EFG HIM").
    static const char* PieceTable(int model, int variant);
    void LoadShapes(Bike* owner);
    void Activate(int variant, const Vector3& position, const Quaternion& rotation,
                  const Vector3& linearVelocity, const Vector3& angularVelocity);
    void Deactivate();
    void Update(float dt);
    void Render();
    bool IsActive() const { return active; }
    int GetVariant() const { return activeVariant; }
    int GetPieceCount() const { return int(bodies.size()); }
    // Piece i's body origin, and its rotation in chassis axes (a crash without pieces:
    // where it started).
    Vector3 GetPiecePosition(int i = 0) const;
    Quaternion GetPieceRotation(int i = 0) const;
    RigidBody* GetFirstPieceBody() const { return bodies.empty() ? nullptr : bodies[0].get(); }
    RigidBody* GetPieceBody(int i) const {
        return i >= 0 && i < GetPieceCount() ? bodies[size_t(i)].get() : nullptr;
    }
    const Variant& GetVariantPieces(int variant) const { return variants[variant]; }
    // Puts the pieces (their shape references taken over) in place of the variant's.
    void SetPieces(int variant, std::vector<Piece> pieces);
    float GetFrameMass(int frame) const { return frameMasses[size_t(frame)]; }
    static int GetActiveCount() { return activeCount; }

    // One frame of air resistance: the velocity change -v x min(1, k |v|^2 dt / 0.02),
    // never beyond stopping; a velocity above 200 or not a number becomes 0.
    static Vector3 AirResistance(const Vector3& velocity, float k, float dt);

    Bike* bike = nullptr;
    float crashTime = 0.0f;

private:
    void ReleaseShapes();
    // The frame's shape and the volume of its box.
    kit::phys::Shape* FrameShape(int frame, float* boxVolume);
    std::vector<kit::phys::Vec3> FramePoints(int frame) const;
    void FollowPieces();
    void RestoreFrames();

    std::vector<kit::phys::Shape*> frameShapes; // one reference each (or null)
    std::vector<float> frameMasses;
    Variant variants[kVariants];
    int activeVariant = -1;
    bool active = false;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    std::vector<std::unique_ptr<CollisionListener>> listeners;
    AudioVoiceHandle burning, explosion;
    Vector3 startPosition;
    Quaternion startRotation;
    static inline int activeCount = 0;
};

#pragma once
// The push a computer rider feels from the riders around it. For every other riding
// bike (in gang war only those of the other team) the bike's place relative to the own
// bike, squeezed along the own forward axis by the closing speed, gives a sideways
// force: full strength within the near distance, fading to nothing at the near end.
// Riders ahead push fully, riders beside less, riders 2 m or more behind not at all.
// The planned path (ComputerBikeAi) adds the sum to its path offset, so riders move
// aside for the ones close ahead and beside them. Main thread only; the table of
// values is fixed at construction.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <array>

class Character;

class AiRepulsion : public Object {
public:
    // One bike's values: the near zone (distance, force, end), the far zone (start,
    // end, force) and the cut-off, in squeezed metres.
    struct Entry {
        float nearDistance = 0.8f;
        float nearForce = 10.0f;
        float nearEnd = 1.5f;
        float farStart = 3.0f;
        float farEnd = 7.0f;
        float farForce = 0.0f;
        float cutOff = 80.0f;
    };
    static constexpr int kEntries = 10; // one per bike index of the biker manager
    // The forward offset squeeze: max(kMinSqueeze, kSqueezePerSpeed x closing speed).
    static constexpr float kMinSqueeze = 3.0f;
    static constexpr float kSqueezePerSpeed = 1.2f;
    // The side factor over x0, the own bike's lead on the other along its forward axis:
    // full up to kSideFullBehind (the other 2 m ahead), none beyond kSideNoneAhead.
    static constexpr float kSideFullBehind = -2.0f;
    static constexpr float kSideNoneAhead = 2.0f;
    static constexpr float kSideSlope = 0.25f;
    // Below this own speed (m/s) the push scales down with the speed.
    static constexpr float kSlowSpeed = 20.0f;
    static constexpr float kSlowFactor = 0.05f;

    explicit AiRepulsion(Character* rider);
    const char* GetClassName() const override { return "AiRepulsion"; }
    // An empty section "AiRepulsion".
    void Serialize(Serializer& serializer, const char* name) override;

    // The summed push from every other riding bike.
    Vector3 Compute() const;
    // The push of one bike: `offset` = own position - other position, the relative
    // speed (m/s), the own velocity and rotation.
    static Vector3 Force(const Entry& entry, const Vector3& offset, float relativeSpeed,
                         const Vector3& ownVelocity, const Quaternion& ownRotation);
    const Entry& GetEntry(int index) const { return entries[size_t(index)]; }

private:
    Character* rider;
    std::array<Entry, kEntries> entries{};
};

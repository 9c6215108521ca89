/*
 * Finds the owner of a physics body by comparing its address with the bodies that the roster's
 * bikes and riders hold. NameBodyOwner asks the bikes first, then the ragdolls, and takes the
 * first name that isn't empty; only when both fail does it fall back on the body's properties. The
 * helpers return "" for no match, which keeps the search going.
 */
#include "physics/BodyOwner.h"

#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/CrashingBike.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"

namespace {

// Compares addresses, not contents; a missing wrapper matches nothing.
bool Is(const RigidBody* wrapper, const kit::phys::Body& body) {
    return wrapper && wrapper->GetBody() == &body;
}

std::string BikeName(const Bike& bike) {
    return bike.rider ? "rider " + std::to_string(bike.rider->GetId()) + "'s bike"
                      : "bike " + std::to_string(bike.slot);
}

// The bike part the body is, or "".
std::string BikePart(const Bike& bike, const kit::phys::Body& body) {
    if (Is(bike.GetChassis(), body))
        return BikeName(bike) + "'s chassis";
    const CrashingBike* crashing = bike.crashing.get();
    // The null test sits in the loop condition, so a bike without crash pieces skips the loop.
    for (int piece = 0; crashing && piece < crashing->GetPieceCount(); ++piece)
        if (Is(crashing->GetPieceBody(piece), body))
            return BikeName(bike) + "'s crash piece " + std::to_string(piece);
    return "";
}

// The bone of the rider's ragdoll the body is, or "".
std::string RagdollBone(const BikeRider& rider, const kit::phys::Body& body) {
    const Ragdoll* ragdoll = rider.GetRagdoll();
    const std::vector<RigidBody*>* bones = ragdoll ? &ragdoll->GetBodies() : nullptr;
    for (size_t bone = 0; bones && bone < bones->size(); ++bone)
        if (Is((*bones)[bone], body))
            return "rider " + std::to_string(rider.GetId()) + "'s ragdoll bone " + std::to_string(bone);
    return "";
}

// The first property found wins, so the order matters for a body that carries several.
const char* KindOf(const kit::phys::Body& body) {
    return body.HasProperty(kPropertyTrack)            ? "the track"
           : body.HasProperty(kPropertyRagdollBone)    ? "a ragdoll bone"
           : body.HasProperty(kPropertyTraffic)        ? "a traffic vehicle"
           : body.HasProperty(kPropertyDynamicElement) ? "a game element"
           : body.HasProperty(kPropertyCrashPiece)     ? "a crash piece"
                                                       : "a body";
}

} // namespace

std::string NameBodyOwner(const kit::phys::Body& body) {
    // Needs an installed roster; empty bike and rider places in it are skipped.
    const BikeRoster& roster = *BikeRoster::Get();
    for (const Bike* bike : roster.GetBikes())
        if (std::string part = bike ? BikePart(*bike, body) : ""; !part.empty())
            return part;
    for (int i = 0; i < roster.GetRiderCount(); ++i)
        if (const BikeRider* rider = roster.GetRider(i))
            if (std::string bone = RagdollBone(*rider, body); !bone.empty())
                return bone;
    return KindOf(body);
}

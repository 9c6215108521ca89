/*
 * Stores obstacle boxes by id and lists each one in a bucket by its distance min, so that a search
 * over a stretch of road visits only the buckets near it. The map owns the boxes while the buckets
 * hold pointers into it, so every insert, move and removal has to change both together. BeginRange
 * and BeginAll set one shared cursor, which NextBox advances until its count of buckets runs out.
 * Crates are ordinary boxes whose ids are also listed apart; their kind is rewritten for one rider
 * at a time, so it holds only for the rider marked last.
 */
#include "riders/ai/AiObstacleManager.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AStar.h"

#include <algorithm>
#include <cmath>

namespace {

// |a - b| as a fraction of a lap, folded into 0..0.5.
float FoldedLapGap(float a, float b) {
    // Whole laps drop out and the shorter way round is taken: 0.95 and 0.05 differ by 0.9, which
    // folds to 0.1. A gap that is not finite becomes 0, which MarkCrate then treats as near.
    float gap = std::fabs(a - b);
    if (!std::isfinite(gap))
        return 0.0f;
    gap -= std::floor(gap);
    return gap > 0.5f ? 1.0f - gap : gap;
}

} // namespace

// [SECTION] life cycle

void AiObstacleManager::Init() {
    Clear();
    SeedRandom(1);
}

// The id counter is left alone, so an id kept from before the clear finds nothing instead of
// naming a newer box. Ending the walk matters too, since its cursor refers to bucket lists that
// are now empty.
void AiObstacleManager::Clear() {
    obstacles.clear();
    for (std::vector<BucketEntry>& bucket : buckets)
        bucket.clear();
    crates.clear();
    walkBucketsLeft = 0;
    longestLength = 0.0f;
}

// [SECTION] boxes

void AiObstacleManager::SetBox(ASObstacle& box, float lateral, float distance, float width, float length,
                               float lateralSpeed, float distanceSpeed) {
    box.lateralMin = lateral - width * 0.5f;
    box.lateralMax = lateral + width * 0.5f;
    box.distanceMin = distance - length * 0.5f;
    box.distanceMax = distance + length * 0.5f;
    box.lateralSpeed = lateralSpeed;
    box.distanceSpeed = distanceSpeed;
    box.timestamp = TimeInfo::Instance()->GetTotalTime();
    // This only grows until Clear; removing the longest box leaves it, which can make range walks
    // longer but never too short. An infinite length is kept out because it would stay the maximum
    // and could not be turned into a bucket count.
    if (std::isfinite(length))
        longestLength = std::max(longestLength, std::fabs(length));
}

int AiObstacleManager::AddObstacle(float lateral, float distance, float width, float length,
                                   float lateralSpeed, float distanceSpeed, int kind) {
    // The id is fresh, so the map lookup below creates a default record and cannot overwrite a box
    // in use.
    const int id = nextId++;
    ASObstacle& box = obstacles[id];
    SetBox(box, lateral, distance, width, length, lateralSpeed, distanceSpeed);
    box.kind = kind;
    box.trackSlot = kNoTrackSlot;
    box.owner = nullptr;
    // Distance min may be negative here, as this method does not raise it by a lap, but BucketOf
    // wraps it: a box of length 0.001 centred on 0 starts at -0.0005 and is listed in bucket 99.
    box.bucket = BucketOf(box.distanceMin);
    buckets[size_t(box.bucket)].push_back({id, &box});
    return id;
}

bool AiObstacleManager::UpdateObstacle(int id, float lateral, float distance, float width, float length,
                                       float lateralSpeed, float distanceSpeed) {
    const auto found = obstacles.find(id);
    if (found == obstacles.end())
        return false;
    ASObstacle& box = found->second;
    SetBox(box, lateral, distance, width, length, lateralSpeed, distanceSpeed);
    // A box over the start line is kept on the lap it ends on.
    if (box.distanceMin < 0.0f) {
        // Both ends move together so that the length is kept: -0.0005..0.0005 becomes
        // 0.9995..1.0005. Only one lap is added.
        box.distanceMin += 1.0f;
        box.distanceMax += 1.0f;
    }
    const int bucket = BucketOf(box.distanceMin);
    // A box that stays in its bucket keeps its place in the list; one that changes bucket goes to
    // the end of the new list. `box.bucket` must still hold the old number when Unlist is called,
    // or the old entry would be left behind.
    if (bucket != box.bucket) {
        Unlist(id, box.bucket);
        buckets[size_t(bucket)].push_back({id, &box});
        box.bucket = bucket;
    }
    return true;
}

bool AiObstacleManager::RemoveObstacle(int id) {
    const auto found = obstacles.find(id);
    if (found == obstacles.end())
        return false;
    // The entry goes first, while the record can still tell its bucket; an entry left behind would
    // point to an erased box.
    Unlist(id, found->second.bucket);
    obstacles.erase(found);
    return true;
}

// Erasing shifts the later entries down by one, which keeps insertion order but would make a walk
// standing in this bucket skip a box.
void AiObstacleManager::Unlist(int id, int bucket) {
    std::vector<BucketEntry>& list = buckets[size_t(bucket)];
    const auto entry =
        std::find_if(list.begin(), list.end(), [id](const BucketEntry& listed) { return listed.id == id; });
    if (entry != list.end())
        list.erase(entry);
}

// The registry keeps the bare pointer and never deletes it, so an owner has to outlive its box or
// be cleared here first. An unknown id is ignored.
void AiObstacleManager::SetObstacleOwner(int id, AiObstacleOwner* owner) {
    const auto found = obstacles.find(id);
    if (found != obstacles.end())
        found->second.owner = owner;
}

const ASObstacle& AiObstacleManager::GetObstacle(int id) const {
    // One constant record serves all unknown ids, so the returned reference is valid even on a
    // miss. A reference to a registered box lasts only until that box is removed.
    static const ASObstacle kUnregistered;
    const ASObstacle* box = FindObstacle(id);
    return box ? *box : kUnregistered;
}

const ASObstacle* AiObstacleManager::FindObstacle(int id) const {
    const auto found = obstacles.find(id);
    return found == obstacles.end() ? nullptr : &found->second;
}

// [SECTION] walks

int AiObstacleManager::BucketOf(float distance) {
    const double scaled = double(distance) * kBuckets;
    if (!std::isfinite(scaled)) {
        DebugWarning("AiObstacleManager::BucketOf - distance %f is not a number, bucket 0\n",
                     double(distance));
        return 0;
    }
    // fmod keeps the sign of its argument, hence the added turn for negatives: -0.25 gives -25,
    // then 75. A tiny negative can round to exactly 100 after the addition, and the clamp brings
    // that back to 99.
    double wrapped = std::fmod(scaled, double(kBuckets));
    if (wrapped < 0.0)
        wrapped += kBuckets;
    return std::clamp(int(wrapped), 0, kBuckets - 1);
}

void AiObstacleManager::BeginRange(float distanceFrom, float distanceTo) {
    // With a longest box of 0.025 lap, `back` is 3. A range from 0.305 to 0.355 then starts at
    // bucket 27 and has its exclusive end at 37, so ten buckets, 27 to 36, are walked.
    const int back = std::clamp(int(std::ceil(longestLength * kBuckets)), 1, kBuckets);
    const int start = (BucketOf(distanceFrom) + kBuckets - back) % kBuckets;
    const int end = (BucketOf(distanceTo) + 2) % kBuckets;
    const int span = (BucketOf(distanceTo) - BucketOf(distanceFrom) + kBuckets) % kBuckets;
    walkBucket = start;
    walkEntry = 0;
    // The true count is span + back + 2. Once that reaches 100 the modulo would shrink it to a few
    // buckets, so the whole ring is walked once instead.
    walkBucketsLeft =
        end == start || span + back + 2 >= kBuckets ? kBuckets : (end - start + kBuckets) % kBuckets;
}

void AiObstacleManager::BeginAll() {
    walkBucket = 0;
    walkEntry = 0;
    walkBucketsLeft = kBuckets;
}

// Where a walk over every box stops: back at bucket 0 with no bucket left.
void AiObstacleManager::EndWalk() {
    walkBucket = 0;
    walkEntry = 0;
    walkBucketsLeft = 0;
}

// `id` is written only when a box was found; at the end of the walk the caller's value stays as it
// was.
bool AiObstacleManager::NextObstacle(int& id) {
    const ASObstacle* box = NextBox();
    if (box)
        id = walkId;
    return box != nullptr;
}

const ASObstacle* AiObstacleManager::NextBox() {
    // The count of buckets ends the walk, not the bucket number, because a range may cross from
    // bucket 99 to 0. Empty buckets are passed over in the same call.
    while (walkBucketsLeft > 0) {
        const std::vector<BucketEntry>& list = buckets[size_t(walkBucket)];
        if (walkEntry < list.size()) {
            const BucketEntry& entry = list[walkEntry++];
            walkId = entry.id;
            return entry.box;
        }
        walkBucket = (walkBucket + 1) % kBuckets;
        walkEntry = 0;
        --walkBucketsLeft;
    }
    return nullptr;
}

// [SECTION] crates

int AiObstacleManager::AddCrate(AiObstacleOwner* crate) {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    if (!crate || !path) {
        DebugWarning("AiObstacleManager::AddCrate - no %s, the crate is not registered\n",
                     crate ? "track path" : "crate");
        return kNoObstacle;
    }
    const TrackSpacePosition place = path->WorldToTrackSpace(crate->GetCrateWorldPosition());
    const int id =
        AddObstacle(place.lateral, place.distance, kCrateWidth, kCrateLength, 0.0f, 0.0f, OBSTACLE_CRATE);
    SetObstacleOwner(id, crate);
    // RemoveObstacle does not take ids out of this list, which is why UpdateCrateKinds looks each
    // one up and skips those without a box.
    crates.push_back(id);
    return id;
}

void AiObstacleManager::RequestCratePositions() {
    MessageServer::Instance()->SendMessage(0, messages::kCrateReportPosition.Id(), nullptr);
}

void AiObstacleManager::UpdateCrateKinds(const Character* rider) {
    if (!rider)
        return;
    for (int id : crates) {
        const auto found = obstacles.find(id);
        if (found != obstacles.end())
            found->second.kind = MarkCrate(*rider, found->second);
    }
}

int AiObstacleManager::MarkCrate(const Character& rider, const ASObstacle& box) const {
    AiObstacleOwner* crate = box.owner;
    const Bike* bike = rider.GetBike();
    if (!crate || !bike)
        return OBSTACLE_IGNORED;
    const int riderId = rider.GetId();
    // The crate keeps decisions for a limited set of rider ids; a rider outside it never draws one
    // and never counts as having skipped the crate.
    const bool knownRider = riderId >= 0 && riderId < AiObstacleOwner::kCrateRiders;
    const int offeredKind = crate->GetCrateWeaponKind();
    const WeaponSettings* weapons = WeaponSettings::Instance();
    const float held = weapons->GetDesirability(rider.GetWeaponKind());
    const float offered = weapons->GetDesirability(offeredKind);
    const float pickup = weapons->GetPickupPercentage(offeredKind);
    // The box is wider than the road, so its midpoint gives the crate's lateral place: edges of
    // -1.6 and 2.6 mean 0.5.
    const float lateralGap = std::fabs(bike->trackPlace.lateral - 0.5f * (box.lateralMin + box.lateralMax));

    // A crate the rider may pass by is decided once per approach, at a distance.
    if (pickup < 1.0f && knownRider) {
        const float gap = FoldedLapGap(bike->trackPlace.lapFraction, box.distanceMin);
        // The decided flag stops a new draw at each search while the rider is far off. With a
        // pickup of 0.3, draws of 0.3 and above skip the crate. Coming near clears only the
        // decided flag, so the choice itself holds while the rider passes, and a new draw follows
        // once the gap has grown again.
        if (gap > kCrateDecisionDistance) {
            if (!crate->IsCrateDecided(riderId)) {
                crate->SetCrateSkipped(riderId, Random01() >= pickup);
                crate->SetCrateDecided(riderId, true);
            }
        } else {
            crate->SetCrateDecided(riderId, false);
        }
    }
    const bool skipped = knownRider && crate->IsCrateSkipped(riderId);
    // The offered weapon must beat the held one by more than the threshold; a difference equal to
    // it is not enough.
    const bool wanted = crate->IsCrateActive() && lateralGap < kCrateLateralGap &&
                        offered - held > AStar::GetParameters().deltaDesirabilityThreshold && !skipped;
    if (!wanted || rider.IsHuman())
        return OBSTACLE_IGNORED;
    return OBSTACLE_CRATE;
}

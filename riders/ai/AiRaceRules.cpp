/*
 * Turns a lap difference and a speed profile into a factor of the speed scale, which the ability
 * can then weight. BandProgress prepares the difference BandFactor reads, and RaceProfile scales
 * the profile. FollowController and FallBack keep state between updates, so their results depend
 * on earlier calls. The ability table is one file-wide array; until Assign has run, Get returns
 * human entries.
 */
#include "riders/ai/AiRaceRules.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

// [SECTION] the profile

AiSpeedProfile AiSpeedProfile::Scaled(float spread, float speed) const {
    AiSpeedProfile scaled = WithSpeeds(speed);
    scaled.leadingDistance *= spread;
    scaled.leadingPlateauDistance *= spread;
    scaled.trailingDistance *= spread;
    scaled.trailingPlateauDistance *= spread;
    return scaled;
}

AiSpeedProfile AiSpeedProfile::WithSpeeds(float speed) const {
    AiSpeedProfile scaled = *this;
    scaled.minSpeed *= speed;
    scaled.plateauSpeed *= speed;
    scaled.maxSpeed *= speed;
    return scaled;
}

void AiSpeedProfile::Serialize(Serializer& s, const char* prefix) {
    const std::string p = prefix;
    s.SerializeFloat((p + "LeadingDistance").c_str(), leadingDistance);
    s.SerializeFloat((p + "LeadingPlateauDistance").c_str(), leadingPlateauDistance);
    s.SerializeFloat((p + "TrailingDistance").c_str(), trailingDistance);
    s.SerializeFloat((p + "TrailingPlateauDistance").c_str(), trailingPlateauDistance);
    s.SerializeFloat((p + "MaxSpeed").c_str(), maxSpeed);
    s.SerializeFloat((p + "PlateauSpeed").c_str(), plateauSpeed);
    s.SerializeFloat((p + "MinSpeed").c_str(), minSpeed);
    s.SerializeFloat((p + "LeadingSpeedMatch").c_str(), leadingSpeedMatch);
}

namespace airace {

namespace {

// From `from` at `start` to `to` at `end`; at or beyond `end` (or with no span) `to`.
float Ramp(float at, float start, float end, float from, float to) {
    // The start test comes first, so with start equal to end the ramp is a step: `from` below it,
    // `to` from there on. The second test also keeps the division from a zero span.
    if (at < start)
        return from;
    if (!(at < end) || !(end > start))
        return to;
    return from + (at - start) / (end - start) * (to - from);
}

} // namespace

// [SECTION] the rubber band

float WrapLaps(float laps) {
    if (!std::isfinite(laps))
        return 0.0f;
    return laps - std::floor(laps + 0.5f);
}

float BandProgress(float e, bool gangWar, float trackLength, float neutralZone) {
    if (gangWar)
        return WrapLaps(e);
    if (std::fabs(e) < 0.5f)
        return e;
    // From half a lap on, nearness is judged on the wrapped value: with 5000 m of track and a zone
    // of 150 m, e = 1.02 is 100 m away and gives 0, while e = 1.4 is 2000 m away and stays 1.4.
    return std::fabs(WrapLaps(e)) * trackLength <= neutralZone ? 0.0f : e;
}

AiSpeedProfile RaceProfile(const AiSpeedProfile& stored, bool marker, float lapsLeft, float markersQuit,
                           const RaceDifficulty& d) {
    if (!marker)
        return stored.Scaled(d.spread, d.speedFactor);
    const float spread = lapsLeft > markersQuit ? d.spreadMarkers : d.spread;
    return stored.Scaled(spread, d.speedFactorMarkers);
}

float BandFactor(const AiSpeedProfile& p, const BandInput& in) {
    const float x = in.extraTrailing;
    // The plateau sinks linearly with the extra trailing distance: plateauSpeed 1.3 gives 1.025 at
    // 150 m and 0.75 from 300 m on, where the min stops it.
    const float w = kFallBackPlateauSpeed + (p.plateauSpeed - kFallBackPlateauSpeed) *
                                                (kFullExtraTrailing - std::min(x, kFullExtraTrailing)) /
                                                kFullExtraTrailing;
    if (!(in.trackLength > 0.0f))
        return std::max(w, kMinBandFactor);
    const float L = in.trackLength;
    // Extra trailing distance moves both trailing thresholds out, so the rider hangs back that
    // much farther before it speeds up.
    const float A = (x + p.trailingDistance) / L;
    const float B = (x + p.trailingPlateauDistance) / L;
    const float C = p.leadingDistance / L;
    const float D = p.leadingPlateauDistance / L;
    const float q = in.speedScale > 0.0f ? std::min(1.0f, in.bikeSpeed / in.speedScale) : 1.0f;
    // The rider's own speed softens the slowing: with w 1.3, minSpeed 0.1, leadingSpeedMatch 0.4
    // and q 0.5, low is 1.3 - 0.8 x 1.2 = 0.34. At a standstill it is minSpeed, and high is just
    // w.
    const float low = w - (1.0f - q * p.leadingSpeedMatch) * (w - p.minSpeed);
    const float high = w - q * (w - p.maxSpeed);
    const float e = in.progress;
    const float r = e > 0.0f ? Ramp(e, D, C, w, low) : Ramp(-e, B, A, w, high);
    return std::isfinite(r) ? std::max(r, kMinBandFactor) : kMinBandFactor;
}

float AbilityWeighted(float factor, float ability, float abilitySpread) {
    const float divisor = abilitySpread + 1.0f;
    if (divisor == 0.0f)
        return factor;
    // Ability 0.5 leaves the factor unchanged at any other spread; with spread 1, ability 0.9
    // multiplies it by 2.8 / 2 = 1.4.
    return (2.0f * ability + abilitySpread) * factor / divisor;
}

// [SECTION] following and falling back

float FollowController::Step(float gap, float followGap, float targetSpeed) {
    // kFollowGain is negative, so too large a gap lowers the speed. Leak and gain balance when the
    // integrator is minus the gap error: 10 m too far ahead settles at 10 m/s below the target's
    // speed.
    integrator = integrator + kFollowGain * (gap - followGap) - kFollowLeak * integrator;
    const float speed = kKphPerMs * (integrator + targetSpeed);
    if (speed < kMinFollowSpeed || !std::isfinite(speed)) {
        integrator = 0.0f;
        return kMinFollowSpeed;
    }
    return speed;
}

void FallBack::Start(float random, float initialDistance, float difficultyFactor, float targetProgress) {
    distance = (random + 1.5f) * 0.5f * initialDistance * difficultyFactor;
    progressMark = targetProgress;
}

void FallBack::Update(float dt, float recoverRate, float equilibriumKph, float trackLength,
                      float targetProgress, bool teamHoldsBandana) {
    distance -= dt * recoverRate;
    if (distance < kFallBackEnd || teamHoldsBandana) {
        distance = 0.0f;
        return;
    }
    const float travelled = (targetProgress - progressMark) * trackLength;
    // Metres of the target's travel per metre of fall-back regained.
    const float perMetre = recoverRate != 0.0f ? equilibriumKph / kKphPerMs / recoverRate : 0.0f;
    // At the equilibrium speed the two changes cancel: with 90 km/h and a recover rate of 5, one
    // second takes off 5 m and 25 m of travel gives 25 / 5 = 5 m back. If the target loses
    // progress the mark stays, so only ground beyond it counts.
    if (travelled >= 0.0f && perMetre != 0.0f) {
        distance += travelled / perMetre;
        progressMark = targetProgress;
    }
}

// [SECTION] abilities

std::vector<AbilityEntry> AssignAbilities(int humans, bool markers, const std::vector<int>& ranks,
                                          bool jackBike, const std::function<float()>& random) {
    std::vector<AbilityEntry> table(kMaxRiders);
    const int participants = std::min(static_cast<int>(ranks.size()), kMaxRiders);
    const int h = std::clamp(humans, 0, participants);
    // The computer riders by rank, a stable exchange sort of neighbours.
    std::vector<int> order;
    for (int id = h; id < participants; ++id)
        order.push_back(id);
    // Swapping only on a strictly lower rank keeps equal ranks in id order.
    for (size_t pass = 0; pass + 1 < order.size(); ++pass)
        for (size_t i = 0; i + 1 < order.size() - pass; ++i)
            if (ranks[order[i + 1]] < ranks[order[i]])
                std::swap(order[i], order[i + 1]);
    const int count = static_cast<int>(order.size());
    const int markerCount = std::min(markers ? kMarkers : 0, count);
    for (int i = 0; i < markerCount; ++i)
        table[order[i]] = {true, kMarkerAbilityBase + kMarkerAbilitySpread * random()};
    const int others = count - markerCount;
    // Each rider draws from its own slot of width 1 / others: with four riders the third gets 0.5
    // to 0.75.
    for (int i = 0; i < others; ++i)
        table[order[markerCount + i]] = {false,
                                         (static_cast<float>(i) + random()) / static_cast<float>(others)};
    // Comes last so that it replaces whatever rider 1 was given above, a marker entry included.
    if (jackBike && kJackBikeRider < kMaxRiders)
        table[kJackBikeRider] = {false, kJackBikeRiderAbility};
    return table;
}

namespace {
std::array<AbilityEntry, kMaxRiders> abilityTable;
}

void AbilityTable::Assign(int humans, bool gangWar, const std::vector<int>& ranks, bool jackBike) {
    const std::vector<AbilityEntry> table = AssignAbilities(humans, !gangWar, ranks, jackBike, Random01);
    std::copy(table.begin(), table.end(), abilityTable.begin());
}

AbilityEntry AbilityTable::Get(int riderId) {
    if (riderId < 0 || riderId >= kMaxRiders)
        return {};
    return abilityTable[riderId];
}

void AbilityTable::Clear() { abilityTable.fill({}); }

} // namespace airace

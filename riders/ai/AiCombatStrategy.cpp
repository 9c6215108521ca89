/*
 * Turns the side points into a running choice. Update passes each frame to TrackPoint, which ages
 * the point timers and, when a choice is due or forced, lets Choose rank candidates by Score and
 * send the winner through PlacePoint to the navigation. The timers, the held point and the swap
 * delay carry the state between frames, and SetTarget clears them. Update and TrackPoint return
 * early without a navigation; Score, Choose and PlacePoint rely on that check.
 */
#include "riders/ai/AiCombatStrategy.h"

#include "core/Serializer.h"
#include "riders/Character.h"
#include "riders/ai/AiFormationNavigation.h"

#include <algorithm>
#include <cmath>

AiCombatStrategy::Settings AiCombatStrategy::settings;

namespace {

// Round the opponent from straight behind, clockwise seen from above: (lateral, ahead).
constexpr Vector2 kSidePoints[AiCombatStrategy::kPoints] = {
    {0.0f, -4.0f}, {1.5f, -3.5f}, {2.0f, 0.0f},  {1.5f, 3.5f},
    {0.0f, 5.0f},  {-1.5f, 3.5f}, {-2.0f, 0.0f}, {-1.5f, -3.5f},
};
constexpr float kCentreLateral = 0.5f;
constexpr float kWeaveFrequency = 2.0f;
constexpr float kWeaveDepth = 1.0f / 3.0f;

// A negative index leaves a negative remainder in C++, so the count is added and the remainder
// taken again: -1 becomes 7, 8 becomes 0.
int Wrap(int index) {
    return ((index % AiCombatStrategy::kPoints) + AiCombatStrategy::kPoints) % AiCombatStrategy::kPoints;
}

} // namespace

Vector2 AiCombatStrategy::SidePoint(int index) {
    const Vector2& point = kSidePoints[Wrap(index)];
    return {point.x * settings.xFormationScale, point.y * settings.yFormationScale};
}

float AiCombatStrategy::WeaveScale(float phase) {
    return 1.0f + std::sin(kWeaveFrequency * phase) * kWeaveDepth;
}

AiCombatStrategy::AiCombatStrategy(Character* rider, AiFormationNavigation* navigation)
    : navigation(navigation), rider(rider) {}

void AiCombatStrategy::Serialize(Serializer& s, const char* name) {
    s.BeginSection("combat strategy", name);
    s.SerializeFloat("switchThreshold", settings.switchThreshold);
    s.SerializeFloat("timeWeight", settings.timeWeight);
    s.SerializeFloat("sideScoreWeight", settings.sideScoreWeight);
    s.SerializeFloat("timeDecrement", settings.timeDecrement);
    s.SerializeFloat("swapWait", settings.swapWait);
    s.SerializeFloat("sidePointWeighting", settings.sidePointWeighting);
    s.SerializeFloat("frontPointWeighting", settings.frontPointWeighting);
    s.SerializeFloat("xFormationScale", settings.xFormationScale);
    s.SerializeFloat("yFormationScale", settings.yFormationScale);
    s.SerializeFloat("forceReselectionDistance", settings.forceReselectionDistance);
    s.SerializeFloat("steeringSpringyness", settings.steeringSpringyness);
    s.EndSection();
}

void AiCombatStrategy::SetTarget(Character* opponent) {
    std::fill(std::begin(timers), std::end(timers), 0.0f);
    currentPoint = 0;
    currentScore = kNoScore;
    // At 0, the next TrackPoint chooses at once instead of waiting out the delay left from the
    // last opponent.
    swapTimer = 0.0f;
    weavePhase = 0.0f;
    target = opponent;
    if (navigation)
        navigation->SetTargetBike(opponent ? opponent->GetBike() : nullptr);
}

void AiCombatStrategy::Update(float dt) {
    if (!navigation)
        return;
    navigation->SetSteeringSpringiness(settings.steeringSpringyness);
    TrackPoint(true, dt);
    weavePhase += dt;
    navigation->SetLateralScale(WeaveScale(weavePhase));
}

void AiCombatStrategy::TrackPoint(bool routine, float dt) {
    if (!navigation)
        return;
    // All timers decay and the held one gains the full frame at the end, so with a decrement of
    // 0.2 it grows by 0.8 a second while the others lose 0.2.
    for (float& timer : timers)
        timer = std::max(0.0f, timer - settings.timeDecrement * dt);
    swapTimer = std::max(0.0f, swapTimer - dt);
    const Vector2 point = SidePoint(currentPoint);
    const float reach = settings.forceReselectionDistance;
    // DistanceToOffset gives squared metres, hence the squared reach. Its y counts metres behind
    // the target, so the table's "ahead" changes sign.
    const bool forced = !routine || navigation->DistanceToOffset(point.x, -point.y, nullptr) > reach * reach;
    if (swapTimer <= 0.0f || forced)
        Choose(forced);
    timers[currentPoint] += dt;
}

float AiCombatStrategy::Score(int index) const {
    const Vector2 point = SidePoint(index);
    float lateral = kCentreLateral;
    const float distance =
        std::sqrt(std::max(0.0f, navigation->DistanceToOffset(point.x, -point.y, &lateral)));
    // Maps the road to -1..1 with 0 in the middle. A point at lateral 0.75 gives 0.5, which
    // squared and weighted by 160 adds 40 to the score; lower scores win.
    const float side = (lateral - kCentreLateral) * 2.0f;
    // The kind is read from the unscaled table, because a formation scale of 0 would make
    // different kinds of point look alike.
    const Vector2& unscaled = kSidePoints[Wrap(index)];
    const float kind = unscaled.y == 0.0f   ? 0.0f
                       : unscaled.x == 0.0f ? settings.frontPointWeighting
                                            : settings.sidePointWeighting;
    return distance + side * side * settings.sideScoreWeight + settings.timeWeight * timers[Wrap(index)] +
           kind;
}

void AiCombatStrategy::Choose(bool forced) {
    const int reach = forced ? kForcedReach : kRoutineReach;
    if (forced) {
        // A forced choice takes the best of the ring, whatever the point held scored.
        for (int step = -reach; step <= reach; ++step)
            timers[Wrap(currentPoint + step)] = 0.0f;
        // Against kNoScore any ordinary score clears the threshold, so a forced choice places its
        // point again even when it is the one already held.
        currentScore = kNoScore;
    } else {
        currentScore = Score(currentPoint);
    }
    int best = currentPoint;
    float bestScore = kNoScore;
    for (int step = -reach; step <= reach; ++step) {
        const int candidate = Wrap(currentPoint + step);
        const float score = Score(candidate);
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    // The margin stops flicker between near-equal points: at 0.2, a held score of 11.0 gives way
    // to 10.7 but not to 10.9. Only a move restarts the swap delay; otherwise the next frame
    // weighs again.
    if (currentScore - bestScore > settings.switchThreshold) {
        currentPoint = best;
        PlacePoint(best);
        swapTimer = settings.swapWait;
    }
}

void AiCombatStrategy::PlacePoint(int index) {
    const Vector2 point = SidePoint(index);
    navigation->SetTargetOffset(point.x, -point.y);
}

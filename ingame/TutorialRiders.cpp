/*
 * Answers the tutorials' questions by looking the riders up afresh at each call, so no rider
 * pointer is held between frames. Every answer has a fallback for a rider, controller or path that
 * is not there, so the tutorials can ask at any time during a level. The pause answer is the one
 * that depends on the game pointer the in-game state sets.
 */
#include "ingame/TutorialRiders.h"

#include "core/DXInput.h"
#include "core/RiderStates.h"
#include "ingame/GameBrisan.h"
#include "physics/BikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

namespace {
constexpr int kFirstRider = 0;
constexpr int kSecondRider = 1;
} // namespace

// Can be null; each caller here tests it before use.
Character* RiderTutorialView::FirstRider() { return BikerManager::Instance()->GetCharacter(kFirstRider); }

int RiderTutorialView::GetFirstRiderState() const {
    const Character* rider = FirstRider();
    return rider ? rider->GetState() : CHAR_STATE_NONE;
}

float RiderTutorialView::GetFirstRiderProgress() const {
    const Character* rider = FirstRider();
    return rider ? rider->GetProgress() : 0.0f;
}

int RiderTutorialView::GetFirstRiderCrateWeapon() const {
    const Character* rider = FirstRider();
    return rider ? rider->lastCrateWeapon : kNoCrateWeapon;
}

// Leaves metres untouched when it returns false, so the caller must look at the result first.
bool RiderTutorialView::GetDistanceToSecondRider(float& metres) const {
    const BikerManager* manager = BikerManager::Instance();
    const Character* first = FirstRider();
    const Character* second = manager->GetCharacter(kSecondRider);
    if (!first || !second)
        return false;
    metres = manager->GetDistance(first, second);
    return true;
}

bool RiderTutorialView::FirstRiderTeamHoldsBandana() const {
    const Character* rider = FirstRider();
    return rider && rider->HasTeamBandana();
}

bool RiderTutorialView::FirstRiderCanJack() const {
    const Character* rider = FirstRider();
    return rider && rider->anyJackTarget;
}

bool RiderTutorialView::FirstRiderJackBoostRuns() const {
    const Character* rider = FirstRider();
    // Two steps can come up empty, the rider and its controller; both end as a null controller and
    // the answer false.
    const BikeController* controller = rider ? rider->GetController() : nullptr;
    return controller && controller->jackBoostTimeLeft > 0.0f;
}

float RiderTutorialView::GetTrackDistance(const Vector3& at) const {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    // Without a path the answer is 0, the same as for a point at the start of the track.
    return path ? path->WorldToTrackSpace(at).distance : 0.0f;
}

int RiderTutorialView::GetPadCount() const { return DXInput::Instance()->GetJoystickCount(); }

bool RiderTutorialView::IsRacePaused() const { return game && game->IsPaused(); }

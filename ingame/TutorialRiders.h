#pragma once
// The first rider's world as the tutorials see it: answers from the biker manager's
// lists, the track path, the pads and the in-game state's pause. The in-game state
// installs it for a level and takes it back at its exit.
#include "elements/TutorialMessage.h"

class Character;
class GameBrisan;

class RiderTutorialView : public TutorialRiderView {
public:
    int GetFirstRiderState() const override;
    float GetFirstRiderProgress() const override;
    int GetFirstRiderCrateWeapon() const override;
    bool GetDistanceToSecondRider(float& metres) const override;
    bool FirstRiderTeamHoldsBandana() const override;
    bool FirstRiderCanJack() const override;
    bool FirstRiderJackBoostRuns() const override;
    bool IsRacePaused() const override;
    float GetTrackDistance(const Vector3& at) const override;
    int GetPadCount() const override;

    // The state whose pause counts (not owned; null: never paused).
    const GameBrisan* game = nullptr;

private:
    static Character* FirstRider();
};

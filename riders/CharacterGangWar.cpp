// Gang war on the rider: two leaders (riders 0 and 1) ride for the bandana, each with
// team members that spawn beside it, die and come back.
#include "riders/Character.h"

#include "core/TimeInfo.h"
#include "game/GameSettings.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"

bool Character::IsNearOtherLeader() const {
    if (id > 1)
        return false;
    const Character* other = BikerManager::Instance()->GetCharacter(id ^ 1);
    if (!other)
        return false;
    const GameSettings& settings = *GameSettings::Instance();
    const bool computer =
        other->controller ? other->controller->IsComputerControlled() != 0 : !other->IsHuman();
    const float range = computer ? settings.bandanaAiPickUpDistance : settings.bandanaHumanPickUpDistance;
    return (position - other->position).Length() < range;
}

bool Character::IsComputerLeader() const {
    if (!teamLeader)
        return false;
    if (BikeController* leaderController = teamLeader->controller)
        return leaderController->IsComputerControlled() != 0;
    return !teamLeader->IsHuman();
}

void Character::MarkKilled() {
    const GameSettings& settings = *GameSettings::Instance();
    const bool killable =
        IsComputerLeader() ? settings.aiTeamMembersKillable : settings.humanTeamMembersKillable;
    if (!crashedAlone && killable)
        killTime = TimeInfo::Instance()->GetTotalTime();
    crashedAlone = false;
}

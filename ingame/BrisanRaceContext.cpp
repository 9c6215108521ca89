/*
 * Turns the race states' calls, which name riders and players by number, into calls on the biker
 * manager, the HUD, the audio, the menus and the save record. The class has no fields: Rider looks
 * the character up afresh on each call, and the rest goes to the game's singletons. Where a method
 * tests for a missing rider, a query answers with a neutral value and a command does nothing, so
 * the states need no null checks of their own.
 */
#include "ingame/BrisanRaceContext.h"

#include "core/Color.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "render/Hud.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

namespace {

// The new planner's first replanning step of a finished rider.
constexpr float kHandOverReplanTime = 1.0f;
// Opaque, so DrawBlackScreen hides whatever was drawn before it.
constexpr Color kBlack = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f);

} // namespace

// The result can be null and is meant for use within the one call, not for keeping.
Character* BrisanRaceContext::Rider(int index) { return BikerManager::Instance()->GetCharacter(index); }

int BrisanRaceContext::GetRiderCount() const { return BikerManager::Instance()->GetRiderCount(); }

bool BrisanRaceContext::IsHuman(int rider) const {
    Character* character = Rider(rider);
    return character && character->IsHuman();
}

// A rider without a controller counts as computer controlled, and so does a missing one. For a
// missing rider IsHuman is false as well, so the two answers agree.
bool BrisanRaceContext::IsComputerControlled(int rider) const {
    Character* character = Rider(rider);
    BikeController* controller = character ? character->GetController() : nullptr;
    return !controller || controller->IsComputerControlled() != 0;
}

bool BrisanRaceContext::IsFinished(int rider) const {
    Character* character = Rider(rider);
    return character && character->IsFinished();
}

void BrisanRaceContext::SetFinished(int rider) {
    if (Character* character = Rider(rider)) {
        character->SetFinished(true);
    }
}

int BrisanRaceContext::UpdateRacePosition(int rider) {
    return BikerManager::Instance()->UpdateRacePosition(Rider(rider));
}

// Turns a place in the race into a rider's id. -1 means that nobody holds the place, so test for
// it before using the result as a rider number.
int BrisanRaceContext::GetCharacterByPosition(int position) const {
    Character* character = BikerManager::Instance()->GetCharacterByPosition(position);
    return character ? character->GetId() : -1;
}

// Zero is also the answer when either rider is missing, so it does not prove that the two ride
// side by side.
float BrisanRaceContext::GetDistance(int a, int b) const {
    Character* first = Rider(a);
    Character* second = Rider(b);
    return first && second ? BikerManager::Instance()->GetDistance(first, second) : 0.0f;
}

// Laps count from 1, so a missing rider is reported on the first lap, the same start value that
// ResetHud writes.
int BrisanRaceContext::GetLap(int rider) const {
    Character* character = Rider(rider);
    return character ? character->GetLap() : 1;
}

float BrisanRaceContext::GetLapTime(int rider, int lap) const {
    Character* character = Rider(rider);
    return character ? character->GetLapTime(lap) : 0.0f;
}

float BrisanRaceContext::GetCurrentLapTime(int rider) const {
    Character* character = Rider(rider);
    return character ? character->GetCurrentLapTime() : 0.0f;
}

// 1e9 stands for "no best lap": it is longer than any real lap, so a search for the smallest time
// passes over it. A zero would win every comparison.
float BrisanRaceContext::GetBestLapTime(int rider) const {
    Character* character = Rider(rider);
    return character ? character->GetBestLapTime() : 1e9f;
}

int BrisanRaceContext::GetTeam(int rider) const {
    Character* character = Rider(rider);
    return character ? character->team : 0;
}

CharState BrisanRaceContext::GetRiderState(int rider) const {
    Character* character = Rider(rider);
    return character ? character->GetState() : CHAR_STATE_NONE;
}

bool BrisanRaceContext::IsDroppedOut(int rider) const {
    Character* character = Rider(rider);
    return character && character->droppedOut;
}

bool BrisanRaceContext::IsInRace(int rider) const {
    Character* character = Rider(rider);
    return character && !character->IsInactive();
}

bool BrisanRaceContext::IsSurvivalEnded(int rider) const {
    Character* character = Rider(rider);
    return character && character->survivalEnded;
}

int BrisanRaceContext::GetActiveRiderCount() const { return BikerManager::Instance()->GetActiveRiderCount(); }

float BrisanRaceContext::GetSurvivalTime(int rider) const {
    Character* character = Rider(rider);
    return character ? character->GetSurvivalTime() : 0.0f;
}

// Swaps the rider's controller while keeping the character and its bike. The planner must exist
// before the controller that is built on it, and the first plan is made only when everything is in
// place.
void BrisanRaceContext::HandOverToComputer(int rider, bool gangWar) {
    // The finished rider rides on under a computer controller over a new planner.
    Character* character = Rider(rider);
    if (!character) {
        return;
    }
    if (BikeController* controller = character->GetController()) {
        // Let go on the old controller, before it is replaced, so that the player's last press
        // does not stay held.
        controller->SetBoostButton(false);
    }
    auto* planner = new ComputerBikeAi(character);
    // One planner serves both sides: the manager files it under the rider's id and the new
    // controller steers by it.
    BikerManager::Instance()->SetPlanner(character->GetId(), planner);
    auto* controller = new ComputerBikeController(planner);
    character->SetController(controller);
    // Outside a gang war the finished rider goes to team 0; in a gang war the team is kept.
    if (!gangWar) {
        character->team = 0;
    }
    controller->finishedRacer = true;
    // Comes last, so that the planner starts with the rider's new controller and team already set.
    planner->Replan(kHandOverReplanTime);
}

void BrisanRaceContext::OnJackSuccess(int rider) {
    Character* character = Rider(rider);
    // The cast gives null for a computer controller as well as for no controller, so a rider
    // already handed over by HandOverToComputer is passed over too.
    auto* controller = character ? dynamic_cast<HumanBikeController*>(character->GetController()) : nullptr;
    if (controller) {
        controller->OnJackSuccess();
    }
}

void BrisanRaceContext::PlayVoice(int rider, const char* event, float volume) {
    if (Character* character = Rider(rider)) {
        character->PlayVoice(event, volume);
    }
}

void BrisanRaceContext::PlayAction(int rider, int animation, bool loop, float startTime) {
    Character* character = Rider(rider);
    CharacterPuppet* puppet = character ? character->GetPuppet() : nullptr;
    if (!puppet) {
        return;
    }
    loop ? puppet->PlayActionLoop(animation) : puppet->PlayAction(animation);
    // Set after the action has been started, so that the time applies to the new animation and not
    // to the one it replaces.
    puppet->SetAnimationTime(startTime);
}

void BrisanRaceContext::StopAction(int rider) {
    Character* character = Rider(rider);
    if (CharacterPuppet* puppet = character ? character->GetPuppet() : nullptr) {
        puppet->StopAction();
    }
}

void BrisanRaceContext::ShowPopup(int player, const std::string& text, float seconds, int priority,
                                  bool alternate) {
    Hud::Instance()->ShowPopupMessage(player, text, seconds, false, priority, true, alternate ? 1 : 0);
}

void BrisanRaceContext::PlaySoundEvent(const char* name) { RwAudio::Instance()->PlayEventByName(name); }

// A message sent while the server is not running is dropped, not kept for later. The null pointer
// means that it carries no data, only its id.
void BrisanRaceContext::Broadcast(const MessageName& message) {
    MessageServer* server = MessageServer::Instance();
    if (server->IsRunning()) {
        server->SendMessage(0, message.Id(), nullptr);
    }
}

std::string BrisanRaceContext::GetText(int id) const { return TextManager::Instance()->GetText(id); }

// The leading :: picks the global function; without it the method would call itself without end.
float BrisanRaceContext::Random01() { return ::Random01(); }

bool BrisanRaceContext::SetMenu(const char* screen) { return BrisanMenu::Instance()->SetMenu(screen); }

// Steps the same menu object that GameBrisan::UpdateIngameMenu steps, and returns its result
// unchanged.
int BrisanRaceContext::UpdateMenu(float dt) { return BrisanMenu::Instance()->Update(dt); }

void BrisanRaceContext::RenderMenu() { BrisanMenu::Instance()->Render(); }

// The screen size is read on each call, so the rectangle still covers everything after a change of
// resolution.
void BrisanRaceContext::DrawBlackScreen() {
    const RwGraphics* graphics = RwGraphics::Instance();
    const float screen[4] = {0.0f, 0.0f, static_cast<float>(graphics->GetScreenWidth()),
                             static_cast<float>(graphics->GetScreenHeight())};
    RenderUtil::DrawRect(screen, kBlack);
}

void BrisanRaceContext::CountTrackPlayed(int track) {
    GameParameters::Instance()->GetSaveData(true)->CountTrackPlayed(track);
}

void BrisanRaceContext::CountBikeUsed(int bike) {
    SaveProfile& profile = GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile();
    // The bound is worked out from the array, so it follows a change of its size. A bike of -1, or
    // one equal to the element count, is ignored instead of being written outside the record.
    if (bike >= 0 && bike < static_cast<int>(sizeof profile.bikeUsed / sizeof profile.bikeUsed[0])) {
        ++profile.bikeUsed[bike];
    }
}

// Adds to the profile's running total, so pass only the seconds not yet counted; passing the whole
// race time repeatedly would count it several times.
void BrisanRaceContext::AddPlayTime(float seconds) {
    GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().playTime += seconds;
}

int BrisanRaceContext::GetPoints() const {
    return GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().points;
}

// Goes through the save data instead of adding to the profile's field that GetPoints reads.
void BrisanRaceContext::AddPoints(int points) {
    GameParameters::Instance()->GetSaveData(true)->AddPoints(points, true);
}

// Puts the HUD at the start of a race: no lap times, no best lap, lap 1 and position 1, until the
// setters below bring real values.
void BrisanRaceContext::ResetHud(int totalLaps, int racerCount) {
    Hud* hud = Hud::Instance();
    hud->totalLaps = totalLaps;
    hud->racerCount = racerCount;
    // Covers all the HUD's player slots, also those a one-player race leaves idle, so that no lap
    // times of the race before remain in them.
    for (int player = 0; player < Hud::kPlayers; ++player) {
        for (int lap = 0; lap < Hud::kLapTimes; ++lap) {
            hud->SetLapTime(player, lap, 0.0f);
        }
        // The same "no best lap" value that GetBestLapTime gives for a missing rider; a zero would
        // read as an unbeatable lap.
        hud->SetBestLapTime(player, 1e9f);
        hud->SetLap(player, 1);
        hud->SetRacePosition(player, 1);
    }
}

void BrisanRaceContext::SetHudRacePosition(int player, int position) {
    Hud::Instance()->SetRacePosition(player, position);
}

void BrisanRaceContext::SetHudRaceTime(int player, float seconds) {
    Hud::Instance()->SetRaceTime(player, seconds);
}

void BrisanRaceContext::SetHudLapTime(int player, int lap, float seconds) {
    Hud::Instance()->SetLapTime(player, lap, seconds);
}

void BrisanRaceContext::SetHudBestLapTime(int player, float seconds) {
    Hud::Instance()->SetBestLapTime(player, seconds);
}

void BrisanRaceContext::SetHudLap(int player, int lap) { Hud::Instance()->SetLap(player, lap); }

void BrisanRaceContext::SetHudSilverMedal(int player) { Hud::Instance()->SetSilverMedal(player, true); }

void BrisanRaceContext::SetHudGoldMedal(int player) { Hud::Instance()->SetGoldMedal(player, true); }

// Nothing in this class shows the HUD again, ResetHud included, so that is left to whoever starts
// the next race.
void BrisanRaceContext::HideHud() { Hud::Instance()->visible = false; }

/*
 * Shows a tutorial text once its trigger is met and a delay has run out. Each Update first checks
 * that tutorials may run, then serves a pending countdown, and only then tests the trigger. What
 * the triggers ask about the riders comes through a replaceable view. A static list remembers the
 * tutorials shown, so that their flags can be cleared together.
 */
#include "elements/TutorialMessage.h"

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RiderStates.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kTypeChoices = "[TIME_MESSAGE][POSITION_MESSAGE][WEAPON_MESSAGE][NPC_MESSAGE][BANDANA_MESSAGE]"
                                     "[JACKABLE_MESSAGE][JACK_BOOST_MESSAGE][UNDEFINED]";
constexpr const char* kWeaponChoices = "[WOODEN_BASEBALL_BAT][LEAD_PIPE][CROWBAR][SPIKED_CLUB][TAZER]"
                                       "[SAWED_OFF_SHOTGUN][MOLOTOV][GRENADE][NITRO][HEALTHPACK]";
// Progress counts the lap being ridden from 1.
constexpr float kFirstLapProgress = 1.0f;
constexpr int kOnePlayer = 1;

// Built on first use, so it is ready whatever the order in which static objects are set up.
TutorialRiderView& DefaultView() {
    static TutorialRiderView view;
    return view;
}

// Returned by reference so that Install can write the pointer and Get can read it.
TutorialRiderView*& InstalledView() {
    static TutorialRiderView* view = nullptr;
    return view;
}

// The tutorials shown in this level run (not owned; a tutorial leaves at its end).
std::vector<TutorialMessage*>& ShownMessages() {
    static std::vector<TutorialMessage*> shown;
    return shown;
}

} // namespace

// Installing null brings the default view back.
void TutorialRiderView::Install(TutorialRiderView* view) { InstalledView() = view; }

const TutorialRiderView& TutorialRiderView::Get() {
    return InstalledView() ? *InstalledView() : DefaultView();
}

TutorialMessage::TutorialMessage() {
    ForgetTrackDistance();
    // Only a running server is asked; a tutorial built earlier is not registered here.
    if (MessageServer::Instance()->IsRunning())
        Register();
}

TutorialMessage::~TutorialMessage() {
    std::vector<TutorialMessage*>& list = ShownMessages();
    // Without this the static list would keep a dangling pointer, and ResetShownMessages would
    // write through it.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (MessageServer::Instance()->IsRunning())
        MessageServer::Instance()->UnregisterListener(this);
}

void TutorialMessage::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection(GetClassName(), name);
    serializer.Hint("combobox", kTypeChoices);
    serializer.SerializeInt("type", type);
    serializer.SerializeFloat("triggerTimeSeconds", triggerTimeSeconds);
    serializer.SerializeFloat("triggerDistanceMetres", triggerDistanceMetres);
    serializer.Hint("combobox", kWeaponChoices);
    serializer.SerializeInt("triggerWeapon", triggerWeapon);
    serializer.SerializeInt("messageID", messageID);
    serializer.SerializeVector3("position", position);
    serializer.SerializeFloat("messageDelay", messageDelay);
    serializer.EndSection();
}

intptr_t TutorialMessage::OnMessage(int messageId, void* data) {
    GameElement::OnMessage(messageId, data);
    // Drops a pending text and restarts the clock, but leaves `shown` alone; ResetShownMessages
    // clears that.
    if (messages::kResetAllTutorials.Is(messageId)) {
        ForgetTrackDistance();
        countdown = kNothingPending;
        elapsed = 0.0f;
    }
    return 0;
}

void TutorialMessage::Update(float dt) {
    // The order matters: a pause also freezes the countdown, and a pending text keeps `elapsed`
    // and the trigger from running.
    if (!MayRun() || RunPending(dt) || shown)
        return;
    TakeTrackDistance();
    elapsed += dt;
    // The countdown is first served in the next Update, so even a delay of 0 shows the text one
    // update later.
    if (Fires())
        countdown = messageDelay;
}

bool TutorialMessage::MayRun() const {
    const GameParameters* parameters = GameParameters::Instance();
    if (parameters->player_count != kOnePlayer || parameters->soakTest)
        return false;
    const TutorialRiderView& view = TutorialRiderView::Get();
    // A time message with a negative trigger, such as -1, may run before the first rider has a
    // state; `elapsed` from 0 up is already past it.
    const bool earlyTimer = type == kTimeMessage && triggerTimeSeconds < 0.0f;
    if (view.GetFirstRiderState() == CHAR_STATE_NONE && !earlyTimer)
        return false;
    return !view.IsRacePaused();
}

bool TutorialMessage::RunPending(float dt) {
    if (countdown < 0.0f)
        return false;
    // The rider is already doing what the text would suggest, so it is dropped unshown and can
    // fire again later.
    if (type == kJackableMessage && TutorialRiderView::Get().GetFirstRiderState() == CHAR_STATE_JACKING) {
        countdown = kNothingPending;
        return true;
    }
    // A delay of 1 s at 0.25 s per update leaves 0.75, 0.5, 0.25 and then 0, so the text shows on
    // the fourth.
    countdown -= dt;
    if (countdown > 0.0f)
        return true;
    Show();
    countdown = kNothingPending;
    return true;
}

void TutorialMessage::Show() {
    std::vector<TutorialMessage*>& list = ShownMessages();
    // A tutorial stays listed after ResetShownMessages, so showing it again must not add it twice.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
    shown = true;
    // A copy, so swapping in the pad text leaves the setting unchanged. The message carries this
    // local's address, which is good only until Show returns.
    int id = messageID;
    if (id == kGrenadeText && TutorialRiderView::Get().GetPadCount() > 0)
        id = kGrenadePadText;
    if (GameState* state = MainProgram::Instance()->GetCurrentState())
        MessageServer::Instance()->SendMessageTo(state, messages::kDisplayTutorialMessage.Id(), &id);
}

void TutorialMessage::TakeTrackDistance() {
    // The track is searched only when the position has changed since the last lookup.
    if (position == cachedPosition)
        return;
    trackDistance = TutorialRiderView::Get().GetTrackDistance(position);
    cachedPosition = position;
}

bool TutorialMessage::Fires() const {
    const TutorialRiderView& view = TutorialRiderView::Get();
    switch (type) {
    case kTimeMessage:
        return elapsed > triggerTimeSeconds;
    case kPositionMessage:
        // Compares lap fractions: progress 1.25 is 0.25 into the first lap, which fires for a
        // position at 0.2. On later laps the difference is above 1.
        return view.GetFirstRiderProgress() - kFirstLapProgress > trackDistance;
    case kWeaponMessage:
        return view.GetFirstRiderCrateWeapon() == triggerWeapon;
    case kNpcMessage: {
        float metres = 0.0f;
        // The sign is dropped, so the second rider counts whether the distance is positive or
        // negative.
        return view.GetDistanceToSecondRider(metres) && std::fabs(metres) < triggerDistanceMetres;
    }
    case kBandanaMessage:
        return view.FirstRiderTeamHoldsBandana();
    case kJackableMessage:
        return view.FirstRiderCanJack();
    case kJackBoostMessage:
        return view.FirstRiderJackBoostRuns();
    default:
        return false;
    }
}

// An offset copy can't equal `position` at ordinary track coordinates, so the next
// TakeTrackDistance looks it up afresh.
void TutorialMessage::ForgetTrackDistance() { cachedPosition = position + Vector3(1, 1, 1); }

// Lets the listed tutorials fire again; the list itself stays as it is.
void TutorialMessage::ResetShownMessages() {
    for (TutorialMessage* message : ShownMessages())
        message->shown = false;
}

// Empties the list and frees its memory, without deleting the tutorials or touching their flags.
void TutorialMessage::ClearShownMessages() { std::vector<TutorialMessage*>().swap(ShownMessages()); }

int TutorialMessage::GetShownCount() { return static_cast<int>(ShownMessages().size()); }

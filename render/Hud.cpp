// The HUD's front door: a level's start and restart, the frame's update and drawing.
// The rest lives by what it does:
//   HudSettings.cpp      the layout file (cast "hud") and the texts' caches
//   HudSetters.cpp       the per-player setters and the popups
//   HudFlashes.cpp       the timers Update advances: popups, shakes, blinks and
//                        flashes, nitro pick-ups, flames, medals
//   HudPlan.cpp          what a frame draws: the mode table and the element table
//                        (with HudRaceTexts, HudBars, HudRadar and HudMessages.cpp)
//   HudDraw.cpp          how Render runs the plan
//   HudResources.cpp     what Init loads and Release frees
#include "render/Hud.h"

#include "core/StringUtil.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/detail/HudFlashes.h"

#include <algorithm>
#include <cmath>

using namespace hud_detail;

namespace {

// The shake's and the radar's settings a level starts with.
constexpr float kStartShakeAmount = 1.0f, kStartShakeTime = 1.0f, kStartShakeDelay = 0.5f;
constexpr float kStartRadarDistance = 70.0f;
constexpr int kStartLaps = 3;
constexpr float kLongestTime = 1000000.0f; // seconds; a longer time shows dashes

// The do-nothing race view: no riders.
const HudRaceView kNoRiders;
const HudRaceView* installedView = nullptr;

// The lap of the player's rider, when there is one.
void FollowRiderLap(const HudRaceView& view, int player, Hud::PlayerState& state) {
    const int lap = view.GetLap(player);
    if (lap >= 0)
        state.lap = lap;
}

// What a restart keeps of a player's state.
Hud::PlayerState RestartedState(Hud::PlayerState& state) {
    Hud::PlayerState fresh;
    fresh.killCount = state.killCount;
    fresh.gapArrowUp = state.gapArrowUp;
    fresh.woosyBarBlink = state.woosyBarBlink;
    fresh.shakeTimer = state.shakeTimer;
    fresh.shake = state.shake;
    fresh.shakes = state.shakes;
    fresh.fatalCounter = state.fatalCounter;
    fresh.flameState = state.flameState;
    fresh.flameFrame = state.flameFrame;
    fresh.popupCount = state.popupCount;
    fresh.missionInfoTime = std::move(state.missionInfoTime);
    fresh.missionInfoDistance = std::move(state.missionInfoDistance);
    fresh.targetTimeText = std::move(state.targetTimeText);
    return fresh;
}

// What a level's start clears besides a restart's.
void ClearForLevel(Hud::PlayerState& state) {
    state.killCount = 0;
    state.woosyBarBlink = false;
    state.missionInfoTime.clear();
    state.missionInfoDistance.clear();
    state.targetTimeText.clear();
    state.shakeTimer = 0.0f;
}

} // namespace

const HudRaceView* HudRaceView::Get() { return installedView ? installedView : &kNoRiders; }
void HudRaceView::Install(const HudRaceView* view) { installedView = view; }

// [SECTION] A level

Hud::~Hud() { Release(); }

void Hud::Init(int playerCount) {
    visible = true;
    twoPlayers = playerCount >= 2;
    totalLaps = kStartLaps;
    Reset();
    for (PlayerState& state : players)
        ClearForLevel(state);
    hudShakeAmount = kStartShakeAmount;
    hudShakeTime = kStartShakeTime;
    hudShakeDelay = kStartShakeDelay;
    maxRadarDistance = kStartRadarDistance;
    shakeX = shakeY = 0.0f;
    shaking = false;
    popupMessage.zooms = popupMessageRaceMP.zooms = true;
    LoadResources();
}

void Hud::Reset() {
    for (PlayerState& state : players)
        state = RestartedState(state);
    ClearPopupMessages();
    ClearAllCaches();
    visible = true;
}

// [SECTION] A frame

void Hud::Update(float dt) {
    UpdateClumps(dt);
    const HudRaceView* view = HudRaceView::Get();
    for (int p = 0; p < kPlayers; ++p) {
        PlayerState& state = players[p];
        CountDownPopup(state, dt);
        AdvanceShake(state, dt, hudShakeDelay);
        AdvanceBlinks(state, dt);
        LandNitroDeposit(state, dt);
        AdvanceFlames(state, dt);
        AdvanceMedalFlashes(state, dt);
        FollowRiderLap(*view, p, state);
    }
    UpdateTargetIndicator(dt);
}

void Hud::Render() {
    if (!visible || !TextDisplay::Instance()->HasFonts())
        return;
    const Frame frame = BeginFrame();
    if (!twoPlayers)
        AdvanceGearAnimation();
    Camera* main = RwGraphics::Instance()->GetCamera();
    BeginHudCamera(main);
    RenderStateSaver states; // put back after the main camera draws on
    SetHudStates(states);
    DrawPlan(Plan(frame));
    EndHudCamera(main);
}

std::string Hud::FormatTime(float x, bool withHundredths) {
    if (!(x >= 0.0f) || x > kLongestTime)
        return withHundredths ? "--:--:--" : "--:--";
    // Whole hundredths first: 1.15 is stored as 1.1499999 and still shows 15. The
    // allowance is 0.001 hundredths, or half the float's step where that is more
    // (above about 160 s), so that every whole hundredth reads back as itself.
    const double step = double(std::nextafter(x, 2.0f * x + 1.0f)) - double(x);
    const double allowance = std::max(0.001, 51.0 * step);
    const long long h = static_cast<long long>(double(x) * 100.0 + allowance);
    const long long s = h / 100;
    if (withHundredths)
        return StringUtil::Format("%02lld:%02lld:%02lld", s / 60, s % 60, h % 100);
    return StringUtil::Format("%02lld:%02lld", s / 60, s % 60);
}

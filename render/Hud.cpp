#include "render/Hud.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/RwAudio.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "core/TextFormat.h"
#include "core/TimeInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/Light.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/World.h"

#include <algorithm>
#include <cmath>

namespace gfx = kit::gfx;

namespace {

constexpr int kTextWrongWay = 1007;
constexpr int kTextNitroDeposit = 1009;
constexpr const char* kSoundNitroDeposit = "nitro deposit";
constexpr float kPopupAppearSeconds = 0.3f;
constexpr float kMedalFlashSeconds = 2.0f;
constexpr float kNitroFlashSeconds = 0.5f;
constexpr float kFlameFramesPerSecond = 20.0f;
constexpr float kVirtualWidth = 800.0f, kVirtualHeight = 600.0f;
constexpr float kRadarTurn = -0.34906584f; // 20 degrees at the edge of the road

bool IsPlayer(int player) { return player >= 0 && player < Hud::kPlayers; }

// Race-position suffixes, glyph art of the HUD font: "st", "nd", "rd", "th".
const char* PositionPostfix(int position) {
    switch (position % 100 >= 11 && position % 100 <= 13 ? 0 : position % 10) {
    case 1:
        return "s";
    case 2:
        return "n";
    case 3:
        return "r";
    default:
        return "t";
    }
}

// A counter in decimal digits; negatives show 0.
std::string Digits(int value) { return std::to_string(std::max(value, 0)); }

// The displays each game mode shows.
struct ModeDisplays {
    int mode;
    bool position, positionTotal, lap, time, lapList, bandanas, gapArrow, missionInfo, fatalCounter,
        killCount, checkpoints;
    float lapOffset;                // virtual pixels the lap moves down
    float topRightLapOffset;        // the TopRightLAP clump's y offset
    std::vector<HudSegment> clumps; // one player
};

const std::vector<ModeDisplays>& ModeTable() {
    using S = HudSegment;
    static const std::vector<ModeDisplays> table = {
        // mode, position, total, lap, time, lap list, bandanas, gap arrow, mission info,
        // fatal counter, kill count, checkpoints, lap offset, top right lap offset
        {kGameModeGangWar,
         false,
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         true,
         false,
         false,
         0,
         0,
         {S::kCentre, S::kTopLeft, S::kCentreCounter, S::kTopRight}},
        {kGameModeTwoPlayerGangWar,
         false,
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         true,
         false,
         false,
         0,
         0,
         {S::kCentreCounter, S::kTopRight}},
        {kGameModeRace,
         true,
         false,
         true,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         50,
         -0.05f,
         {S::kTopLeftTimer, S::kTopRightLap, S::kTopRight}},
        {kGameModeTwoPlayerRace,
         true,
         false,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         {S::kTopLeftTimer, S::kTopRightLap, S::kTopRight}},
        {kGameModeTimeAttack,
         false,
         false,
         true,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         {S::kTopLeftTimer, S::kTopRightLap}},
        {kGameModeJackBike,
         false,
         false,
         true,
         false,
         false,
         false,
         true,
         true,
         false,
         false,
         false,
         0,
         0,
         {S::kCentreCounter, S::kCentreRight, S::kTopRightLap}},
        {kGameModeTimedAssault,
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         true,
         false,
         0,
         0,
         {S::kCentreCounter, S::kCentreRight, S::kTopRight}},
        {kGameModeDropOut,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         false,
         0,
         0,
         {S::kTopRight, S::kCentreCounter, S::kCentreRight}},
        {kGameModeSurvival,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         true,
         0,
         0,
         {S::kCentreRight, S::kCentreCounter, S::kTopRight}},
    };
    return table;
}

// Modes not in the table show position, lap and speed over the bottom panels.
const ModeDisplays& DisplaysOf(int mode) {
    static const ModeDisplays other = {-1,    true,  false, true,  false, false, false, false,
                                       false, false, false, false, 0.0f,  0.0f,  {}};
    for (const ModeDisplays& row : ModeTable()) {
        if (row.mode == mode)
            return row;
    }
    return other;
}

// The two-player panel of a one-player one (mp_Bottom stands for Bottom).
bool TwoPlayerSegment(HudSegment one, HudSegment& two) {
    switch (one) {
    case HudSegment::kCentreCounter:
        two = HudSegment::kMpCentreCounter;
        return true;
    case HudSegment::kTopLeftTimer:
        two = HudSegment::kMpTopLeftTimer;
        return true;
    case HudSegment::kTopRight:
        two = HudSegment::kMpTopRight;
        return true;
    case HudSegment::kTopRightLap:
        two = HudSegment::kMpTopRightLap;
        return true;
    default:
        return false;
    }
}

struct SegmentName {
    const char* file;
    const char* label;
};
constexpr SegmentName kSegmentNames[kHudSegments] = {
    {"BoostBar.dff", "Boost bar"},
    {"BoostIcon.dff", "Boost icon"},
    {"Bottom.dff", "bottom"},
    {"Centre.dff", "centre"},
    {"CentreCounter.dff", "centre counter"},
    {"CentreRight.dff", "centre right"},
    {"RadarCircle.dff", "radar circle"},
    {"RadarMarker.dff", "radar marker"},
    {"TopLeft.dff", "top left"},
    {"TopLeftSPLIT.dff", "top left split"},
    {"TopLeftTIMER.dff", "top left timer"},
    {"TopRight.dff", "top right"},
    {"TopRightLAP.dff", "top right lap"},
    {"DownArrow.dff", "Arrow Down"},
    {"UpArrow.dff", "Arrow Up"},
    {"ShiftPane.dff", "Gear shift"},
    {"mp_BoostBar.dff", "MP boost bar"},
    {"mp_BoostIcon.dff", "MP boost icon"},
    {"mp_Bottom.dff", "MP bottom"},
    {"mp_CentreCounter.dff", "MP center counter"},
    {"mp_DownArrow.dff", "MP arrow down"},
    {"mp_UpArrow.dff", "MP arrow up"},
    {"mp_ShiftPane.dff", "MP shift pane"},
    {"mp_FatalCounter.dff", "MP fatal counter"},
    {"mp_TopLeftTimer.dff", "MP top left timer"},
    {"mp_TopRight.dff", "MP top right"},
    {"mp_TopRightLap.dff", "MP top right lap"},
};

const Color kOpaqueBlack = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f);
const Color kWhite = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);

// The do-nothing race view: no riders.
const HudRaceView kNoRiders;
const HudRaceView* installedView = nullptr;

} // namespace

const char* HudSegmentFile(HudSegment segment) { return kSegmentNames[static_cast<int>(segment)].file; }
const char* HudSegmentLabel(HudSegment segment) { return kSegmentNames[static_cast<int>(segment)].label; }

const HudRaceView* HudRaceView::Get() { return installedView ? installedView : &kNoRiders; }
void HudRaceView::Install(const HudRaceView* view) { installedView = view; }

// [SECTION] Settings

void Hud::TextElement::ClearCaches() const {
    for (int p = 0; p < kPlayers; ++p) {
        lastText[p].clear();
        cached[p] = false;
        caches[p].clear();
    }
}

void Hud::TextElement::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Text Element", name);
    s.SerializeFloat("position x", x);
    s.SerializeFloat("position y", y);
    s.SerializeFloat("scale", scale);
    s.SerializeColor("color", colour);
    s.Hint("combobox [left][right][center]", nullptr);
    s.SerializeInt("alignment", alignment);
    s.SerializeString("font", font);
    s.SerializeBool("proportional numbers", proportionalNumbers);
    s.SerializeFloat("display rect x", rect[0]);
    s.SerializeFloat("display rect y", rect[1]);
    s.SerializeFloat("display rect w", rect[2]);
    s.SerializeFloat("display rect h", rect[3]);
    s.BeginSection("Multiplayer", name);
    s.SerializeFloat("MP position x", mpX);
    s.SerializeFloat("MP position y", mpY);
    s.SerializeFloat("MP scale", mpScale);
    s.EndSection();
    s.EndSection();
    ClearCaches();
}

namespace {

void SerializeRect(Serializer& s, const char* prefix, float rect[4]) {
    static const char* const kParts[] = {"x", "y", "w", "h"};
    for (int k = 0; k < 4; ++k)
        s.SerializeFloat(StringUtil::Format("%s %s", prefix, kParts[k]).c_str(), rect[k]);
}

void SerializeInts(Serializer& s, const char* const keys[4], int values[4]) {
    for (int k = 0; k < 4; ++k)
        s.SerializeInt(keys[k], values[k]);
}

} // namespace

void Hud::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Hud", name);
    s.BeginSection("Segment 1", name);
    s.SerializeObject("positionNumber", &positionNumber);
    s.SerializeObject("positionPostfix", &positionPostfix);
    s.SerializeObject("positionText", &positionText);
    s.SerializeObject("positionSlash", &positionSlash);
    s.SerializeObject("positionTotal", &positionTotal);
    s.EndSection();
    s.BeginSection("Segment 2", name);
    s.SerializeObject("lapCurrent", &lapCurrent);
    s.SerializeObject("lapSlash", &lapSlash);
    s.SerializeObject("lapTotal", &lapTotal);
    s.SerializeObject("lapText", &lapText);
    for (int k = 0; k < 2; ++k)
        s.SerializeObject(StringUtil::Format("bandanas %01d", k + 1).c_str(), &bandanas[k]);
    s.SerializeObject("checkpoints", &checkpointsElement);
    s.SerializeObject("killCount", &killCountElement);
    s.SerializeObject("time", &time);
    for (int k = 0; k < kLapTimes; ++k)
        s.SerializeObject(StringUtil::Format("lapTime %01d", k + 1).c_str(), &lapTimeElements[k]);
    s.EndSection();
    s.BeginSection("Segment 4", name);
    SerializeRect(s, "weapon rect", weaponRect);
    s.BeginSection("MP weapon position", name);
    SerializeRect(s, "MP weapon rect", mpWeaponRect);
    s.EndSection();
    s.EndSection();
    s.BeginSection("medals", name);
    SerializeRect(s, "gold rect", goldRect);
    SerializeRect(s, "silver rect", silverRect);
    s.EndSection();
    s.BeginSection("Segment 4", name);
    s.SerializeObject("speed", &speedElement);
    s.SerializeObject("speed unit", &speedUnitElement);
    s.EndSection();
    s.BeginSection("Segment 5", name);
    s.SerializeObject("missionInfo time", &missionInfoTime);
    s.SerializeObject("missionInfo distance", &missionInfoDistance);
    s.SerializeObject("missionInfo unit", &missionInfoUnit);
    s.EndSection();
    s.BeginSection("Segment 6", name);
    s.SerializeObject("popupMessage", &popupMessage);
    s.SerializeObject("popupMessageRaceMP", &popupMessageRaceMP);
    s.EndSection();
    s.SerializeObject("missionInfoLeft", &missionInfoLeft);
    s.SerializeObject("missionInfoRight", &missionInfoRight);
    s.SerializeObject("wrongWay", &wrongWayElement);
    s.BeginSection("Hud Shake", name);
    s.SerializeFloat("hudShakeAmount", hudShakeAmount);
    s.SerializeFloat("hudShakeTime", hudShakeTime);
    s.SerializeFloat("hudShakeDelay", hudShakeDelay);
    s.EndSection();
    s.BeginSection("Radar", name);
    s.SerializeFloat("maxRadarDistance", maxRadarDistance);
    s.EndSection();
    s.SerializeFloat("speedMultiplicator", speedMultiplicator);
    s.SerializeColor("popupGradientTop", popupGradientTop);
    s.SerializeColor("popupGradientBottom", popupGradientBottom);
    static const char* const kWoosyKeys[] = {"Position X", "Position Y", "Width", "Height"};
    static const char* const kMpWoosyKeys[] = {"MP Position X", "MP Position Y", "MP Width", "MP Height"};
    s.BeginSection("Woosy Recovery Bar", name);
    SerializeInts(s, kWoosyKeys, woosyRect);
    s.BeginSection("MP Woosy Recovery Bar", name);
    SerializeInts(s, kMpWoosyKeys, mpWoosyRect);
    s.SerializeInt("MP Player2 Y Offset", mpWoosyPlayer2Offset);
    s.EndSection();
    s.EndSection();
    s.BeginSection("Kill count symbol", name);
    for (int k = 0; k < 4; ++k)
        s.SerializeFloat(kWoosyKeys[k], killSymbolRect[k]);
    s.EndSection();
    s.BeginSection("Gear shift", name);
    for (int k = 0; k < kGears; ++k)
        s.SerializeObject(StringUtil::Format("Gear %d", k + 1).c_str(), &gearElements[k]);
    s.SerializeFloat("Active gear scale", activeGearScale);
    s.SerializeFloat("Active gear speed", activeGearSpeed);
    s.SerializeFloat("Active gear x pos", activeGearX);
    s.SerializeFloat("Active gear y pos", activeGearY);
    s.SerializeColor("Active gear colour", activeGearColour);
    s.BeginSection("Fatal counter", name);
    s.SerializeObject("Fatal counter", &fatalCounterElement);
    s.EndSection();
    s.BeginSection("Multiplayer clump", name);
    s.SerializeFloat("Offset top right lap", offsetTopRightLap);
    s.EndSection();
    s.EndSection();
    s.BeginSection("Materials", name);
    auto segmentColours = [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            std::vector<Color>& colours = materialColours[k];
            for (size_t m = 0; m < colours.size(); ++m) {
                s.SerializeColor(StringUtil::Format("%s %d", kSegmentNames[k].label, int(m) + 1).c_str(),
                                 colours[m]);
            }
        }
    };
    if (twoPlayers) {
        s.BeginSection("Multiplayer", name);
        segmentColours(kHudOnePlayerSegments, kHudSegments);
        s.EndSection();
    } else {
        segmentColours(0, kHudOnePlayerSegments);
    }
    static const char* const kNitroMessageKeys[] = {"nitroMessageRectX", "nitroMessageRectY",
                                                    "nitroMessageRectW", "nitroMessageRectH"};
    for (int k = 0; k < 4; ++k)
        s.SerializeFloat(kNitroMessageKeys[k], nitroMessageRect[k]);
    s.SerializeFloat("nitroMessageDestX", nitroMessageDest[0]);
    s.SerializeFloat("nitroMessageDestY", nitroMessageDest[1]);
    static const char* const kNitroKeys[] = {"nitroBarPosX", "nitroBarPosY", "nitroBarPosWidth",
                                             "nitroBarPosHeight"};
    static const char* const kMpNitroKeys[] = {"mp_nitroBarPosX", "mp_nitroBarPosY", "mp_nitroBarPosWidth",
                                               "mp_nitroBarPosHeight"};
    SerializeInts(s, kNitroKeys, nitroBarRect);
    SerializeInts(s, kMpNitroKeys, mpNitroBarRect);
    s.EndSection();
    s.EndSection();
}

// [SECTION] Lifecycle

Hud::~Hud() { Release(); }

void Hud::ClearAllCaches() {
    TextElement* elements[] = {&positionNumber,
                               &positionPostfix,
                               &positionText,
                               &positionSlash,
                               &positionTotal,
                               &lapCurrent,
                               &lapSlash,
                               &lapTotal,
                               &lapText,
                               &bandanas[0],
                               &bandanas[1],
                               &checkpointsElement,
                               &killCountElement,
                               &time,
                               &speedElement,
                               &speedUnitElement,
                               &missionInfoTime,
                               &missionInfoDistance,
                               &missionInfoUnit,
                               &popupMessage,
                               &popupMessageRaceMP,
                               &missionInfoLeft,
                               &missionInfoRight,
                               &wrongWayElement,
                               &unusedElement,
                               &fatalCounterElement};
    for (TextElement* element : elements)
        element->ClearCaches();
    for (TextElement& element : lapTimeElements)
        element.ClearCaches();
    for (TextElement& element : gearElements)
        element.ClearCaches();
}

void Hud::Init(int playerCount) {
    visible = true;
    twoPlayers = playerCount >= 2;
    totalLaps = 3;
    Reset();
    for (PlayerState& state : players) {
        state.killCount = 0;
        state.woosyBarBlink = false;
        state.missionInfoTime.clear();
        state.missionInfoDistance.clear();
        state.targetTimeText.clear();
        state.shakeTimer = 0.0f;
    }
    hudShakeAmount = 1.0f;
    hudShakeTime = 1.0f;
    hudShakeDelay = 0.5f;
    maxRadarDistance = 70.0f;
    shakeX = shakeY = 0.0f;
    shaking = false;
    popupMessage.zooms = popupMessageRaceMP.zooms = true;
    LoadResources();
}

void Hud::Reset() {
    for (PlayerState& state : players) {
        PlayerState fresh;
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
        state = std::move(fresh);
    }
    ClearPopupMessages();
    ClearAllCaches();
    visible = true;
}

void Hud::Update(float dt) {
    UpdateClumps(dt);
    const HudRaceView* view = HudRaceView::Get();
    for (int p = 0; p < kPlayers; ++p) {
        PlayerState& state = players[p];
        if (state.popupTimer > 0.0f)
            state.popupTimer -= dt;
        if (state.popupAppearTimer > 0.0f)
            state.popupAppearTimer -= dt;
        if (state.shakeTimer > 0.0f) {
            state.shakeTimer -= dt;
            if (state.shakeTimer < 0.0f)
                state.shakeTimer = -hudShakeDelay;
        } else if (state.shakeTimer < 0.0f) {
            state.shakeTimer = std::min(0.0f, state.shakeTimer + dt);
        }
        state.nitroFlashTimer = state.nitroFlashTimer > 0.0f ? state.nitroFlashTimer - dt : 0.0f;
        // Blinks: 0.2 s (nitro) and 0.4 s (arrow, position) periods.
        auto blink = [dt](float& phase, float half) {
            phase -= dt;
            if (phase < -half)
                phase = half;
        };
        blink(state.nitroBlinkPhase, 0.1f);
        blink(state.arrowBlinkPhase, 0.2f);
        if (state.positionBlink)
            blink(state.positionBlinkPhase, 0.2f);
        if (state.depositTimer > 0.0f) {
            state.depositTimer -= dt;
            if (state.depositTimer <= 0.0f) {
                FlashNitroBar(p);
                state.nitroDeposit = 0.0f;
                state.depositTimer = 0.0f;
            }
        }
        const float frames = dt * kFlameFramesPerSecond;
        switch (state.flameState) {
        case kFlameStart:
            if (state.nitroActive) {
                state.flameFrame += frames;
                if (state.flameFrame >= float(kFlameStartFrames)) {
                    state.flameState = kFlameLoop;
                    state.flameFrame = 0.0f;
                }
            } else {
                state.flameFrame = std::max(0.0f, state.flameFrame - frames);
            }
            break;
        case kFlameLoop:
            if (!state.nitroActive) {
                state.flameState = kFlameEnd;
                state.flameFrame = 0.0f;
                break;
            }
            state.flameFrame += frames;
            if (state.flameFrame >= float(kFlameLoopFrames))
                state.flameFrame = 0.0f;
            break;
        default:
            state.flameFrame += frames;
            if (state.flameFrame >= float(kFlameEndFrames)) {
                state.flameState = kFlameStart;
                state.flameFrame = 0.0f;
            }
            break;
        }
        auto medal = [dt](float& timer, float& phase) {
            if (timer > 0.0f) {
                timer -= dt;
                phase -= dt;
                if (phase < -0.2f)
                    phase = 0.2f;
            } else {
                timer = phase = 0.0f;
            }
        };
        medal(state.silverFlashTimer, state.silverPhase);
        medal(state.goldFlashTimer, state.goldPhase);
        const int lap = view->GetLap(p);
        if (lap >= 0)
            state.lap = lap;
    }
    UpdateTargetIndicator(dt);
}

// [SECTION] Setters

void Hud::SetRaceTime(int player, float seconds) {
    if (IsPlayer(player))
        players[player].raceTime = seconds;
}

void Hud::SetLapTime(int player, int lap, float seconds) {
    if (IsPlayer(player) && lap >= 0 && lap < kLapTimes)
        players[player].lapTimes[lap] = seconds;
}

void Hud::SetBestLapTime(int player, float seconds) {
    if (IsPlayer(player))
        players[player].bestLapTime = seconds;
}

void Hud::SetLap(int player, int lap) {
    if (IsPlayer(player))
        players[player].lap = lap;
}

void Hud::SetRacePosition(int player, int position) {
    if (IsPlayer(player))
        players[player].racePosition = position;
}

void Hud::SetWeapon(int player, int weapon) {
    if (IsPlayer(player))
        players[player].weapon = weapon;
}

void Hud::SetPlayerLevel(int player, float level) {
    if (IsPlayer(player))
        players[player].playerLevel = level;
}

void Hud::SetGear(int player, int gear) {
    if (IsPlayer(player))
        players[player].gear = gear;
}

void Hud::SetFatalCounter(int player, int value) {
    if (IsPlayer(player))
        players[player].fatalCounter = value;
}

void Hud::SetPositionBlink(int player, bool on) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    if (!on)
        state.positionBlinkPhase = 0.0f;
    else if (!state.positionBlink)
        state.positionBlinkPhase = 0.2f;
    state.positionBlink = on;
}

void Hud::SetSilverMedal(int player, bool on) {
    if (!IsPlayer(player))
        return;
    if (!players[player].silverMedal && on)
        players[player].silverFlashTimer = kMedalFlashSeconds;
    players[player].silverMedal = on;
}

void Hud::SetGoldMedal(int player, bool on) {
    if (!IsPlayer(player))
        return;
    if (!players[player].goldMedal && on)
        players[player].goldFlashTimer = kMedalFlashSeconds;
    players[player].goldMedal = on;
}

void Hud::SetGapArrowUp(int player, bool up) {
    if (IsPlayer(player))
        players[player].gapArrowUp = up;
}

void Hud::SetMissionInfoTime(int player, const std::string& text) {
    if (IsPlayer(player))
        players[player].missionInfoTime = text;
}

void Hud::SetMissionInfoDistance(int player, const std::string& text) {
    if (IsPlayer(player))
        players[player].missionInfoDistance = text;
}

void Hud::SetTargetTimeText(int player, const std::string& text) {
    if (IsPlayer(player))
        players[player].targetTimeText = text;
}

void Hud::SetSpeed(int player, float speed) {
    if (IsPlayer(player))
        players[player].speed = speed;
}

void Hud::SetWrongWay(int player, bool on) {
    if (IsPlayer(player))
        players[player].wrongWay = on;
}

void Hud::SetNitroAmount(int player, float amount) {
    if (IsPlayer(player))
        players[player].nitroAmount = amount;
}

void Hud::SetNitroActive(int player, bool on) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    if (state.shakeTimer == 0.0f && !state.nitroActive && on)
        state.shakeTimer = hudShakeTime;
    state.nitroActive = on;
}

void Hud::FlashNitroBar(int player) {
    if (IsPlayer(player))
        players[player].nitroFlashTimer = kNitroFlashSeconds;
}

void Hud::AddNitroDeposit(int player, float amount) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    state.nitroDeposit += amount;
    state.depositTimer = amount * 100.0f < 10.0f ? 1.1f : 1.5f;
    PlaySoundEvent(kSoundNitroDeposit);
}

void Hud::SetWoosyBar(int player, float value) {
    if (IsPlayer(player))
        players[player].woosyBar = value;
}

void Hud::SetWoosyBarBlink(int player, bool on) {
    if (IsPlayer(player))
        players[player].woosyBarBlink = on;
}

void Hud::ShowPopupMessage(int player, const std::string& text, float duration, bool fade, int priority,
                           bool doubleDuration, int alternate) {
    if (!IsPlayer(player))
        return;
    if (doubleDuration)
        duration *= 2.0f;
    PlayerState& state = players[player];
    if (state.popupTimer > 0.0f && priority < state.popupPriority)
        return; // a running popup gives way only to an equal or higher priority
    state.popupText = text;
    state.popupTimer = duration;
    state.popupPriority = priority;
    state.popupAppearTimer = fade ? kPopupAppearSeconds : 0.0f;
    state.popupZoomOut = duration > 0.5f;
    state.popupAlternate = gameMode == kGameModeTwoPlayerRace ? (alternate ? 0 : 1) : 0;
    ++state.popupCount;
}

void Hud::ClearPopupMessage(int player, const std::string& text) {
    if (IsPlayer(player) && players[player].popupText == text)
        players[player].popupTimer = 0.0f;
}

void Hud::ClearPopupMessages() {
    for (PlayerState& state : players) {
        state.popupText.clear();
        state.popupTimer = 0.0f;
        state.popupPriority = 0;
        state.popupAppearTimer = 0.0f;
        state.popupZoomOut = false;
        state.popupAlternate = 0;
    }
}

std::string Hud::FormatTime(float x, bool withHundredths) {
    if (!(x >= 0.0f) || x > 1000000.0f)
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

void Hud::Shake(int player, float seconds) {
    if (!IsPlayer(player))
        return;
    players[player].shake = std::max(players[player].shake, seconds);
    ++players[player].shakes;
    players[player].shakeTimer = seconds;
}

void Hud::ComputeShake(int player) {
    shakeX = shakeY = 0.0f;
    shaking = false;
    if (!IsPlayer(player))
        return;
    currentPlayer = player;
    const float t = players[player].shakeTimer;
    if (t > 0.0f && hudShakeTime > 0.0f) {
        const float b = std::pow(t / hudShakeTime, 3.0f);
        shakeX = RandomSigned() * hudShakeAmount * b;
        shakeY = RandomSigned() * hudShakeAmount * b;
        shaking = true;
    }
}

void Hud::GetShakeOffset(int player, float& x, float& y) {
    ComputeShake(player);
    x = shakeX;
    y = shakeY;
}

// [SECTION] What a frame draws

struct Hud::Planner {
    const Hud& hud;
    const Frame& frame;
    std::vector<Draw>& plan;
    const HudRaceView* view = HudRaceView::Get();
    int p = 0;
    float sx = 1.0f, sy = 1.0f;
    float shakeX = 0.0f, shakeY = 0.0f;

    Planner(const Hud& hud, const Frame& frame, std::vector<Draw>& plan)
        : hud(hud), frame(frame), plan(plan), sx(frame.screenWidth / kVirtualWidth),
          sy(frame.screenHeight / kVirtualHeight) {}

    const PlayerState& State() const { return hud.players[p]; }
    bool TwoPlayers() const { return hud.twoPlayers; }

    Draw& Add(Draw::Kind kind) {
        Draw& draw = plan.emplace_back();
        draw.kind = kind;
        draw.player = p;
        return draw;
    }

    // A panel at its place moved by the offsets (and the shake).
    Draw& Segment(HudSegment segment, float yOffset, float xOffset = 0.0f) {
        Draw& draw = Add(Draw::kClump);
        draw.segment = segment;
        draw.posX = 0.4f + xOffset + shakeX * 0.005f;
        draw.posY = 0.3f + yOffset + shakeY * 0.005f;
        return draw;
    }

    // A text element with its text, laid out for this player.
    Draw& Text(const TextElement& element, const std::string& text, float verticalOffset = 0.0f) {
        Draw& draw = Add(Draw::kText);
        draw.element = &element;
        draw.text = text;
        draw.x = (TwoPlayers() ? element.mpX : element.x) * sx - shakeX * 4.0f;
        draw.y = (TwoPlayers() ? element.mpY : element.y) * sy - shakeY * 4.0f + verticalOffset;
        const float rect[4] = {element.rect[0] * sx, element.rect[1] * sy, element.rect[2] * sx,
                               element.rect[3] * sy};
        std::copy(rect, rect + 4, draw.printRect);
        const bool hasRect = rect[2] != 0.0f && rect[3] != 0.0f;
        if (TwoPlayers() && p == 1) {
            const float down = frame.screenHeight * 0.5f - sy * 20.0f;
            (hasRect ? draw.printRect[1] : draw.y) += down;
        }
        draw.scale = TwoPlayers() ? element.mpScale : element.scale;
        draw.textColour = element.colour;
        draw.shaking = frame.shaking[p];
        draw.zoom = element.zooms;
        draw.zoomCentre[0] = draw.printRect[0] + draw.printRect[2] * 0.5f;
        draw.zoomCentre[1] = draw.printRect[1] + draw.printRect[3] * 0.5f;
        return draw;
    }

    Draw& Rect(Draw::Kind kind, float x, float y, float w, float h, const Color& colour) {
        Draw& draw = Add(kind);
        draw.rect[0] = x;
        draw.rect[1] = y;
        draw.rect[2] = w;
        draw.rect[3] = h;
        draw.colour = colour;
        return draw;
    }

    void Panels(const ModeDisplays& modes) {
        if (!TwoPlayers()) {
            Segment(HudSegment::kBottom, 0.02f);
            Segment(HudSegment::kShiftPane, 0.02f);
            for (HudSegment segment : modes.clumps) {
                if (IsDropOutInfoPanel(modes, segment) && !DropOutInfoShown())
                    continue;
                Segment(segment, segment == HudSegment::kTopRightLap ? modes.topRightLapOffset : 0.0f);
            }
            return;
        }
        const float base = p == 1 ? -0.28f : 0.0f;
        Segment(HudSegment::kMpBottom, base);
        for (HudSegment segment : modes.clumps) {
            HudSegment two;
            if (!TwoPlayerSegment(segment, two) ||
                (IsDropOutInfoPanel(modes, segment) && !DropOutInfoShown()))
                continue;
            Segment(two, two == HudSegment::kMpTopRightLap ? base + hud.offsetTopRightLap - 0.021f
                                                           : base - 0.021f);
        }
    }

    static bool IsDropOutInfoPanel(const ModeDisplays& modes, HudSegment segment) {
        return modes.mode == kGameModeDropOut &&
               (segment == HudSegment::kCentreCounter || segment == HudSegment::kCentreRight);
    }
    bool DropOutInfoShown() const {
        return !State().missionInfoTime.empty() && !State().missionInfoDistance.empty();
    }

    void GapArrow() {
        if (hud.raceType == kRaceTypeGangWar && view->PlayerTeamHoldsBandana(p))
            return;
        const bool up = State().gapArrowUp;
        Draw& draw = TwoPlayers() ? Segment(up ? HudSegment::kMpUpArrow : HudSegment::kMpDownArrow,
                                            p == 1 ? -0.301f : -0.021f)
                                  : Segment(up ? HudSegment::kUpArrow : HudSegment::kDownArrow, 0.0f);
        if (hud.gameMode == kGameModeTimedAssault)
            draw.materials.push_back({0, hud.missionInfoTime.colour});
        if (State().arrowBlinkPhase > 0.0f)
            draw.materials.push_back({0, kOpaqueBlack});
    }

    void Position(const ModeDisplays& modes) {
        if (State().positionBlink && State().positionBlinkPhase < 0.0f)
            return;
        Text(hud.positionNumber, Digits(State().racePosition));
        Text(hud.positionPostfix, PositionPostfix(State().racePosition));
        if (modes.positionTotal) {
            Text(hud.positionSlash, "/");
            Text(hud.positionTotal, Digits(view->GetActiveRiderCount()));
        }
    }

    void Lap(const ModeDisplays& modes) {
        const float down = modes.lapOffset * frame.screenHeight / kVirtualHeight;
        Text(hud.lapCurrent, Digits(std::min(State().lap, hud.totalLaps)), down);
        Text(hud.lapSlash, "/", down);
        Text(hud.lapTotal, Digits(hud.totalLaps), down);
    }

    void Time() {
        float shown = State().raceTime;
        const int previous = State().lap - 2;
        if (hud.gameMode == kGameModeTimeAttack && previous >= 0 && previous < kLapTimes)
            shown = State().lapTimes[previous];
        Text(hud.time, FormatTime(shown, true));
    }

    void LapList() {
        const int lap = State().lap;
        if (lap <= 1 || lap > hud.totalLaps)
            return;
        const int completed = std::min(hud.gameMode == kGameModeTimeAttack ? lap - 1 : lap, kLapTimes);
        const TextElement& first = hud.lapTimeElements[0];
        // The split panels and texts are one player's (two players load no split panel).
        for (int k = 0; k < completed && !TwoPlayers(); ++k) {
            const TextElement& element = hud.lapTimeElements[k];
            Segment(HudSegment::kTopLeftSplit, (first.y - element.y) * 0.001f,
                    (first.x - element.x) * 0.001f);
            Text(element, FormatTime(State().lapTimes[k], true));
        }
    }

    void Speed() {
        const int shown = std::clamp(static_cast<int>(State().speed * hud.speedMultiplicator), 0, 999);
        Text(hud.speedElement, StringUtil::Format("%03d", shown));
        Text(hud.speedUnitElement, hud.speedUnit == 1 ? "k" : "m");
    }

    static std::string FlameTexture(int state, float frame) {
        static const char* const kNames[] = {"Nitro\\burnstart_%02d", "Nitro\\burnloop_%02d",
                                             "Nitro\\burnend_%02d"};
        static const int kCounts[] = {kFlameStartFrames, kFlameLoopFrames, kFlameEndFrames};
        const int index = std::clamp(state, 0, 2);
        const int number = std::clamp(static_cast<int>(frame), 0, kCounts[index] - 1) + 1;
        return StringUtil::Format(kNames[index], number);
    }

    void NitroBar() {
        const int* bar = TwoPlayers() ? hud.mpNitroBarRect : hud.nitroBarRect;
        float y = float(bar[1]);
        if (TwoPlayers())
            y -= p == 0 ? 300.0f : 20.0f;
        const float rect[4] = {float(bar[0]) * sx, y * sy, float(bar[2]) * sx, float(bar[3]) * sy};
        Rect(Draw::kBlendedRect, rect[0], rect[1], rect[2], rect[3], Color::FromRGBA(0.0f, 0.0f, 0.0f, 0.6f));
        const float amount = std::clamp(State().nitroAmount, 0.0f, 1.0f);
        if (amount > 0.0f) {
            Draw& flame = Rect(Draw::kTexturedRect, rect[0], rect[1], rect[2] * amount, rect[3], kWhite);
            flame.texture = FlameTexture(State().flameState, State().flameFrame);
            const float uv[4] = {1.0f - amount, 0.0f, amount, 1.0f};
            std::copy(uv, uv + 4, flame.uv);
            Draw& glow = Rect(Draw::kTexturedRect, rect[0], rect[1], rect[2] * amount, rect[3],
                              Color::FromRGBA(0.0f, 1.0f, 0.0f, 0.2f));
            glow.texture = FlameTexture(
                kFlameLoop, float(static_cast<long long>(frame.gameTime * 20.0f) % kFlameLoopFrames));
            std::copy(uv, uv + 4, glow.uv);
        }
        Draw& icon = TwoPlayers() ? Segment(HudSegment::kMpBoostIcon, p == 1 ? -0.28f : 0.0f)
                                  : Segment(HudSegment::kBoostIcon, 0.021f);
        if (State().nitroFlashTimer > 0.0f && State().nitroBlinkPhase >= 0.0f)
            icon.materials.push_back({0, kOpaqueBlack});
    }

    void MissionInfo(const ModeDisplays& modes) {
        if (modes.mode == kGameModeDropOut && !DropOutInfoShown())
            return;
        if (State().missionInfoDistance.empty()) {
            Text(hud.missionInfoTime, State().missionInfoTime);
            return;
        }
        Text(hud.missionInfoDistance, State().missionInfoDistance);
        Text(hud.missionInfoUnit, hud.speedUnit == 1 ? "g" : "f");
    }

    void Bandanas() {
        Text(hud.bandanas[0], Digits(hud.players[0].tokens));
        Text(hud.bandanas[1], Digits(hud.players[1].tokens));
    }

    void Popup() {
        const Color& top = hud.popupGradientTop;
        const Color& bottom = hud.popupGradientBottom;
        auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
        const std::string text =
            StringUtil::Format("<gradient %d %d %d %d  %d %d %d %d>", byte(top.r), byte(top.g), byte(top.b),
                               byte(top.a), byte(bottom.r), byte(bottom.g), byte(bottom.b), byte(bottom.a)) +
            State().popupText + "</gradient>";
        Text(State().popupAlternate == 1 ? hud.popupMessageRaceMP : hud.popupMessage, text);
    }

    void Radar() {
        if (!(hud.trackLength > 0.0f) || !(hud.maxRadarDistance > 0.0f))
            return;
        const float range = hud.maxRadarDistance / hud.trackLength;
        const float h = view->GetProgress(p), lateral = view->GetLateral(p);
        const bool mirrored = hud.track == 2 || hud.track == 4 || hud.track == 18 || hud.track == 20;
        for (const HudRaceView::RadarBike& bike : view->GetOtherBikes(p)) {
            if (!bike.active || bike.killed || bike.progress > h || bike.progress + range < h)
                continue;
            if (hud.raceType == kRaceTypeGangWar && bike.team == 0)
                continue;
            const float t = std::clamp((h - bike.progress) / range, 0.0f, 1.0f);
            const float m = std::clamp(bike.lateral - lateral, -1.0f, 1.0f);
            const float angle = m * kRadarTurn * (mirrored ? -1.0f : 1.0f);
            const float alpha = (255.0f - t * 255.0f) / 255.0f;
            Draw& marker = Segment(HudSegment::kRadarMarker, 0.045f, -0.4f);
            marker.angle = angle;
            marker.materials.push_back({1, Color::FromRGBA(1.0f, 0.0f, 0.0f, alpha)});
            if (hud.raceType == kRaceTypeGangWar && bike.leader && bike.holdsBandana) {
                Draw& circle = Segment(HudSegment::kRadarCircle, 0.045f, -0.4f);
                circle.angle = angle;
                circle.materials.push_back({1, Color::FromRGBA(1.0f, 1.0f, 0.0f, alpha)});
            }
        }
    }

    void WoosyBar() {
        const int* bar = TwoPlayers() ? hud.mpWoosyRect : hud.woosyRect;
        float y = float(bar[1]);
        if (TwoPlayers() && p == 1)
            y += float(hud.mpWoosyPlayer2Offset);
        const float rect[4] = {float(bar[0]) * sx, y * sy, float(bar[2]) * sx, float(bar[3]) * sy};
        Rect(Draw::kRect, rect[0], rect[1], rect[2], rect[3], kOpaqueBlack);
        const float v = std::clamp(State().woosyBar, -1.0f, 1.0f);
        const float fill = (v + 1.0f) * 0.5f * rect[2] - 4.0f;
        if (fill <= 4.0f)
            return;
        if (State().woosyBarBlink) {
            // A period below a millisecond draws the fill steadily.
            const float multiplier = hud.recoveryBarFlashMultiplier;
            const long long period = static_cast<long long>(multiplier * 250.0f);
            const long long now = static_cast<long long>(frame.gameTime * 1000.0f);
            if (period >= 1 && float(now % period) < multiplier * 125.0f)
                return;
        }
        Rect(Draw::kRect, rect[0] + 2.0f, rect[1] + 2.0f, fill - 4.0f, rect[3] - 4.0f,
             Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    }

    void WeaponIcon() {
        const int weapon = State().weapon;
        const int icon = weapon >= 0 && weapon <= 7 ? weapon + 1 : 0;
        float rect[4];
        if (TwoPlayers()) {
            const float* r = hud.mpWeaponRect;
            rect[0] = r[0] * sx;
            rect[1] = r[1] * sy + (p == 1 ? -4.0f * sy : 16.0f * sy - frame.screenHeight * 0.5f);
            rect[2] = r[2] * sx * 0.8f;
            rect[3] = r[3] * sy * 0.8f;
        } else {
            const float* r = hud.weaponRect;
            rect[0] = r[0] * sx;
            rect[1] = r[1] * sy;
            rect[2] = r[2] * sx;
            rect[3] = r[3] * sy;
        }
        Draw& draw = Rect(Draw::kTexturedRect, rect[0] - shakeX * 4.0f, rect[1] - shakeY * 4.0f, rect[2],
                          rect[3], kWhite);
        draw.texture = StringUtil::Format("weapon_%d_icon", icon);
    }

    void KillCount() {
        const float* r = hud.killSymbolRect;
        Draw& symbol = Rect(Draw::kTexturedRect, r[0] * sx, r[1] * sy, r[2] * sx, r[3] * sy, kWhite);
        symbol.texture = "kills";
        Text(hud.killCountElement, Digits(State().killCount));
    }

    void FatalCounter() {
        const int value = State().fatalCounter;
        if (value >= 0 && value <= 9)
            Text(hud.fatalCounterElement, StringUtil::Format("%d", value));
    }

    void NitroDepositMessage() {
        const PlayerState& state = State();
        const float deposit = state.nitroDeposit, timer = state.depositTimer;
        const int percent = static_cast<int>(deposit * 100.0f);
        if (!(deposit > 0.0f) || timer < 0.0f || percent <= 0)
            return;
        float rect[4] = {hud.nitroMessageRect[0] * sx, hud.nitroMessageRect[1] * sy,
                         hud.nitroMessageRect[2] * sx, hud.nitroMessageRect[3] * sy};
        float dest[2] = {hud.nitroMessageDest[0] * sx, hud.nitroMessageDest[1] * sy};
        if (TwoPlayers()) {
            const float down = p == 1 ? 55.0f * sy : -frame.screenHeight * 0.5f + 30.0f * sy;
            rect[1] += down;
            dest[1] += down;
        }
        float k = std::sin(frame.gameTime * 18.849556f) * 0.06f + 1.0f;
        float cx = rect[0] + rect[2] * 0.5f, cy = rect[1] + rect[3] * 0.5f;
        float w = rect[2], h = rect[3];
        if (timer > 1.2f && percent >= 20) {
            // Big in the middle of the screen while it arrives.
            const float v = timer > 1.3f ? 1.0f : (timer - 1.1f) * 5.0f;
            float screenY = frame.screenHeight * 0.5f;
            if (TwoPlayers())
                screenY += (p == 0 ? -0.25f : 0.25f) * frame.screenHeight;
            w *= 2.0f;
            h *= 2.0f;
            cx += (frame.screenWidth * 0.5f - cx) * v;
            cy += (screenY - cy) * v;
            k += v;
        }
        if (timer < 0.4f && percent >= 10) {
            k += (1.0f - 2.5f * timer) * 2.0f;
            w *= 3.0f;
            h *= 3.0f;
        }
        if (timer < 0.2f) {
            // Flies to the nitro bar at its end.
            const float v = 5.0f * timer;
            cx += (dest[0] - cx) * (1.0f - v);
            cy += (dest[1] - cy) * (1.0f - v);
            k *= v;
        }
        Draw& draw = Add(Draw::kText);
        draw.centredPrint = true;
        draw.text = FormatText(TextManager::Instance()->GetText(kTextNitroDeposit),
                               {double(k) * 1.3, percent, double(k) * 0.8});
        draw.printRect[0] = cx - w * 0.5f;
        draw.printRect[1] = cy - h * 0.5f;
        draw.printRect[2] = w;
        draw.printRect[3] = h;
    }

    void Player(int player) {
        p = player;
        shakeX = frame.shake[p][0];
        shakeY = frame.shake[p][1];
        const ModeDisplays& modes = DisplaysOf(hud.gameMode);
        Panels(modes);
        if (modes.gapArrow)
            GapArrow();
        if (modes.position)
            Position(modes);
        if (modes.lap)
            Lap(modes);
        if (modes.time)
            Time();
        if (modes.lapList)
            LapList();
        if (!TwoPlayers())
            Speed();
        NitroBar();
        if (modes.missionInfo)
            MissionInfo(modes);
        if (modes.checkpoints)
            Text(hud.checkpointsElement, Digits(State().checkpoints));
        if (modes.bandanas)
            Bandanas();
        if (State().popupTimer > 0.0f)
            Popup();
        if (State().wrongWay)
            Text(hud.wrongWayElement, TextManager::Instance()->GetText(kTextWrongWay));
        if (!TwoPlayers())
            Radar();
        if (State().woosyBar >= -1.0f)
            WoosyBar();
        WeaponIcon();
        if (modes.killCount)
            KillCount();
        if (modes.fatalCounter)
            FatalCounter();
        NitroDepositMessage();
    }

    // Gears 1 to 5 of player 0; the current one larger, growing in.
    void Gears() {
        p = 0;
        shakeX = shakeY = 0.0f;
        if (HidesGears(view->GetBikeVariant(0)))
            return;
        for (int gear = 1; gear <= kGears; ++gear) {
            const TextElement& element = hud.gearElements[gear - 1];
            if (gear != State().gear) {
                Text(element, StringUtil::Format("%d", gear));
                continue;
            }
            const float scale = hud.activeGearAnimation;
            Draw& draw = Text(element, StringUtil::Format("%d", gear));
            draw.x = (element.x + hud.activeGearX * scale) * sx;
            draw.y = (element.y + hud.activeGearY * scale) * sy;
            draw.scale = scale;
            draw.textColour = hud.activeGearColour;
            draw.elementCopy = true;
        }
    }
};

std::vector<Hud::Draw> Hud::Plan(const Frame& frame) const {
    std::vector<Draw> plan;
    Planner planner(*this, frame, plan);
    const int count = twoPlayers ? kPlayers : 1;
    for (int p = 0; p < count; ++p)
        planner.Player(p);
    if (!twoPlayers)
        planner.Gears();
    return plan;
}

// [SECTION] Resources

// What Init loads: the panels with their materials, the icons and the flame frames.
struct Hud::Loaded {
    Clump* segments[kHudSegments] = {};
    std::map<std::string, Texture*> textures;
    SubCamera* camera = nullptr; // parallel, over the whole main camera
    // The HUD's ambient light in the level's world, and the world lights' states
    // while the HUD draws.
    AmbientLight* light = nullptr;
    World* world = nullptr;
    std::vector<bool> worldLightStates;
    bool lightsSwitched = false;
    AnimatedClump* targetIndicator = nullptr;
    std::vector<gfx::Material*> targetIndicatorMaterials;
};

namespace {

constexpr const char* kObjectsFolder = "<CP>\\Hud\\Objects\\";
constexpr const char* kTexturesFolder = "<PP>\\Hud\\Textures\\";
constexpr const char* kTargetIndicatorFile = "<CP>\\Hud\\Objects\\target_indicator_billboard.dff";
// Lights atomics and the world, kept attached to the world.
constexpr int kHudLightFlags = Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting;
constexpr int kBindPose = 2; // the clump's skinned atomics in their bind pose
const std::vector<gfx::Material*> kNoMaterials;

std::vector<std::string> TextureNames() {
    std::vector<std::string> names;
    for (int k = 0; k < Hud::kWeaponIcons; ++k)
        names.push_back(StringUtil::Format("weapon_%d_icon", k));
    for (const char* name :
         {"silver_icon", "gold_icon", "marker_triangle", "marker_circle", "kills", "target_indicator_floor"})
        names.push_back(name);
    const std::pair<const char*, int> flames[] = {{"Nitro\\burnstart_%02d", Hud::kFlameStartFrames},
                                                  {"Nitro\\burnloop_%02d", Hud::kFlameLoopFrames},
                                                  {"Nitro\\burnend_%02d", Hud::kFlameEndFrames}};
    for (const auto& [format, count] : flames) {
        for (int frame = 1; frame <= count; ++frame)
            names.push_back(StringUtil::Format(format, frame));
    }
    return names;
}

} // namespace

void Hud::LoadResources() {
    Release();
    loaded = new Loaded();
    for (int k = 0; k < kHudSegments; ++k) {
        materialColours[k].clear();
        const bool forPlayers = twoPlayers ? k >= kHudOnePlayerSegments : k < kHudOnePlayerSegments;
        if (forPlayers)
            LoadSegment(static_cast<HudSegment>(k));
    }
    CreateCamera();
    CreateLight();
    TextureManager* textures = TextureManager::Instance();
    for (const std::string& name : TextureNames()) {
        if (Texture* texture =
                textures->GetTexture((kTexturesFolder + name + ".tga").c_str(), nullptr, false))
            loaded->textures[name] = texture;
    }
    LoadTargetIndicator();
}

void Hud::Release() {
    if (!loaded)
        return;
    for (Clump*& clump : loaded->segments) {
        delete clump;
        clump = nullptr;
    }
    TextureManager* textures = TextureManager::Instance();
    for (auto& entry : loaded->textures)
        textures->DeleteTexture(entry.second);
    if (loaded->camera) {
        loaded->camera->LeaveWorld();
        loaded->camera->Destroy();
        delete loaded->camera;
    }
    if (loaded->light) {
        // Out of the level's world while that world still holds its lights.
        World* world = RwGraphics::Instance()->GetWorld();
        if (world && world == loaded->world) {
            const std::vector<Light*>& lights = world->GetLights();
            if (std::find(lights.begin(), lights.end(), loaded->light) != lights.end())
                world->RemoveLight(loaded->light);
        }
        delete loaded->light;
    }
    delete loaded->targetIndicator;
    delete loaded;
    loaded = nullptr;
    for (std::vector<Color>& colours : materialColours)
        colours.clear();
    ClearAllCaches();
}

// The HUD's camera: parallel, a view window of 0.4 x 0.3 at any screen size (0.001 is
// one layout pixel), over the whole main camera.
void Hud::CreateCamera() {
    Camera* main = RwGraphics::Instance()->GetPrimaryCamera();
    if (!main || !main->GetRwCamera())
        return;
    auto* camera = new SubCamera();
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (!camera->Create(main, whole, false)) {
        delete camera;
        return;
    }
    camera->SetProjection(gfx::kParallel);
    camera->SetClipPlanes(0.1f, 1000.0f);
    gfx::CameraSetViewWindow(camera->GetRwCamera(), {0.4f, 0.3f});
    camera->JoinWorld(RwGraphics::Instance()->GetWorld()); // the world's lights reach what it draws
    loaded->camera = camera;
}

// The HUD's ambient light, attached to the level's world and off but while the HUD draws.
void Hud::CreateLight() {
    World* world = RwGraphics::Instance()->GetWorld();
    if (!world || !world->GetRpWorld())
        return;
    auto* light = new AmbientLight();
    if (!light->Create()) {
        delete light;
        return;
    }
    light->SetFlags(kHudLightFlags);
    light->SetColor(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    world->AddLight(light, true);
    light->SetEnabled(false);
    loaded->light = light;
    loaded->world = world;
}

void Hud::LoadTargetIndicator() {
    if (!FileSystem::Instance()->FileExists(kTargetIndicatorFile)) {
        DebugWarning("Hud: no target indicator %s\n", kTargetIndicatorFile);
        return;
    }
    auto* clump = new AnimatedClump();
    if (!clump->LoadClump(kTargetIndicatorFile, kTexturesFolder, kBindPose)) {
        delete clump;
        return;
    }
    std::vector<gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (atomic->geometry) {
            for (gfx::Material* material : atomic->geometry->materials)
                loaded->targetIndicatorMaterials.push_back(material);
        }
    }
    loaded->targetIndicator = clump;
}

Light* Hud::GetLight() const { return loaded ? loaded->light : nullptr; }

AnimatedClump* Hud::GetTargetIndicator() const { return loaded ? loaded->targetIndicator : nullptr; }

const std::vector<gfx::Material*>& Hud::GetTargetIndicatorMaterials() const {
    return loaded ? loaded->targetIndicatorMaterials : kNoMaterials;
}

void Hud::SwitchToHudLight() {
    World* world = RwGraphics::Instance()->GetWorld();
    if (!loaded || !loaded->light || world != loaded->world)
        return;
    world->GetLightStates(loaded->worldLightStates);
    world->DisableLights();
    loaded->light->SetEnabled(true);
    loaded->lightsSwitched = true;
}

void Hud::SwitchToWorldLights() {
    if (!loaded || !loaded->lightsSwitched)
        return;
    loaded->lightsSwitched = false;
    loaded->light->SetEnabled(false);
    loaded->world->SetLightStates(loaded->worldLightStates);
    loaded->world->UpdateLights();
}

void Hud::LoadSegment(HudSegment segment) {
    const int k = static_cast<int>(segment);
    const std::string file = std::string(kObjectsFolder) + kSegmentNames[k].file;
    if (!FileSystem::Instance()->FileExists(file.c_str())) {
        DebugWarning("Hud: no panel %s; it is left out\n", file.c_str());
        return;
    }
    Clump* clump = new Clump();
    clump->LoadClump(file.c_str(), kTexturesFolder, 0);
    std::vector<gfx::Atomic*> atomics;
    if (clump->GetAtomics(atomics) == 0 || !atomics[0]->geometry) {
        delete clump;
        return;
    }
    if (atomics.size() > 1)
        DebugError("Hud: more than 1 atomic in a segment!\n");
    gfx::Geometry* geometry = atomics[0]->geometry;
    geometry->flags |= gfx::kGeometryModulateMaterialColour;
    for (gfx::Material* material : geometry->materials) {
        material->colour.a = 80;
        const gfx::Rgba& c = material->colour;
        materialColours[k].push_back(Color::FromRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    }
    clump->position = Vector3(0.4f, 0.3f, 10.0f);
    clump->rotation = Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    loaded->segments[k] = clump;
}

void Hud::UpdateClumps(float dt) {
    if (!loaded)
        return;
    for (Clump* clump : loaded->segments) {
        if (clump)
            clump->Update(dt);
    }
}

void Hud::UpdateTargetIndicator(float dt) {
    if (loaded && loaded->targetIndicator)
        loaded->targetIndicator->Update(dt);
}

// [SECTION] Drawing

void Hud::ZoomPopup(TextDisplay::TextCache& cache, const PlayerState& state, float cx, float cy) {
    float f = 1.0f, alpha = 1.0f;
    if (state.popupAppearTimer > 0.0f) {
        // Springs in from large while it appears.
        const float s = 2.0f * state.popupAppearTimer;
        const float k = std::pow(s, 1.5f);
        f = (std::cos((1.0f - s) * (1.0f - s) * 31.415924f) + 1.0f) * 0.5f * k + 1.0f;
    } else if (state.popupZoomOut && state.popupTimer < 0.1f) {
        // Shrinks and fades in its last tenth of a second.
        const float c = std::pow(10.0f * std::max(state.popupTimer, 0.0f), 3.0f);
        f = (c + 1.0f) * 0.5f;
        alpha = c;
    }
    for (TextDisplay::TextCacheEntry& entry : cache) {
        for (gfx::Im2DVertex& vertex : entry.vertices) {
            vertex.x = cx + f * (vertex.x - cx);
            vertex.y = cy + f * (vertex.y - cy);
            const uint32_t a =
                static_cast<uint32_t>(float(vertex.colour >> 24) * std::clamp(alpha, 0.0f, 1.0f));
            vertex.colour = (vertex.colour & 0x00ffffffu) | (a << 24);
        }
    }
}

void Hud::AdvanceGearAnimation() {
    const int gear = players[0].gear;
    if (gear < 1 || gear > kGears)
        return;
    if (gear != lastActiveGear) {
        lastActiveGear = gear;
        activeGearAnimation = gearElements[gear - 1].scale;
    }
    if (activeGearAnimation < activeGearScale)
        activeGearAnimation += activeGearSpeed;
}

void Hud::DrawText(const Draw& draw) {
    TextDisplay* display = TextDisplay::Instance();
    if (draw.centredPrint) {
        // The nitro message: centred both ways into its rect, in the normal font.
        display->PushStyle();
        display->SetFont("normal");
        display->SetPrintRect(0.0f, 0.0f, screenWidth, screenHeight);
        display->defaultHorizontalAlignment = TextDisplay::kAlignCenter;
        display->defaultVerticalAlignment = TextDisplay::kAlignCenter;
        display->PrintInRect(draw.text, draw.printRect);
        display->defaultHorizontalAlignment = TextDisplay::kAlignLeft;
        display->defaultVerticalAlignment = TextDisplay::kAlignTop;
        display->PopStyle();
        return;
    }
    const TextElement& element = *draw.element;
    const int p = draw.player;
    TextDisplay::TextCache copyCache;
    TextDisplay::TextCache& cache = draw.elementCopy ? copyCache : element.caches[p];
    if (draw.elementCopy || !element.cached[p] || element.lastText[p] != draw.text || draw.shaking) {
        if (!draw.elementCopy) {
            element.lastText[p] = draw.text;
            element.cached[p] = true;
        }
        display->PushStyle();
        display->defaultHorizontalAlignment = element.alignment;
        display->SetFont(element.font.c_str());
        if (draw.printRect[2] != 0.0f && draw.printRect[3] != 0.0f)
            display->SetPrintRect(draw.printRect[0], draw.printRect[1], draw.printRect[2], draw.printRect[3]);
        const bool proportional = display->proportionalNumbers;
        display->proportionalNumbers = element.proportionalNumbers;
        display->SetStyleScale(draw.scale, draw.scale);
        display->SetStyleColour(draw.textColour);
        display->PrintToCache(cache, draw.text, draw.x, draw.y);
        display->proportionalNumbers = proportional;
        display->SetPrintRect(0.0f, 0.0f, screenWidth, screenHeight);
        display->defaultHorizontalAlignment = TextDisplay::kAlignLeft;
        display->PopStyle();
        if (draw.zoom && IsPlayer(p)) {
            ZoomPopup(cache, players[p], draw.zoomCentre[0], draw.zoomCentre[1]);
            element.cached[p] = false; // rebuilt next frame
        }
    }
    TextDisplay::DrawCache(cache);
}

void Hud::DrawRect(const Draw& draw) {
    switch (draw.kind) {
    case Draw::kRect:
        RenderUtil::DrawRect(draw.rect, draw.colour);
        break;
    case Draw::kBlendedRect:
        RenderUtil::DrawBlendedRect(draw.rect, draw.colour);
        break;
    default: {
        auto found = loaded ? loaded->textures.find(draw.texture) : decltype(loaded->textures)::iterator();
        if (!loaded || found == loaded->textures.end() || !found->second->GetRaster())
            return;
        RenderUtil::DrawTexturedRect(found->second->GetRaster(), draw.rect, draw.uv, draw.colour);
        break;
    }
    }
}

void Hud::DrawClump(const Draw& draw) {
    const int k = static_cast<int>(draw.segment);
    Clump* clump = loaded ? loaded->segments[k] : nullptr;
    std::vector<gfx::Atomic*> atomics;
    if (!clump || !cameraDrawing || clump->GetAtomics(atomics) == 0 || !atomics[0]->geometry)
        return;
    // The settings' colours, then this draw's own.
    std::vector<gfx::Material*>& materials = atomics[0]->geometry->materials;
    auto paint = [&](size_t index, const Color& colour) {
        if (index >= materials.size())
            return;
        auto byte = [](float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
        materials[index]->colour = {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a)};
    };
    for (size_t m = 0; m < materialColours[k].size(); ++m)
        paint(m, materialColours[k][m]);
    for (const auto& [index, colour] : draw.materials)
        paint(size_t(index), colour);
    clump->position = Vector3(draw.posX, draw.posY, 10.0f);
    // Turned to face the camera, then about the view axis (the radar's swing): a rider
    // behind on the left swings the blip to the left.
    clump->rotation = Quaternion::FromAxisAngle(draw.angle, Vector3(0.0f, 0.0f, 1.0f)) *
                      Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    clump->Update(0.0f);
    clump->Render();
}

// The texts' caches hold screen places: a new screen size (the window was resized)
// builds every one again.
void Hud::FollowScreenSize(float width, float height) {
    if (width != screenWidth || height != screenHeight)
        ClearAllCaches();
    screenWidth = width;
    screenHeight = height;
    sx = screenWidth * 0.00125f;
    sy = screenHeight * 0.0016666667f;
}

void Hud::Render() {
    if (!visible)
        return;
    TextDisplay* display = TextDisplay::Instance();
    if (!display->HasFonts())
        return;
    float viewport[4];
    display->GetViewport(viewport);
    FollowScreenSize(viewport[2], viewport[3]);
    Frame frame;
    frame.screenWidth = screenWidth;
    frame.screenHeight = screenHeight;
    frame.gameTime = TimeInfo::Instance()->GetTotalTime();
    const int count = twoPlayers ? kPlayers : 1;
    for (int p = 0; p < count; ++p) {
        ComputeShake(p);
        frame.shake[p][0] = shakeX;
        frame.shake[p][1] = shakeY;
        frame.shaking[p] = shaking;
    }
    if (!twoPlayers)
        AdvanceGearAnimation();
    // The whole HUD draws through its parallel camera, without depth.
    Camera* main = RwGraphics::Instance()->GetCamera();
    cameraDrawing = false;
    SwitchToHudLight();
    if (loaded && loaded->camera && main && main->IsUpdating() && main->EndUpdate()) {
        loaded->camera->CreateSubRasters();
        gfx::CameraSetViewWindow(loaded->camera->GetRwCamera(), {0.4f, 0.3f});
        cameraDrawing = loaded->camera->BeginUpdate();
        if (!cameraDrawing)
            main->BeginUpdate();
    }
    RenderStateSaver states;
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateFog, 0);
    const float globalX = display->globalScaleX, globalY = display->globalScaleY;
    display->globalScaleX = sx;
    display->globalScaleY = sy;
    display->PushStyle();
    display->SetFont("hud");
    for (const Draw& draw : Plan(frame)) {
        switch (draw.kind) {
        case Draw::kClump:
            DrawClump(draw);
            break;
        case Draw::kText:
            DrawText(draw);
            break;
        default:
            DrawRect(draw);
            break;
        }
    }
    display->PopStyle();
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
    const bool hudCamera = cameraDrawing;
    if (hudCamera) {
        loaded->camera->EndUpdate();
        cameraDrawing = false;
    }
    SwitchToWorldLights();
    if (hudCamera)
        main->BeginUpdate(); // the main camera draws on
}

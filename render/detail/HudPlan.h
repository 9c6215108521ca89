#pragma once
// Private to the HUD's own files (render/Hud*.cpp): how Hud::Plan works out a frame.
//
// Each game mode shows some of the HUD's displays over its own panels (the mode table,
// HudPlan.cpp). A player's frame is the element table of HudPlan.cpp run in order: an
// element draws when the player's mode shows its display (and, on a split screen, when
// it is not a one-player element); it checks what else it depends on itself (a popup
// running, the bar shown, a rider in range). The elements live with what they draw:
//   HudPlan.cpp          the mode table, the element table, the panels and the
//                        drawing primitives every element builds its records with
//   HudRaceTexts.cpp     position, laps, times, the lap list, speed and gears
//   HudBars.cpp          the nitro bar and flames, the recovery bar, weapon and kill
//                        icons, the gap arrow
//   HudRadar.cpp         the radar's markers
//   HudMessages.cpp      mission info, counters, popups, "wrong way", the nitro message
// Every element only adds Draw records; nothing here touches the screen.
#include "render/Hud.h"

#include <string>
#include <vector>

namespace hud_detail {

inline bool IsPlayer(int player) { return player >= 0 && player < Hud::kPlayers; }

// A counter in decimal digits; negatives show 0.
std::string Digits(int value);

inline constexpr float kVirtualWidth = 800.0f, kVirtualHeight = 600.0f;
// Where the panels stand in the HUD camera's view window (sub-camera units).
inline constexpr float kPanelX = 0.4f, kPanelY = 0.3f;

// The displays a game mode may show, one bit each.
enum ModeShows : unsigned {
    kEveryMode = 0,
    kPosition = 1u << 0,
    kPositionTotal = 1u << 1,
    kLap = 1u << 2,
    kTime = 1u << 3,
    kLapList = 1u << 4,
    kBandanas = 1u << 5,
    kGapArrow = 1u << 6,
    kMissionInfo = 1u << 7,
    kFatalCounter = 1u << 8,
    kKillCount = 1u << 9,
    kCheckpoints = 1u << 10,
};

// The displays each game mode shows.
struct ModeDisplays {
    int mode;
    unsigned shows;                 // ModeShows bits
    std::vector<HudSegment> clumps; // one player
    float lapOffset = 0.0f;         // virtual pixels the lap moves down
    float topRightLapOffset = 0.0f; // the TopRightLAP clump's y offset
    bool Shows(unsigned display) const { return (shows & display) == display; }
};

// The row of a mode; modes not in the table show position, lap and speed over the
// bottom panels.
const ModeDisplays& DisplaysOf(int mode);

} // namespace hud_detail

struct Hud::Planner {
    const Hud& hud;
    const Frame& frame;
    std::vector<Draw>& plan;
    const HudRaceView* view = HudRaceView::Get();
    const hud_detail::ModeDisplays& modes;
    int p = 0;
    float sx = 1.0f, sy = 1.0f;
    float shakeX = 0.0f, shakeY = 0.0f;

    Planner(const Hud& hud, const Frame& frame, std::vector<Draw>& plan);

    const PlayerState& State() const { return hud.players[p]; }
    bool TwoPlayers() const { return hud.twoPlayers; }

    // One element of a player's frame: drawn when the player's mode shows its display
    // (kEveryMode: in every mode), and on a split screen only if it is not a
    // one-player element.
    struct Element {
        unsigned shownBy;
        bool onePlayerOnly;
        void (Planner::*draw)();
    };
    // The element table (HudPlan.cpp): a player's frame in drawing order.
    static const Element kElements[];

    // The player's elements of the element table, then (one player) the gears.
    void Player(int player);
    void Gears();

    // [SECTION] Primitives (HudPlan.cpp)
    Draw& Add(Draw::Kind kind);
    // A panel at its place moved by the offsets (and the shake).
    Draw& Segment(HudSegment segment, float yOffset, float xOffset = 0.0f);
    // A text element with its text, laid out for this player.
    Draw& Text(const TextElement& element, const std::string& text, float verticalOffset = 0.0f);
    Draw& Rect(Draw::Kind kind, float x, float y, float w, float h, const Color& colour);

    // [SECTION] Panels (HudPlan.cpp)
    void Panels();
    bool IsDropOutInfoPanel(HudSegment segment) const;
    bool DropOutInfoShown() const;

    // [SECTION] Race texts (HudRaceTexts.cpp)
    void Position();
    void Lap();
    void Time();
    void LapList();
    void Speed();

    // [SECTION] Bars and icons (HudBars.cpp)
    void GapArrow();
    void NitroBar();
    void NitroFlames(const float bar[4]);
    void NitroIcon();
    void WoosyBar();
    void WeaponIcon();
    void KillCount();

    // [SECTION] Radar (HudRadar.cpp)
    void Radar();
    void Blip(HudSegment segment, float angle, const Color& tint);

    // [SECTION] Mission and prompt texts (HudMessages.cpp)
    void MissionInfo();
    void Checkpoints();
    void Bandanas();
    void Popup();
    void WrongWay();
    void FatalCounter();
    void NitroDepositMessage();
};

// What a frame of the HUD draws: the displays of each game mode, the table of the
// elements a player's frame draws in order, the panels and the primitives every
// element builds its records with.
#include "render/detail/HudPlan.h"

#include <algorithm>

using namespace hud_detail;

namespace {

using S = HudSegment;

// clang-format off
const std::vector<ModeDisplays>& ModeTable() {
    // Built once, on the first call. A row that leaves off the lap offsets keeps their defaults.
    // The race row moves the lap text and its panel together: 50 virtual pixels down for the text,
    // and -0.05 for the panel, which at 0.001 a layout pixel is the same 50.
    static const std::vector<ModeDisplays> table = {
        // mode                     the displays it shows                                 the one-player panels                                 lap offsets
        {kGameModeGangWar,          kBandanas | kGapArrow | kMissionInfo | kFatalCounter, {S::kCentre, S::kTopLeft, S::kCentreCounter, S::kTopRight}},
        {kGameModeTwoPlayerGangWar, kBandanas | kGapArrow | kMissionInfo | kFatalCounter, {S::kCentreCounter, S::kTopRight}},
        {kGameModeRace,             kPosition | kLap | kTime | kLapList,                  {S::kTopLeftTimer, S::kTopRightLap, S::kTopRight},        50.0f, -0.05f},
        {kGameModeTwoPlayerRace,    kPosition | kLap | kTime,                             {S::kTopLeftTimer, S::kTopRightLap, S::kTopRight}},
        {kGameModeTimeAttack,       kLap | kTime | kLapList,                              {S::kTopLeftTimer, S::kTopRightLap}},
        {kGameModeJackBike,         kLap | kGapArrow | kMissionInfo,                      {S::kCentreCounter, S::kCentreRight, S::kTopRightLap}},
        {kGameModeTimedAssault,     kGapArrow | kMissionInfo | kKillCount,                {S::kCentreCounter, S::kCentreRight, S::kTopRight}},
        {kGameModeDropOut,          kPosition | kPositionTotal | kMissionInfo,            {S::kTopRight, S::kCentreCounter, S::kCentreRight}},
        {kGameModeSurvival,         kMissionInfo | kFatalCounter | kCheckpoints,          {S::kCentreRight, S::kCentreCounter, S::kTopRight}},
    };
    return table;
}
// clang-format on

// The two-player panel of a one-player one (mp_Bottom stands for Bottom).
bool TwoPlayerSegment(HudSegment one, HudSegment& two) {
    // Panels absent from this list, such as kCentre, kTopLeft and kCentreRight, have no two-player
    // form, and Panels() passes over them on a split screen.
    static const std::pair<HudSegment, HudSegment> kTwoPlayerPanels[] = {
        {S::kCentreCounter, S::kMpCentreCounter},
        {S::kTopLeftTimer, S::kMpTopLeftTimer},
        {S::kTopRight, S::kMpTopRight},
        {S::kTopRightLap, S::kMpTopRightLap},
    };
    for (const auto& [onePlayer, twoPlayers] : kTwoPlayerPanels) {
        if (onePlayer == one) {
            two = twoPlayers;
            return true;
        }
    }
    // Here the output argument is left untouched, so a caller must test the result before it reads
    // the panel.
    return false;
}

// How far the shake moves a panel (sub-camera units) and a text or icon (virtual
// pixels) per unit of shake.
constexpr float kPanelShake = 0.005f;
constexpr float kScreenShake = 4.0f;
// Player 1's texts on a split screen: half the screen down, less this much.
constexpr float kSecondPlayerRise = 20.0f;
// Two players: player 1's panels stand this much lower, the top panels this much
// below the bottom one.
constexpr float kSecondPlayerPanels = -0.28f;
// Added for both players to each panel from the mode's row; -0.021 is 21 layout pixels.
constexpr float kTopPanelsDrop = -0.021f;
constexpr float kOnePlayerBottomRaise = 0.02f;

} // namespace

namespace hud_detail {

// Negative values show as 0, so -3 gives "0".
std::string Digits(int value) { return std::to_string(std::max(value, 0)); }

// A mode without a row gets the position and the lap with no panels of its own. The table and the
// fallback are both static, so the returned reference stays valid.
const ModeDisplays& DisplaysOf(int mode) {
    static const ModeDisplays other = {-1, kPosition | kLap, {}};
    for (const ModeDisplays& row : ModeTable()) {
        if (row.mode == mode)
            return row;
    }
    return other;
}

} // namespace hud_detail

// sx and sy turn the layout's virtual pixels into screen pixels; the row for the game mode is
// looked up once for the whole frame.
Hud::Planner::Planner(const Hud& hud, const Frame& frame, std::vector<Draw>& plan)
    : hud(hud), frame(frame), plan(plan), modes(DisplaysOf(hud.gameMode)),
      sx(frame.screenWidth / kVirtualWidth), sy(frame.screenHeight / kVirtualHeight) {}

// [SECTION] Primitives

Hud::Draw& Hud::Planner::Add(Draw::Kind kind) {
    // The reference points into the vector, and the next Add may move its storage. Finish one
    // record before adding another, as Gears and Blip do. The record takes its player from p, so p
    // must be set first.
    Draw& draw = plan.emplace_back();
    draw.kind = kind;
    draw.player = p;
    return draw;
}

Hud::Draw& Hud::Planner::Segment(HudSegment segment, float yOffset, float xOffset) {
    Draw& draw = Add(Draw::kClump);
    draw.segment = segment;
    // Panel axes run against the screen's: a larger posX lies further left and a larger posY
    // higher up. That is why the shake is added here but subtracted in Text, and why LapList takes
    // each element's place away from the first one's.
    draw.posX = kPanelX + xOffset + shakeX * kPanelShake;
    draw.posY = kPanelY + yOffset + shakeY * kPanelShake;
    return draw;
}

Hud::Draw& Hud::Planner::Text(const TextElement& element, const std::string& text, float verticalOffset) {
    Draw& draw = Add(Draw::kText);
    // The record keeps a pointer to the element, not a copy, so the Hud must outlive the plan.
    draw.element = &element;
    draw.text = text;
    draw.x = (TwoPlayers() ? element.mpX : element.x) * sx - shakeX * kScreenShake;
    draw.y = (TwoPlayers() ? element.mpY : element.y) * sy - shakeY * kScreenShake + verticalOffset;
    const float rect[4] = {element.rect[0] * sx, element.rect[1] * sy, element.rect[2] * sx,
                           element.rect[3] * sy};
    std::copy(rect, rect + 4, draw.printRect);
    // A text with a rect of some width and height is placed by that rect, any other by x and y.
    // Only the one in use is moved down for player 1: with a screen 600 high and sy at 1, by 300 -
    // 20 = 280 pixels.
    const bool hasRect = rect[2] != 0.0f && rect[3] != 0.0f;
    if (TwoPlayers() && p == 1) {
        const float down = frame.screenHeight * 0.5f - sy * kSecondPlayerRise;
        (hasRect ? draw.printRect[1] : draw.y) += down;
    }
    draw.scale = TwoPlayers() ? element.mpScale : element.scale;
    draw.textColour = element.colour;
    draw.shaking = frame.shaking[p];
    draw.zoom = element.zooms;
    // Worked out after player 1's shift, so that the zoom stays centred on the moved rect.
    draw.zoomCentre[0] = draw.printRect[0] + draw.printRect[2] * 0.5f;
    draw.zoomCentre[1] = draw.printRect[1] + draw.printRect[3] * 0.5f;
    return draw;
}

// The rect is stored as given. Scaling, shake and the split screen's offset are the caller's to
// apply.
Hud::Draw& Hud::Planner::Rect(Draw::Kind kind, float x, float y, float w, float h, const Color& colour) {
    Draw& draw = Add(kind);
    draw.rect[0] = x;
    draw.rect[1] = y;
    draw.rect[2] = w;
    draw.rect[3] = h;
    draw.colour = colour;
    return draw;
}

// [SECTION] Panels

void Hud::Planner::Panels() {
    // One player: the bottom panel and the shift pane come first and stand 20 layout pixels
    // higher; of the mode's own panels, just the lap panel takes the row's offset.
    if (!TwoPlayers()) {
        Segment(HudSegment::kBottom, kOnePlayerBottomRaise);
        Segment(HudSegment::kShiftPane, kOnePlayerBottomRaise);
        for (HudSegment segment : modes.clumps) {
            if (IsDropOutInfoPanel(segment) && !DropOutInfoShown())
                continue;
            Segment(segment, segment == HudSegment::kTopRightLap ? modes.topRightLapOffset : 0.0f);
        }
        return;
    }
    const float base = p == 1 ? kSecondPlayerPanels : 0.0f;
    Segment(HudSegment::kMpBottom, base);
    for (HudSegment segment : modes.clumps) {
        HudSegment two;
        // TwoPlayerSegment runs first because it fills in the panel used below. The drop-out test
        // takes the one-player panel, the only kind it knows.
        if (!TwoPlayerSegment(segment, two) || (IsDropOutInfoPanel(segment) && !DropOutInfoShown()))
            continue;
        // Player 0's panels stand at -0.021 and player 1's at -0.28 - 0.021 = -0.301. The lap
        // panel adds the Hud's own offset here, not the one in the mode's row.
        Segment(two, two == HudSegment::kMpTopRightLap ? base + hud.offsetTopRightLap + kTopPanelsDrop
                                                       : base + kTopPanelsDrop);
    }
}

// Outside the drop-out mode these two panels are not tied to the mission texts, so the answer is
// false.
bool Hud::Planner::IsDropOutInfoPanel(HudSegment segment) const {
    return modes.mode == kGameModeDropOut &&
           (segment == HudSegment::kCentreCounter || segment == HudSegment::kCentreRight);
}

// Both texts must be set. MissionInfo asks the same question, so in a drop-out the panels and
// their texts come and go together.
bool Hud::Planner::DropOutInfoShown() const {
    return !State().missionInfoTime.empty() && !State().missionInfoDistance.empty();
}

// [SECTION] A frame

// A player's frame, in drawing order (later elements draw over earlier ones).
const Hud::Planner::Element Hud::Planner::kElements[] = {
    {kEveryMode, false, &Planner::Panels},
    {kGapArrow, false, &Planner::GapArrow},
    {kPosition, false, &Planner::Position},
    {kLap, false, &Planner::Lap},
    {kTime, false, &Planner::Time},
    {kLapList, false, &Planner::LapList},
    {kEveryMode, true, &Planner::Speed},
    {kEveryMode, false, &Planner::NitroBar},
    {kMissionInfo, false, &Planner::MissionInfo},
    {kCheckpoints, false, &Planner::Checkpoints},
    {kBandanas, false, &Planner::Bandanas},
    {kEveryMode, false, &Planner::Popup},
    {kEveryMode, false, &Planner::WrongWay},
    {kEveryMode, true, &Planner::Radar},
    {kEveryMode, false, &Planner::WoosyBar},
    {kEveryMode, false, &Planner::WeaponIcon},
    {kKillCount, false, &Planner::KillCount},
    {kFatalCounter, false, &Planner::FatalCounter},
    {kEveryMode, false, &Planner::NitroDepositMessage},
};

// The player and the shake are set before any element runs, since Segment and Text read them for
// each record.
void Hud::Planner::Player(int player) {
    p = player;
    shakeX = frame.shake[p][0];
    shakeY = frame.shake[p][1];
    for (const Element& element : kElements) {
        // An element needs its display in the mode's row, and those marked for one player (the
        // speed and the radar) are left out on a split screen.
        if (modes.Shows(element.shownBy) && !(element.onePlayerOnly && TwoPlayers()))
            (this->*element.draw)();
    }
}

// Records follow drawing order: all of player 0's, then player 1's. The gears, for one player
// only, come last and so lie over the rest.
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

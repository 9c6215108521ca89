#pragma once
// The in-race head-up display, for one player or two on a split screen. Races,
// missions, riders and bikes feed it through setters and a few public per-player
// fields; Update advances its timers and animations each frame; Render draws it over
// the finished 3-D frame. Player indices are 0 and 1; setters ignore other indices.
//
// What one frame shows is worked out by Plan, a pure function of the HUD's state and
// the screen: per player the segment clumps (panels drawn through the HUD's parallel
// sub-camera, with their offsets and material colours), the text elements with their
// texts and the 2-D rectangles (bars, icons, nitro flames) in drawing order. Render
// runs the plan. The layout is the settings object of cast "hud", in a virtual
// 800 x 600 screen (x values and widths times sx = width / 800, y values and heights
// times sy = height / 600); clump offsets are in the sub-camera's units, where 0.001
// is one virtual pixel.
//
// The HUD draws under its own light: while it draws, the world's lights are off and
// the HUD's ambient light (white, intensity 1) is on; afterwards the world's lights are
// as they were. It also keeps the throw target marker's arrow (loaded, advanced and
// freed here, drawn by the marker).
//
// The HUD's code is in render/Hud*.cpp by what it does (Hud.cpp lists them), with
// their shared private headers in render/detail/.
//
// The riders live above render/: the in-game state installs a HudRaceView for a level
// (HudRaceView::Install) and takes it back at its exit; the do-nothing default has no
// riders (no lap from a rider, no radar markers, no bike variant).
#include "core/Color.h"
#include "core/GameModes.h"
#include "core/Object.h"
#include "core/Singleton.h"
#include "render/TextDisplay.h"

#include <map>
#include <string>
#include <vector>

class AmbientLight;
class AnimatedClump;
class Camera;
class Clump;
class Light;
class RenderStateSaver;
class Serializer;
class SubCamera;
class Texture;
class World;

namespace kit::gfx {
class Material;
} // namespace kit::gfx

// What the HUD reads of the riders.
class HudRaceView {
public:
    virtual ~HudRaceView() = default;

    // A bike on the radar: another active rider's.
    struct RadarBike {
        bool active = false, killed = false;
        float progress = 0.0f; // track progress in laps
        float lateral = 0.0f;  // 0 (left edge) to 1 (right edge)
        int team = 0;
        bool leader = false;       // a rider without leader
        bool holdsBandana = false; // the rider's team holds the bandana
    };

    // The installed view, or the do-nothing default.
    static const HudRaceView* Get();
    static void Install(const HudRaceView* view);

    // The lap the player's rider is on; -1 without a rider.
    virtual int GetLap(int /*player*/) const { return -1; }
    // The variant of the player's bike; -1 without one.
    virtual int GetBikeVariant(int /*player*/) const { return -1; }
    virtual float GetProgress(int /*player*/) const { return 0.0f; }
    virtual float GetLateral(int /*player*/) const { return 0.0f; }
    virtual int GetActiveRiderCount() const { return 0; }
    // The other riders' bikes, the player's own left out.
    virtual std::vector<RadarBike> GetOtherBikes(int /*player*/) const { return {}; }
    // Whether the player's team holds the bandana (gang battle).
    virtual bool PlayerTeamHoldsBandana(int /*player*/) const { return false; }
};

// The HUD's panels, one clump each ("<CP>\Hud\Objects\<file>").
enum class HudSegment {
    kBoostBar,
    kBoostIcon,
    kBottom,
    kCentre,
    kCentreCounter,
    kCentreRight,
    kRadarCircle,
    kRadarMarker,
    kTopLeft,
    kTopLeftSplit,
    kTopLeftTimer,
    kTopRight,
    kTopRightLap,
    kDownArrow,
    kUpArrow,
    kShiftPane,
    kMpBoostBar,
    kMpBoostIcon,
    kMpBottom,
    kMpCentreCounter,
    kMpDownArrow,
    kMpUpArrow,
    kMpShiftPane,
    kMpFatalCounter,
    kMpTopLeftTimer,
    kMpTopRight,
    kMpTopRightLap,
    kCount
};
inline constexpr int kHudSegments = static_cast<int>(HudSegment::kCount);
inline constexpr int kHudOnePlayerSegments = static_cast<int>(HudSegment::kMpBoostBar);
// The clump file and settings label of a segment.
const char* HudSegmentFile(HudSegment segment);
const char* HudSegmentLabel(HudSegment segment);

class Hud : public Singleton<Hud>, public Object {
public:
    static constexpr int kPlayers = 2;
    static constexpr int kLapTimes = 5;
    static constexpr int kGears = 5;
    static constexpr int kWeaponIcons = 10;
    static constexpr int kFlameStartFrames = 10, kFlameLoopFrames = 14, kFlameEndFrames = 8;
    static constexpr float kHiddenWoosyBar = -999.0f;

    enum FlameState { kFlameStart = 0, kFlameLoop = 1, kFlameEnd = 2 };

    struct PlayerState {
        float speed = 0.0f;
        float raceTime = 0.0f;
        float lapTimes[kLapTimes] = {};
        float bestLapTime = 0.0f;
        int lap = 0;
        int racePosition = 0;
        int weapon = 0;
        float playerLevel = 0.0f;
        bool gapArrowUp = false;
        int checkpoints = 0; // written directly by the missions (survival)
        int tokens = 0;      // bandanas of the player's team (gang battle)
        int killCount = 0;   // knock-offs (timed assault)
        bool silverMedal = false;
        bool goldMedal = false;
        float silverFlashTimer = 0.0f, goldFlashTimer = 0.0f;
        float silverPhase = 0.0f, goldPhase = 0.0f;
        std::string missionInfoTime;
        std::string missionInfoDistance;
        std::string targetTimeText;
        // Written by the bikes' controllers.
        float nitroAmount = 0.0f;
        bool nitroActive = false;
        float nitroFlashTimer = 0.0f;
        float nitroBlinkPhase = 0.0f, arrowBlinkPhase = 0.0f, positionBlinkPhase = 0.0f;
        int flameState = kFlameStart;
        float flameFrame = 0.0f;
        float woosyBar = kHiddenWoosyBar; // below -1: hidden
        bool woosyBarBlink = false;
        bool wrongWay = false; // written directly by the human bike controller
        bool positionBlink = false;
        int gear = 1;
        float nitroDeposit = 0.0f, depositTimer = 0.0f;
        int fatalCounter = -1; // shown when 0 to 9
        std::string popupText;
        float popupTimer = 0.0f;
        int popupPriority = 0;
        float popupAppearTimer = 0.0f;
        bool popupZoomOut = false;
        int popupAlternate = 0;
        int popupCount = 0;      // popups shown
        float shake = 0.0f;      // the strongest shake asked for since the last read
        int shakes = 0;          // shakes asked for
        float shakeTimer = 0.0f; // positive: shaking; negative: cool-down
    };

    // One text of the layout: where, how large, in which colour and font; per player
    // the last text drawn and its laid-out quads.
    struct TextElement : Object {
        const char* GetClassName() const override { return "Hud::TextElement"; }
        float x = 0.0f, y = 0.0f;
        float scale = 1.0f;
        Color colour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        int alignment = 0; // 0 left, 1 right, 2 centre
        std::string font = "hud";
        bool proportionalNumbers = true;
        float rect[4] = {};
        float mpX = 0.0f, mpY = 0.0f, mpScale = 0.5f;
        bool zooms = false; // the popups
        // Drawing state: per player the text of the cache and its quads.
        mutable std::string lastText[kPlayers];
        mutable bool cached[kPlayers] = {};
        mutable TextDisplay::TextCache caches[kPlayers];
        void ClearCaches() const;
        void Serialize(Serializer& s, const char* name) override;
    };

    // One step of a frame's drawing.
    struct Draw {
        enum Kind { kClump, kText, kRect, kBlendedRect, kTexturedRect };
        Kind kind = kRect;
        int player = 0;
        // kClump: its place (sub-camera units; panels stand at 0.4, 0.3 plus their
        // offsets), a turn about the view axis (radar) and material colours for this
        // draw (index, colour).
        HudSegment segment = HudSegment::kBottom;
        float posX = 0.4f, posY = 0.3f, angle = 0.0f;
        std::vector<std::pair<int, Color>> materials;
        // kText: the element, its text and where it goes: the offset position, the
        // print rect (all zero: the whole screen), scale and colour; `shaking`
        // rebuilds the element's cache every frame; popups zoom about the rect's centre.
        const TextElement* element = nullptr;
        bool elementCopy = false; // laid out afresh, the element's caches untouched
        std::string text;
        float x = 0.0f, y = 0.0f, scale = 1.0f;
        float printRect[4] = {};
        Color textColour;
        bool shaking = false, zoom = false;
        float zoomCentre[2] = {};
        // Rects (screen pixels), their colour, texture name and texture rect.
        float rect[4] = {};
        Color colour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        std::string texture;
        float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // The nitro message prints through the text display into `rect`.
        bool centredPrint = false;
    };
    // What Plan needs besides the HUD's state.
    struct Frame {
        float screenWidth = 800.0f, screenHeight = 600.0f;
        float gameTime = 0.0f;         // seconds
        float shake[kPlayers][2] = {}; // this frame's shake offsets
        bool shaking[kPlayers] = {};
    };

    Hud() = default;
    ~Hud() override;
    const char* GetClassName() const override { return "Hud"; }
    void Serialize(Serializer& s, const char* name) override;

    // A level starts: visible, both players cleared, three laps, the shake settings,
    // the panels, icons and flames loaded (each that is missing is logged once and
    // left out of the drawing).
    void Init(int playerCount);
    // Frees what Init loaded.
    void Release();
    // A restart: the race figures cleared, the popups gone, visible again.
    void Reset();
    void Update(float dt);
    // Draws over the current camera's picture; nothing while hidden.
    void Render();
    // The frame's drawing steps, in order.
    std::vector<Draw> Plan(const Frame& frame) const;

    // The marker textures the bikes draw over their riders ("marker_triangle" and
    // "marker_circle"); null while not loaded.
    enum class Marker { kTriangle, kCircle };
    Texture* GetMarkerTexture(Marker marker) const;
    // The icon of a weapon kind 0..9 as the weapon icon shows it (kind k < 8 is
    // "weapon_<k+1>_icon"; 8, nitro, the first boost flame frame; 9, the health pack,
    // "weapon_9_icon") and the throw target marker's ground circle
    // ("target_indicator_floor"); null for another kind or while not loaded.
    Texture* GetWeaponIconTexture(int kind) const;
    Texture* GetTargetFloorTexture() const;
    // The HUD's light (null until Init finds a world to put it in).
    Light* GetLight() const;
    // The throw target marker's arrow, "<CP>\Hud\Objects\target_indicator_billboard.dff",
    // advanced by Update (null while it is not loaded), and its materials in model order.
    AnimatedClump* GetTargetIndicator() const;
    const std::vector<kit::gfx::Material*>& GetTargetIndicatorMaterials() const;

    void SetRaceTime(int player, float seconds);
    void SetLapTime(int player, int lap, float seconds);
    void SetBestLapTime(int player, float seconds);
    void SetLap(int player, int lap);
    void SetRacePosition(int player, int position);
    void SetWeapon(int player, int weapon);
    void SetPlayerLevel(int player, float level);
    void SetGear(int player, int gear);
    void SetFatalCounter(int player, int value);
    void SetPositionBlink(int player, bool on);
    void SetSilverMedal(int player, bool on);
    void SetGoldMedal(int player, bool on);
    void SetGapArrowUp(int player, bool up);
    void SetMissionInfoTime(int player, const std::string& text);
    void SetMissionInfoDistance(int player, const std::string& text);
    void SetTargetTimeText(int player, const std::string& text);
    void SetSpeed(int player, float speed);
    void SetWrongWay(int player, bool on);
    void SetNitroAmount(int player, float amount);
    void SetNitroActive(int player, bool on);
    // The nitro icon flashes for half a second.
    void FlashNitroBar(int player);
    // A nitro pick-up: its message shows for 1.1 s (below 10 %) or 1.5 s.
    void AddNitroDeposit(int player, float amount);
    void SetWoosyBar(int player, float value);
    void SetWoosyBarBlink(int player, bool on);
    // A running popup gives way only to one of equal or higher priority.
    void ShowPopupMessage(int player, const std::string& text, float duration, bool fade, int priority,
                          bool doubleDuration = false, int alternate = 0);
    // Ends the player's popup when it shows the text.
    void ClearPopupMessage(int player, const std::string& text);
    void ClearPopupMessages();

    // Shakes the player's HUD and camera for `seconds` (a bike landing: 0.5, or 1.0
    // after a long jump).
    void Shake(int player, float seconds);
    // The player's shake offset of this frame (0, 0 while not shaking).
    void GetShakeOffset(int player, float& x, float& y);

    // "mm:ss:hh" with hundredths, "mm:ss" without; a time below 0 or above 1000000 s
    // gives dashes ("--:--:--", "--:--"). Minutes are not limited to two digits. The
    // hundredths are whole (lap times are), so 1.15 shows 00:01:15.
    static std::string FormatTime(float seconds, bool withHundredths);
    // The popup's zoom about the centre (cx, cy) of its rect: it springs in from twice
    // its size while it appears and shrinks and fades in its last tenth of a second.
    static void ZoomPopup(TextDisplay::TextCache& cache, const PlayerState& state, float cx, float cy);
    // Whether the player's bike is a variant without gears shown (model 5).
    static bool HidesGears(int bikeVariant) { return bikeVariant >= 15 && bikeVariant <= 17; }

    PlayerState players[kPlayers];
    bool visible = true;
    bool twoPlayers = false;
    int totalLaps = 3;
    int racerCount = 1; // riders on the grid, written by the grid state
    // Set at load, from the game parameters and the level.
    int gameMode = kGameModeRace;
    int raceType = kRaceTypeRace;
    int track = 1;
    float trackLength = 0.0f;
    int speedUnit = 1; // 1 km/h, else mph
    float recoveryBarFlashMultiplier = 1.0f;

    // Layout (cast "hud"), in a virtual 800 x 600 screen.
    TextElement positionNumber, positionPostfix, positionText, positionSlash, positionTotal;
    TextElement lapCurrent, lapSlash, lapTotal, lapText, bandanas[2], checkpointsElement, killCountElement;
    TextElement time;
    TextElement lapTimeElements[kLapTimes];
    TextElement speedElement, speedUnitElement;
    TextElement missionInfoTime, missionInfoDistance, missionInfoUnit;
    TextElement popupMessage, popupMessageRaceMP;
    TextElement missionInfoLeft, missionInfoRight, wrongWayElement;
    TextElement unusedElement; // kept in the layout's place, drawn by nothing
    TextElement gearElements[kGears];
    TextElement fatalCounterElement;
    float weaponRect[4] = {}, mpWeaponRect[4] = {};
    float goldRect[4] = {}, silverRect[4] = {};
    float hudShakeAmount = 1.0f, hudShakeTime = 1.0f, hudShakeDelay = 0.5f;
    float maxRadarDistance = 70.0f;
    float speedMultiplicator = 1.0f;
    Color popupGradientTop = Color::FromRGBA(1.0f, 1.0f, 0.0f, 1.0f);
    Color popupGradientBottom = Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    int woosyRect[4] = {200, 300, 400, 30};
    int mpWoosyRect[4] = {200, 300, 400, 30};
    int mpWoosyPlayer2Offset = 100;
    float killSymbolRect[4] = {590.0f, 16.0f, 128.0f, 128.0f};
    float activeGearScale = 1.25f, activeGearSpeed = 0.02f, activeGearX = 0.0f, activeGearY = 0.0f;
    Color activeGearColour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    float offsetTopRightLap = -0.3f;
    float nitroMessageRect[4] = {550.0f, 410.0f, 200.0f, 50.0f};
    float nitroMessageDest[2] = {680.0f, 525.0f};
    int nitroBarRect[4] = {624, 483, 132, 21};
    int mpNitroBarRect[4] = {624, 543, 132, 21};
    // Per segment, its materials' colours (settings "Materials").
    std::vector<Color> materialColours[kHudSegments];

private:
    struct Loaded;
    void ComputeShake(int player);
    void ClearAllCaches();
    void LoadResources();
    void LoadSegment(HudSegment segment);
    void CreateCamera();
    void CreateLight();
    void LoadTargetIndicator();
    // Frame steps 1 and 7: the world's lights off and the HUD's on, and back.
    void SwitchToHudLight();
    void SwitchToWorldLights();
    void UpdateClumps(float dt);
    void UpdateTargetIndicator(float dt);
    // Render's steps: the screen and the shakes, the gears' growth, the HUD camera
    // and light around the drawing, the drawing states and the plan's steps.
    Frame BeginFrame();
    void FollowScreenSize(float width, float height);
    void AdvanceGearAnimation();
    void BeginHudCamera(Camera* main);
    void EndHudCamera(Camera* main);
    static void SetHudStates(RenderStateSaver& states);
    void DrawPlan(const std::vector<Draw>& plan);
    void DrawText(const Draw& draw);
    void DrawClump(const Draw& draw);
    void DrawRect(const Draw& draw);
    struct Planner;
    friend struct Planner;

    float shakeX = 0.0f, shakeY = 0.0f;
    bool shaking = false;
    float sx = 1.0f, sy = 1.0f;
    float screenWidth = 800.0f, screenHeight = 600.0f;
    int currentPlayer = 0;
    float activeGearAnimation = 1.0f;
    int lastActiveGear = 0;
    bool cameraDrawing = false; // the HUD camera is updating (panels can draw)
    Loaded* loaded = nullptr;
};

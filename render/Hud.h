#pragma once
// The in-race head-up display, for one player or two on a split screen. Races,
// missions, riders and bikes feed it through setters and a few public per-player
// fields; Update advances its timers each frame and Render draws its texts (position,
// lap, race time, lap list, speed, popup and wrong way) through the text display with
// the layout of cast "hud". The panels, icons, bars and the radar are not drawn yet:
// their models and textures are not in the content. Player indices are 0 and 1;
// other indices are ignored.
#include "core/Color.h"
#include "core/GameModes.h"
#include "core/Object.h"
#include "core/Singleton.h"
#include "render/TextDisplay.h"

#include <string>
#include <vector>

class Serializer;

class Hud : public Singleton<Hud>, public Object {
public:
    static constexpr int kPlayers = 2;
    static constexpr int kLapTimes = 5;

    struct PlayerState {
        float speed = 0.0f;
        float raceTime = 0.0f;
        float lapTimes[kLapTimes] = {};
        float bestLapTime = 0.0f;
        int lap = 0;
        int racePosition = 0;
        bool gapArrowUp = false;
        int checkpoints = 0; // written directly by the missions (survival)
        int tokens = 0;      // bandanas of the player's team (gang battle)
        int killCount = 0;   // knock-offs (timed assault)
        bool silverMedal = false;
        bool goldMedal = false;
        float silverFlashTimer = 0.0f;
        float goldFlashTimer = 0.0f;
        std::string missionInfoTime;
        std::string missionInfoDistance;
        std::string targetTimeText;
        // Written by the bikes' controllers.
        float nitroAmount = 0.0f;
        bool nitroActive = false;
        float woosyBar = -999.0f; // below -1: hidden
        bool woosyBarBlink = false;
        bool wrongWay = false; // written directly by the human bike controller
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

    // One text of the layout: where, how large, in which colour and font.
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
        void Serialize(Serializer& s, const char* name) override;
    };

    Hud() = default;
    const char* GetClassName() const override { return "Hud"; }
    void Serialize(Serializer& s, const char* name) override;

    // A level starts: visible, both players cleared, three laps, the shake settings.
    void Init(int playerCount);
    // A restart: the race figures cleared, the popups gone, visible again.
    void Reset();
    void Update(float dt);
    // Draws over the current camera's picture; nothing while hidden.
    void Render();

    void SetRaceTime(int player, float seconds);
    void SetLapTime(int player, int lap, float seconds);
    void SetBestLapTime(int player, float seconds);
    void SetLap(int player, int lap);
    void SetRacePosition(int player, int position);
    void SetSilverMedal(int player, bool on);
    void SetGoldMedal(int player, bool on);
    void SetGapArrowUp(int player, bool up);
    void SetMissionInfoTime(int player, const std::string& text);
    void SetMissionInfoDistance(int player, const std::string& text);
    void SetTargetTimeText(int player, const std::string& text);
    void SetSpeed(int player, float speed);
    void SetNitroAmount(int player, float amount);
    void SetNitroActive(int player, bool on);
    void SetWoosyBar(int player, float value);
    void SetWoosyBarBlink(int player, bool on);
    // A running popup gives way only to one of equal or higher priority.
    void ShowPopupMessage(int player, const std::string& text, float duration, bool fade, int priority,
                          bool doubleDuration = false, int alternate = 0);
    void ClearPopupMessages();

    // Shakes the player's HUD and camera for `seconds` (a bike landing: 0.5, or 1.0
    // after a long jump).
    void Shake(int player, float seconds);
    // The player's shake offset of this frame (0, 0 while not shaking).
    void GetShakeOffset(int player, float& x, float& y);

    // "mm:ss:hh" with hundredths, "mm:ss" without; a time below 0 or above 1000000 s
    // gives dashes ("--:--:--", "--:--"). Minutes are not limited to two digits.
    static std::string FormatTime(float seconds, bool withHundredths);
    // The popup's zoom about the centre (cx, cy) of its rect: it springs in from twice
    // its size while it appears and shrinks and fades in its last tenth of a second.
    static void ZoomPopup(std::vector<TextDisplay::Word>& words, const PlayerState& state, float cx,
                          float cy);

    // The lap a player's rider is on, or -1 when there is no rider; the in-game state
    // installs it (the HUD does not know the riders).
    using LapSource = int (*)(int player);
    LapSource lapSource = nullptr;

    PlayerState players[kPlayers];
    bool visible = true;
    bool twoPlayers = false;
    int totalLaps = 3;
    int racerCount = 1;
    int gameMode = kGameModeRace;
    int speedUnit = 1; // 1 km/h, else mph

    // Layout (cast "hud"), in a virtual 800 x 600 screen.
    TextElement positionNumber, positionPostfix, positionSlash, positionTotal;
    TextElement lapCurrent, lapSlash, lapTotal, time;
    TextElement lapTimeElements[kLapTimes];
    TextElement speedElement, speedUnitElement;
    TextElement popupMessage, popupMessageRaceMP, wrongWayElement;
    float hudShakeAmount = 1.0f, hudShakeTime = 1.0f, hudShakeDelay = 0.5f;
    float speedMultiplicator = 1.0f;
    Color popupGradientTop = Color::FromRGBA(1.0f, 1.0f, 0.0f, 1.0f);
    Color popupGradientBottom = Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f);

private:
    void ComputeShake(int player);
    void DrawElement(const TextElement& element, const std::string& text, float verticalOffset, int player,
                     bool zoom);
    void RenderPlayer(int player);

    float shakeX = 0.0f, shakeY = 0.0f;
    bool shaking = false;
    float sx = 1.0f, sy = 1.0f;
    float screenWidth = 800.0f, screenHeight = 600.0f;
};

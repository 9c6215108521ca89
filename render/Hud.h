#pragma once
// The in-race head-up display, for one player or two on a split screen. Stand-in
// until the HUD lands: it holds the per-player mission figures that the missions
// write (plain fields and their setters) and formats times; nothing is drawn yet.
// Player indices are 0 and 1; other indices are ignored.
#include "core/Object.h"
#include "core/Singleton.h"

#include <string>

class Hud : public Singleton<Hud>, public Object {
public:
    static constexpr int kPlayers = 2;

    struct PlayerState {
        bool gapArrowUp = false;
        int checkpoints = 0; // written directly by the missions (survival)
        int tokens = 0;      // bandanas of the player's team (gang battle)
        int killCount = 0;   // knock-offs (timed assault)
        std::string missionInfoTime;
        std::string missionInfoDistance;
        std::string targetTimeText;
        // Written by the bikes' controllers.
        float speed = 0.0f;
        float nitroAmount = 0.0f;
        bool nitroActive = false;
        float woosyBar = -999.0f; // below -1: hidden
        bool woosyBarBlink = false;
        bool wrongWay = false; // written directly by the human bike controller
        std::string popupText;
        float popupTimer = 0.0f;
        int popupPriority = 0;
        int popupCount = 0; // popups shown (a stand-in count)
        float shake = 0.0f; // the strongest shake asked for since the last read
        int shakes = 0;     // shakes asked for (a stand-in count)
    };

    Hud() = default;
    const char* GetClassName() const override { return "Hud"; }

    void SetGapArrowUp(int player, bool up);
    void SetMissionInfoTime(int player, const std::string& text);
    void SetMissionInfoDistance(int player, const std::string& text);
    void SetTargetTimeText(int player, const std::string& text);
    void SetSpeed(int player, float speed);
    void SetNitroAmount(int player, float amount);
    void SetNitroActive(int player, bool on);
    void SetWoosyBar(int player, float value);
    void SetWoosyBarBlink(int player, bool on);
    // Stand-in: keeps the text, duration and priority of the newest popup.
    void ShowPopupMessage(int player, const std::string& text, float duration, bool fade, int priority,
                          bool doubleDuration = false, int alternate = 0);

    // Shakes the player's HUD (a bike landing: 0.5, or 1.0 after a long jump).
    void Shake(int player, float strength);

    // "mm:ss:hh" with hundredths, "mm:ss" without; a time below 0 or above 1000000 s
    // gives dashes ("--:--:--", "--:--"). Minutes are not limited to two digits.
    static std::string FormatTime(float seconds, bool withHundredths);

    PlayerState players[kPlayers];
};

#pragma once
// The game's controls: the numbered input actions of the riding and the menus, from
// the current profile's key bindings and from up to two pads (pad 0 serves player 0,
// pad 1 player 1), and typed characters for text entry. Each game state creates and
// registers one in its Init and removes it in Exit.
//
// Index
//   actions      GetValue: keys first, then the player's pad
//   pads         Update: axes after the dead zone, buttons, direction bits, D-pad
//                events and the stick-angle history of the finishing-move gesture
//   typing       GetTypedChar: digits, capitals, punctuation, Backspace/Enter/Space;
//                GetTypedText: the same characters of the keys typed this frame, in order
//
// Players are 0 and 1 (-1 stands for 0); any other player is not handled. The riding
// actions 0 to 8 give 0 while the player's "bike controls" are disabled.
#include "core/InputMapper.h"

#include <cstdint>
#include <deque>
#include <string>

class DXInput;
class KeyboardInput;

class InputMapperGameBrisan : public InputMapper {
public:
    static constexpr int kPlayers = 2;
    static constexpr int kAngleHistory = 30;
    static constexpr float kNoAngle = -9999.0f;
    static constexpr int kPunctuationKeys = 50;

    explicit InputMapperGameBrisan(KeyboardInput* keyboard = nullptr, DXInput* pads = nullptr);

    const char* GetClassName() const override { return "InputMapperGameBrisan"; }
    // "bike controls", "bike controls 1" or "bike controls 2": the player's riding actions.
    bool EnableDevice(const char* name) override;
    bool DisableDevice(const char* name) override;
    float GetValue(int action, int player) override;
    void Update(float dt) override;
    bool AnyInput() override;
    char GetTypedChar() override;
    std::string GetTypedText() override;
    bool IsButtonPressed(int button, int player) override;

    // The key that types each punctuation character, as found at construction.
    const int* GetPunctuationKeys() const { return punctuationKeys; }

private:
    struct Player {
        float axes[4] = {};
        float previousAxes[4] = {};
        uint32_t buttons = 0, previousButtons = 0, pressed = 0, released = 0;
        uint32_t directions = 0, newDirections = 0;
        int dpadEvent = -1; // the point of view the D-pad moved to this frame, -1 for none
        bool enabled = true;
        std::deque<float> angles;
    };

    // The handler of an action from the action table, null for an action the mapper
    // does not answer.
    struct Ask;
    using ActionHandler = float (*)(const Ask& ask);
    static ActionHandler HandlerOf(int action);
    // The character a key types, 0 for none.
    char CharacterOf(int virtualKey) const;

    float Value(int action, int player, bool consumeGesture);
    bool SetDevice(const char* name, bool enable);
    bool KeyHeld(int player, int action) const;
    bool KeyPressed(int player, int action) const;
    bool SlotHeld(int player, int slot) const;
    bool SlotPressed(int player, int slot) const;
    bool FinishingMove(int player, int direction, bool consume);
    static void ClearAngles(Player& player);

    KeyboardInput* keyboard;
    DXInput* pads;
    Player players[kPlayers];
    int punctuationKeys[kPunctuationKeys] = {};
};

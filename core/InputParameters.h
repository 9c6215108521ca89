#pragma once
// What the input classes read of the game's parameters: the current profile's key map
// (3 layouts x 17 key actions) and pad map (2 pads x 8 button slots), the two-player
// flag and the joypad modes. The game parameters live above core; they install their
// source at start-up. Until then (and in tests) the default source answers: one
// player, joypad modes 0 and the default maps.
//
// Key-map layouts: 0 = player 1 of a two-player game, 1 = player 2, 2 = one player.
// Pad slots: 0 boost, 1 fire, 2 jack, 3 scout, 4 rear view, 5 camera, 6 accelerate,
// 7 brake; a slot holding 31 has no button.

class InputParameters {
public:
    static constexpr int kKeyLayouts = 3;
    static constexpr int kKeyActions = 17;
    static constexpr int kPads = 2;
    static constexpr int kPadSlots = 8;
    static constexpr int kNoButton = 31;

    virtual ~InputParameters() = default;

    virtual bool IsTwoPlayer() const = 0;
    // "joypad_mode_0" / "joypad_mode_1".
    virtual int GetJoypadMode(int pad) const = 0;
    // The profile's stored codes (0 = unbound). Callers pass indices in range.
    virtual int GetKey(int layout, int action) const = 0;
    virtual int GetPadButton(int pad, int slot) const = 0;

    // The installed source (the default one while none is installed); null restores it.
    static InputParameters* Get();
    static void Install(InputParameters* source);
};

// The binding in use: the profile's, or the default one while the profile's map is
// all 0 (a profile that was never given its maps). Out-of-range indices give 0 (key)
// or kNoButton (pad).
int GetBoundKey(int layout, int action);
int GetBoundPadButton(int pad, int slot);

// The default maps of a new profile. A few keys of layouts 0 and 1 follow the keyboard
// layout (kit::os::KeyboardLanguage): the keys that type "ö" and "ä" (punch right and
// rear view of layout 0) on most layouts, other letters on English, Spanish, French
// and Italian ones. A key the layout does not have falls back to the key at that
// place on a US keyboard, so no default is unbound. kDefaultKeyMap holds those
// fallbacks; GetDefaultKey answers for the layout in use (0 outside the map).
extern const int kDefaultKeyMap[InputParameters::kKeyLayouts][InputParameters::kKeyActions];
extern const int kDefaultPadMap[InputParameters::kPadSlots];
int GetDefaultKey(int layout, int action);
// The same for a keyboard language of kit::os's numbers.
int GetDefaultKey(int layout, int action, int language);

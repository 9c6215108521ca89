#pragma once
// The looks of a menu label, shared by the static texts and the buttons: pure
// functions over the text display's markup (TextDisplay.h).
// - Neutralised: every "<color" becomes "<ignore" and every "color>" "ignore>" (any
//   case), so the markup ignores the label's own colour tags.
// - The pulse: a white glow whose alpha swings between 55 and 255 once a second,
//   155 - int(sin(2 pi t) x -100) at the running time t in seconds.
// - Decorated (a label already expanded): with the alter flag the pulsing white (a
//   steady 255 with "noglow"); a highlight neutralises the label's colours and wraps it
//   in the pulse whatever "noglow" says; disabled without the alter flag, a label with
//   colour tags is neutralised and drawn rust (101, 38, 0), one without in grey at half
//   alpha.
// - AlignmentOf: "left", "right" or "center" (any case) as the text display's
//   horizontal alignment; false for any other word, the alignment untouched.
#include <string>

namespace MenuLabel {

constexpr int kPulseMiddle = 155;
constexpr int kPulseSwing = 100;
constexpr int kOpaque = 255;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kDisabledTagged = {101, 38, 0};
constexpr Rgb kDisabledGrey = {128, 128, 128};
constexpr int kDisabledGreyAlpha = 128;

std::string Neutralised(const std::string& label);
// "<color r g b>" + label + "</color>"
std::string WrapInColour(const std::string& label, Rgb colour);
// "<color r g b a>" + label + "</color>"
std::string WrapInColour(const std::string& label, Rgb colour, int alpha);
int PulseAlpha(float seconds);
bool HasColourTag(const std::string& label);

// What decides a label's look.
struct Look {
    bool alter = false;
    bool noglow = false;
    bool highlight = false;
    bool enabled = true;
};
std::string Decorated(const std::string& label, const Look& look, float seconds);

bool AlignmentOf(const std::string& word, int& alignment);

} // namespace MenuLabel

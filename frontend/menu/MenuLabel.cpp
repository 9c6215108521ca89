/*
 * Builds the markup string a menu label is drawn with, and keeps no state between calls. Decorated
 * is the main path: it takes a label whose variables are already expanded and wraps it in turn for
 * the alter, highlight and disabled looks. Each wrap goes around the result of the one before, so
 * the order decides which colour wins. AlignmentOf stands apart and turns a word from a screen's
 * XML into an alignment number.
 */
#include "frontend/menu/MenuLabel.h"

#include "core/StringUtil.h"
#include "render/TextDisplay.h"

#include <algorithm>
#include <iterator>

#include <cmath>
#include <numbers>

namespace MenuLabel {

namespace {

// These are searched for in a lowered copy, so they must be written in lower case. "color>" also
// matches the end of "</color>", which becomes "</ignore>".
constexpr const char* kOpenTag = "<color";
constexpr const char* kOpenIgnored = "<ignore";
constexpr const char* kCloseTag = "color>";
constexpr const char* kCloseIgnored = "ignore>";

// Every occurrence in one pass, compared without case. The replacement cannot join its
// neighbours into a new occurrence, so none is left.
std::string ReplacedNoCase(const std::string& text, const std::string& pattern, const std::string& replacement) {
    // Matches are found in the lowered copy but cut out of the original, so the rest of the label
    // keeps its case. The offsets fit both only while lowering keeps the length.
    std::string lowered = text;
    StringUtil::ToLower(lowered);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = lowered.find(pattern); at != std::string::npos; at = lowered.find(pattern, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

} // namespace

std::string Neutralised(const std::string& label) {
    return ReplacedNoCase(ReplacedNoCase(label, kOpenTag, kOpenIgnored), kCloseTag, kCloseIgnored);
}

std::string WrapInColour(const std::string& label, Rgb colour) {
    return StringUtil::Format("<color %d %d %d>", colour.r, colour.g, colour.b) + label + "</color>";
}

std::string WrapInColour(const std::string& label, Rgb colour, int alpha) {
    return StringUtil::Format("<color %d %d %d %d>", colour.r, colour.g, colour.b, alpha) + label + "</color>";
}

int PulseAlpha(float seconds) {
    // Starts at 155 for t = 0, reaches 155 + 100 = 255 at t = 0.25 and falls to 155 - 100 = 55 at
    // t = 0.75.
    return kPulseMiddle - int(std::sin(2.0 * std::numbers::pi * double(seconds)) * -double(kPulseSwing));
}

bool HasColourTag(const std::string& label) {
    std::string lowered = label;
    StringUtil::ToLower(lowered);
    return lowered.find(kOpenTag) != std::string::npos;
}

std::string Decorated(const std::string& label, const Look& look, float seconds) {
    std::string shown = label;
    if (look.alter) {
        shown = WrapInColour(shown, kWhite, look.noglow ? kOpaque : PulseAlpha(seconds));
    }
    // Runs after the alter wrap, so that wrap's own white tag is neutralised too and only the
    // pulse colours the text.
    if (look.highlight) {
        shown = WrapInColour(Neutralised(shown), kWhite, PulseAlpha(seconds));
    }
    // A highlight has already added a colour tag by now, so a disabled, highlighted label takes
    // the rust branch even if its text had no tags.
    if (!look.enabled && !look.alter) {
        shown = HasColourTag(shown) ? WrapInColour(Neutralised(shown), kDisabledTagged)
                                    : WrapInColour(shown, kDisabledGrey, kDisabledGreyAlpha);
    }
    return shown;
}

bool AlignmentOf(const std::string& word, int& alignment) {
    struct AlignmentName {
        const char* word;
        int alignment;
    };
    static constexpr AlignmentName kAlignmentNames[] = {
        {"left", TextDisplay::kAlignLeft},
        {"right", TextDisplay::kAlignRight},
        {"center", TextDisplay::kAlignCenter},
    };
    const auto known = std::find_if(std::begin(kAlignmentNames), std::end(kAlignmentNames),
                                    [&](const AlignmentName& row) { return StringUtil::EqualsNoCase(word, row.word); });
    if (known == std::end(kAlignmentNames)) {
        return false;
    }
    alignment = known->alignment;
    return true;
}

} // namespace MenuLabel

/*
 * Gives menu items their shared attribute reading and the timing of their slide. The readers parse
 * into local copies or check the result before reporting success, and a failure is logged with the
 * value that stays in force. The slide is a small state machine: the state has to be set before
 * StartFade, which picks the starting progress from it, then UpdateFade moves timer, progress and
 * state along, and GetFadeOffset turns them into a distance without changing anything.
 */
#include "frontend/menu/MenuItem.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlNode.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

struct FadeModeName {
    const char* word;
    int mode;
};
constexpr FadeModeName kFadeModeNames[] = {
    {"none", MenuItem::kFadeNone},
    {"scroll left", MenuItem::kFadeScrollLeft},
    {"scroll right", MenuItem::kFadeScrollRight},
};

constexpr char kPairSeparator = ',';
constexpr int kMaxByte = 255;
constexpr int kColourChannels = 4;
constexpr int kColourChannelsWithoutAlpha = 3;

// The text split at every separator (an empty text gives one empty part).
std::vector<std::string_view> SplitAtSeparators(std::string_view text) {
    // The parts are views into the caller's text, so that text must outlive them. Empty parts are
    // kept: "1,,3" gives three parts with an empty middle one, so a count check alone does not
    // prove that each part is a number.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t comma = text.find(kPairSeparator); comma != std::string_view::npos;
         comma = text.find(kPairSeparator, start)) {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string_view Trimmed(std::string_view text) {
    // Only spaces and tabs are removed; a text made of nothing else ends up empty.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

void WarnNumber(const XmlNode& element, const char* attribute, NumberError error, const std::string& kept) {
    DebugWarning("MenuItem: %s line %d: %s=\"%s\" is %s; %s kept\n", element.GetFileName().c_str(),
                 element.GetLine(), attribute, element.GetAttribute(attribute).c_str(),
                 NumberErrorText(error), kept.c_str());
}

} // namespace

intptr_t MenuItem::OnMessage(int /*messageId*/, void* /*data*/) { return 0; }

void MenuItem::Update(float /*dt*/) {
    if (!onUpdate.empty() && menu) {
        menu->ExecuteCommand(this, onUpdate);
    }
}

bool MenuItem::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    return true;
}

void MenuItem::ReadCommonAttributes(const XmlNode& element) {
    // The offsets are cleared because they are read below only when present; the name, fade mode
    // and update command keep what they had when their attribute is absent.
    targetLOffset[0] = targetLOffset[1] = 0.0f;
    targetROffset[0] = targetROffset[1] = 0.0f;
    // Only the address is kept, so the element must outlive each use of GetNode.
    node = &element;
    if (element.HasAttribute("name")) {
        SetName(element.GetAttribute("name"));
    }
    if (element.HasAttribute("fademode")) {
        const std::string& word = element.GetAttribute("fademode");
        // An unknown word matches no row and leaves the fade mode as it was, without a warning.
        for (const FadeModeName& row : kFadeModeNames) {
            if (word == row.word) {
                SetFadeMode(row.mode);
            }
        }
    }
    if (element.HasAttribute("targetLOffset")) {
        ReadFloatPair(element, "targetLOffset", targetLOffset);
    }
    if (element.HasAttribute("targetROffset")) {
        ReadFloatPair(element, "targetROffset", targetROffset);
    }
    if (element.HasAttribute("OnUpdate")) {
        onUpdate = element.GetAttribute("OnUpdate");
    }
}

bool MenuItem::ReadFloatPair(const XmlNode& element, const char* attribute, float pair[2]) {
    const std::string_view text = element.GetAttribute(attribute);
    const size_t comma = text.find(kPairSeparator);
    // Parsed into a copy so that "10,x" does not change the first number before the second one
    // fails.
    float read[2] = {pair[0], pair[1]};
    // This initial error stands when the text has no comma at all.
    NumberError error = NumberError::kNotANumber;
    if (comma != std::string_view::npos) {
        error = ReadFiniteFloatToken(Trimmed(text.substr(0, comma)), read[0]);
        if (error == NumberError::kNone) {
            error = ReadFiniteFloatToken(Trimmed(text.substr(comma + 1)), read[1]);
        }
    }
    if (error != NumberError::kNone) {
        WarnNumber(element, attribute, error, FormatFloat(pair[0]) + "," + FormatFloat(pair[1]));
        return false;
    }
    pair[0] = read[0];
    pair[1] = read[1];
    return true;
}

bool MenuItem::ReadInt(const XmlNode& element, const char* attribute, int& value) {
    // The value goes straight to ReadIntToken without a local copy, so keeping the old value on
    // failure, and the warning's text, rest on that function leaving it alone.
    const NumberError error = ReadIntToken(Trimmed(element.GetAttribute(attribute)), value);
    if (error != NumberError::kNone) {
        WarnNumber(element, attribute, error, std::to_string(value));
        return false;
    }
    return true;
}

bool MenuItem::ReadFloatTriple(const XmlNode& element, const char* attribute, float triple[3]) {
    const std::vector<std::string_view> parts = SplitAtSeparators(element.GetAttribute(attribute));
    float read[3] = {triple[0], triple[1], triple[2]};
    // A wrong count sets the error before the loop starts, so a text of four parts never writes
    // past the three numbers.
    NumberError error = parts.size() == 3 ? NumberError::kNone : NumberError::kNotANumber;
    for (size_t i = 0; i < parts.size() && error == NumberError::kNone; ++i) {
        error = ReadFiniteFloatToken(Trimmed(parts[i]), read[i]);
    }
    if (error != NumberError::kNone) {
        WarnNumber(element, attribute, error,
                   FormatFloat(triple[0]) + "," + FormatFloat(triple[1]) + "," + FormatFloat(triple[2]));
        return false;
    }
    std::copy(read, read + 3, triple);
    return true;
}

bool MenuItem::ReadByteColour(const XmlNode& element, const char* attribute, int rgba[4]) {
    const std::vector<std::string_view> parts = SplitAtSeparators(element.GetAttribute(attribute));
    // Alpha starts at 255 and not at the caller's value: "10,20,30" read over a colour with alpha
    // 128 yields alpha 255.
    int read[kColourChannels] = {rgba[0], rgba[1], rgba[2], kMaxByte};
    NumberError error = parts.size() == size_t(kColourChannelsWithoutAlpha) || parts.size() == size_t(kColourChannels)
                            ? NumberError::kNone
                            : NumberError::kNotANumber;
    for (size_t i = 0; i < parts.size() && error == NumberError::kNone; ++i) {
        error = ReadIntToken(Trimmed(parts[i]), read[i]);
        // The range is checked per channel and ends the loop: "300,0,0" stops at the first
        // channel, and the caller's colour stays whole because only the copy was written.
        if (error == NumberError::kNone && (read[i] < 0 || read[i] > kMaxByte)) {
            error = NumberError::kOutOfRange;
        }
    }
    if (error != NumberError::kNone) {
        WarnNumber(element, attribute, error,
                   std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]) + "," +
                       std::to_string(rgba[3]));
        return false;
    }
    std::copy(read, read + kColourChannels, rgba);
    return true;
}

void MenuItem::StartFade(float delay) {
    fadeTimer = delay;
    // The state must already be set here. Waiting to go out starts at progress 1, in place; any
    // other state starts at 0, fully away.
    fadeProgress = fadeState == kFadeWaitingOut ? 1.0f : 0.0f;
}

void MenuItem::UpdateFade(float dt) {
    switch (fadeState) {
    case kFadeWaitingIn:
    case kFadeWaitingOut:
        // Time left over when the delay ends is not carried into the movement, which begins with
        // the next call. Even a delay of 0 therefore spends one update waiting.
        fadeTimer -= dt;
        if (fadeTimer <= 0.0f) {
            SetFadeState(fadeState == kFadeWaitingIn ? kFadeComingIn : kFadeGoingOut);
        }
        break;
    case kFadeComingIn:
        // At the default speed of 3 a slide takes a third of a second: steps of 0.1 s give about
        // 0.3, 0.6 and 0.9, and the fourth passes 1, is held there and ends the slide.
        fadeProgress += dt * fadeSpeed;
        if (fadeProgress > 1.0f) {
            fadeProgress = 1.0f;
            SetFadeState(kFadeInPlace);
        }
        break;
    case kFadeGoingOut:
        fadeProgress -= dt * fadeSpeed;
        if (fadeProgress < 0.0f) {
            fadeProgress = 0.0f;
            SetFadeState(kFadeGone);
        }
        break;
    // In place, gone and static do not change with time; only a SetFadeState from elsewhere leaves
    // them.
    default:
        break;
    }
}

float MenuItem::GetFadeOffset() const {
    // Static lies above the last sliding state and so returns 0 here, whatever progress an earlier
    // slide left behind.
    if (fadeState < kFadeWaitingIn || fadeState > kFadeGone) {
        return 0.0f;
    }
    // Squaring slows the item as it nears its place: progress 0.5 leaves 0.25, or 250 units, and
    // 0.9 leaves about 10. While waiting to come in, progress 0 gives the full 1000, which keeps
    // an item within the 800 wide screen out of sight.
    const float away = (1.0f - fadeProgress) * (1.0f - fadeProgress);
    switch (fadeMode) {
    case kFadeScrollRight:
        return -kFadeDistance * away;
    case kFadeScrollLeft:
        return kFadeDistance * away;
    default:
        return 0.0f;
    }
}

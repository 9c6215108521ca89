#include "frontend/menu/MenuItem.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlNode.h"

#include <string_view>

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

std::string_view Trimmed(std::string_view text) {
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
    targetLOffset[0] = targetLOffset[1] = 0.0f;
    targetROffset[0] = targetROffset[1] = 0.0f;
    node = &element;
    if (element.HasAttribute("name")) {
        SetName(element.GetAttribute("name"));
    }
    if (element.HasAttribute("fademode")) {
        const std::string& word = element.GetAttribute("fademode");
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
    float read[2] = {pair[0], pair[1]};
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
    const NumberError error = ReadIntToken(Trimmed(element.GetAttribute(attribute)), value);
    if (error != NumberError::kNone) {
        WarnNumber(element, attribute, error, std::to_string(value));
        return false;
    }
    return true;
}

void MenuItem::StartFade(float delay) {
    fadeTimer = delay;
    fadeProgress = fadeState == kFadeWaitingOut ? 1.0f : 0.0f;
}

void MenuItem::UpdateFade(float dt) {
    switch (fadeState) {
    case kFadeWaitingIn:
    case kFadeWaitingOut:
        fadeTimer -= dt;
        if (fadeTimer <= 0.0f) {
            SetFadeState(fadeState == kFadeWaitingIn ? kFadeComingIn : kFadeGoingOut);
        }
        break;
    case kFadeComingIn:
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
    default:
        break;
    }
}

float MenuItem::GetFadeOffset() const {
    if (fadeState < kFadeWaitingIn || fadeState > kFadeGone) {
        return 0.0f;
    }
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

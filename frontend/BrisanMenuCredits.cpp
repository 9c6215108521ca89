// BrisanMenu: the credits. The screen with the item "creditsText" scrolls text 99999 up
// through the window, 50 virtual pixels a second: its lines 35 apart, starting at 700 in
// the 600-high virtual screen, each drawn while it lies between -416 and 600 (a text line
// only below -160, with a shadow and a grey gradient), a line "LOGO k" drawing logo plate
// k. Once the last line is 100 above the top of a fully shown screen the credits end: the
// drawing only marks it, and the next update leaves the credits as their "CreditsBack"
// does (to the closing screens when the debriefing opened them at the end of the game,
// else back to the options' credits row).
#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kLogoPath = "<LP>\\Screens\\Textures\\logo_%d";
constexpr const char* kCreditsFont = "normal";
constexpr int kCreditsText = 99999;
constexpr const char* kLogoLine = "LOGO";
constexpr float kScrollPerSecond = 50.0f;
constexpr float kFirstLineY = 700.0f;
constexpr float kLineStep = 35.0f;
constexpr float kDrawnBelow = 600.0f, kDrawnAbove = -416.0f; // the lines drawn
constexpr float kTextAbove = -160.0f;                        // text lines end higher up
constexpr float kEndAbove = -100.0f;                         // the last line's height at the end
constexpr float kShadowOffset = 8.0f;
constexpr Color kBoxColour = Color::FromRGBA(0, 0, 0, 0.6f);
constexpr const char* kShadowStyle = "<color 0 0 0 200>";
constexpr const char* kTextStyle = "<gradient 150 150 150 192 255 255 255 192>";
constexpr const char* kStyleEnd = "</color>";
constexpr const char* kCentred = "<halign center>";
constexpr const char* kCentredEnd = "</halign>";
constexpr int kLastTrack = 24;
constexpr const char* kMainScreen = "main";
constexpr const char* kSilverEndScreen = "endscreen_silver";
constexpr const char* kOptionsScreen = "options";

bool EveryTrackHasGold() { return GameParameters::Instance()->GetSaveData(true)->CountGoldTracks() == kLastTrack; }

// The logo number of a "LOGO k" line, -1 when it names none.
int LogoNumber(const std::string& line) {
    int number = -1;
    if (std::sscanf(line.c_str(), "LOGO %d", &number) != 1) {
        return -1;
    }
    return number;
}

} // namespace

// [SECTION] Logos

void BrisanMenu::LoadLogos() {
    FreeLogos();
    TextureManager* textures = TextureManager::Instance();
    for (int k = 0; k < kLogoCount; ++k) {
        char path[64];
        std::snprintf(path, sizeof path, kLogoPath, k);
        logos[k] = textures->GetTexture(path, nullptr, false);
        if (!logos[k]) {
            DebugWarning("BrisanMenu: no logo %s; the credits go without it\n", path);
        }
    }
}

void BrisanMenu::FreeLogos() {
    for (Texture*& logo : logos) {
        TextureManager::Instance()->DeleteTexture(logo);
        logo = nullptr;
    }
}

// [SECTION] Scrolling and the end

void BrisanMenu::InitCredits() {
    creditsScroll = 0.0f;
    creditsEnded = false;
}

void BrisanMenu::UpdateCredits(float dt) {
    if (!screen || !screen->HasItem(kCreditsItem)) {
        return;
    }
    if (creditsEnded) {
        LeaveCredits();
        return;
    }
    creditsScroll += dt * kScrollPerSecond;
}

void BrisanMenu::LeaveCredits() {
    creditsEnded = false;
    GameParameters* parameters = GameParameters::Instance();
    if (parameters->creditsAtEnd) {
        parameters->creditsAtEnd = false;
        FadeTo(EveryTrackHasGold() ? kMainScreen : kSilverEndScreen);
    } else {
        lastSubOption = kCreditsOptionsRow;
        FadeTo(kOptionsScreen);
    }
    if (screen) {
        screen->StartTransition(Menu::kTransitionFadedOut); // the credits end at once
    }
}

// [SECTION] Drawing

void BrisanMenu::DrawCredits() {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    MenuItem* item = screen ? screen->GetItem(kCreditsItem) : nullptr;
    if (!camera || !item) {
        return;
    }
    const float w = camera->GetWidth(), h = camera->GetHeight();
    const float sx = w * Menu::kScalePerWidth, s = h * Menu::kScalePerHeight;
    const MenuRect area = item->GetRect();
    const float box[4] = {area.x * sx, area.y * s, area.width * sx, area.height * s};
    RenderUtil::DrawBlendedRect(box, kBoxColour);

    TextDisplay* display = TextDisplay::Instance();
    float viewport[4];
    display->GetViewport(viewport);
    const float globalX = display->globalScaleX, globalY = display->globalScaleY;
    display->globalScaleX = sx;
    display->globalScaleY = s;
    display->PushStyle();
    display->SetFont(kCreditsFont);
    display->SetViewport(box[0], 0.0f, box[2], h);
    TextManager* texts = TextManager::Instance();
    float y = kFirstLineY - creditsScroll;
    for (int n = 0; texts->HasText(kCreditsText, n); ++n, y += kLineStep) {
        if (y <= kDrawnAbove || y >= kDrawnBelow) {
            continue;
        }
        const std::string line = texts->GetText(kCreditsText, n);
        if (line.rfind(kLogoLine, 0) == 0) {
            DrawLogo(LogoNumber(line), y * s, box[0] + box[2] * 0.5f);
        } else if (y > kTextAbove) {
            display->PrintOffset(kCentred + (kShadowStyle + line + kStyleEnd) + kCentredEnd, kShadowOffset * sx,
                                 (y + kShadowOffset) * s);
            display->PrintOffset(kCentred + (kTextStyle + line + kStyleEnd) + kCentredEnd, 0.0f, y * s);
        }
    }
    display->PopStyle();
    display->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
    if (y < kEndAbove * s && screen->GetTransitionState() == Menu::kTransitionShown) {
        creditsEnded = true; // the next update leaves the credits
    }
}

// Logo k white at its own size scaled to the window, centred on `centreX`, its top at `top`.
void BrisanMenu::DrawLogo(int k, float top, float centreX) {
    if (k < 0 || k >= kLogoCount || !logos[k]) {
        return;
    }
    Camera* camera = RwGraphics::Instance()->GetCamera();
    kit::gfx::Raster* raster = logos[k]->GetRaster();
    const float width = float(kit::gfx::RasterGetWidth(raster)) * camera->GetWidth() * Menu::kScalePerWidth;
    const float height = float(kit::gfx::RasterGetHeight(raster)) * camera->GetHeight() * Menu::kScalePerHeight;
    const float rect[4] = {centreX - width * 0.5f, top, width, height};
    const float wholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    RenderUtil::DrawTexturedRect(raster, rect, wholePicture, kColorWhite);
}

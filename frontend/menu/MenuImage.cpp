/*
 * Draws a textured or plain coloured rectangle, and lets another item shift where such rectangles
 * land. The texture is fetched when the path is set, at create or later, and Render only uses the
 * pointer kept from then. The two classes meet through the menu: the origin item writes an offset
 * there as it renders, and an image reads it as it renders, so their drawing order decides which
 * images move.
 */
#include "frontend/menu/MenuImage.h"

#include "core/Debug.h"
#include "core/TimeInfo.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

namespace {

constexpr const char* kNearestFilter = "nearest";
constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kByte = 255.0f;

} // namespace

void MenuImage::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

bool MenuImage::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    if (element.HasAttribute("texture")) {
        texturePath = kTextureFolder + element.GetAttribute("texture");
    }
    float pair[2] = {rect.x, rect.y};
    if (element.HasAttribute("position") && ReadFloatPair(element, "position", pair)) {
        rect.x = pair[0];
        rect.y = pair[1];
    }
    pair[0] = rect.width;
    pair[1] = rect.height;
    if (element.HasAttribute("size") && ReadFloatPair(element, "size", pair)) {
        rect.width = pair[0];
        rect.height = pair[1];
    }
    int rgba[4] = {255, 255, 255, 255};
    if (element.HasAttribute("color") && ReadByteColour(element, "color", rgba)) {
        colour = Color::FromBytes(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    // A missing "filtermode" compares as not nearest, so the filter state is then left untouched
    // at drawing.
    nearestFilter = element.GetAttribute("filtermode") == kNearestFilter;
    FetchTexture();
    return true;
}

void MenuImage::SetPosition(float x, float y) {
    rect.x = x;
    rect.y = y;
}

void MenuImage::SetTexture(const std::string& textureName) {
    const std::string path = kTextureFolder + textureName;
    // The full paths are compared, so setting the same name again does not retry a texture that
    // failed to load. An empty name still gives the folder's path, not an empty one, and so does
    // not turn the image into a plain rectangle.
    if (path != texturePath) {
        texturePath = path;
        FetchTexture();
    }
}

void MenuImage::FetchTexture() {
    // Cleared first so that an empty path leaves no texture from the previous one.
    texture = nullptr;
    if (texturePath.empty()) {
        return;
    }
    texture = TextureManager::Instance()->GetTexture(texturePath.c_str(), nullptr, false);
    if (!texture) {
        DebugWarning("MenuImage: the texture %s does not load; the image draws nothing\n", texturePath.c_str());
    }
}

Color MenuImage::GetDrawnColour(float seconds) const {
    Color drawn = colour;
    if (IsAlter()) {
        // PulseAlpha counts in bytes while the colour runs from 0 to 1: 55 becomes about 0.22. The
        // result replaces the item's own alpha instead of multiplying it.
        drawn.a = float(MenuLabel::PulseAlpha(seconds)) / kByte;
    } else if (!IsEnabled()) {
        drawn.a = kDisabledAlpha;
    }
    return drawn;
}

void MenuImage::Render() {
    // A path without a texture means the load failed and nothing is drawn; no path at all passes
    // on, to be drawn with a null raster.
    if (!IsVisible() || !menu || (!texturePath.empty() && !texture)) {
        return;
    }
    MenuRect drawn = rect;
    float originX = 0.0f, originY = 0.0f;
    menu->GetOrigin(originX, originY);
    // Slide and origin are in virtual units, so they are added before ScaleRect converts the
    // rectangle. The work is done on a copy, which keeps GetRect free of both.
    drawn.x += GetFadeOffset() + originX;
    drawn.y += originY;
    menu->ScaleRect(drawn);
    RenderStateSaver states;
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    if (nearestFilter) {
        states.Set(kit::gfx::kStateTextureFilter, kit::gfx::kFilterNearest);
    }
    const float area[4] = {drawn.x, drawn.y, drawn.width, drawn.height};
    RenderUtil::DrawTexturedRect(texture ? texture->GetRaster() : nullptr, area, kWholeTexture,
                                 GetDrawnColour(TimeInfo::Instance()->GetTotalTime()));
}

void MenuOrigin::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

bool MenuOrigin::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    if (element.HasAttribute("position")) {
        ReadFloatPair(element, "position", position);
    }
    return true;
}

void MenuOrigin::Render() {
    // Visibility is not tested: a skipped origin would leave the following images at the previous
    // one's offset.
    if (menu) {
        menu->SetOrigin(position[0], position[1]);
    }
}

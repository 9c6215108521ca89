// How Render runs a frame's plan: the frame's screen and shakes, the HUD's parallel
// camera and light around the drawing, and each kind of drawing step (a panel clump,
// a text through its cache, a plain, blended or textured rect).
#include "render/detail/HudPlan.h"
#include "render/detail/HudResources.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/TimeInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace gfx = kit::gfx;
using namespace hud_detail;

namespace {

constexpr float kClumpDepth = 10.0f; // in front of the HUD camera
constexpr float kZoomSpring = 31.415924f;

// The nitro message: centred both ways into its rect, in the normal font.
void PrintCentred(const Hud::Draw& draw, float screenWidth, float screenHeight) {
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont("normal");
    display->SetPrintRect(0.0f, 0.0f, screenWidth, screenHeight);
    display->defaultHorizontalAlignment = TextDisplay::kAlignCenter;
    display->defaultVerticalAlignment = TextDisplay::kAlignCenter;
    display->PrintInRect(draw.text, draw.printRect);
    display->defaultHorizontalAlignment = TextDisplay::kAlignLeft;
    display->defaultVerticalAlignment = TextDisplay::kAlignTop;
    display->PopStyle();
}

// A text element's text laid out into the cache in the element's font, alignment and
// numbers at the draw's place, scale and colour.
void LayOut(const Hud::Draw& draw, TextDisplay::TextCache& cache, float screenWidth, float screenHeight) {
    const Hud::TextElement& element = *draw.element;
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->defaultHorizontalAlignment = element.alignment;
    display->SetFont(element.font.c_str());
    if (draw.printRect[2] != 0.0f && draw.printRect[3] != 0.0f)
        display->SetPrintRect(draw.printRect[0], draw.printRect[1], draw.printRect[2], draw.printRect[3]);
    const bool proportional = display->proportionalNumbers;
    display->proportionalNumbers = element.proportionalNumbers;
    display->SetStyleScale(draw.scale, draw.scale);
    display->SetStyleColour(draw.textColour);
    display->PrintToCache(cache, draw.text, draw.x, draw.y);
    display->proportionalNumbers = proportional;
    display->SetPrintRect(0.0f, 0.0f, screenWidth, screenHeight);
    display->defaultHorizontalAlignment = TextDisplay::kAlignLeft;
    display->PopStyle();
}

uint8_t ColourByte(float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f); }

void Paint(std::vector<gfx::Material*>& materials, size_t index, const Color& colour) {
    if (index < materials.size())
        materials[index]->colour = {ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b),
                                    ColourByte(colour.a)};
}

} // namespace

// [SECTION] The frame

// The texts' caches hold screen places: a new screen size (the window was resized)
// builds every one again.
void Hud::FollowScreenSize(float width, float height) {
    if (width != screenWidth || height != screenHeight)
        ClearAllCaches();
    screenWidth = width;
    screenHeight = height;
    sx = screenWidth * 0.00125f;
    sy = screenHeight * 0.0016666667f;
}

Hud::Frame Hud::BeginFrame() {
    float viewport[4];
    TextDisplay::Instance()->GetViewport(viewport);
    FollowScreenSize(viewport[2], viewport[3]);
    Frame frame;
    frame.screenWidth = screenWidth;
    frame.screenHeight = screenHeight;
    frame.gameTime = TimeInfo::Instance()->GetTotalTime();
    const int count = twoPlayers ? kPlayers : 1;
    for (int p = 0; p < count; ++p) {
        ComputeShake(p);
        frame.shake[p][0] = shakeX;
        frame.shake[p][1] = shakeY;
        frame.shaking[p] = shaking;
    }
    return frame;
}

void Hud::AdvanceGearAnimation() {
    const int gear = players[0].gear;
    if (gear < 1 || gear > kGears)
        return;
    if (gear != lastActiveGear) {
        lastActiveGear = gear;
        activeGearAnimation = gearElements[gear - 1].scale;
    }
    if (activeGearAnimation < activeGearScale)
        activeGearAnimation += activeGearSpeed;
}

// The whole HUD draws through its parallel camera, in place of the main camera, under
// its own light.
void Hud::BeginHudCamera(Camera* main) {
    cameraDrawing = false;
    SwitchToHudLight();
    if (loaded && loaded->camera && main && main->IsUpdating() && main->EndUpdate()) {
        loaded->camera->CreateSubRasters();
        gfx::CameraSetViewWindow(loaded->camera->GetRwCamera(), kViewWindow);
        cameraDrawing = loaded->camera->BeginUpdate();
        if (!cameraDrawing)
            main->BeginUpdate();
    }
}

void Hud::EndHudCamera(Camera* main) {
    const bool hudCamera = cameraDrawing;
    if (hudCamera) {
        loaded->camera->EndUpdate();
        cameraDrawing = false;
    }
    SwitchToWorldLights();
    if (hudCamera)
        main->BeginUpdate(); // the main camera draws on
}

// Without depth, blended by alpha, without fog.
void Hud::SetHudStates(RenderStateSaver& states) {
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateFog, 0);
}

// The steps in order, the texts in the HUD font scaled to the screen.
void Hud::DrawPlan(const std::vector<Draw>& plan) {
    TextDisplay* display = TextDisplay::Instance();
    const float globalX = display->globalScaleX, globalY = display->globalScaleY;
    display->globalScaleX = sx;
    display->globalScaleY = sy;
    display->PushStyle();
    display->SetFont("hud");
    for (const Draw& draw : plan) {
        switch (draw.kind) {
        case Draw::kClump:
            DrawClump(draw);
            break;
        case Draw::kText:
            DrawText(draw);
            break;
        default:
            DrawRect(draw);
            break;
        }
    }
    display->PopStyle();
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
}

// [SECTION] Drawing steps

void Hud::ZoomPopup(TextDisplay::TextCache& cache, const PlayerState& state, float cx, float cy) {
    float f = 1.0f, alpha = 1.0f;
    if (state.popupAppearTimer > 0.0f) {
        // Springs in from large while it appears.
        const float s = 2.0f * state.popupAppearTimer;
        const float k = std::pow(s, 1.5f);
        f = (std::cos((1.0f - s) * (1.0f - s) * kZoomSpring) + 1.0f) * 0.5f * k + 1.0f;
    } else if (state.popupZoomOut && state.popupTimer < 0.1f) {
        // Shrinks and fades in its last tenth of a second.
        const float c = std::pow(10.0f * std::max(state.popupTimer, 0.0f), 3.0f);
        f = (c + 1.0f) * 0.5f;
        alpha = c;
    }
    for (TextDisplay::TextCacheEntry& entry : cache) {
        for (gfx::Im2DVertex& vertex : entry.vertices) {
            vertex.x = cx + f * (vertex.x - cx);
            vertex.y = cy + f * (vertex.y - cy);
            const uint32_t a =
                static_cast<uint32_t>(float(vertex.colour >> 24) * std::clamp(alpha, 0.0f, 1.0f));
            vertex.colour = (vertex.colour & 0x00ffffffu) | (a << 24);
        }
    }
}

// An element's text is laid out again when it changed, while its player's HUD shakes
// and for a copy of the element (the active gear); a popup zooms every frame.
void Hud::DrawText(const Draw& draw) {
    if (draw.centredPrint) {
        PrintCentred(draw, screenWidth, screenHeight);
        return;
    }
    const TextElement& element = *draw.element;
    const int p = draw.player;
    TextDisplay::TextCache copyCache;
    TextDisplay::TextCache& cache = draw.elementCopy ? copyCache : element.caches[p];
    if (draw.elementCopy || !element.cached[p] || element.lastText[p] != draw.text || draw.shaking) {
        if (!draw.elementCopy) {
            element.lastText[p] = draw.text;
            element.cached[p] = true;
        }
        LayOut(draw, cache, screenWidth, screenHeight);
        if (draw.zoom && IsPlayer(p)) {
            ZoomPopup(cache, players[p], draw.zoomCentre[0], draw.zoomCentre[1]);
            element.cached[p] = false; // rebuilt next frame
        }
    }
    TextDisplay::DrawCache(cache);
}

void Hud::DrawRect(const Draw& draw) {
    switch (draw.kind) {
    case Draw::kRect:
        RenderUtil::DrawRect(draw.rect, draw.colour);
        break;
    case Draw::kBlendedRect:
        RenderUtil::DrawBlendedRect(draw.rect, draw.colour);
        break;
    default: {
        if (!loaded)
            return;
        auto found = loaded->textures.find(draw.texture);
        if (found == loaded->textures.end() || !found->second->GetRaster())
            return;
        RenderUtil::DrawTexturedRect(found->second->GetRaster(), draw.rect, draw.uv, draw.colour);
        break;
    }
    }
}

void Hud::DrawClump(const Draw& draw) {
    const int k = static_cast<int>(draw.segment);
    Clump* clump = loaded ? loaded->segments[k] : nullptr;
    std::vector<gfx::Atomic*> atomics;
    if (!clump || !cameraDrawing || clump->GetAtomics(atomics) == 0 || !atomics[0]->geometry)
        return;
    // The settings' colours, then this draw's own.
    std::vector<gfx::Material*>& materials = atomics[0]->geometry->materials;
    for (size_t m = 0; m < materialColours[k].size(); ++m)
        Paint(materials, m, materialColours[k][m]);
    for (const auto& [index, colour] : draw.materials)
        Paint(materials, size_t(index), colour);
    clump->position = Vector3(draw.posX, draw.posY, kClumpDepth);
    // Turned to face the camera, then about the view axis (the radar's swing): a rider
    // behind on the left swings the blip to the left.
    clump->rotation = Quaternion::FromAxisAngle(draw.angle, Vector3(0.0f, 0.0f, 1.0f)) *
                      Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    clump->Update(0.0f);
    clump->Render();
}

#pragma once
// Private to the HUD's own files (render/Hud*.cpp): what Init loads and Release frees
// (HudResources.cpp), read by the drawing (HudDraw.cpp).
#include "kit/gfx/math.h"
#include "render/Hud.h"

#include <map>
#include <string>
#include <vector>

namespace hud_detail {

// The HUD camera's view window at any screen size: 0.001 is one virtual pixel.
inline constexpr kit::gfx::V2 kViewWindow = {0.4f, 0.3f};

} // namespace hud_detail

// What Init loads: the panels with their materials, the icons and the flame frames.
struct Hud::Loaded {
    Clump* segments[kHudSegments] = {};
    std::map<std::string, Texture*> textures;
    SubCamera* camera = nullptr; // parallel, over the whole main camera
    // The HUD's ambient light in the level's world, and the world lights' states
    // while the HUD draws.
    AmbientLight* light = nullptr;
    World* world = nullptr;
    std::vector<bool> worldLightStates;
    bool lightsSwitched = false;
    AnimatedClump* targetIndicator = nullptr;
    std::vector<kit::gfx::Material*> targetIndicatorMaterials;
};

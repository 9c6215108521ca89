#pragma once
// Road traffic. Stand-in until the traffic lands: there are no vehicle kinds or
// vehicles yet, but the light sprites are built: head, tail and brake lights of the
// vehicles and of the bikes are glowing camera-facing quads drawn additively after the
// world, from three queues (0 front, 1 rear, 2 brake) that are filled during the frame,
// drawn once by RenderLights and emptied by ClearLights.
//
// InitKinds (the traffic manager's Init) looks up the three sprite textures
// "<PP>\bikes\lights\<TP>\front", "rear" and "brake" when its count becomes 1, before
// any kind list is read, so a level without traffic shows the bikes' lights too;
// ShutdownKinds (the traffic manager's Exit) counts down, forgets them at 0 and empties
// the queues. Without the textures nothing is drawn.
#include "core/Vector.h"

#include <vector>

class Texture;

struct LightSprite {
    Vector3 position;        // world
    float brightness = 0.0f; // 0..1, the sprite's alpha
    float size = 0.0f;       // half the diagonal of the drawn quad
};

class TrafficVehicle {
public:
    static constexpr int kLightQueues = 3;
    // Sprites per immediate-mode draw.
    static constexpr int kLightBatch = 256;

    static void InitKinds();
    static void ShutdownKinds();
    static int GetKindsCount();

    // Queues a sprite; ignored for a queue outside 0..2 or a size <= 0.
    static void AddLight(int queue, const Vector3& position, float size, float brightness);
    // The front, rear and brake queues, each with its texture.
    static void RenderLights();
    // Draws one queue in batches of 256 (nothing without its texture or sprites).
    static void RenderLightQueue(int queue, Texture* texture);
    static void ClearLights();

    static const std::vector<LightSprite>& GetLights(int queue);
    static Texture* GetLightTexture(int queue);
    // Installs the queues as the bikes' light-sprite queue (at start-up).
    static void InstallBikeLightQueue();
};

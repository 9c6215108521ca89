#pragma once
// Draws the level in two passes: the meshes of materials with opaque textures in
// the opaque pass (WorldPVS::RenderWorld), those with transparent textures later in
// the frame (RenderTransparent). A mesh blends its vertex alpha when its material
// colour is not opaque or it has vertex alpha; a texture with alpha blends anyway.
class World;

class WorldTransparencyPipeline {
public:
    // Installs the pass filter on the world (after its vis data is set up).
    void Create(World* world);
    void RenderTransparent();
    void Destroy();
    // 0 opaque pass, 1 transparent pass.
    static int GetPass();

private:
    World* world = nullptr;
};

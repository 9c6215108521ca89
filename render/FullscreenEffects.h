#pragma once
// The full-screen effect chains drawn over a camera's picture. Stand-in until the
// full-screen effects land: it keeps its camera and builds no chain.
class Camera;

class FullscreenEffects {
public:
    explicit FullscreenEffects(Camera* target) : camera(target) {}
    void BuildChains() { chainsBuilt = true; }
    void Release() { chainsBuilt = false; }
    void DestroyChains() { chainsBuilt = false; }
    Camera* GetCamera() const { return camera; }
    // Draws the chains over the camera's picture; nothing yet.
    void Render(bool) {}
    int GetStrength() const { return strength; }

    bool chainsBuilt = false;
    int mode = 0;     // the motion blur's: 0 normal, 1 boost, 2 jacking, 3 woozy
    int strength = 0; // 0 to 255, set by the in-game state each frame

private:
    Camera* camera; // not owned
};

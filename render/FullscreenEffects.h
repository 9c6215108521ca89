#pragma once
// The full-screen effect chains drawn over a camera's picture. Stand-in until the
// full-screen effects land: it keeps its camera and builds no chain.
class Camera;

class FullscreenEffects {
public:
    explicit FullscreenEffects(Camera* target) : camera(target) {}
    void BuildChains() { chainsBuilt = true; }
    void Release() { chainsBuilt = false; }
    Camera* GetCamera() const { return camera; }

    bool chainsBuilt = false;

private:
    Camera* camera; // not owned
};

#pragma once
// The full-screen flash of hits and explosions. Stand-in until the screen effects land.
class Camera;

class ScreenFlash {
public:
    // Every slot back to no flash.
    static void Reset() {}
    static void Update() {}
    static void Render(int /*player*/, Camera* /*camera*/) {}
};

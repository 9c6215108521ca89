#pragma once
// The full-screen flash of hits and explosions. Stand-in until the screen effects land.
class ScreenFlash {
public:
    // Every slot back to no flash.
    static void Reset() {}
};

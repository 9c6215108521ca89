#pragma once
// A rider's weapon (clubs, thrown items). Stand-in until the weapons land: no models
// are loaded.
class Weapon {
public:
    static void LoadModels() {}
    static void UnloadModels() {}

    // The club swing under way: its side (kSwingLeft, kSwingRight; 0 none) and value.
    static constexpr int kSwingLeft = 2;
    static constexpr int kSwingRight = 3;
    int swingSide = 0;
    float swingValue = 0.0f;
};

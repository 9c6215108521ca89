#pragma once
// A rider's weapon (clubs, thrown items). Stand-in until the weapons land: no models
// are loaded.
class Weapon {
public:
    static void LoadModels() {}
    static void UnloadModels() {}
};

#pragma once
// The head, tail and brake light sprites of a bike. Stand-in until the bike lights
// land: its settings section "Bike Lights" is written empty, it keeps the brake light's
// state, and an update and a render only count.
#include "core/Object.h"
#include "core/Serializer.h"

class Bike;

class BikeLights : public Object {
public:
    explicit BikeLights(Bike* owner) : bike(owner) {}
    const char* GetClassName() const override { return "BikeLights"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Bike Lights", name);
        serializer.EndSection();
    }
    void Update(float /*dt*/) { ++updates; }
    void Render() { ++renders; }

    Bike* bike;
    bool brakeLight = false;
    int updates = 0;
    int renders = 0;
};

#pragma once
// The head, tail and brake light sprites of a bike. Stand-in until the bike lights
// land: its settings section "Bike Lights" is written empty and a render only counts.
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
    void Render() { ++renders; }

    Bike* bike;
    int renders = 0;
};

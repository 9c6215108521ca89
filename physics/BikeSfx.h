#pragma once
// The engine, wind, skid, rolling and gear sounds of a bike. Stand-in until the bike
// sounds land: its settings section "Motor Sound" is written empty; starting and
// updating only count.
#include "core/Object.h"
#include "core/Serializer.h"

class Bike;

class BikeSfx : public Object {
public:
    const char* GetClassName() const override { return "BikeSfx"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Motor Sound", name);
        serializer.EndSection();
    }
    void SetBike(Bike* owner) { bike = owner; }
    void Init() { ++inits; }
    void Update(float) { ++updates; }

    Bike* bike = nullptr;
    int inits = 0;
    int updates = 0;
};

#pragma once
// The level's fog (one for a single player, one for the split screen; the sky dome
// has its own). Drawing it only sets the kit's fog render states and the current
// camera's fog distance, for what is drawn after it; nothing is put back.
#include "core/Color.h"
#include "core/RenderObject.h"

class Fog : public RenderObject {
public:
    // The editor's types; each draws as one of the kit's fog types (KitFogType).
    enum Type {
        kLinear = 0,
        kExponential = 1,
        kExponential2 = 2,
        kGcReversedExp = 3,
        kGcReversedExp2 = 4,
        kTypeCount = 5
    };

    const char* GetClassName() const override { return "Fog"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float) override {}

    // The kit fog type of a type; a type outside the table (from a file) is linear,
    // with a warning.
    static int KitFogType(int type);

    bool enable = false;
    int type = kLinear;
    Color color = Color::FromRGB(1, 1, 1);
    float density = 0.0f;
    float distance = 0.0f; // where linear fog starts; it is full at the far clip plane
    // Kept for the files; the game does not draw with them.
    float ps2EndDistance = 500.0f;
    float gcStartDistance = 1000.0f;
    float gcEndDistance = 1000.0f;
};

#pragma once
// A drawable that draws nothing; the main program creates it at start-up.
#include "core/RenderObject.h"
#include "core/Singleton.h"

class DebugDisplay : public Singleton<DebugDisplay>, public RenderObject {
public:
    const char* GetClassName() const override { return "DebugDisplay"; }
    void Render() override {}
    void Update(float) override {}
};

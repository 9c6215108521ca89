/*
 * Turns the fog settings into kit render states, which take integers, so colour and density are
 * converted to integer form first. Render sends the states unconditionally, then passes the
 * distance to the current camera when there is one.
 */
#include "render/Fog.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"

#include <cstring>

namespace {

// Indexed by Type, so the order must match the enum; both GC reversed types draw as linear.
constexpr int kKitFogTypes[Fog::kTypeCount] = {kit::gfx::kFogLinear, kit::gfx::kFogExponential,
                                               kit::gfx::kFogExponential2, kit::gfx::kFogLinear,
                                               kit::gfx::kFogLinear};

// Packs red, green and blue below a full alpha byte. Components are expected in 0 to 1 and are
// truncated: 0.5 gives 127.
int32_t ColourState(const Color& color) {
    auto byte = [](float c) { return uint32_t(int(c * 255.0f) & 0xFF); };
    return int32_t(0xFF000000u | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b));
}

} // namespace

int Fog::KitFogType(int type) {
    if (type < 0 || type >= kTypeCount) {
        DebugWarning("Fog: type %d is none of 0 to %d; drawn as linear fog\n", type, kTypeCount - 1);
        return kit::gfx::kFogLinear;
    }
    return kKitFogTypes[type];
}

void Fog::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Fog", name);
    serializer.SerializeBool("enable", enable);
    serializer.Hint("combobox [Linear][Exponential][Exponential2][GC Reversed Exp][GC Reversed Exp2]",
                    nullptr);
    serializer.SerializeInt("type", type);
    serializer.SerializeColor("color", color);
    serializer.SerializeFloat("density", density);
    serializer.SerializeFloat("distance", distance);
    serializer.SerializeFloat("ps2 end distance", ps2EndDistance);
    serializer.SerializeFloat("gc start distance", gcStartDistance);
    serializer.SerializeFloat("gc end distance", gcEndDistance);
    serializer.EndSection();
}

void Fog::Render() {
    kit::gfx::RenderStateSet(kit::gfx::kStateFog, enable ? 1 : 0);
    kit::gfx::RenderStateSet(kit::gfx::kStateFogType, KitFogType(type));
    kit::gfx::RenderStateSet(kit::gfx::kStateFogColour, ColourState(color));
    // The float's bits go through unchanged, as a cast would lose the fraction: 1.0 is sent as
    // 0x3F800000, and 0.5 would become 0.
    int32_t densityBits = 0;
    std::memcpy(&densityBits, &density, sizeof densityBits);
    kit::gfx::RenderStateSet(kit::gfx::kStateFogDensity, densityBits);
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (kit::gfx::Camera* rwCamera = camera ? camera->GetRwCamera() : nullptr) {
        kit::gfx::CameraSetFogDistance(rwCamera, distance);
    }
}

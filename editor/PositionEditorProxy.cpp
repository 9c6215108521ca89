/*
 * Draws a wire sphere marker and keeps one editing proxy matched to the current selection. Each
 * frame Update takes the selection, looks for a new proxy when it differs from the last one, and
 * then updates the proxy; Render draws what Update left. A destroy listener drops the proxy as
 * soon as its object goes, so the stored pointer does not outlive it.
 */
#include "editor/PositionEditorProxy.h"

#include "core/MathUtil.h"
#include "core/Registries.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"

#include <array>
#include <cmath>

namespace gfx = kit::gfx;

namespace {

constexpr int kVerticesPerCircle = 2 * WireframeSphere::kSegments; // a line list
using SphereLines = std::array<gfx::Im3DVertex, WireframeSphere::kCircles * kVerticesPerCircle>;

// The circle's point at the angle, in the plane of the two axes (0 x, 1 y, 2 z).
Vector3 CirclePoint(int axisA, int axisB, float angle, float radius) {
    float at[3] = {0.0f, 0.0f, 0.0f};
    at[axisA] = radius * std::cos(angle);
    at[axisB] = radius * std::sin(angle);
    return Vector3(at[0], at[1], at[2]);
}

SphereLines BuildSphereLines(const Vector3& centre, uint32_t colour) {
    static const int kPlanes[WireframeSphere::kCircles][2] = {{0, 1}, {1, 2}, {2, 0}};
    // 24 segments make steps of 15 degrees. Segment s runs from point s to s + 1, so the last one
    // ends at the full turn and closes the circle; 3 circles of 48 vertices fill the 144 entries.
    const float step = 2.0f * kPi / static_cast<float>(WireframeSphere::kSegments);
    SphereLines lines{};
    size_t next = 0;
    for (const auto& plane : kPlanes) {
        for (int s = 0; s < WireframeSphere::kSegments; ++s) {
            for (int end = 0; end < 2; ++end) {
                const Vector3 p =
                    centre + CirclePoint(plane[0], plane[1], step * static_cast<float>(s + end), WireframeSphere::kRadius);
                gfx::Im3DVertex& vertex = lines[next++];
                vertex.position = {p.x, p.y, p.z};
                vertex.colour = colour;
            }
        }
    }
    return lines;
}

} // namespace

void WireframeSphere::Render() {
    SphereLines lines = BuildSphereLines(position, RenderUtil::PackColour(colour));
    RenderStateSaver states;
    states.Set(gfx::kStateTextureRaster, 0);
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendOne);
    states.Set(gfx::kStateDestBlend, gfx::kBlendZero);
    states.Set(gfx::kStateVertexAlpha, 0);
    states.Set(gfx::kStateFog, 0);
    // Seen through what stands in front: it marks a point to edit.
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateZWrite, 0);
    // Rendering and the closing call belong to a successful transform; on failure both are
    // skipped.
    if (gfx::Im3DTransform(lines.data(), static_cast<int>(lines.size()), nullptr, 0)) {
        gfx::Im3DRenderPrimitive(gfx::kPrimLineList);
        gfx::Im3DEnd();
    }
}

PositionEditorProxyDriver::PositionEditorProxyDriver() {
    // The destructor must remove the same function and pointer pair, or the listener would be
    // called with a dead driver.
    Object::AddDestroyListener(&PositionEditorProxyDriver::ObjectDestroyed, this);
}

PositionEditorProxyDriver::~PositionEditorProxyDriver() {
    Object::RemoveDestroyListener(&PositionEditorProxyDriver::ObjectDestroyed, this);
}

void PositionEditorProxyDriver::Update(Object* selected, float dt) {
    if (selected != target) {
        Choose(selected);
    }
    if (proxy) {
        proxy->Update(dt);
    }
}

void PositionEditorProxyDriver::Render() {
    if (proxy) {
        proxy->Render();
    }
}

void PositionEditorProxyDriver::Clear() {
    proxy.reset();
    target = nullptr;
}

void PositionEditorProxyDriver::Choose(Object* selected) {
    Clear();
    // Set even when no class accepts the object, so Update does not search the registry again each
    // frame.
    target = selected;
    if (!selected) {
        return;
    }
    for (const auto& [name, creator] : PositionEditorProxyRegistry()) {
        std::unique_ptr<PositionEditorProxy> made(creator ? creator() : nullptr);
        // A creator may be null or make nothing; a proxy that refuses the object is destroyed
        // before the next is tried.
        if (made && made->CanEdit(selected)) {
            made->Attach(selected);
            proxy = std::move(made);
            return;
        }
    }
}

void PositionEditorProxyDriver::ObjectDestroyed(Object* object, void* user) {
    auto* driver = static_cast<PositionEditorProxyDriver*>(user);
    // Clearing target too makes a new object at the same address count as a new selection.
    if (object == driver->target) {
        driver->Clear();
    }
}

#pragma once
// Editing handles for placed objects. A position editor proxy stands in for the object
// it is attached to: whatever moves or turns the proxy moves or turns the object. The
// proxy classes are registered by name in PositionEditorProxyRegistry; the driver makes
// one for the browser's selection when a registered class accepts it, updates it every
// frame and draws it after the world.
#include "core/Color.h"
#include "core/RenderObject.h"

#include <memory>

class PositionEditorProxy : public RenderObject {
public:
    const char* GetClassName() const override { return "PositionEditorProxy"; }
    // Whether this proxy class edits the object.
    virtual bool CanEdit(Object* object) = 0;
    // Binds the proxy to the object.
    virtual bool Attach(Object* object) = 0;
};

// A marker: three wire circles (one per axis plane) around its position.
class WireframeSphere : public RenderObject {
public:
    static constexpr float kRadius = 0.5f;
    static constexpr int kSegments = 24; // line segments per circle
    static constexpr int kCircles = 3;

    const char* GetClassName() const override { return "WireframeSphere"; }
    void Render() override;
    void Update(float) override {}

    Color colour = Color::FromRGBA(1.0f, 0.85f, 0.1f, 1.0f);
};

// Keeps the proxy of the browser's selection. A selection that changes drops the proxy
// and makes one of the first registered class (in name order) that accepts the new
// object; an object that is destroyed takes its proxy along at once.
class PositionEditorProxyDriver {
public:
    PositionEditorProxyDriver();
    ~PositionEditorProxyDriver();
    PositionEditorProxyDriver(const PositionEditorProxyDriver&) = delete;
    PositionEditorProxyDriver& operator=(const PositionEditorProxyDriver&) = delete;

    // This frame's selection (null for none); the proxy updates.
    void Update(Object* selected, float dt);
    void Render();
    PositionEditorProxy* GetProxy() const { return proxy.get(); }
    void Clear();

private:
    static void ObjectDestroyed(Object* object, void* driver);
    void Choose(Object* selected);

    Object* target = nullptr; // the selection the proxy was chosen for (may have none)
    std::unique_ptr<PositionEditorProxy> proxy;
};

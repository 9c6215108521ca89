#pragma once
// The proxy of a curve guide. Key 1 (mode 0) moves and turns the whole guide; key 2
// (mode 1) moves one control point, marked by a wire sphere: Page Up and Page Down step
// through the points, Insert adds one after the current point (half way to the next,
// or 3 m on along x and z after the last) and selects it, Delete removes the current
// point while more than one is left. Keys count once per press and are not read while
// an editor window takes the keyboard. The guide rebuilds its strip every update. A
// guide of no control points has nothing to mark or move in mode 1 (Insert adds the
// origin).
#include "editor/PositionEditorProxy.h"

class CurveGuide;

class CurveGuideProxy : public PositionEditorProxy {
public:
    enum Mode { kMoveGuide = 0, kMovePoint = 1 };
    // The key codes the proxy reads.
    enum Key { kKeyMoveGuide = 49, kKeyMovePoint = 50, kKeyNext = 33, kKeyPrevious = 34, kKeyInsert = 45,
               kKeyDelete = 46 };
    // Where Insert puts a point after the last one.
    static inline const Vector3 kAppendStep{3.0f, 0.0f, 3.0f};

    static PositionEditorProxy* CreateInstance() { return new CurveGuideProxy(); }

    const char* GetClassName() const override { return "CurveGuideProxy"; }
    bool CanEdit(Object* object) override;
    // Always false: there is nothing to report.
    bool Attach(Object* object) override;

    void SetPosition(const Vector3& newPosition) override;
    Vector3* GetPosition() override;
    void SetRotation(const Quaternion& newRotation) override;
    Quaternion* GetRotation() override;
    void Render() override;
    void Update(float dt) override;

    int GetMode() const { return mode; }
    int GetPointIndex() const { return pointIndex; }
    CurveGuide* GetGuide() const { return guide; }
    WireframeSphere* GetMarker() const { return marker.get(); }

private:
    // The keys of this frame: the mode, then (mode 1) the point chosen, added or removed.
    void ReadModeKeys();
    void ReadPointKeys();
    // The proxy and the marker at the current point.
    void PlaceAtPoint();
    bool HasPoint() const;

    int mode = kMoveGuide;
    CurveGuide* guide = nullptr; // not owned
    int pointIndex = 0;
    std::unique_ptr<WireframeSphere> marker;
};

// Registers the editor's proxy classes ("CurveGuideProxy").
void RegisterPositionEditorProxies();

/*
 * Lets the position editor move either a whole curve guide or one of its control points through
 * the same position and rotation calls. Attach picks the guide and starts in guide mode; each
 * Update then reads the mode keys, in point mode the point keys, and rebuilds the guide's strip.
 * Control points are stored in the guide's own space, while the proxy and its marker hold world
 * positions, so edits convert one way and PlaceAtPoint the other.
 */
#include "editor/CurveGuideProxy.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/Registries.h"
#include "elements/CurveGuide.h"
#include "kit/ui/ui.h"

namespace {

constexpr int kActionKeyWentDown = 64; // the default mapper's: the key went down this frame
// Indexed by Mode, so the order must follow the enum's values.
constexpr const char* kModeNames[] = {"Move CurveGuide", "Move Path Point"};

// Once per press, and never while an editor window types or steers with the keyboard.
bool KeyWentDown(int key) {
    if (kit::ui::WantsKeyboard()) {
        return false;
    }
    return InputController::Instance()->GetValue(kActionKeyWentDown, key) != 0.0f;
}

} // namespace

bool CurveGuideProxy::CanEdit(Object* object) { return dynamic_cast<CurveGuide*>(object) != nullptr; }

bool CurveGuideProxy::Attach(Object* object) {
    marker.reset();
    guide = dynamic_cast<CurveGuide*>(object);
    pointIndex = 0;
    marker = std::make_unique<WireframeSphere>();
    if (guide) {
        position = guide->position;
        rotation = guide->rotation;
    }
    mode = kMoveGuide;
    return false;
}

void CurveGuideProxy::SetPosition(const Vector3& newPosition) {
    if (!guide) {
        position = newPosition;
        return;
    }
    if (mode == kMoveGuide) {
        guide->SetPosition(newPosition);
        return;
    }
    if (!HasPoint() || !marker) {
        return;
    }
    marker->position = newPosition;
    // Undoes the guide's translation, then its rotation. With an unrotated guide at (10, 0, 0), a
    // new position of (12, 0, 5) is stored as (2, 0, 5).
    guide->controlPoints[static_cast<size_t>(pointIndex)] =
        guide->rotation.Inverse().Rotate(newPosition - guide->position);
    PlaceAtPoint();
}

Vector3* CurveGuideProxy::GetPosition() {
    if (guide && mode == kMoveGuide) {
        return guide->GetPosition();
    }
    // In point mode this is the marker's own vector: writing through it leaves the control point
    // alone, and the next Update overwrites it. SetPosition is the way to move the point.
    return mode == kMovePoint && marker ? marker->GetPosition() : &position;
}

void CurveGuideProxy::SetRotation(const Quaternion& newRotation) {
    if (!guide) {
        rotation = newRotation;
    } else if (mode == kMoveGuide) {
        guide->SetRotation(newRotation);
    }
}

Quaternion* CurveGuideProxy::GetRotation() {
    if (guide && mode == kMoveGuide) {
        return guide->GetRotation();
    }
    return mode == kMovePoint && marker ? marker->GetRotation() : &rotation;
}

void CurveGuideProxy::Render() {
    if (guide && mode == kMovePoint && HasPoint() && marker) {
        marker->Render();
    }
}

void CurveGuideProxy::Update(float) {
    if (!guide) {
        return;
    }
    ReadModeKeys();
    DebugTrace("%s\n", kModeNames[mode]);
    if (mode == kMoveGuide) {
        position = guide->position;
        rotation = guide->rotation;
    } else {
        ReadPointKeys();
        PlaceAtPoint();
    }
    // Comes after the key handling so that the strip includes points added or removed in this
    // update.
    guide->CreateAtomic();
}

void CurveGuideProxy::ReadModeKeys() {
    if (KeyWentDown(kKeyMoveGuide)) {
        mode = kMoveGuide;
    }
    if (KeyWentDown(kKeyMovePoint)) {
        mode = kMovePoint;
    }
}

void CurveGuideProxy::ReadPointKeys() {
    std::vector<Vector3>& points = guide->controlPoints;
    const int count = static_cast<int>(points.size());
    // The guide's list can have shrunk since the last update, and the code below indexes with
    // pointIndex.
    if (pointIndex >= count) {
        pointIndex = 0;
    }
    if (count > 0 && KeyWentDown(kKeyNext)) {
        // Both steps wrap: with 3 points, next from 2 gives 0 and previous from 0 gives 2.
        pointIndex = pointIndex + 1 == count ? 0 : pointIndex + 1;
    }
    if (count > 0 && KeyWentDown(kKeyPrevious)) {
        pointIndex = pointIndex == 0 ? count - 1 : pointIndex - 1;
    }
    if (KeyWentDown(kKeyInsert)) {
        if (count >= CurveGuide::kMaxControlPoints) {
            DebugWarning("CurveGuideProxy: '%s' has %d control points, the most a guide keeps: none added\n",
                         guide->GetName().c_str(), count);
        } else if (count == 0) {
            points.emplace_back();
        } else {
            const size_t at = static_cast<size_t>(pointIndex);
            // Computed as a value before the insert, which may reallocate the vector. Between (0,
            // 0, 0) and (4, 0, 0) it is (2, 0, 0); after a last point of (6, 0, 0) it is (9, 0,
            // 3).
            const Vector3 added =
                pointIndex < count - 1 ? (points[at] + points[at + 1]) * 0.5f : points[at] + kAppendStep;
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(at) + 1, added);
            ++pointIndex;
        }
    }
    // Asks for the size again, as Insert may have changed it since count was taken. Deleting the
    // last of 3 points moves the index from 2 to 1.
    if (KeyWentDown(kKeyDelete) && points.size() > 1) {
        points.erase(points.begin() + pointIndex);
        pointIndex = std::min(pointIndex, static_cast<int>(points.size()) - 1);
    }
}

void CurveGuideProxy::PlaceAtPoint() {
    if (!HasPoint()) {
        return;
    }
    position = guide->rotation.Rotate(guide->controlPoints[static_cast<size_t>(pointIndex)]) + guide->position;
    if (marker) {
        marker->position = position;
        marker->rotation = rotation;
    }
}

bool CurveGuideProxy::HasPoint() const {
    return guide && pointIndex >= 0 && pointIndex < static_cast<int>(guide->controlPoints.size());
}

void RegisterPositionEditorProxies() {
    PositionEditorProxyRegistry().Register("CurveGuideProxy", &CurveGuideProxy::CreateInstance);
}

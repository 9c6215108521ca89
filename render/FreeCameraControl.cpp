/*
 * Turns mouse input into a position and three angles and writes them into a frame. Activate
 * registers the object with the InputController, OnInput then changes the pose by the held button,
 * and ApplyToFrame builds the frame from it. Update does no work, so mouse movement reaches the
 * pose through OnInput alone.
 */
#include "render/FreeCameraControl.h"

#include "core/Debug.h"
#include "core/InputController.h"
#include "core/Serializer.h"
#include "render/Billboard.h"

#include <cmath>

namespace {

constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;
constexpr int kButtonMiddle = 0x10;

} // namespace

FreeCameraControl::~FreeCameraControl() {
    if (listening) {
        InputController::Instance()->UnregisterInputListener(this);
    }
}

void FreeCameraControl::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Free Camera", name);
    s.SerializeVector3("Position", position);
    s.Hint("angle", "");
    s.SerializeFloat("Angle X", angleX);
    s.Hint("angle", "");
    s.SerializeFloat("Angle Y", angleY);
    s.Hint("angle", "");
    s.SerializeFloat("Angle Z", angleZ);
    s.SerializeFloat("Move Speed", moveSpeed);
    s.SerializeFloat("Rotation Speed", rotationSpeed);
    s.EndSection();
}

// The listening flag pairs each registration with one removal: a second Activate, or a Deactivate
// without Activate, changes nothing and still returns true.
bool FreeCameraControl::Activate() {
    if (!listening) {
        InputController::Instance()->RegisterInputListener(this);
        listening = true;
    }
    return true;
}

bool FreeCameraControl::Deactivate() {
    if (listening) {
        InputController::Instance()->UnregisterInputListener(this);
        listening = false;
    }
    return true;
}

Quaternion* FreeCameraControl::GetRotation() {
    static Quaternion identity;
    identity = kQuaternionIdentity;
    DebugMessageBox("NOT IMPLEMENTED");
    return &identity;
}

bool FreeCameraControl::OnInput(float dt) {
    InputController* input = InputController::Instance();
    float dx = input->GetValue(kActionMouseX, 0);
    float dy = input->GetValue(kActionMouseY, 0);
    int buttons = static_cast<int>(input->GetValue(kActionMouseButtons, 0));
    // Right wins over left and left over middle: bits 3 (left and right) fly without turning.
    if (buttons & kButtonRight) {
        // The direction is a unit vector, so pitch does not change the speed. With all angles 0,
        // dy 2, dt 0.01 and moveSpeed 100, z drops by 2 while x and y stay.
        position.x -= std::sin(angleY) * moveSpeed * dy * std::cos(-angleX) * dt;
        position.y -= std::sin(-angleX) * moveSpeed * dy * dt;
        position.z -= std::cos(angleY) * moveSpeed * dy * std::cos(-angleX) * dt;
    } else if (buttons & kButtonLeft) {
        angleY -= dx * dt * rotationSpeed;
        angleX += dy * dt * rotationSpeed;
    } else if (buttons & kButtonMiddle) {
        // Panning follows the camera's own up and right axes, so angleZ counts here, unlike in
        // flying.
        Quaternion r = Quaternion::FromAxisAngle(angleY, Vector3(0.0f, 1.0f, 0.0f)) *
                       Quaternion::FromAxisAngle(angleX, Vector3(1.0f, 0.0f, 0.0f)) *
                       Quaternion::FromAxisAngle(angleZ, Vector3(0.0f, 0.0f, 1.0f));
        position -= r.Rotate(Vector3(0.0f, 1.0f, 0.0f)) * (dy * moveSpeed * dt);
        position -= r.Rotate(Vector3(1.0f, 0.0f, 0.0f)) * (dx * moveSpeed * dt);
    }
    return true;
}

void FreeCameraControl::ApplyToFrame(RwFrameWrapper& frame) {
    // Roll, pitch, yaw, then the position: translating last keeps the rotations from swinging the
    // position about the origin.
    frame.SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), angleZ);
    frame.Rotate(Vector3(1.0f, 0.0f, 0.0f), angleX, RwFrameWrapper::kPostConcat);
    frame.Rotate(Vector3(0.0f, 1.0f, 0.0f), angleY, RwFrameWrapper::kPostConcat);
    frame.Translate(position, RwFrameWrapper::kPostConcat);
}

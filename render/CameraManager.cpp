/*
 * Looks controls up by index, a negative one also giving null, and frees each before emptying the
 * list.
 */
#include "render/CameraManager.h"

#include "render/CameraControl.h"

CameraControl* CameraManager::GetCameraControl(int index) const {
    return index >= 0 && size_t(index) < cameraControls.size() ? cameraControls[size_t(index)] : nullptr;
}

void CameraManager::DeleteCameraControls() {
    for (CameraControl* control : cameraControls) {
        delete control;
    }
    cameraControls.clear();
}

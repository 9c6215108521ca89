#pragma once
// The camera controls of the running level and, per player, which one is active.
// The manager owns the controls in its list; DeleteCameraControls (level exit)
// deletes them.
#include "core/Singleton.h"

#include <vector>

class CameraControl;

class CameraManager : public Singleton<CameraManager> {
public:
    static constexpr int kPlayers = 2;

    // Null at or past the end of the list.
    CameraControl* GetCameraControl(int index) const;
    void DeleteCameraControls();

    std::vector<CameraControl*> cameraControls;
    int activeIndex[kPlayers] = {0, 0};

private:
    friend class Singleton<CameraManager>;
    CameraManager() = default;
};

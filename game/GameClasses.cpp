#include "game/GameClasses.h"

#include "core/InputParameters.h"
#include "core/MainProgram.h"
#include "core/RenderObject.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "render/RwGraphics.h"

namespace {

// The input code's view of the game parameters: the player count, the joypad modes
// and the current profile's key and pad maps of the live save record.
class GameInputParameters : public InputParameters {
public:
    bool IsTwoPlayer() const override { return GameParameters::Instance()->player_count >= 2; }

    int GetJoypadMode(int pad) const override {
        const GameParameters* parameters = GameParameters::Instance();
        return pad == 1 ? parameters->joypad_mode_1 : parameters->joypad_mode_0;
    }

    int GetKey(int layout, int action) const override {
        if (layout < 0 || layout >= kKeyLayouts || action < 0 || action >= kKeyActions) {
            return 0;
        }
        return GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().keyMap[layout][action];
    }

    int GetPadButton(int pad, int slot) const override {
        if (pad < 0 || pad >= kPads || slot < 0 || slot >= kPadSlots) {
            return kNoButton;
        }
        return GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().buttonMap[pad][slot];
    }
};

// The volume keys of the configuration become the game parameters' defaults.
class GameVolumeDefaults : public VolumeDefaults {
public:
    void SetVolumeDefault(const char* key, int value) override {
        GameParameters::Instance()->SetVolumeDefault(key, value);
    }
};

// Render objects measure their distance from the camera that draws them (display ranges,
// sorting), not from the origin.
class CurrentCameraPosition : public CameraPositionSource {
public:
    Vector3 GetCameraPosition() const override { return RwGraphics::Instance()->GetCurrentCameraPosition(); }
};

} // namespace

void RegisterGameClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    static GameInputParameters inputParameters;
    InputParameters::Install(&inputParameters);
    static GameVolumeDefaults volumeDefaults;
    VolumeDefaults::Install(&volumeDefaults);
    static CurrentCameraPosition cameraPosition;
    CameraPositionSource::Install(&cameraPosition);
}

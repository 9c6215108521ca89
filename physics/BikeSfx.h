#pragma once
// The engine, wind, skid, rolling and gear-shift sounds of a bike, shaped every frame
// from the vehicle's state. A human rider's bike plays the full set (wind, skid, roll,
// idle and three engine voices, and a shift voice per gear change); a computer
// rider's bike plays one simple engine voice. Settings section "Motor Sound" (nested
// "Engine sfx 1".."Engine sfx 3" for the three engine voices and "Simple Sfx").
//
// Init (on "init bike") releases every voice and loads them for the bike's variant;
// Update follows the bike; while the game is paused or the bike is crashed every
// voice is silent, and the next update after that brings them back. The rules that
// divide by an editable span never give NaN: equal bounds are a step (0 below, 1 at
// or above).
#include "core/AudioVoice.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "core/Vector.h"

#include <string>

class Bike;

class BikeSfx : public Object {
public:
    static constexpr int kEngineVoices = 3;

    struct EngineSound {
        float pitchStart = 0.5f;
        float pitchRange = 2.0f;
        float curveStart = 0.0f;
        float curveP1 = 0.0f;
        float curveP2 = 1.0f;
        float curveEnd = 1.0f;
    };

    BikeSfx() = default;
    ~BikeSfx() override;
    BikeSfx(const BikeSfx&) = delete;
    BikeSfx& operator=(const BikeSfx&) = delete;

    const char* GetClassName() const override { return "BikeSfx"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetBike(Bike* owner) { bike = owner; }
    // Releases all voices, then LoadSounds.
    void Init();
    // The variant's sound code and the voices of the rider's mode, all silent.
    void LoadSounds();
    void LoadSounds(int variant, bool full);
    void Update(float dt);

    // What the sounds follow, read from the bike each frame.
    struct Motion {
        Vector3 position; // the chassis body's
        Vector3 velocity;
        float speed = 0.0f; // |km/h|
        float revs = 0.0f;
        float accelerator = 0.0f;
        float pedal = 0.0f; // the vehicle's, brake - accelerator
        float skidEnergy = 0.0f;
        int gear = 1;
        bool beforeStart = false; // the rider waits on the grid
        bool wheelie = false;
        bool sliding = false;      // the bike's slide (pitch)
        bool vehicleSlide = false; // the vehicle is told a slide runs (skid)
        bool curveSlide = false;
        float slideAmount = 0.0f;
        float slideStrength = 0.0f;
    };
    Motion ReadMotion() const;
    // One update of the voices from the motion (Update once the pause and crash checks
    // let it through).
    void Apply(const Motion& motion, float dt);
    // Volume 0 on every voice of the mode.
    void StopSounds();
    void ReleaseVoices();

    // "bike " + code + suffix for the variant (0..17; others read as 0).
    static std::string EventName(int variant, const char* suffix);
    // The engine curve: 0 below start, up to 1 at p1, 1 to p2, down to 0 at end.
    static float CurveFactor(float load, const EngineSound& sound);
    // min(|speed| / minEngineSpeed, 1); 1 when minEngineSpeed <= 0.
    static float SpeedFactor(float speed, float minEngineSpeed);
    // 1 - |speed| / maxIdleSpeed, not below 0; 0 when maxIdleSpeed <= 0.
    static float IdleVolume(float speed, float maxIdleSpeed);
    // The grid rev value one frame on: back towards 0 by 0.6 / s (proportionally and
    // linearly), then up by accelerator x 3 / s, capped at 1.
    static float GridRev(float rev, float accelerator, float dt);

    Bike* bike = nullptr;
    bool fullSound = false;
    bool started = false;
    bool voicesPlaying = false;
    float smoothedLoad = 0.0f;
    float rev = 0.0f;
    int gear = 0;
    std::string soundCode;

    // Settings.
    float minRpm = 500.0f;
    float maxRpm = 6000.0f;
    float interpolationSpeed1 = 10.0f;
    float interpolation1 = 0.9f;
    float interpolationSpeed2 = 30.0f;
    float interpolation2 = 0.9f;
    EngineSound engine[kEngineVoices];
    float maxIdleSpeed = 30.0f;
    float minEngineSpeed = 10.0f;
    float engineVolumeBase = 0.6f;
    float engineVolumeRpm = 0.2f;
    float engineVolumeThrottle = 0.2f;
    float windMinSpeed = 30.0f;
    float windMaxSpeed = 200.0f;
    float skidMinEnergy = 1.0f;
    float skidMaxEnergy = 30.0f;
    float slidePitchMultiplier = 1.0f;
    float simplePitchFactor = 1.0f;

    // Voices.
    AudioVoiceHandle wind, idle, skid, roll;
    AudioVoiceHandle speed[kEngineVoices];
    AudioVoiceHandle shift;
    AudioVoiceHandle simple;

    // clamp((revs - "Min. RPM") / ("Max. RPM" - "Min. RPM"), 0, 1).
    float EngineLoad(float revs) const;

private:
    void UpdateSimple(const Motion& motion);
    void UpdateFull(const Motion& motion, float dt);
    void UpdateShift(const Motion& motion);
    float SmoothLoad(const Motion& motion);
    int variant = 0;
};

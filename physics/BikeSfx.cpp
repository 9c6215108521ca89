/*
 * Turns a bike's motion into engine, wind, skid and gear-shift sounds. Each update takes a
 * snapshot of the bike and applies it to the voices, which are created on first use and then kept
 * playing while volume, pitch and place change. A human's bike gets the full set, with three
 * engine voices blended by load; other bikes get a single voice whose pitch follows the revs.
 * Pausing or crashing only mutes the voices, so the next normal update brings them back by setting
 * their volumes.
 */
#include "physics/BikeSfx.h"

#include "core/AudioEventNames.h"
#include "core/RwAudio.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeRiders.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kWindEvent = "wind";
constexpr const char* kSkidEvent = "skid";
constexpr const char* kRollSuffix = " roll";
constexpr const char* kIdleSuffix = " idle";
constexpr const char* kSpeedSuffixes[BikeSfx::kEngineVoices] = {" speed 1", " speed 2", " speed 3"};
constexpr const char* kShiftSuffix = " shift";
constexpr const char* kSimpleSuffix = " simple";

constexpr float kWheelieLoad = 0.1f;
constexpr float kGridRevFall = 0.6f;
constexpr float kGridRevRise = 3.0f;
// Before the start the engine voices play at full speed factor and the idle is silent.
constexpr float kGridSpeed = 100000.0f;
constexpr float kThrottleLoad = 0.15f;
constexpr float kRollPitchStart = 0.5f;
constexpr float kRollPitchRange = 2.0f;
constexpr float kSlideSkidBase = 0.4f;
constexpr float kSlideSkidScale = 0.6f;
constexpr float kCurveSlideSkid = 0.75f;
constexpr float kSlideLoadKeep = 0.25f;
constexpr int kCurveSlide = 1;

// Starts muted, so playing the voice makes no sound until an update has worked out its volume.
AudioVoiceHandle NewSilentVoice(const std::string& name) {
    AudioVoiceHandle voice = RwAudio::Instance()->CreateVoiceByName(name.c_str(), false);
    voice->SetVolume(0.0f);
    return voice;
}

// Clears the caller's handle as well, so releasing the same voice again does nothing.
void Release(AudioVoiceHandle& voice) {
    if (voice)
        RwAudio::Instance()->DestroyVoice(voice);
    voice = nullptr;
}

void Place(AudioVoiceHandle& voice, const Vector3& position, const Vector3& velocity) {
    voice->SetPosition(position);
    voice->SetVelocity(velocity);
}

} // namespace

BikeSfx::~BikeSfx() { ReleaseVoices(); }

// The strings are the keys of the stored data, so renaming one cuts its value off from existing
// files. The engine sections are numbered from 1.
void BikeSfx::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Motor Sound", name);
    s.SerializeFloat("Min. RPM", minRpm);
    s.SerializeFloat("Max. RPM", maxRpm);
    s.SerializeFloat("RPM Interpolation Speed1", interpolationSpeed1);
    s.SerializeFloat("RPM Interpolation1", interpolation1);
    s.SerializeFloat("RPM Interpolation Speed2", interpolationSpeed2);
    s.SerializeFloat("RPM Interpolation2", interpolation2);
    for (int i = 0; i < kEngineVoices; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Engine sfx %d", i + 1);
        EngineSound& sound = engine[i];
        s.BeginSection(section, "");
        s.SerializeFloat("Engine pitch start", sound.pitchStart);
        s.SerializeFloat("Engine pitch range", sound.pitchRange);
        s.SerializeFloat("Engine curve start", sound.curveStart);
        s.SerializeFloat("Engine curve p1", sound.curveP1);
        s.SerializeFloat("Engine curve p2", sound.curveP2);
        s.SerializeFloat("Engine curve end", sound.curveEnd);
        s.EndSection();
    }
    s.SerializeFloat("max idle speed", maxIdleSpeed);
    s.SerializeFloat("min engine speed", minEngineSpeed);
    s.SerializeFloat("engine Volume Base", engineVolumeBase);
    s.SerializeFloat("engine Volume Rpm", engineVolumeRpm);
    s.SerializeFloat("engine Volume Throttle", engineVolumeThrottle);
    s.SerializeFloat("Wind Min. Speed", windMinSpeed);
    s.SerializeFloat("Wind Max. Speed", windMaxSpeed);
    s.SerializeFloat("Skid Min. Energy", skidMinEnergy);
    s.SerializeFloat("Skid Max. Energy", skidMaxEnergy);
    s.SerializeFloat("Slide Pitch Multiplier", slidePitchMultiplier);
    s.BeginSection("Simple Sfx", "");
    s.SerializeFloat("simple pitch factor", simplePitchFactor);
    s.EndSection();
    s.EndSection();
}

// [SECTION] rules

std::string BikeSfx::EventName(int variant, const char* suffix) {
    // An unknown variant falls back to the first one, which keeps the table index in range.
    if (variant < 0 || variant >= kBikeVariantCount)
        variant = 0;
    return std::string("bike ") + audio_events::kBikeSoundCodes[size_t(variant)] + suffix;
}

float BikeSfx::CurveFactor(float load, const EngineSound& sound) {
    if (load <= sound.curveP2)
        return Bike::LinearRamp(load, sound.curveStart, sound.curveP1);
    return 1.0f - Bike::LinearRamp(load, sound.curveP2, sound.curveEnd);
}

float BikeSfx::SpeedFactor(float speedKmh, float minSpeed) {
    // Written as a negated test so that NaN, as well as 0 or less, skips the division and gives
    // the full factor.
    if (!(minSpeed > 0.0f))
        return 1.0f;
    return std::min(std::fabs(speedKmh) / minSpeed, 1.0f);
}

// Falls in a straight line to silence: with a maximum of 40, a speed of 10 gives 0.75 and anything
// from 40 up gives 0. Reversing counts like driving forward.
float BikeSfx::IdleVolume(float speedKmh, float maxSpeed) {
    if (!(maxSpeed > 0.0f))
        return 0.0f;
    return std::max(1.0f - std::fabs(speedKmh) / maxSpeed, 0.0f);
}

// The revs first fall towards 0, stopping there instead of crossing it, then the accelerator adds
// to them. From 0.5 with dt 0.1 they fall to 0.5 * 0.94 - 0.06 = 0.41; full accelerator adds 0.3,
// giving 0.71. The result is capped at 1.
float BikeSfx::GridRev(float value, float accelerator, float dt) {
    if (value > 0.0f)
        value = std::max(value * (1.0f - kGridRevFall * dt) - kGridRevFall * dt, 0.0f);
    else
        value = std::min(value * (1.0f + kGridRevFall * dt) + kGridRevFall * dt, 0.0f);
    return std::min(value + accelerator * dt * kGridRevRise, 1.0f);
}

float BikeSfx::EngineLoad(float revs) const { return Bike::LinearRamp(revs, minRpm, maxRpm); }

float BikeSfx::SmoothLoad(const Motion& motion) {
    float r = EngineLoad(motion.revs);
    if (motion.wheelie)
        r = std::min(r + kWheelieLoad, 1.0f);
    // k is the share of the old load that is kept, and it moves from interpolation1 to
    // interpolation2 with speed. With k at 0.9, an old load of 0.5 and a new one of 0.8 give 0.53.
    const float k =
        interpolation1 + (interpolation2 - interpolation1) *
                             Bike::LinearRamp(motion.speed, interpolationSpeed1, interpolationSpeed2);
    smoothedLoad = k * smoothedLoad + (1.0f - k) * r;
    float load = smoothedLoad;
    // Raises only the returned load, so the slide does not build up in smoothedLoad. With a
    // multiplier of 1.4, a slide amount of 0.5 and a load of 0.6, it returns 0.6 * 0.25 + 0.8 *
    // 0.75 = 0.75.
    if (motion.sliding)
        load = load * kSlideLoadKeep +
               std::min((slidePitchMultiplier - 1.0f) * motion.slideAmount + load, 1.0f) *
                   (1.0f - kSlideLoadKeep);
    return load;
}

// [SECTION] voices

void BikeSfx::ReleaseVoices() {
    // Goes through the voices of both sets, whichever was loaded; empty handles are skipped.
    for (AudioVoiceHandle* voice :
         {&wind, &idle, &skid, &roll, &speed[0], &speed[1], &speed[2], &shift, &simple})
        Release(*voice);
    started = false;
    voicesPlaying = false;
}

void BikeSfx::Init() {
    // LoadSounds overwrites the handles, so the old voices have to be destroyed first.
    ReleaseVoices();
    LoadSounds();
}

void BikeSfx::LoadSounds() { LoadSounds(bike ? bike->variant : 0, bike && bike->IsHumanRider()); }

void BikeSfx::LoadSounds(int bikeVariant, bool full) {
    variant = bikeVariant >= 0 && bikeVariant < kBikeVariantCount ? bikeVariant : 0;
    soundCode = audio_events::kBikeSoundCodes[size_t(variant)];
    // Decides which handles are filled, and the update and mute paths follow it. Changing it
    // without loading again would make them use empty handles.
    fullSound = full;
    if (fullSound) {
        wind = NewSilentVoice(kWindEvent);
        skid = NewSilentVoice(kSkidEvent);
        roll = NewSilentVoice(EventName(variant, kRollSuffix));
        idle = NewSilentVoice(EventName(variant, kIdleSuffix));
        for (int i = 0; i < kEngineVoices; ++i)
            speed[i] = NewSilentVoice(EventName(variant, kSpeedSuffixes[i]));
    } else {
        simple = NewSilentVoice(EventName(variant, kSimpleSuffix));
    }
    // The first update in any gear other than 0 therefore counts as a shift and plays its sound.
    gear = 0;
    started = true;
    voicesPlaying = false;
}

// Only mutes: the voices go on playing and voicesPlaying stays true, so no restart is needed
// afterwards.
void BikeSfx::StopSounds() {
    if (fullSound) {
        for (AudioVoiceHandle* voice : {&wind, &skid, &roll, &idle, &speed[0], &speed[1], &speed[2]})
            (*voice)->SetVolume(0.0f);
    } else {
        simple->SetVolume(0.0f);
    }
}

// [SECTION] update

void BikeSfx::Update(float dt) {
    if (!bike)
        return;
    if (Bike::worldPaused || bike->crash.crashState == kCrashed) {
        StopSounds();
        return;
    }
    Apply(ReadMotion(), dt);
}

// Copies everything the sound rules need, so the rest of the update works from one set of values.
// Without a bike the defaults are returned.
BikeSfx::Motion BikeSfx::ReadMotion() const {
    Motion motion;
    if (!bike)
        return motion;
    motion.position = bike->chassis ? bike->chassis->GetPosition() : bike->position;
    motion.velocity = bike->GetLinearVelocity();
    motion.speed = bike->GetSpeed();
    const BikeController* controller = bike->GetController();
    motion.accelerator = controller ? controller->GetAccelerator() : 0.0f;
    motion.pedal = bike->driverInput.pedal;
    motion.beforeStart = bike->rider && bike->rider->GetState() == CHAR_STATE_NONE;
    motion.wheelie = bike->handling.wheelie;
    motion.sliding = bike->handling.sliding;
    motion.curveSlide = bike->handling.slideKind == kCurveSlide;
    motion.slideAmount = bike->handling.slideAmountValue;
    motion.slideStrength = bike->handling.slideStrength;
    motion.gear = bike->vehicleReadings.gear;
    // The vehicle's gear, when there is a vehicle, takes precedence over the last reading.
    if (const Vehicle* vehicle = bike->vehicle.get()) {
        motion.revs = vehicle->engineRPM;
        motion.skidEnergy = vehicle->skidEnergy;
        motion.vehicleSlide = vehicle->inSlide;
        motion.gear = vehicle->gear;
    }
    return motion;
}

void BikeSfx::Apply(const Motion& motion, float dt) {
    if (!started)
        LoadSounds();
    if (fullSound)
        UpdateFull(motion, dt);
    else
        UpdateSimple(motion);
}

void BikeSfx::UpdateSimple(const Motion& motion) {
    if (!voicesPlaying) {
        simple->Play();
        voicesPlaying = true;
    }
    // Set on each update, because the voice is created silent and a pause mutes it again.
    simple->SetVolume(1.0f);
    // With a factor of 0.8, half load plays at pitch 1.4; at no load the pitch is 1.
    simple->SetPitch(EngineLoad(motion.revs) * simplePitchFactor + 1.0f);
    Place(simple, motion.position, motion.velocity);
}

void BikeSfx::UpdateFull(const Motion& motion, float dt) {
    AudioVoiceHandle* voices[] = {&wind, &skid, &roll, &idle, &speed[0], &speed[1], &speed[2]};
    if (!voicesPlaying) {
        for (AudioVoiceHandle* voice : voices)
            (*voice)->Play();
        voicesPlaying = true;
    }
    wind->SetVolume(Bike::LinearRamp(motion.speed, windMinSpeed, windMaxSpeed));
    // In a slide the volume follows the slide's strength, from 0.4 at strength 0 to 1 at strength
    // 1, and a curve slide is a quarter quieter. Otherwise it follows the skid energy.
    if (motion.vehicleSlide) {
        float volume = motion.slideStrength * kSlideSkidScale + kSlideSkidBase;
        if (motion.curveSlide)
            volume *= kCurveSlideSkid;
        skid->SetVolume(volume);
    } else {
        skid->SetVolume(Bike::LinearRamp(motion.skidEnergy, skidMinEnergy, skidMaxEnergy));
    }

    // Called before the start too, although its result is then replaced, so the smoothed load
    // already follows the engine when the race begins.
    float load = SmoothLoad(motion);
    float engineSpeed = motion.speed;
    if (motion.beforeStart) {
        rev = GridRev(rev, motion.accelerator, dt);
        load = rev;
        // Far above any speed limit in the settings, so SpeedFactor gives 1 and IdleVolume gives
        // 0.
        engineSpeed = kGridSpeed;
    } else {
        // Averages the load with a copy raised by the accelerator: 0.6 at full accelerator gives
        // (0.6 + 0.75) / 2 = 0.675. Clearing rev makes the next wait at the start begin from rest.
        load = (load + std::min(motion.accelerator * kThrottleLoad + load, 1.0f)) * 0.5f;
        rev = 0.0f;
    }

    const float f = SpeedFactor(engineSpeed, minEngineSpeed);
    for (int i = 0; i < kEngineVoices; ++i) {
        const EngineSound& sound = engine[i];
        speed[i]->SetPitch(load * sound.pitchRange + sound.pitchStart);
        // Speed, load and pedal add up, then the voice's curve scales the sum. With weights 0.4,
        // 0.3 and 0.3, a full speed factor, half load and full pedal give 0.85; a curve factor of
        // 0.5 leaves 0.425. A negative pedal counts as much as a positive one.
        speed[i]->SetVolume(
            (f * engineVolumeBase + load * engineVolumeRpm + std::fabs(motion.pedal) * engineVolumeThrottle) *
            CurveFactor(load, sound));
    }
    idle->SetVolume(IdleVolume(engineSpeed, maxIdleSpeed));
    roll->SetVolume(1.0f);
    roll->SetPitch(load * kRollPitchRange + kRollPitchStart);
    for (AudioVoiceHandle* voice : voices)
        Place(*voice, motion.position, motion.velocity);
    UpdateShift(motion);
}

// Each gear change creates a new voice and releases the old one first, so two shift sounds never
// overlap.
void BikeSfx::UpdateShift(const Motion& motion) {
    if (motion.gear != gear) {
        Release(shift);
        // Not made silent like the others, since nothing sets its volume later.
        shift = RwAudio::Instance()->CreateVoiceByName(EventName(variant, kShiftSuffix).c_str(), false);
        Place(shift, motion.position, motion.velocity);
        shift->Play();
        gear = motion.gear;
    }
    if (!shift)
        return;
    // Moves with the bike until the sound has ended, then the voice is given back.
    if (shift->IsPlaying())
        Place(shift, motion.position, motion.velocity);
    else
        Release(shift);
}

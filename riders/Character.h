#pragma once
// A rider: the person on a bike, with its state, weapon, stamina and lap counters.
// Stand-in until the riders land: the fields are plain data and the calls that make
// sounds or animations only count themselves, so that bikes and controllers can be
// ridden and tested.
#include "core/MessageListener.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "physics/BikeRiders.h"
#include "riders/RaceProgress.h"

#include <string>

class Character : public Object, public MessageListener, public BikeRider {
public:
    Character() = default;
    ~Character() override;
    const char* GetClassName() const override { return "Character"; }
    intptr_t OnMessage(int messageId, void* data) override;
    // Registers the rider for broadcasts while the message server runs; the destructor
    // unregisters it.
    void StartListening();

    int GetId() const override { return id; }
    CharState GetState() const override { return state; }
    bool IsInactive() const override { return inactive; }
    bool IsHuman() const override { return id < humanPlayers; }
    bool IsRiding() const override {
        return state != CHAR_STATE_CRASHED && state != CHAR_STATE_FALLEN && !inactive;
    }
    bool IsWoosy() const override { return state == CHAR_STATE_WOOSY; }
    bool IsJackVictim() const override { return jackVictim; }
    bool HasClub() const override { return weaponKind >= 0 && weaponKind <= 3; }
    int GetWeaponKind() const override { return weaponKind; }
    bool IsThrownKind(int kind) const override { return kind == 6 || kind == 7; }
    float GetSurvivalTime() const override { return survivalTime; }
    float GetSurvivalExtraBrake() const override { return survivalExtraBrake; }
    float GetStamina() const override { return stamina; }
    void SetStamina(float value) override { stamina = value; }
    float GetHitFadeTimer() const override { return hitFadeTimer; }
    Vector3 GetPosition() const override { return position; }
    void SetFellFromWoosy(bool fell) override { fellFromWoosy = fell; }
    void SetLapCounters(int laps) override {
        lap = laps;
        race.laps = static_cast<float>(laps);
    }
    void InitCheckpoints(float startPosition) override;
    void StartNitro() override { ++nitroStarts; }
    void ContinueNitroAnimation() override { ++nitroContinues; }
    void StopNitro() override { ++nitroStops; }
    void StartScrapeSound(float) override { scraping = true; }
    void StopScrapeSound() override { scraping = false; }
    void PlayVoice(const char* event, float volume) override;
    bool IsOnLeft(const BikeRider* other) const override;
    MessageListener* GetListener() override { return this; }
    Bike* GetBike() const override { return bike; }
    BikeController* GetController() const override { return controller; }

    // The state timers of the frame; of them the crash timer: when it runs out the
    // crashing bike is put away and the rider rides again.
    void UpdateStates(float dt);
    void UpdateHud();

    // Makes this rider the bike's rider.
    void SetBike(Bike* newBike);
    // Takes ownership of the controller (the old one is deleted).
    void SetController(BikeController* newController);

    // The race measure (CharacterRace.cpp): laps from the bike's lap fraction, split
    // points, lap times and the lap shown for a human player.
    void UpdateRaceProgress(float dt);
    // Time attack, at a lap boundary: the medal the lap just completed earned or missed.
    void ShowTimeAttackMedal(int lap, int layout);
    int GetLap() const override { return race.GetLap(); }
    float GetLapTime(int lap) const { return race.GetLapTime(lap); }
    float GetCurrentLapTime() const { return race.GetCurrentLapTime(); }
    float GetRaceTime(int lastLap) const { return race.GetRaceTime(lastLap); }
    float GetBestLapTime() const { return race.GetBestLapTime(); }
    float GetProgress() const { return race.GetProgress(); }
    bool IsFinished() const { return race.finished; }
    void SetFinished(bool finished) { race.finished = finished; }
    // Pops the controller's queued commands; the camera command switches a human
    // player's chase camera, the others wait for the riders.
    void ProcessCommands(float dt);
    // Position and rotation follow the bike.
    void UpdateTransform();
    // Applies a requested change of activity to the rider and its bike.
    void UpdateActiveState() override;
    void RequestInactive(bool inactive) override { requestedInactive = inactive; }

    int id = 0;
    int humanPlayers = 1;
    CharState state = CHAR_STATE_NONE;
    bool listening = false;
    bool inactive = false;
    bool jackVictim = false;
    int weaponKind = kWeaponNone;
    float survivalTime = 0.0f;
    float survivalExtraBrake = 0.3f;
    float stamina = 1.0f;
    float hitFadeTimer = 0.0f;
    Vector3 position;
    Vector3 previousPosition;
    Quaternion rotation;
    bool requestedInactive = false;
    bool fellFromWoosy = false;
    int lap = 0;
    float totalTrackPosition = 0.0f;
    float checkpointStart = -1.0f;
    int team = 0;
    int racePosition = 1;
    float jackTimer = 0.0f;
    int jackSide = 0;
    RaceProgress race;
    Bike* bike = nullptr;
    BikeController* controller = nullptr;

    // Counted calls.
    int nitroStarts = 0;
    int nitroContinues = 0;
    int nitroStops = 0;
    bool scraping = false;
    std::string lastVoice;
    int bikeCrashes = 0;
    int lastCrashSeverity = -1;
    static constexpr float kCrashTime = 2.0f;
    float crashTimer = 0.0f;
    bool crashedAlone = false;
};

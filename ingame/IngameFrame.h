#pragma once
// The rules of the in-game frame that do not need a level: what a race-end choice
// leads to, which parts run under each pause kind, the race-end fade, the boost blur,
// the two-player idle menu and the speed distortion of the player cameras.
#include "core/Vector.h"

#include <vector>

class Camera;
class RwFrameWrapper;

// What the in-game state does with the race-end choice of the win state.
struct RaceEndDecision {
    enum Kind { kNone, kMenu, kRestart };
    Kind kind = kNone;
    // The menu screen for kMenu; null keeps the screen set before.
    const char* nextMenu = nullptr;
};
RaceEndDecision DecideRaceEnd(int choice, int gameMode);

// Pause kinds: 0 the in-game menu, 1 a tutorial message, 2 the start screen (the
// world runs behind it).
inline constexpr int kPauseMenu = 0;
inline constexpr int kPauseTutorial = 1;
inline constexpr int kPauseStartScreen = 2;
// The frame goes on past the menu: not paused, or paused behind the start screen.
inline bool FrameRunsWorld(bool paused, int pauseKind) { return !paused || pauseKind == kPauseStartScreen; }
// Traffic stands still while the start screen (or the fly-by) shows.
inline bool FrameRunsTraffic(bool startScreen) { return !startScreen; }

// The black overlay's alpha of the race-end fade, -1 for none: it darkens during the
// last second before the fade time and clears over the second after it. `startFlyBy`
// is set once the fade time is reached (the fly-by camera takes over).
float RaceEndOverlayAlpha(float raceEndTime, float fadeTime, bool* startFlyBy);
// The sound volume factor of the race-end fade (1 before the race ends).
float RaceEndVolume(float raceEndTime, float fadeTime);

// The motion blur of holding boost for `heldTime` seconds; -1 once 1.7 s have passed.
float BoostMotionBlur(float heldTime, float boostFactor);
inline constexpr float kBoostBlurTime = 1.7f;

// Two players: no input for 1800 s opens the in-game menu; any input resets the time.
inline constexpr float kTwoPlayerIdleLimit = 1800.0f;
bool UpdateTwoPlayerIdle(float& idleTime, bool anyInput, float dt);

// The player cameras' view windows widened with speed and boost around a base taken
// per camera at the first call of each level; Restore puts every base back.
class SpeedDistortion {
public:
    static constexpr int kPlayers = 2;
    struct Input {
        float signedSpeed = 0.0f; // the bike's, km/h
        bool hasBike = false;
        float boostRamp = 0.0f;    // 0 to 1
        float vehicleSpeed = 0.0f; // km/h
        bool boostDown = false;
        float boostHeldTime = 0.0f;
        // A split-screen camera gets its window anew every frame: it is the base then.
        bool baseEveryFrame = false;
    };
    void Apply(int player, Camera* camera, const Input& input);
    // The base view windows back on their cameras; the next level takes new ones.
    void Restore();
    // Forgets the cameras without touching them (they are gone).
    void Forget();

    float amount[kPlayers][2] = {};

private:
    struct Base {
        Camera* camera = nullptr;
        float width = 0.0f, height = 0.0f;
    };
    Base bases[kPlayers];
};

// Slow motion of player 1 in a one-player game: the first 1.6 s of jacking a bike
// (state 5, when the settings ask for it) or being woozy slow the world down.
struct SlowMotion {
    bool active = false;
    float divisor = 1.0f;
    int effectsMode = 0; // 2 jacking, 3 woozy
};
inline constexpr float kSlowMotionJackTime = 1.6f;
inline constexpr float kWoozySlowDown = 2.0f;
SlowMotion ChooseSlowMotion(bool jackingSetting, bool jacking, float jackTime, bool woozy, float worldFactor);

// How far the fly-by position moves along the lap in one frame: 50 m a second before
// the race is over, 20 after it, as a lap fraction.
float GateScrollStep(float trackLength, float frameTime, bool raceOver);

// The checkpoint gates the frame draws (TrackPath::RenderGates): the gang wars, drop
// out and survival ride the track's count of checkpoints, the start line's gate among
// them while the race shows the gates' scores; every other mode draws none.
struct CheckpointGates {
    int count = 0;
    bool includeStart = false;
};
CheckpointGates ChooseCheckpointGates(int gameMode, int trackCheckpoints, bool gatesShowScores);

// The fly-by camera over the track: it swings after the track point p (lateral 0.5 at
// the fly-by position) with heading h. Unset angles (-9999) start at the heading
// and 0; a centre of (0, 0, 0) starts at p.
inline constexpr float kFlyByUnset = -9999.0f;
void StepFlyBy(float& yaw, float& bank, Vector3& centre, const Vector3& p, float heading);
// Over a ramp: while one of `ramps` lies within kFlyByRampReach of the centre, the
// centre rises by kFlyByRampRise a frame (the first such ramp counts once); true when
// it rose.
inline constexpr float kFlyByRampReach = 7.0f;
inline constexpr float kFlyByRampRise = 0.5f;
bool RaiseFlyByOverRamps(Vector3& centre, const std::vector<Vector3>& ramps);
// Bank about z, then yaw about y, then 3 m above the centre.
void ApplyFlyByToFrame(RwFrameWrapper& frame, float yaw, float bank, const Vector3& centre);

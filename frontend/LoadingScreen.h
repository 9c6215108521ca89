#pragma once
// The loading screen with its progress bar of 20 segments. Stand-in until the front
// end lands: it keeps the progress and the busy flag and draws nothing.
#include "core/Singleton.h"

class LoadingScreen : public Singleton<LoadingScreen> {
public:
    static constexpr int kSegments = 20;

    void Begin(float seconds, bool);
    // Draws the first `segments` segments (clamped to 0..20).
    void ShowProgress(int segments, bool);
    void End() { active = false; }
    void SetBusy(bool on) { busy = on; }

    bool active = false;
    bool busy = false;
    float expectedSeconds = 0.0f;
    int progress = 0;
    int highestProgress = 0;
};

#include "frontend/LoadingScreen.h"

#include <algorithm>

void LoadingScreen::Begin(float seconds, bool) {
    active = true;
    expectedSeconds = seconds;
    progress = 0;
    highestProgress = 0;
}

void LoadingScreen::ShowProgress(int segments, bool) {
    progress = std::clamp(segments, 0, kSegments);
    highestProgress = std::max(highestProgress, progress);
}

/*
 * Answers the frame step's polls: GetSpeed rescans the typed text on each call, while IsPaused
 * uses up a pending step, so an extra call loses it.
 */
#include "editor/ControlPanel.h"

#include <cstdio>

EditorControlPanel::EditorControlPanel(std::string positionFile) : position(kTitle, std::move(positionFile)) {}

float EditorControlPanel::GetSpeed() {
    std::string text = speedText.substr(0, kTextLimit);
    float scanned = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &scanned) == 1) {
        speed = scanned;
    }
    return speed;
}

bool EditorControlPanel::IsPaused() {
    if (stepPending) {
        stepPending = false;
        return false;
    }
    return paused;
}

#pragma once
// One bike's pair of skid-mark strips (front and rear wheel). Stand-in until the skid
// marks land: ending the strips only counts and each strip keeps its last point.
#include "core/Vector.h"

class Camera;

class SkidMarks {
public:
    // One point of strip 0 (front) or 1 (rear): where, the width direction, the width
    // and the mark's intensity (0: no mark); the colour is always black.
    void AddPoint(int strip, const Vector3& point, const Vector3& direction, float width, float intensity) {
        if (strip < 0 || strip > 1)
            return;
        last[strip] = {point, direction, width, intensity};
        ++points[strip];
    }
    struct Point {
        Vector3 point, direction;
        float width = 0.0f;
        float intensity = 0.0f;
    };
    Point last[2];
    int points[2] = {0, 0};
    // Ends both strips (the next mark starts a new one).
    void EndStrips() { ++ends; }
    int ends = 0;
    // Draws every bike's strips for the camera; nothing is drawn yet.
    static void RenderAll(Camera*) {}
};

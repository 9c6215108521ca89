#pragma once
// Where a camera shows a world point: its view fractions, (0.5, 0.5) the centre of the
// view, (0, 0) its top left and (1, 1) its bottom right, and its depth along the
// camera's look. The fractions follow the camera's view window and offset and its
// view matrix exactly as the scene's drawing does, so a point the scene draws at a
// pixel projects to that pixel over the camera's size. Only a point in front of the
// camera (depth above 0) has a place on the view; at depth 0 and behind, the
// fractions are left at the centre and the point counts as not shown.
#include "core/Vector.h"

namespace kit::gfx {
class Camera;
}

struct ViewPoint {
    float x = 0.5f, y = 0.5f; // view fractions
    float depth = 0.0f;       // metres along the camera's look (camera space z)
    bool inFront = false;     // depth > 0
};

ViewPoint ProjectToView(const kit::gfx::Camera& camera, const Vector3& world);

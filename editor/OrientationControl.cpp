/*
 * Computes the rotation picture as plain lists of rows, lines and letters, and turns the rotation
 * by pointer moves. Draw works only from its arguments and puts nothing on screen itself, while
 * MouseMove changes the control's own rotation and last position and then runs the callbacks.
 */
#include "editor/OrientationControl.h"

#include <cmath>

namespace {

constexpr int kGradientTop = 64;
constexpr int kLetterShadow[2] = {2, 6};
constexpr int kLetterFace[2] = {4, 8};
constexpr int kAxisThickness = 2;

struct Axis {
    Vector3 direction;
    uint32_t colour;
    char letter;
    // The circle point at angle a before rotation (sin a x r, cos a x r on the other two).
    Vector3 (*circlePoint)(float sine, float cosine);
};

const Axis kAxes[3] = {
    {{1, 0, 0}, OrientationControl::kRed, 'X', [](float s, float c) { return Vector3(0, s, c); }},
    {{0, 1, 0}, OrientationControl::kGreen, 'Y', [](float s, float c) { return Vector3(s, 0, c); }},
    {{0, 0, 1}, OrientationControl::kBlue, 'Z', [](float s, float c) { return Vector3(s, c, 0); }},
};

// The fraction runs from 1 to just under 2, so the result fits a byte: row 50 of 100 gives 1.5 x
// 64 = 96. With a height of zero the loop does not run, so nothing is divided by it.
void AddGradient(OrientationPicture& picture) {
    for (int row = 0; row < picture.height; ++row) {
        const float fraction = static_cast<float>(row) / static_cast<float>(picture.height) + 1.0f;
        picture.gradient.push_back({row, static_cast<uint8_t>(std::floor(fraction * kGradientTop))});
    }
}

void AddCircle(OrientationPicture& picture, const Axis& axis, const Quaternion& rotation, int cx, int cy,
               float radius) {
    auto pointAt = [&](int segment) {
        const float angle = static_cast<float>(segment) * OrientationControl::kSegmentAngle;
        Vector3 p = rotation.Rotate(axis.circlePoint(std::sin(angle) * radius, std::cos(angle) * radius));
        return std::pair<int, int>(static_cast<int>(static_cast<float>(cx) + p.x),
                                   static_cast<int>(static_cast<float>(cy) + p.y));
    };
    // The last chord ends at segment 100, at 100 x 0.06283185 = 6.283185 radians, a full turn,
    // which closes the circle.
    for (int segment = 0; segment < OrientationControl::kCircleSegments; ++segment) {
        auto [x0, y0] = pointAt(segment);
        auto [x1, y1] = pointAt(segment + 1);
        picture.circles.push_back({x0, y0, x1, y1, axis.colour, 1});
    }
}

} // namespace

OrientationPicture OrientationControl::Draw(int width, int height, const Quaternion& rotation) {
    OrientationPicture picture;
    picture.width = width;
    picture.height = height;
    AddGradient(picture);
    const int cx = width / 2, cy = height / 2;
    // The division is done in integers before the cast, so a width of 90 gives a radius of 22.
    const float radius = static_cast<float>(width / 4);
    for (const Axis& axis : kAxes) {
        const Vector3 v = rotation.Rotate(axis.direction);
        // Each coordinate scales with its own side of the area, so in an oblong one the axes
        // stretch while the circles keep a single radius.
        const float endX = static_cast<float>(cx) + static_cast<float>(width) * v.x * kAxisReach;
        const float endY = static_cast<float>(cy) + static_cast<float>(height) * v.y * kAxisReach;
        picture.axes.push_back({cx, cy, static_cast<int>(endX), static_cast<int>(endY), axis.colour, kAxisThickness});
        AddCircle(picture, axis, rotation, cx, cy, radius);
        auto at = [](float end, int back) { return static_cast<int>(end - static_cast<float>(back)); };
        picture.letters.push_back({at(endX, kLetterShadow[0]), at(endY, kLetterShadow[1]), axis.letter, kBlack});
        picture.letters.push_back({at(endX, kLetterFace[0]), at(endY, kLetterFace[1]), axis.letter, kWhite});
    }
    return picture;
}

bool OrientationControl::MouseMove(int x, int y, bool leftHeld) {
    const int dx = x - lastX, dy = y - lastY;
    lastX = x;
    lastY = y;
    if (!leftHeld || (dx == 0 && dy == 0)) {
        return false;
    }
    const Quaternion inverse = rotation.Inverse();
    // One inverse serves both turns, so the second axis does not take the first turn into account.
    // Ten pixels to the right turn by 0.2 radians.
    rotation *= Quaternion::FromAxisAngle(static_cast<float>(dx) * kRadiansPerPixel, inverse.Rotate({0, 1, 0}));
    rotation *= Quaternion::FromAxisAngle(static_cast<float>(-dy) * kRadiansPerPixel, inverse.Rotate({1, 0, 0}));
    // Either callback may be unset, and calling an empty std::function would throw.
    if (echo) {
        echo(rotation);
    }
    if (apply) {
        apply();
    }
    return true;
}

#pragma once
// The rotation picture of the quaternion row: three coloured axes with their great
// circles over a blue gradient, turned by dragging with the left button.
//
// Picture (OrientationPicture): for a width x height area, a gradient of one-pixel rows
// with blue = floor((row / height + 1) x 64) (64 at the top to 127 at the bottom); from
// the centre (integer halves) each axis X red, Y green, Z blue is drawn rotated, its
// end at centre + (width x v.x, height x v.y) x 0.4, 2 pixels wide; its great circle of
// radius width / 4 in 100 segments, 1 pixel wide; its letter in black at (end - (2, 6))
// under white at (end - (4, 8)). Screen x grows right, y down; z is dropped; every
// coordinate is truncated to whole pixels.
//
// Drag (MouseMove with the button held): with the inverse of the rotation taken first,
// the rotation turns dx x kRadiansPerPixel about the inverse's view vertical (0, 1, 0),
// then -dy x kRadiansPerPixel about its view horizontal (1, 0, 0). Every move, held or
// not, records the position, so a first held move after the pointer came from
// elsewhere turns by the whole distance from the last recorded one. A turn then shows
// the rotation in the echo (the row's angle edits) and asks the dialog to apply.
#include "core/Quaternion.h"

#include <cstdint>
#include <functional>
#include <vector>

struct OrientationPicture {
    struct Row {
        int y = 0;
        uint8_t blue = 0;
    };
    struct Line {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uint32_t colour = 0; // 0xAABBGGRR
        int thickness = 1;
    };
    struct Letter {
        int x = 0, y = 0;
        char text = 'X';
        uint32_t colour = 0;
    };
    int width = 0, height = 0;
    std::vector<Row> gradient;
    std::vector<Line> axes;    // X, Y, Z
    std::vector<Line> circles; // 100 segments per axis, X's first
    std::vector<Letter> letters;
};

class OrientationControl {
public:
    static constexpr float kRadiansPerPixel = 0.02f;
    static constexpr float kAxisReach = 0.4f;
    static constexpr int kCircleSegments = 100;
    static constexpr float kSegmentAngle = 0.06283185f;
    static constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
    static constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

    // What a drag turns: the echo shows the rotation, then the dialog applies.
    using Echo = std::function<void(const Quaternion&)>;
    using Apply = std::function<void()>;

    static OrientationPicture Draw(int width, int height, const Quaternion& rotation);

    // The pointer at (x, y) in the control's pixels; true when it turned the rotation.
    bool MouseMove(int x, int y, bool leftHeld);
    void SetEcho(Echo echo) { this->echo = std::move(echo); }
    void SetApply(Apply apply) { this->apply = std::move(apply); }

    Quaternion rotation = kQuaternionIdentity;

private:
    int lastX = 0, lastY = 0;
    Echo echo;
    Apply apply;
};

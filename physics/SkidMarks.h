#pragma once
// Tyre marks on the road. Every bike owns one SkidMarks, the pair of strips its two
// wheels (0 front, 1 rear) lay while they skid; the strips come from one pool of 128
// shared by all bikes, made with the first pair and freed with the last. A strip holds
// up to 64 vertices (32 cross sections); one that is no longer building but has
// vertices is a finished mark that stays on the road until the pool reuses it, the
// oldest first. The in-game state draws every strip once per camera (RenderAll).
//
// A wheel's mark ends when its intensity drops below 0.1, at a full strip (the next
// strip repeats the last cross section, so the mark runs on without a gap) and on
// EndStrips (respawns and resets). With every strip building (64 pairs or more) a
// wheel gets no strip, adds nothing and tries again at its next point; the pool warns
// once. A point whose direction has no horizontal part is skipped.
#include "core/Color.h"
#include "core/Vector.h"
#include "kit/gfx/immediate.h"

class Camera;

class SkidMarks {
public:
    static constexpr int kPoolSize = 128;
    static constexpr int kStripVertices = 64;
    static constexpr float kMinIntensity = 0.1f;
    static constexpr float kDrawDistance = 50.0f;

    struct Strip {
        kit::gfx::Im3DVertex vertices[kStripVertices];
        Vector3 position; // the sphere's centre (the distance cull uses it)
        float radius = 0.0f;
        int count = 0;
        bool building = false;
    };

    SkidMarks();
    ~SkidMarks();
    SkidMarks(const SkidMarks&) = delete;
    SkidMarks& operator=(const SkidMarks&) = delete;

    // One point of wheel 0 or 1: where, the bike's forward direction (the mark runs
    // across it), the width, and the mark's intensity (times the colour's alpha).
    void AddPoint(int wheel, const Vector3& point, const Vector3& direction, float width, float intensity,
                  const Color& colour = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f));
    // Closes the wheel's strip (the next point starts a new one).
    void EndStrip(int wheel);
    void EndStrips();
    // Draws every strip of at least 4 vertices whose sphere is in the camera's view and
    // within 50 m of it.
    static void RenderAll(Camera* camera);

    // The wheel's current strip (-1: none free).
    int GetStripIndex(int wheel) const { return strips[wheel]; }
    // The pool's strip (null without a pool).
    static const Strip* GetStrip(int index);
    static int GetPairCount();
    // The last RenderAll's strips drawn and culled.
    static int GetDrawnCount();
    static int GetCulledCount();
    // The distance rule: drawn when the camera is at most 50 m from the sphere's surface.
    static bool WithinDrawDistance(const Vector3& camera, const Vector3& centre, float radius);

private:
    static int TakeFreeStrip();
    void StartStrip(int wheel);
    void Append(Strip& strip, const Vector3& at, uint32_t colour);

    float startIntensity[2] = {0.0f, 0.0f};
    int strips[2] = {-1, -1};
};

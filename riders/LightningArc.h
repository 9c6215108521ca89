#pragma once
// The stun gun's discharge: a jagged, flickering strip from the gun's tip to its end
// point with a glow at each end. Every rider owns one; the rider's stun gun writes the
// two ends and arms it (SetEnds) in each frame it fires, and the rider's Render draws
// it, which disarms it: an arc not armed again draws nothing.
//
// The strip is drawn in three passes, each a finer or coarser zig-zag of its own:
// pass p splits the line into segments of 0.08 + 0.1 (p - 1) m (at most 50) and moves
// the inner points by up to 0.1 p on each axis, new in every frame, so it flickers.
// Its texture is "<PP>\HUD\Textures\blitz.tga", the glows' the bike lights'
// "<PP>\bikes\lights\<TP>\front.tga"; a texture that is not there is logged once and
// the strip draws untextured (a glow without its texture draws nothing).
#include "core/Vector.h"

class Billboard;
class Texture;

class LightningArc {
public:
    static constexpr int kPasses = 3;
    static constexpr int kMaxSegments = 50;
    static constexpr int kMaxVertices = 2 * kMaxSegments + 2;
    static constexpr const char* kStripTexture = "<PP>\\HUD\\Textures\\blitz.tga";
    static constexpr const char* kGlowTexture = "<PP>\\bikes\\lights\\<TP>\\front.tga";

    // Ends at the origin, not armed; the textures looked up, the two glows made.
    LightningArc();
    // Releases the glows.
    ~LightningArc();
    LightningArc(const LightningArc&) = delete;
    LightningArc& operator=(const LightningArc&) = delete;

    // The glows to the two ends at full size (the end's only with `showEndGlow`, when
    // the discharge reaches a target), and the arc armed for the next Render.
    void SetEnds(float dt, bool showEndGlow);
    // The three strips and the glows when armed; disarms.
    void Render();
    // Deletes the glows; a second call does nothing.
    void Release();
    bool IsArmed() const { return armed; }

    // One pass's strip from `from` to `to`, half `halfWidth` high: the vertices in
    // strip order (two per point, above and below) into `out`, their count returned
    // (0: the line is shorter than the pass's segment). `jitter` gives numbers in
    // [-1, 1].
    static int BuildStrip(int pass, const Vector3& from, const Vector3& to, float halfWidth,
                          float (*jitter)(), Vector3 out[kMaxVertices]);
    // The strip's texture coordinates: vertex i at (i / 101, i mod 2).
    static void StripTextureCoordinates(float uv[2 * kMaxVertices]);

    Vector3 start;
    Vector3 end;

private:
    bool armed = false;
    Billboard* glows[2] = {};
    Texture* stripTexture = nullptr;
};

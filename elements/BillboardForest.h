#pragma once
// Many camera-facing sprites (far trees, lamps) at the triangle centres of a position
// model, drawn by the stretch of the lap ahead of the camera. Settings (section
// "BillboardForest", after the element's block):
//   "position clump"   the position model (".dff"); read with no textures and frozen
//   "texture", "texture alpha"   the sprite (no quads without it)
//   "min size", "max size"       each quad's size (centre to corner) lies between them,
//                                fixed by its centre (SizeAt)
//   "only y axis" (upright), "write z", "alpha clip" 0-255 (0: no alpha test),
//   "Blend Src", "Blend Dest" (index form, ClumpElement.h), "align" (0 Bottom: the
//   quad stands on its spot, 1 Center, 2 Top: it hangs from it), "Color",
//   "project on collision geometry" (each spot dropped onto the track's surface within
//   2 m), "isBlinking", "blinkStartDelay", "blinkOnTime", "blinkOffTime" (seconds),
//   "disableMipMapping", "disableVisibilityCheck" (every quad at full alpha),
//   "enable fog".
// The quads are kept sorted by lap fraction (stable), keyed against the level's track
// when it is first drawn with one. Drawing: one-player games only, with the camera at
// WorldPVS's camera track position (on the lap WorldPVS knows, else the keyed track's:
// track_window::LapLength); the window runs
// from kWindowBehind metres behind the camera to kWindowLength metres on (wrapping
// round the start line), found by two lower-bound searches; over the last fifth of it
// each quad fades out by its lap distance ahead of the camera, to nothing at its end. Quads are built each
// frame, turned to the camera, and drawn in batches of at most kMaxBatchQuads with the
// target's alpha left untouched (colour-write mask red, green, blue).
// Blink: every quad's timer starts at minus the start delay (a negative delay gives
// each quad a random start within its magnitude) at every settings pass, advances
// while "isBlinking" is set and is brought back into [0, on + off) by the remainder
// once it reaches a period; a blinking quad is dark while its timer is past the on
// time. A parented forest stands where its parent's placement carries the spots.
#include "core/Color.h"
#include "elements/GameElement.h"
#include "elements/TrackWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {
class Atomic;
}
class Clump;
class Texture;
class TrackView;

class BillboardForest : public GameElement {
public:
    static constexpr float kWindowBehind = 10.0f;  // metres behind the camera
    static constexpr float kWindowLength = 200.0f; // metres from the window's start
    static constexpr float kFadeStart = 0.8f;      // of the window, ahead of the camera
    static constexpr float kFadeLength = 0.2f;     // of the window
    static constexpr int kMaxBatchQuads = 16384;   // four vertices each, 16-bit indices
    static constexpr int kLoadFlags = 6;
    static constexpr float kProjectionReach = 2.0f; // metres above and below a spot

    enum Align { kAlignBottom = 0, kAlignCenter = 1, kAlignTop = 2 };

    struct Quad {
        Vector3 centre;
        float size = 1.0f;
        float trackPosition = 0.0f; // lap fraction in [0, 1)
        float blinkTimer = 0.0f;
    };

    // The quads one frame draws: a stretch of the sorted list and its fade.
    struct Window {
        track_window::Stretch stretch;
        float camera = 0.0f;          // lap fraction
        float fadeStart = 0.0f;       // lap fractions ahead of the camera (from the window's start)
        float fadeLength = 99999.99f; // lap fractions; the fade is nil with no check
        bool everything = false;      // every quad, from the first
    };

    BillboardForest();
    ~BillboardForest() override;
    const char* GetClassName() const override { return "BillboardForest"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float dt) override;

    // A size between the two fixed by the centre's coordinates: k = (int)(|x + y + z|
    // x 10000) mod 10000, min + (max - min) x k / 10000.
    static float SizeAt(const Vector3& centre, float minSize, float maxSize);
    // The spot raised or lowered for the alignment and the size.
    static Vector3 Aligned(const Vector3& centre, float size, int align);
    // One quad per triangle centre of the atomics' geometries (first morph target),
    // sized and aligned, keyed on `track` (0 without one) and sorted.
    static std::vector<Quad> QuadsOf(const std::vector<kit::gfx::Atomic*>& atomics, float minSize, float maxSize,
                                     int align, bool project, const TrackView* track);
    static void KeyQuads(std::vector<Quad>& quads, const TrackView* track);
    // The window with the camera at lap fraction `camera` on a lap of `trackLength`
    // metres (none known: every quad, unfaded).
    static Window WindowAt(const std::vector<Quad>& quads, float camera, float trackLength, bool noVisibilityCheck);
    // The quad's alpha factor in the window: 1 up to the fade start, 0 at the window's
    // end, by its lap distance ahead of the camera (wrapped into [-0.5, 0.5)).
    static float FadeOf(const Quad& quad, const Window& window);
    // The timer after `dt` more seconds (the remainder of one period once past it; never
    // reduced with a period of 0).
    static float AdvanceBlink(float timer, float dt, float onTime, float offTime);

    // The window of this frame's camera, and its quads turned to the current camera and
    // built into the immediate cache in batches, drawn (Render does it under its render
    // states) or with `draw` false emptied unseen (the work alone, for the benchmarks);
    // the number built.
    Window CurrentWindow() const;
    int BuildWindow(const Window& window, bool draw);

    const std::vector<Quad>& GetQuads() const { return quads; }
    // Quads placed by hand (sorted here), keyed for `track`.
    void SetQuads(std::vector<Quad> list, const TrackView* track);
    // The quads this frame drew, in batches.
    int GetDrawnQuads() const { return drawnQuads; }
    int GetDrawnBatches() const { return drawnBatches; }
    void SetTexture(Texture* newTexture) { texture = newTexture; }

    std::string positionClumpFile, textureFile, textureAlphaFile;
    float minSize = 1.0f, maxSize = 1.0f;
    bool onlyYAxis = true;
    bool writeZ = true;
    int alphaClip = 128;
    int blendSource;
    int blendDestination;
    int align = kAlignBottom;
    Color colour = Color::FromRGBA(1, 1, 1, 1);
    bool projectOnCollision = false;
    bool isBlinking = false;
    float blinkStartDelay = 0.0f;
    float blinkOnTime = 1.0f;
    float blinkOffTime = 0.0f;
    bool disableMipMapping = false;
    bool disableVisibilityCheck = false;
    bool enableFog = true;

private:
    void BuildQuads();
    void SeedBlink();
    void KeyForCurrentTrack();
    // A batch built: drawn, or with `draw` false emptied unseen.
    void EndBatch(int quadCount, bool draw);

    std::unique_ptr<Clump> positionClump;
    std::vector<Quad> quads;
    Texture* texture = nullptr; // the texture manager's
    const TrackView* keyedFor = nullptr;
    int drawnQuads = 0;
    int drawnBatches = 0;
};

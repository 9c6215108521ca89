// The game's videos under "<PP>\Videos\" and the lettered pictures of the start-up, the
// loading screen and the credits. Every frame is drawn in software (no GL at build time):
// flat-shaded triangles for the fly-over of the first circuit, lettering from the DejaVu
// fonts through FreeType; the sound is synthesised. Written through kit::video at 640 x
// 360 and 25 frames a second, the same bytes on every run.
//
// Videos: "logo1.avi" (our name plate), "logo2.avi" (the libraries' plate),
// "soundlogo.avi" (a synth swell with its waveform), "intro.avi" (the fly-over low over
// the road, then the title), "attract_mode.avi" (the fly-over higher up, "Press Enter").
// Pictures: "<PP>\Menu\<TP>\generic_english.tga" (the loading background: circuit art and
// title), "loading_bar.tga" (one bar segment), "startup.tga" (the first start's picture),
// and the credits' six logo plates "<PP>\Menu\Screens\Textures\logo_0.tga" to "logo_5".
#include "tools/content/Circuits.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/content/Synth.h"

#include "kit/video/video.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace content {
namespace {

// The lettering in the clips is placed by hand in pixels of this size (baselines such as 200, 250
// and 320), so another size needs those moved too.
constexpr int kVideoWidth = 640, kVideoHeight = 360;
// WriteClip gives each picture kWaveRate / kFramesPerSecond samples in whole numbers, so the rate
// has to divide evenly or the sound drifts away from the picture.
constexpr int kFramesPerSecond = 25;
constexpr const char* kVideoFolder = "/Videos/";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kGameTitle = "VOSTEK";
constexpr int kFlyoverCircuit = 1;
constexpr int kTextWidth = kVideoWidth - 64; // the widest line of a plate

struct Rgb {
    float r, g, b; // 0..1
};
// `t` is not clamped: 0 gives `a`, 1 gives `b`, and callers keep it within that range.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

constexpr Rgb kNight{0.02f, 0.03f, 0.06f};
constexpr Rgb kSkyTop{0.16f, 0.30f, 0.58f}, kSkyHorizon{0.78f, 0.72f, 0.62f};
constexpr Rgb kGrassNear{0.20f, 0.42f, 0.14f}, kGrassFar{0.42f, 0.52f, 0.34f};
constexpr Rgb kAsphalt{0.26f, 0.26f, 0.28f}, kKerbRed{0.78f, 0.12f, 0.10f}, kKerbWhite{0.92f, 0.92f, 0.90f};
constexpr Rgb kLine{0.95f, 0.93f, 0.80f};
constexpr Rgb kTitleInk{1.0f, 0.80f, 0.22f}, kPlainInk{0.92f, 0.93f, 0.96f}, kQuietInk{0.60f, 0.64f, 0.72f};

// RGBA rows from the top, always opaque.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgba;

    // Filling with 255 sets the alpha once and for all: Put, Set and Fade touch the three colour
    // bytes and leave the fourth alone. A new canvas is therefore white until it is painted.
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 255) {}

    // Blends the colour over what is there, by `coverage`, and drops pixels outside the picture,
    // so glyphs may hang over an edge. Half coverage of white over black gives 0.5 * 255 = 127.5,
    // rounded to 128.
    void Put(int x, int y, Rgb c, float coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f) {
            return;
        }
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const float channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float old = float(p[i]) / 255.0f;
            p[i] = uint8_t(std::lround(std::clamp(old + (channels[i] - old) * coverage, 0.0f, 1.0f) * 255.0f));
        }
    }
    // x1 and y1 are exclusive, and the rectangle is clipped to the picture; an empty or reversed
    // one draws nothing. Full coverage takes the short way through Set with the colour converted
    // once, anything less is blended pixel by pixel, and zero leaves the picture as it was.
    void Fill(int x0, int y0, int x1, int y1, Rgb c, float coverage = 1.0f) {
        const std::array<uint8_t, 3> opaque = Bytes(c);
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                if (coverage >= 1.0f) {
                    Set(x, y, opaque);
                } else {
                    Put(x, y, c, coverage);
                }
            }
        }
    }
    static std::array<uint8_t, 3> Bytes(Rgb c) {
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return {byte(c.r), byte(c.g), byte(c.b)};
    }
    // There is no bounds check here: Fill and Triangle clip their loops to the picture before they
    // call it.
    void Set(int x, int y, const std::array<uint8_t, 3>& c) {
        std::copy(c.begin(), c.end(), rgba.begin() + ptrdiff_t((size_t(y) * size_t(width) + size_t(x)) * 4));
    }
    // Top to bottom from `top` to `bottom` over the rows y0..y1.
    void Gradient(int y0, int y1, Rgb top, Rgb bottom) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            // Dividing by one less than the row count makes the last row exactly `bottom`: over
            // rows 0 to 359 it is 359 / 359 = 1. A single row would divide by zero, so it takes
            // `top`. The unclipped y0 is used, so a range that starts above the picture keeps its
            // slope.
            const float t = y1 > y0 + 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.0f;
            Fill(0, y, width, y + 1, Mix(top, bottom, t));
        }
    }
    // The whole picture faded towards black (0 black, 1 as drawn).
    void Fade(float amount) {
        // The factor is held in 256ths so that each byte needs just a multiply and a shift: 0.5
        // becomes 128, and a byte of 200 becomes 200 * 128 >> 8 = 100. At 256 nothing would
        // change, hence the early return.
        const unsigned k = unsigned(std::lround(std::clamp(amount, 0.0f, 1.0f) * 256.0f));
        if (k >= 256) {
            return;
        }
        for (size_t i = 0; i < rgba.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                rgba[i + c] = uint8_t((rgba[i + c] * k) >> 8);
            }
        }
    }
    // A flat triangle (screen pixels), covered where the pixel centre lies inside.
    void Triangle(const float a[2], const float b[2], const float c[2], Rgb colour) {
        // Twice the signed area. Its sign tells the winding, which is used below to accept corners
        // in either order; a triangle seen edge on has next to no area and is skipped.
        const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (std::fabs(area) < 1e-6f) {
            return;
        }
        const int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]}))));
        // The box around the corners is cut to the picture with both ends inclusive, which is what
        // lets the loop below call Set directly.
        const int x1 = std::min(width - 1, int(std::ceil(std::max({a[0], b[0], c[0]}))));
        const int y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]}))));
        const int y1 = std::min(height - 1, int(std::ceil(std::max({a[1], b[1], c[1]}))));
        const float sign = area > 0 ? 1.0f : -1.0f;
        auto edge = [sign](const float p[2], const float q[2], float x, float y) {
            return sign * ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]));
        };
        const std::array<uint8_t, 3> bytes = Bytes(colour);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // A centre exactly on an edge counts as inside, so the two halves of a quad leave
                // no gap along their shared diagonal. Painting such a pixel twice does no harm, as
                // the colour is opaque.
                if (edge(a, b, px, py) >= 0 && edge(b, c, px, py) >= 0 && edge(c, a, px, py) >= 0) {
                    Set(x, y, bytes);
                }
            }
        }
    }
};

// [SECTION] Lettering

class Lettering {
public:
    // Has to succeed before Draw is called, since Draw and Width use the face without checking it.
    // If the library starts but the font cannot be read, the destructor still releases the
    // library.
    bool Open() {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kBoldFont, 0, &face) != 0) {
            std::fprintf(stderr, "vostek-content: cannot read the font %s\n", kBoldFont);
            return false;
        }
        return true;
    }
    // The face goes first: FT_Done_FreeType also destroys the faces that belong to the library, so
    // the other order would release the face twice.
    ~Lettering() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }

    // The text centred on `centreX` with its baseline at `baseline`, `pixels` high, shrunk
    // to fit `maxWidth` when one is given.
    void Draw(Canvas& canvas, const std::string& text, int pixels, int centreX, int baseline, Rgb ink,
              float opacity = 1.0f, int maxWidth = 0) {
        // Shrinks a pixel at a time, measuring again at each size, until the text fits or reaches
        // kSmallestSize; at that size it is drawn even if it is still too wide. A `maxWidth` of 0
        // means no limit.
        int size = pixels;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        while (maxWidth > 0 && size > kSmallestSize && Width(text) > maxWidth) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(--size));
        }
        int pen = centreX - Width(text) / 2;
        // Each byte is taken as a character code of its own, so the text has to be ASCII: a letter
        // that takes several bytes in UTF-8 would come out as several glyphs.
        for (unsigned char c : text) {
            // A character that fails to load is left out and takes no room. Width does the same,
            // so the line stays centred.
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (int y = 0; y < int(bitmap.rows); ++y) {
                for (int x = 0; x < int(bitmap.width); ++x) {
                    // FreeType's rows are `pitch` bytes apart, which may be more than the glyph's
                    // width. FT_LOAD_RENDER gives one byte of coverage per pixel, 0 to 255.
                    const uint8_t coverage = bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + size_t(x)];
                    // `bitmap_top` counts upwards from the baseline while the canvas counts rows
                    // downwards, hence the minus.
                    canvas.Put(pen + slot->bitmap_left + x, baseline - slot->bitmap_top + y, ink,
                               opacity * float(coverage) / 255.0f);
                }
            }
            // Advances are in 64ths of a pixel, so the shift gives whole pixels: 1344 >> 6 = 21.
            pen += int(slot->advance.x >> 6);
        }
    }

private:
    static constexpr int kSmallestSize = 8;

    // Measures at the size set last, so FT_Set_Pixel_Sizes has to come first. It adds up the same
    // whole-pixel advances as Draw, and it reuses the face's one glyph slot, so a glyph loaded
    // earlier is gone afterwards.
    int Width(const std::string& text) {
        int pen = 0;
        for (unsigned char c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) {
                pen += int(face->glyph->advance.x >> 6);
            }
        }
        return pen;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// [SECTION] The fly-over

struct Camera {
    // `forward`, `right` and `up` are unit vectors at right angles to each other; DrawFlyover
    // projects by dot products with them and depends on that. `focal` is in pixels.
    Vector3 eye, forward, right, up;
    float focal;
};

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of no length gives +z instead of a division by zero.
Vector3 Normal(const Vector3& a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 0 ? Vector3{a.x / length, a.y / length, a.z / length} : Vector3{0, 0, 1};
}

// The camera `height` metres over the road at lap metre s, looking `ahead` metres on.
Camera CameraOver(const TrackLayout& layout, float s, float height, float ahead, int width) {
    Camera camera;
    const Vector3 centre = layout.CentreAt(s);
    const Vector3 target = layout.CentreAt(s + ahead);
    // The eye is raised but the target stays on the road, so the view tilts down: on a flat
    // straight, 5 m up and looking 60 m ahead, it falls 5 in 60.
    camera.eye = {centre.x, centre.y + height, centre.z};
    camera.forward = Normal(Sub(target, camera.eye));
    // Crossing with the world's up keeps the picture level, without roll. Facing -z this gives +x
    // as the right. `up` below needs no normalising, being the cross of two unit vectors at right
    // angles.
    camera.right = Normal(Cross(camera.forward, Vector3{0, 1, 0}));
    camera.up = Cross(camera.right, camera.forward);
    // Tied to the width, so the wide still and the video frames show the same angle from side to
    // side: 2 * atan(0.5 / 0.8), about 64 degrees.
    camera.focal = float(width) * 0.8f;
    return camera;
}

// One quad of the road's surface, its depth for the painter's order.
struct Quad {
    // In order round the quad, because DrawFlyover splits it along the diagonal from corner 0 to
    // corner 2.
    Vector3 corners[4];
    Rgb colour;
    float depth;
};

constexpr float kSegmentMetres = 4.0f;
// A quad with any corner nearer than this is left out whole, not cut, which also keeps the
// projection from dividing by zero or by a depth behind the eye.
constexpr float kNearClip = 0.5f;
// Here the fog reaches the full colour of the far grass, so a quad that passes this distance
// vanishes without a visible jump.
constexpr float kFogMetres = 900.0f;
constexpr float kKerbWidth = 1.2f;
// Measured from the centre line to each side, so a dash is 0.5 m across.
constexpr float kLineWidth = 0.25f;
constexpr int kKerbSegments = 1; // kerb colour changes every segment

// `inner` and `outer` are lateral offsets in metres from the centre line, and both ends of the
// segment use the same pair.
void AddStrip(std::vector<Quad>& quads, const TrackLayout& layout, float s, float inner, float outer, Rgb colour) {
    const float next = s + kSegmentMetres;
    quads.push_back({{layout.At(s, inner), layout.At(s, outer), layout.At(next, outer), layout.At(next, inner)},
                     colour,
                     0.0f});
}

// The road of the whole lap as quads: asphalt, kerbs both sides, the centre's dashes.
std::vector<Quad> RoadQuads(const TrackLayout& layout) {
    std::vector<Quad> quads;
    int segment = 0;
    for (float s = 0; s < layout.length; s += kSegmentMetres, ++segment) {
        const float half = layout.HalfWidthAt(s);
        AddStrip(quads, layout, s, -half, half, kAsphalt);
        const Rgb kerb = (segment / kKerbSegments) % 2 ? kKerbRed : kKerbWhite;
        AddStrip(quads, layout, s, half, half + kKerbWidth, kerb);
        AddStrip(quads, layout, s, -half - kKerbWidth, -half, kerb);
        // One segment in three: a dash of 4 m, then a gap of 8 m. It is added after its segment's
        // asphalt, an order the sort in DrawFlyover keeps when the depths are equal.
        if (segment % 3 == 0) {
            AddStrip(quads, layout, s, -kLineWidth, kLineWidth, kLine);
        }
    }
    return quads;
}

// The sky, the grass, then the road far to near, fogged towards the horizon.
void DrawFlyover(Canvas& canvas, const std::vector<Quad>& road, const Camera& camera) {
    // `forward` has length 1, so its y is the sine of the pitch, and sine over cosine times the
    // focal length is the horizon's distance from the middle. At 640 x 360 (focal 512) a y of -0.1
    // moves it up 51.5 pixels, to row 128. The 1e-4 keeps the root above zero for a view straight
    // up or down.
    const float pitch = camera.forward.y; // below 0 when looking down
    const float horizonY = float(canvas.height) * 0.5f + pitch / std::sqrt(std::max(1e-4f, 1 - pitch * pitch)) *
                                                             camera.focal;
    // With the horizon out of view this lands on 0 or the height, and one of the two gradients
    // simply has no rows.
    const int horizon = std::clamp(int(horizonY), 0, canvas.height);
    canvas.Gradient(0, horizon, kSkyTop, kSkyHorizon);
    canvas.Gradient(horizon, canvas.height, kGrassFar, kGrassNear);

    struct Drawn {
        float points[4][2];
        Rgb colour;
        float depth;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(road.size() / 4);
    for (const Quad& quad : road) {
        Drawn d;
        bool visible = true;
        float farthest = 0;
        for (int i = 0; i < 4 && visible; ++i) {
            const Vector3 v = Sub(quad.corners[i], camera.eye);
            const float z = Dot(v, camera.forward);
            if (z < kNearClip || z > kFogMetres) {
                visible = false;
                break;
            }
            d.points[i][0] = float(canvas.width) * 0.5f + Dot(v, camera.right) / z * camera.focal;
            // Minus, because `up` points up and rows count down.
            d.points[i][1] = float(canvas.height) * 0.5f - Dot(v, camera.up) / z * camera.focal;
            farthest = std::max(farthest, z);
        }
        if (!visible) {
            continue;
        }
        // There is no depth buffer: the farthest corner stands for the whole quad in the sort.
        d.depth = farthest;
        // The power below 1 thickens the fog early: at 100 m the mix is (100 / 900)^0.7, about
        // 0.21, where a linear one would give 0.11. At 900 m it is 1.
        d.colour = Mix(quad.colour, kGrassFar, std::pow(farthest / kFogMetres, 0.7f));
        drawn.push_back(d);
    }
    // Far to near, so that nearer quads cover farther ones. The sort has to be stable: on equal
    // depth the order of RoadQuads decides, which paints the centre dash over the asphalt and not
    // under it.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.depth > b.depth; });
    for (const Drawn& d : drawn) {
        canvas.Triangle(d.points[0], d.points[1], d.points[2], d.colour);
        canvas.Triangle(d.points[0], d.points[2], d.points[3], d.colour);
    }
}

// [SECTION] The videos

struct Clip {
    const char* name;
    float seconds;
    // Draws the picture for a time in seconds from the clip's start. It is handed a fresh canvas
    // every time, so it has to paint the whole of it and cannot build on the frame before.
    std::function<void(Canvas&, float)> frame;
    std::vector<float> sound; // at kWaveRate
};

// 0 at the ends, 1 between, ramping over `ramp` seconds.
float FadeInOut(float t, float seconds, float ramp) {
    // With 3 s and a ramp of 0.6 s it is 0.5 at 0.3 s and again at 2.7 s. At time 0 it is 0, so a
    // clip faded with it opens on black.
    return std::clamp(std::min(t, seconds - t) / ramp, 0.0f, 1.0f);
}

std::vector<float> Swell(float seconds) {
    const int count = int(seconds * float(kWaveRate));
    std::vector<float> samples(static_cast<size_t>(count));
    constexpr float kChord[] = {110.0f, 164.8f, 220.0f, 277.2f, 329.6f};
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / float(kWaveRate);
        // Half a sine wave over the whole length, times a rise over the first half second: the
        // sound starts from silence and sinks back to it, without a click at either end.
        const float envelope = std::sin(float(M_PI) * std::min(1.0f, t / seconds)) * std::min(1.0f, t * 2.0f);
        float value = 0;
        for (size_t n = 0; n < std::size(kChord); ++n) {
            // Each tone above the first wavers slowly in pitch, the higher ones more: the fifth by
            // up to 0.8 percent, while the first stays steady.
            const float detune = 1.0f + 0.002f * float(n) * std::sin(t * 3.0f);
            value += std::sin(2.0f * float(M_PI) * kChord[n] * detune * t) / float(n + 1);
        }
        // The tones weigh 1, 1/2, 1/3, 1/4 and 1/5, at most 2.283 together, so the factor 0.35
        // keeps every sample below 0.8.
        samples[size_t(i)] = 0.35f * envelope * value;
    }
    return samples;
}

// The drawing functions hold references to `letters`, `layout` and `road`, so all three must
// outlive the returned clips. What is local here, `cx` and `swell`, is captured by value for the
// same reason.
std::vector<Clip> Clips(Lettering& letters, const TrackLayout& layout, const std::vector<Quad>& road) {
    constexpr float kLogoSeconds = 3.0f, kIntroSeconds = 12.0f, kAttractSeconds = 20.0f;
    constexpr float kTitleFrom = 8.5f;
    const int cx = kVideoWidth / 2;
    std::vector<Clip> clips;
    clips.push_back({"logo1.avi", kLogoSeconds,
                     [&letters, cx](Canvas& c, float t) {
                         c.Gradient(0, c.height, kNight, Scale(kSkyTop, 0.35f));
                         letters.Draw(c, kGameTitle, 96, cx, 200, kTitleInk);
                         letters.Draw(c, "A motorbike combat racing game for Linux", 22, cx, 250, kPlainInk);
                         c.Fade(FadeInOut(t, kLogoSeconds, 0.6f));
                     },
                     Swell(kLogoSeconds)});
    // This clip is silent, but it still carries samples of zero for its full length, so its sound
    // track is as long as its picture.
    clips.push_back({"logo2.avi", kLogoSeconds,
                     [&letters, cx](Canvas& c, float t) {
                         c.Gradient(0, c.height, kNight, Scale(kGrassNear, 0.4f));
                         letters.Draw(c, "Built on the Vostek kits", 30, cx, 110, kPlainInk);
                         letters.Draw(c, "Graphics   Physics   Sound", 34, cx, 180, kTitleInk, 1.0f, kTextWidth);
                         letters.Draw(c, "Video   Input   Editor", 34, cx, 230, kTitleInk, 1.0f,
                                      kTextWidth);
                         letters.Draw(c, "Made by the Vostek project", 20, cx, 300, kQuietInk);
                         c.Fade(FadeInOut(t, kLogoSeconds, 0.6f));
                     },
                     std::vector<float>(size_t(kLogoSeconds * kWaveRate), 0.0f)});
    std::vector<float> swell = Swell(kLogoSeconds);
    clips.push_back({"soundlogo.avi", kLogoSeconds,
                     [&letters, cx, swell](Canvas& c, float t) {
                         c.Gradient(0, c.height, kNight, kNight);
                         // The sound of the frame's 40 ms as a trace across the picture.
                         const int first = int(t * float(kWaveRate));
                         const int window = kWaveRate / kFramesPerSecond;
                         int last = c.height / 2;
                         for (int x = 0; x < c.width; ++x) {
                             // Spreads the frame's samples over the picture's columns; the clamp
                             // holds the last sample if the window runs past the end of the sound.
                             const size_t at = size_t(std::clamp(first + x * window / c.width, 0,
                                                                 int(swell.size()) - 1));
                             // Samples stay below 0.8, so the trace swings at most 0.8 * 0.6 *
                             // 360, about 173 pixels, and keeps within the 180 on either side of
                             // the middle.
                             const int y = c.height / 2 - int(swell[at] * float(c.height) * 0.6f);
                             // Each column is filled from the previous height to this one, which
                             // keeps the trace joined where it is steep.
                             c.Fill(x, std::min(y, last) - 2, x + 1, std::max(y, last) + 2, kTitleInk);
                             last = y;
                         }
                         letters.Draw(c, "VOSTEK SOUND", 28, cx, 320, kPlainInk, FadeInOut(t, kLogoSeconds, 0.5f));
                     },
                     swell});
    clips.push_back({"intro.avi", kIntroSeconds,
                     [&letters, &layout, &road, cx](Canvas& c, float t) {
                         constexpr float kSpeed = 45.0f; // metres a second
                         // Over its 12 s the camera goes from lap metre 20 to 560 and climbs from
                         // 5 m to 14.6 m.
                         DrawFlyover(c, road, CameraOver(layout, 20.0f + t * kSpeed, 5.0f + t * 0.8f, 60.0f, c.width));
                         // 0 until 8.5 s, 0.5 at 9.25 s and 1 from 10 s on. The same value brings
                         // in the dark veil below, so the lettering gains contrast as it appears.
                         const float title = std::clamp((t - kTitleFrom) / 1.5f, 0.0f, 1.0f);
                         c.Fill(0, 0, c.width, c.height, kNight, title * 0.55f);
                         letters.Draw(c, kGameTitle, 110, cx, 200, kTitleInk, title);
                         letters.Draw(c, "Ride. Fight. Win.", 26, cx, 250, kPlainInk, title);
                         // Comes last so that the title goes dark together with the picture.
                         c.Fade(FadeInOut(t, kIntroSeconds, 0.8f));
                     },
                     Song(1, kIntroSeconds, kWaveRate)});
    clips.push_back({"attract_mode.avi", kAttractSeconds,
                     [&letters, &layout, &road, cx](Canvas& c, float t) {
                         constexpr float kSpeed = 30.0f;
                         DrawFlyover(c, road, CameraOver(layout, 400.0f + t * kSpeed, 40.0f, 120.0f, c.width));
                         letters.Draw(c, kGameTitle, 56, cx, 70, kTitleInk);
                         // Shown for 0.6 s of each second and hidden for 0.4 s.
                         const bool blinkOn = std::fmod(t, 1.0f) < 0.6f;
                         if (blinkOn) {
                             letters.Draw(c, "Press Enter", 30, cx, 330, kPlainInk);
                         }
                         c.Fade(FadeInOut(t, kAttractSeconds, 0.8f));
                     },
                     Song(2, kAttractSeconds, kWaveRate)});
    return clips;
}

// The first failing step clears `ok`, which skips the rest, Finish included, and leaves that
// step's message in `error`.
bool WriteClip(const std::string& path, const Clip& clip) {
    kit::video::VideoWriter writer;
    std::string error;
    bool ok = writer.Open(path, kVideoWidth, kVideoHeight, kFramesPerSecond, kWaveRate, &error);
    const int frames = int(std::lround(clip.seconds * kFramesPerSecond));
    const size_t samplesPerFrame = size_t(kWaveRate / kFramesPerSecond);
    for (int n = 0; ok && n < frames; ++n) {
        Canvas canvas(kVideoWidth, kVideoHeight);
        clip.frame(canvas, float(n) / float(kFramesPerSecond));
        ok = writer.AddFrame(canvas.rgba.data(), &error);
        // Held at the sound's end so that the subtraction below cannot wrap round: a sound shorter
        // than its clip gives counts of 0 and the picture runs on. Samples beyond the last frame
        // are not written.
        const size_t from = std::min(clip.sound.size(), size_t(n) * samplesPerFrame);
        const size_t count = std::min(samplesPerFrame, clip.sound.size() - from);
        // Each picture is followed at once by its own stretch of sound, so the two advance
        // together through the file.
        ok = ok && writer.AddSamples(clip.sound.data() + from, count, &error);
    }
    ok = ok && writer.Finish(&error);
    if (!ok) {
        std::fprintf(stderr, "vostek-content: cannot write %s: %s\n", path.c_str(), error.c_str());
    }
    return ok;
}

// [SECTION] The pictures

std::vector<uint8_t> Tga(const Canvas& canvas) { return EncodeTga(canvas.width, canvas.height, 32, canvas.rgba); }

// Where the loading screen lays its bar over the background: the picture covers the
// middle half of the 800 x 600 screen, the bar's 20 segments lie 25 apart from (275, 205),
// each 20 x 4.
constexpr float kLoadingScreenWidth = 800.0f, kLoadingPictureTop = 150.0f, kLoadingPictureHeight = 300.0f;
constexpr float kBarLeft = 275.0f, kBarTop = 205.0f;
// The last of the 20 segments starts at 275 + 25 * 19 = 750 and ends at 770; the bar's bottom is
// 209.
constexpr float kBarRight = kBarLeft + 25.0f * 19.0f + 20.0f, kBarBottom = kBarTop + 4.0f;
constexpr float kTroughMargin = 4.0f; // around the bar, in the screen's units

// The loading background: a still from high over the circuit, the title in the dark band
// at its top and, beside it, the dark trough the bar grows along.
Canvas LoadingBackground(Lettering& letters, const TrackLayout& layout, const std::vector<Quad>& road) {
    Canvas canvas(1024, 384);
    DrawFlyover(canvas, road, CameraOver(layout, 250.0f, 60.0f, 160.0f, canvas.width));
    canvas.Fill(0, 0, canvas.width, 120, kNight, 0.5f);
    // 1024 / 800 and 384 / 300 are both 1.28, so the screen shows the picture without distortion.
    // A canvas of other proportions would stretch the lettering.
    const float sx = float(canvas.width) / kLoadingScreenWidth, sy = float(canvas.height) / kLoadingPictureHeight;
    // Screen units to picture pixels: (275 - 4) * 1.28 gives 346 and (770 + 4) * 1.28 gives 990.
    // The rows below first take off the picture's own top: (205 - 150 - 4) * 1.28 gives 65, and
    // the bottom comes to 80.
    const int left = int((kBarLeft - kTroughMargin) * sx), right = int((kBarRight + kTroughMargin) * sx);
    const int top = int((kBarTop - kLoadingPictureTop - kTroughMargin) * sy);
    const int bottom = int((kBarBottom - kLoadingPictureTop + kTroughMargin) * sy);
    // One pixel larger all round than the dark fill that follows, which leaves a thin rim showing.
    canvas.Fill(left - 1, top - 1, right + 1, bottom + 1, kQuietInk, 0.6f);
    canvas.Fill(left, top, right, bottom, kNight, 0.85f);
    constexpr int kTitlePixels = 64, kTitleCapHalf = 23; // DejaVu Sans Bold's capitals: 0.73 of the size
    // The title is centred in the room left of the trough and limited to 346 - 2 * 5 = 336 pixels.
    // Its baseline lies half a capital's height below the trough's middle, 72 + 23 = 95, so
    // letters and bar share a centre line.
    letters.Draw(canvas, kGameTitle, kTitlePixels, left / 2, (top + bottom) / 2 + kTitleCapHalf, kTitleInk, 1.0f,
                 left - 2 * int(kTroughMargin * sx));
    return canvas;
}

// One segment of the loading bar: bright in the middle, darker at its edges.
Canvas BarSegment() {
    Canvas canvas(32, 8);
    for (int y = 0; y < canvas.height; ++y) {
        // Measured at the row's centre: the outer rows of the 8 get 0.125 and the middle two
        // 0.875.
        const float edge = 1.0f - std::fabs((float(y) + 0.5f) / float(canvas.height) * 2.0f - 1.0f);
        canvas.Fill(0, y, canvas.width, y + 1, Mix(Scale(kTitleInk, 0.55f), kTitleInk, edge));
    }
    return canvas;
}

Canvas StartupPicture(Lettering& letters) {
    Canvas canvas(512, 384);
    canvas.Gradient(0, canvas.height, kNight, Scale(kSkyTop, 0.4f));
    letters.Draw(canvas, kGameTitle, 80, canvas.width / 2, 200, kTitleInk);
    letters.Draw(canvas, "Starting", 22, canvas.width / 2, 250, kQuietInk);
    return canvas;
}

// A credits plate: the name in our lettering on a dark plate with a thin rim.
Canvas LogoPlate(Lettering& letters, const char* name, const char* job, Rgb ink) {
    constexpr int kRim = 3;
    Canvas canvas(256, 96);
    // The rim is what remains of this fill after the dark one, drawn 3 pixels further in, covers
    // the rest.
    canvas.Fill(0, 0, canvas.width, canvas.height, Scale(kQuietInk, 0.6f));
    canvas.Fill(kRim, kRim, canvas.width - kRim, canvas.height - kRim, kNight);
    letters.Draw(canvas, name, 34, canvas.width / 2, 52, ink, 1.0f, canvas.width - 24);
    letters.Draw(canvas, job, 14, canvas.width / 2, 78, kQuietInk, 1.0f, canvas.width - 24);
    return canvas;
}

struct Plate {
    const char* name;
    const char* job;
};
// The position here is the number in the file's name, so reordering the plates changes which logo
// each file holds. The first one gets the title's ink.
constexpr Plate kLogoPlates[] = {
    {kGameTitle, "the Vostek project"}, {"INPUT KIT", "windows, input, controllers"},
    {"GFX KIT", "drawing"},             {"PHYS KIT", "physics"},
    {"AUDIO KIT", "sound"},             {"VIDEO KIT", "video, music and sound"},
};

bool WritePictures(const std::string& outputFolder, Lettering& letters, const TrackLayout& layout,
                   const std::vector<Quad>& road) {
    const std::string menu = outputFolder + "/" + kProjectFolder + "/Menu/";
    const std::string textureSet = menu + kTextureSetFolder + "/";
    // Here and below the write stands before `&& ok`, so a failure is remembered but the remaining
    // pictures are still written.
    bool ok = WriteBinaryFile(textureSet + "generic_english.tga", Tga(LoadingBackground(letters, layout, road)));
    ok = WriteBinaryFile(textureSet + "loading_bar.tga", Tga(BarSegment())) && ok;
    ok = WriteBinaryFile(textureSet + "startup.tga", Tga(StartupPicture(letters))) && ok;
    int number = 0;
    for (const Plate& plate : kLogoPlates) {
        const Rgb ink = number == 0 ? kTitleInk : kPlainInk;
        ok = WriteBinaryFile(menu + "Screens/Textures/logo_" + std::to_string(number++) + ".tga",
                             Tga(LogoPlate(letters, plate.name, plate.job, ink))) &&
             ok;
    }
    return ok;
}

} // namespace

// Opens the font first and gives up before writing anything if that fails. The road's quads are
// built once and shared by the loading picture and both fly-overs. A failed picture or clip does
// not stop the others; the result is true if all of them were written.
bool GenerateVideos(const std::string& outputFolder) {
    const auto start = std::chrono::steady_clock::now();
    Lettering letters;
    if (!letters.Open()) {
        return false;
    }
    const TrackLayout& layout = CircuitLayout(kFlyoverCircuit);
    const std::vector<Quad> road = RoadQuads(layout);
    bool ok = WritePictures(outputFolder, letters, layout, road);
    const std::string folder = outputFolder + "/" + kProjectFolder + kVideoFolder;
    // Also makes missing parent folders; one that already exists is no error.
    std::filesystem::create_directories(folder);
    // The clips refer to `letters`, `layout` and `road` above, which live until the function
    // returns.
    for (const Clip& clip : Clips(letters, layout, road)) {
        ok = WriteClip(folder + clip.name, clip) && ok;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("vostek-content: videos and their pictures in %.1f s\n", took.count());
    return ok;
}

} // namespace content

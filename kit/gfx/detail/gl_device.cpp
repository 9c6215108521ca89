// The GL 3.3 core device. Rasters become RGBA8 textures (z rasters depth 24 /
// stencil 8) when a draw first needs them; a camera draws through a framebuffer
// on its frame raster's root, with the sub-raster's rectangle as viewport and
// scissor. Row 0 of a raster is row 0 of its texture, so clip-space y runs
// downwards and showing a raster flips it into the window.
#include "kit/gfx/detail/device.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "kit/os/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unordered_map>
#include <unordered_set>

namespace kit::gfx {
namespace {

bool captureShows = false;
ShowOverlay* showOverlay = nullptr;
std::vector<uint8_t> shownPixels;
int shownWidth = 0, shownHeight = 0;

// Under the sanitizers: Mesa unloads its driver module at teardown and leaks from it
// on the way out; keeping the module loaded lets the leak checker name the frames
// (and the suppressions match them).
[[maybe_unused]] int PinDriverModule(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) {
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUV;
uniform vec4 uUVTransform;
out vec4 vColour;
out vec2 vUV;
out float vDepth;
void main() {
    gl_Position = aPosition;
    vDepth = aPosition.w; // the camera-space depth of a perspective 3-D vertex
    vColour = aColour.zyxw;
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
}
)";

// The fragment stage of every program, its choices fixed when it is compiled: a software
// rasteriser runs every branch of a shader for every pixel whatever its uniforms say, so
// each draw uses the program of only what it does (ProgramKey below).
//   TEXTURED      the vertex colour times the texture (else the vertex colour alone);
//   CLAMPED       a sub-raster under clamped addressing samples only its own texels
//                 (uUVClamp: the first and the last texel centres it may sample, in its
//                 root's coordinates);
//   ALPHA_TESTED  the alpha test, by the function's render-state number;
//   FOG_TYPE      fog by the camera-space depth: 0 off, 1 linear from the start to the
//                 end distance, 2 exponential, 3 exponential squared of the depth times
//                 the density. Alpha is never fogged.
const char* kFragmentCommon = R"(
in vec4 vColour;
in vec2 vUV;
in float vDepth;
out vec4 fragColour;
uniform sampler2D uTexture;
uniform vec4 uUVClamp;
vec4 Sampled(vec2 uv) {
#if CLAMPED
    return texture(uTexture, clamp(uv, uUVClamp.xy, uUVClamp.zw));
#else
    return texture(uTexture, uv);
#endif
}
uniform int uAlphaFunction;
uniform float uAlphaRef;
bool AlphaPasses(float alpha) {
    float a = floor(alpha * 255.0 + 0.5);
    if (uAlphaFunction == 1) return false;
    if (uAlphaFunction == 2) return a < uAlphaRef;
    if (uAlphaFunction == 3) return a == uAlphaRef;
    if (uAlphaFunction == 4) return a <= uAlphaRef;
    if (uAlphaFunction == 5) return a > uAlphaRef;
    if (uAlphaFunction == 6) return a != uAlphaRef;
    if (uAlphaFunction == 7) return a >= uAlphaRef;
    return true;
}
uniform vec3 uFogColour;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
vec3 Fogged(vec3 c) {
#if FOG_TYPE == 0
    return c;
#else
#if FOG_TYPE == 1
    float seen = uFogEnd > uFogStart ? (uFogEnd - vDepth) / (uFogEnd - uFogStart)
                                     : (vDepth < uFogStart ? 1.0 : 0.0);
#elif FOG_TYPE == 2
    float seen = exp(-uFogDensity * vDepth);
#else
    float k = uFogDensity * vDepth;
    float seen = exp(-k * k);
#endif
    return mix(uFogColour, c, clamp(seen, 0.0, 1.0));
#endif
}
// The fragment's colour, alpha-tested and fogged.
void Finish(vec4 c) {
#if ALPHA_TESTED
    if (!AlphaPasses(c.a)) discard;
#endif
    fragColour = vec4(Fogged(c.rgb), c.a);
}
)";

// The fragment main of immediate-mode draws and meshes.
const char* kColourMain = R"(
void main() {
    vec4 c = vColour;
#if TEXTURED
    c *= Sampled(vUV);
#endif
    Finish(c);
}
)";

// The fragment main of a copy: the texture as it is, which the rasteriser may do as a
// plain copy of the texels.
const char* kCopyMain = R"(
void main() {
    fragColour = texture(uTexture, vUV);
}
)";

// The fragment main of kKernelBinomial5 (textured immediate-mode draws only), a program
// of its own so that no other draw pays for its taps. The 5 x 5 binomial filter as 3 x 3
// bilinear taps: along each axis, 1.2 texels either side of the centre blend texels 1
// and 2 away by 4 : 1 and weigh 5/16 each, the centre texel 6/16.
const char* kKernelMain = R"(
const float kTapOffsets[3] = float[3](-1.2, 0.0, 1.2);
const float kTapWeights[3] = float[3](0.3125, 0.375, 0.3125);
vec4 Binomial5(vec2 uv) {
    vec2 texel = 1.0 / vec2(textureSize(uTexture, 0));
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            vec2 tap = uv + vec2(kTapOffsets[i], kTapOffsets[j]) * texel;
            sum += kTapWeights[i] * kTapWeights[j] * Sampled(tap);
        }
    }
    return sum;
}
void main() {
    Finish(vColour * Binomial5(vUV));
}
)";

// The scene shaders: meshes in model space, lit per vertex as the CPU reference
// does (prelit or black, plus ambient and up to 8 directional lights weighed by the
// material, clamped; without normals prelit or white; times the material colour),
// then textured, alpha-tested and fogged.
// The skinned variant (SKINNED defined) moves the bind-pose position and normal by
// up to four bones of the palette, weighted, before the same lighting.
const char* kSceneVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPrelit;
layout(location = 3) in vec2 aUV;
uniform mat4 uModelViewProjection;
uniform mat4 uModelView;
uniform mat3 uNormalMatrix;
uniform vec4 uUVTransform;
uniform vec3 uTexMatrixU; // the material's UV transform (rows of its 2 x 3 matrix)
uniform vec3 uTexMatrixV;
uniform int uNormals;
uniform int uPrelit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightTowards[8];
uniform vec3 uLightColour[8];
uniform vec2 uSurface;
uniform vec4 uMaterialColour;
out vec4 vColour;
out vec2 vUV;
out float vDepth;
#ifdef SKINNED
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
layout(std140) uniform Palette {
    vec4 uBones[192];
};
vec3 Skin(vec4 v) {
    vec3 r = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        float w = aWeights[k];
        if (w == 0.0)
            continue;
        int b = int(aBones[k]) * 3;
        r += w * vec3(dot(uBones[b], v), dot(uBones[b + 1], v), dot(uBones[b + 2], v));
    }
    return r;
}
#endif
void main() {
#ifdef SKINNED
    vec3 position = Skin(vec4(aPosition, 1.0));
    vec3 skinned = Skin(vec4(aNormal, 0.0));
    float skinnedSize = length(skinned);
    vec3 normal = skinnedSize > 0.0 ? skinned / skinnedSize : skinned;
#else
    vec3 position = aPosition;
    vec3 normal = aNormal;
#endif
    vec4 p = vec4(position, 1.0);
    gl_Position = uModelViewProjection * p;
    vDepth = (uModelView * p).z;
    vec4 base = uPrelit != 0 ? aPrelit : vec4(vec3(uNormals != 0 ? 0.0 : 1.0), 1.0);
    vec3 c = base.rgb;
    if (uNormals != 0) {
        vec3 m = uNormalMatrix * normal;
        float size = length(m);
        vec3 n = size > 0.0 ? m / size : m;
        vec3 diffuse = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            diffuse += uLightColour[i] * max(0.0, dot(n, uLightTowards[i]));
        }
        c = min(vec3(1.0), c + uAmbient * uSurface.x + diffuse * uSurface.y);
    }
    vColour = vec4(c, base.a) * uMaterialColour;
    vec3 uv1 = vec3(aUV, 1.0);
    vUV = vec2(dot(uTexMatrixU, uv1), dot(uTexMatrixV, uv1)) * uUVTransform.xy + uUVTransform.zw;
}
)";

GLenum BlendFactor(int mode) {
    switch (mode) {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendSrcColour:
        return GL_SRC_COLOR;
    case kBlendInvSrcColour:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColour:
        return GL_DST_COLOR;
    case kBlendInvDestColour:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum Address(int mode) {
    switch (mode) {
    case 2:
        return GL_MIRRORED_REPEAT;
    case 3:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveMode(int primitive) {
    switch (primitive) {
    case kPrimLineList:
        return GL_LINES;
    case kPrimPolyLine:
        return GL_LINE_STRIP;
    case kPrimTriStrip:
        return GL_TRIANGLE_STRIP;
    case kPrimTriFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// A render-state colour 0xAARRGGBB as red, green, blue and alpha from 0 to 1.
std::array<float, 4> ColourOf(int32_t state) {
    auto argb = uint32_t(state);
    return {float((argb >> 16) & 0xFF) / 255, float((argb >> 8) & 0xFF) / 255, float(argb & 0xFF) / 255,
            float(argb >> 24) / 255};
}

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_Log("kit::gfx shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Which program a draw uses: its vertex stage and the fragment choices of
// kFragmentCommon. Every program is linked when a draw first needs it.
enum ProgramStage { kStageImmediate, kStageKernel, kStageCopy, kStageRigid, kStageSkinned, kStageCount };
constexpr int kFogTypes = kFogExponential2 + 1; // off and the three kinds

struct ProgramKey {
    ProgramStage stage = kStageImmediate;
    bool textured = false;
    bool clamped = false;
    bool alphaTested = false;
    int fogType = 0;
    int Slot() const {
        return ((((int(stage) * 2 + textured) * 2 + clamped) * 2 + alphaTested) * kFogTypes) + fogType;
    }
};
constexpr int kProgramSlots = kStageCount * 2 * 2 * 2 * kFogTypes;

// A window's picture or a mipmap level: the texture as it is.
constexpr ProgramKey kCopyProgram{kStageCopy, true, false, false, 0};

std::string VertexSource(ProgramStage stage) {
    switch (stage) {
    case kStageRigid:
        return std::string("#version 330 core\n") + kSceneVertexShader;
    case kStageSkinned:
        return std::string("#version 330 core\n#define SKINNED 1\n") + kSceneVertexShader;
    default:
        return kVertexShader;
    }
}

std::string FragmentSource(const ProgramKey& key) {
    char choices[160];
    std::snprintf(choices, sizeof choices,
                  "#version 330 core\n#define TEXTURED %d\n#define CLAMPED %d\n#define ALPHA_TESTED %d\n"
                  "#define FOG_TYPE %d\n",
                  int(key.textured), int(key.clamped), int(key.alphaTested), key.fogType);
    const char* main = key.stage == kStageKernel ? kKernelMain
                       : key.stage == kStageCopy ? kCopyMain
                                                 : kColourMain;
    return std::string(choices) + kFragmentCommon + main;
}

class GLDevice : public detail::Device {
public:
    ~GLDevice() override { Close(); }

    bool Open(void* window) override {
        sdlWindow = static_cast<SDL_Window*>(window);
        if (!sdlWindow) {
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        context = SDL_GL_CreateContext(sdlWindow);
        if (!context) {
            detail::Log("kit::gfx: no GL context: %s\n", SDL_GetError());
            sdlWindow = nullptr;
            return false;
        }
        SDL_GL_MakeCurrent(sdlWindow, context);
#ifdef VOSTEK_SANITIZED
        dl_iterate_phdr(PinDriverModule, nullptr);
#endif
        // The program every shown picture needs: a driver that cannot link it draws nothing.
        if (!ProgramFor(kCopyProgram)) {
            Close();
            return false;
        }
        glGenBuffers(1, &paletteBuffer);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        auto stride = GLsizei(sizeof(detail::DrawVertex));
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(detail::DrawVertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(detail::DrawVertex, colour)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(detail::DrawVertex, u)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFrontFace(GL_CCW); // clockwise on screen, since clip y runs down
        maxAnisotropy = 1.0f;
        if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        }
        return true;
    }

    void Close() override {
        if (!context) {
            return;
        }
        SDL_GL_MakeCurrent(sdlWindow, context);
        if (showOverlay) {
            showOverlay->Release();
        }
        for (Raster* raster : owned) {
            if (raster->deviceDirty) {
                ReadBack(raster);
                raster->deviceDirty = false;
            }
            Free(raster);
            raster->cpuDirty = true;
        }
        owned.clear();
        mipmapped.clear();
        for (DeviceMesh* mesh : meshes)
            FreeMesh(*mesh);
        meshes.clear();
        if (copyTexture)
            glDeleteTextures(1, &copyTexture);
        if (mipFramebuffer)
            glDeleteFramebuffers(1, &mipFramebuffer);
        if (vbo)
            glDeleteBuffers(1, &vbo);
        if (ebo)
            glDeleteBuffers(1, &ebo);
        if (vao)
            glDeleteVertexArrays(1, &vao);
        for (Program& linked : programs) {
            if (linked.id)
                glDeleteProgram(linked.id);
            linked = Program{};
        }
        if (paletteBuffer)
            glDeleteBuffers(1, &paletteBuffer);
        copyTexture = vbo = ebo = vao = paletteBuffer = 0;
        mipFramebuffer = 0;
        SDL_GL_MakeCurrent(sdlWindow, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
        sdlWindow = nullptr;
    }

    std::vector<VideoMode> VideoModes() override {
        std::vector<VideoMode> modes;
        int display = SDL_GetWindowDisplayIndex(sdlWindow);
        display = display < 0 ? 0 : display;
        SDL_DisplayMode desktop{};
        VideoMode first{0, 0, 32, 0, 60, kFormat8888};
        if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            first.width = desktop.w;
            first.height = desktop.h;
            first.refreshRate = desktop.refresh_rate;
        } else {
            SDL_GetWindowSize(sdlWindow, &first.width, &first.height);
        }
        modes.push_back(first);
        int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
                continue;
            }
            int bits = SDL_BITSPERPIXEL(mode.format);
            int depth = bits > 16 ? 32 : 16;
            modes.push_back({mode.w, mode.h, depth, kVideoModeExclusive, mode.refresh_rate,
                             depth == 32 ? kFormat8888 : kFormat565});
        }
        return modes;
    }

    bool ApplyVideoMode(const VideoMode& mode) override {
        if (!(mode.flags & kVideoModeExclusive)) {
            return SDL_SetWindowFullscreen(sdlWindow, 0) == 0;
        }
        SDL_DisplayMode wanted{};
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = mode.refreshRate;
        SDL_DisplayMode closest{};
        int display = SDL_GetWindowDisplayIndex(sdlWindow);
        if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
            return false;
        }
        return SDL_SetWindowDisplayMode(sdlWindow, &closest) == 0 &&
               SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
    }

    bool CreateRaster(Raster* raster) override {
        if ((raster->type & kRasterTypeMask) == kRasterTexture) {
            unprepared.insert(raster);
        }
        return true;
    }

    void DestroyRaster(Raster* raster) override {
        if (copyOf == raster) {
            copyOf = nullptr;
        }
        if (owned.erase(raster)) {
            if (context) {
                SDL_GL_MakeCurrent(sdlWindow, context);
                Free(raster);
            }
        }
        raster->deviceTexture = raster->deviceFramebuffer = raster->deviceFramebufferZ = 0;
        mipmapped.erase(raster);
        unprepared.erase(raster);
    }

    bool ReadBack(Raster* raster) override {
        if (!context || !raster->deviceTexture || raster->pixels.empty() || RasterIsPalettised(raster) ||
            (raster->type & kRasterTypeMask) == kRasterZBuffer) {
            return true;
        }
        glBindTexture(GL_TEXTURE_2D, raster->deviceTexture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, raster->pixels.data());
        return true;
    }

    bool BeginUpdate(Camera* camera) override { return Bind(camera); }

    void EndUpdate(Camera*) override {
        if (context) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }

    bool Clear(Camera* camera, Rgba colour, int mode) override {
        if (!Bind(camera)) {
            return false;
        }
        GLbitfield bits = 0;
        if (mode & (kClearImage | kClearAlpha)) {
            const GLboolean colours = (mode & kClearImage) ? GL_TRUE : GL_FALSE;
            glColorMask(colours, colours, colours, GL_TRUE);
            glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (camera->zBuffer && (mode & kClearZ)) {
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (camera->zBuffer && (mode & kClearStencil)) {
            glStencilMask(0xFF);
            glClearStencil(0);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(bits);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        RebindCurrent(camera);
        return true;
    }

    bool Draw(Camera* camera, const detail::DrawCall& call, const int32_t* states) override {
        if (!context) {
            return false;
        }
        const Program* used = ImmediateProgram(call, states);
        if (!used) {
            return false;
        }
        const CommonUniforms& uniforms = used->uniforms.common;
        glUseProgram(used->id);
        glBindVertexArray(vao);
        // Preparing may upload the texture and draw its mipmap levels through the same
        // buffer, so the draw's vertices go in after it.
        if (!Prepare(camera, call.texture, call.anisotropy, call.twoD, states, uniforms)) {
            return false;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(call.vertexCount * sizeof(detail::DrawVertex)),
                     call.vertices, GL_STREAM_DRAW);
        SetFog(camera, states, !call.twoD, uniforms);
        if (call.indices) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(call.indexCount * sizeof(uint16_t)),
                         call.indices, GL_STREAM_DRAW);
            glDrawElements(PrimitiveMode(call.primitive), call.indexCount, GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(PrimitiveMode(call.primitive), 0, call.vertexCount);
        }
        RasterGetRoot(camera->frameBuffer)->deviceDirty = true;
        return true;
    }

    bool DrawsMeshes() const override { return context && !detail::CpuSceneLighting(); }

    void Finish() override {
        if (context) {
            glFinish();
        }
    }

    void Flush() override {
        if (context) {
            glFlush();
        }
    }

    // The textures no draw has used yet, newest first (a level's own before the menus'),
    // each as its first draw would make it (EnsureTexture), until the budget is spent; a
    // locked one waits for its unlock. The flush sets the rasteriser on the mipmap levels
    // while the caller waits.
    int PrepareTextures(double budgetMs) override {
        if (!context || unprepared.empty()) {
            return 0;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until =
            Clock::now() +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(budgetMs));
        std::vector<Raster*> newestFirst(unprepared.begin(), unprepared.end());
        std::sort(newestFirst.begin(), newestFirst.end(),
                  [](const Raster* a, const Raster* b) { return a->serial > b->serial; });
        glActiveTexture(GL_TEXTURE0);
        int prepared = 0;
        for (Raster* raster : newestFirst) {
            if (Clock::now() >= until) {
                break;
            }
            if (raster->lockedLevel >= 0) {
                continue;
            }
            unprepared.erase(raster);
            if (EnsureTexture(raster)) {
                ++prepared;
            }
        }
        glFlush();
        return prepared;
    }

    bool MeshNeedsUpload(const DeviceMesh& mesh) const override { return mesh.dirty || !mesh.vertexArray; }

    bool UploadMesh(DeviceMesh& mesh, const std::vector<detail::MeshVertex>& vertices,
                    const std::vector<uint16_t>& indices,
                    const std::vector<detail::SkinVertex>* skin) override {
        if (!context) {
            return false;
        }
        if (!mesh.vertexArray) {
            glGenVertexArrays(1, &mesh.vertexArray);
            glGenBuffers(1, &mesh.vertexBuffer);
            glGenBuffers(1, &mesh.indexBuffer);
            meshes.insert(&mesh);
            glBindVertexArray(mesh.vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
            auto stride = GLsizei(sizeof(detail::MeshVertex));
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(detail::MeshVertex, x)));
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(detail::MeshVertex, nx)));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(detail::MeshVertex, prelit)));
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(detail::MeshVertex, u)));
            for (GLuint k = 0; k < 4; ++k)
                glEnableVertexAttribArray(k);
        }
        glBindVertexArray(mesh.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        auto vertexBytes = GLsizeiptr(vertices.size() * sizeof(detail::MeshVertex));
        auto indexBytes = GLsizeiptr(indices.size() * sizeof(uint16_t));
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices.data(), GL_STATIC_DRAW);
        GLsizeiptr skinBytes = 0;
        if (skin) {
            if (!mesh.skinBuffer) {
                glGenBuffers(1, &mesh.skinBuffer);
                glBindBuffer(GL_ARRAY_BUFFER, mesh.skinBuffer);
                auto stride = GLsizei(sizeof(detail::SkinVertex));
                glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                                      reinterpret_cast<void*>(offsetof(detail::SkinVertex, bones)));
                glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(offsetof(detail::SkinVertex, weights)));
                glEnableVertexAttribArray(4);
                glEnableVertexAttribArray(5);
            }
            glBindBuffer(GL_ARRAY_BUFFER, mesh.skinBuffer);
            skinBytes = GLsizeiptr(skin->size() * sizeof(detail::SkinVertex));
            glBufferData(GL_ARRAY_BUFFER, skinBytes, skin->data(), GL_STATIC_DRAW);
        }
        mesh.vertexCount = int(vertices.size());
        mesh.dirty = false;
        Metrics& metrics = detail::MutableMetrics();
        ++metrics.meshUploads;
        metrics.meshUploadBytes += int(vertexBytes + indexBytes + skinBytes);
        return true;
    }

    bool DrawMesh(Camera* camera, const detail::MeshCall& call, const int32_t* states) override {
        if (!context || !call.mesh || !call.mesh->vertexArray || call.indexCount <= 0) {
            return false;
        }
        const bool skinned = call.palette && call.mesh->skinBuffer;
        const Program* used =
            ProgramFor(KeyOf(skinned ? kStageSkinned : kStageRigid, call.texture, true, states));
        if (!used) {
            return false;
        }
        const SceneUniforms& scene = used->uniforms;
        glUseProgram(used->id);
        glBindVertexArray(call.mesh->vertexArray);
        if (!Prepare(camera, call.texture, call.anisotropy, false, states, scene.common)) {
            return false;
        }
        if (skinned) {
            float bones[detail::kMaxPaletteBones * 12] = {};
            int count = std::clamp(call.paletteBones, 0, detail::kMaxPaletteBones);
            std::copy_n(call.palette, size_t(count) * 12, bones);
            glBindBuffer(GL_UNIFORM_BUFFER, paletteBuffer);
            glBufferData(GL_UNIFORM_BUFFER, sizeof bones, bones, GL_STREAM_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, kPaletteBinding, paletteBuffer);
        }
        glUniformMatrix4fv(scene.modelViewProjection, 1, GL_FALSE, &call.modelViewProjection.m[0][0]);
        glUniformMatrix4fv(scene.modelView, 1, GL_FALSE, &call.modelView.m[0][0]);
        glUniformMatrix3fv(scene.normalMatrix, 1, GL_FALSE, &call.normalMatrix[0][0]);
        glUniform1i(scene.normals, call.normals ? 1 : 0);
        glUniform1i(scene.prelit, call.prelit ? 1 : 0);
        const detail::SceneLights none;
        const detail::SceneLights& lights = call.lights ? *call.lights : none;
        int count = std::clamp(lights.directionalCount, 0, detail::kMaxDirectionalLights);
        glUniform3fv(scene.ambient, 1, lights.ambient);
        glUniform1i(scene.lightCount, count);
        if (count > 0) {
            glUniform3fv(scene.lightTowards, count, &lights.towards[0][0]);
            glUniform3fv(scene.lightColour, count, &lights.colour[0][0]);
        }
        glUniform2f(scene.surface, call.surfaceAmbient, call.surfaceDiffuse);
        glUniform4fv(scene.materialColour, 1, call.materialColour);
        glUniform3fv(scene.texMatrixU, 1, call.uvMatrix[0]);
        glUniform3fv(scene.texMatrixV, 1, call.uvMatrix[1]);
        SetFog(camera, states, true, scene.common);
        glDrawElements(GL_TRIANGLES, call.indexCount, GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(uintptr_t(call.firstIndex) * sizeof(uint16_t)));
        RasterGetRoot(camera->frameBuffer)->deviceDirty = true;
        return true;
    }

    void ReleaseMesh(DeviceMesh& mesh) override {
        if (meshes.erase(&mesh) && context) {
            SDL_GL_MakeCurrent(sdlWindow, context);
            FreeMesh(mesh);
        }
        mesh.vertexArray = mesh.vertexBuffer = mesh.indexBuffer = mesh.skinBuffer = 0;
        mesh.dirty = true;
    }

    bool Show(Camera* camera, void* window, int flags) override {
        if (!context) {
            return false;
        }
        auto* showIn = window ? static_cast<SDL_Window*>(window) : sdlWindow;
        Raster* raster = camera->frameBuffer;
        Raster* root = RasterGetRoot(raster);
        if (!EnsureFramebuffer(root, nullptr, false)) {
            return false;
        }
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(showIn, &width, &height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The picture goes below the editor's menu strip (GL rows count up from the bottom).
        const int strip = MenuStripIn(showIn, height);
        const int pictureHeight = height - strip;
        if (strip > 0) {
            ClearWindow();
        }
        glViewport(0, 0, width, pictureHeight);
        const bool sameSize = raster->width == width && raster->height == pictureHeight;
        // The raster's rectangle, flipped: its row 0 is the window's top row.
        const QuadCorners from{float(raster->offsetX) / float(root->width),
                               float(raster->offsetY + raster->height) / float(root->height),
                               float(raster->offsetX + raster->width) / float(root->width),
                               float(raster->offsetY) / float(root->height)};
        DrawTextureQuad(root->deviceTexture, from, sameSize ? GL_NEAREST : GL_LINEAR, true);
        glViewport(0, 0, width, height);
        if (showOverlay) {
            showOverlay->Draw(width, height);
        }
        if (captureShows) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
            shownPixels.resize(bottomUp.size());
            for (int y = 0; y < height; ++y) {
                std::memcpy(&shownPixels[size_t(y) * width * 4],
                            &bottomUp[size_t(height - 1 - y) * width * 4], size_t(width) * 4);
            }
            shownWidth = width;
            shownHeight = height;
        }
        SDL_GL_SetSwapInterval((flags & 1) ? 1 : 0);
        SDL_GL_SwapWindow(showIn);
        RebindCurrent(nullptr);
        return true;
    }

private:
    // The uniforms every program has (a choice a program leaves out has none: -1).
    struct CommonUniforms {
        GLint alphaFunction = -1, alphaRef = -1, uvTransform = -1;
        GLint fogColour = -1, fogStart = -1, fogEnd = -1, fogDensity = -1;
        GLint uvClamp = -1; // the immediate-mode programs only
    };
    struct SceneUniforms {
        CommonUniforms common;
        GLint modelViewProjection = -1, modelView = -1, normalMatrix = -1, normals = -1, prelit = -1;
        GLint ambient = -1, lightCount = -1, lightTowards = -1, lightColour = -1, surface = -1;
        GLint materialColour = -1, texMatrixU = -1, texMatrixV = -1;
    };
    struct Program {
        GLuint id = 0;
        bool failed = false;    // did not link: reported once, its draws left out
        SceneUniforms uniforms; // the immediate-mode stages use the common ones only
    };

    void LookUpSceneUniforms(GLuint linked, SceneUniforms& u) {
        auto uniform = [linked](const char* name) { return glGetUniformLocation(linked, name); };
        u.modelViewProjection = uniform("uModelViewProjection");
        u.modelView = uniform("uModelView");
        u.normalMatrix = uniform("uNormalMatrix");
        u.normals = uniform("uNormals");
        u.prelit = uniform("uPrelit");
        u.ambient = uniform("uAmbient");
        u.lightCount = uniform("uLightCount");
        u.lightTowards = uniform("uLightTowards");
        u.lightColour = uniform("uLightColour");
        u.surface = uniform("uSurface");
        u.materialColour = uniform("uMaterialColour");
        u.texMatrixU = uniform("uTexMatrixU");
        u.texMatrixV = uniform("uTexMatrixV");
    }

    // The key's program, linked on first use; null when it does not link.
    const Program* ProgramFor(const ProgramKey& key) {
        Program& slot = programs[size_t(key.Slot())];
        if (!slot.id && !slot.failed) {
            slot.id =
                Link(VertexSource(key.stage).c_str(), FragmentSource(key).c_str(), slot.uniforms.common);
            slot.failed = slot.id == 0;
            if (slot.failed) {
                detail::Log(
                    "kit::gfx: a program did not link (stage %d, textured %d, clamped %d, alpha test %d, "
                    "fog %d); its draws are left out\n",
                    int(key.stage), int(key.textured), int(key.clamped), int(key.alphaTested), key.fogType);
            } else if (key.stage == kStageRigid || key.stage == kStageSkinned) {
                LookUpSceneUniforms(slot.id, slot.uniforms);
                if (key.stage == kStageSkinned) {
                    glUniformBlockBinding(slot.id, glGetUniformBlockIndex(slot.id, "Palette"),
                                          kPaletteBinding);
                }
            }
        }
        return slot.id ? &slot : nullptr;
    }

    // The program of an immediate-mode draw: kKernelBinomial5's for a textured draw that
    // asks for it, unless that one does not link (the draw then samples plainly).
    const Program* ImmediateProgram(const detail::DrawCall& call, const int32_t* states) {
        if (call.texture && states[kStateTextureKernel] == kKernelBinomial5) {
            if (const Program* kernel = ProgramFor(KeyOf(kStageKernel, call.texture, !call.twoD, states)))
                return kernel;
        }
        return ProgramFor(KeyOf(kStageImmediate, call.texture, !call.twoD, states));
    }

    // What the draw's fragments do, decided as Prepare and SetFog set it up.
    static ProgramKey KeyOf(ProgramStage stage, const Raster* texture, bool threeD, const int32_t* states) {
        ProgramKey key;
        key.stage = stage;
        key.textured = texture != nullptr;
        key.clamped =
            (stage == kStageImmediate || stage == kStageKernel) && ClampsToSubRaster(texture, states);
        key.alphaTested = Blends(texture, states) && states[kStateAlphaTestFunction] != kAlphaAlways;
        key.fogType = FogTypeOf(states, threeD);
        return key;
    }

    // Blending: vertex alpha on, or a texture with alpha.
    static bool Blends(const Raster* texture, const int32_t* states) {
        return states[kStateVertexAlpha] != 0 || (texture && texture->hasAlpha);
    }

    GLuint Link(const char* vertexSource, const char* fragmentSource, CommonUniforms& uniforms) {
        GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
        GLuint linked = glCreateProgram();
        glAttachShader(linked, vs);
        glAttachShader(linked, fs);
        glLinkProgram(linked);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(linked, GL_LINK_STATUS, &ok);
        if (!vs || !fs || !ok) {
            glDeleteProgram(linked);
            return 0;
        }
        uniforms.alphaFunction = glGetUniformLocation(linked, "uAlphaFunction");
        uniforms.alphaRef = glGetUniformLocation(linked, "uAlphaRef");
        uniforms.uvTransform = glGetUniformLocation(linked, "uUVTransform");
        uniforms.fogColour = glGetUniformLocation(linked, "uFogColour");
        uniforms.fogStart = glGetUniformLocation(linked, "uFogStart");
        uniforms.fogEnd = glGetUniformLocation(linked, "uFogEnd");
        uniforms.fogDensity = glGetUniformLocation(linked, "uFogDensity");
        uniforms.uvClamp = glGetUniformLocation(linked, "uUVClamp");
        glUseProgram(linked);
        glUniform1i(glGetUniformLocation(linked, "uTexture"), 0);
        return linked;
    }

    // Texture, sampler, blending, alpha test, depth and culling of a draw with the
    // bound program (Blends); the alpha test applies to blended draws only.
    bool Prepare(Camera* camera, Raster* texture, int anisotropy, bool twoD, const int32_t* states,
                 const CommonUniforms& u) {
        Raster* target = RasterGetRoot(camera->frameBuffer);
        if (!texture || RasterGetRoot(texture) != target) {
            copyOf = nullptr;
        }
        const bool blend = Blends(texture, states);
        float uv[4] = {1, 1, 0, 0};
        float uvClamp[4] = {-kUnclamped, -kUnclamped, kUnclamped, kUnclamped};
        glActiveTexture(GL_TEXTURE0);
        if (texture) {
            Raster* root = RasterGetRoot(texture);
            bool mipmaps = false;
            if (root == target) {
                // Sampling the target itself: draw from a copy made first. The
                // copy serves the following draws from the target too (the two
                // triangles of a rectangle) until the target changes otherwise.
                if (copyOf != target) {
                    CopyTarget(target);
                    copyOf = target;
                }
                glBindTexture(GL_TEXTURE_2D, copyTexture);
            } else {
                if (!EnsureTexture(root)) {
                    return false;
                }
                glBindTexture(GL_TEXTURE_2D, root->deviceTexture);
                mipmaps = mipmapped.count(root) > 0;
            }
            const bool ownAlphaIsOne = root != target && SamplesAsOpaque(*root);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A,
                            states[kStateTextureAlphaOne] || ownAlphaIsOne ? GL_ONE : GL_ALPHA);
            if (texture != root && root->width > 0 && root->height > 0) {
                uv[0] = float(texture->width) / root->width;
                uv[1] = float(texture->height) / root->height;
                uv[2] = float(texture->offsetX) / root->width;
                uv[3] = float(texture->offsetY) / root->height;
            }
            if (ClampsToSubRaster(texture, states)) {
                ClampToSubRaster(*texture, *root, states, uvClamp);
            }
            SetSampler(states, mipmaps, anisotropy);
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glUniform4fv(u.uvTransform, 1, uv);
        glUniform4fv(u.uvClamp, 1, uvClamp);
        const int32_t mask = states[kStateColourWriteMask];
        glColorMask((mask & kWriteRed) ? GL_TRUE : GL_FALSE, (mask & kWriteGreen) ? GL_TRUE : GL_FALSE,
                    (mask & kWriteBlue) ? GL_TRUE : GL_FALSE, (mask & kWriteAlpha) ? GL_TRUE : GL_FALSE);
        if (blend) {
            // One and zero give the fragment as it is: the rasteriser need not read the
            // target for it.
            if (WritesSourceAsItIs(states)) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(BlendFactor(states[kStateSrcBlend]), BlendFactor(states[kStateDestBlend]));
            }
            glUniform1i(u.alphaFunction, states[kStateAlphaTestFunction]);
            glUniform1f(u.alphaRef, float(states[kStateAlphaTestRef]));
        } else {
            glDisable(GL_BLEND);
            glUniform1i(u.alphaFunction, kAlphaAlways);
        }
        if (camera->zBuffer && (states[kStateZTest] || states[kStateZWrite])) {
            // Where something was drawn: at the far plane, beyond what is there.
            const bool onlyWhereDrawn = states[kStateZTest] && states[kStateOnlyWhereDrawn];
            glEnable(GL_DEPTH_TEST);
            glDepthRange(states[kStateDepthAtFarPlane] || onlyWhereDrawn ? 1.0 : 0.0, 1.0);
            glDepthFunc(onlyWhereDrawn ? GL_GREATER : states[kStateZTest] ? GL_LEQUAL : GL_ALWAYS);
            glDepthMask(states[kStateZWrite] && !onlyWhereDrawn ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        int cull = twoD ? kCullNone : states[kStateCullMode];
        if (cull == kCullBack || cull == kCullFront) {
            glEnable(GL_CULL_FACE);
            glCullFace(cull == kCullBack ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        return true;
    }

    static bool WritesSourceAsItIs(const int32_t* states) {
        return states[kStateSrcBlend] == kBlendOne && states[kStateDestBlend] == kBlendZero;
    }

    // Whether a draw samples a sub-raster under clamped addressing along either axis.
    static bool ClampsToSubRaster(const Raster* texture, const int32_t* states) {
        if (!texture) {
            return false;
        }
        const Raster* root = RasterGetRoot(const_cast<Raster*>(texture));
        return texture != root && root->width > 0 && root->height > 0 &&
               (states[kStateTextureAddressU] == kAddressClamp ||
                states[kStateTextureAddressV] == kAddressClamp);
    }

    // Under clamped addressing, the texel centres of the sub-raster along that axis.
    static void ClampToSubRaster(const Raster& sub, const Raster& root, const int32_t* states,
                                 float uvClamp[4]) {
        if (states[kStateTextureAddressU] == kAddressClamp) {
            uvClamp[0] = (float(sub.offsetX) + 0.5f) / float(root.width);
            uvClamp[2] = (float(sub.offsetX + sub.width) - 0.5f) / float(root.width);
        }
        if (states[kStateTextureAddressV] == kAddressClamp) {
            uvClamp[1] = (float(sub.offsetY) + 0.5f) / float(root.height);
            uvClamp[3] = (float(sub.offsetY + sub.height) - 0.5f) / float(root.height);
        }
    }

    // Fog from the render states (3-D draws only): colour 0xAARRGGBB, density as
    // float bits; the linear fog runs from the camera's fog distance to its far plane.
    // Alpha is never fogged.
    static int FogTypeOf(const int32_t* states, bool threeD) {
        return threeD && states[kStateFog]
                   ? std::clamp(int(states[kStateFogType]), int(kFogLinear), int(kFogExponential2))
                   : 0;
    }

    void SetFog(Camera* camera, const int32_t* states, bool threeD, const CommonUniforms& u) {
        if (FogTypeOf(states, threeD)) {
            glUniform3fv(u.fogColour, 1, ColourOf(states[kStateFogColour]).data());
            float density;
            std::memcpy(&density, &states[kStateFogDensity], sizeof density);
            glUniform1f(u.fogDensity, density);
            glUniform1f(u.fogStart, camera->fogDistance);
            glUniform1f(u.fogEnd, camera->farPlane);
        }
    }

    void FreeMesh(DeviceMesh& mesh) {
        if (mesh.vertexArray)
            glDeleteVertexArrays(1, &mesh.vertexArray);
        if (mesh.vertexBuffer)
            glDeleteBuffers(1, &mesh.vertexBuffer);
        if (mesh.indexBuffer)
            glDeleteBuffers(1, &mesh.indexBuffer);
        if (mesh.skinBuffer)
            glDeleteBuffers(1, &mesh.skinBuffer);
        mesh.vertexArray = mesh.vertexBuffer = mesh.indexBuffer = mesh.skinBuffer = 0;
        mesh.dirty = true;
    }

    void Free(Raster* raster) {
        if (raster->deviceFramebuffer)
            glDeleteFramebuffers(1, &raster->deviceFramebuffer);
        if (raster->deviceTexture)
            glDeleteTextures(1, &raster->deviceTexture);
        raster->deviceTexture = raster->deviceFramebuffer = raster->deviceFramebufferZ = 0;
    }

    // A camera texture without alpha samples as opaque, whatever the drawing into it
    // left in the alpha of its RGBA storage.
    static bool SamplesAsOpaque(const Raster& root) {
        const int pixels = root.format & kFormatPixelMask;
        return (root.type & kRasterTypeMask) == kRasterCameraTexture &&
               (pixels == kFormat888 || pixels == kFormat565);
    }

    bool EnsureTexture(Raster* root) {
        bool isZ = (root->type & kRasterTypeMask) == kRasterZBuffer;
        if (root->width <= 0 || root->height <= 0) {
            return false;
        }
        const bool fresh = !root->deviceTexture;
        if (fresh) {
            unprepared.erase(root);
            glGenTextures(1, &root->deviceTexture);
            owned.insert(root);
            glBindTexture(GL_TEXTURE_2D, root->deviceTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            if (isZ) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, root->width, root->height, 0,
                             GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
                return true;
            }
            if (SamplesAsOpaque(*root)) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            }
            root->cpuDirty = true;
        }
        if (isZ || !root->cpuDirty) {
            return true;
        }
        const size_t uploaded = UploadPixels(root, fresh);
        if ((root->format & (kFormatMipmap | kFormatAutoMipmap)) &&
            (root->type & kRasterTypeMask) == kRasterTexture) {
            GenerateMipmaps(root);
            mipmapped.insert(root);
        } else {
            mipmapped.erase(root);
        }
        root->cpuDirty = false;
        Metrics& metrics = detail::MutableMetrics();
        ++metrics.textureUploads;
        metrics.textureUploadBytes += int(uploaded);
        return true;
    }

    // Whether the raster's own pixels are what the texture takes: RGBA rows, packed, the
    // alpha as stored, current and not locked. Palettes and the formats without alpha go
    // through a copy.
    static bool UploadsInPlace(const Raster& root) {
        const int pixels = root.format & kFormatPixelMask;
        return !RasterIsPalettised(&root) && pixels != kFormat888 && pixels != kFormat565 && !root.deviceDirty &&
               root.lockedLevel < 0 && root.pixels.size() == size_t(root.width) * size_t(root.height) * 4;
    }

    // The CPU pixels into level 0 of the bound texture: its storage is made when the
    // texture is new and written over after that (a raster keeps its size while it has a
    // texture: a resize frees it). The bytes uploaded.
    size_t UploadPixels(Raster* root, bool fresh) {
        std::vector<uint8_t> copied;
        const uint8_t* rgba = root->pixels.data();
        size_t bytes = root->pixels.size();
        if (!UploadsInPlace(*root)) {
            RasterReadPixels(root, copied);
            rgba = copied.data();
            bytes = copied.size();
        }
        glBindTexture(GL_TEXTURE_2D, root->deviceTexture);
        if (fresh || bytes == 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, root->width, root->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         bytes ? rgba : nullptr);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, root->width, root->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        }
        return bytes;
    }

    // The corners of a texture rectangle a quad samples: (u0, v0) at the quad's bottom
    // left in clip space, (u1, v1) at its top right.
    struct QuadCorners {
        float u0, v0, u1, v1;
    };

    // Draws the texture over the bound framebuffer's viewport with the core program: no
    // blending, depth, culling or scissor, the texture's own alpha (rawAlpha) or its
    // swizzled one, clamped at the edges. The window's picture and each mipmap level are
    // drawn this way rather than by the driver's blits, whose own shaders a software
    // rasteriser compiles anew in every run (about 60 ms for the first frame shown and
    // 100 ms for the first mipmaps), while this program's compiled forms stay in the
    // shader cache between runs. Sampling at the pixels' centres gives the blit's result.
    // The editor's menu strip of kit::os's game window in drawable pixels; none in any
    // other window.
    static int MenuStripIn(SDL_Window* shown, int drawableHeight) {
        const int strip = kit::os::MenuStripHeight();
        if (strip <= 0 || shown != kit::os::NativeWindow()) {
            return 0;
        }
        int windowHeight = 0;
        SDL_GetWindowSize(shown, nullptr, &windowHeight);
        const int scaled = windowHeight > 0 ? strip * drawableHeight / windowHeight : strip;
        return std::clamp(scaled, 0, std::max(drawableHeight - 1, 0));
    }

    // The whole window black (under the menu strip before the UI draws on it).
    static void ClearWindow() {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void DrawTextureQuad(GLuint texture, const QuadCorners& from, GLenum filter, bool rawAlpha) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); // a copy writes every channel
        const uint32_t white = 0xFFFFFFFFu;
        const detail::DrawVertex corners[4] = {{-1, -1, 0, 1, white, from.u0, from.v0},
                                               {1, -1, 0, 1, white, from.u1, from.v0},
                                               {-1, 1, 0, 1, white, from.u0, from.v1},
                                               {1, 1, 0, 1, white, from.u1, from.v1}};
        const Program* copy = ProgramFor(kCopyProgram);
        if (!copy) {
            return;
        }
        glUseProgram(copy->id);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corners), corners, GL_STREAM_DRAW);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint swizzledAlpha = GL_ALPHA;
        if (rawAlpha) {
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &swizzledAlpha);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (maxAnisotropy > 1.0f) {
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        }
        const float wholeTexture[4] = {1, 1, 0, 0};
        glUniform4fv(copy->uniforms.common.uvTransform, 1, wholeTexture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (swizzledAlpha != GL_ALPHA) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzledAlpha);
        }
    }

    // The levels below the texture's first, each drawn from the one above it with the
    // linear filter, as the driver's mipmap generation does. The draw's state is put
    // back: it runs in the middle of preparing another draw.
    void GenerateMipmaps(Raster* root) {
        GLint framebuffer = 0, usedProgram = 0, vertexArray = 0, arrayBuffer = 0;
        GLint viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &usedProgram);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (!mipFramebuffer) {
            glGenFramebuffers(1, &mipFramebuffer);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, mipFramebuffer);
        const QuadCorners wholeLevel{0, 0, 1, 1};
        int width = root->width, height = root->height;
        for (int level = 1; width > 1 || height > 1; ++level) {
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            glBindTexture(GL_TEXTURE_2D, root->deviceTexture);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, root->deviceTexture,
                                   level);
            glViewport(0, 0, width, height);
            DrawTextureQuad(root->deviceTexture, wholeLevel, GL_LINEAR, false);
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindTexture(GL_TEXTURE_2D, root->deviceTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAllLevels);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
        glUseProgram(GLuint(usedProgram));
        glBindVertexArray(GLuint(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    }

    bool EnsureFramebuffer(Raster* root, Raster* zRoot, bool withZ) {
        if (!EnsureTexture(root) || (zRoot && !EnsureTexture(zRoot))) {
            return false;
        }
        if (!root->deviceFramebuffer) {
            glGenFramebuffers(1, &root->deviceFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, root->deviceFramebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, root->deviceTexture,
                                   0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, root->deviceFramebuffer);
        if (withZ) {
            GLuint z = zRoot ? zRoot->deviceTexture : 0;
            if (root->deviceFramebufferZ != z) {
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, z, 0);
                root->deviceFramebufferZ = z;
            }
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    bool Bind(Camera* camera) {
        copyOf = nullptr;
        if (!context || !camera->frameBuffer) {
            return false;
        }
        Raster* raster = camera->frameBuffer;
        Raster* root = RasterGetRoot(raster);
        Raster* zRoot = camera->zBuffer ? RasterGetRoot(camera->zBuffer) : nullptr;
        if (zRoot && (zRoot->width != root->width || zRoot->height != root->height)) {
            zRoot = nullptr;
        }
        if (!EnsureFramebuffer(root, zRoot, true)) {
            return false;
        }
        glViewport(raster->offsetX, raster->offsetY, raster->width, raster->height);
        glScissor(raster->offsetX, raster->offsetY, raster->width, raster->height);
        glEnable(GL_SCISSOR_TEST);
        if (root->deviceDirty == false) {
            root->deviceDirty = true; // the device copy is the newer from here on
        }
        return true;
    }

    void RebindCurrent(Camera* except) {
        Camera* current = CameraGetCurrent();
        if (current && current != except) {
            Bind(current);
        } else if (!current) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }

    void CopyTarget(Raster* target) {
        if (!copyTexture || copyWidth != target->width || copyHeight != target->height) {
            if (!copyTexture)
                glGenTextures(1, &copyTexture);
            glBindTexture(GL_TEXTURE_2D, copyTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target->width, target->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            copyWidth = target->width;
            copyHeight = target->height;
        }
        glBindTexture(GL_TEXTURE_2D, copyTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target->width, target->height);
    }

    void SetSampler(const int32_t* states, bool mipmaps, int anisotropy) {
        int filter = states[kStateTextureFilter];
        GLenum minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        switch (filter) {
        case kFilterNearest:
            minFilter = magFilter = GL_NEAREST;
            break;
        case kFilterMipNearest:
            magFilter = GL_NEAREST;
            minFilter = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            break;
        case kFilterMipLinear:
            magFilter = GL_NEAREST;
            minFilter = mipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
            break;
        case kFilterLinearMipNearest:
            minFilter = mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            break;
        case kFilterLinearMipLinear:
            minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            break;
        default:
            break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(Address(states[kStateTextureAddressU])));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(Address(states[kStateTextureAddressV])));
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, ColourOf(states[kStateBorderColour]).data());
        if (maxAnisotropy > 1.0f) {
            float wanted = std::clamp(float(anisotropy), 1.0f, maxAnisotropy);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, wanted);
        }
    }

    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext context = nullptr;
    static constexpr GLuint kPaletteBinding = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::array<Program, kProgramSlots> programs; // by ProgramKey::Slot
    static constexpr float kUnclamped = 1e30f;   // texture coordinates far beyond any texture
    GLuint paletteBuffer = 0;
    GLuint copyTexture = 0;
    GLuint mipFramebuffer = 0;                // draws the mipmap levels
    static constexpr GLint kAllLevels = 1000; // a texture's last level unless limited
    Raster* copyOf = nullptr;                 // the target copyTexture holds, while still current
    int copyWidth = 0, copyHeight = 0;
    float maxAnisotropy = 1.0f; // 1: the driver has no anisotropic filtering
    std::unordered_set<Raster*> owned;
    std::unordered_set<DeviceMesh*> meshes; // those with device buffers
    std::unordered_set<Raster*> mipmapped;
    std::unordered_set<Raster*> unprepared; // textures without a device copy that no draw has asked for
};

} // namespace

namespace detail {
namespace {
bool cpuSceneLighting = false;
}
void SetCpuSceneLighting(bool on) { cpuSceneLighting = on; }
bool CpuSceneLighting() { return cpuSceneLighting; }

std::unique_ptr<Device> MakeGLDevice() { return std::make_unique<GLDevice>(); }

void SetShowCapture(bool on) { captureShows = on; }

bool ReadShownWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (shownPixels.empty()) {
        return false;
    }
    rgba = shownPixels;
    width = shownWidth;
    height = shownHeight;
    return true;
}
} // namespace detail

void SetShowOverlay(ShowOverlay* overlay) { showOverlay = overlay; }

} // namespace kit::gfx

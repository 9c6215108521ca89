/*
 * Shows a picture on one atomic of a billboard model and samples how the cameras see it. Serialize
 * picks the surface from the model file's name and gets the ad object from BannerServerHandler;
 * Update does nothing of its own without both. Each Update then tries the downloaded picture,
 * retries the default one while that is still pending, and ends with the impression samples.
 * textureState decides which of the two pictures may still be applied, and both go through Swap.
 * The samples are worked out from the surface's vertices and normals in world space and handed to
 * the ad object, one per camera.
 */
#include "ads/BannerAdElement.h"

#include "ads/AdTrace.h"
#include "ads/BannerAdManager.h"
#include "ads/BannerServerHandler.h"
#include "core/Debug.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ads {
namespace {

namespace gfx = kit::gfx;

constexpr const char* kDefaultTextureFolder = "<PP>\\BannerAd\\Textures\\";
constexpr const char* kDefaultTextureExtension = ".bmp";
constexpr int kMaxPlayers = 2;

// The ad surface by the model file's name: the first text the name holds wins.
struct SurfaceRow {
    const char* modelFile;
    int atomic;
};
constexpr SurfaceRow kSurfaceRows[] = {
    {"billboard_bottomlights.dff", 15}, {"billboard_frame.dff", 10},  {"billboard_simple.dff", 4},
    {"billboard_tall.dff", 8},          {"billboard_toplights.dff", 8},
};
constexpr int kOtherModelsSurface = 0;

gfx::Texture* LookUpInTextureManager(const std::string& path) {
    Texture* texture = TextureManager::Instance()->GetTexture(path.c_str(), nullptr, true);
    return texture ? texture->GetRwTexture() : nullptr;
}

BannerAdElement::TextureLookup textureLookup = LookUpInTextureManager;

// The screen rectangle of the surface, carried over the cameras of one frame.
struct ScreenBounds {
    float minX, maxX, minY, maxY;
};

// The surface in the world: its vertices and normals.
struct WorldSurface {
    gfx::V3 points[BannerAdElement::kMaxVertices];
    gfx::V3 normals[BannerAdElement::kMaxVertices];
    int count = 0;
};

WorldSurface SurfaceInWorld(const gfx::Geometry& geometry, const gfx::Matrix& world) {
    WorldSurface surface;
    // The smaller of the two counts keeps the index inside positions. The arrays of WorldSurface
    // hold kMaxVertices entries, so the caller must refuse a larger geometry first, as
    // ReportImpressionsFrom does.
    surface.count = std::min(geometry.numVertices, int(geometry.positions.size()));
    for (int k = 0; k < surface.count; ++k) {
        surface.points[k] = gfx::TransformPoint(world, geometry.positions[size_t(k)]);
        // A vertex without a normal gets a zero one, which adds nothing to the facing sum but
        // still counts in the mean's divisor.
        surface.normals[k] = size_t(k) < geometry.normals.size()
                                 ? gfx::TransformVector(world, geometry.normals[size_t(k)])
                                 : gfx::V3{0, 0, 0};
    }
    return surface;
}

// One camera's sample of the surface (the frustum test passed); the bounds run on.
kit::adclient::ImpressionRecord SampleOf(const WorldSurface& surface, const gfx::Camera& camera, float xScale, int width,
                               int height, ScreenBounds& bounds) {
    kit::adclient::ImpressionRecord record;
    record.screenWidth = width;
    record.screenHeight = height;
    const gfx::Matrix view = gfx::CameraGetViewMatrix(&camera);
    const gfx::V3 at = gfx::FrameGetLTM(camera.frame).at;
    const float spread = float(width) * camera.viewWindow.x;
    float sum = 0.0f;
    for (int k = 0; k < surface.count; ++k) {
        const gfx::V3 p = gfx::TransformPoint(view, surface.points[k]);
        // A vertex at depth zero has no projection, as the division would give an infinity or a
        // NaN. It is left out of the bounds and the sum, while the mean still divides by the full
        // vertex count.
        if (p.z == 0.0f) {
            continue;
        }
        const float sx = p.x * spread / p.z, sy = p.y * spread / p.z;
        bounds.minX = std::min(bounds.minX, sx);
        bounds.maxX = std::max(bounds.maxX, sx);
        bounds.minY = std::min(bounds.minY, sy);
        bounds.maxY = std::max(bounds.maxY, sy);
        // The dot product is negative where the normal points against the viewing direction, which
        // means that the surface faces the camera.
        sum += gfx::Dot(at, surface.normals[k]);
    }
    if (surface.count == 0 || xScale == 0.0f) {
        return record; // no mean to take: nothing seen
    }
    // With four vertices whose dot products are -2 each and an x scale of 2, the sum is -8 and the
    // mean -8 / 2 / 4 = -1: in view, with an angle of 1.
    const float mean = sum / xScale / float(surface.count);
    // The clamp writes through the reference, so the next camera starts from these clamped bounds.
    // At 640 x 480, bounds of 100 to 400 across and 50 to 450 down give a diagonal of hypot(300,
    // 400) = 500.
    bounds.minX = std::max(bounds.minX, 0.0f);
    bounds.minY = std::max(bounds.minY, 0.0f);
    bounds.maxX = std::min(bounds.maxX, float(width));
    bounds.maxY = std::min(bounds.maxY, float(height));
    const float size = std::hypot(bounds.minX - bounds.maxX, bounds.minY - bounds.maxY);
    // The finite test has to come before the cast, because converting a NaN or an infinity to an
    // integer is undefined.
    if (mean < 0.0f && std::isfinite(size)) {
        record.inView = 1;
        record.size = int32_t(size);
        record.angle = std::fabs(mean);
    }
    return record;
}

} // namespace

// Gives back the one reference Swap took on the model's own texture. adTexture is not released
// here, since Swap adds no reference for it.
BannerAdElement::~BannerAdElement() {
    if (modelTexture) {
        gfx::TextureDestroy(modelTexture);
    }
}

void BannerAdElement::SetTextureLookup(TextureLookup lookup) {
    // The lookup is shared by the whole program, so a change applies to every element from its
    // next picture on.
    textureLookup = lookup ? lookup : LookUpInTextureManager;
}

int BannerAdElement::SurfaceAtomicOf(const std::string& modelFile) {
    for (const SurfaceRow& row : kSurfaceRows) {
        if (modelFile.find(row.modelFile) != std::string::npos) {
            return row.atomic;
        }
    }
    return kOtherModelsSurface;
}

bool BannerAdElement::IsUsableBannerName(const std::string& name) {
    // A name of exactly 64 characters passes and one of 65 does not. Two dots in a row are refused
    // anywhere in the name, so "a..b" fails as well.
    if (name.empty() || name.size() > kMaxBannerName || name.find("..") != std::string::npos) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets them pass.
        const unsigned char byte = static_cast<unsigned char>(c);
        return c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7f;
    });
}

std::string BannerAdElement::DefaultTexturePath(const std::string& name) {
    return kDefaultTextureFolder + name + kDefaultTextureExtension;
}

void BannerAdElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("BannerAdElement", name);
    ClumpElement::Serialize(serializer, name);
    serializer.SerializeString("Banner name", bannerName);
    serializer.EndSection();
    // Both searches wait until the section is done, because they depend on the model and the
    // banner name that the settings may just have changed.
    FindSurface();
    FindServerObject();
}

void BannerAdElement::FindSurface() {
    Clump& model = GetModel();
    const std::string& file = model.GetGeometryPath();
    std::vector<gfx::Atomic*> atomics;
    model.GetAtomics(atomics);
    const int number = SurfaceAtomicOf(file);
    // The number is an index, so "billboard_bottomlights.dff" with surface 15 needs a model of at
    // least 16 atomics. A shorter list leaves the element without a surface.
    surfaceAtomic = number < int(atomics.size()) ? atomics[size_t(number)] : nullptr;
    // The file name is remembered, so the same model is reported once and a change to another
    // unsuitable model is reported again.
    if (surfaceAtomic || reportedModel == file) {
        return;
    }
    reportedModel = file;
    DebugWarning("BannerAdElement \"%s\": the model %s has %d atomics, no ad surface %d; no ad on it\n",
                 GetName().c_str(), file.c_str(), int(atomics.size()), number);
}

void BannerAdElement::FindServerObject() {
    if (IsUsableBannerName(bannerName)) {
        serverObject = BannerServerHandler::Instance()->AddAdObject(bannerName);
        return;
    }
    serverObject = nullptr;
    // reportedName starts out empty, so without the second test an empty banner name would look as
    // if it had been reported already and never be logged.
    if (reportedName == bannerName && !reportedName.empty()) {
        return;
    }
    reportedName = bannerName;
    DebugWarning("BannerAdElement \"%s\": the banner name (%zu characters) is empty, too long or not a plain "
                 "file name; no ad on it\n",
                 GetName().c_str(), bannerName.size());
}

void BannerAdElement::Update(float dt) {
    ClumpElement::Update(dt);
    if (!surfaceAtomic || !serverObject) {
        return;
    }
    // kWaitingData passes this test too, but ApplyAdMediaToObject also asks for the object's ready
    // flag, which is set only once the object has gone on to kDone and its file is written.
    const bool downloadEnded =
        serverObject->state == BannerServerObject::kWaitingData || serverObject->state == BannerServerObject::kDone;
    if (BannerAdManager::Instance()->IsLevelReady() && downloadEnded && textureState != kAdShown) {
        ApplyAdMediaToObject();
    }
    if (textureState == kDefaultPending) {
        // The wait starts at zero, so the first Update looks at once. After a miss it is one
        // second: with dt = 0.25 the next look comes on the fourth frame after that.
        defaultRetryWait -= dt;
        if (defaultRetryWait <= 0.0f) {
            defaultRetryWait = kDefaultRetrySeconds;
            ApplyDefaultTexture();
        }
    }
    ReportImpressions();
}

bool BannerAdElement::Swap(gfx::Texture* texture) {
    gfx::Geometry* geometry = surfaceAtomic ? surfaceAtomic->geometry : nullptr;
    if (!texture || !geometry || geometry->materials.empty()) {
        return false;
    }
    gfx::Material* material = geometry->materials.front();
    // A flag of its own is needed because the model may have no texture, which makes null a valid
    // value to keep. Without the flag a second swap would store the first ad picture as the
    // model's own.
    if (!modelTextureKept) {
        modelTextureKept = true;
        modelTexture = material->texture;
        if (modelTexture) {
            // The reference is taken before MaterialSetTexture replaces the texture, so
            // modelTexture stays valid even if the material lets go of its own.
            gfx::TextureAddRef(modelTexture);
        }
    }
    adTexture = texture;
    gfx::TextureSetFilterMode(adTexture, gfx::kFilterLinear);
    gfx::MaterialSetTexture(material, adTexture);
    return true;
}

// Leaves textureState alone when the picture is not found, so that Update stays in kDefaultPending
// and tries again after the wait.
bool BannerAdElement::ApplyDefaultTexture() {
    if (textureState == kDefaultShown || !surfaceAtomic || !serverObject) {
        return false;
    }
    const std::string path = DefaultTexturePath(bannerName);
    gfx::Texture* texture = textureLookup(path);
    if (!texture) {
        return false;
    }
    AdTrace("BannerAdElement::ApplyDefaultTexture %s\n", path.c_str());
    Swap(texture);
    textureState = kDefaultShown;
    return true;
}

bool BannerAdElement::ApplyAdMediaToObject() {
    // ready is set in PictureDone together with the file name, so past this test GetFileName names
    // a written file.
    if (!surfaceAtomic || !serverObject || !serverObject->ready) {
        return false;
    }
    const std::string file = serverObject->GetFileName();
    Swap(textureLookup(file));
    textureState = kAdShown;
    AdTrace("BannerAdElement::ApplyAdMediaToObject - texture %s\n", file.c_str());
    return true;
}

bool BannerAdElement::ReportImpressions() {
    RwGraphics* graphics = RwGraphics::Instance();
    const Camera* screen = graphics->GetPrimaryCamera();
    // The size comes from the primary camera, or from the graphics when there is none, whichever
    // cameras are sampled below.
    const int width = screen ? int(screen->GetWidth()) : graphics->GetScreenWidth();
    const int height = screen ? int(screen->GetHeight()) : graphics->GetScreenHeight();
    const gfx::Camera* cameras[kMaxPlayers] = {nullptr, nullptr};
    int count = 0;
    if (GameParameters::Instance()->player_count == kMaxPlayers) {
        const PlayerInfo* info = PlayerInfo::Instance();
        for (const Camera* camera : {static_cast<const Camera*>(info->player1Camera),
                                     static_cast<const Camera*>(info->player2Camera)}) {
            // A player without a camera is skipped and the list closes up, so count may be 0, 1 or
            // 2 here. With 0 no sample is sent.
            if (camera && camera->GetRwCamera()) {
                cameras[count++] = camera->GetRwCamera();
            }
        }
    } else {
        const Camera* camera = graphics->GetCamera() ? graphics->GetCamera() : screen;
        if (camera && camera->GetRwCamera()) {
            cameras[count++] = camera->GetRwCamera();
        }
    }
    return ReportImpressionsFrom(cameras, count, width, height);
}

bool BannerAdElement::ReportImpressionsFrom(const gfx::Camera* const cameras[], int count, int width, int height) {
    const gfx::Geometry* geometry = surfaceAtomic ? surfaceAtomic->geometry : nullptr;
    if (!geometry || !serverObject || !surfaceAtomic->frame) {
        return false;
    }
    // The bounds start inside out, so the first vertex sets both ends: at width 640 a vertex at x
    // = 100 gives min(640, 100) = 100 and max(0, 100) = 100.
    ScreenBounds bounds{float(width), 0.0f, float(height), 0.0f};
    // The atomic's own frame under the clump's: its world matrix.
    const gfx::Matrix& world = gfx::FrameGetLTM(surfaceAtomic->frame);
    const gfx::V3 centre = gfx::TransformPoint(world, geometry->sphere.centre);
    const float xScale = GetModel().GetScale().x;
    for (int i = 0; i < count; ++i) {
        // A fresh record for each camera: one that misses the surface still sends a sample, which
        // carries the screen size and nothing seen.
        kit::adclient::ImpressionRecord record;
        record.screenWidth = width;
        record.screenHeight = height;
        if (cameras[i] && gfx::CameraFrustumTestSphere(cameras[i], centre, geometry->sphere.radius) !=
                              gfx::kFrustumOutside) {
            // Must be tested before SurfaceInWorld, which fills arrays of this size. It ends the
            // whole call, so the cameras after this one send no sample either.
            if (geometry->numVertices > kMaxVertices) {
                AdTrace("BannerAdElement::ReportImpressions ERROR: ad object has more than MAX_VERTICES "
                        "vertices\n");
                return false;
            }
            record = SampleOf(SurfaceInWorld(*geometry, world), *cameras[i], xScale, width, height, bounds);
        }
        serverObject->UpdateTarget(record);
    }
    return true;
}

} // namespace ads

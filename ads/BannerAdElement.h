#pragma once
// An ad billboard placed in a level: a ClumpElement whose ad surface (one atomic of its
// model, chosen by the model file's name) shows the game's own default picture for its
// ad name, "<PP>\BannerAd\Textures\<name>.bmp", until the ad's download (its
// BannerServerObject) has written a picture, which then takes its place. Every frame it
// measures how each player's camera sees the surface and hands the sample to the ad
// object, which reports it while it holds a target. Settings (section
// "BannerAdElement"): the ClumpElement's, then "Banner name".
//
// The element made by name is not read at once: until its settings are read it has no
// surface and no ad object, and then it neither swaps textures nor reports. A name that
// could reach outside the picture folder (a '\', '/', "..", ':' or a control
// character), an empty one or one longer than kMaxBannerName is used for nothing, with
// one log line; so is a surface number past the model's atomics. A missing default
// picture is looked for again at most once every kDefaultRetrySeconds.
//
// The sample per camera: in view when the kit's frustum test passes and the surface
// faces the camera (the mean of the viewing direction . each normal, over the clump's x
// scale, is negative); its size the diagonal of the screen rectangle of its vertices,
// clamped to the screen, whose bounds run on from one camera to the next in a frame;
// its angle that mean's magnitude. A clump scale of 0 or a surface without vertices
// leaves the sample at zero. At most kMaxVertices vertices, no allocation.
#include "elements/ClumpElement.h"
#include "kit/adclient/adclient.h"

#include <string>

namespace kit::gfx {
class Atomic;
class Camera;
class Texture;
} // namespace kit::gfx

namespace ads {

class BannerServerObject;

class BannerAdElement : public ClumpElement {
public:
    enum TextureState { kDefaultShown = 0, kAdShown = 1, kDefaultPending = 2 };
    static constexpr int kMaxVertices = 4;
    static constexpr size_t kMaxBannerName = 64;
    static constexpr float kDefaultRetrySeconds = 1.0f;

    // Finds a picture by path (the texture manager's by default); null when there is none.
    using TextureLookup = kit::gfx::Texture* (*)(const std::string& path);

    BannerAdElement() = default;
    ~BannerAdElement() override;
    const char* GetClassName() const override { return "BannerAdElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Update(float dt) override;

    // The surface's number among the model's atomics for a model file.
    static int SurfaceAtomicOf(const std::string& modelFile);
    // Whether an ad name may name a picture and an ad object.
    static bool IsUsableBannerName(const std::string& name);
    // The default picture of an ad name.
    static std::string DefaultTexturePath(const std::string& name);

    // The steps of Update, public for the tests. Each does nothing (and answers false)
    // without a surface or an ad object.
    bool ApplyDefaultTexture();
    bool ApplyAdMediaToObject();
    // The players' cameras: the current one with one player, each player's with two.
    bool ReportImpressions();
    // One sample per camera, at `width` x `height` pixels.
    bool ReportImpressionsFrom(const kit::gfx::Camera* const cameras[], int count, int width, int height);

    // Null goes back to the texture manager.
    static void SetTextureLookup(TextureLookup lookup);

    const std::string& GetBannerName() const { return bannerName; }
    kit::gfx::Atomic* GetSurfaceAtomic() const { return surfaceAtomic; }
    kit::gfx::Texture* GetAdTexture() const { return adTexture; }
    kit::gfx::Texture* GetModelTexture() const { return modelTexture; }
    BannerServerObject* GetServerObject() const { return serverObject; }
    int GetTextureState() const { return textureState; }

private:
    void FindSurface();
    void FindServerObject();
    // Puts the picture on the surface's first material, keeping the model's own once.
    bool Swap(kit::gfx::Texture* texture);

    std::string bannerName;
    kit::gfx::Atomic* surfaceAtomic = nullptr; // the clump's
    kit::gfx::Texture* adTexture = nullptr;    // the texture manager's
    kit::gfx::Texture* modelTexture = nullptr; // one reference held
    bool modelTextureKept = false;
    BannerServerObject* serverObject = nullptr; // the handler's
    int textureState = kDefaultPending;
    float defaultRetryWait = 0.0f;
    // What was last reported, so that a settings pass logs a fault once.
    std::string reportedModel, reportedName;
};

} // namespace ads

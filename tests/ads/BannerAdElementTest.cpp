// The ad billboard on the scripted client, with cameras of its own and a counting
// texture lookup in place of the texture manager: the surface by model name, the
// impression samples, the texture states and the default's retry, the names it refuses,
// a model without the surface, and an element updated before its settings are read.
#include "ads/BannerAdElement.h"
#include "tests/ads/AdTestFixture.h"
#include "tests/kit/adclient/AdTestSupport.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Registries.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "tests/render/NullGraphics.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace adstest;
using ads::BannerAdElement;
namespace gfx = kit::gfx;

constexpr const char* kAd = "TalvernTyres";
constexpr int kWidth = 160, kHeight = 120;
constexpr float kFrame = 1.0f / 60.0f;
// LookUp tells the two kinds of path apart by this prefix alone, so it has to match the folder the
// element asks for downloads in. Otherwise a download would be counted as a default lookup.
constexpr const char* kDownloads = "data\\pc\\bannerAd\\DownloadTextures\\";

// The counting texture lookup: the default pictures the test has, and any download.
struct Pictures {
    // Keyed by the whole path as the element asks for it. The map holds bare pointers, so clearing
    // it in a test leaves the textures themselves to the fixture.
    std::map<std::string, gfx::Texture*> defaults;
    gfx::Texture* downloaded = nullptr;
    int defaultLookups = 0;
    int downloadLookups = 0;
};
// The lookup is handed over as a plain function, which can carry no state, so it reaches the
// running test's Pictures through this pointer. It is set in SetUp and null between tests.
Pictures* pictures = nullptr;

// Counts each request before answering it, so a miss counts too. The rfind with position 0 asks
// whether the path starts with the prefix. A download gets the same picture whatever its name; a
// default that is not in the map gives null, which is how a test makes a default missing.
gfx::Texture* LookUp(const std::string& path) {
    if (path.rfind(kDownloads, 0) == 0) {
        ++pictures->downloadLookups;
        return pictures->downloaded;
    }
    ++pictures->defaultLookups;
    auto found = pictures->defaults.find(path);
    return found == pictures->defaults.end() ? nullptr : found->second;
}

// A model of `atomics` atomics, each on a frame of its own under the root; atomic
// `surface` is the given polygon (its first material textured "board"), the others a
// small triangle.
struct Polygon {
    // Parallel arrays with one normal for each point; GeometryOf takes the vertex count from
    // points alone.
    std::vector<gfx::V3> points, normals;
};
// The corners run anticlockwise seen from +z, at z = 0 and one unit up and down. The normal is
// separate from that order, so a case can turn the surface away from the camera without moving a
// corner.
Polygon Quad(float left, float right, gfx::V3 normal = {0, 0, 1}) {
    return {{{left, -1, 0}, {right, -1, 0}, {right, 1, 0}, {left, 1, 0}}, {normal, normal, normal, normal}};
}

// Builds a triangle fan around vertex 0: four points give (0, 1, 2) and (0, 2, 3), which is count
// - 2 triangles. It needs at least three points, all of the one material at index 0.
gfx::Geometry* GeometryOf(const Polygon& polygon) {
    const int count = int(polygon.points.size());
    gfx::Geometry* geometry = gfx::GeometryCreate(count, count - 2, gfx::kGeometryPositions | gfx::kGeometryNormals);
    geometry->positions = polygon.points;
    geometry->normals = polygon.normals;
    for (int t = 0; t + 2 < count; ++t) {
        geometry->triangles[size_t(t)] = {{0, uint16_t(t + 1), uint16_t(t + 2)}, 0};
    }
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(geometry, material);
    // The geometry keeps the material in use, so this gives up only the reference from
    // MaterialCreate. ModelFile does the same with the geometry once the atomic has it.
    gfx::MaterialDestroy(material);
    gfx::GeometryCalculateBoundingSphere(geometry);
    return geometry;
}

// Returns the bytes of a model file, so that the element goes through its own loading. The surface
// is the atomic added at that index; an index outside 0 .. atomics - 1 would leave a model of
// fillers only.
std::string ModelFile(int atomics, int surface, const Polygon& polygon) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    const Polygon filler{{{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    for (int i = 0; i < atomics; ++i) {
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameAddChild(clump->frame, frame);
        gfx::Geometry* geometry = GeometryOf(i == surface ? polygon : filler);
        gfx::Atomic* atomic = gfx::AtomicCreate();
        gfx::AtomicSetGeometry(atomic, geometry);
        gfx::GeometryDestroy(geometry);
        atomic->frame = frame;
        gfx::ClumpAddAtomic(clump, atomic);
    }
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    return {bytes.begin(), bytes.end()};
}

// The model name goes behind <PP>, which SetUp points at data\pc, where the tests write their
// models. The names are pasted between quotes as they are, so a quote inside one would end the
// value early.
std::string Settings(const std::string& model, const std::string& bannerName, gfx::V3 scale = {1, 1, 1}) {
    return "class type: \"class BannerAdElement\"\n[BannerAdElement] \"board\"\n{\n"
           "[ClumpElement] \"board\"\n{\n[GameElement] \"board\"\n{\n}\n[Clump] \"clump\"\n{\n"
           "\"geometry\" \"<PP>\\" +
           model + "\"\n\"Scale\" " + std::to_string(scale.x) + " " + std::to_string(scale.y) + " " +
           std::to_string(scale.z) + "\n}\n}\n\"Banner name\" \"" + bannerName +
           "\"\n}\n";
}

// Counts lines, not occurrences: a line that holds the text twice adds one. Lines logged earlier
// count as well, so a test that repeats a report compares with the count taken before it.
int Reports(const std::string& what) {
    int n = 0;
    for (const std::string& line : Debug::Instance()->GetRecentLines())
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

// A camera of our own at `position` looking along -z (right is -x, up +y).
struct TestCamera {
    // The right vector is the cross product of up and at: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0). A
    // point at negative x therefore lands on the positive side of the screen. The view window 0.5
    // by 0.375 has the 4:3 shape of the 160 by 120 screen.
    explicit TestCamera(gfx::V3 position, gfx::V3 at = {0, 0, -1}) {
        camera = gfx::CameraCreate();
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::Matrix* m = gfx::FrameGetMatrix(frame);
        m->at = at;
        m->up = {0, 1, 0};
        m->right = gfx::Cross(m->up, at);
        m->pos = position;
        gfx::FrameUpdateObjects(frame);
        gfx::CameraSetFrame(camera, frame);
        gfx::CameraSetViewWindow(camera, {0.5f, 0.375f});
        gfx::CameraSetNearClipPlane(camera, 0.05f);
        gfx::CameraSetFarClipPlane(camera, 100.0f);
    }
    // The frame is reached through the camera, so it has to go first. A copy of a TestCamera would
    // destroy both a second time, so the tests build each one in place.
    ~TestCamera() {
        gfx::FrameDestroy(gfx::CameraGetFrame(camera));
        gfx::CameraDestroy(camera);
    }
    gfx::Camera* camera = nullptr;
};

class BannerAd : public NullGraphics {
protected:
    // The order counts: the path and the classes are there before a model is read, the script
    // before Initialize, so that the manager starts with its one ad, and pictures before the
    // lookup is installed, because LookUp uses the pointer without a test.
    void SetUp() override {
        StartGraphics(kWidth, kHeight);
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        RegisterAdsClasses();
        manager = StartFakeManager(); // each download step within its frame
        fake::Ad ad;
        ad.name = kAd;
        ad.data = Bytes(adtest::Bmp(16, 8));
        fake::Script script;
        script.ads = {ad};
        fake::SetScript(script);
        ASSERT_TRUE(manager->Initialize());
        pictures = &lookups;
        BannerAdElement::SetTextureLookup(LookUp);
        defaultPicture = gfx::TextureCreate(nullptr);
        lookups.downloaded = gfx::TextureCreate(nullptr);
        // The key comes from the element's own path rule, so the fixture does not repeat how a
        // default's path is made up.
        lookups.defaults[BannerAdElement::DefaultTexturePath(kAd)] = defaultPicture;
    }
    // Runs against the order of use. The element goes while the manager and the textures still
    // exist, since it holds a reference to textures and has an ad object; the lookup is taken out
    // before the pictures it hands out are destroyed.
    void TearDown() override {
        element.reset();
        StopFakeManager(manager);
        BannerAdElement::SetTextureLookup(nullptr);
        gfx::TextureDestroy(defaultPicture);
        gfx::TextureDestroy(lookups.downloaded);
        pictures = nullptr;
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // The element read from its settings on `polygon` as atomic 8 of "billboard_tall.dff".
    BannerAdElement& Board(const Polygon& polygon, gfx::V3 scale = {1, 1, 1}, const std::string& name = kAd) {
        testsupport::WriteFile("data/pc/billboard_tall.dff", ModelFile(9, 8, polygon));
        element = std::make_unique<BannerAdElement>();
        EXPECT_TRUE(testsupport::ReadSettings(Settings("billboard_tall.dff", name, scale), *element, "board"));
        return *element;
    }
    // The samples the element's ad object sent.
    static std::vector<ImpressionRecord> Samples() {
        std::vector<ImpressionRecord> records;
        for (const fake::Call& call : fake::CallsOf("ADS_UpdateTarget"))
            records.push_back(call.record);
        return records;
    }
    // The ad object holds its target (its samples are sent from now on).
    static void TakeTarget(BannerAdElement& board) {
        ASSERT_NE(board.GetServerObject(), nullptr);
        ASSERT_TRUE(board.GetServerObject()->RequestTarget());
        fake::ClearCalls();
    }
    // The zone ready and the ad's picture downloaded.
    void Download() {
        manager->InitLevel(1);
        for (int frame = 0; frame < 20 && !element->GetServerObject()->ready; ++frame)
            manager->Update(kFrame);
        ASSERT_TRUE(element->GetServerObject()->ready);
    }
    // Goes through the first material of the surface, so it may be called only where the model has
    // its surface atomic.
    gfx::Texture* SurfaceTexture() const { return element->GetSurfaceAtomic()->geometry->materials[0]->texture; }

    ads::BannerAdManager* manager = nullptr;
    std::unique_ptr<BannerAdElement> element;
    Pictures lookups;
    gfx::Texture* defaultPicture = nullptr;
};

// The folder in front plays no part, with either slash or both mixed. A name without an entry of
// its own gives atomic 0, and so do the empty name and a listed name with another extension.
TEST(BannerAdSurface, TheModelFileNameChoosesTheSurfaceAtomic) {
    const struct {
        const char* file;
        int atomic;
    } cases[] = {
        {"billboard_tall.dff", 8},           {"<LP>\\objects\\xx/billboard_frame.dff", 10},
        {"billboard_simple.dff", 4},         {"billboard_bottomlights.dff", 15},
        {"billboard_toplights.dff", 8},      {"sign.dff", 0},
        {"billboard_tall.inst", 0},          {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BannerAdElement::SurfaceAtomicOf(c.file), c.atomic) << c.file;
}

// W = 160, H = 120; the camera 10 m in front of the quad (x = -1 .. 1, y = -1 .. 1) gives
// its corners at +-8 pixels of the formula, so 0 .. 8 after the clamp: size 11.
TEST_F(BannerAd, EachCameraSamplesTheSurfaceAsSeen) {
    // The camera called away stands where front does but looks along +z, so the quad lies behind
    // it.
    const TestCamera front({0, 0, 10}), farther({0, 0, 20}), away({0, 0, 10}, {0, 0, 1});
    const Polygon withVertexAtTheCamera{{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 10}},
                                        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    // A surface that is not seen still makes a sample: view flag, size and angle are 0, but the
    // screen's size is filled in.
    const ImpressionRecord zero{0, kWidth, kHeight, 0, 0.0f};
    // The size is the diagonal of the clamped box, cut to a whole number. Corners at 0 .. 8 give
    // sqrt(64 + 64) = 11.3, so 11; at scale 2 they reach 16, and sqrt(512) = 22.6 gives 22. One
    // sample is expected for each camera, and with two cameras both carry the nearer one's size.
    const struct Case {
        const char* what;
        Polygon polygon;
        gfx::V3 scale;
        std::vector<const gfx::Camera*> cameras;
        std::vector<ImpressionRecord> samples;
    } cases[] = {
        {"facing the camera", Quad(-1, 1), {1, 1, 1}, {front.camera}, {{1, kWidth, kHeight, 11, 1.0f}}},
        {"scaled 2: the normals' scale is taken out", Quad(-1, 1), {2, 2, 2}, {front.camera}, {{1, kWidth, kHeight, 22, 1.0f}}},
        {"seen from behind in the frustum", Quad(-1, 1, {0, 0, -1}), {1, 1, 1}, {front.camera}, {zero}},
        {"outside the frustum", Quad(-1, 1), {1, 1, 1}, {away.camera}, {zero}},
        // x = -30 lies at 240 pixels: clamped to 160 before the size (248 unclamped).
        {"partly off screen", Quad(-30, 1), {1, 1, 1}, {front.camera}, {{1, kWidth, kHeight, 160, 1.0f}}},
        // Three corners at -1 each over four: the mean is -0.75.
        {"a vertex at depth 0", withVertexAtTheCamera, {1, 1, 1}, {front.camera}, {{1, kWidth, kHeight, 11, 0.75f}}},
        // The farther camera alone would give +-4 pixels, size 5.
        {"two players", Quad(-1, 1), {1, 1, 1}, {front.camera, farther.camera},
         {{1, kWidth, kHeight, 11, 1.0f}, {1, kWidth, kHeight, 11, 1.0f}}},
        {"a zero x scale", Quad(-1, 1), {0, 1, 1}, {front.camera}, {zero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BannerAdElement& board = Board(c.polygon, c.scale);
        TakeTarget(board);
        // True for the unseen cases as well: the result says that samples were sent, not that the
        // surface was in view.
        EXPECT_TRUE(board.ReportImpressionsFrom(c.cameras.data(), int(c.cameras.size()), kWidth, kHeight));
        const std::vector<ImpressionRecord> samples = Samples();
        // An ASSERT, because the loop below indexes the expected samples by the position of the
        // real ones.
        ASSERT_EQ(samples.size(), c.samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].inView, c.samples[i].inView) << i;
            EXPECT_EQ(samples[i].screenWidth, kWidth);
            EXPECT_EQ(samples[i].screenHeight, kHeight);
            EXPECT_EQ(samples[i].size, c.samples[i].size) << i;
            EXPECT_NEAR(samples[i].angle, c.samples[i].angle, 1e-5f) << i;
        }
        // The element goes before the level is left, so the next case starts with a new ad object.
        // TakeTarget then clears the calls, which keeps this case's samples out of the next.
        element.reset();
        manager->ExitLevel();
    }
}

TEST_F(BannerAd, ASurfaceOfMoreThanFourVerticesIsNeverReported) {
    const TestCamera front({0, 0, 10});
    // A fifth point, with its normal, takes the quad one past the four vertices a surface may
    // have; GeometryOf then makes three triangles.
    Polygon pentagon = Quad(-1, 1);
    pentagon.points.push_back({0, 1.5f, 0});
    pentagon.normals.push_back({0, 0, 1});
    BannerAdElement& board = Board(pentagon);
    TakeTarget(board);
    // Two cameras, yet one trace line is expected: the surface is refused once for the call, not
    // once for each camera.
    const gfx::Camera* cameras[] = {front.camera, front.camera};
    EXPECT_FALSE(board.ReportImpressionsFrom(cameras, 2, kWidth, kHeight));
    EXPECT_TRUE(Samples().empty());
    EXPECT_EQ(Count(Traced(), "more than MAX_VERTICES vertices"), 1);
}

TEST_F(BannerAd, TheDefaultComesFirstAndTheDownloadReplacesIt) {
    BannerAdElement& board = Board(Quad(-1, 1));
    gfx::Texture* own = gfx::TextureCreate(nullptr);
    // Set before the first Update, because the element takes the model's own texture at its first
    // swap. From then on the material shows the default and the element holds the reference that
    // brings the count to 2.
    gfx::MaterialSetTexture(board.GetSurfaceAtomic()->geometry->materials[0], own);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kDefaultPending);

    board.Update(kFrame);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kDefaultShown);
    EXPECT_EQ(SurfaceTexture(), defaultPicture);
    EXPECT_EQ(defaultPicture->filter, gfx::kFilterLinear);
    EXPECT_EQ(board.GetModelTexture(), own);
    EXPECT_EQ(own->refCount, 2); // the test's and the element's

    Download();
    board.Update(kFrame);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kAdShown);
    EXPECT_EQ(SurfaceTexture(), lookups.downloaded);
    EXPECT_EQ(board.GetModelTexture(), own); // kept once, from the first swap
    // A further update once the ad is shown: the lookup counts must stay at one each, so neither
    // picture is searched for again.
    board.Update(kFrame);
    EXPECT_EQ(lookups.downloadLookups, 1);
    EXPECT_EQ(lookups.defaultLookups, 1);

    element.reset();
    EXPECT_EQ(own->refCount, 1);
    gfx::TextureDestroy(own);
}

TEST_F(BannerAd, ADownloadBeforeAnyDefaultGoesStraightToTheAd) {
    // Only the map is emptied, so the first Update finds no default and the state stays pending.
    // The download must then be taken from that state, without a default ever having been shown.
    lookups.defaults.clear();
    BannerAdElement& board = Board(Quad(-1, 1));
    board.Update(kFrame);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kDefaultPending);
    Download();
    board.Update(kFrame);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kAdShown);
    EXPECT_EQ(SurfaceTexture(), lookups.downloaded);
}

TEST_F(BannerAd, AMissingDefaultIsLookedForOnceASecond) {
    lookups.defaults.clear();
    BannerAdElement& board = Board(Quad(-1, 1));
    // 120 frames of 1/60 s make two seconds. The first lookup comes with the first update and the
    // second about a second later; a lookup in each frame would count 120.
    for (int frame = 0; frame < 120; ++frame)
        board.Update(kFrame);
    EXPECT_EQ(lookups.defaultLookups, 2);
    EXPECT_EQ(board.GetTextureState(), BannerAdElement::kDefaultPending);
}

TEST_F(BannerAd, ANameThatIsNotAPlainFileNameIsUsedForNothing) {
    const TestCamera front({0, 0, 10});
    // Both slashes, a colon, a control character, the empty name, two dots in a row and a name one
    // character over the limit. The two checks at the end of the test mark the other side: a name
    // of exactly the limit, and one with a space and a single dot, are usable.
    const std::string bad[] = {
        "..\\config", "a\\b", "a/b", "Brisan..Oil", "c:oil", std::string("tab\tname"), "",
        std::string(BannerAdElement::kMaxBannerName + 1, 'k'),
    };
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        // Taken before Board, since the report may come at reading or at the update. Each name
        // must add exactly one line to those of the names before it.
        const int before = Reports("the banner name");
        BannerAdElement& board = Board(Quad(-1, 1), {1, 1, 1}, name);
        board.Update(kFrame);
        EXPECT_EQ(board.GetServerObject(), nullptr);
        EXPECT_EQ(board.GetTextureState(), BannerAdElement::kDefaultPending);
        EXPECT_EQ(Reports("the banner name"), before + 1);
    }
    EXPECT_EQ(lookups.defaultLookups, 0);
    EXPECT_EQ(ads::BannerServerHandler::Instance()->Count(), 0u);
    EXPECT_TRUE(BannerAdElement::IsUsableBannerName(std::string(BannerAdElement::kMaxBannerName, 'k')));
    EXPECT_TRUE(BannerAdElement::IsUsableBannerName("Kolvo Cola.v2"));
}

TEST_F(BannerAd, AModelWithoutTheSurfaceAtomicGivesOneLogLineAndNoAd) {
    // Written here and not through Board, which makes nine atomics: this model has three, while
    // its file name asks for atomic 8. The settings are read twice to show that the log line is
    // not repeated.
    testsupport::WriteFile("data/pc/billboard_tall.dff", ModelFile(3, 0, Quad(-1, 1)));
    element = std::make_unique<BannerAdElement>();
    const std::string settings = Settings("billboard_tall.dff", kAd);
    ASSERT_TRUE(testsupport::ReadSettings(settings, *element, "board"));
    ASSERT_TRUE(testsupport::ReadSettings(settings, *element, "board"));
    EXPECT_EQ(element->GetSurfaceAtomic(), nullptr);
    EXPECT_EQ(Reports("billboard_tall.dff has 3 atomics, no ad surface 8"), 1);
    fake::ClearCalls();
    const TestCamera front({0, 0, 10});
    const gfx::Camera* cameras[] = {front.camera};
    for (int frame = 0; frame < 10; ++frame)
        element->Update(kFrame);
    EXPECT_FALSE(element->ReportImpressionsFrom(cameras, 1, kWidth, kHeight));
    EXPECT_EQ(lookups.defaultLookups, 0);
    EXPECT_TRUE(Samples().empty());
}

TEST_F(BannerAd, AnElementMadeByNameUpdatesSafelyBeforeItsSettings) {
    // Made by the registry alone, so the element has neither a model nor a banner name. It is
    // local to the test and therefore gone before TearDown stops the manager.
    std::unique_ptr<GameElement> made(GameElementRegistry().Create("BannerAdElement"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "BannerAdElement");
    manager->InitLevel(1);
    fake::ClearCalls();
    // 100 frames are about 1.7 seconds, longer than the one-second retry, so a lookup that was
    // merely put off would still be counted.
    for (int frame = 0; frame < 100; ++frame) {
        made->Update(kFrame);
        manager->Update(kFrame);
    }
    EXPECT_TRUE(Samples().empty());
    EXPECT_EQ(lookups.defaultLookups, 0);
}

} // namespace

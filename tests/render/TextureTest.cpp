/*
 * Checks texture lookup, texture dictionaries and transparency detection against small images
 * built in memory. The fixture starts a graphics device, maps "<PP>" to data\pc and writes three
 * TGA files there; the tests then ask the shared TextureManager for textures by path and compare
 * pointers, pixels, raster formats and the last error code. Dictionary tests also watch which
 * dictionary is current, since loading, creating and clearing all change it. Manager, file system
 * paths and the current dictionary are shared state, so the fixture clears the manager and the
 * paths after each test.
 */
#include "kit/gfx/texture.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/image.h"
#include "render/ImageReadTGA.h"
#include "render/RwTextureUtil.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

namespace {

// A 2 x 2 24-bit TGA of one colour.
std::string Tga(uint8_t r, uint8_t g, uint8_t b) {
    // 18 header bytes and 4 pixels of 3 bytes make 30 bytes, the size passed to DecodeTGA further
    // down. Pixels are stored blue first, so Tga(10, 20, 30) must read back as red 10, green 20,
    // blue 30.
    std::string file(18, '\0');
    file[2] = 2, file[12] = 2, file[14] = 2, file[16] = 24;
    for (int i = 0; i < 4; ++i)
        file += {char(b), char(g), char(r)};
    return file;
}

class TextureManagerTest : public NullGraphics {
protected:
    // The device has to run before the manager is set up, and "<PP>" must be mapped before a test
    // requests a path that starts with it.
    void SetUp() override {
        StartGraphics();
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        manager = TextureManager::Instance();
        manager->Init();
        testsupport::WriteFile("data/pc/textures/sky.tga", Tga(10, 20, 30));
        testsupport::WriteFile("data/pc/textures/road.tga", Tga(40, 50, 60));
        testsupport::WriteFile("data/pc/textures/roadmask.tga", Tga(128, 128, 128));
    }
    // Undoes SetUp from the end: the manager lets go of its textures while the device still runs,
    // and the base class shuts graphics down last.
    void TearDown() override {
        manager->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    TextureManager* manager = nullptr;
};

TEST_F(TextureManagerTest, NamesWithAndWithoutTgaGiveOneTexturePerFileAndMask) {
    // Starts from a known error state, so that the check after the lookups shows that they
    // recorded nothing.
    kit::gfx::SetLastError(kit::gfx::kErrorNone);
    Texture* sky = manager->GetTexture("<PP>\\textures\\Sky.TGA", nullptr, false);
    ASSERT_NE(sky, nullptr);
    // The same pointer for both spellings shows that the extension is not part of a texture's
    // identity. The name keeps the case of the first request but loses folder and extension.
    EXPECT_EQ(manager->GetTexture("<PP>\\textures\\Sky", nullptr, false), sky);
    EXPECT_EQ(sky->GetName(), "Sky");
    EXPECT_EQ(kit::gfx::GetLastError(), kit::gfx::kErrorNone); // the DDS probe before it records nothing
    ASSERT_NE(sky->GetRaster(), nullptr);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(kit::gfx::RasterReadPixels(sky->GetRaster(), rgba));
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(kit::gfx::RasterGetFormat(sky->GetRaster()), kit::gfx::kFormat888);

    Texture* road = manager->GetTexture("<PP>\\textures\\road.tga", nullptr, false);
    Texture* masked = manager->GetTexture("<PP>\\textures\\road.tga", "<PP>\\textures\\roadmask.tga", false);
    ASSERT_NE(road, nullptr);
    ASSERT_NE(masked, nullptr);
    EXPECT_NE(road, masked);
    // A mask makes a separate texture with an alpha format, and the pair is found again without
    // extensions. The total is therefore three: sky, road, and road with its mask.
    EXPECT_EQ(manager->GetTexture("<PP>\\textures\\road", "<PP>\\textures\\roadmask", false), masked);
    EXPECT_EQ(kit::gfx::RasterGetFormat(masked->GetRaster()), kit::gfx::kFormat8888);
    EXPECT_EQ(manager->GetTextures().size(), 3u);
    EXPECT_EQ(manager->GetTexture("<PP>\\textures\\missing", nullptr, false), nullptr);
    EXPECT_EQ(kit::gfx::GetLastError(), kit::gfx::kErrorTextureNotFound);
}

TEST_F(TextureManagerTest, MipmapSwitchesAreRestoredOnAHitToo) {
    kit::gfx::TextureSetMipmapping(true);
    kit::gfx::TextureSetAutoMipmapping(false);
    ASSERT_NE(manager->GetTexture("<PP>\\textures\\sky", nullptr, false), nullptr);
    EXPECT_TRUE(kit::gfx::TextureGetMipmapping());
    // Both switches are flipped and the last argument changes to true, so a lookup that returns
    // early with the stored texture without putting the caller's values back would be noticed.
    kit::gfx::TextureSetMipmapping(false);
    kit::gfx::TextureSetAutoMipmapping(true);
    ASSERT_NE(manager->GetTexture("<PP>\\textures\\sky", nullptr, true), nullptr); // a hit
    EXPECT_FALSE(kit::gfx::TextureGetMipmapping());
    EXPECT_TRUE(kit::gfx::TextureGetAutoMipmapping());
    kit::gfx::TextureSetAutoMipmapping(false);
}

TEST_F(TextureManagerTest, ClearEmptiesTexturesAndDictionariesAndRestoresTheDefault) {
    // Noted before the test makes any dictionary, because Clear has to bring exactly this one
    // back.
    kit::gfx::TexDictionary* original = kit::gfx::TexDictionaryGetCurrent();
    ASSERT_NE(manager->GetTexture("<PP>\\textures\\sky", nullptr, false), nullptr);
    kit::gfx::TexDictionary* created = manager->CreateDictionary();
    EXPECT_EQ(kit::gfx::TexDictionaryGetCurrent(), created);
    kit::gfx::TexDictionary* temporary = kit::gfx::TexDictionaryCreate();
    manager->AddDictionary(temporary, true);
    EXPECT_TRUE(manager->DestroyTemporaryDictionaries());
    // Destroying the temporary dictionary leaves none current; it does not fall back to the one
    // created before it. The second call returns false because no temporary dictionary is left.
    EXPECT_EQ(kit::gfx::TexDictionaryGetCurrent(), nullptr);
    EXPECT_FALSE(manager->DestroyTemporaryDictionaries());
    EXPECT_TRUE(manager->Clear());
    EXPECT_TRUE(manager->GetTextures().empty());
    EXPECT_EQ(manager->GetDictionaryCount(), 0u);
    EXPECT_EQ(kit::gfx::TexDictionaryGetCurrent(), original);
}

TEST_F(TextureManagerTest, DictionariesReadFromDiskAndFromAnArchiveByAlias) {
    kit::gfx::Image* image = DecodeTGA(reinterpret_cast<const uint8_t*>(Tga(1, 2, 3).data()), 30, "x");
    kit::gfx::Raster* raster =
        kit::gfx::RasterCreate(2, 2, 32, kit::gfx::kRasterTexture | kit::gfx::kFormat888);
    kit::gfx::RasterSetFromImage(raster, image);
    kit::gfx::ImageDestroy(image);
    kit::gfx::TexDictionary* source = kit::gfx::TexDictionaryCreate();
    kit::gfx::TexDictionaryAddTexture(source,
                                      kit::gfx::TextureSetName(kit::gfx::TextureCreate(raster), "Wall"));
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(kit::gfx::TexDictionaryWrite(source, chunk));
    // The chunk holds the written bytes, so the source can go; "Wall" can later come only from
    // what ReadDictionary builds.
    kit::gfx::TexDictionaryDestroy(source);
    std::vector<uint8_t> corrupt = chunk;
    // The sum is 44. Overwriting the first and fourth bytes of that field makes the width absurd
    // while the chunk keeps its length, unlike the "bad" entry, which just lacks its last 5 bytes.
    const size_t width = 12 + 8 + (4 + 4) + 4 + 4 * 3; // the first texture's width
    corrupt[width] = 0xFF;
    corrupt[width + 3] = 0x7F;
    std::vector<uint8_t> archive;
    std::string error;
    // Entries carry the expanded paths, so a request for "<PP>\misc\walls.txd" has to be resolved
    // through the mapping before it matches data\pc\misc\walls.txd.
    ASSERT_TRUE(packer::PackEntries(
        {{"data\\pc\\misc\\walls.txd", chunk},
         {"data\\pc\\misc\\bad.txd", std::vector<uint8_t>(chunk.begin(), chunk.end() - 5)},
         {"data\\pc\\misc\\corrupt.txd", corrupt}},
        false, archive, error));
    testsupport::WriteFile("data/pc.dat", std::string(archive.begin(), archive.end()));
    FileSystem::Instance()->AddDataFile("data\\pc.dat", true);

    kit::gfx::TexDictionary* walls = manager->ReadDictionary("<PP>\\misc\\walls.txd", false);
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(kit::gfx::TexDictionaryGetCurrent(), walls);
    // SetUp writes no wall.tga, so the texture has to come from the current dictionary, matched to
    // "Wall" without regard to case, folder or extension. The red value 1 confirms the pixels.
    Texture* wall = manager->GetTexture("<PP>\\textures\\wall.tga", nullptr, false); // from the dictionary
    ASSERT_NE(wall, nullptr);
    std::vector<uint8_t> rgba;
    kit::gfx::RasterReadPixels(wall->GetRaster(), rgba);
    EXPECT_EQ(rgba[0], 1);

    // Each failure returns null and leaves its own message: a cut chunk, a malformed texture and a
    // file that cannot be read are told apart in the log.
    EXPECT_EQ(manager->ReadDictionary("<PP>\\misc\\bad.txd", true), nullptr);
    EXPECT_NE(testsupport::ReadLog().find(
                  "TextureManager::ReadDictionary - <PP>\\misc\\bad.txd holds no texture dictionary."),
              std::string::npos);
    EXPECT_EQ(manager->ReadDictionary("<PP>\\misc\\corrupt.txd", true), nullptr);
    EXPECT_NE(testsupport::ReadLog().find("Texture dictionary: texture 0 is malformed"), std::string::npos);
    EXPECT_EQ(manager->ReadDictionary("<PP>\\misc\\none.txd", true), nullptr);
    EXPECT_NE(
        testsupport::ReadLog().find("TextureManager::ReadDictionary - Could not read <PP>\\misc\\none.txd."),
        std::string::npos);
    manager->Clear();
    FileSystem::Instance()->RemoveDataFile("data\\pc.dat");
}

TEST_F(TextureManagerTest, TransparencyByRasterAndUserData) {
    // Builds a two-pixel texture with one differing alpha value. Palettised rasters get it in
    // palette entry 1, others in the second pixel, whose alpha is byte 7 (4 bytes per pixel, alpha
    // last).
    auto make = [](int depth, int format, uint8_t alpha, uint8_t oddAlpha) {
        kit::gfx::Raster* raster = kit::gfx::RasterCreate(2, 1, depth, kit::gfx::kRasterTexture | format);
        if (kit::gfx::RasterIsPalettised(raster)) {
            for (auto& entry : raster->palette)
                entry.a = alpha;
            raster->palette[1].a = oddAlpha;
        } else {
            raster->pixels[3] = alpha;
            raster->pixels[7] = oddAlpha;
        }
        return kit::gfx::TextureCreate(raster);
    };
    // Differing alpha values make a texture transparent, not low ones: 128 and 128 gives false,
    // 128 and 255 gives true. For palettised rasters only the palette is filled in, and it decides
    // the same way.
    struct {
        kit::gfx::Texture* texture;
        bool transparent;
    } cases[] = {
        {make(32, kit::gfx::kFormat8888, 128, 128), false},
        {make(32, kit::gfx::kFormat8888, 128, 255), true},
        {make(32, kit::gfx::kFormat888, 10, 10), false},
        {make(8, kit::gfx::kFormatPal8 | kit::gfx::kFormat888, 10, 10), false},
        {make(4, kit::gfx::kFormatPal4 | kit::gfx::kFormat8888, 128, 128), false},
        {make(4, kit::gfx::kFormatPal4 | kit::gfx::kFormat8888, 128, 0), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(RwTextureUtil::IsRwTextureTransparent(cases[i].texture), cases[i].transparent) << i;
        // The answer is also kept on the texture as 1 or 0.
        EXPECT_EQ(cases[i].texture->userData["is_transparent"],
                  std::vector<int>{cases[i].transparent ? 1 : 0});
    }
    // Case 0 was just judged opaque and its pixels are unchanged, so true can only come from the
    // stored value. Code that edits alpha after the first query must therefore reset this entry.
    cases[0].texture->userData["is_transparent"] = {1}; // the stored answer wins
    EXPECT_TRUE(RwTextureUtil::IsRwTextureTransparent(cases[0].texture));
    // These textures were added to no dictionary, so the test destroys them itself.
    for (auto& c : cases)
        kit::gfx::TextureDestroy(c.texture);
}

} // namespace

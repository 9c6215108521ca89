// Writes the fuzz targets' seeds from the text fixture: archives from the packer
// (stored and compressed), the fixture's lines scrambled, and the text itself; and a
// save game, written, cut short and plain.
#include "core/CryptedStdFile.h"
#include "frontend/SaveGamePC.h"
#include "game/SaveData.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/image.h"
#include "kit/gfx/spline.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "kit/video/video.h"
#include "physics/Track.h"
#include "physics/TrackWorld.h"
#include "tools/packer/packer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Makes the missing folders first, since an output stream creates the file but no folder. Binary
// mode keeps "\r\n" and "\n" as they are on each platform, and truncation lets a second run
// replace the seeds of the first. The bytes come in a std::string, which may hold zeros, so
// callers must build it with a length or from iterators.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

// Takes the text fixture and the output folder. The seeds go into one subfolder per fuzz target,
// and where a target has several readers the seed begins with the byte that picks one. A wrong
// argument count returns 2; a failed pack or video returns 1 and leaves the seeds written so far
// in place.
int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // The extra parentheses round the first iterator keep this a variable; without them the line
    // would declare a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::path out = argv[2];
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (bool store : {true, false}) {
        std::vector<uint8_t> archive;
        std::string error;
        // Three sizes of entry go in: the whole fixture, four bytes with a line end inside, and an
        // entry of no bytes.
        if (!packer::PackEntries({{"data\\pc\\lines.txt", bytes},
                                  {"data\\pc\\short.txt", {'a', '\r', '\n', 'b'}},
                                  {"data\\empty.txt", {}}},
                                 store, archive, error)) {
            return 1;
        }
        Write(out / "fuzz_archive" / (store ? "stored.dat" : "compressed.dat"),
              {archive.begin(), archive.end()});
    }
    std::istringstream lines(text);
    std::string line, scrambled;
    // Lines are scrambled one at a time and the "\n" is added afterwards, so the line ends stay
    // readable in the result. A last line without its end gains one here.
    while (std::getline(lines, line)) {
        scrambled += CryptedStdFile::Scramble(line) + "\n";
    }
    Write(out / "fuzz_crypted" / "lines.txt", scrambled);
    // One scrambled line is followed by an empty line and by "zz", which was never scrambled.
    Write(out / "fuzz_crypted" / "short.txt", CryptedStdFile::Scramble("Key 1") + "\n\nzz\n");
    Write(out / "fuzz_readline" / "lines.txt", text);
    // Mixes the line ends: "\r\n", "\n", an empty line, then a lone "\r" before the last
    // character, and no end after it.
    Write(out / "fuzz_readline" / "short.txt", "a\r\nb\n\n\rc");
    // fuzz_images: the first byte picks the reader (0 TGA, 1 BMP, 2 texture dictionary).
    std::string tga = {'\0', '\0', 9, 0, 0, 3, 0, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20};
    // The explicit lengths matter: the second literal holds a zero byte, and without the 6 the
    // string would stop after its third byte.
    tga += std::string("\1\2\3\4\5\6\7\10\11", 9) + std::string("\x82\1\x02\0\2\1", 6);
    // The picking byte 0 is written as a count and a character, because the literal "\0" would
    // convert to an empty string.
    Write(out / "fuzz_images" / "mapped.tga", std::string(1, '\0') + tga);
    std::string rgb(18, '\0');
    rgb[2] = 10, rgb[12] = 2, rgb[14] = 2, rgb[16] = 32;
    rgb += std::string("\x81\1\2\3\4\x01\5\6\7\10\11\12\13\14", 14);
    Write(out / "fuzz_images" / "rle.tga", std::string(1, '\0') + rgb);
    kit::gfx::Image* image = kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(3, 2, 8));
    // Six one-byte values fill the 3 x 2 image of 8 bits a pixel.
    image->pixels = {0, 1, 2, 3, 4, 5};
    std::vector<uint8_t> bmp;
    kit::gfx::BMPEncode(image, bmp);
    // The encoded bytes are in a vector of their own, so the image can go before they are written
    // out.
    kit::gfx::ImageDestroy(image);
    Write(out / "fuzz_images" / "indexed.bmp", std::string(1, '\1') + std::string(bmp.begin(), bmp.end()));
    kit::gfx::TexDictionary* dictionary = kit::gfx::TexDictionaryCreate();
    kit::gfx::Raster* colour =
        kit::gfx::RasterCreate(2, 2, 32, kit::gfx::kRasterTexture | kit::gfx::kFormat8888);
    // The second raster differs from the first in size, depth and format, so one dictionary holds
    // both a 32-bit and a 4-bit palette texture.
    kit::gfx::Raster* indexed = kit::gfx::RasterCreate(
        2, 1, 4, kit::gfx::kRasterTexture | kit::gfx::kFormatPal4 | kit::gfx::kFormat888);
    kit::gfx::TexDictionaryAddTexture(dictionary,
                                      kit::gfx::TextureSetName(kit::gfx::TextureCreate(colour), "a"));
    kit::gfx::TexDictionaryAddTexture(dictionary,
                                      kit::gfx::TextureSetName(kit::gfx::TextureCreate(indexed), "b"));
    std::vector<uint8_t> chunk;
    kit::gfx::TexDictionaryWrite(dictionary, chunk);
    // Destroyed after the write, which still reads it. The textures and rasters are not released
    // one by one here.
    kit::gfx::TexDictionaryDestroy(dictionary);
    Write(out / "fuzz_images" / "dictionary.txd",
          std::string(1, '\2') + std::string(chunk.begin(), chunk.end()));
    // fuzz_scene: the first byte picks the reader (0 clump, 1 world, 2 clip).
    kit::gfx::Clump* dummy = kit::gfx::ClumpCreateDummy();
    kit::gfx::Frame* child = kit::gfx::FrameCreate();
    kit::gfx::FrameSetName(child, "child");
    // The child frame and the extension below must be in place before ClumpWrite, or the seed
    // would hold the bare dummy.
    kit::gfx::FrameAddChild(dummy->frame, child);
    dummy->extensions.push_back({1, {1, 2, 3, 4}});
    std::vector<uint8_t> clump;
    kit::gfx::ClumpWrite(dummy, clump);
    kit::gfx::ClumpDestroy(dummy);
    Write(out / "fuzz_scene" / "cube.dff", std::string(1, '\0') + std::string(clump.begin(), clump.end()));
    {
        // A cube skinned to a two-bone hierarchy on its child frame, and a clip for it.
        kit::gfx::Clump* skinned = kit::gfx::ClumpCreateDummy();
        kit::gfx::Frame* bone = kit::gfx::FrameCreate();
        kit::gfx::Frame* tip = kit::gfx::FrameCreate();
        kit::gfx::FrameAddChild(skinned->frame, bone);
        kit::gfx::FrameAddChild(bone, tip);
        // The frames' bone ids 0 and 1 are the same two numbers that the hierarchy gets in its
        // list of ids; tip hangs below bone, and the hierarchy is set on bone.
        kit::gfx::FrameSetBoneId(bone, 0);
        kit::gfx::FrameSetBoneId(tip, 1);
        const int ids[2] = {0, 1}, flags[2] = {0, kit::gfx::kNodePop};
        kit::gfx::Hierarchy* hierarchy =
            kit::gfx::HierarchyCreate(2, ids, flags, kit::gfx::kHierarchyFrameUpdates);
        kit::gfx::FrameSetHierarchy(bone, hierarchy);
        kit::gfx::Geometry* g = skinned->atomics[0]->geometry;
        kit::gfx::Skin* skin = kit::gfx::SkinCreate(2, g->numVertices);
        // The vertices take the two bones in turn: vertex 0 gets bone 0, vertex 1 bone 1, vertex 2
        // bone 0 again. An index must stay below the 2 bones the skin was created with.
        for (int v = 0; v < g->numVertices; ++v)
            skin->indices[size_t(v)] = {uint8_t(v % 2), 0, 0, 0};
        // Comes after the indices are filled in and before the geometry receives the skin.
        kit::gfx::SkinFinish(skin, g);
        kit::gfx::GeometrySetSkin(g, skin);
        // Hides the fixture's bytes of the same name until the end of this block; the clip below
        // uses this vector again.
        std::vector<uint8_t> bytes;
        kit::gfx::ClumpWrite(skinned, bytes);
        kit::gfx::ClumpDestroy(skinned);
        Write(out / "fuzz_scene" / "skinned.dff",
              std::string(1, '\0') + std::string(bytes.begin(), bytes.end()));
        // One list of keys for each of the two nodes, of uneven length: two keys for the first
        // node and one for the second.
        kit::gfx::Animation* clip = kit::gfx::AnimationCreateFromNodeKeys(
            0, {{{-1, 0, {}, {}}, {-1, 1, {0, 0.7f, 0, 0.7f}, {}}}, {{-1, 0, {}, {1, 0, 0}}}});
        // Empties the skinned clump's bytes, so that none of them can end up in the clip's seed.
        bytes.clear();
        kit::gfx::AnimationWrite(clip, bytes);
        kit::gfx::AnimationDestroy(clip);
        Write(out / "fuzz_scene" / "clip.anm",
              std::string(1, '\2') + std::string(bytes.begin(), bytes.end()));
    }
    kit::gfx::World* world = kit::gfx::WorldCreate({{-1, -1, -1}, {1, 1, 1}});
    world->materials.push_back(kit::gfx::MaterialCreate());
    // Created with new and handed to the world below; main does not delete it itself.
    auto* sector = new kit::gfx::WorldSector;
    sector->positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Normals, colours and texture coordinates each get three entries, one for each position; the
    // triangle's indices 0 to 2 stay inside them.
    sector->normals.assign(3, {0, 1, 0});
    sector->prelit.assign(3, {200, 100, 50, 255});
    sector->uvs.assign(3, {});
    sector->triangles = {{{0, 1, 2}, 0}};
    // The parentheses make eight bytes of value 1; braces would make two bytes, 8 and 1.
    sector->plugins.push_back({0xBABEFACE, std::vector<uint8_t>(8, 1)});
    kit::gfx::WorldAddSector(world, sector);
    std::vector<uint8_t> level;
    kit::gfx::WorldWrite(world, level);
    kit::gfx::WorldDestroy(world);
    Write(out / "fuzz_scene" / "level.bsp", std::string(1, '\1') + std::string(level.begin(), level.end()));
    {
        // fuzz_track: the first byte picks the reader (0 collision cache, 1 spline, 2
        // collision world); a two-sector world of two materials and its cache.
        CollisionWorld trackWorld;
        // Two materials, the second with an empty texture name, so the names made from this list
        // include that case.
        trackWorld.materialTextures = {"C_street", ""};
        for (float x : {0.0f, 1.0f}) {
            // A unit square of two triangles, the first with material 0 and the second with
            // material 1. The squares for x = 0 and x = 1 meet at x = 1, so the 8 vertices lie at
            // 6 different places.
            trackWorld.sectors.push_back(
                {{{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}}, {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}}});
        }
        std::vector<uint8_t> worldBytes, cacheBytes;
        WriteCollisionWorld(trackWorld, worldBytes);
        CollisionGeometry geometry = Track::CollectGeometry(trackWorld);
        // Changes the collected geometry in place, so it has to run between collecting and
        // encoding.
        Track::OptimizeGeometry(geometry);
        Track::EncodeCollisionFile(geometry, Track::MakeMaterialNames(trackWorld.materialTextures), 7,
                                   cacheBytes);
        Write(out / "fuzz_track" / "collision.dat",
              std::string(1, '\0') + std::string(cacheBytes.begin(), cacheBytes.end()));
        // The same cache without its last 16 bytes. The iterator arithmetic needs a cache of at
        // least 16 bytes.
        Write(out / "fuzz_track" / "bare.dat",
              std::string(1, '\0') + std::string(cacheBytes.begin(), cacheBytes.end() - 16));
        Write(out / "fuzz_track" / "world.bsp",
              std::string(1, '\2') + std::string(worldBytes.begin(), worldBytes.end()));
        const kit::gfx::V3 points[3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
        // The count 3 must match the array of points, since a pointer carries no length.
        kit::gfx::Spline* spline = kit::gfx::SplineCreate(3, kit::gfx::kSplineClosed, points);
        std::vector<uint8_t> splineBytes;
        kit::gfx::SplineWrite(spline, splineBytes);
        kit::gfx::SplineDestroy(spline);
        Write(out / "fuzz_track" / "edge.spl",
              std::string(1, '\1') + std::string(splineBytes.begin(), splineBytes.end()));
    }
    // fuzz_savegame: a profile in use, scrambled as the game stores it, cut, and plain.
    SaveData record;
    record.ResetCurrentProfile();
    record.SetProfileName("Seed \"Ace\"");
    // Taken after the name is set, as a later change to the record would not be in the checksum.
    record.UpdateChecksum();
    const std::string plain = SaveGamePC::FormatRecord(record);
    std::istringstream saveLines(plain);
    std::string stored;
    while (std::getline(saveLines, line)) {
        stored += CryptedStdFile::Scramble(line) + "\n";
    }
    Write(out / "fuzz_savegame" / "written.txt", stored);
    // Cuts at half the length, rounded down, wherever that falls, so the last line may be
    // incomplete.
    Write(out / "fuzz_savegame" / "cut.txt", stored.substr(0, stored.size() / 2));
    Write(out / "fuzz_savegame" / "plain.txt", plain);
    // fuzz_adclient: the first byte picks the check (0 zone, 1 picture header with the
    // claimed type in the next byte, 2 server address).
    Write(out / "fuzz_adclient" / "zone.txt",
          std::string(1, '\0') + "vostek-ads 1\nad Banner1 7 4 pic_one 100\nad Banner2 8 5 pic.two 20\r\n");
    std::string header(54, '\0');
    // A bitmap header of 54 bytes, 14 for the file part and 40 for the info part, for one pixel of
    // 24 bits. Bitmap rows are padded to a multiple of four bytes, so its 3 bytes of colour become
    // the 4 appended below.
    header[0] = 'B', header[1] = 'M', header[10] = 54, header[14] = 40, header[18] = 1, header[22] = 1;
    header[26] = 1, header[28] = 24;
    Write(out / "fuzz_adclient" / "picture.bmp", std::string("\1\4", 2) + header + std::string(4, 'p'));
    std::string targa(18, '\0');
    // A Targa header of 18 bytes for one uncompressed pixel of 32 bits, whose four bytes follow
    // without padding.
    targa[2] = 2, targa[12] = 1, targa[14] = 1, targa[16] = 32;
    Write(out / "fuzz_adclient" / "picture.tga", std::string("\1\5", 2) + targa + std::string(4, 'p'));
    Write(out / "fuzz_adclient" / "address.txt", std::string(1, '\2') + "http://127.0.0.1:8080/ads/");
    // Unlike the address above, this one has a user name before the host, a query and no port.
    Write(out / "fuzz_adclient" / "https.txt", std::string(1, '\2') + "https://user@ads.example.org/?q");
    // fuzz_adserver: whole requests.
    Write(out / "fuzz_adserver" / "get.txt", "GET /v1/zones/Level%201 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The declared length fits the body: "imp a 1 1 1 0.5" is 15 characters and its line end makes
    // 16.
    Write(out / "fuzz_adserver" / "post.txt",
          "POST /v1/impressions HTTP/1.1\r\nContent-Length: 16\r\nX-Vostek-Product: p\r\n\r\nimp a 1 1 1 0.5\n");
    // fuzz_video: three frames of 16 x 16 with sound, and the same without.
    for (int sampleRate : {0, 22050}) {
        const fs::path video = out / "fuzz_video" / (sampleRate ? "sound.avi" : "silent.avi");
        // The writer opens the path itself and does not go through Write, so the folder is made
        // here.
        fs::create_directories(video.parent_path());
        kit::video::VideoWriter writer;
        std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
        // 2205 samples last a tenth of a second at 22050 a second. The silent pass leaves them
        // unused.
        std::vector<float> samples(2205, 0.25f);
        bool written = writer.Open(video.string(), 16, 16, 10, sampleRate, nullptr);
        // A failed Open or frame ends the loop through the flag, and the check after it returns
        // the error.
        for (int frame = 0; written && frame < 3; ++frame) {
            // The first byte is 0, 80 and then 160, so no two frames are equal.
            pixels[0] = uint8_t(frame * 80);
            // Sound is added after its picture and only if that was written; with a sample rate of
            // 0 the second half is true without a call.
            written = writer.AddFrame(pixels.data(), nullptr) &&
                      (!sampleRate || writer.AddSamples(samples.data(), samples.size(), nullptr));
        }
        // Finish runs only when the frames went in, and its own failure counts too.
        if (!written || !writer.Finish(nullptr)) {
            return 1;
        }
    }
    return 0;
}

/*
 * Checks loading, saving, cloning, hiding, freezing and retexturing of clumps, and also detail
 * levels, billboards and the frame wrapper, on a null device that records draws instead of showing
 * them. Most models are built in memory, written below data/pc and loaded back through the <PP>
 * alias, so the path handling is tested too. The fixture sets up graphics, file system and
 * textures in that order and takes them down in reverse. Where a load fails or a value is
 * replaced, the tests look for the message in the log as well as at the result.
 */
#include "kit/gfx/clump.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes over the clump and destroys it once its bytes are made, so callers can pass a newly made
// one directly and must not use it afterwards.
void WriteClump(const char* path, kit::gfx::Clump* clump) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kit::gfx::ClumpWrite(clump, bytes));
    kit::gfx::ClumpDestroy(clump);
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Four boxes on the root frame, side by side in front of the camera.
kit::gfx::Clump* FourBoxes() {
    kit::gfx::Clump* clump = content::MakeBoxClump(1, nullptr);
    for (int i = 1; i < 4; ++i) {
        kit::gfx::Atomic* atomic = kit::gfx::AtomicCreate();
        // The added atomics share the first one's geometry and frame, so they lie in the same
        // place. The tests tell this model from a single box by its count of four atomics.
        kit::gfx::AtomicSetGeometry(atomic, clump->atomics[0]->geometry);
        atomic->frame = clump->frame;
        kit::gfx::ClumpAddAtomic(clump, atomic);
    }
    return clump;
}

std::string Tga(int size = 2) {
    std::string file(18, '\0');
    // The 18-byte header of an uncompressed true-colour TGA: type 2, then the low bytes of width
    // and height, then 24 bits per pixel. The high bytes stay 0, so the size has to fit in one
    // byte. The pixels follow in the order blue, green, red.
    file[2] = 2, file[12] = char(size), file[14] = char(size), file[16] = 24;
    for (int i = 0; i < size * size; ++i)
        file += {char(10), char(20), char(30)};
    return file;
}

class ClumpTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        // With this alias <PP>\models\bike.dff is the file the tests write as
        // data/pc/models/bike.dff.
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        TextureManager::Instance()->Init();
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        // The camera stands 5 before the origin and looks along +z, so a model at the origin is in
        // view and one at z = 30 has a depth of 35.
        kit::gfx::FrameTranslate(camera->GetFrame(), {0, 0, -5}, kit::gfx::kCombineReplace);
        RwGraphics::Instance()->SetCamera(camera, false);
    }
    void TearDown() override {
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    int DrawsOf(Clump& clump) {
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(camera->BeginUpdate());
        // The record is shared by all drawing, so it is emptied after BeginUpdate and just before
        // Render; what it holds afterwards was drawn by this clump.
        kit::gfx::NullDeviceRecord().draws.clear();
        clump.Render();
        camera->EndUpdate();
        return int(kit::gfx::NullDeviceRecord().draws.size());
    }
};

TEST_F(ClumpTest, InstTwinIsPreferredUnlessFlag4AndTheRootFrameIsALocalOffset) {
    kit::gfx::Clump* box = content::MakeBoxClump(1, nullptr);
    // An offset on the root frame of the plain file, to be found again as the local offset.
    box->frame->modelling.pos = {1, 2, 3};
    WriteClump("data/pc/models/bike.dff", box);
    // The twin has four atomics and the plain file one, so the count shows which of the two was
    // read.
    WriteClump("data/pc/models/bike.dff.inst", FourBoxes());
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("<PP>\\models\\bike.dff", "<PP>\\models\\", 0));
    EXPECT_TRUE(clump.IsLoadedFromInst());
    EXPECT_EQ(clump.GetGeometryPath(), "<PP>\\models\\bike.dff.inst");
    EXPECT_EQ(clump.GetRpClump()->atomics.size(), 4u);
    ASSERT_TRUE(clump.LoadClump("<PP>\\models\\bike.dff", "<PP>\\models\\", Clump::kLoadIgnoreInst));
    EXPECT_FALSE(clump.IsLoadedFromInst());
    EXPECT_EQ(clump.GetRpClump()->atomics.size(), 1u);
    // The root frame's place is kept apart from the clump's own position, which stays at zero.
    EXPECT_EQ(clump.GetLocalOffset(), Vector3(1, 2, 3));
    EXPECT_EQ(*clump.GetPosition(), Vector3());
    clump.SetPosition(Vector3(10, 0, 0));
    clump.Update(0.02f);
    // Update puts both together in the frame: 10 + 1 = 11 in x, while y and z come from the offset
    // alone.
    EXPECT_EQ(Vector3FromKit(kit::gfx::FrameGetLTM(clump.GetFrame()).pos), Vector3(11, 2, 3));

    Clump missing;
    // A file that can't be found still counts as loaded, with a dummy box in its place, so callers
    // have something to draw. Only an empty path, at the end of this test, returns false.
    EXPECT_TRUE(missing.LoadClump("<PP>\\models\\gone.dff", "", 0));
    ASSERT_NE(missing.GetRpClump(), nullptr); // the dummy
    EXPECT_EQ(missing.GetRpClump()->atomics.size(), 1u);
    std::string log = testsupport::ReadLog();
    // The message puts the path in angle brackets, which is why the alias appears with two of them
    // in front.
    EXPECT_NE(log.find("Clump::LoadClump: Failed to load file <<PP>\\models\\gone.dff>!"), std::string::npos);
    EXPECT_NE(log.find("Clump::LoadClump: Failed to read clump, creating a dummy clump."), std::string::npos);
    EXPECT_FALSE(missing.LoadClump("", "", 0));
}

TEST_F(ClumpTest, SettingsNameTheModelAndPlaceIt) {
    WriteClump("data/pc/models/four.dff", FourBoxes());
    Clump source;
    ASSERT_TRUE(source.LoadClump("<PP>\\models\\four.dff", "<PP>\\models\\", 0));
    source.SetPosition(Vector3(1, 2, 3));
    source.SetScale(Vector3(2, 2, 2));
    {
        File* file = FileSystem::Instance()->Open("clump.txt", "w");
        ASSERT_NE(file, nullptr);
        // The flag makes the serializer write; false below makes it read. The same Serialize call
        // does both, under the same name.
        AsciiSerializer writer(file, true, "clump.txt");
        source.Serialize(writer, "Crate");
        // The file has to be closed before it is opened again for reading, so that all of the text
        // is in it.
        file->Close();
        delete file;
    }
    Clump read;
    File* file = FileSystem::Instance()->Open("clump.txt", "r");
    ASSERT_NE(file, nullptr);
    AsciiSerializer reader(file, false, "clump.txt");
    // Nothing was loaded into this clump before. Reading the settings has to load the model they
    // name as well as place it.
    read.Serialize(reader, "Crate");
    file->Close();
    delete file;
    ASSERT_NE(read.GetRpClump(), nullptr);
    EXPECT_EQ(read.GetRpClump()->atomics.size(), 4u);
    EXPECT_EQ(read.GetGeometryPath(), "<PP>\\models\\four.dff");
    EXPECT_EQ(*read.GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(read.GetScale(), Vector3(2, 2, 2));
}

TEST_F(ClumpTest, HiddenAtomicsStayHiddenInClones) {
    WriteClump("data/pc/models/four.dff", FourBoxes());
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("<PP>\\models\\four.dff", "", 0));
    clump.Update(0);
    EXPECT_EQ(DrawsOf(clump), 4);
    // Hidden atomics are given by their index in the clump, so 1 and 3 are left.
    clump.SetHiddenAtomics({0, 2});
    EXPECT_EQ(DrawsOf(clump), 2);
    std::vector<kit::gfx::Atomic*> atomics;
    clump.GetAtomics(atomics);
    // Tell the drawn ones apart: hide the geometry of 1 and 3 by their render flag.
    atomics[1]->flags = 0;
    // If 1 were among the hidden ones, the count would have stayed at 2. It drops to 1, so 1 was
    // drawn until now.
    EXPECT_EQ(DrawsOf(clump), 1);
    // The flag goes back before cloning, so that just the hidden list decides what the clone
    // draws.
    atomics[1]->flags = kit::gfx::kAtomicRender;
    Clump* clone = clump.Clone();
    // The same indices must mean the same atomics in the clone, so it has to keep their order; the
    // geometry comparison below checks that.
    clone->SetHiddenAtomics(clump.GetHiddenAtomics());
    clone->Update(0);
    EXPECT_EQ(DrawsOf(*clone), 2);
    std::vector<kit::gfx::Atomic*> cloned;
    clone->GetAtomics(cloned);
    ASSERT_EQ(cloned.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cloned[i]->geometry, atomics[i]->geometry);
    delete clone;
}

TEST_F(ClumpTest, FrozenTurnedBoxKeepsItsNormalsOutwardAndItsSphere) {
    Clump clump;
    ASSERT_TRUE(clump.CreateDummy());
    clump.SetRotation(Quaternion::FromAxisAngle(float(M_PI) / 2, Vector3(0, 1, 0)));
    clump.SetPosition(Vector3(5, 0, 0));
    // Update brings the turn and the move into the frame before FreezeTransform works them into
    // the vertices.
    clump.Update(0);
    clump.FreezeTransform();
    const kit::gfx::Geometry* g = clump.GetRpClump()->atomics[0]->geometry;
    for (int i = 0; i < g->numVertices; ++i) {
        kit::gfx::V3 fromCentre = g->positions[i] - kit::gfx::V3{5, 0, 0};
        // Each vertex is seen from the box's new centre at x = 5. If the normals were turned the
        // opposite way to the positions, those of the side faces would give -0.5 here.
        EXPECT_GT(kit::gfx::Dot(fromCentre, g->normals[i]), 0.0f) << i; // still outward
        EXPECT_NEAR(kit::gfx::Length(g->normals[i]), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(g->sphere.centre.x, 5.0f, 1e-5f);
    // Half the diagonal of a box with edge 1 is sqrt(3) / 2 = 0.866; turning and moving must not
    // change it.
    EXPECT_NEAR(g->sphere.radius, 0.866f, 1e-3f);
    // The position and the frame go back to zero, otherwise the move, now in the vertices, would
    // be applied a second time.
    EXPECT_EQ(*clump.GetPosition(), Vector3());
    EXPECT_EQ(Vector3FromKit(kit::gfx::FrameGetLTM(clump.GetFrame()).pos), Vector3());
}

TEST_F(ClumpTest, AlternateTexturesSwapInWhileDrawnAndGiveTheirReferencesBack) {
    testsupport::WriteFile("data/pc/models/wall.tga", Tga());
    testsupport::WriteFile("data/pc/models/red_wall.tga", Tga());
    WriteClump("data/pc/models/box.dff", content::MakeBoxClump(1, "wall"));
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("<PP>\\models\\box.dff", "<PP>\\models\\", 0));
    Clump* clone = clump.Clone();
    kit::gfx::Material* material = clone->GetRpClump()->atomics[0]->geometry->materials[0];
    kit::gfx::Texture* own = material->texture;
    ASSERT_NE(own, nullptr);
    // The count before any swap; swapping in and out must come back to exactly this number, or the
    // texture would leak or be freed too early.
    int ownReferences = own->refCount;
    // The alternate's path is the prefix, the texture's own name and the ending: <PP>\models\red_
    // + wall + .tga.
    ClonedClumpWrapper wrapper(clone, "<PP>\\models\\red_", ".tga");
    EXPECT_EQ(clone->GetAlternateTextureCount(), 1);
    clone->SwapInAlternateTextures();
    EXPECT_NE(material->texture, own);
    EXPECT_EQ(material->texture->name, "red_wall");
    clone->SwapOutAlternateTextures();
    EXPECT_EQ(material->texture, own);
    EXPECT_EQ(own->refCount, ownReferences);
    clone->Update(0);
    // Rendering swaps the alternate in and out by itself, so after the draw the material must hold
    // its own texture again.
    DrawsOf(*clone); // through the callbacks
    EXPECT_EQ(material->texture, own);
    EXPECT_EQ(own->refCount, ownReferences);
    delete clone;

    Clump third;
    ASSERT_TRUE(third.LoadClump("<PP>\\models\\box.dff", "<PP>\\models\\", 0));
    // There is no blue_wall.tga, so no alternate is counted and the log names the texture.
    third.SetAlternateTexture("<PP>\\models\\blue_", ".tga");
    EXPECT_EQ(third.GetAlternateTextureCount(), 0);
    EXPECT_NE(testsupport::ReadLog().find("Clump::SetAlternateTexture, error creating texture wall."),
              std::string::npos);
}

TEST_F(ClumpTest, DetailLevelsByDepthAndNames) {
    ClumpLOD lod(4);
    const struct {
        // Depth is the distance along the view. At 100 the level stays at 3, the last of the four.
        float depth;
        int level;
    } cases[] = {{10, 0}, {22, 1}, {50, 2}, {64, 3}, {100, 3}};
    for (auto c : cases)
        EXPECT_EQ(lod.LevelForDepth(c.depth, 1, kGameModeGangWar), c.level) << c.depth;
    // At the same depth of 10 the two-player mode already takes level 1, where the single-player
    // case gives 0.
    EXPECT_EQ(lod.LevelForDepth(10, 2, kGameModeTwoPlayerGangWar), 1);
    EXPECT_FALSE(lod.Load("<PP>\\models\\", ".dff", "", 2, 0));
    EXPECT_NE(testsupport::ReadLog().find("ClumpLOD: Could not load LOD .dff."), std::string::npos);
    WriteClump("data/pc/models/carA.dff", content::MakeBoxClump(1, nullptr));
    WriteClump("data/pc/models/carB.dff", FourBoxes());
    // The level's letter goes in front of the ending, so car.dff with two levels loads carA.dff
    // and carB.dff.
    ASSERT_TRUE(lod.Load("<PP>\\models\\", "car.dff", "", 2, 0));
    EXPECT_EQ(lod.GetLevel(1)->GetRpClump()->atomics.size(), 4u);
    lod.GetLevel(0)->SetPosition(Vector3(0, 0, 30)); // 35 in front of the camera
    lod.GetLevel(0)->Update(0);
    // The depth is taken from level 0, and the level chosen for it must take over its position, or
    // the model would jump when the level changes.
    lod.Update(0, 0);
    EXPECT_EQ(lod.GetActiveLevel(), 1);
    EXPECT_EQ(*lod.GetLevel(1)->GetPosition(), Vector3(0, 0, 30));
}

TEST_F(ClumpTest, BillboardCornersAndAnimatedSheets) {
    Billboard billboard;
    billboard.Init(nullptr, 5, 6);
    billboard.size = 2;
    billboard.SetPosition(Vector3(1, 1, 1));
    Vector3 corners[4];
    billboard.GetCorners(Vector3(1, 0, 0), Vector3(0, 1, 0), corners);
    // The corners lie on the axes, each size = 2 from the centre, in the order right, up, left,
    // down.
    EXPECT_EQ(corners[0], Vector3(3, 1, 1));
    EXPECT_EQ(corners[1], Vector3(1, 3, 1));
    EXPECT_EQ(corners[2], Vector3(-1, 1, 1));
    EXPECT_EQ(corners[3], Vector3(1, -1, 1));

    Texture sheet;
    testsupport::WriteFile("data/pc/sheet.tga", Tga(16));
    ASSERT_TRUE(sheet.Load("data\\pc\\sheet.tga", nullptr));
    AnimatedBillboard animated;
    animated.Init(&sheet, 5, 6);
    // Four cells of 8 x 8 texels on a sheet of 16 x 16, so one texel is 1/16 in u and v.
    animated.SetSheet(2, 2);
    animated.frameCount = 4;
    animated.frameRate = 8;
    float t = 0;
    for (int step = 0; step < 8; ++step) {
        // Steps of 1/16 s add up without rounding. At 8 frames a second frame 3 starts at 3 / 8 =
        // 0.375 s and the animation ends at 4 / 8 = 0.5 s.
        animated.Update(0.0625f);
        t += 0.0625f;
        // Column plus twice the row. The cast drops the one-texel inset: for frame 3 uMin is
        // 0.5625, and twice that is 1.125, so column 1.
        int frame = int(animated.uMin * 2) + 2 * int(animated.vMin * 2);
        if (t >= 0.375f) {
            EXPECT_EQ(frame, 3) << t;
        }
        EXPECT_EQ(animated.IsFinished(), t >= 0.5f) << t;
    }
    // One texel in from each side of frame 3's cell.
    EXPECT_FLOAT_EQ(animated.uMin, 0.5f + 1 / 16.0f);
    EXPECT_FLOAT_EQ(animated.vMax, 1 - 1 / 16.0f);
    animated.SetSheet(0, 0);
    animated.SetFrame(1); // counts as 1 x 1, with a warning
    EXPECT_EQ(animated.rows, 1);
    EXPECT_NE(testsupport::ReadLog().find("AnimatedBillboard::SetFrame"), std::string::npos);
    animated.frameCount = 0;
    animated.SetFrame(0); // nothing to show
}

TEST_F(ClumpTest, FrameWrapperRotationOfAngleZeroIsTheIdentity) {
    kit::gfx::Frame* frame = kit::gfx::FrameCreate();
    RwFrameWrapper wrapper(frame);
    // A turn is set first, so that the identity below has to be written and can't be left over
    // from the new frame.
    wrapper.SetAxisRotation(Vector3(0, 1, 0), 1.0f);
    wrapper.SetRotation(Quaternion());
    // A reference to the frame's own matrix, so the later checks see each change without fetching
    // it again.
    const kit::gfx::Matrix& m = frame->modelling;
    EXPECT_NEAR(m.right.x, 1, 1e-6f);
    EXPECT_NEAR(m.at.z, 1, 1e-6f);
    EXPECT_NEAR(m.right.z, 0, 1e-6f);
    wrapper.SetTranslation(Vector3(1, 2, 3));
    EXPECT_EQ(m.pos.y, 2.0f);
    wrapper.SetRotation(Quaternion::FromAxisAngle(float(M_PI) / 2, Vector3(0, 1, 0)));
    EXPECT_NEAR(std::fabs(m.right.z), 1, 1e-5f);
    kit::gfx::FrameDestroy(frame);
}

} // namespace

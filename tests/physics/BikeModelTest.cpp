// The bikes' models from the built archive: shared per model, clones for the other
// bikes, the variants' dictionaries, a model without its dictionary, and a bike built on
// a chassis body another bike rode.
#include "BikeArchive.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/TextureManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

// Reads an archive entry whole, giving an empty string when it can't be opened; the last test uses
// it to copy model files out of the archive. The tests around it build bikes from a variant and a
// slot, then look at the model, its frames, its reference count and the chassis body. The fixture
// starts the physics engine, adds the archive and loads the collision shapes, and takes them down
// in the opposite order.
std::string ReadEntry(const char* name) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenReadBinary(name);
    if (!file)
        return std::string();
    std::string bytes(static_cast<size_t>(file->Length()), '\0');
    file->Read(bytes.data(), static_cast<int>(bytes.size()));
    files->Close(file);
    return bytes;
}

class BikeModels : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsEngine::Instance()->Init();
        biketest::AddBikeArchive();
        // These are the variants that the tests build bikes from; a test that builds another needs
        // it added here.
        Bike::LoadCollisionShapes({1, 6, 0, 2, 3, 4, 15});
    }
    void TearDown() override {
        Bike::ReleaseCollisionShapes();
        biketest::RemoveBikeArchive();
        PhysicsEngine::Instance()->Shutdown();
    }
};

TEST_F(BikeModels, TwoKestovVariantsShareOneModel) {
    auto first = std::make_unique<Bike>();
    auto second = std::make_unique<Bike>();
    first->Init(1, 0);
    second->Init(6, 1);
    // References are counted per model, not per variant: variants 1 and 6 both count towards model
    // 1. The first bike holds the shared model itself and the second a clone with frames of its
    // own.
    EXPECT_EQ(Bike::GetModelReferences(1), 2);
    EXPECT_EQ(first->GetModel(), Bike::GetSharedModel(1));
    ASSERT_NE(second->GetModel(), nullptr);
    EXPECT_NE(second->GetModel(), first->GetModel());
    EXPECT_EQ(second->frames.size(), 8u);
    // Deleting the bike that holds the shared model leaves the clone whole.
    first.reset();
    // The shared model must outlive the bike that used it directly, as the second bike still
    // counts as a user. It goes only when the count reaches 0.
    EXPECT_EQ(Bike::GetModelReferences(1), 1);
    ASSERT_NE(Bike::GetSharedModel(1), nullptr);
    for (int level = 0; level < 4; ++level) {
        Clump* clump = second->GetModel()->GetLevel(level);
        ASSERT_NE(clump, nullptr);
        ASSERT_NE(clump->GetRpClump(), nullptr);
        // The 8 frames have a mesh each, and the lamps make 9.
        EXPECT_EQ(clump->GetRpClump()->atomics.size(), 9u); // a mesh per frame and the lamps
    }
    second.reset();
    EXPECT_EQ(Bike::GetModelReferences(1), 0);
    EXPECT_EQ(Bike::GetSharedModel(1), nullptr);
}

// A restart builds new bikes on the level's chassis bodies: the one before left its
// motion on the body.
TEST_F(BikeModels, ABikeOnAReusedChassisStartsAtRest) {
    auto first = std::make_unique<Bike>();
    first->Init(1, 0);
    ASSERT_NE(first->GetChassis(), nullptr);
    first->GetChassis()->SetLinearVelocity(Vector3(20.0f, -3.0f, 7.0f));
    first->GetChassis()->SetAngularVelocity(Vector3(0.5f, 2.0f, -1.0f));
    // Only the bike goes here. The chassis body belongs to slot 0 and stays, so the next bike in
    // that slot gets the same one, which the assertion below checks.
    first.reset();
    Bike second;
    second.Init(6, 0);
    ASSERT_EQ(second.GetChassis(), Bike::GetChassisBody(0));
    EXPECT_EQ(second.GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(second.GetChassis()->GetAngularVelocity().Length(), 0.0f);
}

TEST_F(BikeModels, FrameCountsAndEnvironmentMapFrames) {
    const int variants[6] = {0, 1, 2, 3, 4, 15};
    const size_t counts[6] = {16, 8, 7, 6, 7, 6};
    for (int model = 0; model < 6; ++model) {
        Bike bike;
        bike.Init(variants[model], model);
        ASSERT_EQ(bike.frames.size(), counts[model]) << model;
        EXPECT_EQ(kit::gfx::FrameGetName(bike.frames[0]), "A");
        // Frames are named by letter in order, so the last name follows from the count: 8 frames
        // end at H, 16 at P.
        EXPECT_EQ(kit::gfx::FrameGetName(bike.frames.back()), std::string(1, char('A' + counts[model] - 1)));
        // One body material per detail level reflects the environment.
        EXPECT_EQ(bike.envMapFrames.size(), 4u);
        EXPECT_NE(bike.shadowModel, nullptr);
    }
}

TEST_F(BikeModels, EveryVariantHasItsOwnDictionary) {
    std::set<uint32_t> colours;
    for (int variant = 0; variant < kBikeVariantCount; ++variant) {
        const std::string folder = Bike::VariantFolder(variant);
        // The folder name's last character is cut off before the extension is added, as the
        // dictionary lies beside the folder and not in it.
        const std::string path = folder.substr(0, folder.size() - 1) + ".dict";
        kit::gfx::TexDictionary* dictionary = TextureManager::Instance()->ReadDictionary(path.c_str(), true);
        ASSERT_NE(dictionary, nullptr) << path;
        kit::gfx::Texture* body = kit::gfx::TexDictionaryFindNamedTexture(dictionary, "bike");
        ASSERT_NE(body, nullptr);
        const uint8_t* texel = body->raster->pixels.data();
        // The first texel's red, green and blue bytes are packed into one number to stand for the
        // skin. The set keeps equal colours once, so two variants with the same one would bring
        // the count below 18.
        colours.insert(uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16);
    }
    EXPECT_EQ(colours.size(), 18u);
}

TEST_F(BikeModels, AMissingDictionaryStillGivesAModel) {
    // The kestov model files without any dictionary.
    const std::string folder = testsupport::TestFolder() + "/loose/Bikes/kestov";
    std::filesystem::create_directories(folder);
    for (char level : {'A', 'B', 'C', 'D'}) {
        const std::string name = std::string("<PP>\\Bikes\\kestov\\bike") + level + ".dff";
        // The entries must be read while the path still leads to the archive, so the copying comes
        // before the path is switched.
        testsupport::WriteFile(folder + "/bike" + level + ".dff", ReadEntry(name.c_str()));
    }
    FileSystem::Instance()->RemovePath("<PP>");
    FileSystem::Instance()->SetPath("<PP>", "loose");
    Bike bike;
    // Variant 6 uses the kestov model, whose files are the only ones in the loose folder. The bike
    // must still get its model and all 8 frames.
    bike.Init(6, 1);
    ASSERT_NE(bike.GetModel(), nullptr);
    EXPECT_EQ(bike.frames.size(), 8u);
}

} // namespace

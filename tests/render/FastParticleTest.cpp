// The fast particle systems on the null device: pool and free list, emission refusals,
// the colour table, motion and trails, batching and the settings' bounds.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/FastParticleSystem.h"
#include "render/Immediate3DCache.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A constant emitter of the value.
void SetConstant(GenericFloatEmitter& emitter, float value) {
    auto constant = std::make_unique<ConstantEmitter>();
    constant->value = value;
    emitter.Set(std::move(constant));
}

// `size` is the number of records and `size2` the size each particle is drawn with. Automatic
// emission is off and gravity is zero, so only what a test emits or sets itself shows in its
// numbers. The count must be set before BuildPool; the emitters may still be changed afterwards,
// as several tests do with the life.
template <class System> void MakePool(System& system, int size, float life, float size2 = 0.5f) {
    system.autoGenerateParticles = false;
    system.numParticles = size;
    SetConstant(system.lifeTimeEmitter, life);
    SetConstant(system.sizeEmitter, size2);
    system.gravity = Vector3();
    system.BuildPool();
}

// Writes the system's block and reads `edit` (the text with one key replaced) back.
template <class System> void ReadEdited(System& system, const std::string& key, const std::string& value) {
    FileSystem* files = FileSystem::Instance();
    const int size = 16384;
    File* file = files->OpenMemory(new char[size](), size);
    {
        // The writer's scope closes before the position is read, so anything it still does on
        // destruction is inside the length that Tell returns.
        AsciiSerializer writer(file, true);
        system.Serialize(writer, "test");
    }
    // After the write the file position is the length of the text, so the zero-filled rest of the
    // buffer stays out of the string.
    std::string text(size_t(file->Tell()), '\0');
    file->seek(0, SEEK_SET);
    file->Read(text.data(), int(text.size()));
    files->Close(file);
    // The quotes keep the key from matching inside a longer one. A missing key ends only this
    // helper, and the calling test goes on with its own checks.
    const size_t at = text.find("\"" + key + "\"");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = text.find('\n', at);
    // Everything from the key to the end of its line is replaced and the newline is kept, so the
    // following key still starts on its own line.
    text.replace(at, end - at, "\"" + key + "\" " + value);
    // The new value may be longer or shorter than the old one, so the edited text gets a second
    // file of exactly its own length.
    File* input = files->OpenMemory(new char[text.size()], int(text.size()));
    input->Write(text.data(), int(text.size()));
    input->seek(0, SEEK_SET);
    AsciiSerializer reader(input, false);
    system.Serialize(reader, "test");
    files->Close(input);
}

TEST(FastParticles, PoolRefusesWhenFullOrLifeless) {
    FastParticleSystem system;
    EmittedParticle particle;
    // No pool until it is built: nothing emits, updates or counts.
    EXPECT_EQ(system.EmitParticle(), nullptr);
    EXPECT_FALSE(system.Emit(particle));
    system.Update(1.0f);
    EXPECT_EQ(system.GetLiveCount(), 0);

    MakePool(system, 3, 0.0f);
    EXPECT_FALSE(system.Emit(particle)) << "a life of 0 takes no record";
    EXPECT_EQ(system.GetLiveCount(), 0);
    // The life is drawn at each Emit, so changing the emitter takes effect without building the
    // pool again.
    SetConstant(system.lifeTimeEmitter, 2.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(system.Emit(particle)) << i;
    EXPECT_FALSE(system.Emit(particle)) << "full pool";
    EXPECT_EQ(system.GetLiveCount(), 3);

    // Emission by rate drains the accumulator even while the pool is full.
    system.autoGenerateParticles = true;
    // Half a second at 100 per second asks for 50 particles while all three records are taken. The
    // three have a life of 2 and none dies in that step, so the count must stay at 3.
    system.rate = 100.0f;
    system.Update(0.5f);
    EXPECT_EQ(system.GetLiveCount(), 3);
    system.Clear();
    EXPECT_EQ(system.GetLiveCount(), 0);
    system.autoGenerateParticles = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(system.Emit(particle)) << "Clear gives every record back, " << i;
}

TEST(FastParticles, EmitAddsToTheDrawnValuesAndScalesTheTotalLife) {
    FastParticleSystem system;
    MakePool(system, 4, 2.0f);
    system.positionEmitter.Set(std::make_unique<PointEmitter>());
    // The cast holds only because the line above has just put a PointEmitter there.
    static_cast<PointEmitter*>(system.positionEmitter.Get())->position = Vector3(0, 1, 0);
    system.SetPosition(Vector3(10, 0, 0));
    EmittedParticle particle;
    particle.position = Vector3(1, 2, 3);
    particle.velocity = Vector3(0, 0, 5);
    particle.lifeFactor = 2.0f;
    ASSERT_TRUE(system.Emit(particle));
    const FastParticlePool::Record& record = system.GetPool()[0];
    // The emitter's point, the system's position and the particle's own offset add up: (0, 1, 0) +
    // (10, 0, 0) + (1, 2, 3) = (11, 3, 3).
    EXPECT_EQ(record.position, Vector3(11, 3, 3));
    EXPECT_EQ(record.velocity, Vector3(0, 0, 5));
    // The factor stretches the total life only: 2 drawn times 2 gives 4, while the time remaining
    // starts at the drawn 2.
    EXPECT_FLOAT_EQ(record.life, 4.0f);
    EXPECT_FLOAT_EQ(record.remaining, 2.0f);
}

TEST(FastParticles, ColourTableFadesThroughTheFourKeys) {
    FastParticleSystem system;
    system.colours[0] = Color::FromRGBA(1, 0, 0, 1);
    system.colours[1] = Color::FromRGBA(0, 1, 0, 1);
    system.colours[2] = Color::FromRGBA(0, 0, 1, 1);
    system.colours[3] = Color::FromRGBA(0, 0, 0, 0);
    MakePool(system, 1, 1.0f);
    struct Case {
        // Entries run down with age, so (255 - entry) / 255 is the share of life gone. Entry 242
        // is 13 / 255, about 0.051, halfway through the first tenth; entry 229 is 26 / 255, about
        // 0.102, just past it.
        int entry;
        // Packed as alpha, red, green, blue from the high byte down, so 0xFF7D8100 is opaque with
        // red 125 and green 129.
        uint32_t colour;
    } const cases[] = {
        {255, 0xFFFF0000u}, // new: Color 1
        {242, 0xFF7D8100u}, // half the first tenth: Color 1 to Color 2
        {229, 0xFF00FE00u}, // just past a tenth: Color 2
        {127, 0xFF007E80u}, // mid-life: Color 2 to Color 3
        {0, 0x00000000u},   // dying: Color 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(system.GetTableColour(c.entry), c.colour) << "entry " << c.entry;
}

TEST(FastParticles, LiveCountsFallAsParticlesDieInEveryKind) {
    FastParticleSystem squares;
    FastParticleTrailSystem trails;
    FastHeatHazeParticleSystem haze;
    // All three kinds are driven through the shared base, so one loop holds them to the same
    // counting.
    FastParticlePool* const systems[] = {&squares, &trails, &haze};
    for (FastParticlePool* system : systems) {
        MakePool(*system, 8, 1.0f);
        EmittedParticle particle;
        system->Emit(particle);
        system->Emit(particle);
        // Two particles live 1 second and this third one 3. The steps add up to 0.5, 1 and 3
        // seconds, so each death falls exactly on the end of a step: a particle with nothing
        // remaining counts as dead.
        SetConstant(system->lifeTimeEmitter, 3.0f);
        system->Emit(particle);
        system->Update(0.5f);
        EXPECT_EQ(system->GetLiveCount(), 3) << system->GetClassName();
        system->Update(0.5f);
        EXPECT_EQ(system->GetLiveCount(), 1) << system->GetClassName();
        system->Update(2.0f);
        EXPECT_EQ(system->GetLiveCount(), 0) << system->GetClassName();
        // The dead records are free again.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(system->Emit(particle)) << system->GetClassName();
    }
}

TEST(FastParticles, MotionGravityAndTrailPointsShift) {
    FastParticleTrailSystem trails;
    MakePool(trails, 2, 10.0f);
    trails.gravity = Vector3(0, -10, 0);
    EmittedParticle particle;
    particle.velocity = Vector3(1, 0, 0);
    ASSERT_TRUE(trails.Emit(particle));
    // The reference stays good because the pool is not built again in this test.
    const FastParticlePool::Record& record = trails.GetPool()[0];
    // A new particle's trail points all start where it was emitted, so the trail has no length
    // until it moves.
    for (const Vector3& point : record.trail)
        EXPECT_EQ(point, Vector3());
    trails.Update(1.0f); // moves by the old velocity, then gravity
    EXPECT_EQ(record.position, Vector3(1, 0, 0));
    EXPECT_EQ(record.velocity, Vector3(1, -10, 0));
    EXPECT_EQ(record.trail[0], Vector3(1, 0, 0));
    EXPECT_EQ(record.trail[1], Vector3());
    trails.Update(1.0f);
    // The second step uses the velocity the first one left, (1, -10, 0), taking (1, 0, 0) to (2,
    // -10, 0). Point 0 holds the new position and the older ones move up one place.
    EXPECT_EQ(record.trail[0], Vector3(2, -10, 0));
    EXPECT_EQ(record.trail[1], Vector3(1, 0, 0));
    EXPECT_EQ(record.trail[2], Vector3());
    // Translate shifts the trail along with the position; otherwise the trail would stretch back
    // to the old place.
    trails.Translate(Vector3(0, 5, 0));
    EXPECT_EQ(record.position, Vector3(2, -5, 0));
    EXPECT_EQ(record.trail[2], Vector3(0, 5, 0));
}

TEST(FastParticles, SettingsKeepTheirBoundsAndReadingRebuildsThePool) {
    FastParticleSystem system;
    struct Case {
        const char* key;
        const char* value;
        // The rows run in order on one system, so each expects what the earlier ones left. A pool
        // size out of range is clamped, while a blend out of range leaves the value as it was. The
        // blend in the text is one lower than the one stored: "1" reads as 2 and "9" as 10.
        int pool, sourceBlend, destinationBlend;
    } const cases[] = {
        {"numParticles", "-5", 0, 5, 6},  {"numParticles", "70000", FastParticlePool::kMaxPoolSize, 5, 6},
        {"numParticles", "12", 12, 5, 6}, {"Blend Src", "11", 12, 5, 6},
        {"Blend Src", "1", 12, 2, 6},     {"Blend Dest", "-1", 12, 2, 6},
        {"Blend Dest", "9", 12, 2, 10},
    };
    for (const Case& c : cases) {
        ReadEdited(system, c.key, c.value);
        EXPECT_EQ(system.GetPoolSize(), c.pool) << c.key << " " << c.value;
        EXPECT_EQ(system.sourceBlend, c.sourceBlend) << c.key << " " << c.value;
        EXPECT_EQ(system.destinationBlend, c.destinationBlend) << c.key << " " << c.value;
    }
    EXPECT_NE(testsupport::ReadLog().find("\"numParticles\" 70000 is outside"), std::string::npos);
    EXPECT_NE(testsupport::ReadLog().find("\"Blend Dest\" -1 is outside"), std::string::npos);

    // A read loses the live particles, a write keeps them.
    SetConstant(system.lifeTimeEmitter, 1.0f);
    ASSERT_TRUE(system.Emit(EmittedParticle()));
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenMemory(new char[16384](), 16384);
    {
        AsciiSerializer writer(file, true);
        system.Serialize(writer, "test");
    }
    EXPECT_EQ(system.GetLiveCount(), 1);
    file->seek(0, SEEK_SET);
    AsciiSerializer reader(file, false);
    system.Serialize(reader, "test");
    files->Close(file);
    EXPECT_EQ(system.GetLiveCount(), 0);
    EXPECT_EQ(system.GetPoolSize(), 12);
}

// Drawing needs a camera and a texture.
class FastParticleDraws : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(100, 100);
        Immediate3DCache::Instance()->Init();
        std::string tga(18, '\0');
        // A TGA header for an uncompressed true-colour image of 2 x 2 pixels at 32 bits, rows from
        // the top. The 16 bytes of 0xFF that follow are its four opaque white pixels.
        tga[2] = 2, tga[12] = 2, tga[14] = 2, tga[16] = 32, tga[17] = 0x20;
        tga += std::string(16, '\xFF');
        testsupport::WriteFile("data/dot.tga", tga);
        RwInstallFileSystem();
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
        ASSERT_TRUE(camera->BeginUpdate());
        // The record is emptied after the update begins, so a test counts only its own draws.
        kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
    }
    void TearDown() override {
        camera->EndUpdate();
        // The textures go while the graphics are still running; the base class shuts those down
        // last.
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        Immediate3DCache::Instance()->Exit();
        NullGraphics::TearDown();
    }
    Camera* camera = nullptr;
};

TEST_F(FastParticleDraws, ThreeHundredParticlesDrawAsTwoBatches) {
    FastParticleSystem system;
    system.textureName = "data\\dot.tga";
    MakePool(system, 300, 5.0f);
    ASSERT_NE(system.GetTexture(), nullptr);
    system.Render(); // nothing live: nothing drawn
    EXPECT_TRUE(kit::gfx::NullDeviceRecord().draws.empty());
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(system.Emit(EmittedParticle()));
    system.Render();
    // This refers to the list inside the device's record. Assigning an empty record further down
    // clears that same list, so the reference then shows the draws of the trails and the haze.
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    ASSERT_EQ(draws.size(), 2u);
    // A batch holds at most 256 particles, so 300 split into 256 and 44, each a quad of 4 vertices
    // and 6 indices.
    EXPECT_EQ(draws[0].vertexCount, 256 * 4);
    EXPECT_EQ(draws[0].indexCount, 256 * 6);
    EXPECT_EQ(draws[1].vertexCount, 44 * 4);
    EXPECT_EQ(draws[1].indexCount, 44 * 6);
    EXPECT_EQ(Immediate3DCache::Instance()->vertexCount, 0) << "the batch buffers are given back";

    // The trail and heat-haze kinds batch the same way, three and four corners each.
    FastParticleTrailSystem trails;
    trails.textureName = "data\\dot.tga";
    FastHeatHazeParticleSystem haze;
    MakePool(trails, 300, 5.0f);
    MakePool(haze, 300, 5.0f);
    for (int i = 0; i < 300; ++i) {
        trails.Emit(EmittedParticle());
        haze.Emit(EmittedParticle());
    }
    kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
    trails.Render();
    haze.Render();
    ASSERT_EQ(draws.size(), 4u);
    // Draws 0 and 1 are the trails, 2 and 3 the haze. A trail is one triangle; a haze particle is
    // three triangles over four corners, and the haze draws with no texture raster bound.
    EXPECT_EQ(draws[1].indexCount, 44 * 3);
    EXPECT_EQ(draws[3].vertexCount, 44 * 4);
    EXPECT_EQ(draws[3].indexCount, 44 * 9);
    EXPECT_EQ(draws[3].textureRaster, 0);
}

TEST_F(FastParticleDraws, AbsoluteParticlesStayWhenTheSystemMoves) {
    for (bool absolute : {true, false}) {
        FastParticleSystem system;
        system.textureName = "data\\dot.tga";
        system.absolutePosition = absolute;
        // With size 0 the corners fall together on the particle's centre, so the first clip
        // coordinate depends on its position alone.
        MakePool(system, 1, 5.0f, 0.0f);
        ASSERT_TRUE(system.Emit(EmittedParticle()));
        // The camera looks down +z from the origin; the particle sits 10 m ahead.
        system.SetPosition(Vector3(0, 0, 10));
        // An absolute particle ignores the system's new position, so it has to be moved ahead of
        // the camera itself. A relative one gets there through SetPosition.
        if (absolute)
            system.Translate(Vector3(0, 0, 10));
        kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
        system.Render();
        const auto& draws = kit::gfx::NullDeviceRecord().draws;
        ASSERT_EQ(draws.size(), 1u);
        system.SetPosition(Vector3(3, 0, 10));
        system.Render();
        ASSERT_EQ(draws.size(), 2u);
        // The record is not emptied between the two renders, so draw 0 is from before the 3 m step
        // sideways and draw 1 from after it.
        const bool moved = draws[0].clip[0] != draws[1].clip[0];
        EXPECT_EQ(moved, !absolute) << "absolutePosition " << absolute;
    }
}

} // namespace

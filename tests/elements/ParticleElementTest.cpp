// The particle-system elements: their settings block, clones, quality and range.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/GeParticleSystem.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string WriteBlock(ParticleElement& element, const char* name) {
    FileSystem* files = FileSystem::Instance();
    const int size = 16384;
    File* file = files->OpenMemory(new char[size](), size);
    {
        AsciiSerializer writer(file, true);
        element.Serialize(writer, name);
    }
    std::string text(size_t(file->Tell()), '\0');
    file->seek(0, SEEK_SET);
    file->Read(text.data(), int(text.size()));
    files->Close(file);
    return text;
}

void ReadBlock(ParticleElement& element, const std::string& text, const char* name) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenMemory(new char[text.size()], int(text.size()));
    file->Write(text.data(), int(text.size()));
    file->seek(0, SEEK_SET);
    AsciiSerializer reader(file, false);
    element.Serialize(reader, name);
    files->Close(file);
}

TEST(ParticleElements, FastBlockRoundTripsAndRebuildsThePool) {
    GeFastParticleSystem source;
    source.quality = 1;
    source.enableFog = false;
    source.sortingOffset = 2.5f;
    source.group = 4;
    source.SetPosition(Vector3(1, 2, 3));
    FastParticleSystem* system = source.GetParticleSystem();
    system->numParticles = 40;
    system->rate = 12.0f;
    system->textureName = "<PP>\\Particles\\dust.tga";
    system->colours[2] = Color::FromRGBA(0.5f, 0.25f, 0, 1);
    system->absolutePosition = false;
    const std::string text = WriteBlock(source, "groundparticles_6");
    EXPECT_EQ(text.find("[GeFastParticleSystem] \"groundparticles_6\""), 0u) << text;

    GeFastParticleSystem copy;
    ReadBlock(copy, text, "groundparticles_6");
    EXPECT_EQ(copy.quality, 1);
    EXPECT_FALSE(copy.enableFog);
    EXPECT_FLOAT_EQ(copy.sortingOffset, 2.5f);
    EXPECT_EQ(copy.group, 4);
    FastParticleSystem* read = copy.GetParticleSystem();
    EXPECT_EQ(*read->GetPosition(), Vector3(1, 2, 3)) << "the system takes the element's place";
    EXPECT_EQ(read->GetPoolSize(), 40);
    EXPECT_FLOAT_EQ(read->rate, 12.0f);
    EXPECT_EQ(read->textureName, system->textureName);
    EXPECT_EQ(read->colours[2], system->colours[2]);
    EXPECT_FALSE(read->absolutePosition);
    EXPECT_EQ(WriteBlock(copy, "groundparticles_6"), text);

    // The other two kinds write their own section around the same parts.
    GeFastParticleTrailSystem trail;
    GeFastHeatHazeParticleSystem haze;
    EXPECT_EQ(WriteBlock(trail, "t").find("[GeFastParticleTrailSystem] \"t\""), 0u);
    const std::string hazeText = WriteBlock(haze, "h");
    EXPECT_EQ(hazeText.find("[GeFastHeatHazeParticleSystem] \"h\""), 0u);
    EXPECT_EQ(hazeText.find("\"texture\""), std::string::npos);
}

TEST(ParticleElements, ClonesFollowTheirSourceUntilEitherGoes) {
    auto source = std::make_unique<GeFastParticleSystem>();
    source->GetParticleSystem()->numParticles = 8;
    source->GetParticleSystem()->rate = 3.0f;
    std::unique_ptr<GeFastParticleSystem> clone(source->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParticleSystem()->GetPoolSize(), 8);
    EXPECT_FLOAT_EQ(clone->GetParticleSystem()->rate, 3.0f);

    // An editor read of the source reaches the clone.
    std::string text = WriteBlock(*source, "Spark Particles 2");
    const size_t at = text.find("\"emitter\" 3");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "\"emitter\" 40");
    ReadBlock(*source, text, "Spark Particles 2");
    EXPECT_FLOAT_EQ(clone->GetParticleSystem()->rate, 40.0f);

    std::unique_ptr<GeFastParticleSystem> second(source->Clone());
    second.reset(); // leaves the list
    ASSERT_EQ(source->GetClones().size(), 1u);
    source.reset(); // the clone outlives its source
    clone->UpdateClones();
}

TEST(ParticleElements, QualityAndSortedRangeDecideUpdatesAndDraws) {
    GameParameters* parameters = GameParameters::Instance();
    const int savedQuality = parameters->effectsQuality;
    parameters->effectsQuality = 1;
    struct Case {
        int quality;
        int live;
    } const cases[] = {{0, 1}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        GeFastParticleSystem element;
        element.quality = c.quality;
        FastParticleSystem* system = element.GetParticleSystem();
        system->numParticles = 4;
        auto life = std::make_unique<ConstantEmitter>();
        life->value = 5.0f;
        system->lifeTimeEmitter.Set(std::move(life));
        system->BuildPool();
        system->rate = 1.0f;
        element.Update(0.5f);
        EXPECT_EQ(system->GetLiveCount(), c.live) << "quality " << c.quality;
    }
    parameters->effectsQuality = savedQuality;

    // The camera sits at the origin until a source is set.
    GeFastParticleSystem element;
    element.SetPosition(Vector3(0, 0, 12));
    element.displayDistance = 10;
    EXPECT_FALSE(element.IsInSortedDisplayRange());
    element.sortingOffset = 5.0f;
    EXPECT_FLOAT_EQ(element.GetCameraDistance(), 7.0f);
    EXPECT_TRUE(element.IsInSortedDisplayRange());
    element.sortingOffset = 50.0f;
    EXPECT_FLOAT_EQ(element.GetCameraDistance(), 0.0f);
    element.displayDistance = 0; // the game's element display distance
    element.sortingOffset = 0.0f;
    element.SetPosition(Vector3(0, 0, GameSettings::Instance()->gameElementDisplayDistance + 1.0f));
    EXPECT_FALSE(element.IsInSortedDisplayRange());
}

TEST(ParticleElements, BillboardElementWithoutAnImageNeitherUpdatesNorDraws) {
    GeParticleSystem element;
    ParticleSystem* system = element.GetParticleSystem();
    EXPECT_EQ(system->GetFactory(), element.GetFactory()) << "the factory is given before any emission";
    EXPECT_EQ(element.GetFactory()->texture, element.GetTexture());
    EXPECT_EQ(element.GetFactory()->sourceBlend, 5);
    EXPECT_EQ(element.GetFactory()->destinationBlend, 6);
    system->rate = 10.0f;
    element.Update(1.0f);
    EXPECT_EQ(system->GetLiveCount(), 0);
    EXPECT_EQ(system->accumulator, 0.0f);
    element.Render();
    // Its block carries the factory and the texture's file inside the system's settings.
    const std::string text = WriteBlock(element, "startline_smoke");
    EXPECT_EQ(text.find("[GeParticleSystem] \"startline_smoke\""), 0u);
    EXPECT_NE(text.find("[Billboard Particle Factory] \"Particle Factory\""), std::string::npos);
    EXPECT_NE(text.find("[Texture] \"texture\""), std::string::npos);
}

} // namespace

// The particle-system elements: their settings block, clones, quality, range and parent.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "elements/GeFastHeatHazeParticleSystem.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/GeFastParticleTrailSystem.h"
#include "elements/GeParticleSystem.h"
#include "elements/PriorityCheckElement.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "tests/elements/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Sends particle elements through settings text in memory and checks what arrives in the particle
// system each one owns. WriteBlock and ReadBlock are the two directions of the same Serialize
// call, and the clone tests rely on a read of the source being passed on to its clones. The
// quality and range tests change settings shared by the whole program or read them from there.
// ParticleParents makes a finder state current so that an element can look up its parent by name;
// after the parent moves, the element needs an Update before its system's place or its range is
// read.
std::string WriteBlock(ParticleElement& element, const char* name) {
    FileSystem* files = FileSystem::Instance();
    const int size = 16384;
    File* file = files->OpenMemory(new char[size](), size);
    {
        // The writer lives in a scope of its own, so it is finished before the file's position is
        // taken as the length of the text.
        AsciiSerializer writer(file, true);
        element.Serialize(writer, name);
    }
    // The position after writing is the number of bytes written, so the unused rest of the buffer
    // stays out of the string.
    std::string text(size_t(file->Tell()), '\0');
    file->seek(0, SEEK_SET);
    file->Read(text.data(), int(text.size()));
    files->Close(file);
    return text;
}

// Fills a memory file with the text, goes back to its start and serializes in reading mode. The
// buffer is exactly as long as the text, with no terminating zero, so the file's size is what
// bounds the read.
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
    // Only the number is set here and BuildPool is not called. The copy's pool of 40 below
    // therefore comes from the read itself.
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
    // The place was set on the source element, yet it is looked up on the copy's system.
    EXPECT_EQ(*read->GetPosition(), Vector3(1, 2, 3)) << "the system takes the element's place";
    EXPECT_EQ(read->GetPoolSize(), 40);
    EXPECT_FLOAT_EQ(read->rate, 12.0f);
    EXPECT_EQ(read->textureName, system->textureName);
    EXPECT_EQ(read->colours[2], system->colours[2]);
    EXPECT_FALSE(read->absolutePosition);
    // Writing the copy again and comparing the whole text also covers the settings that are not
    // checked one by one above.
    EXPECT_EQ(WriteBlock(copy, "groundparticles_6"), text);

    // The other two kinds write their own section around the same parts.
    GeFastParticleTrailSystem trail;
    GeFastHeatHazeParticleSystem haze;
    EXPECT_EQ(WriteBlock(trail, "t").find("[GeFastParticleTrailSystem] \"t\""), 0u);
    const std::string hazeText = WriteBlock(haze, "h");
    EXPECT_EQ(hazeText.find("[GeFastHeatHazeParticleSystem] \"h\""), 0u);
    // Unlike the billboard element's block further down, the heat haze block has no texture key.
    EXPECT_EQ(hazeText.find("\"texture\""), std::string::npos);
}

TEST(ParticleElements, ClonesFollowTheirSourceUntilEitherGoes) {
    // Held by pointers so that the test can choose which of source and clone is destroyed first.
    auto source = std::make_unique<GeFastParticleSystem>();
    source->GetParticleSystem()->numParticles = 8;
    source->GetParticleSystem()->rate = 3.0f;
    std::unique_ptr<GeFastParticleSystem> clone(source->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParticleSystem()->GetPoolSize(), 8);
    EXPECT_FLOAT_EQ(clone->GetParticleSystem()->rate, 3.0f);

    // An editor read of the source reaches the clone.
    std::string text = WriteBlock(*source, "Spark Particles 2");
    // The rate is written under the key "emitter". The pattern is 11 characters long, the length
    // replaced below, so anything that follows the 3 is kept.
    const size_t at = text.find("\"emitter\" 3");
    // Has to stop the test: replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "\"emitter\" 40");
    ReadBlock(*source, text, "Spark Particles 2");
    // Nothing was called on the clone. Reading the source is enough to carry the new rate over.
    EXPECT_FLOAT_EQ(clone->GetParticleSystem()->rate, 40.0f);

    std::unique_ptr<GeFastParticleSystem> second(source->Clone());
    second.reset(); // leaves the list
    ASSERT_EQ(source->GetClones().size(), 1u);
    source.reset(); // the clone outlives its source
    // With its source gone, the clone must still be able to run this without reaching for the
    // deleted element.
    clone->UpdateClones();
}

TEST(ParticleElements, QualityAndSortedRangeDecideUpdatesAndDraws) {
    GameParameters* parameters = GameParameters::Instance();
    // The setting belongs to the whole program, so it is put back below. The loop uses only
    // EXPECT, which does not return early and so cannot skip that.
    const int savedQuality = parameters->effectsQuality;
    parameters->effectsQuality = 1;
    // An element runs when its quality is not above the setting: with the setting at 1, qualities
    // 0 and 1 emit and 2 does not.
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
        // Five seconds is far longer than the half second simulated, so a particle that is born is
        // still alive when counted.
        life->value = 5.0f;
        system->lifeTimeEmitter.Set(std::move(life));
        // Built after the particle number is set, because the pool takes its size from it.
        system->BuildPool();
        system->rate = 1.0f;
        // Half a second at a rate of 1 already gives one live particle, so the first does not wait
        // for a full second.
        element.Update(0.5f);
        EXPECT_EQ(system->GetLiveCount(), c.live) << "quality " << c.quality;
    }
    parameters->effectsQuality = savedQuality;

    // The camera sits at the origin until a source is set.
    GeFastParticleSystem element;
    element.SetPosition(Vector3(0, 0, 12));
    // The element is 12 m away, so a display distance of 10 leaves it out until the sorting offset
    // is taken off.
    element.displayDistance = 10;
    EXPECT_FALSE(element.IsInSortedDisplayRange());
    // The offset brings the element nearer: 12 - 5 = 7, inside the 10 m.
    element.sortingOffset = 5.0f;
    EXPECT_FLOAT_EQ(element.GetCameraDistance(), 7.0f);
    EXPECT_TRUE(element.IsInSortedDisplayRange());
    // 12 - 50 would be negative, and the distance stops at 0.
    element.sortingOffset = 50.0f;
    EXPECT_FLOAT_EQ(element.GetCameraDistance(), 0.0f);
    element.displayDistance = 0; // the game's element display distance
    element.sortingOffset = 0.0f;
    // The offset is back at 0, so the element lies exactly 1 m beyond the game's own limit.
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
    // One second at a rate of 10 would give several particles. Without an image none is born, and
    // the accumulator stays at 0, so the time is not saved up for a later burst.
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

TEST(ParticleElements, ABlockPastTheFirstCopyRoomReachesACloneWholeOrNotAtAll) {
    struct Case {
        // Both lengths exceed the 16384 bytes of WriteBlock, which is why this test copies with
        // CopySettingsTo. At 40000 the copy still has to succeed; at 1048576 it has to be refused
        // as a whole.
        size_t nameLength;
        bool copied;
    } const cases[] = {{40000, true}, {size_t(1) << 20, false}};
    for (const Case& c : cases) {
        GeFastParticleSystem source;
        source.SetName("long smoke");
        source.GetParticleSystem()->textureName = std::string(c.nameLength, 't');
        // A block cut off within the long name would lose this value, so finding 7 in the clone
        // shows that it arrived complete.
        source.GetParticleSystem()->rate = 7.0f; // written after the texture's name
        GeFastParticleSystem clone;
        // Differs from the source's 7, so a refused copy can be told from one that went through.
        clone.GetParticleSystem()->rate = 2.0f;
        // Counted before the copy, because only the difference tells whether this case added a
        // line.
        const int lines = elementtest::Reports("long smoke: its settings do not fit");
        source.CopySettingsTo(&clone);
        const FastParticleSystem* copied = clone.GetParticleSystem();
        if (c.copied) {
            EXPECT_EQ(copied->textureName, source.GetParticleSystem()->textureName);
            EXPECT_FLOAT_EQ(copied->rate, 7.0f);
            EXPECT_EQ(elementtest::Reports("long smoke: its settings do not fit"), lines);
        } else {
            EXPECT_TRUE(copied->textureName.empty()) << "nothing of the block is read";
            EXPECT_FLOAT_EQ(copied->rate, 2.0f);
            EXPECT_EQ(elementtest::Reports("long smoke: its settings do not fit"), lines + 1);
        }
    }
}

// Parents found through the current game state.
class ParticleParents : public ::testing::Test {
protected:
    void SetUp() override {
        // The state has to be registered before it is requested by name, and SetGame then makes it
        // the current one.
        GameStateRegistry().Register("ParticleFinder",
                                     [] { return static_cast<GameState*>(new elementtest::FinderState); });
        program->RequestGame("ParticleFinder");
        program->SetGame();
        state = dynamic_cast<elementtest::FinderState*>(program->GetCurrentState());
        ASSERT_NE(state, nullptr);
        house.SetName("house");
        // The list holds a plain pointer to the fixture's member. TearDown ends the program before
        // the fixture, and with it the house, is destroyed.
        state->elements.push_back(&house);
    }
    void TearDown() override {
        program->Exit();
        program->RequestGame("");
    }
    // The element's own place one metre along x and turned a quarter about z, under the
    // house; then the house is updated twice, moved 10 m and turned.
    void ExpectFollowsTheHouse(ParticleElement& element, const char* what) {
        const float quarter = float(M_PI) / 2;
        element.isParented = true;
        element.parentName = "house";
        element.SetPosition(Vector3(1, 0, 0));
        element.SetRotation(Quaternion::FromAxisAngle(quarter, Vector3(0, 0, 1)));
        // The first step only moves the house. The second also turns it, so the element's offset
        // has to swing round with it: from 1 m along x to 1 m along z, at x 15.
        struct Step {
            Vector3 housePosition;
            float houseTurn; // about y
        } const steps[] = {{Vector3(5, 0, 0), 0.0f}, {Vector3(15, 0, 0), quarter}};
        for (const Step& step : steps) {
            house.SetPosition(step.housePosition);
            const Quaternion turn = Quaternion::FromAxisAngle(step.houseTurn, Vector3(0, 1, 0));
            house.SetRotation(turn);
            // A single update after the house has moved must be enough, or the particles would
            // trail a frame behind.
            element.Update(0.02f);
            const Vector3 expected = step.housePosition + turn.Rotate(Vector3(1, 0, 0));
            const Vector3 at = *element.GetSystem()->GetPosition();
            EXPECT_NEAR((at - expected).Length(), 0.0f, 1e-4f)
                << what << " house at x " << step.housePosition.x;
            // The parent's turn stands on the left: the element's own rotation applies first, then
            // the house's.
            const Quaternion want = turn * Quaternion::FromAxisAngle(quarter, Vector3(0, 0, 1));
            const Quaternion got = *element.GetSystem()->GetRotation();
            // A quaternion and its negative describe the same rotation, so the absolute value of
            // the dot product is compared with 1.
            const float dot = want.w * got.w + want.x * got.x + want.y * got.y + want.z * got.z;
            EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << what << " house at x " << step.housePosition.x;
        }
        // If the carried place were written back to the element, the house's position would be
        // added again with each update.
        EXPECT_EQ(element.GetPosition()->x, 1.0f) << what << ": the own place stays relative";
    }
    MainProgram* program = MainProgram::Instance();
    elementtest::FinderState* state = nullptr;
    PriorityCheckElement house;
};

TEST_F(ParticleParents, AMovedAndTurnedParentCarriesEveryKindOfSystemInTheSameFrame) {
    GeFastParticleSystem fast;
    GeParticleSystem billboard; // no image: it follows though it neither simulates nor draws
    GeFastParticleTrailSystem trail;
    GeFastHeatHazeParticleSystem haze;
    ExpectFollowsTheHouse(fast, "GeFastParticleSystem");
    ExpectFollowsTheHouse(billboard, "GeParticleSystem");
    ExpectFollowsTheHouse(trail, "GeFastParticleTrailSystem");
    ExpectFollowsTheHouse(haze, "GeFastHeatHazeParticleSystem");

    // Unparented, the element's place is the system's.
    GeFastParticleSystem loose;
    loose.SetPosition(Vector3(3, 4, 5));
    loose.Update(0.02f);
    EXPECT_EQ(*loose.GetSystem()->GetPosition(), Vector3(3, 4, 5));
}

TEST_F(ParticleParents, ASystemIsInRangeWhereItsParentCarriesIt) {
    // The camera sits at the origin; the house 500 m away, the smoke 10 m above it.
    GeFastParticleSystem smoke;
    smoke.isParented = true;
    smoke.parentName = "house";
    // On its own this place is 10 m from the camera and would be in range both times, so the first
    // case fails if the parent is ignored.
    smoke.SetPosition(Vector3(0, 10, 0));
    smoke.displayDistance = 100;
    // The carried places are (500, 10, 0), about 500 m away, and (0, 5, 40), about 40.3 m away,
    // against a limit of 100 m.
    struct Case {
        Vector3 housePosition;
        bool inRange;
    } const cases[] = {{Vector3(500, 0, 0), false}, {Vector3(0, -5, 40), true}};
    for (const Case& c : cases) {
        house.SetPosition(c.housePosition);
        // Brings the carried place up to date before the distance is read.
        smoke.Update(0.02f);
        EXPECT_NEAR(smoke.GetCameraDistance(), (c.housePosition + Vector3(0, 10, 0)).Length(), 1e-3f)
            << c.housePosition.x;
        EXPECT_EQ(smoke.IsInSortedDisplayRange(), c.inRange) << c.housePosition.x;
    }
}

} // namespace

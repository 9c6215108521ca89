// The configurable particle system: emission by rate and maximum, particle ageing and
// the frame-16 death, emitter kinds swapped before their values, the actions and the
// guards on bad settings and a missing factory.
#include "render/ParticleSystem.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Registries.h"
#include "render/RenderClasses.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Plain particles, counted as they come and go.
class CountingFactory : public ParticleFactory {
public:
    const char* GetClassName() const override { return "CountingFactory"; }
    void Serialize(Serializer&, const char*) override {}
    std::unique_ptr<Particle> CreateParticle() override {
        ++created;
        return std::make_unique<Particle>();
    }
    // Takes the particle over and ends it here, so the count tells how many the system has handed
    // back.
    void DestroyParticle(std::unique_ptr<Particle> particle) override {
        ++destroyed;
        particle.reset();
    }
    int created = 0, destroyed = 0;
};

void SetConstant(GenericFloatEmitter& emitter, float value) {
    auto constant = std::make_unique<ConstantEmitter>();
    constant->value = value;
    emitter.Set(std::move(constant));
}

std::string Write(Object& object) {
    FileSystem* files = FileSystem::Instance();
    const int size = 32768;
    File* file = files->OpenMemory(new char[size](), size);
    {
        // The writer has to end before the position is read, so that whatever it writes last is
        // counted. The position is then the length of the text, which must fit in the 32768 bytes.
        AsciiSerializer writer(file, true);
        object.Serialize(writer, "test");
    }
    std::string text(size_t(file->Tell()), '\0');
    file->seek(0, SEEK_SET);
    file->Read(text.data(), int(text.size()));
    files->Close(file);
    return text;
}

void Read(Object& object, const std::string& text) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenMemory(new char[text.size()], int(text.size()));
    // The memory file is filled by writing and then rewound, because reading starts at the current
    // position. The name "test" is the one Write uses, so the two match.
    file->Write(text.data(), int(text.size()));
    file->seek(0, SEEK_SET);
    AsciiSerializer reader(file, false);
    object.Serialize(reader, "test");
    files->Close(file);
}

// The text with the first line of the key (after `from`) given a new value.
std::string Edited(std::string text, const std::string& key, const std::string& value, size_t from = 0) {
    // The quotes around the key keep a short key from matching inside a longer one. Everything up
    // to the line's end is replaced; a missing key fails the test but returns the text unchanged.
    const size_t at = text.find("\"" + key + "\"", from);
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos)
        return text;
    text.replace(at, text.find('\n', at) - at, "\"" + key + "\" " + value);
    return text;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetFactory(&factory);
        // Ten seconds outlast the 3.5 seconds of updates in the emission test, so no particle
        // reaches the end of its life while they are counted.
        SetConstant(system.lifeTimeEmitter, 10.0f);
    }
    // Declared before the system that points at it, so it is destroyed after it.
    CountingFactory factory;
    ParticleSystem system;
};

TEST_F(ParticleSystemTest, RateAndMaximumDecideTheEmission) {
    // Rate 1 at 0.5 s a frame: the accumulator turns positive on frames 1 and 3.
    const int expected[3] = {1, 1, 2};
    for (int frame = 0; frame < 3; ++frame) {
        // Each update adds rate times time and each particle takes 1 off: 0.5 emits and leaves
        // -0.5, the next frame reaches 0 and emits nothing, the third reaches 0.5 and emits again.
        system.Update(0.5f);
        EXPECT_EQ(system.GetLiveCount(), expected[frame]) << "frame " << frame;
    }
    // The maximum stops emission and leaves no backlog.
    system.Clear();
    EXPECT_EQ(factory.destroyed, 2);
    system.rate = 100.0f;
    // Asks for 100 particles at once; the 10 that appear are the system's default maximum, which
    // the test does not set.
    system.Update(1.0f);
    EXPECT_EQ(system.GetLiveCount(), 10);
    EXPECT_LE(system.accumulator, 0.0f);
    // A maximum lowered below the live count stops emission too.
    system.maxParticles = 5;
    system.Update(1.0f);
    EXPECT_EQ(system.GetLiveCount(), 10);
}

TEST_F(ParticleSystemTest, ParticlesAgeMoveAndDieAtTheirLifeOrFrameSixteen) {
    system.autoGenerate = false;
    system.startColour = Color::FromRGBA(1, 0, 0, 1);
    system.endColour = Color::FromRGBA(0, 0, 1, 0);
    SetConstant(system.frameSpeedEmitter, 8.0f); // frame 16 after 2 s
    SetConstant(system.lifeTimeEmitter, 4.0f);
    system.SetPosition(Vector3(0, 1, 0));
    Particle* particle = system.EmitParticle();
    ASSERT_NE(particle, nullptr);
    particle->SetVelocity(Vector3(2, 0, 0));
    particle->SetAcceleration(Vector3(0, -1, 0));
    // After 1 of 4 seconds, 0.75 of the life is left, so red and alpha, both fading from 1 to 0,
    // stand at 0.75. Had the velocity changed first, y would already have dropped to 0.
    system.Update(1.0f);
    EXPECT_EQ(*particle->GetPosition(), Vector3(2, 1, 0)) << "the old velocity moves it";
    EXPECT_EQ(particle->GetVelocity(), Vector3(2, -1, 0));
    EXPECT_FLOAT_EQ(particle->colour.r, 0.75f);
    EXPECT_FLOAT_EQ(particle->colour.a, 0.75f);
    EXPECT_FLOAT_EQ(particle->frame, 8.0f);
    // Brings the frame to 8 + 0.99 * 8 = 15.92, just short of 16, so the particle is still alive.
    system.Update(0.99f);
    ASSERT_EQ(system.GetLiveCount(), 1);
    // Step is called directly, because the system's own Update would give a dead particle back to
    // the factory and leave this pointer dangling. The frame would reach 16.32 but is held at 16,
    // and the true result reports the death.
    EXPECT_TRUE(particle->Step(0.05f)) << "frame 16 with 2 s of life left";
    EXPECT_FLOAT_EQ(particle->frame, Particle::kLastFrame);
    EXPECT_GT(particle->GetRemainingLife(), 1.9f);
}

TEST_F(ParticleSystemTest, AnEmitterKindChangesBeforeItsValuesAreRead) {
    std::string text = Write(system);
    const size_t position = text.find("[Emitter] \"Position\"");
    ASSERT_NE(position, std::string::npos);
    text = Edited(text, "Type", "1", position);
    // The box's values, written after the type as a new kind's would be.
    const size_t point = text.find("[Point Emitter]", position);
    const size_t end = text.find("}", point);
    // Stops before the old section's closing brace, which then closes the new one.
    text.replace(point, end - point, "[Box Emitter] \"\"\n{\n\"Position\" 10 0 0\n\"Size\" 0 2 0\n");
    Read(system, text);
    auto* box = dynamic_cast<BoxEmitter*>(system.positionEmitter.Get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->position, Vector3(10, 0, 0));
    EXPECT_EQ(box->size, Vector3(0, 2, 0));
    for (int i = 0; i < 20; ++i) {
        // Values are random, hence the twenty draws. The x size of 0 pins x to 10, while y may lie
        // up to 2 from the box's position.
        const Vector3 value = system.positionEmitter.GetValue();
        EXPECT_FLOAT_EQ(value.x, 10.0f);
        EXPECT_LE(std::abs(value.y), 2.0f);
    }
}

TEST_F(ParticleSystemTest, ActionsFromTheSettingsAndTheirGuards) {
    const std::string text = Write(system);
    struct Case {
        const char* key;
        const char* value;
        int count;           // actions afterwards
        int firstKind;       // -1: none
        const char* section; // the first action's section as the editor writes a new kind
    } const cases[] = {
        {"Actions Count", "3", 3, ParticleAction::kBlink, nullptr},                // three Blinks from none
        {"Create", "3", 4, ParticleAction::kBlink, nullptr},                       // Fade Out appended
        {"Create", "9", 4, ParticleAction::kBlink, nullptr},                       // unknown kind: nothing
        {"Action Type", "1", 4, ParticleAction::kFadeIn, "[Fade In] \"Fade In\""}, // the first: Fade In
        {"Action Type", "7", 4, ParticleAction::kFadeIn, nullptr},                 // unknown kind: kept
        {"Delete", "5", 4, ParticleAction::kFadeIn, nullptr},                      // outside 1 to 4: nothing
        {"Delete", "1", 3, ParticleAction::kBlink, nullptr},
        {"Actions Count", "-2", 0, -1, nullptr},
        {"Actions Count", "100", ParticleSystem::kMaxActions, ParticleAction::kBlink, nullptr},
    };
    // The cases build on each other: each one edits the settings the previous one left, so the
    // counts run 3, 4, 4, 4, 4, 4, 3, 0 and then the maximum. Moving a case changes what those
    // after it should expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        std::string edited = Edited(Write(system), c.key, c.value);
        if (c.section) {
            // As the editor writes a changed kind: its own section follows the number.
            const size_t at = edited.find("[Blink] \"Blink\"");
            ASSERT_NE(at, std::string::npos);
            edited.replace(at, 16, c.section);
        }
        Read(system, edited);
        ASSERT_EQ(int(system.GetActions().size()), c.count);
        for (const auto& action : system.GetActions())
            ASSERT_NE(action, nullptr);
        if (c.firstKind >= 0) {
            EXPECT_EQ(system.GetActions()[0]->GetType(), c.firstKind);
        }
    }
    // Create counts the kinds from 1 and Action Type from 0, so Create 9 is logged as 8, while
    // Action Type 7 is logged as it stands.
    EXPECT_NE(testsupport::ReadLog().find("ParticleActionFactory: illegale type (8)"), std::string::npos);
    EXPECT_NE(testsupport::ReadLog().find("ParticleActionFactory: illegale type (7)"), std::string::npos);
    EXPECT_NE(testsupport::ReadLog().find("\"Actions Count\" 100 is outside"), std::string::npos);
    // A negative maximum reads as none.
    Read(system, Edited(text, "Max. Particles", "-3"));
    EXPECT_EQ(system.maxParticles, 0);
    system.Update(1.0f);
    EXPECT_EQ(system.GetLiveCount(), 0);
}

TEST(ParticleActions, BlinkAndFadesChangeTheAlpha) {
    Particle particle;
    particle.SetLifeTime(2.0f);
    struct Case {
        std::unique_ptr<ParticleAction> action;
        float remaining;
        float alpha;
    };
    auto blink = [](float speed) {
        auto action = std::make_unique<ParticleActionBlink>();
        action->speed = speed;
        return action;
    };
    auto fadeIn = [](float time) {
        auto action = std::make_unique<ParticleActionFadeIn>();
        action->time = time;
        return action;
    };
    auto fadeOut = [](float time) {
        auto action = std::make_unique<ParticleActionFadeOut>();
        action->time = time;
        return action;
    };
    // Blink takes the whole part of remaining life times speed: 1.9 * 4 = 7.6 gives 7, and an odd
    // number hides the particle. The fades scale the alpha: with 1.5 of 2 seconds left the
    // particle is 0.5 old, so the fade-in gives 0.5 * 0.8 = 0.4, and the fade-out with 0.25 left
    // gives 0.25 * 0.8 = 0.2.
    Case cases[] = {
        {blink(4.0f), 1.9f, 0.0f},  // 7: odd
        {blink(4.0f), 1.6f, 1.0f},  // 6: even
        {blink(0.0f), 1.9f, 0.8f},  // speed 0: as it was
        {fadeIn(1.0f), 1.5f, 0.4f}, // half a second old
        {fadeIn(0.0f), 1.5f, 0.8f}, // time 0: as it was
        {fadeOut(1.0f), 0.25f, 0.2f}, {fadeOut(1.0f), 1.5f, 0.8f},
    };
    for (Case& c : cases) {
        particle.remaining = c.remaining;
        particle.SetAlpha(0.8f);
        c.action->Apply(particle, 0, 0.1f);
        EXPECT_FLOAT_EQ(particle.GetAlpha(), c.alpha) << c.action->GetClassName() << " " << c.remaining;
    }
    // With its default settings the wind leaves a particle at height 4 alone and pushes one at
    // height 6 along x by 2.5 in half a second.
    ParticleActionHeightWind wind;
    particle.SetPosition(Vector3(0, 6, 0));
    wind.Apply(particle, 0, 0.5f);
    EXPECT_EQ(*particle.GetPosition(), Vector3(2.5f, 6, 0));
    particle.SetPosition(Vector3(0, 4, 0));
    wind.Apply(particle, 0, 0.5f);
    EXPECT_EQ(*particle.GetPosition(), Vector3(0, 4, 0));
}

TEST(ParticleSystemByName, WithoutAFactoryNothingIsEmitted) {
    RegisterRenderObjects();
    std::unique_ptr<RenderObject> made(RenderObjectRegistry().Create("ParticleSystem", false));
    auto* system = dynamic_cast<ParticleSystem*>(made.get());
    ASSERT_NE(system, nullptr);
    system->rate = 10.0f;
    // The log may already hold what earlier tests wrote, so only the part added from here on is
    // searched.
    const size_t before = testsupport::ReadLog().size();
    for (int frame = 0; frame < 3; ++frame)
        system->Update(1.0f);
    EXPECT_EQ(system->GetLiveCount(), 0);
    EXPECT_LE(system->accumulator, 0.0f) << "the accumulator drains";
    const std::string log = testsupport::ReadLog().substr(before);
    const size_t first = log.find("no particle factory");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("no particle factory", first + 1), std::string::npos) << "one warning";
    system->Clear();
}

} // namespace

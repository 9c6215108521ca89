// The jump ramp: where its hull is looked for and when it is a start ramp, its
// obstacle's size, the lights' tint while it draws, and the shipped ramp on the flat
// test level (its body and property, the obstacle, the scrolling arrows, a ramp without
// its hull, bikes jumping it and riding into its side).
#include "ThrowLevel.h"

#include "core/AsciiSerializer.h"
#include "elements/RampElement.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "physics/RigidBody.h"
#include "physics/TrackShadow.h"
#include "physics/Vehicle.h"
#include "render/Clump.h"
#include "render/DisplaySettings.h"
#include "render/ImageReadTGA.h"
#include "render/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using throwtest::kDt;
using throwtest::kStraightX;
using throwtest::kStraightZ;

// Tests the ramp first through its static functions, which need no level, and then as an element
// on the flat test level. The Ramp fixture owns the ramps it places; loading one creates its
// model, body and, where crashes are on, an entry in the shared obstacle registry, and destroying
// it takes that entry out again. The lighting test watches the lights from a callback that runs
// while the model is drawn. The last two tests drive a bike over the ramp and into it, stepping
// the simulation until a condition holds or the time is up.
constexpr const char* kShippedRamp = "<PP>\\items\\objects\\ramps\\ramp_jump.dff";

// The file name and its own folder are split off, that folder is replaced by Physics, and only the
// last extension makes way for _collision.xml: "ramp.v2.dff" keeps its ".v2". A model without any
// folder still gets Physics in front.
TEST(RampTables, TheHullLiesInPhysicsBesideTheModelsFolderAndStartNamesMakeStartRamps) {
    struct Case {
        const char* model;
        const char* hull;
        bool startRamp;
    };
    const Case cases[] = {
        {"Objects\\Ramps\\startRamp.dff", "Objects\\Physics\\startRamp_collision.xml", true},
        {kShippedRamp, "<PP>\\items\\objects\\Physics\\ramp_jump_collision.xml", false},
        {"Ramps\\jump.dff", "Physics\\jump_collision.xml", false},
        {"ramp.v2.dff", "Physics\\ramp.v2_collision.xml", false},
        {"Startramp.dff", "Physics\\Startramp_collision.xml", false}, // the test is case-sensitive
        {"jump", "Physics\\jump_collision.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const RampElement::Collision collision = RampElement::CollisionOf(c.model);
        EXPECT_EQ(collision.file, c.hull);
        EXPECT_EQ(collision.startRamp, c.startRamp);
    }
}

TEST(RampTables, TheObstacleIsTenMetresAcrossAndThirtyAlongAndNoneWithoutARoad) {
    struct Case {
        float trackLength, roadWidth;
        bool made;
        // Shares of the road's width and of the track's length: 10 m of a 12 m road is 0.833, and
        // 30 m of a 500 m track is 0.06.
        float widthShare, lengthShare;
    };
    // The NaN row matters because NaN compares false with everything: a test for "zero or less"
    // alone would let it through.
    const Case cases[] = {
        {500.0f, 12.0f, true, 10.0f / 12.0f, 30.0f / 500.0f},
        {3000.0f, 20.0f, true, 0.5f, 0.01f},
        {500.0f, 0.0f, false, 0.0f, 0.0f},
        {0.0f, 12.0f, false, 0.0f, 0.0f},
        {NAN, 12.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackLength << " m, " << c.roadWidth << " m wide");
        float width = 0.0f, length = 0.0f;
        EXPECT_EQ(RampElement::ObstacleSize(c.trackLength, c.roadWidth, width, length), c.made);
        // When no obstacle is made, the two results carry no meaning and are not looked at.
        if (!c.made)
            continue;
        EXPECT_FLOAT_EQ(width, c.widthShare);
        EXPECT_FLOAT_EQ(length, c.lengthShare);
    }
}

TEST(RampTables, TheTintTakesTheShadeForTheSunAndBlendsItIntoTheAmbientByTheFactor) {
    struct Case {
        // In 0x00604020 red is therefore 0x20, green 0x40 and blue 0x60, the reverse of how the
        // number reads.
        uint32_t shade; // red in bits 0-7
        float factor;
        Color ambient;
        int sun[3];  // bytes
        int tint[3]; // bytes
    };
    // Each tint byte is ((1 - factor) x 255 + factor x shade) x ambient, cut down to a whole
    // number. In the second row red is 32 x 0.5 = 16.
    const Case cases[] = {
        // Factor 0: the ambient's own colour, the sun the shade.
        {0x00604020u, 0.0f, Color::FromRGBA(1, 1, 1, 1), {0x20, 0x40, 0x60}, {255, 255, 255}},
        // Factor 1: the shade times the ambient.
        {0x00604020u, 1.0f, Color::FromRGBA(0.5f, 1, 1, 1), {0x20, 0x40, 0x60}, {16, 64, 96}},
        // Half: (127.5 + 0.5 x 143) x 0.4 = 79.6 -> 79.
        {0x008F8F8Fu, 0.5f, Color::FromRGBA(0.4f, 0.4f, 0.4f, 1), {143, 143, 143}, {79, 79, 79}},
        // An ambient above 1 wraps in the byte: 255 x 2 = 510 -> 254.
        {0x00FFFFFFu, 1.0f, Color::FromRGBA(2.0f, 1, 1, 1), {255, 255, 255}, {254, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.shade << " at " << c.factor);
        const RampElement::Tint tint = RampElement::TintOf(c.shade, c.factor, c.ambient);
        // The expected bytes become floats through Color's own conversion, so the comparison is
        // with the same steps of 1/255.
        const Color sun = Color::FromBytes(c.sun[0], c.sun[1], c.sun[2], 255);
        const Color ambient = Color::FromBytes(c.tint[0], c.tint[1], c.tint[2], 255);
        EXPECT_FLOAT_EQ(tint.directional.r, sun.r);
        EXPECT_FLOAT_EQ(tint.directional.g, sun.g);
        EXPECT_FLOAT_EQ(tint.directional.b, sun.b);
        EXPECT_FLOAT_EQ(tint.ambient.r, ambient.r);
        EXPECT_FLOAT_EQ(tint.ambient.g, ambient.g);
        EXPECT_FLOAT_EQ(tint.ambient.b, ambient.b);
        EXPECT_FLOAT_EQ(tint.ambient.a, 1.0f);
    }
}

// A light that keeps every colour it is given.
class RecordingLight : public Light {
public:
    // Records only the calls that come through the virtual function; a call qualified with Light::
    // leaves no trace in the list.
    void SetColor(const Color& newColor, float newIntensity) override {
        seen.push_back(newColor);
        Light::SetColor(newColor, newIntensity);
    }
    std::vector<Color> seen;
};

// The ramp on the flat level's first straight (z = 61.3), rising along +x.
class Ramp : public throwtest::ThrowLevel {
protected:
    void SetUp() override {
        ThrowLevel::SetUp();
        // The texture set's folder as the game names it, with its separator.
        FileSystem* files = FileSystem::Instance();
        // Kept so that TearDown can put the path back, because the file system is shared with the
        // other tests.
        textureSet = files->ResolvePath("<TP>");
        files->RemovePath("<TP>");
        files->SetPath("<TP>", "pc\\\\");
        // The arrows are found by their texture's name: the textures are read.
        kit::gfx::ImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    }
    void TearDown() override {
        // The ramps go first, while the level their bodies and obstacles belong to still exists.
        // The base class tears that level down last.
        ramps.clear();
        FileSystem::Instance()->RemovePath("<TP>");
        FileSystem::Instance()->SetPath("<TP>", textureSet.c_str());
        ThrowLevel::TearDown();
    }
    // Flag, place and rotation are set before Load, which creates the body and the obstacle from
    // them. The returned pointer stays valid when more ramps are added, since the vector holds
    // pointers and not the ramps themselves.
    RampElement* Place(const char* model, bool disableCrash, float ahead) {
        ramps.push_back(std::make_unique<RampElement>());
        RampElement* ramp = ramps.back().get();
        ramp->disableCrash = disableCrash;
        ramp->position = Vector3(kStraightX + ahead, 0.0f, kStraightZ);
        // A quarter turn about y lays the model's length, which runs along z, along the straight's
        // x.
        ramp->rotation = Quaternion::FromAxisAngle(float(M_PI) / 2.0f, Vector3(0, 1, 0));
        ramp->Load(model);
        return ramp;
    }
    static int Property(const RampElement& ramp, int key) {
        return EntityGetProperty(ramp.GetBody()->GetBody(), key);
    }
    std::vector<std::unique_ptr<RampElement>> ramps;
    std::string textureSet;
};

TEST_F(Ramp, TheShippedRampHasItsModelArrowsAndAKeyframedBodyThatNeverCrashesABike) {
    RampElement* ramp = Place(kShippedRamp, true, 20.0f);
    ASSERT_NE(ramp->GetModel(), nullptr);
    EXPECT_FALSE(ramp->GetModel()->IsDummy());
    ASSERT_NE(ramp->GetGuideTransform(), nullptr);
    EXPECT_EQ(ramp->GetGuideTransform()->materials.size(), 1u) << "the slope alone";
    ASSERT_NE(ramp->GetBody(), nullptr);
    EXPECT_TRUE(ramp->GetBody()->GetBody()->IsInWorld());
    EXPECT_TRUE(ramp->GetBody()->IsKeyframed()) << "the bikes cannot push it";
    EXPECT_EQ(Property(*ramp, kPropertyRampNoCrash), 1);
    // The two properties exclude each other: the body carries either the crashing one or the
    // harmless one.
    EXPECT_FALSE(EntityHasProperty(ramp->GetBody()->GetBody(), kPropertyRamp));
    EXPECT_EQ(ramp->GetObstacle(), RampElement::kNoObstacle) << "disable crash: the riders ride it";
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
}

TEST_F(Ramp, TheArrowsScrollOneTextureHeightASecond) {
    RampElement* ramp = Place(kShippedRamp, true, 20.0f);
    ASSERT_NE(ramp->GetGuideTransform(), nullptr);
    // Steps of the clock, whose running total counts: after 1.25 s the texture has gone round once
    // and stands at 0.25 again.
    const float times[] = {0.25f, 1.0f, 0.5f}; // 0.25, 1.25, 1.75 s
    const float offsets[] = {0.25f, 0.25f, 0.75f};
    for (size_t k = 0; k < 3; ++k) {
        // The ramp gets the same kDt each time, so the differing offsets can only come from this
        // clock, which has to be moved on first.
        TimeInfo::Instance()->Update(times[k]);
        ramp->Update(kDt);
        EXPECT_NEAR(ramp->GetGuideTransform()->m[1][2], offsets[k], 1e-4f);
        EXPECT_FLOAT_EQ(ramp->GetGuideTransform()->m[0][2], 0.0f);
    }
}

TEST_F(Ramp, WithCrashesOnItIsAHazardThatStaysPutWhenMovedUntilTheNextReset) {
    RampElement* ramp = Place(kShippedRamp, false, 20.0f);
    ASSERT_NE(ramp->GetBody(), nullptr);
    EXPECT_EQ(Property(*ramp, kPropertyRamp), 1);
    EXPECT_FALSE(EntityHasProperty(ramp->GetBody()->GetBody(), kPropertyRampNoCrash));
    AiObstacleManager* registry = AiObstacleManager::Instance();
    ASSERT_NE(ramp->GetObstacle(), RampElement::kNoObstacle);
    ASSERT_EQ(registry->GetCount(), 1);
    const ASObstacle* box = registry->FindObstacle(ramp->GetObstacle());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, OBSTACLE_HAZARD);
    const TrackSpacePosition at = level.path.WorldToTrackSpace(ramp->position);
    // The registry stores shares and not metres, so the 10 m and 30 m are divided by the road's
    // width at this spot and by the track's length.
    const float width = 10.0f / level.path.GetWidth(at.distance), length = 30.0f / level.path.GetLength();
    EXPECT_NEAR(box->distanceMax - box->distanceMin, length, 1e-4f);
    EXPECT_NEAR(box->lateralMax - box->lateralMin, width, 1e-4f);
    EXPECT_NEAR(0.5f * (box->distanceMin + box->distanceMax), at.distance, 1e-4f);

    // Moved 40 m on: the body follows, the obstacle waits for the reset.
    const float before = box->distanceMin;
    ramp->SetPosition(ramp->position + Vector3(40, 0, 0));
    // Placed 20 m ahead and moved by 40 m, which makes 60.
    EXPECT_NEAR(ramp->GetBody()->GetPosition().x, kStraightX + 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(registry->FindObstacle(ramp->GetObstacle())->distanceMin, before);
    // The reset takes the old entry out and adds one at the present place, so the obstacle has to
    // be looked up again through the ramp.
    MessageServer::Instance()->SendMessageTo(ramp, GameElement::kMessageReset, nullptr);
    EXPECT_EQ(registry->GetCount(), 1) << "the old entry went";
    const ASObstacle* moved = registry->FindObstacle(ramp->GetObstacle());
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(0.5f * (moved->distanceMin + moved->distanceMax),
                level.path.WorldToTrackSpace(ramp->position).distance, 1e-4f);
    // The move of 40 m is longer than the 30 m obstacle, so the new entry starts beyond the end of
    // the old one.
    EXPECT_GT(moved->distanceMin - before, 30.0f / level.path.GetLength());
    // The position was replaced and not added a second time by the reset.
    ASSERT_EQ(RampElement::GetPlacedPositions().size(), 1u);
    EXPECT_EQ(RampElement::GetPlacedPositions()[0], ramp->position) << "for the fly-by";
    ramps.clear();
    EXPECT_EQ(registry->GetCount(), 0) << "gone with the ramp";
    EXPECT_TRUE(RampElement::GetPlacedPositions().empty());
}

TEST_F(Ramp, AStartRampCanCrashABikeWhateverDisableCrashSays) {
    // The parent folder has to come first. The results are ignored, so folders that already exist
    // do no harm.
    mkdir("Objects", 0755);
    mkdir("Objects/Physics", 0755);
    // The file has to lie where CollisionOf looks for this model. Its six points form a wedge 2 m
    // wide and 4 m long that rises to 0.5 m towards +z.
    testsupport::WriteFile(
        "Objects/Physics/startRamp_collision.xml",
        "<physics version=\"1\">\n  <shape type=\"hull\" points=\"-1 0 -2  1 0 -2  -1 0 2  1 0 2  "
        "-1 0.5 2  1 0.5 2\"/>\n</physics>\n");
    RampElement* ramp = Place("Objects\\Ramps\\startRamp.dff", true, 20.0f);
    EXPECT_TRUE(ramp->IsStartRamp());
    ASSERT_NE(ramp->GetBody(), nullptr);
    // The harmless property was asked for with the flag, but the start ramp's name wins.
    EXPECT_EQ(Property(*ramp, kPropertyRamp), 1);
    EXPECT_FALSE(EntityHasProperty(ramp->GetBody()->GetBody(), kPropertyRampNoCrash));
}

TEST_F(Ramp, WithoutItsHullItDrawsAndScrollsWithoutABodyOrAnObstacleAndSaysWhere) {
    RampElement* ramp = Place("<PP>\\items\\objects\\ramps\\ramp_missing.dff", false, 20.0f);
    EXPECT_EQ(ramp->GetBody(), nullptr);
    EXPECT_EQ(ramp->GetObstacle(), RampElement::kNoObstacle);
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
    EXPECT_TRUE(throwtest::Logged("<PP>\\items\\objects\\Physics\\ramp_missing_collision.xml"));
    ASSERT_NE(ramp->GetModel(), nullptr);
    ramp->Update(kDt);
    // Must work without a body to take the place from: the model is expected at the ramp's own
    // position.
    ramp->Render();
    EXPECT_NEAR((*ramp->GetModel()->GetPosition() - ramp->position).Length(), 0.0f, 1e-4f);
}

// What the lights hold while the ramp's model draws.
Color ambientWhileDrawn, sunWhileDrawn;
// The callback receives only the clump, so the lights it should read are handed over through these
// variables.
Light* ambientSeen = nullptr;
Light* sunSeen = nullptr;
// Copies the colours at the moment of drawing. Once Render returns, the lights have their own
// colours back and the tint can no longer be seen.
void SeeLights(Clump*) {
    ambientWhileDrawn = ambientSeen->GetColor();
    sunWhileDrawn = sunSeen->GetColor();
}

TEST_F(Ramp, ItDrawsUnderTheTrackShadeAndTheLightsGetTheirOwnColoursAndIntensitiesBack) {
    RampElement* ramp = Place(kShippedRamp, true, 20.0f);
    RecordingLight ambient, sun;
    // Set through the base class so that the start colours are not recorded. Whatever the list
    // holds later was set while drawing.
    ambient.Light::SetColor(Color::FromRGBA(0.5f, 0.5f, 0.5f, 1), 0.8f);
    sun.Light::SetColor(Color::FromRGBA(0.9f, 0.8f, 0.7f, 1), 0.6f);
    ambientSeen = &ambient;
    sunSeen = &sun;
    ramp->GetModel()->SetPreRenderCallback(SeeLights);
    RampElement::SetLights(&ambient, &sun);
    ramp->Render();
    // The lights are shared by the whole class and point to locals of this test, so they are taken
    // away before those go out of scope.
    RampElement::SetLights(nullptr, nullptr);
    ASSERT_FALSE(sun.seen.empty()) << "drawn";
    const float shade = float(TrackShadow::kDefaultShade) / 255.0f;
    const float f = DisplaySettings::Instance()->bikeAmbientLightingFactor;
    EXPECT_NEAR(sunWhileDrawn.g, shade, 1e-4f);
    // The tint is cut to whole bytes, which can cost up to 1/255 = 0.0039, hence the tolerance of
    // 0.005.
    EXPECT_NEAR(ambientWhileDrawn.r, ((1.0f - f) + f * shade) * 0.5f, 0.005f);
    // The lights must end with their own values, or what is drawn after the ramp would be tinted
    // as well.
    EXPECT_FLOAT_EQ(sun.GetColor().g, 0.8f);
    EXPECT_FLOAT_EQ(sun.GetIntensity(), 0.6f);
    EXPECT_FLOAT_EQ(ambient.GetColor().r, 0.5f);
    EXPECT_FLOAT_EQ(ambient.GetIntensity(), 0.8f);
}

TEST_F(Ramp, ABikeAtSixtyJumpsTheRampAndLandsUncrashed) {
    Character* rider = StandingRider(0, false, 0.0f);
    Bike* bike = rider->GetBike();
    Place(kShippedRamp, true, 20.0f);
    // Speeds are given in km/h and divided by 3.6: 60 km/h is 16.7 m/s, so the 45 m take about 2.7
    // s of the 4 s allowed.
    bike->chassis->SetLinearVelocity(Vector3(60.0f / 3.6f, 0, 0));
    bool airborne = false;
    float highest = 0.0f;
    RunUntil(
        [&] {
            // The ramp's middle lies at 20 m. Ground contact counts only from 23 m on, so a wheel
            // lifting on the way up is not taken for the jump.
            const bool pastRamp = bike->position.x > kStraightX + 23.0f;
            if (pastRamp && !bike->vehicle->HasGroundContact())
                airborne = true;
            highest = std::max(highest, bike->position.y);
            return bike->position.x > kStraightX + 45.0f;
        },
        4.0f);
    EXPECT_TRUE(airborne) << "off the top of the ramp";
    EXPECT_GT(highest, throwtest::kBikeHeight + 0.8f);
    // The condition never holds, so this runs the full half second and gives the bike time to
    // settle.
    RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_TRUE(bike->vehicle->HasGroundContact()) << "landed";
}

TEST_F(Ramp, ABikeAtAHundredIntoTheSideOfACrashingRampCrashesAgainstAnObstacle) {
    Character* rider = StandingRider(0, false, 34.0f);
    Bike* bike = rider->GetBike();
    // The bike starts at 34 m and the ramp stands at 22 m, so the bike is beyond the ramp and
    // meets its high end first.
    RampElement* ramp = Place(kShippedRamp, false, 22.0f);
    ramps.push_back(std::make_unique<RampElement>()); // a ramp without its hull: no entry
    ramps.back()->Load("<PP>\\items\\objects\\ramps\\ramp_missing.dff");
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 1) << "only the ramp with a body";
    EXPECT_NE(ramp->GetObstacle(), RampElement::kNoObstacle);
    // Back down the straight into the ramp's 1 m high back.
    bike->chassis->SetRotation(Quaternion::FromAxisAngle(float(M_PI), Vector3(0, 1, 0)));
    // The chassis was turned directly, so the bike has to take over the new state before it is
    // driven.
    bike->ReadVehicle();
    // 100 km/h is 27.8 m/s, which covers the 12 m to the ramp's middle in about 0.43 s, well
    // within the second allowed.
    bike->chassis->SetLinearVelocity(Vector3(-100.0f / 3.6f, 0, 0));
    RunUntil([&] { return bike->crash.crashState != kCrashRiding; }, 1.0f);
    EXPECT_NE(bike->crash.crashState, kCrashRiding);
    // The state alone would also change in a fall, so the kind confirms that the ramp was hit as
    // an obstacle.
    EXPECT_EQ(bike->crash.crashKind, Bike::kCrashKindObstacle);
}

} // namespace

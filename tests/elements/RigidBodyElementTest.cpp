// The loose items: the item table's lines (good ones of each shape, comments, short
// and damaged lines that keep the later indices, a missing table), the models and hull
// shapes their elements share, their bodies, and the level's messages on the flat test
// level with the shipped table.
#include "ThrowLevel.h"

#include "core/AsciiSerializer.h"
#include "elements/RigidBodyElement.h"
#include "kit/phys/Shape.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

using Item = RigidBodyElement::Item;
using throwtest::kDt;
using throwtest::kStraightX;

// The half size of a body's shape along x, y and z at rest.
Vector3 HalfSize(const RigidBody& body) {
    // The box is asked for with an empty argument, not the body's own placement, so where the body
    // stands or how it is turned does not enter the size.
    const kit::phys::Aabb box = body.GetBody()->GetShape()->GetAabb({});
    return {0.5f * (box.max.x - box.min.x), 0.5f * (box.max.y - box.min.y), 0.5f * (box.max.z - box.min.z)};
}

// The return value tells whether a line takes an index, not whether it is good: a damaged line
// returns true with kNoShape, while comments and lines that end before the item type return false.
TEST(ItemTable, EachLineGivesItsItemOrIsSkippedAndADamagedOneKeepsItsPlaceWithoutABody) {
    struct Case {
        const char* line;
        bool listed;
        int shape;
        float radius;
        Vector3 box;
        const char* logged; // in the error line, or null
    };
    // The rows expecting false leave the shape columns as fillers, since the loop goes on before
    // reading them. The 7 in the messages is the line number the loop passes in.
    const Case cases[] = {
        {"Barrel barrel01 20 3 sphere 0.5", true, RigidBodyElement::kSphere, 0.5f, {}, nullptr},
        {"Sign sign 8 2 box 0.8 1.4 0.1", true, RigidBodyElement::kBox, 0.0f, {0.8f, 1.4f, 0.1f}, nullptr},
        {"Cone cone 1.5 4 hull", true, RigidBodyElement::kHull, 0.0f, {}, nullptr},
        {"# Box box 12 0 box 1 1 1", false, RigidBodyElement::kNoShape, 0.0f, {}, nullptr},
        {"Box box 12", false, RigidBodyElement::kNoShape, 0.0f, {}, nullptr},
        {"", false, RigidBodyElement::kNoShape, 0.0f, {}, nullptr},
        {"Pole pole 3 1", true, RigidBodyElement::kNoShape, 0.0f, {}, "line 7: unknown shape word <>"},
        {"Pole pole 3 1 wedge", true, RigidBodyElement::kNoShape, 0.0f, {}, "line 7: unknown shape word <wedge>"},
        {"Ball ball 1 0 sphere", true, RigidBodyElement::kNoShape, 0.0f, {}, "line 7: sphere without its radius"},
        {"Crate crate 9 0 box 1 2", true, RigidBodyElement::kNoShape, 0.0f, {}, "line 7: box without its three sizes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Item item;
        EXPECT_EQ(RigidBodyElement::ParseItemLine(c.line, "table.txt", 7, item), c.listed);
        if (!c.listed)
            continue;
        EXPECT_EQ(item.shape, c.shape);
        EXPECT_FLOAT_EQ(item.radius, c.radius);
        EXPECT_EQ(item.boxSize, c.box);
        if (c.logged) {
            // The whole log is searched, earlier rows included. That works because the four
            // expected messages differ, so one row's error cannot satisfy another row.
            EXPECT_NE(testsupport::ReadLog().find(std::string("table.txt ") + c.logged), std::string::npos);
        }
    }
    // The columns that come before the shape word are checked once here, on a sphere line: name,
    // file, mass, item type.
    Item first;
    ASSERT_TRUE(RigidBodyElement::ParseItemLine("Barrel barrel01 20 3 sphere 0.5", "table.txt", 1, first));
    EXPECT_EQ(first.name, "Barrel");
    EXPECT_EQ(first.file, "barrel01");
    EXPECT_FLOAT_EQ(first.mass, 20.0f);
    EXPECT_EQ(first.itemType, 3);
}

class ItemTableFile : public ::testing::Test {
protected:
    // Init reads <CP>\Items\items.txt, so the path must point at the local folder before a test
    // calls it. The mkdir results go unchecked because the folders may remain from the test
    // before.
    void SetUp() override {
        mkdir("table", 0755);
        mkdir("table/Items", 0755);
        FileSystem::Instance()->SetPath("<CP>", "table");
        RwInstallFileSystem();
    }
    // The item table is static and would outlive the test, so it is emptied here, before the file
    // system and the path it was read through are taken away. Elements local to a test body are
    // already gone by now.
    void TearDown() override {
        RigidBodyElement::Shutdown();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CP>");
    }
};

TEST_F(ItemTableFile, ADamagedLineKeepsTheIndicesAfterItAndAMissingTableLeavesElementsWithoutAType) {
    testsupport::WriteFile("table/Items/items.txt", "# name file mass type shape\n"
                                                    "Box box 12 0 box 1 1 1\n"
                                                    "Box box 12\n"
                                                    "Pole pole 3 1\n"
                                                    "TrashBag trashbag 4 3 sphere 0.35\n");
    RigidBodyElement::Init();
    const auto& items = RigidBodyElement::GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Box");
    EXPECT_EQ(items[1].name, "Pole");
    EXPECT_EQ(items[1].shape, RigidBodyElement::kNoShape);
    EXPECT_EQ(items[2].name, "TrashBag");
    EXPECT_NE(testsupport::ReadLog().find("items.txt line 4: unknown shape word <>"), std::string::npos);

    // A second Init without a Shutdown between must drop the three items already read, not keep
    // them when the file is gone.
    std::filesystem::remove("table/Items/items.txt");
    RigidBodyElement::Init();
    EXPECT_TRUE(RigidBodyElement::GetItems().empty());
    EXPECT_NE(testsupport::ReadLog().find("RigidBodyElement::Init File <CP>\\Items\\items.txt not found"),
              std::string::npos);
    RigidBodyElement element;
    // With an empty table even index 0 is out of range. The element stays without a type and the
    // refusal is logged.
    element.SetType(0);
    EXPECT_EQ(element.GetType(), RigidBodyElement::kNoType);
    EXPECT_NE(testsupport::ReadLog().find("RigidBodyElement::Create illegal type specified (0)"), std::string::npos);
}

// The counts are of elements using the item, not of things loaded: both reach 2 although there is
// no hull to share. The model pointer is set even so, and a missing body must not stop the element
// from having one.
TEST_F(ItemTableFile, AHullItemWithoutItsShapeFileStandsWithoutABodyAndSaysSoOnce) {
    testsupport::WriteFile("table/Items/items.txt", "Pole pole 3 1 hull\n");
    RigidBodyElement::Init();
    // Remembering the log's length here limits the later search to what the two SetType calls
    // write.
    const size_t logged = testsupport::ReadLog().size();
    RigidBodyElement first, second;
    first.SetType(0);
    second.SetType(0);
    EXPECT_EQ(first.GetBody(), nullptr);
    EXPECT_NE(first.GetModel(), nullptr);
    EXPECT_EQ(RigidBodyElement::GetModelCount(0), 2);
    EXPECT_EQ(RigidBodyElement::GetShapeCount(0), 2);
    const std::string log = testsupport::ReadLog().substr(logged);
    const std::string warning = "Pole has no shape in <CP>\\items\\physics\\pole.xml";
    const size_t at = log.find(warning);
    // This has to stop the test on a miss: npos + 1 wraps to 0, and the search for a second
    // warning would start from the beginning.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "once for the item";
}

// The shipped table on the flat level: Box 0, Barrel 1, Sign 2, TrashBag 3, Cone 4.
class Items : public throwtest::ThrowLevel {
protected:
    // These are positions in the shipped table, so a line added or moved there shifts them. The
    // size check in SetUp notices a changed count but not a changed order.
    static constexpr int kBox = 0, kBarrel = 1, kSign = 2, kTrashBag = 3, kCone = 4;

    void SetUp() override {
        ThrowLevel::SetUp();
        RigidBodyElement::Init();
        ASSERT_EQ(RigidBodyElement::GetItems().size(), 5u);
    }
    // The elements go first, while the item table and the level they use still stand. Left in the
    // vector, they would be destroyed with the fixture, after both are gone.
    void TearDown() override {
        placed.clear();
        RigidBodyElement::Shutdown();
        ThrowLevel::TearDown();
    }
    // An element of item `type` resting at `at` on the street.
    RigidBodyElement* Place(int type, const Vector3& at) {
        // The vector holds pointers, so an element keeps its address as more are placed. The
        // pointer returned stays good until that entry is erased or cleared.
        placed.push_back(std::make_unique<RigidBodyElement>());
        RigidBodyElement* element = placed.back().get();
        // The type comes first, so that the position is given to an element that already has its
        // model and body. The place given here is also where a later kMessageReset puts the item
        // back.
        element->SetType(type);
        element->SetPosition(at);
        element->ResetStatus();
        return element;
    }
    std::vector<std::unique_ptr<RigidBodyElement>> placed;
};

TEST_F(Items, EachItemsBodyHasItsShapeSizeAndCarriesItsTypePlusOne) {
    struct Case {
        int type;
        kit::phys::ShapeType shape;
        Vector3 half;
    };
    // These are half sizes, where the table gives full ones: a sign of 0.8 by 1.4 by 0.1 has
    // halves 0.4, 0.7 and 0.05.
    const Case cases[] = {
        {kBox, kit::phys::ShapeType::Box, {0.5f, 0.5f, 0.5f}},
        {kBarrel, kit::phys::ShapeType::Hull, {0.3f, 0.45f, 0.3f}},
        {kSign, kit::phys::ShapeType::Box, {0.4f, 0.7f, 0.05f}},
        {kTrashBag, kit::phys::ShapeType::Sphere, {0.35f, 0.35f, 0.35f}},
        {kCone, kit::phys::ShapeType::Hull, {0.18f, 0.25f, 0.18f}},
    };
    // The five items pile up at one place, since Place keeps them until TearDown. No frame is run
    // in this test, so they cannot push each other apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(RigidBodyElement::GetItems()[size_t(c.type)].name);
        RigidBodyElement* item = Place(c.type, Vector3(0, 2, 0));
        ASSERT_NE(item->GetBody(), nullptr);
        EXPECT_EQ(item->GetBody()->GetBody()->GetShape()->GetType(), c.shape);
        const Vector3 half = HalfSize(*item->GetBody());
        EXPECT_NEAR(half.x, c.half.x, 0.06f);
        EXPECT_NEAR(half.y, c.half.y, 0.06f);
        EXPECT_NEAR(half.z, c.half.z, 0.06f);
        // The added one keeps the property above zero for an item of type 0: 0 + 1 = 1.
        EXPECT_EQ(EntityGetProperty(item->GetBody()->GetBody(), kPropertyDynamicElement),
                  RigidBodyElement::GetItems()[size_t(c.type)].itemType + 1);
        EXPECT_FALSE(item->GetModel()->IsDummy()) << "the model of items.dat";
    }
}

TEST_F(Items, AnItemsBlockGivesItsTypeAndPutsItAtItsStartPlacement) {
    // The type stands last in the block, after the start position and rotation, so the placement
    // is read before the element knows its item. The body must still end up there.
    testsupport::WriteFile("item.txt", "class type: \"class RigidBodyElement\"\n"
                                       "[RigidBodyElement] \"Cone 200\"\n{\n"
                                       "[GameElement] \"Cone 200\"\n{\n    \"Enabled\" 1\n}\n"
                                       "    \"Start Position\" 4 0.25 61.3\n"
                                       "    \"Start Rotation\" 1 0 0 0\n"
                                       "    \"type\" 4\n}\n");
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("item.txt", false);
    ASSERT_NE(file, nullptr);
    RigidBodyElement cone;
    {
        // The inner scope ends the reader before the file it reads from is closed.
        AsciiSerializer reader(file, false);
        reader.SerializeObject("XXX", &cone);
    }
    files->Close(file);
    EXPECT_EQ(cone.GetType(), kCone);
    ASSERT_NE(cone.GetBody(), nullptr);
    EXPECT_NEAR((cone.GetBody()->GetPosition() - Vector3(4, 0.25f, 61.3f)).Length(), 0.0f, 1e-4f);
    EXPECT_TRUE(cone.GetBody()->GetBody()->IsInWorld());
    // One read must count the item once; a type applied twice without letting go of the first
    // would show as 2.
    EXPECT_EQ(RigidBodyElement::GetModelCount(kCone), 1);
}

TEST_F(Items, ElementsOfOneItemShareItsModelAndHullUntilTheLastGoes) {
    Place(kCone, Vector3(0, 0.3f, 0));
    Place(kCone, Vector3(2, 0.3f, 0));
    EXPECT_EQ(RigidBodyElement::GetModelCount(kCone), 2);
    EXPECT_EQ(RigidBodyElement::GetShapeCount(kCone), 2);
    kit::phys::Shape* hull = RigidBodyElement::GetSharedShape(kCone);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(placed[0]->GetBody()->GetBody()->GetShape(), placed[1]->GetBody()->GetBody()->GetShape());
    // The element placed first is the one removed, so the model and hull must not depend on the
    // element that first asked for them. The second cone keeps the same hull pointer.
    placed.erase(placed.begin());
    EXPECT_EQ(RigidBodyElement::GetModelCount(kCone), 1);
    EXPECT_TRUE(RigidBodyElement::HasSharedModel(kCone));
    EXPECT_EQ(RigidBodyElement::GetSharedShape(kCone), hull);
    placed.clear();
    EXPECT_EQ(RigidBodyElement::GetModelCount(kCone), 0);
    EXPECT_EQ(RigidBodyElement::GetShapeCount(kCone), 0);
    EXPECT_FALSE(RigidBodyElement::HasSharedModel(kCone));
    EXPECT_EQ(RigidBodyElement::GetSharedShape(kCone), nullptr);
}

TEST_F(Items, AKnockedItemGoesBackOnResetUnlessItsPlaceWasTakenAndAWokenBoxFalls) {
    const Vector3 start(0, 0.5f, 10);
    RigidBodyElement* box = Place(kBox, start);
    RigidBody* body = box->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->GetBody()->IsActive()) << "it rests until hit";
    // Knocked: thrown along x until it lies 3 m away.
    body->Activate();
    // At 12 m/s the 3 m take about a quarter of a second plus what friction costs, well inside the
    // 2 s limit.
    body->SetLinearVelocity(Vector3(12, 1, 0));
    RunUntil([&] { return body->GetPosition().x > 3.0f; }, 2.0f);
    // The frames above move the body; this Update carries its place over to the element, which the
    // next check reads.
    box->Update(kDt);
    EXPECT_GT(box->position.x, 3.0f) << "the model follows the body";
    MessageServer::Instance()->SendMessageTo(box, GameElement::kMessageReset, nullptr);
    EXPECT_NEAR((body->GetPosition() - start).Length(), 0.0f, 1e-4f);
    // The speed has to go too, or the box would slide away from its start again on the next frame.
    EXPECT_EQ(body->GetLinearVelocity(), Vector3());

    body->Activate();
    body->SetLinearVelocity(Vector3(12, 1, 0));
    RunUntil([&] { return body->GetPosition().x > 3.0f; }, 2.0f);
    // The box is still moving when this is read, but no frame runs before the two messages, so
    // this is exactly the place taken as the new start.
    const Vector3 lying = body->GetPosition();
    MessageServer::Instance()->SendMessageTo(box, GameElement::kMessageTakeStartPlacement, nullptr);
    MessageServer::Instance()->SendMessageTo(box, GameElement::kMessageReset, nullptr);
    EXPECT_NEAR((body->GetPosition() - lying).Length(), 0.0f, 1e-4f) << "its new start";

    // Lifted 2 m and left at rest, it hangs until woken.
    box->SetPosition(lying + Vector3(0, 2, 0));
    // A condition that stays false simply runs the given time. Under ordinary gravity a falling
    // box would drop about 0.2 m in 0.2 s, far beyond the 1 mm allowed.
    RunUntil([] { return false; }, 0.2f);
    EXPECT_NEAR(body->GetPosition().y, lying.y + 2.0f, 1e-3f);
    MessageServer::Instance()->SendMessageTo(box, GameElement::kMessageWakeBody, nullptr);
    RunUntil([] { return false; }, 0.3f);
    // Falling for 0.3 s under ordinary gravity is about 0.44 m, so the 0.2 m asked for leaves
    // room.
    EXPECT_LT(body->GetPosition().y, lying.y + 1.8f);
}

// RecordSound is a free function with no state of its own, so the names go into this static list.
// It outlasts a test, which is why the list is cleared before recording.
std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
}
int RecordSound(const char* name, const Vector3&, float) {
    // The name is copied into a string, so the caller's pointer need not outlive the call.
    Sounds().push_back(name);
    return 1;
}

TEST_F(Items, ABikeAtFiftyThroughAConeKnocksItAsideWithTheConesSoundAndRidesOn) {
    Character* rider = StandingRider(0, false, 0.0f);
    Bike* bike = rider->GetBike();
    // The height is the cone's half height of 0.25 m, which puts its foot at y = 0.
    const Vector3 coneAt(kStraightX + 8.0f, 0.25f, throwtest::kStraightZ);
    RigidBodyElement* cone = Place(kCone, coneAt);
    // 50 km/h is about 13.9 m/s, so the 14 m from kStraightX to 6 m past the cone take about one
    // second of the 2 s allowed.
    bike->chassis->SetLinearVelocity(Vector3(50.0f / 3.6f, 0, 0));
    Sounds().clear();
    Bike::SetSoundOutput(RecordSound);
    RunUntil([&] { return bike->position.x > coneAt.x + 6.0f; }, 2.0f);
    // The output is shared by all bikes, so it is taken back before the checks and does not stay
    // set for later tests.
    Bike::SetSoundOutput(nullptr);
    EXPECT_GT((cone->GetBody()->GetPosition() - coneAt).Length(), 0.5f) << "knocked";
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    // Other sounds may have been recorded along the way; the cone's must be among them, by its
    // exact name.
    EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), "bike hits cone"), Sounds().end());
}

TEST_F(Items, OutOfDisplayRangeTheBodyMovesOnAndTheModelStands) {
    RigidBodyElement* box = Place(kBox, Vector3(0, 0.5f, 10));
    box->displayDistance = 1; // metres from the camera, which stays at the origin
    box->position = Vector3(200, 0.5f, 10);
    box->SetPosition(Vector3(200, 0.5f, 10));
    // This is a copy of the position, not the pointer, since comparing the model's place with
    // itself later would prove nothing.
    const Vector3 modelAt = *box->GetModel()->GetPosition();
    box->GetBody()->Activate();
    box->GetBody()->SetLinearVelocity(Vector3(5, 0, 0));
    // At 5 m/s the box could cover 2.5 m in this time; the check asks for more than 1 m, which
    // leaves room for friction.
    RunUntil([] { return false; }, 0.5f);
    // This is the call that brings the model to the body when in range. Here it must leave the
    // model untouched, so the last check compares exactly, without a tolerance.
    box->Update(kDt);
    EXPECT_GT(box->GetBody()->GetPosition().x, 201.0f);
    EXPECT_EQ(*box->GetModel()->GetPosition(), modelAt);
}

} // namespace

// The element base: its settings block, the run-time status and the group message,
// the display range, the parent lookup and the state snapshot; the table of classes.
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/GameElementAccess.h"
#include "core/MainProgram.h"
#include "core/Registries.h"
#include "elements/AnimatedClumpElement.h"
#include "elements/ElementClasses.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/PriorityCheckElement.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/GameBrisan.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Wraps the given values in a [GameElement] block, writes it to element.txt and reads it back into
// an element the caller already holds. The closing brace is appended straight after the values, so
// their last line must end in a newline. The ASSERT inside leaves only this helper; the calling
// test goes on to its own checks.
void Read(GameElement& element, const std::string& values) {
    testsupport::WriteFile("element.txt",
                           "class type: \"class PriorityCheckElement\"\n[GameElement] \"Probe\"\n{\n" +
                               values + "}\n");
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("element.txt", false);
    ASSERT_NE(file, nullptr);
    {
        // The inner braces end the reader's life before the file it works on is closed.
        AsciiSerializer reader(file, false);
        // The name passed here differs from "Probe" in the text, and the callers still expect the
        // values to arrive.
        reader.SerializeObject("XXX", &element);
    }
    files->Close(file);
}

TEST(GameElement, SettingsSetTheConfiguredAndTheRunTimeStatus) {
    PriorityCheckElement element;
    // Cleared first, so that the 2 expected below can only come from the read.
    element.statusFlags = 0;
    Read(element, "    \"Enabled\" 0\n    \"Visible\" 1\n    \"group\" 3\n    \"priority\" -1\n");
    // Enabled 0 adds nothing and Visible 1 adds the bit 2, so both statuses end at 2.
    EXPECT_EQ(element.configuredStatus, 2);
    EXPECT_EQ(element.statusFlags, 2);
    EXPECT_EQ(element.group, 3);
    EXPECT_EQ(element.priority, -1);

    // The particle systems keep their run-time status when read.
    GeFastParticleSystem particles;
    // Both settings are on in the text below, so copying them to the run-time status would turn
    // this 0 into something else.
    particles.statusFlags = 0;
    Read(particles, "    \"Enabled\" 1\n    \"Visible\" 1\n");
    EXPECT_EQ(particles.statusFlags, 0);
}

TEST(GameElement, GroupMessageEnablesOnlyItsGroup) {
    // The element is in group 3 with status 0. Text "3" matches and sets both bits, giving 3;
    // another number, a word or an empty text matches nothing and leaves 0.
    struct Case {
        const char* text;
        int status;
    } cases[] = {{"3", 3}, {"4", 0}, {"three", 0}, {"x", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PriorityCheckElement element;
        element.group = 3;
        element.statusFlags = 0;
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.text);
        // The result is 0 whether or not the group matched, so only the status tells the two
        // apart.
        EXPECT_EQ(element.OnMessage(GameElement::kMessageEnableGroup, text), 0);
        EXPECT_EQ(element.statusFlags, c.status);
    }
    PriorityCheckElement visible;
    visible.group = 3;
    // Group and text both match here, so an enabling message would turn 2 into 3. Staying at 2
    // shows that the message number decides before the group does.
    visible.statusFlags = 2;
    char other[] = "3";
    visible.OnMessage(GameElement::kMessageReset, other);
    EXPECT_EQ(visible.statusFlags, 2); // other numbers change nothing
}

TEST(GameElement, RegistryMakesEveryBuiltClassAndTheTableAnswersListAndCast) {
    // Registration has to come before Create, which finds classes by name in the registry.
    RegisterElementsClasses();
    for (const char* name : {"AnimatedClumpElement", "ClumpElement", "PriorityCheckElement", "GeFastParticleSystem",
                             "GeFastParticleTrailSystem", "GeFastHeatHazeParticleSystem", "GeParticleSystem",
                             "RigidBodyElement", "TutorialMessage"}) {
        std::unique_ptr<GameElement> element(GameElementRegistry().Create(name, false));
        // Fatal, because the next line dereferences the element.
        ASSERT_NE(element, nullptr) << name;
        EXPECT_STREQ(element->GetClassName(), name);
    }
    // The expected answers per class name: whether it goes with the transparent elements, and
    // which cast list it belongs to. A name that is not in the table, such as one with a different
    // case or a trailing space, gets false and "objects".
    struct Row {
        const char* name;
        bool transparent;
        const char* cast;
    } const rows[] = {
        {"AnimatedClumpElement", false, "objects"},
        {"ArrowElement", true, "objects"},
        {"BillboardElement", false, "objects"},
        {"BillboardForest", false, "objects"},
        {"ClumpElement", false, "objects"},
        {"ClumpForest", false, "objects"},
        {"CurveGuide", true, "objects"},
        {"GeFastHeatHazeParticleSystem", true, "objects"},
        {"GeFastParticleSystem", true, "levelparticles"},
        {"GeFastParticleTrailSystem", true, "objects"},
        {"GeParticleSystem", true, "levelparticles"},
        {"Lensflares", true, "objects"},
        {"BannerAdElement", false, "banner"},
        {"PriorityCheckElement", false, "objects"},
        {"RampElement", false, "objects"},
        {"RigidBodyElement", false, "objects"},
        {"SfxElement", false, "objects"},
        {"TrafficRoute", false, "traffic"},
        {"TutorialMessage", false, "tutorials"},
        {"WeaponCrate", true, "objects"},
        // Names are matched byte for byte.
        {"geFastParticleSystem", false, "objects"},
        {"TrafficRoute ", false, "objects"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsTransparentElementClass(row.name), row.transparent);
        EXPECT_STREQ(CastOfElementClass(row.name), row.cast);
        // GameBrisan has to give the same answer as the element table, so a changed cast must show
        // through both functions.
        EXPECT_STREQ(GameBrisan::CastOfClass(row.name), row.cast);
    }
    // A null name is allowed and counts as not transparent.
    EXPECT_FALSE(IsTransparentElementClass(nullptr));
}

// The access the menu state (below this library) handles elements through.
TEST(GameElement, TheInstalledAccessMakesTellsApartAndResetsElements) {
    // Other tests in this program call this too, so repeated registration has to be harmless.
    RegisterElementsClasses();
    GameElementAccess& access = GameElementAccess::Get();
    // The caller owns what Create returns.
    std::unique_ptr<RenderObject> made(access.Create("PriorityCheckElement"));
    ASSERT_NE(made, nullptr);
    auto* element = dynamic_cast<GameElement*>(made.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(access.AsRenderObject(element), made.get());
    EXPECT_EQ(access.AsRenderObject(nullptr), nullptr);
    EXPECT_TRUE(access.IsGameElement(made.get()));
    // A live object that is not an element must be told apart, not just null.
    EXPECT_FALSE(access.IsGameElement(GameSettings::Instance()));
    EXPECT_FALSE(access.IsGameElement(nullptr));
    // An unknown or null name gives null instead of an element.
    EXPECT_EQ(access.Create("NoSuchElement"), nullptr);
    EXPECT_EQ(access.Create(nullptr), nullptr);
    EXPECT_TRUE(access.IsTransparentClass("WeaponCrate"));
    EXPECT_FALSE(access.IsTransparentClass("ClumpElement"));
    // The two statuses start different, so the kVisible found after Reset must have been copied
    // from the configured one.
    element->configuredStatus = GameElement::kVisible;
    element->statusFlags = GameElement::kEnabled;
    access.Reset(made.get());
    EXPECT_EQ(element->statusFlags, GameElement::kVisible);
}

TEST(GameElement, DisplayRangeByPlayersDistanceAndWorldTransform) {
    // Taken from the live settings, so the cases around the limit hold for whatever distance is
    // configured.
    const float global = GameSettings::Instance()->gameElementDisplayDistance;
    // With one player, a displayDistance of 0 means the global distance and other values are the
    // limit itself, which still counts as inside: 1 is in range at 1 and out at 1.5. With a world
    // transform the distance is measured from there, so 400 m away passes a limit of 1. With two
    // players no limit applies.
    struct Case {
        int players;
        int displayDistance;
        bool worldTransform; // recorded at the origin, the own position 400 m away
        float distance;      // of the own position from the camera (at the origin)
        bool inRange;
    } const cases[] = {
        {1, 0, false, global, true},          {1, 0, false, global + 1, false}, {1, 1, false, 1, true},
        {1, 1, false, 1.5f, false},           {1, 500, false, 499, true},       {1, 500, false, 501, false},
        {1, 1, true, 400, true},              {2, 1, false, 400, true},         {2, 0, false, global + 1, true},
    };
    GameParameters* parameters = GameParameters::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, distance " << c.displayDistance << ", at "
                                        << c.distance << (c.worldTransform ? ", world transform" : ""));
        parameters->player_count = c.players;
        PriorityCheckElement element;
        element.displayDistance = c.displayDistance;
        element.SetPosition(Vector3(0, 0, c.distance));
        element.hasWorldTransform = c.worldTransform;
        EXPECT_EQ(element.IsInDisplayRange(), c.inRange);
    }
    // The parameters are shared by the whole program, so the player count is set back for later
    // tests.
    parameters->player_count = 1;
}

TEST(GameElement, StateSnapshotHoldsTheRunTimeStatusAlone) {
    PriorityCheckElement element;
    element.statusFlags = GameElement::kVisible;
    element.group = 5;
    std::string text;
    {
        // Lets the settings helpers, which call Serialize, run SerializeState instead. It only
        // borrows the element, so one snapshot can write the first and then read into the copy.
        struct Writer : Object {
            PriorityCheckElement* element;
            void Serialize(Serializer& s, const char* name) override { element->SerializeState(s, name); }
        } snapshot;
        snapshot.element = &element;
        text = testsupport::WrittenSettings(snapshot, "probe");
        EXPECT_NE(text.find("[GameElement] \"probe\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"statusFlags\" 2"), std::string::npos) << text;
        EXPECT_EQ(text.find("group"), std::string::npos) << text;

        PriorityCheckElement copy;
        // Differs from the saved status, so the value checked below must come from the text.
        copy.statusFlags = 0;
        snapshot.element = &copy;
        ASSERT_TRUE(testsupport::ReadSettings(text, snapshot, "probe"));
        EXPECT_EQ(copy.statusFlags, GameElement::kVisible);
        EXPECT_EQ(copy.configuredStatus, GameElement::kEnabled | GameElement::kVisible) << "settings untouched";
    }
}

// Parents found through the current game state.
class ElementParents : public ::testing::Test {
protected:
    // The state class has to be registered before it is requested, and SetGame then makes it
    // current. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        GameStateRegistry().Register("GameFinder", [] { return static_cast<GameState*>(new elementtest::FinderState); });
        program->RequestGame("GameFinder");
        program->SetGame();
        state = dynamic_cast<elementtest::FinderState*>(program->GetCurrentState());
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override {
        program->Exit();
        program->RequestGame("");
    }
    // Counts the error lines for one fixed name, so a test that uses it must call its parent
    // "mast".
    static int MissingLines() {
        return elementtest::Reports("Could not find parent object: mast");
    }
    MainProgram* program = MainProgram::Instance();
    // Borrowed from the program; the fixture never deletes it.
    elementtest::FinderState* state = nullptr;
};

TEST_F(ElementParents, AMissingParentIsLookedUpAgainAndReportedOnceUntilFoundOrReadAgain) {
    PriorityCheckElement mast;
    mast.SetName("mast");
    mast.SetPosition(Vector3(4, 5, 6));
    mast.SetRotation(Quaternion(0, 1, 0, 0));
    PriorityCheckElement flag;
    ASSERT_TRUE(testsupport::ReadSettings("[GameElement] \"flag\"\n{\n\"is parented\" 1\n\"parent name\" \"mast\"\n}\n",
                                          flag, "flag"));
    ASSERT_EQ(flag.parentName, "mast");

    // Missing: the origin and the identity, looked up at every use, one error line.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(flag.GetParentPosition(), Vector3());
        ASSERT_EQ(flag.GetParentRotation(), Quaternion());
    }
    // 100 rounds with two calls each make 200 lookups: a failed search is not remembered, only the
    // fact that it was reported.
    EXPECT_EQ(state->lookups, 200);
    EXPECT_EQ(MissingLines(), 1);

    // Found once it exists, then kept.
    state->elements.push_back(&mast);
    EXPECT_EQ(flag.GetParentPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(flag.GetParentRotation(), Quaternion(0, 1, 0, 0));
    EXPECT_EQ(flag.cachedParent, &mast);
    // The position call finds the mast and keeps it, the rotation call uses the kept pointer, so
    // the count grows by just one.
    EXPECT_EQ(state->lookups, 201);

    // A read forgets it, and a missing parent is reported again.
    state->elements.clear();
    // Reads the flag's own settings back, so nothing changes but the remembered parent and report.
    // The finder was emptied first, or the next use would find the mast again.
    ASSERT_TRUE(testsupport::ReadSettings(testsupport::WrittenSettings(flag, "flag"), flag, "flag"));
    EXPECT_EQ(flag.cachedParent, nullptr);
    EXPECT_EQ(flag.GetParentPosition(), Vector3());
    flag.GetParentPosition();
    // Two more failed uses add one line, not two.
    EXPECT_EQ(MissingLines(), 2);

    // Unparented elements ask nobody.
    const int asked = state->lookups;
    EXPECT_EQ(mast.GetParentPosition(), Vector3());
    EXPECT_EQ(state->lookups, asked);
}

TEST_F(ElementParents, AChildStandsWhereTheParentsPlacementCarriesItsOwn) {
    PriorityCheckElement parent;
    parent.SetName("mast");
    parent.SetPosition(Vector3(10, 0, 0));
    // A quarter turn about y takes +x to -z, so the child's (1, 0, 0) becomes (0, 0, -1), and
    // adding the parent's (10, 0, 0) gives (10, 0, -1).
    parent.SetRotation(Quaternion::FromAxisAngle(float(M_PI / 2), Vector3(0, 1, 0)));
    state->elements.push_back(&parent);
    AnimatedClumpElement child;
    child.isParented = true;
    child.parentName = "mast";
    child.SetPosition(Vector3(1, 0, 0));
    // The parent, its name and the child's own position are all set before this update, and the
    // world position is read after it.
    child.Update(0.1f);
    const Vector3 at = child.GetWorldPosition();
    EXPECT_NEAR(at.x, 10, 1e-5f);
    EXPECT_NEAR(at.y, 0, 1e-5f);
    EXPECT_NEAR(at.z, -1, 1e-5f);
    EXPECT_EQ(child.position, Vector3(1, 0, 0)) << "its own placement stays";
}

} // namespace

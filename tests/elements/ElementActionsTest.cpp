// The element actions block of a model element: the editor's "Create" row, the entries
// of the settings, and the actions updated with the element. The game registers no
// action class; these tests register two of their own.
#include "core/Registries.h"
#include "elements/ClumpElement.h"
#include "elements/ElementAction.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the seconds it was updated for; "turns" is its one setting.
class SpinAction : public ElementAction {
public:
    // The same string serves as the registry key, the "Action Type" value and the section name, so
    // all of them have to agree.
    const char* GetClassName() const override { return "SpinAction"; }
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("SpinAction", name);
        serializer.SerializeFloat("turns", turns);
        serializer.EndSection();
    }
    bool IsApplicable(RenderObject&) override { return true; }
    // Keeps the address only; the model belongs to the element, and the test compares this pointer
    // with it.
    void Attach(RenderObject& newModel) override { model = &newModel; }
    void Update(float dt) override { seconds += dt; }
    float turns = 1;
    float seconds = 0;
    RenderObject* model = nullptr;
};

// Works on no model.
class NeverAction : public SpinAction {
public:
    // Registered like SpinAction but refusing every model, so its absence from the "Create" row
    // shows that IsApplicable is asked.
    const char* GetClassName() const override { return "NeverAction"; }
    bool IsApplicable(RenderObject&) override { return false; }
};

// Nothing here takes the classes out again, so they stay registered for the tests that follow. The
// casts make each lambda return the base pointer instead of the derived one.
void RegisterTestActions() {
    ActionRegistry().Register("SpinAction", [] { return static_cast<ElementAction*>(new SpinAction); });
    ActionRegistry().Register("NeverAction", [] { return static_cast<ElementAction*>(new NeverAction); });
}

// `actions` is pasted after the clump's section, inside the element's braces, and has to end in a
// newline.
std::string Block(const std::string& actions) {
    return "class type: \"class ClumpElement\"\n[ClumpElement] \"box\"\n{\n[GameElement] \"box\"\n{\n}\n"
           "[Clump] \"clump\"\n{\n}\n" +
           actions + "}\n";
}

// First in this file: the registry is still as the game leaves it.
TEST(ElementActions, WithoutActionClassesOnlyNewActionIsOfferedAndNoEntryWritten) {
    // Everything below relies on an empty registry, so the test stops here if a class has already
    // been registered.
    ASSERT_EQ(ActionRegistry().GetCount(), 0u);
    ClumpElement element;
    elementtest::EditingSerializer editor;
    element.Serialize(editor, "box");
    EXPECT_EQ(editor.HintsOf("Create"), std::vector<std::string>{"combobox [New Action]"});
    EXPECT_EQ(editor.HintsOf("Actions Count"), std::vector<std::string>{"hide"});
    EXPECT_TRUE(element.GetActions().empty());

    // The count is written even at 0, but no type line and no "action 1" section may follow it.
    const std::string written = testsupport::WrittenSettings(element, "box");
    EXPECT_NE(written.find("\"Actions Count\" 0"), std::string::npos) << written;
    EXPECT_EQ(written.find("Action Type"), std::string::npos) << written;
    EXPECT_EQ(written.find("action 1"), std::string::npos) << written;
}

TEST(ElementActions, CreateAppendsAnApplicableActionThatUpdatesWithTheElement) {
    RegisterTestActions();
    ClumpElement element;
    elementtest::EditingSerializer offer;
    element.Serialize(offer, "box");
    EXPECT_EQ(offer.HintsOf("Create"), std::vector<std::string>{"combobox [New Action][SpinAction]"});

    elementtest::EditingSerializer editor;
    // An index into the offered row: 0 is "New Action", 1 is SpinAction. The action is made during
    // the same Serialize call that reads the choice.
    editor.ints["Create"] = 1;
    element.Serialize(editor, "box");
    ASSERT_EQ(element.GetActions().size(), 1u);
    // The hint comes after the last value, so the serializer has no key to file it under and it
    // stays among the trailing ones.
    EXPECT_EQ(editor.TrailingHints(), std::vector<std::string>{"changed"});
    auto* spin = dynamic_cast<SpinAction*>(element.GetActions()[0].get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->model, &element.GetModel()) << "attached to the model";
    element.Update(0.25f);
    element.Update(0.25f);
    EXPECT_FLOAT_EQ(spin->seconds, 0.5f);

    // Its entry round-trips; a reading keeps the action of the same class.
    spin->turns = 3;
    // The 3 set above differs from the default of 1, so a copy that failed to read "turns" would
    // be noticed. The copy starts without actions and has to make its own through the registry.
    const std::string written = testsupport::WrittenSettings(element, "box");
    EXPECT_NE(written.find("\"Action Type\" \"SpinAction\""), std::string::npos) << written;
    ClumpElement copy;
    ASSERT_TRUE(testsupport::ReadSettings(written, copy, "box"));
    ASSERT_EQ(copy.GetActions().size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<SpinAction*>(copy.GetActions()[0].get())->turns, 3);
    EXPECT_EQ(testsupport::WrittenSettings(copy, "box"), written);
}

// Of two entries the unknown one is dropped and the other kept. Its section is still called
// "action 2", so the number follows the place in the file, not in the resulting list. A count of
// -3 or 65 gives no actions at all; 65 is not cut down to 64.
TEST(ElementActions, EntriesTheRegistryCannotMakeAreDroppedAndTheCountStaysInRange) {
    RegisterTestActions();
    struct Case {
        const char* what;
        std::string block;
        size_t actions;
        const char* warning;
    } const cases[] = {
        {"an unknown type",
         "\"Actions Count\" 2\n\"Action Type\" \"Nowhere\"\n\"Action Type\" \"SpinAction\"\n"
         "[SpinAction] \"action 2\"\n{\n}\n",
         1, "\"Nowhere\""},
        {"a negative count", "\"Actions Count\" -3\n", 0, "\"Actions Count\" -3"},
        {"a count past 64", "\"Actions Count\" 65\n", 0, "\"Actions Count\" 65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClumpElement element;
        // Counted beforehand because the log is shared by the whole run; each case must add
        // exactly one line holding its warning text.
        const int before = elementtest::Reports(c.warning);
        ASSERT_TRUE(testsupport::ReadSettings(Block(c.block), element, "box"));
        EXPECT_EQ(element.GetActions().size(), c.actions);
        // A dropped entry must not leave an empty slot behind, as the update below goes through
        // the whole list.
        for (const auto& action : element.GetActions())
            EXPECT_NE(action, nullptr);
        EXPECT_EQ(elementtest::Reports(c.warning), before + 1);
        element.Update(0.1f); // every action there is updates
    }
}

} // namespace

// The dialog serializer: which rows a description gives, which hints cover which values,
// and what an Apply writes back into the object, against scripted objects and a dialog
// without a window.
#include "editor/InputDialogSerializer.h"
#include "core/Debug.h"
#include "core/Object.h"
#include "editor/CInputDialog.h"
#include "editor/CMessageWindow.h"
#include "editor/DebugWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = ParameterInput::Kind;

// Compares the stored bits, so a change in the last digit counts, and 0 and -0 count as different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A vector of floats lets EXPECT_EQ compare all three components at once and print them on
// failure.
std::vector<float> Floats(const Vector3& v) { return {v.x, v.y, v.z}; }

// An object whose description is the test's script.
class Scripted : public Object {
public:
    void Serialize(Serializer& serializer, const char* name) override { script(serializer, name); }
    // Must be set before a Session is made, since calling an empty function throws. The tests'
    // scripts capture local variables by reference, so a test can change values or the description
    // itself between the build pass and the read-back.
    std::function<void(Serializer&, const char*)> script;
};

// The dialog's rows as "kind label".
std::vector<std::string> Rows(const CInputDialog& dialog) {
    // Indexed by the number of the widget's Kind, so the names must stay in the order of that
    // enum.
    static const char* const kNames[] = {"float",  "int",        "bool",     "string", "combo", "colour",
                                         "vector", "quaternion", "filename", "button", "spacer"};
    std::vector<std::string> rows;
    for (const auto& widget : dialog.Widgets()) {
        rows.push_back(std::string(kNames[static_cast<int>(widget->GetKind())]) + " " + widget->Label());
    }
    return rows;
}

using Texts = std::vector<std::string>;

// One object through a build pass, the dialog's Apply and a read-back pass.
struct Session {
    // Writing mode carries the object's values into the serializer's entries and the dialog's
    // rows. The object is held by reference and must outlive the session, as Apply runs its script
    // again.
    explicit Session(Scripted& object, const char* title = "Title")
        : object(object), dialog(title), serializer(&dialog) {
        serializer.SetWriting(true);
        object.Serialize(serializer, title);
    }
    // The dialog first moves edited texts into the entries. Only then does the serializer switch
    // to reading and go back to its start, so that the second run of the script finds the new
    // values. Rewind also clears the changed mark. The object gets another name than in the build
    // pass, and its values must still be found.
    void Apply() {
        dialog.Apply();
        serializer.SetWriting(false);
        serializer.Rewind();
        object.Serialize(serializer, "Unknown");
    }
    // The cast is unchecked, so the caller must name the row type that really stands at this
    // index; an index past the end throws. A title takes a row too, so with a titled section the
    // first value is row 1.
    template <class Row> Row& RowAt(size_t index) { return static_cast<Row&>(*dialog.Widgets().at(index)); }

    Scripted& object;
    // Declared before serializer, which is constructed with its address.
    CInputDialog dialog;
    InputDialogSerializer serializer;
};

} // namespace

TEST(InputDialogSerializer, HintScopesByDepth) {
    struct Case {
        const char* hint;
        bool admitted[4]; // at depth d - 1, d, d + 1, d + 2
        bool kept[4];     // after a value at those depths
    };
    // admitted tells whether the hint is found at a depth, kept whether it is still queued after
    // one value there. For "children hide", a value at d is covered and uses the hint up, values
    // at d + 1 and d + 2 are covered and leave it queued, and a value at d - 1 is not covered but
    // drops it, because the hint's section has ended.
    const Case cases[] = {
        {"hide", {true, true, true, true}, {false, false, false, false}},
        {"once hide", {true, true, true, true}, {false, false, false, false}},
        {"section hide", {false, true, false, false}, {false, true, true, true}},
        {"children hide", {false, true, true, true}, {false, false, true, true}},
        {"child hide", {false, false, true, false}, {false, true, true, true}},
    };
    // Two open sections leave room to close one for the d - 1 column and still be inside the
    // other.
    constexpr int kHintDepth = 2;
    for (const Case& row : cases) {
        for (int offset = -1; offset <= 2; ++offset) {
            SCOPED_TRACE(std::string(row.hint) + " at d" + (offset < 0 ? "" : "+") + std::to_string(offset));
            // A new serializer for each cell, because the value at the end may use up the hint. It
            // works without a dialog, since only the queue of hints is looked at.
            InputDialogSerializer serializer(nullptr);
            serializer.SetWriting(true);
            for (int i = 0; i < kHintDepth; ++i) {
                serializer.BeginSection("", "outer");
            }
            serializer.Hint(row.hint, nullptr);
            for (int i = 0; i < offset; ++i) {
                serializer.BeginSection("", "inner");
            }
            // Runs only for a negative offset: at -1 it closes one section, from depth 2 to 1. For
            // 1 and 2 the loop above opens that many instead, and at 0 neither runs.
            for (int i = 0; i > offset; --i) {
                serializer.EndSection();
            }
            ASSERT_EQ(serializer.Depth(), kHintDepth + offset);
            // Adding 1 turns the offsets -1 to 2 into the indices 0 to 3.
            EXPECT_EQ(serializer.FindAttribute("hide") != nullptr, row.admitted[offset + 1]);
            EXPECT_EQ(serializer.FindAttribute("angle"), nullptr);
            int value = 0;
            serializer.SerializeInt("value", value);
            EXPECT_EQ(serializer.QueuedHints(), row.kept[offset + 1] ? 1u : 0u);
        }
    }
    InputDialogSerializer serializer(nullptr);
    serializer.SetWriting(true);
    serializer.Hint("", nullptr);
    int value = 0;
    serializer.SerializeInt("value", value);
    EXPECT_EQ(serializer.QueuedHints(), 1u) << "a hint without tokens stays";
}

TEST(InputDialogSerializer, RowsTitlesAndWhatHidingCovers) {
    Scripted object;
    Scripted nested;
    // The same object is described twice below, once in place and once as a popup. Its value is a
    // local variable, so reading it back changes nothing outside the script.
    nested.script = [](Serializer& s, const char* name) {
        s.BeginSection("", name);
        int n = 1;
        s.SerializeInt("n", n);
        s.EndSection();
    };
    float f = 0.5f, hiddenFloat = 2.0f, afterFloat = 3.0f;
    int level = 1;
    std::string file = "models\\a.dff", text = "hello";
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("Remote Editor", name);
        s.SerializeFloat("f", f);
        // The uneven spacing between the brackets is deliberate input: the items must come out the
        // same with or without it.
        s.Hint("combobox [Low] [Med][High]", nullptr);
        s.SerializeInt("level", level);
        s.Hint("filename [Geometry|*.dff]", nullptr);
        s.SerializeString("file", file);
        s.SerializeString("text", text);
        // "once hide" before a section: its title and its first value.
        s.Hint("once hide", nullptr);
        s.BeginSection("", "General");
        s.SerializeFloat("first", hiddenFloat);
        s.SerializeFloat("second", afterFloat);
        s.EndSection();
        // "children hide": the title, the section and the first value after it.
        s.Hint("children hide", nullptr);
        s.BeginSection("", "Hidden");
        s.SerializeFloat("inside", f);
        s.EndSection();
        s.SerializeFloat("after", f);
        s.SerializeFloat("shown", f);
        // The object's rows appear in place but without a title row, which is why "int n" follows
        // "float shown" directly. With "popup" the object gives a single button that refers to it,
        // and its own rows stay out of this dialog.
        s.Hint("notitle", nullptr);
        s.SerializeObject("inline", &nested);
        s.Hint("popup", nullptr);
        s.SerializeObject("nested", &nested);
        s.EndSection();
    };
    Session session(object, "RemoteEditor");
    // Hidden values and titles take no row, so the indices used below count visible rows only.
    EXPECT_EQ(Rows(session.dialog),
              (Texts{"spacer Remote Editor - RemoteEditor", "float f", "combo level", "filename file",
                     "string text", "float second", "float shown", "int n", "button nested"}));
    EXPECT_EQ(session.RowAt<ParameterInputComboBox>(2).Items(), (Texts{"Low", "Med", "High"}));
    EXPECT_EQ(session.RowAt<ParameterInputButton>(8).Caption(), "Settings");
    EXPECT_EQ(session.RowAt<ParameterInputButton>(8).GetObject(), &nested);
    EXPECT_EQ(session.serializer.Depth(), 0);

    // Hidden values are written back unchanged.
    hiddenFloat = 7.0f;
    session.Apply();
    // The variable was set to 7 after the build pass, so getting 2 back shows that a hidden value
    // still has an entry holding what it was when the dialog was built.
    EXPECT_EQ(hiddenFloat, 2.0f);
    EXPECT_EQ(file, "models\\a.dff");
}

TEST(InputDialogSerializer, FiltersItemsAndTitles) {
    // The text between the brackets is closed with "||"; a hint without brackets falls back to a
    // filter for all files.
    EXPECT_EQ(InputDialogSerializer::FilterOf("filename [Geometry|*.dff]"), "Geometry|*.dff||");
    EXPECT_EQ(InputDialogSerializer::FilterOf("filename"), "All|*.*||");
    EXPECT_EQ(InputDialogSerializer::ComboItemsOf("combobox [Low][Med][High]"),
              (Texts{"Low", "Med", "High"}));
    EXPECT_EQ(InputDialogSerializer::SectionTitle("", "General"), "General");
    EXPECT_EQ(InputDialogSerializer::SectionTitle("Remote Editor", "RemoteEditor"),
              "Remote Editor - RemoteEditor");
}

// A text in a row can hold fewer digits than the float behind it, so reading every text back would
// change values nobody edited. Untouched rows must therefore return the stored float and not their
// text.
TEST(InputDialogSerializer, AnglesAndUntouchedFloatsSurviveApplyBitForBit) {
    Scripted object;
    float angle = 3.1415925f, tiny = 1e-7f, odd = 0.1f, edited = 1.0f, editedAngle = 0.0f;
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("", name);
        s.Hint("angle", nullptr);
        s.SerializeFloat("angle", angle);
        s.SerializeFloat("tiny", tiny);
        s.Hint("angle", nullptr);
        s.SerializeFloat("odd", odd);
        s.SerializeFloat("edited", edited);
        s.Hint("angle", nullptr);
        s.SerializeFloat("edited angle", editedAngle);
        s.EndSection();
    };
    Session session(object);
    // 3.1415925 radians is about 179.99999 degrees and shows as 180. Turned back into radians, 180
    // would give 3.1415927, a different float, so the check on angle below fails if the text is
    // read back.
    EXPECT_EQ(session.RowAt<ParameterInputFloat>(1).edit.text, "180");
    // Row 0 is the title, so rows 4 and 5 are "edited" and "edited angle". The second is typed in
    // degrees and comes back as about 1.5708 radians.
    session.RowAt<ParameterInputFloat>(4).edit.text = "2.5";
    session.RowAt<ParameterInputFloat>(5).edit.text = "90";
    // Repeated so that a small rounding error in each pass would add up, and an edited angle
    // converted twice would show.
    for (int apply = 0; apply < 3; ++apply) {
        session.Apply();
    }
    EXPECT_TRUE(SameBits(angle, 3.1415925f));
    EXPECT_TRUE(SameBits(tiny, 1e-7f));
    EXPECT_TRUE(SameBits(odd, 0.1f));
    EXPECT_EQ(edited, 2.5f);
    // Compared with a tolerance because this value really goes through the conversion from
    // degrees.
    EXPECT_NEAR(editedAngle, 3.1415925f / 2.0f, 1e-6f);
}

TEST(InputDialogSerializer, ValuesAreFoundByKeyWithinTheirOwnSection) {
    Scripted object;
    bool reordered = false, dropFirst = false;
    Vector3 first{1, 1, 1}, second{2, 2, 2};
    float a = 1.0f, b = 2.0f, moved = 3.0f;
    int extra = 0;
    // The two flags change the description between the passes. The read-back leaves out "extra",
    // asks for b before a, and asks for "moved" in section two although it was built in section
    // one.
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("", name);
        s.BeginSection("Part", "one");
        if (!dropFirst) {
            s.SerializeInt("extra", extra);
        }
        s.SerializeVector3("position", first);
        if (!reordered) {
            s.SerializeFloat("moved", moved);
        }
        s.EndSection();
        s.BeginSection("Part", "two");
        if (reordered) {
            s.SerializeFloat("b", b);
            s.SerializeFloat("a", a);
            s.SerializeFloat("moved", moved);
        } else {
            s.SerializeFloat("a", a);
            s.SerializeFloat("b", b);
        }
        s.SerializeVector3("position", second);
        s.EndSection();
        s.EndSection();
    };
    Session session(object);
    // The values change in the dialog's entries, as edits would.
    for (const auto& entry : session.serializer.Entries()) {
        // Changes the entries behind the rows and not the rows' texts. The dialog's Apply must
        // leave entries of untouched rows alone, or these numbers would be overwritten: a goes
        // from 1 to 11 and b from 2 to 12.
        entry->number += 10.0f;
        entry->vector = Vector3(entry->vector.x + 10, entry->vector.y + 10, entry->vector.z + 10);
    }
    reordered = true;
    dropFirst = true;
    session.Apply();
    EXPECT_EQ(a, 11.0f);
    EXPECT_EQ(b, 12.0f);
    EXPECT_EQ(moved, 3.0f) << "moved into another section: not found, kept";
    // Both sections have the type "Part" and a key "position", so 11 and 12 in the right places
    // show that the search stays inside the section being read, even after a value before it was
    // left out.
    EXPECT_EQ(Floats(first), (std::vector<float>{11, 11, 11}));
    EXPECT_EQ(Floats(second), (std::vector<float>{12, 12, 12}));
}

TEST(InputDialogSerializer, ASectionLeftOutOnReadBackLendsNothingToTheNext) {
    Scripted object;
    bool withFirst = true;
    Vector3 first{1, 1, 1}, second{2, 2, 2};
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("", name);
        if (withFirst) {
            s.BeginSection("Part", "one");
            s.SerializeVector3("position", first);
            s.EndSection();
        }
        s.BeginSection("Part", "two");
        s.SerializeVector3("position", second);
        s.EndSection();
        s.EndSection();
    };
    Session session(object);
    // Sections have entries of their own: 0 is the object's section, 1 is section one and 2 is its
    // position.
    session.serializer.Entries().at(2)->vector = Vector3(5, 5, 5); // one's position, edited
    withFirst = false;
    session.Apply();
    // Section two has the same type and key as the skipped one. It must keep its own 2 and not
    // pick up the edited 5, while first stays at 1 because the script no longer asks for it.
    EXPECT_EQ(Floats(second), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(Floats(first), (std::vector<float>{1, 1, 1}));
}

TEST(InputDialogSerializer, AChangedHintOnReadBackMarksTheDialog) {
    Scripted object;
    bool ask = false;
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("", name);
        // False during the build pass, so the hint first turns up on read-back, which is how an
        // object reports that its description is no longer the one the dialog shows.
        if (ask) {
            s.Hint("changed", nullptr);
        }
        s.EndSection();
    };
    Session session(object);
    EXPECT_FALSE(session.serializer.IsChanged());
    ask = true;
    session.Apply();
    EXPECT_TRUE(session.serializer.IsChanged());
    // Without the hint, the Rewind inside this Apply clears the mark and nothing sets it again.
    ask = false;
    session.Apply();
    EXPECT_FALSE(session.serializer.IsChanged()) << "Rewind clears it";
}

TEST(InputDialogSerializer, AValueTypedOutsideItsRangeIsRefusedWithAWarningInTheMessageWindow) {
    // The message window is shared and reached through GetMessageWindow, so it is set up first and
    // then emptied; the line count below must cover this test's warnings only.
    Debug::Instance()->Init();
    RegisterDebugWindows();
    GetMessageWindow()->Clear();
    Scripted object;
    int gears = 4;
    float grip = 0.5f;
    object.script = [&](Serializer& s, const char* name) {
        s.BeginSection("", name);
        s.SerializeIntInRange("gears", gears, 1, 6);
        s.SerializeFloatInRange("grip", grip, 0.0f, 1.0f);
        s.EndSection();
    };
    Session session(object);
    // 9 lies outside 1 to 6, so gears keeps its 4. The grip typed next lies inside 0 to 1 and is
    // taken in the same Apply: one refused value does not hold back the others.
    session.RowAt<ParameterInputInt>(1).edit.text = "9";
    session.RowAt<ParameterInputFloat>(2).edit.text = "0.75";
    session.Apply();
    EXPECT_EQ(gears, 4) << "refused";
    EXPECT_EQ(grip, 0.75f) << "inside its range: taken";
    const CMessageWindow& messages = *GetMessageWindow();
    ASSERT_EQ(messages.LineCount(), 1u);
    EXPECT_NE(messages.Line(0).find("<gears>"), std::string::npos) << messages.Line(0);
    UnregisterDebugWindows();
}

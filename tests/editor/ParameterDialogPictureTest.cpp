// The parameter dialog as the editor draws it over the game: one row of every kind, its
// rotation picture before and after a drag, and the dialog an object's description
// gives (nested sections, a popup object, every value kind).
#include "core/Object.h"
#include "core/Serializer.h"
#include "editor/CInputDialog.h"
#include "editor/InputDialogSerializer.h"
#include "editor/ParameterDialogView.h"
#include "tests/editor/EditorPicture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 600;

// The rows are bound to these fields by address, so an instance has to stay in place for as long
// as a dialog shows it.
struct Values {
    float speed = 42.5f;
    int laps = 3;
    bool lights = true;
    std::string name = "Hairpin lamp";
    int blend = 1;
    Color tint = Color::FromRGBA(0.9f, 0.6f, 0.2f, 0.75f);
    Vector3 offset = Vector3(0.0f, 1.5f, -2.0f);
    Quaternion turn = kQuaternionIdentity;
    std::string model = "models\\lamp.dff";
};

// The picture fixture passes an untyped pointer, which has to be that of a CInputDialog.
void DrawDialog(void* dialog) { DrawInputDialog(*static_cast<CInputDialog*>(dialog)); }

class ParameterDialogPicture : public editortest::EditorPictureFixture {
protected:
    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        dialog.AddSpacer("Lamp Post");
        // The order of these calls is the order of the rows, and the drag test relies on it:
        // counting the spacer as 0, the rotation is row 8. A row added before it shifts that
        // number.
        dialog.AddFloat("speed", &values.speed, "%f");
        dialog.AddInt("laps", &values.laps, "%d");
        dialog.AddBool("lights", &values.lights);
        dialog.AddString("name", &values.name);
        dialog.AddComboBox("blend", &values.blend, {"zero", "one", "source alpha"});
        dialog.AddColor("tint", &values.tint);
        dialog.AddVector("offset", &values.offset);
        dialog.AddQuaternion("turn", &values.turn);
        dialog.AddFilename("model", &values.model, "Geometry|*.dff||");
        dialog.AddButton("lights", "Settings", nullptr, "Lights");
        dialog.Show();
    }
    // Declared before the dialog, so that the values are destroyed after the rows bound to them.
    Values values;
    CInputDialog dialog{"Lamp Post"};
};

TEST_F(ParameterDialogPicture, OneRowOfEveryKind) {
    // The width of a single column: the rows all fit below each other without a second one.
    EXPECT_EQ(dialog.Layout().WindowWidth(), 312);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_parameter_dialog", Show(DrawDialog, &dialog)));
}

TEST_F(ParameterDialogPicture, TheRotationPictureAfterADrag) {
    // The cast is unchecked, so the row at this index must really be the rotation.
    auto& row = static_cast<ParameterInputQuaternion&>(*dialog.Widgets()[8]);
    // The move without the button only records where the pointer is; the second one, with the
    // button held, turns by the 10 and 5 pixels in between.
    row.orientation.MouseMove(0, 0, false);
    row.orientation.MouseMove(10, 5, true);
    // The drag reaches the bound value by itself, with no call to Apply in this test.
    EXPECT_NE(values.turn, kQuaternionIdentity) << "the drag applied";
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_parameter_dialog_dragged", Show(DrawDialog, &dialog)));
}

// A street lamp as it describes itself: its own values, its bulb's section inside its
// own, and its shade as a popup.
class Shade : public Object {
public:
    void Serialize(Serializer& s, const char* name) override {
        s.BeginSection("Shade", name);
        s.SerializeFloat("opening", opening);
        s.EndSection();
    }
    float opening = 0.6f;
};

class StreetLamp : public Object {
public:
    // Each hint is given just before the value it is meant for, so the two have to be moved
    // together. The Bulb section opens and closes inside the outer one, and "turn" after it
    // belongs to the lamp again. Every BeginSection needs its EndSection, or later values would
    // end up in the wrong section.
    void Serialize(Serializer& s, const char* name) override {
        s.BeginSection("Street Lamp", name);
        s.Hint("angle", nullptr);
        s.SerializeFloat("lean", lean);
        s.SerializeInt("bulbs", bulbs);
        // The value is the place in this list counted from 0, so the lamp's mode 2 stands for
        // "Bright".
        s.Hint("combobox [Off][Dim][Bright]", nullptr);
        s.SerializeInt("mode", mode);
        s.SerializeBool("lit at dusk", litAtDusk);
        s.SerializeString("label", label);
        s.Hint("filename [Geometry|*.dff]", nullptr);
        s.SerializeString("model", model);
        s.BeginSection("Bulb", "bulb");
        s.SerializeColor("colour", colour);
        s.SerializeVector3("offset", offset);
        s.EndSection();
        s.SerializeQuaternion("turn", turn);
        // Without this hint the shade would not be marked as a popup and would be described like
        // any other nested object.
        s.Hint("popup", nullptr);
        s.SerializeObject("Shade", &shade);
        s.EndSection();
    }
    float lean = 0.1f;
    int bulbs = 2;
    int mode = 2;
    bool litAtDusk = true;
    std::string label = "Pit lane";
    std::string model = "models\\lamp.dff";
    Color colour = Color::FromRGBA(1.0f, 0.8f, 0.5f, 1.0f);
    Vector3 offset = Vector3(0.0f, 6.2f, 0.4f);
    Quaternion turn = kQuaternionIdentity;
    Shade shade;
};

TEST_F(ParameterDialogPicture, AnObjectsDescriptionWithNestedSectionsAndAPopup) {
    // The lamp is declared before the dialog, since the dialog's rows refer to the lamp's fields
    // and must be gone before it is.
    StreetLamp lamp;
    CInputDialog built("Street Lamp");
    InputDialogSerializer serializer(&built);
    serializer.SetWriting(true);
    lamp.Serialize(serializer, "Pit Lamp");
    built.Show();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_serialized_dialog", Show(DrawDialog, &built)));
}

} // namespace

// The parameter dialog as the editor draws it over the game: one row of every kind, and
// its rotation picture before and after a drag.
#include "editor/CInputDialog.h"
#include "editor/ParameterDialogView.h"
#include "tests/editor/EditorPicture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 600;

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

void DrawDialog(void* dialog) { DrawInputDialog(*static_cast<CInputDialog*>(dialog)); }

class ParameterDialogPicture : public editortest::EditorPictureFixture {
protected:
    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        dialog.AddSpacer("Lamp Post");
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
    Values values;
    CInputDialog dialog{"Lamp Post"};
};

TEST_F(ParameterDialogPicture, OneRowOfEveryKind) {
    EXPECT_EQ(dialog.Layout().WindowWidth(), 312);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_parameter_dialog", Show(DrawDialog, &dialog)));
}

TEST_F(ParameterDialogPicture, TheRotationPictureAfterADrag) {
    auto& row = static_cast<ParameterInputQuaternion&>(*dialog.Widgets()[8]);
    row.orientation.MouseMove(0, 0, false);
    row.orientation.MouseMove(10, 5, true);
    EXPECT_NE(values.turn, kQuaternionIdentity) << "the drag applied";
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_parameter_dialog_dragged", Show(DrawDialog, &dialog)));
}

} // namespace

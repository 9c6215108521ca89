// The parameter dialog without a window: what each row shows and stores, the
// orientation picture and its drag, the columns and the window's size, Apply and the
// keys, and the file chooser.
#include "core/MainApp.h"
#include "core/Matrix3.h"
#include "editor/CInputDialog.h"
#include "kit/os/disk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Compares the bytes and not the values, so even a change from 0 to -0, which == would accept, is
// noticed.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ParameterRows, FloatsShowTrimmedAndReadOnlyFiniteNumbers) {
    for (auto [value, shown] : {std::pair{0.25f, "0.25"}, {1.5f, "1.5"}, {2.0f, "2"}, {0.0f, "0"}, {100.0f, "100"}}) {
        float bound = value;
        ParameterInputFloat row("speed", &bound, "%f");
        EXPECT_EQ(row.edit.text, shown) << value;
    }
    struct Case {
        const char* typed;
        float stored;
        const char* shownAfter;
    };
    // A comma counts as the decimal point. Text that is no number, "nan", "inf" and "1e39", which
    // is above the largest float of about 3.4e38, leave the stored 3 as it is, and the edit then
    // shows "3" again.
    const Case typed[] = {
        {"0,75", 0.75f, "0.75"}, {"abc", 3.0f, "3"}, {"nan", 3.0f, "3"}, {"inf", 3.0f, "3"}, {"1e39", 3.0f, "3"},
        {"-2.5", -2.5f, "-2.5"},
    };
    for (const Case& c : typed) {
        SCOPED_TRACE(c.typed);
        float bound = 3.0f;
        ParameterInputFloat row("speed", &bound, "%f");
        row.edit.text = c.typed;
        // Reading takes the typed text into the bound float, and writing then shows what is really
        // stored, which replaces a refused text.
        row.ReadControl();
        row.WriteControl();
        EXPECT_EQ(bound, c.stored);
        EXPECT_EQ(row.edit.text, c.shownAfter);
    }
}

// The edits show fewer digits than a float holds, so reading an untouched edit back would damage
// the value. Each row must therefore store only what was changed since it was last shown.
TEST(ParameterRows, AnApplyLeavesEveryUntouchedValueBitForBit) {
    // Printed with "%f", 1e-7 becomes 0.000000, so a plain read of the shown text would store 0.
    float tiny = 1e-7f, pi = 3.14159265f;
    std::string text(3000, 'k');
    // The list has three entries, numbered 0 to 2, so 5 cannot be selected and has to survive as
    // it is.
    int mode = 5;
    Color colour = Color::FromRGBA(0.123456789f, 1e-8f, 0.5f, 0.3333333f);
    Vector3 point(1e-9f, 2.718281828f, -0.1f);
    Quaternion turn = Quaternion::FromAxisAngle(0.3f, Vector3(0.6f, 0.0f, 0.8f));
    const float tinyBefore = tiny, piBefore = pi;
    const Color colourBefore = colour;
    const Vector3 pointBefore = point;
    const Quaternion turnBefore = turn;
    CInputDialog dialog("Probe");
    dialog.AddFloat("tiny", &tiny, "%f");
    dialog.AddFloat("pi", &pi, "%f");
    dialog.AddString("text", &text);
    dialog.AddComboBox("mode", &mode, {"one", "two", "three"});
    dialog.AddColor("colour", &colour);
    dialog.AddVector("point", &point);
    dialog.AddQuaternion("turn", &turn);
    dialog.Apply();
    // The second Apply reads what the first one wrote into the controls, which would reveal a loss
    // that takes a full round to appear.
    dialog.Apply();
    EXPECT_TRUE(SameBits(tiny, tinyBefore));
    EXPECT_TRUE(SameBits(pi, piBefore));
    EXPECT_EQ(text.size(), 3000u);
    EXPECT_EQ(mode, 5) << "a value the list cannot show stays";
    EXPECT_EQ(static_cast<const ParameterInputComboBox&>(*dialog.Widgets()[3]).selected,
              ParameterInputComboBox::kNoSelection);
    for (auto [after, before] : {std::pair{colour.r, colourBefore.r}, {colour.g, colourBefore.g},
                                 {colour.b, colourBefore.b}, {colour.a, colourBefore.a}, {point.x, pointBefore.x},
                                 {point.y, pointBefore.y}, {point.z, pointBefore.z}, {turn.w, turnBefore.w},
                                 {turn.x, turnBefore.x}, {turn.y, turnBefore.y}, {turn.z, turnBefore.z}}) {
        EXPECT_TRUE(SameBits(after, before)) << after << " was " << before;
    }
}

TEST(ParameterRows, CombosColoursAndTextsShowWhatTheyHold) {
    int mode = 2;
    ParameterInputComboBox combo("mode", &mode, {"one", "two", "three"});
    EXPECT_EQ(combo.selected, 2);
    combo.selected = 0;
    combo.ReadControl();
    EXPECT_EQ(mode, 0);

    // A colour made without alpha gets a row without the alpha controls, so whether alpha is set
    // decides how many windows the row takes.
    Color plain = Color::FromRGB(0.2f, 0.4f, 0.6f);
    ParameterInputColor noAlpha("plain", &plain);
    EXPECT_FALSE(noAlpha.HasAlpha());
    EXPECT_EQ(noAlpha.WindowCount(), 5) << "no alpha label or slider";
    Color seeThrough = Color::FromRGBA(1.0f, 0.5f, 0.0f, 0.5f);
    ParameterInputColor withAlpha("glass", &seeThrough);
    // The slider counts in millionths: alpha 0.5 stands at 500000, and 250000 reads back as 0.25.
    EXPECT_EQ(withAlpha.slider, 500000);
    EXPECT_EQ(withAlpha.edits[1].text, "0.5");
    withAlpha.slider = 250000;
    withAlpha.ReadControl();
    EXPECT_FLOAT_EQ(seeThrough.a, 0.25f);
    // The chooser works with 0 to 255 and the fraction is cut off: 0.5 * 255 = 127.5 gives 127.
    EXPECT_EQ(withAlpha.OpenChooser(), (std::array<int, 3>{255, 127, 0}));
    // Back the other way each part is divided by 255, so 51 becomes 0.2. The alpha moved just
    // before has to remain, as the chooser passes only three parts.
    withAlpha.Choose(0, 255, 51);
    EXPECT_FLOAT_EQ(seeThrough.g, 1.0f);
    EXPECT_FLOAT_EQ(seeThrough.a, 0.25f) << "the chooser keeps alpha";
    EXPECT_TRUE(seeThrough.IsSet());
    EXPECT_EQ(withAlpha.edits[2].text, "0.2");
}

TEST(ParameterRows, TypedAnglesBecomeTheRotationAgain) {
    // One degree in radians, built from the row's own constants, so the test uses the same factors
    // as the code it checks.
    const float k = ParameterInputQuaternion::kPi * ParameterInputQuaternion::kOneOver180;
    struct Case {
        const char* what;
        Quaternion rotation;
    };
    const Case cases[] = {
        {"identity", kQuaternionIdentity},
        {"90 about x", Quaternion::FromAxisAngle(90 * k, Vector3(1, 0, 0))},
        {"90 about y", Quaternion::FromAxisAngle(90 * k, Vector3(0, 1, 0))},
        {"90 about z", Quaternion::FromAxisAngle(90 * k, Vector3(0, 0, 1))},
        {"mixed", Quaternion::FromMatrix(Matrix3::FromEuler(30 * k, -20 * k, 75 * k))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quaternion bound = c.rotation;
        ParameterInputQuaternion row("turn", &bound);
        // An untouched edit keeps the stored rotation, and the test would pass without any
        // conversion. The added space changes the text but not the number, so the row has to
        // rebuild the rotation from the three angles.
        for (NumberField& edit : row.edits) {
            edit.text += " "; // typed again: the edits decide
        }
        row.ReadControl();
        // A quaternion and its negative describe the same rotation. A negative dot product means
        // the other sign came back, so the parts are flipped before they are compared.
        const float sign = bound.Dot(c.rotation) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * bound.w, c.rotation.w, 1e-5f);
        EXPECT_NEAR(sign * bound.x, c.rotation.x, 1e-5f);
        EXPECT_NEAR(sign * bound.y, c.rotation.y, 1e-5f);
        EXPECT_NEAR(sign * bound.z, c.rotation.z, 1e-5f);
    }
}

// In a picture of 80 by 80 the centre is at 40 and an axis is 32 pixels long. Y grows downwards in
// window coordinates, and Z points along the view, so it ends where it starts.
TEST(OrientationPicture, IdentityDrawsXRightYDownAndZAPoint) {
    const OrientationPicture picture = OrientationControl::Draw(80, 80, kQuaternionIdentity);
    ASSERT_EQ(picture.axes.size(), 3u);
    EXPECT_EQ(picture.axes[0].x1 - picture.axes[0].x0, 32);
    EXPECT_EQ(picture.axes[0].y1, picture.axes[0].y0);
    EXPECT_EQ(picture.axes[1].y1 - picture.axes[1].y0, 32);
    EXPECT_EQ(picture.axes[2].x1, 40);
    EXPECT_EQ(picture.axes[2].y1, 40);
    ASSERT_EQ(picture.circles.size(), 300u);
    // The three circles follow each other with 100 segments each, in the order of the axes, so Z
    // has 200 to 299.
    for (int segment = 200; segment < 300; ++segment) { // Z's circle faces the viewer
        const auto& line = picture.circles[static_cast<size_t>(segment)];
        EXPECT_NEAR(std::hypot(line.x0 - 40, line.y0 - 40), 20.0, 1.5); // truncated to whole pixels
    }
    ASSERT_EQ(picture.gradient.size(), 80u);
    // There is one gradient line per row of pixels, and blue rises from 64 at the first to 127 at
    // the last.
    EXPECT_EQ(picture.gradient.front().blue, 64);
    EXPECT_EQ(picture.gradient.back().blue, 127);
    // The tip of X lies at 40 + 32 = 72, and the letter starts 4 pixels to the left of it.
    EXPECT_EQ(picture.letters[1].x, 72 - 4); // X's white letter
}

// A pixel turns by 0.02 radians: 10 pixels to the right give 0.2 about Y, and 30 give 0.6. The
// position is recorded even while no button is held, so a drag starts from wherever the pointer
// was last seen.
TEST(OrientationPicture, DragsTurnByTheDistanceFromTheLastRecordedPosition) {
    OrientationControl control;
    control.MouseMove(50, 50, false);
    control.MouseMove(60, 50, true);
    const Quaternion quarter = Quaternion::FromAxisAngle(0.2f, Vector3(0, 1, 0));
    // For unit quaternions a dot product of 1 means the same rotation, so one number replaces a
    // comparison of four parts.
    EXPECT_NEAR(control.rotation.Dot(quarter), 1.0f, 1e-6f);

    OrientationControl entered;
    entered.MouseMove(0, 0, false); // the pointer then left and came back at (30, 0)
    entered.MouseMove(30, 0, true);
    EXPECT_NEAR(entered.rotation.Dot(Quaternion::FromAxisAngle(0.6f, Vector3(0, 1, 0))), 1.0f, 1e-6f);
}

TEST(OrientationPicture, ADragAppliesTheDialogAndShowsItsAngles) {
    Quaternion turn = kQuaternionIdentity;
    int applies = 0;
    CInputDialog dialog("Probe");
    dialog.AddQuaternion("turn", &turn);
    // The callback is a plain function pointer, so the lambda captures nothing and the counter
    // comes in through the untyped argument.
    dialog.SetApplyCallback([](void* count) { return ++*static_cast<int*>(count); }, &applies);
    auto& row = static_cast<ParameterInputQuaternion&>(*dialog.Widgets()[0]);
    row.orientation.MouseMove(0, 0, false);
    row.orientation.MouseMove(10, 5, true);
    // Only the move with the button held applies the dialog, and it does so once, although the
    // drag went along both directions.
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(turn, row.orientation.rotation);
    EXPECT_NE(turn, kQuaternionIdentity);
    float a = 0, b = 0, c = 0;
    turn.ToMatrix().ToEuler(a, b, c);
    const float toDegrees = ParameterInputQuaternion::k180 * ParameterInputQuaternion::kOneOverPi;
    // The same product and the same formatting as the row uses, so the texts can be compared
    // exactly instead of within a tolerance.
    EXPECT_EQ(row.edits[0].text, ParameterInput::FloatText(a * toDegrees));
    EXPECT_EQ(row.edits[1].text, ParameterInput::FloatText(b * toDegrees));
}

TEST(ParameterLayout, ColumnsAndWindowSizes) {
    CInputDialog dialog("Probe");
    // Sized before the loop because the rows keep the addresses of the elements; a vector that
    // grew meanwhile would move them.
    std::vector<float> values(41);
    for (int i = 0; i < 40; ++i) {
        dialog.AddFloat("row", &values[static_cast<size_t>(i)], "%f");
    }
    // Rows are 20 pixels apart and start at 5, so the fortieth is at 5 + 39 * 20 = 785. The next
    // one no longer fits and opens a column at x 300.
    EXPECT_EQ(dialog.Widgets().back()->y, 785);
    dialog.AddFloat("row 41", &values[40], "%f");
    EXPECT_EQ(dialog.Widgets().back()->x, 300);
    EXPECT_EQ(dialog.Widgets().back()->y, 5);
    EXPECT_EQ(dialog.Layout().WindowWidth(), 592);

    struct Case {
        int rowsEndAt;
        int height;
    };
    // With a single column the window is 112 pixels higher than the rows: 400 gives 512 and 519
    // gives 631. From 520 on the height is fixed at 600, so the window becomes smaller at that
    // point.
    for (const Case& c : {Case{400, 512}, Case{519, 631}, Case{520, 600}}) {
        ParamDialogLayout layout;
        // The first row starts at kFirstRowY, so taking that off makes the row end at exactly the
        // height the case names.
        layout.AddRow(c.rowsEndAt - ParamDialogLayout::kFirstRowY);
        EXPECT_EQ(layout.WindowHeight(), c.height) << c.rowsEndAt;
    }
    ParamDialogLayout threeColumns;
    threeColumns.AddRow(10);
    threeColumns.NewColumn();
    threeColumns.NewColumn();
    // A second column is enough for the fixed height, however short the rows are: here they take
    // 10 pixels.
    EXPECT_EQ(threeColumns.WindowHeight(), 600);

    ParamDialogLayout spacers;
    EXPECT_EQ(spacers.AddSpacer(26).y, 5) << "no gap at a column's top";
    // Fills the column down to 510, so that the next title no longer fits below it and moves to
    // the top of a new column.
    spacers.AddRow(510 - spacers.RowY());
    const ParamDialogLayout::Point title = spacers.AddSpacer(26);
    EXPECT_EQ(title.x, 300);
    EXPECT_EQ(title.y, 5);
    // Below another title the gap counts: the top at 5, the title's 26 pixels and a gap of 10 give
    // 41.
    EXPECT_EQ(spacers.AddSpacer(26).y, 5 + 26 + 10);
}

// Window ids start at 20000 and each row takes as many as it has windows, in the order the rows
// are added, with its button on the last one. The ids thus depend on the window counts of all rows
// before: a row that gains a window shifts every button after it.
TEST(ParameterLayout, ButtonIdsPerKind) {
    float f = 0;
    Color colour;
    Vector3 vector;
    Quaternion turn;
    std::string file;
    CInputDialog dialog("Probe");
    dialog.AddFloat("f", &f, "%f");          // 20000, 20001
    dialog.AddColor("c", &colour);            // 20002..20006, ">" 20006
    dialog.AddVector("v", &vector);           // 20007..20011, ">" 20011
    dialog.AddQuaternion("q", &turn);         // 20012..20017, picture 20017
    dialog.AddFilename("n", &file, "All|*||"); // 20018..20020, ">" 20020
    dialog.AddButton("b", "Settings", nullptr, "Nested"); // 20021, 20022
    using Kind = CInputDialog::ButtonKind;
    const std::vector<std::pair<int, Kind>> expected = {
        {20006, Kind::Colour}, {20011, Kind::Vector}, {20017, Kind::Orientation}, {20020, Kind::Filename},
        {20022, Kind::Settings}};
    ASSERT_EQ(dialog.ButtonTable().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialog.ButtonTable()[i].id, expected[i].first) << i;
        EXPECT_EQ(dialog.ButtonTable()[i].kind, expected[i].second) << i;
        // The float row has no button and so no entry in the table, which is why the entries are
        // one behind the widgets.
        EXPECT_EQ(dialog.ButtonTable()[i].widget, dialog.Widgets()[i + 1].get()) << i;
    }
    Object* opened = nullptr;
    std::string openedTitle;
    // The button was added with a null object, so storing the argument could not show that the
    // call happened. The address of a local is stored as a mark instead, and it is only compared
    // with null.
    dialog.SetOpenObject([&](Object* object, const std::string& title) {
        opened = reinterpret_cast<Object*>(&opened);
        (void)object;
        openedTitle = title;
    });
    dialog.Click(20022);
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(openedTitle, "Nested");
}

// Shared by all recording rows and the callback, so that the order between them can be seen. Each
// check empties it first or counts on what the step before left in it.
std::vector<std::string> events;

// Writes down each call instead of touching a control. It claims one window and the kind of a
// spacer, so the dialog can lay it out without a bound value.
class RecordingRow : public ParameterInput {
public:
    explicit RecordingRow(std::string name) : ParameterInput(std::move(name)) {}
    void ReadControl() override { events.push_back("read " + label); }
    void WriteControl() override { events.push_back("write " + label); }
    void DestroyControls() override { events.push_back("destroy " + label); }
    Kind GetKind() const override { return Kind::Spacer; }
    int WindowCount() const override { return 1; }
};

TEST(ParameterDialog, ApplyReadsThenWritesThenCallsBackAndTheKeysFollow) {
    events.clear();
    {
        CInputDialog dialog("Probe");
        dialog.AddWidget(std::make_unique<RecordingRow>("a"), CInputDialog::kFloatRow);
        dialog.AddWidget(std::make_unique<RecordingRow>("b"), CInputDialog::kFloatRow);
        dialog.SetApplyCallback([](void*) {
            events.push_back("callback");
            return 0;
        }, nullptr);
        dialog.Show();
        dialog.Apply();
        // Every row is read before the first one is written. Rows may share a value, and writing
        // early would show one of them a state that a later row is about to change.
        EXPECT_EQ(events, (std::vector<std::string>{"read a", "read b", "write a", "write b", "callback"}));
        events.clear();
        dialog.PressEnter();
        EXPECT_EQ(events.back(), "callback");
        events.clear();
        // Gaining the focus only writes, so changes made elsewhere show up and nothing typed is
        // stored.
        dialog.GainFocus();
        EXPECT_EQ(events, (std::vector<std::string>{"write a", "write b"}));
        // Leaving an edit does nothing while the box is off: the count stays at the two writes of
        // the focus change.
        dialog.EditFinished();
        EXPECT_EQ(events.size(), 2u) << "Auto Update is off";
        dialog.AutoUpdateBox() = true;
        dialog.EditFinished();
        EXPECT_EQ(events.back(), "callback");
        dialog.PressEscape();
        EXPECT_FALSE(dialog.IsShown());
        // Emptied just before the dialog goes out of scope, so that only the calls made by its
        // destruction are left to check.
        events.clear();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"destroy a", "destroy b"}));

    float speed = 1.5f;
    CInputDialog dialog("Typed");
    dialog.AddFloat("speed", &speed, "%f");
    auto& row = static_cast<ParameterInputFloat&>(*dialog.Widgets()[0]);
    // The text is typed but not applied. Gaining the focus replaces it with the bound value, so
    // typing that has not been applied is lost, and speed stays at 1.5.
    row.edit.text = "9";
    dialog.GainFocus();
    EXPECT_EQ(row.edit.text, "1.5") << "focus shows the bound value again";
    EXPECT_EQ(speed, 1.5f);
}

class ChooserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The start directory is a global and the chooser's last folder is shared by all choosers;
        // both are put back in TearDown so that other tests do not see this fixture's folders.
        savedStart = startDirectory;
        root = std::filesystem::current_path().string();
        std::filesystem::create_directories(root + "/models/wheels");
        std::filesystem::create_directories(root + "/elsewhere");
        // The mixed-case "Seat.DFF" is there to show that the pattern "*.dff" and the sorting
        // ignore case, and "notes.txt" to show that a filter leaves files out.
        for (const char* file : {"models/bike.dff", "models/Seat.DFF", "models/notes.txt", "elsewhere/far.dff"}) {
            testsupport::WriteFile(root + "/" + file, "x");
        }
        startDirectory = root + "/models\\";
        // Done after the start directory is set, as a chooser opens in the last folder, and a
        // reset makes that the start directory again.
        FileChooser::ResetLastFolder();
    }
    void TearDown() override {
        startDirectory = savedStart;
        FileChooser::ResetLastFolder();
    }
    // Expected paths are written with backslashes, the style the chooser returns, whatever
    // separator the file system library gives.
    static std::string Game(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    std::string savedStart, root;
};

TEST_F(ChooserFolder, ListsFoldersAndMatchingFilesAndStoresPathsInTheGamesStyle) {
    FileChooser chooser("Geometry|*.dff|Everything|*.*||");
    EXPECT_EQ(chooser.Folder(), Game(root) + "\\models\\");
    ASSERT_EQ(chooser.Filters().size(), 2u);
    EXPECT_EQ(chooser.Filters()[0].description, "Geometry");
    EXPECT_EQ(chooser.SubFolders(), (std::vector<std::string>{"..", "wheels"}));
    // Sorted without regard to case: by character code the capital S would put "Seat.DFF" first.
    EXPECT_EQ(chooser.Files(), (std::vector<std::string>{"bike.dff", "Seat.DFF"}));
    chooser.SelectFilter(1);
    // The second filter takes every file, so the text file comes in as the third; the folder
    // "wheels" is not counted among the files.
    EXPECT_EQ(chooser.Files().size(), 3u);
    EXPECT_EQ(chooser.Choose("bike.dff"), "bike.dff") << "inside the working folder: relative";

    FileChooser next("Geometry|*.dff||");
    next.EnterFolder("..");
    next.EnterFolder("elsewhere");
    EXPECT_EQ(next.Files(), std::vector<std::string>{"far.dff"});
    // A path is shortened only below the working folder. This one is beside it, so it is stored
    // whole.
    EXPECT_EQ(next.Choose("far.dff"), Game(root) + "\\elsewhere\\far.dff") << "outside: whole";
    EXPECT_EQ(FileChooser(std::string()).Folder(), Game(root) + "\\elsewhere\\") << "opens in the last folder";

    std::string upper = root + "/models\\";
    // Goes through unsigned char because toupper is undefined for negative values, which a plain
    // char may hold for letters outside ASCII.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    startDirectory = upper; // the working folder as another case spells it
    FileChooser::ResetLastFolder();
    FileChooser anyCase("Geometry|*.dff||");
    // Going up and back in spells the folder "models" in lower case again while the start
    // directory has it in capitals, so the path is made relative only if the comparison ignores
    // case.
    anyCase.EnterFolder("..");
    anyCase.EnterFolder("models");
    EXPECT_EQ(anyCase.Choose("bike.dff"), "bike.dff") << "the working folder's case is ignored";
    EXPECT_EQ(std::filesystem::current_path().string(), root) << "the current folder never moves";
}

// The last folder outlives a chooser but not the making of a new dialog: constructing one resets
// it to the start directory.
TEST_F(ChooserFolder, ADialogBeingInitialisedPutsTheLastFolderBack) {
    std::string file;
    CInputDialog dialog("Probe");
    dialog.AddFilename("model", &file, "Geometry|*.dff||");
    dialog.Click(dialog.ButtonTable()[0].id);
    ASSERT_NE(dialog.GetFileChooser(), nullptr);
    dialog.GetFileChooser()->EnterFolder("wheels");
    testsupport::WriteFile(root + "/models/wheels/front.dff", "x");
    // The file was written after the folder had been entered, so the folder is left and entered
    // again to have it listed.
    dialog.GetFileChooser()->EnterFolder("..");
    dialog.GetFileChooser()->EnterFolder("wheels");
    dialog.ChooseFile("front.dff");
    // The chosen path goes both into the bound string and into the row's own text, relative to the
    // start directory and with the subfolder kept.
    EXPECT_EQ(file, "wheels\\front.dff");
    EXPECT_EQ(static_cast<ParameterInputFilename&>(*dialog.Widgets()[0]).text, "wheels\\front.dff");
    EXPECT_EQ(FileChooser::LastFolder(), Game(root) + "\\models\\wheels\\");
    CInputDialog another("Other");
    EXPECT_EQ(FileChooser::LastFolder(), Game(root) + "\\models\\");
}

// Filter text is pairs of a description and patterns, split at the bars. With no pattern to be
// found the result is one filter that takes everything, so callers can rely on a first entry. An
// empty description does not spoil the pattern after it.
TEST(ParameterFilter, BrokenOrEmptyFiltersListEveryFile) {
    for (const char* text : {"", "||", "Geometry", "|*.dff||"}) {
        const auto filters = FileChooser::ParseFilter(text);
        ASSERT_FALSE(filters.empty()) << text;
        if (std::string(text) == "|*.dff||") {
            EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.dff"});
        } else {
            EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*"}) << text;
        }
    }
    // Several patterns of one filter are separated by semicolons and kept in the order written.
    EXPECT_EQ(FileChooser::ParseFilter("Models|*.dff;*.x||")[0].patterns, (std::vector<std::string>{"*.dff", "*.x"}));
}

} // namespace

#pragma once
// A parameter dialog: one object's values as rows of parameter widgets
// (editor/ParameterInput.h) in columns of fixed width, with OK, Apply and Auto Update
// under them. The dialog serializer fills it through one Add per value kind; the view
// (editor/ParameterDialogView.cpp) draws it and turns clicks and typing into these calls.
//
// - Each Add makes its widget at the layout's place, gives it the next control ids (from
//   kFirstControlId, one per control), records its button in the button table (colour
//   +4, vector +4, quaternion +5 (the orientation picture), file name +2, settings button
//   +1) and lays the dialog out again (ParamDialogLayout).
// - Apply: every widget reads its controls, then every widget shows its value, in list
//   order; then the apply callback. Enter in a field applies; an orientation drag
//   applies; with Auto Update checked, finishing an edit of a row applies.
// - OK, Escape and the close box hide it (it stays alive). Gaining the focus shows every
//   bound value again (edits typed but not applied are dropped).
// - Click(id) acts on the button table: a colour's ">" opens the colour chooser, a file
//   name's ">" the file chooser, a settings button asks the owner to open its object;
//   vector and quaternion buttons do nothing.
// - Init puts the layout back and the file chooser's last folder to the working folder.
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "editor/FileChooser.h"
#include "editor/ParameterInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Object;

// Where the rows go: columns kColumnWidth wide from x kFirstColumnX, rows from y
// kFirstRowY; a new column when a row ends below kColumnBottom, or when a section title
// would start below kSpacerBottom; a gap of kSpacerGap before a title not at a column's
// top. The window is the columns' width + kWindowBorder wide, and m + kWindowExtra high
// (m: the lowest row end) while the columns are narrower than kMaxScrolledWidth and
// m + kContentExtra is less than kMaxHeight, else kMaxHeight.
class ParamDialogLayout {
public:
    static constexpr int kFirstColumnX = 20, kFirstRowY = 5, kColumnWidth = 280;
    static constexpr int kColumnBottom = 800, kSpacerBottom = 500, kSpacerGap = 10;
    static constexpr int kWindowBorder = 32, kWindowExtra = 112, kContentExtra = 80;
    static constexpr int kMaxScrolledWidth = 800, kMaxHeight = 600;
    static constexpr int kButtonRowOffset = 20, kAutoUpdateX = 10, kOkFromRight = 100, kApplyFromRight = 180;

    struct Point {
        int x = 0, y = 0;
    };

    void Reset() { *this = ParamDialogLayout(); }
    // The corner of a row of that height, then the layout.
    Point AddRow(int height);
    // A section title: a new column first past kSpacerBottom, the gap, then the row.
    Point AddSpacer(int height);
    void NewColumn();

    int ColumnX() const { return columnX; }
    int RowY() const { return rowY; }
    int Width() const { return width; }
    int Lowest() const { return std::max(rowY, maxY); }
    int WindowWidth() const { return width + kWindowBorder; }
    int WindowHeight() const;
    int ContentHeight() const { return Lowest() + kContentExtra; }
    Point AutoUpdateAt() const { return {kAutoUpdateX, Lowest() + kButtonRowOffset}; }
    Point OkAt() const { return {width - kOkFromRight, Lowest() + kButtonRowOffset}; }
    Point ApplyAt() const { return {width - kApplyFromRight, Lowest() + kButtonRowOffset}; }

private:
    void Layout();

    int columnX = kFirstColumnX;
    int rowY = kFirstRowY;
    int width = kColumnWidth;
    int maxY = 0;
};

class CInputDialog {
public:
    static constexpr int kFirstControlId = 20000;
    enum class ButtonKind { Colour = 1, Vector = 2, Filename = 3, Settings = 4, Orientation = 5 };
    struct ButtonEntry {
        int id = 0;
        ButtonKind kind = ButtonKind::Colour;
        ParameterInput* widget = nullptr;
    };
    // Row heights.
    static constexpr int kFloatRow = 20, kIntRow = 20, kBoolRow = 20, kStringRow = 24, kComboRow = 30;
    static constexpr int kColourRow = 60, kColourAlphaRow = 80, kVectorRow = 60, kQuaternionRow = 110;
    static constexpr int kFilenameRow = 54, kButtonRow = 24, kSpacerRow = 26;
    // A button's id from the row's first id.
    static constexpr int kColourButton = 4, kVectorButton = 4, kOrientationButton = 5, kFilenameButton = 2,
                         kSettingsButton = 1;

    using ApplyCallback = int (*)(void* user);
    // The owner's answer to a settings button: open that object's own dialog.
    using OpenObject = std::function<void(Object* object, const std::string& title)>;

    explicit CInputDialog(std::string title);
    ~CInputDialog();
    CInputDialog(const CInputDialog&) = delete;
    CInputDialog& operator=(const CInputDialog&) = delete;

    void Init();

    void AddFloat(const std::string& label, float* value, const std::string& format);
    void AddInt(const std::string& label, int* value, const std::string& format);
    void AddBool(const std::string& label, bool* value);
    void AddString(const std::string& label, std::string* value);
    void AddComboBox(const std::string& label, int* value, std::vector<std::string> items);
    void AddColor(const std::string& label, Color* value);
    void AddVector(const std::string& label, Vector3* value);
    void AddQuaternion(const std::string& label, Quaternion* value);
    void AddFilename(const std::string& label, std::string* value, const std::string& filter);
    void AddButton(const std::string& label, const std::string& caption, Object* object, const std::string& title);
    void AddSpacer(const std::string& title);
    // A row of any widget, as the Adds make theirs (tests add recording ones).
    ParameterInput& AddWidget(std::unique_ptr<ParameterInput> widget, int height);

    void SetApplyCallback(ApplyCallback callback, void* user);
    void SetOpenObject(OpenObject open) { openObject = std::move(open); }

    void Apply();
    void PressOk() { Hide(); }
    void PressEnter() { Apply(); }
    void PressEscape() { Hide(); }
    void GainFocus();
    // A row's edit was finished (left, or a pick made): applies with Auto Update.
    void EditFinished();
    void Click(int id);

    void Show() { shown = true; }
    void Hide() { shown = false; }
    bool IsShown() const { return shown; }
    bool& AutoUpdateBox() { return autoUpdate; }

    const std::string& Title() const { return title; }
    // Keeps two dialogs of one title apart in the view.
    const std::string& ViewId() const { return viewId; }
    const std::vector<std::unique_ptr<ParameterInput>>& Widgets() const { return widgets; }
    const std::vector<ButtonEntry>& ButtonTable() const { return buttonTable; }
    const ParamDialogLayout& Layout() const { return layout; }
    int NextControlId() const { return nextControlId; }

    // The choosers a click opened, for the view to show; closed by their pick or cancel.
    ParameterInputColor* OpenColour() const { return colourWidget; }
    std::array<int, 3> ColourPreset() const { return colourPreset; }
    void ChooseColour(int red, int green, int blue);
    ParameterInputFilename* OpenFile() const { return fileWidget; }
    FileChooser* GetFileChooser() { return fileChooser ? &*fileChooser : nullptr; }
    void ChooseFile(const std::string& fileName);
    void CloseChoosers();

    // What the view keeps between its frames.
    struct ViewState {
        bool focused = false;
        bool placed = false;
        // Where the view last drew it; with moveTo, where it first goes.
        int x = 0, y = 0;
        bool moveTo = false;
    };
    ViewState view;

private:
    template <typename Widget, typename... Args> Widget& Add(int height, Args&&... args) {
        return static_cast<Widget&>(AddWidget(std::make_unique<Widget>(std::forward<Args>(args)...), height));
    }
    void AddToButtonTable(ButtonKind kind, int offset);
    void Destroy();

    std::string title;
    std::string viewId;
    std::vector<std::unique_ptr<ParameterInput>> widgets;
    std::vector<ButtonEntry> buttonTable;
    ParamDialogLayout layout;
    int nextControlId = kFirstControlId;
    ApplyCallback applyCallback = nullptr;
    void* applyUser = nullptr;
    OpenObject openObject;
    bool shown = false;
    bool autoUpdate = false;
    ParameterInputColor* colourWidget = nullptr;
    std::array<int, 3> colourPreset{};
    ParameterInputFilename* fileWidget = nullptr;
    std::optional<FileChooser> fileChooser;
};

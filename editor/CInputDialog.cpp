/*
 * Builds a parameter dialog row by row and carries edits between its controls and the bound
 * values. Each Add goes through AddWidget, which asks the layout for a place and takes the next
 * control ids; a row with a button first gets a button table entry, whose id is counted from the
 * same number. Click finds that entry by id and, for colours and file names, remembers the row
 * until ChooseColour or ChooseFile hands the pick back. Init drops rows, entries and choosers, so
 * filling starts again from the first id.
 */
#include "editor/CInputDialog.h"

#include <algorithm>

namespace {

// Goes up with each dialog made, so a title used again still gives a new view id: "Bike##dialog1",
// then "Bike##dialog2".
unsigned nextViewSerial = 1;

} // namespace

// [SECTION] Layout

ParamDialogLayout::Point ParamDialogLayout::AddRow(int height) {
    // The corner is taken before Layout runs, so a row that crosses the column's end stays there
    // and only the next one moves over. A row of 20 at y 790 ends at 810, past 800: it keeps 790,
    // and rowY returns to 5.
    const Point at{columnX, rowY};
    rowY += height;
    Layout();
    return at;
}

ParamDialogLayout::Point ParamDialogLayout::AddSpacer(int height) {
    // A title due at 520 opens a new column and sits at 5 without a gap; one due at 300 goes to
    // 310.
    if (rowY > kSpacerBottom) {
        NewColumn();
    }
    if (rowY != kFirstRowY) {
        rowY += kSpacerGap;
    }
    return AddRow(height);
}

void ParamDialogLayout::NewColumn() {
    // Keeps the lowest end of the closed columns, since rowY is about to restart; Lowest compares
    // it with the open column.
    maxY = std::max(maxY, rowY);
    width += kColumnWidth;
    columnX += kColumnWidth;
    rowY = kFirstRowY;
    Layout();
}

void ParamDialogLayout::Layout() {
    if (rowY > kColumnBottom) {
        // NewColumn calls Layout again, which stops there because rowY is then back at the top.
        NewColumn();
    }
}

int ParamDialogLayout::WindowHeight() const {
    const int lowest = Lowest();
    // One column ending at 205 gives 205 + 112 = 317. Three columns are 840 wide, so the height is
    // 600 whatever the rows.
    return width < kMaxScrolledWidth && lowest + kContentExtra < kMaxHeight ? lowest + kWindowExtra : kMaxHeight;
}

// [SECTION] Dialog

CInputDialog::CInputDialog(std::string title)
    : title(std::move(title)), viewId(this->title + "##dialog" + std::to_string(nextViewSerial++)) {
    // The view id above is built from this->title because the parameter has already been moved
    // from; title must stay declared before viewId.
    Init();
}

CInputDialog::~CInputDialog() { Destroy(); }

void CInputDialog::Destroy() {
    for (auto& widget : widgets) {
        widget->DestroyControls();
    }
    widgets.clear();
    // The entries hold plain pointers to the widgets just freed, so both lists are emptied
    // together.
    buttonTable.clear();
}

void CInputDialog::Init() {
    Destroy();
    // The chooser pointers also refer to widgets that Destroy has freed.
    CloseChoosers();
    layout.Reset();
    nextControlId = kFirstControlId;
    applyCallback = nullptr;
    applyUser = nullptr;
    FileChooser::ResetLastFolder();
}

ParameterInput& CInputDialog::AddWidget(std::unique_ptr<ParameterInput> widget, int height) {
    ParameterInput& made = *widget;
    const ParamDialogLayout::Point at =
        made.GetKind() == ParameterInput::Kind::Spacer ? layout.AddSpacer(height) : layout.AddRow(height);
    made.x = at.x;
    made.y = at.y;
    made.height = height;
    made.firstId = nextControlId;
    nextControlId += made.WindowCount();
    // Moving the unique_ptr leaves the widget where it is, so made stays valid for the caller.
    widgets.push_back(std::move(widget));
    return made;
}

void CInputDialog::AddToButtonTable(ButtonKind kind, int offset) {
    // Must run before the row's Add, while nextControlId is still the row's first id: for a first
    // row, kColourButton gives 20004. The widget stays null until the caller fills it in.
    buttonTable.push_back({nextControlId + offset, kind, nullptr});
}

void CInputDialog::AddFloat(const std::string& label, float* value, const std::string& format) {
    Add<ParameterInputFloat>(kFloatRow, label, value, format);
}

void CInputDialog::AddInt(const std::string& label, int* value, const std::string& format) {
    Add<ParameterInputInt>(kIntRow, label, value, format);
}

void CInputDialog::AddBool(const std::string& label, bool* value) { Add<ParameterInputBool>(kBoolRow, label, value); }

void CInputDialog::AddString(const std::string& label, std::string* value) {
    Add<ParameterInputString>(kStringRow, label, value);
}

void CInputDialog::AddComboBox(const std::string& label, int* value, std::vector<std::string> items) {
    Add<ParameterInputComboBox>(kComboRow, label, value, std::move(items));
}

void CInputDialog::AddColor(const std::string& label, Color* value) {
    AddToButtonTable(ButtonKind::Colour, kColourButton);
    buttonTable.back().widget = &Add<ParameterInputColor>(value->IsSet() ? kColourAlphaRow : kColourRow, label, value);
}

void CInputDialog::AddVector(const std::string& label, Vector3* value) {
    AddToButtonTable(ButtonKind::Vector, kVectorButton);
    buttonTable.back().widget = &Add<ParameterInputVector>(kVectorRow, label, value);
}

void CInputDialog::AddQuaternion(const std::string& label, Quaternion* value) {
    AddToButtonTable(ButtonKind::Orientation, kOrientationButton);
    auto& widget = Add<ParameterInputQuaternion>(kQuaternionRow, label, value);
    // The callback holds this, which stays valid as long as the dialog lives because it cannot be
    // copied or moved.
    widget.orientation.SetApply([this] { Apply(); });
    buttonTable.back().widget = &widget;
}

void CInputDialog::AddFilename(const std::string& label, std::string* value, const std::string& filter) {
    AddToButtonTable(ButtonKind::Filename, kFilenameButton);
    buttonTable.back().widget = &Add<ParameterInputFilename>(kFilenameRow, label, value, filter);
}

void CInputDialog::AddButton(const std::string& label, const std::string& caption, Object* object,
                             const std::string& objectTitle) {
    AddToButtonTable(ButtonKind::Settings, kSettingsButton);
    buttonTable.back().widget = &Add<ParameterInputButton>(kButtonRow, label, caption, object, objectTitle);
}

void CInputDialog::AddSpacer(const std::string& spacerTitle) { Add<ParameterInputSpacer>(kSpacerRow, spacerTitle); }

void CInputDialog::SetApplyCallback(ApplyCallback callback, void* user) {
    applyCallback = callback;
    applyUser = user;
}

void CInputDialog::Apply() {
    for (auto& widget : widgets) {
        widget->ReadControl();
    }
    // A separate loop, so that no control is rewritten before every row has been read; the
    // callback then runs after both.
    for (auto& widget : widgets) {
        widget->WriteControl();
    }
    if (applyCallback) {
        applyCallback(applyUser);
    }
}

void CInputDialog::GainFocus() {
    for (auto& widget : widgets) {
        widget->WriteControl();
    }
}

void CInputDialog::EditFinished() {
    if (autoUpdate) {
        Apply();
    }
}

// [SECTION] Buttons and choosers

void CInputDialog::Click(int id) {
    auto entry = std::find_if(buttonTable.begin(), buttonTable.end(), [id](const ButtonEntry& e) { return e.id == id; });
    if (entry == buttonTable.end()) {
        return;
    }
    switch (entry->kind) {
    case ButtonKind::Colour:
        CloseChoosers();
        // The cast relies on the stored kind: AddColor records Colour together with a
        // ParameterInputColor, and the other Adds pair theirs likewise.
        colourWidget = static_cast<ParameterInputColor*>(entry->widget);
        colourPreset = colourWidget->OpenChooser();
        break;
    case ButtonKind::Filename:
        CloseChoosers();
        fileWidget = static_cast<ParameterInputFilename*>(entry->widget);
        fileWidget->ReadControl();
        fileChooser.emplace(fileWidget->Filter());
        break;
    case ButtonKind::Settings:
        if (openObject) {
            auto* button = static_cast<ParameterInputButton*>(entry->widget);
            openObject(button->GetObject(), button->Title());
        }
        break;
    case ButtonKind::Vector:
    case ButtonKind::Orientation:
        break;
    }
}

void CInputDialog::ChooseColour(int red, int green, int blue) {
    if (colourWidget) {
        colourWidget->Choose(red, green, blue);
        // Cleared first, so the chooser already counts as closed if EditFinished runs the apply
        // callback.
        colourWidget = nullptr;
        EditFinished();
    }
}

void CInputDialog::ChooseFile(const std::string& fileName) {
    if (fileWidget && fileChooser) {
        // The chooser turns fileName into the value for the row, so it must be used before
        // CloseChoosers destroys it.
        fileWidget->Choose(fileChooser->Choose(fileName));
        CloseChoosers();
        EditFinished();
    }
}

void CInputDialog::CloseChoosers() {
    colourWidget = nullptr;
    fileWidget = nullptr;
    fileChooser.reset();
}

#pragma once
// The rows of a parameter dialog (CInputDialog): one widget per value kind, bound to a
// value someone else owns. Each widget owns the texts that stand for its controls;
// the dialog's view draws and edits them, and the dialog calls:
//   ReadControl  - what the controls show goes into the bound value;
//   WriteControl - the bound value is shown in the controls;
//   DestroyControls - the controls go (their texts are emptied).
//
// Numbers: a float shows with its print format ("%f"), its trailing "0"s then a
// trailing "." trimmed (1.5 "1.5", 2 "2", 0 "0", 100 "100"); an int with its format
// ("%d"). Reading takes the first kReadLimit characters, "," as "." for floats, and a
// text that scans as no finite number keeps the old value (shown again by the next
// WriteControl). A float, vector, colour or angle whose text still holds exactly what
// the last WriteControl wrote leaves its value untouched, so an Apply changes nothing
// nobody edited. Texts have no length limit. A combo whose value the list cannot show
// selects nothing and keeps its value; the colour's alpha slider runs 0..kAlphaRange
// (alpha x kAlphaRange, truncated), shown only for a colour with its alpha flag.
//
// Layout: Rects() gives the control rectangles of the row (left, top, right, bottom
// from the row's corner, in pixels) that the view places the controls in; WindowCount()
// is how many control ids the row takes.
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "editor/OrientationControl.h"

#include <array>
#include <string>
#include <vector>

class Object;

class ParameterInput {
public:
    enum class Kind { Float, Int, Bool, String, ComboBox, Color, Vector, Quaternion, Filename, Button, Spacer };
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    static constexpr size_t kReadLimit = 48;

    explicit ParameterInput(std::string label) : label(std::move(label)) {}
    virtual ~ParameterInput() = default;
    virtual void ReadControl() = 0;
    virtual void WriteControl() = 0;
    virtual void DestroyControls() = 0;
    virtual Kind GetKind() const = 0;
    virtual int WindowCount() const = 0;

    const std::string& Label() const { return label; }
    // The row's corner, its height and its first control id, given by the dialog.
    int x = 0, y = 0;
    int height = 0;
    int firstId = 0;

    // The number texts of this family.
    static std::string FloatText(float value, const char* format = "%f");
    static std::string IntText(int value, const char* format = "%d");
    // False (value untouched) when the text holds no finite number.
    static bool ReadFloat(const std::string& text, float& value);
    static bool ReadInt(const std::string& text, int& value);

protected:
    std::string label;
};

// A number edit that remembers what it last showed.
struct NumberField {
    std::string text;
    std::string shown;
    bool Touched() const { return text != shown; }
    void Show(std::string value) {
        text = value;
        shown = std::move(value);
    }
    void Clear() { text.clear(), shown.clear(); }
};

class ParameterInputFloat : public ParameterInput {
public:
    ParameterInputFloat(std::string label, float* value, std::string format);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override { edit.Clear(); }
    Kind GetKind() const override { return Kind::Float; }
    int WindowCount() const override { return 2; }
    static constexpr Rect kLabel{0, 0, 170, 16}, kEdit{180, 0, 240, 16};

    NumberField edit;

private:
    float* value;
    std::string format;
};

class ParameterInputInt : public ParameterInput {
public:
    ParameterInputInt(std::string label, int* value, std::string format);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override { edit.Clear(); }
    Kind GetKind() const override { return Kind::Int; }
    int WindowCount() const override { return 2; }
    static constexpr Rect kLabel{0, 0, 170, 16}, kEdit{180, 0, 240, 16};

    NumberField edit;

private:
    int* value;
    std::string format;
};

class ParameterInputBool : public ParameterInput {
public:
    ParameterInputBool(std::string label, bool* value);
    void ReadControl() override { *value = checked; }
    void WriteControl() override { checked = *value; }
    void DestroyControls() override {}
    Kind GetKind() const override { return Kind::Bool; }
    int WindowCount() const override { return 1; }
    static constexpr Rect kBox{0, 0, 240, 16};

    bool checked = false;

private:
    bool* value;
};

class ParameterInputString : public ParameterInput {
public:
    ParameterInputString(std::string label, std::string* value);
    void ReadControl() override { *value = text; }
    void WriteControl() override { text = *value; }
    void DestroyControls() override { text.clear(); }
    Kind GetKind() const override { return Kind::String; }
    int WindowCount() const override { return 2; }
    static constexpr Rect kLabel{0, 0, 110, 20}, kEdit{120, 0, 240, 20};

    std::string text;

private:
    std::string* value;
};

class ParameterInputComboBox : public ParameterInput {
public:
    static constexpr int kNoSelection = -1;
    ParameterInputComboBox(std::string label, int* value, std::vector<std::string> items);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override {}
    Kind GetKind() const override { return Kind::ComboBox; }
    int WindowCount() const override { return 2; }
    const std::vector<std::string>& Items() const { return items; }
    static constexpr Rect kLabel{0, 5, 170, 21}, kList{80, 0, 240, 200};

    int selected = kNoSelection;

private:
    int* value;
    std::vector<std::string> items;
};

class ParameterInputColor : public ParameterInput {
public:
    static constexpr int kAlphaRange = 1000000;
    ParameterInputColor(std::string label, Color* value);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override;
    Kind GetKind() const override { return Kind::Color; }
    int WindowCount() const override { return HasAlpha() ? 7 : 5; }
    bool HasAlpha() const { return value->IsSet(); }
    // The ">" button: the controls are read, then the chooser opens on these bytes.
    std::array<int, 3> OpenChooser();
    // The chooser's OK: r, g, b from bytes, alpha and its flag kept; shown again.
    void Choose(int red, int green, int blue);
    static constexpr Rect kGroup{0, 0, 240, 70}, kGroupWithoutAlpha{0, 0, 240, 50};
    static constexpr Rect kEdits[3] = {{10, 20, 70, 36}, {75, 20, 135, 36}, {140, 20, 200, 36}};
    static constexpr Rect kButton{214, 20, 230, 36};
    static constexpr Rect kAlphaLabel{10, 42, 70, 58}, kSlider{80, 40, 230, 66};

    NumberField edits[3];
    int slider = 0;

private:
    Color* value;
    int shownSlider = 0;
};

class ParameterInputVector : public ParameterInput {
public:
    ParameterInputVector(std::string label, Vector3* value);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override;
    Kind GetKind() const override { return Kind::Vector; }
    int WindowCount() const override { return 5; }
    static constexpr Rect kGroup{0, 0, 240, 50};
    static constexpr Rect kButton{214, 20, 230, 36}; // disabled

    NumberField edits[3];

private:
    Vector3* value;
};

class ParameterInputQuaternion : public ParameterInput {
public:
    // Degrees to radians and back, as the angle edits convert them.
    static constexpr float kPi = 3.1415925f, kOneOver180 = 0.0055555557f;
    static constexpr float k180 = 180.0f, kOneOverPi = 0.3183099f;
    ParameterInputQuaternion(std::string label, Quaternion* value);
    void ReadControl() override;
    void WriteControl() override;
    void DestroyControls() override;
    Kind GetKind() const override { return Kind::Quaternion; }
    int WindowCount() const override { return 6; }
    static constexpr Rect kGroup{0, 0, 240, 110};
    static constexpr Rect kEdits[3] = {{120, 40, 200, 56}, {120, 60, 200, 76}, {120, 80, 200, 96}};
    static constexpr Rect kButton{214, 20, 230, 36}; // no action
    static constexpr Rect kOrientation{10, 20, 90, 100};

    NumberField edits[3];
    OrientationControl orientation;
    // The picture of the rotation it was last drawn for (the view draws it every frame).
    const OrientationPicture& Picture(int width, int height);

private:
    OrientationPicture picture;
    Quaternion pictured{0.0f, 0.0f, 0.0f, 0.0f}; // no rotation: the first call draws
    // The rotation as the three angle edits show it (degrees).
    void ShowAngles(const Quaternion& rotation);
    Quaternion* value;
};

class ParameterInputFilename : public ParameterInput {
public:
    ParameterInputFilename(std::string label, std::string* value, std::string filter);
    void ReadControl() override { *value = text; }
    void WriteControl() override { text = *value; }
    void DestroyControls() override;
    Kind GetKind() const override { return Kind::Filename; }
    int WindowCount() const override { return 3; }
    const std::string& Filter() const { return filter; }
    // The file chooser's pick, in the stored form, shown at once.
    void Choose(const std::string& stored);
    static constexpr Rect kGroup{0, 0, 240, 50}, kEdit{10, 20, 200, 40}, kButton{214, 20, 230, 40};

    std::string text;

private:
    std::string* value;
    std::string filter;
};

class ParameterInputButton : public ParameterInput {
public:
    ParameterInputButton(std::string label, std::string caption, Object* object, std::string title);
    void ReadControl() override {}
    void WriteControl() override {}
    void DestroyControls() override {}
    Kind GetKind() const override { return Kind::Button; }
    int WindowCount() const override { return 2; }
    const std::string& Caption() const { return caption; }
    Object* GetObject() const { return object; }
    const std::string& Title() const { return title; }
    static constexpr Rect kLabel{0, 2, 170, 18}, kButton{180, 0, 240, 20};

private:
    std::string caption;
    Object* object;
    std::string title;
};

class ParameterInputSpacer : public ParameterInput {
public:
    explicit ParameterInputSpacer(std::string title) : ParameterInput(std::move(title)) {}
    void ReadControl() override {}
    void WriteControl() override {}
    void DestroyControls() override {}
    Kind GetKind() const override { return Kind::Spacer; }
    int WindowCount() const override { return 2; }
    static constexpr Rect kFrame{0, 0, 240, 20}, kText{1, 1, 238, 18};
};

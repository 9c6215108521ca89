/*
 * Carries values between the variables a dialog edits and the texts and selections its controls
 * show. A widget bound to a value shows it as soon as it is constructed, so the pointer must
 * already be valid and stay so while the widget is used. Number texts are read through shared
 * helpers that keep the old value when a text does not scan, and writing resets what counts as
 * untouched. The quaternion widget also keeps its angle texts in step with an orientation control
 * and caches that control's picture.
 */
#include "editor/ParameterInput.h"

#include "core/Matrix3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kByteScale = 255.0f;
// One slider step as alpha, the inverse of kAlphaRange: 500000 steps give 0.5. Both must change
// together.
constexpr float kAlphaStep = 0.000001f;

std::string Printed(const char* format, double value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The first characters that are read of an edit.
std::string ReadPart(const std::string& text) { return text.substr(0, ParameterInput::kReadLimit); }

// A number edit into a float: its old value when untouched or when it holds no number.
float FieldValue(const NumberField& field, float old) {
    float value = old;
    // Skipping an untouched text keeps digits that it cannot show: 0.1234567 appears as
    // "0.123457", and scanning that back would alter the value. ReadFloat leaves value alone on
    // failure, so old comes through then too.
    if (field.Touched()) {
        ParameterInput::ReadFloat(field.text, value);
    }
    return value;
}

} // namespace

std::string ParameterInput::FloatText(float value, const char* format) {
    // + 0 turns -0 into 0, so a zero never shows as "-0".
    std::string text = Printed(format, static_cast<double>(value + 0.0f));
    // With "%f", 1.5 arrives as "1.500000" and loses five zeros; 2 is cut to "2." and loses its
    // point below. The size test leaves at least one character.
    while (text.size() > 1 && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string ParameterInput::IntText(int value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool ParameterInput::ReadFloat(const std::string& text, float& value) {
    std::string part = ReadPart(text);
    std::replace(part.begin(), part.end(), ',', '.');
    float read = 0.0f;
    // The scan also accepts "inf" and "nan", so the finite test must follow it. Text after the
    // number is ignored: "1,5 m" becomes "1.5 m" and reads as 1.5.
    if (std::sscanf(part.c_str(), "%f", &read) != 1 || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

bool ParameterInput::ReadInt(const std::string& text, int& value) {
    int read = 0;
    // A leading whole number is enough: "12px" reads as 12 and "2.7" as 2. Scanning into a local
    // leaves value untouched on failure.
    if (std::sscanf(ReadPart(text).c_str(), "%d", &read) != 1) {
        return false;
    }
    value = read;
    return true;
}

// [SECTION] Float, Int, Bool, String

ParameterInputFloat::ParameterInputFloat(std::string label, float* value, std::string format)
    : ParameterInput(std::move(label)), value(value), format(std::move(format)) {
    WriteControl();
}

void ParameterInputFloat::ReadControl() { *value = FieldValue(edit, *value); }

void ParameterInputFloat::WriteControl() { edit.Show(FloatText(*value, format.c_str())); }

ParameterInputInt::ParameterInputInt(std::string label, int* value, std::string format)
    : ParameterInput(std::move(label)), value(value), format(std::move(format)) {
    WriteControl();
}

void ParameterInputInt::ReadControl() { ReadInt(edit.text, *value); }

void ParameterInputInt::WriteControl() { edit.Show(IntText(*value, format.c_str())); }

ParameterInputBool::ParameterInputBool(std::string label, bool* value) : ParameterInput(std::move(label)), value(value) {
    WriteControl();
}

ParameterInputString::ParameterInputString(std::string label, std::string* value)
    : ParameterInput(std::move(label)), value(value) {
    WriteControl();
}

// [SECTION] ComboBox

ParameterInputComboBox::ParameterInputComboBox(std::string label, int* value, std::vector<std::string> items)
    : ParameterInput(std::move(label)), value(value), items(std::move(items)) {
    WriteControl();
}

void ParameterInputComboBox::ReadControl() {
    // With three items a value of 7 selects nothing, and this test keeps the 7 from being replaced
    // by -1.
    if (selected != kNoSelection) {
        *value = selected;
    }
}

void ParameterInputComboBox::WriteControl() {
    const bool listed = *value >= 0 && *value < static_cast<int>(items.size());
    selected = listed ? *value : kNoSelection;
}

// [SECTION] Color

ParameterInputColor::ParameterInputColor(std::string label, Color* value) : ParameterInput(std::move(label)), value(value) {
    WriteControl();
}

void ParameterInputColor::ReadControl() {
    value->SetRGB(FieldValue(edits[0], value->r), FieldValue(edits[1], value->g), FieldValue(edits[2], value->b));
    // The slider truncates, so alpha 0.3333337 sits at 333333. Converting that back unmoved would
    // lose the last digit, so only a moved slider sets alpha.
    if (HasAlpha() && slider != shownSlider) {
        value->SetAlpha(static_cast<float>(slider) * kAlphaStep);
    }
}

void ParameterInputColor::WriteControl() {
    edits[0].Show(FloatText(value->r));
    edits[1].Show(FloatText(value->g));
    edits[2].Show(FloatText(value->b));
    if (HasAlpha()) {
        slider = static_cast<int>(value->a * static_cast<float>(kAlphaRange));
        shownSlider = slider;
    }
}

void ParameterInputColor::DestroyControls() {
    // Text and shown are emptied together, so a later ReadControl finds the edits untouched and
    // keeps red, green and blue.
    for (NumberField& edit : edits) {
        edit.Clear();
    }
}

std::array<int, 3> ParameterInputColor::OpenChooser() {
    // Reading first makes the chooser open on numbers that were typed but not yet applied. The
    // casts drop fractions: 0.5 gives 127.5, so 127.
    ReadControl();
    return {static_cast<int>(value->r * kByteScale), static_cast<int>(value->g * kByteScale),
            static_cast<int>(value->b * kByteScale)};
}

void ParameterInputColor::Choose(int red, int green, int blue) {
    value->SetRGBBytes(red, green, blue);
    WriteControl();
}

// [SECTION] Vector

ParameterInputVector::ParameterInputVector(std::string label, Vector3* value)
    : ParameterInput(std::move(label)), value(value) {
    WriteControl();
}

void ParameterInputVector::ReadControl() {
    *value = Vector3(FieldValue(edits[0], value->x), FieldValue(edits[1], value->y), FieldValue(edits[2], value->z));
}

void ParameterInputVector::WriteControl() {
    edits[0].Show(FloatText(value->x));
    edits[1].Show(FloatText(value->y));
    edits[2].Show(FloatText(value->z));
}

void ParameterInputVector::DestroyControls() {
    for (NumberField& edit : edits) {
        edit.Clear();
    }
}

// [SECTION] Quaternion

ParameterInputQuaternion::ParameterInputQuaternion(std::string label, Quaternion* value)
    : ParameterInput(std::move(label)), value(value) {
    // The callback holds this, so the widget must stay at the same address while the control can
    // call it.
    orientation.SetEcho([this](const Quaternion& rotation) { ShowAngles(rotation); });
    WriteControl();
}

void ParameterInputQuaternion::ShowAngles(const Quaternion& rotation) {
    float angles[3] = {0.0f, 0.0f, 0.0f};
    rotation.ToMatrix().ToEuler(angles[0], angles[1], angles[2]);
    for (int i = 0; i < 3; ++i) {
        edits[i].Show(FloatText(angles[i] * k180 * kOneOverPi));
    }
}

void ParameterInputQuaternion::ReadControl() {
    *value = orientation.rotation;
    // With no angle typed, the control's rotation is taken whole, without the rounding that a trip
    // through printed degrees would bring.
    const bool typed = edits[0].Touched() || edits[1].Touched() || edits[2].Touched();
    if (!typed) {
        return;
    }
    float degrees[3];
    for (int i = 0; i < 3; ++i) {
        // An angle that was not typed takes its printed degrees, since all three are needed to
        // build the rotation. A typed text that does not scan falls back to the same number. 90
        // times toRadians gives about 1.5708.
        ParameterInput::ReadFloat(edits[i].shown, degrees[i]);
        degrees[i] = FieldValue(edits[i], degrees[i]);
    }
    const float toRadians = kPi * kOneOver180;
    *value = Quaternion::FromMatrix(
        Matrix3::FromEuler(degrees[0] * toRadians, degrees[1] * toRadians, degrees[2] * toRadians));
}

void ParameterInputQuaternion::WriteControl() {
    ShowAngles(*value);
    // ReadControl returns this rotation unless an angle is typed, so it must follow the value as
    // the texts do.
    orientation.rotation = *value;
}

const OrientationPicture& ParameterInputQuaternion::Picture(int width, int height) {
    // A new picture is drawn only for a changed rotation or size. Callers get a reference to the
    // cached one, whose contents the next redraw replaces.
    if (!(orientation.rotation == pictured) || picture.width != width || picture.height != height) {
        picture = OrientationControl::Draw(width, height, orientation.rotation);
        pictured = orientation.rotation;
    }
    return picture;
}

void ParameterInputQuaternion::DestroyControls() {
    for (NumberField& edit : edits) {
        edit.Clear();
    }
}

// [SECTION] Filename, Button

ParameterInputFilename::ParameterInputFilename(std::string label, std::string* value, std::string filter)
    : ParameterInput(std::move(label)), value(value), filter(std::move(filter)) {
    WriteControl();
}

void ParameterInputFilename::DestroyControls() {
    text.clear();
    filter.clear();
}

void ParameterInputFilename::Choose(const std::string& stored) {
    *value = stored;
    WriteControl();
}

ParameterInputButton::ParameterInputButton(std::string label, std::string caption, Object* object, std::string title)
    : ParameterInput(std::move(label)), caption(std::move(caption)), object(object), title(std::move(title)) {}

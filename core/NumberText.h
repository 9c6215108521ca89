#pragma once
// Numbers in the game's text files (object settings and the start-up configuration).
// Floats are written in the shortest form that reads back to the same float
// ("0.5", "0.33333334", "1e-07"); reading accepts that and the older six-decimal
// form ("0.500000"). Both ways are independent of the process locale.
#include <string>
#include <string_view>

// Shortest text that reads back to the same bits (infinities "inf"/"-inf", "nan").
std::string FormatFloat(float value);

// The decimal number at the start of the text, after blanks and tabs, as "%d" would
// read it: an optional sign and digits; any text may follow. A number beyond the int
// range is clamped to it and reported through `clamped`. False (value 0) when the
// text holds no number there.
bool ReadLeadingInt(std::string_view text, int& value, bool* clamped = nullptr);

// The same for a float ("%f"): sign, digits, point, exponent, "inf" and "nan".
// A number beyond the float range becomes an infinity, one below it zero.
bool ReadLeadingFloat(std::string_view text, float& value);

// The whole token must be a number (the tokens of a vector line).
bool ReadFloatToken(std::string_view token, float& value);

// The readers of settings values and start-up keys: the whole token is the number or it
// is refused, and a refused token leaves `value` unchanged (the caller keeps its old
// value and logs why, with NumberErrorText). "1x", "1.5e3" and "" are no int; "nan",
// "inf" and numbers beyond the float range are no setting.
enum class NumberError { kNone, kNotANumber, kOutOfRange, kNotFinite };
NumberError ReadIntToken(std::string_view token, int& value);
NumberError ReadFiniteFloatToken(std::string_view token, float& value);
// "not a number", "out of range", "not finite" (for log lines).
const char* NumberErrorText(NumberError error);

// The first blank- or tab-separated token of a text ("" when there is none).
std::string_view FirstToken(std::string_view text);

// Drops a UTF-8 byte-order mark from the start of a file's first line.
void StripByteOrderMark(std::string& firstLine);

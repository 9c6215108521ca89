/*
 * Converts between numbers and text without depending on the locale. The ReadLeading functions
 * skip blanks, take the number at the start and ignore what follows, while the Token functions
 * demand that the whole text is a number. Both float readers rest on ParseFloat, and ReadIntToken
 * checks the characters itself before it lets ReadLeadingInt convert them. On failure the
 * ReadLeading functions set the value to 0, and the Token functions leave it untouched.
 */
#include "core/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace {

size_t SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i;
}

// Parses a float at the start of the text; returns the number of characters used,
// 0 when there is no number.
size_t ParseFloat(std::string_view text, float& value) {
    size_t start = 0;
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // from_chars takes no '+' and reads the sign itself; hand it the digits only.
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // A second sign is refused here, since from_chars accepts a minus and would read "+-5" as -5.
    if (first == last || *first == '+' || *first == '-') {
        return 0;
    }
    float parsed = 0.0f;
    auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (ptr == first) {
        return 0;
    }
    // from_chars leaves parsed unset in this case but still moves ptr past the number, so the same
    // characters can be read again as a double.
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: an infinity for a huge number, zero for a tiny one.
        double wide = 0.0;
        bool huge = false;
        // A double tells most cases apart: 1e39 fits and is above 1, so it becomes infinity; 1e-50
        // fits and is below 1, so it becomes zero.
        if (std::from_chars(first, ptr, wide, std::chars_format::general).ec == std::errc()) {
            huge = std::fabs(wide) > 1.0;
        } else {
            // Beyond the double range as well, so the exponent's sign decides: 1e400 counts as
            // huge, 1e-400 as tiny.
            std::string_view number(first, static_cast<size_t>(ptr - first));
            size_t exponent = number.find_first_of("eE");
            huge = exponent == std::string_view::npos || exponent + 1 >= number.size() ||
                   number[exponent + 1] != '-';
        }
        parsed = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    value = negative ? -parsed : parsed;
    // The count includes the sign, so ReadFloatToken can compare it with the token's full length.
    return static_cast<size_t>(ptr - text.data());
}

} // namespace

std::string FormatFloat(float value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, ptr);
}

// Reads "-12abc" as -12 and "12.7" as 12. A number beyond the int range still returns true, with
// the nearest limit as value and clamped set when the caller passed it.
bool ReadLeadingInt(std::string_view text, int& value, bool* clamped) {
    if (clamped) {
        *clamped = false;
    }
    value = 0;
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return false;
    }
    // Accumulate as a negative number so that INT_MIN fits; saturate beyond it.
    long long accumulated = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            accumulated = accumulated * 10 - (text[i] - '0');
            // Stops accumulating once the limit is passed, so a long run of digits cannot overflow
            // the long long; the loop goes on only to use up the digits.
            if (accumulated < static_cast<long long>(INT_MIN) - 1) {
                overflow = true;
            }
        }
    }
    long long result = negative ? accumulated : -accumulated;
    // The flag alone is not enough: "2147483648" never sets it, as its negative fits, but the
    // positive result is one above INT_MAX.
    if (overflow || result > INT_MAX || result < INT_MIN) {
        result = negative ? INT_MIN : INT_MAX;
        if (clamped) {
            *clamped = true;
        }
    }
    value = static_cast<int>(result);
    return true;
}

bool ReadLeadingFloat(std::string_view text, float& value) {
    value = 0.0f;
    size_t start = SkipBlanks(text);
    float parsed = 0.0f;
    if (ParseFloat(text.substr(start), parsed) == 0) {
        return false;
    }
    value = parsed;
    return true;
}

bool ReadFloatToken(std::string_view token, float& value) {
    float parsed = 0.0f;
    size_t used = ParseFloat(token, parsed);
    // "1.5x" uses 3 of 4 characters and is refused. A leading blank fails too, because ParseFloat
    // does not skip any.
    if (used == 0 || used != token.size()) {
        return false;
    }
    value = parsed;
    return true;
}

NumberError ReadIntToken(std::string_view token, int& value) {
    if (token.empty() || SkipBlanks(token) != 0) {
        return NumberError::kNotANumber;
    }
    size_t digits = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (digits == token.size()) {
        return NumberError::kNotANumber;
    }
    // ReadLeadingInt stops at the first other character and would accept "12a" as 12, so each
    // character is checked first.
    for (size_t i = digits; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') {
            return NumberError::kNotANumber;
        }
    }
    int parsed = 0;
    bool clamped = false;
    ReadLeadingInt(token, parsed, &clamped);
    if (clamped) {
        return NumberError::kOutOfRange;
    }
    value = parsed;
    return NumberError::kNone;
}

NumberError ReadFiniteFloatToken(std::string_view token, float& value) {
    float parsed = 0.0f;
    if (!ReadFloatToken(token, parsed)) {
        return NumberError::kNotANumber;
    }
    // Only numbers too large arrive here: "1e39" is out of range, "-inf" is not finite, while
    // "1e-50" has become 0 and is accepted.
    if (std::isinf(parsed)) {
        // "inf" written as such, or a finite text beyond the float range.
        const bool written = token.find_first_of("iI") != std::string_view::npos;
        return written ? NumberError::kNotFinite : NumberError::kOutOfRange;
    }
    if (std::isnan(parsed)) {
        return NumberError::kNotFinite;
    }
    value = parsed;
    return NumberError::kNone;
}

const char* NumberErrorText(NumberError error) {
    switch (error) {
    case NumberError::kNone:
        return "a number";
    case NumberError::kNotANumber:
        return "not a number";
    case NumberError::kOutOfRange:
        return "out of range";
    case NumberError::kNotFinite:
        return "not finite";
    }
    // Reached only by a value outside the enumerators.
    return "not a number";
}

// The result points into the caller's characters and is valid only as long as they are. Text of
// nothing but blanks gives an empty token.
std::string_view FirstToken(std::string_view text) {
    size_t start = SkipBlanks(text);
    size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') {
        ++end;
    }
    return text.substr(start, end - start);
}

// Meant for the first line of a text: a UTF-8 mark left there would become part of its first
// token. A line shorter than the mark compares unequal and stays as it is.
void StripByteOrderMark(std::string& firstLine) {
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (std::string_view(firstLine).substr(0, kMark.size()) == kMark) {
        firstLine.erase(0, kMark.size());
    }
}

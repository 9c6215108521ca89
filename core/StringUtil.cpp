/*
 * Small text helpers on std::string. The case-changing and case-blind functions share ASCII letter
 * mappers, and the slicing ones pass their int arguments through one clip, so a position out of
 * range gives a short or empty result instead of an exception.
 */
#include "core/StringUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace StringUtil {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }
size_t Clip(int n) { return n < 0 ? 0 : static_cast<size_t>(n); }

} // namespace

// Stops at the first zero byte, unlike EqualsNoCase, which compares the full sizes.
int Compare(const std::string& a, const std::string& b) {
    int result = std::strcmp(a.c_str(), b.c_str());
    return (result > 0) - (result < 0);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.starts_with(prefix); }

void ToUpper(std::string& text) {
    for (char& c : text) {
        c = Upper(c);
    }
}

void ToLower(std::string& text) {
    for (char& c : text) {
        c = Lower(c);
    }
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string Mid(const std::string& text, int position, int count) {
    size_t start = Clip(position);
    if (start >= text.size()) {
        return "";
    }
    return text.substr(start, Clip(count));
}

std::string Left(const std::string& text, int n) { return text.substr(0, Clip(n)); }

std::string Right(const std::string& text, int n) {
    size_t count = Clip(n);
    // The size test also keeps the subtraction from wrapping below zero.
    return count >= text.size() ? text : text.substr(text.size() - count);
}

std::string FromInt(int n) { return std::to_string(n); }

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It uses up its argument list, hence the copy; the original list is
    // kept for the printing pass. A negative length, a formatting error, leaves the text empty.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The extra 1 is for the terminating zero, which lands on the string's own terminator;
        // without it the last character would be cut.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

void Trim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) {
        --end;
    }
    size_t start = 0;
    while (start < end && IsTrimmed(text[start])) {
        ++start;
    }
    text = text.substr(start, end - start);
}

int ReplaceNoCase(std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) {
        return -1;
    }
    std::string lowerText = text;
    std::string lowerPattern = pattern;
    ToLower(lowerText);
    ToLower(lowerPattern);
    // Lowering keeps the byte count, so a position found in the copy is valid in text.
    size_t at = lowerText.find(lowerPattern);
    if (at == std::string::npos) {
        return -1;
    }
    text.replace(at, pattern.size(), replacement);
    // Replacing "AB" in "xaby" by "cde" finds position 1 and returns 4.
    return static_cast<int>(at + replacement.size());
}

} // namespace StringUtil

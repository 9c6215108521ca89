#pragma once
// Free functions on the game's 8-bit text strings. Comparisons are byte-wise; case
// conversion is ASCII-only (no locale); numbers are written in the "C" form.
#include <string>

namespace StringUtil {

// strcmp of the two texts, reduced to -1, 0 or 1.
int Compare(const std::string& a, const std::string& b);
bool StartsWith(const std::string& text, const std::string& prefix);
void ToUpper(std::string& text);
void ToLower(std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);
// Positions and counts are clipped to the text; negative ones count as 0.
std::string Mid(const std::string& text, int position, int count);
std::string Left(const std::string& text, int n);
std::string Right(const std::string& text, int n);
std::string FromInt(int n);
// printf-style, of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Removes blanks, tabs and line feeds (not carriage returns) from both ends.
void Trim(std::string& text);
// Replaces the first case-insensitive occurrence of pattern and returns the position just
// after the replacement; -1 (text unchanged) when there is none or the pattern is empty.
// Callers loop until -1 to replace every occurrence.
int ReplaceNoCase(std::string& text, const std::string& pattern, const std::string& replacement);

} // namespace StringUtil

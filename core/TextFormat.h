#pragma once
// Texts from the text tables that take inserted values ("New bike: %s", "+%d%%").
// Table texts are data, so they are never handed to printf as they stand: a text is
// formatted only when its conversions match the arguments' kinds in count and order:
// "s" for a string, "d i u o x X c" for an int, "f F e E g G a A" for a real, each
// with flags, width and precision, "%%" for a literal percent. "*", "%n", positional
// forms ("%1$d"), length modifiers and any other conversion do not match. A text that
// does not match is shown as it stands, with one warning per text.
#include <initializer_list>
#include <string>

// One value inserted into a text.
struct TextArgument {
    enum Kind { kString, kInt, kReal };
    TextArgument(const char* value) : kind(kString), text(value ? value : "") {}
    TextArgument(const std::string& value) : kind(kString), text(value) {}
    TextArgument(int value) : kind(kInt), integer(value) {}
    TextArgument(double value) : kind(kReal), real(value) {}
    Kind kind;
    std::string text;
    long long integer = 0;
    double real = 0.0;
};

// Whether the text's conversions match the arguments' kinds.
bool FormatMatches(const char* text, std::initializer_list<TextArgument::Kind> kinds);
// The text with the arguments inserted, or the text unchanged (and a warning).
std::string FormatText(const char* text, std::initializer_list<TextArgument> arguments);
inline std::string FormatText(const std::string& text, std::initializer_list<TextArgument> arguments) {
    return FormatText(text.c_str(), arguments);
}
// The common case of one inserted string.
inline std::string FormatTextWithString(const char* text, const char* argument) {
    return FormatText(text, {TextArgument(argument)});
}

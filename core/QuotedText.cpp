/*
 * Cuts out the text between the outermost double quotes.
 */
#include "core/QuotedText.h"

bool QuotedText(std::string_view line, std::string& text) {
    // line must not view text, which is emptied first.
    text.clear();
    size_t first = line.find('"');
    if (first == std::string_view::npos) {
        return false;
    }
    size_t last = line.rfind('"');
    if (last == first) {
        text.assign(line.substr(first + 1));
    } else {
        // Quotes at 0 and 3 leave 3 - 0 - 1 = 2 characters.
        text.assign(line.substr(first + 1, last - first - 1));
    }
    return true;
}

#pragma once
// The quoted text of a line: everything between its first and its last double quote,
// or to the end of the line when it holds only one. Quotes inside the text therefore
// survive ("Ted "Mad Dog" Smith"), and there is no escape character, so folder names
// with trailing backslashes read as they were written. Used for object names in
// settings headers, string values, and the class and name lines of settings blocks.
#include <string>
#include <string_view>

// False, and an empty text, when the line holds no double quote.
bool QuotedText(std::string_view line, std::string& text);

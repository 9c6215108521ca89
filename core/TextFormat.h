#pragma once
// Texts from the text tables that take one inserted string ("New bike: %s"). Table
// texts are data, so they are never handed to printf as they stand: a text is formatted
// only when its conversions are exactly one string conversion (flags, width and
// precision allowed, no '*') besides any "%%"; any other text is shown as it stands.
#include <string>

// Whether the text's conversions are exactly one string conversion.
bool IsSingleStringFormat(const char* text);
// The text with the argument inserted, or the text unchanged.
std::string FormatTextWithString(const char* text, const char* argument);

#pragma once
// Writes the game's font files (".fnt", the layout render/Font.h states) from a font's
// fields: the content builder's fonts and the tests' round trips.
#include "render/Font.h"

#include <cstdint>
#include <vector>

namespace content {

std::vector<uint8_t> EncodeFontFile(const Font::FileData& font);

} // namespace content

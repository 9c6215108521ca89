#include "render/TextDisplay.h"

void TextDisplay::AddFont(Font* font, const char* name) { fonts[name ? name : ""] = font; }

Font* TextDisplay::GetFont(const char* name) const {
    auto found = fonts.find(name ? name : "");
    return found == fonts.end() ? nullptr : found->second;
}

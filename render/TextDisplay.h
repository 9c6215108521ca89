#pragma once
// Printing marked-up text with the registered fonts. Stand-in until the text display
// lands: it keeps the font names and prints nothing.
#include "core/Singleton.h"

#include <map>
#include <string>

class Font;

class TextDisplay : public Singleton<TextDisplay> {
public:
    void Init() { fonts.clear(); }
    void Exit() { fonts.clear(); }
    // The font is not owned.
    void AddFont(Font* font, const char* name);
    Font* GetFont(const char* name) const;
    void SetViewport(float, float, float, float) {}
    void Print(float, float, const std::string&) {}

private:
    std::map<std::string, Font*> fonts;
};

#pragma once
// The game's text tables, looked up by number. Stand-in until the text tables land:
// no table is read, so every lookup gives the missing-text reply.
#include "core/Singleton.h"

#include <string>

class TextManager : public Singleton<TextManager> {
public:
    // Reads the tables of the locale; the stand-in keeps only the locale.
    bool LoadTexts(const char* locale);
    void Clear();
    // Line `line` of text `id`; "**TEXT*NOT*FOUND***(#id)" with an error line when absent.
    std::string GetText(int id, int line = 0);
    bool HasText(int, int = 0) const { return false; }

    std::string locale;
};

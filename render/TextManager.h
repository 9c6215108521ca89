#pragma once
// The game's text tables: every text the player reads, looked up by number. A text
// may hold several lines. LoadTexts reads "<CP>\text_<language>.csv", then the
// platform's "<PP>\text_pc_<language>.csv" and "<PP>\text_extra_<language>.csv"; a
// later file replaces every line of each number it defines. Files are 8-bit or UTF-16
// (FF FE first); a line ends at CR, LF or CR LF and holds the number, ";" and the
// text (double quotes quote, "" is one quote; "#" starts a remark line). Codes above
// 255 are kept as "&x20ac;" entities.
#include "core/Singleton.h"

#include <map>
#include <string>

class TextManager : public Singleton<TextManager> {
public:
    // The texts of the language ("english", "german", ...); false when its main file
    // is missing or empty (nothing else is read then).
    bool LoadTexts(const char* language);
    bool LoadFile(const char* path);
    // Reads the texts of a file already in memory (tests, tools).
    void LoadBytes(const std::string& bytes);
    bool Clear();
    // Line `line` of text `id` (0 and below: line 0); "**TEXT*NOT*FOUND***(#id)" with
    // an error line when absent.
    std::string GetText(int id, int line = 0);
    bool HasText(int id, int line = 0) const;
    // What GetText answers for a missing text, without the error line (for callers that
    // report a missing text once themselves).
    static std::string MissingTextMark(int id);

    std::string locale;

private:
    const std::string* Find(int id, int line) const;

    std::multimap<int, std::string> texts;
};

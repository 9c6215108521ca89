#pragma once
// A key-and-value text file: the start-up configuration "data\pc\config.txt" and the
// description texts of fonts. One entry per line, split at blanks and tabs: the first
// token is the key (matched without regard to case), the second its value, further
// tokens may follow. A line whose very first character is "#" is a remark.
// "SECTION <name>" opens a named section and "ENDSECTION" closes it; a lookup without
// a section sees every line, sections included.
//
// This format has nothing to do with the object settings of AsciiSerializer.
#include <string>
#include <vector>

class File;

class Settings {
public:
    // Reads every line (archives searched too); false with a log line when the file
    // cannot be opened.
    bool Load(const char* fileName);
    // The first line, in file order, whose key matches; with a section only the lines
    // between "SECTION <section>" and the next "ENDSECTION".
    bool FindLine(std::string& line, const char* key, const char* section) const;
    // Within the section, counting only lines that hold tokens (remarks do not count):
    // index -1 is the "SECTION" line itself, 0 the first line after it.
    bool GetSectionLine(std::string& line, const char* section, int index) const;

    bool Exists(const char* key, const char* section) const;
    // Every token of the found line, key first; none when the key is missing.
    std::vector<std::string> GetTokens(const char* key, const char* section) const;
    // The value token; "", 0 or false when the key is missing or has no value.
    std::string GetString(const char* key, const char* section) const;
    float GetFloat(const char* key, const char* section) const;
    bool GetBool(const char* key, const char* section) const;

    void Clear() { lines.clear(); }

    // Reads every line of an open file; the name only goes into log lines.
    void Read(const char* name, File& file);
    // Takes the lines of any text (tests); the name only goes into log lines.
    void SetLines(const char* name, std::vector<std::string> newLines);
    const std::string& GetFileName() const { return fileName; }
    const std::vector<std::string>& GetLines() const { return lines; }

    // Blank- and tab-separated tokens of a line.
    static std::vector<std::string> Tokens(const std::string& line);

private:
    void ReportUnnamedSections() const;

    std::string fileName;
    std::vector<std::string> lines; // every line, remarks included, without line ends
};

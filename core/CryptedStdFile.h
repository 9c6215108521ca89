#pragma once
// A text file whose lines are stored scrambled, so that a player cannot read or edit
// them (scrambled settings files, the profile save). Each stored line is the line's
// bytes, scrambled one by one, as two lower-case hex digits each, then "\n". The
// scramble state restarts with every line. Only line writes (Printf) and line reads
// exist; raw reads and writes end the process. Opened through
// FileSystem::OpenCryptedRead and FileSystem::OpenCryptedWrite, never from an archive.
#include "core/File.h"

#include <string>

class CryptedStdFile : public StdFile {
public:
    // The scrambler. These values are frozen: files written with others cannot be read.
    static constexpr unsigned kStartValue = 0x5a3c;
    static constexpr unsigned kMultiplier = 75;
    static constexpr unsigned kAddend = 74;
    static unsigned char Mix(unsigned char byte);
    static unsigned char Unmix(unsigned char byte);
    // One text line (without its line end) as stored digits, and back; Unscramble is
    // false for an odd digit count or a character that is not a hex digit.
    static std::string Scramble(const std::string& text);
    static bool Unscramble(const std::string& digits, std::string& text);

    bool Open(const char* name, const char* mode) override;
    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    char* ReadLine(char* buffer, int size) override;
    bool ReadLine(std::string& line) override;
    // The first line read so far that was not a stored line (read as empty); 0: none.
    int GetFirstBadLine() const { return firstBadLine; }

protected:
    void WriteText(const char* text, size_t length) override;

private:
    bool ReadStoredLine(std::string& text);

    unsigned state = kStartValue;
    std::string fileName;
    int lineNumber = 0;
    int firstBadLine = 0;
    std::string pending; // what is left of a line that the char* ReadLine gives in pieces
    bool hasPending = false;
};

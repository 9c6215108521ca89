/*
 * Stores each text line as hex digits on top of StdFile and turns them back when reading. Each
 * byte is rotated, then XORed with the low byte of a running state that Step advances once per
 * byte. Writing keeps that state in a member, so one line may arrive in several calls, while
 * reading decodes a whole stored line at once. Both ReadLine forms share pending, so they can be
 * mixed on one file.
 */
#include "core/CryptedStdFile.h"

#include "core/Debug.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned Step(unsigned state) {
    return (state * CryptedStdFile::kMultiplier + CryptedStdFile::kAddend) & 0xffffu;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// The bits of a byte rotated left by three places.
unsigned char CryptedStdFile::Mix(unsigned char byte) {
    return static_cast<unsigned char>((byte << 3) | (byte >> 5));
}

unsigned char CryptedStdFile::Unmix(unsigned char byte) {
    return static_cast<unsigned char>((byte >> 3) | (byte << 5));
}

std::string CryptedStdFile::Scramble(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string stored;
    stored.reserve(text.size() * 2);
    unsigned s = kStartValue;
    for (char c : text) {
        // At the start of a line 'A' (0x41) rotates to 0x0a, and XOR with 0x3c gives 0x36, stored
        // as "36"; the state then steps from 0x5a3c to 0x6fde.
        unsigned char out = static_cast<unsigned char>(Mix(static_cast<unsigned char>(c)) ^ (s & 0xffu));
        s = Step(s);
        stored += digits[out >> 4];
        stored += digits[out & 15];
    }
    return stored;
}

bool CryptedStdFile::Unscramble(const std::string& stored, std::string& text) {
    text.clear();
    if (stored.size() % 2 != 0) {
        return false;
    }
    text.reserve(stored.size() / 2);
    unsigned s = kStartValue;
    for (size_t i = 0; i < stored.size(); i += 2) {
        int high = HexValue(stored[i]);
        int low = HexValue(stored[i + 1]);
        if (high < 0 || low < 0) {
            // Drops what was decoded so far, so a failed call never leaves partial text.
            text.clear();
            return false;
        }
        unsigned char t = static_cast<unsigned char>((high << 4 | low) ^ (s & 0xffu));
        s = Step(s);
        text += static_cast<char>(Unmix(t));
    }
    return true;
}

bool CryptedStdFile::Open(const char* name, const char* mode) {
    fileName = name ? name : "";
    lineNumber = 0;
    firstBadLine = 0;
    state = kStartValue;
    hasPending = false;
    return StdFile::Open(name, mode);
}

int CryptedStdFile::Read(void*, int) { DebugFatalError("CryptedStdFile::Read not implemented\n"); }

int CryptedStdFile::Write(const void*, int) { DebugFatalError("CryptedStdFile::Write not implemented\n"); }

void CryptedStdFile::WriteText(const char* text, size_t length) {
    if (length == 0) {
        return;
    }
    // Only a final newline ends the stored line; without one the state carries on, and the next
    // call continues the same line.
    bool endsLine = text[length - 1] == '\n';
    if (endsLine) {
        --length;
    }
    static const char digits[] = "0123456789abcdef";
    std::string stored;
    stored.reserve(length * 2 + 1);
    for (size_t i = 0; i < length; ++i) {
        unsigned char out =
            static_cast<unsigned char>(Mix(static_cast<unsigned char>(text[i])) ^ (state & 0xffu));
        state = Step(state);
        stored += digits[out >> 4];
        stored += digits[out & 15];
    }
    if (endsLine) {
        stored += '\n';
        state = kStartValue;
    }
    StdFile::WriteText(stored.data(), stored.size());
}

// False means that StdFile gave no line; a malformed line still returns true with empty text, so
// reading goes on past it.
bool CryptedStdFile::ReadStoredLine(std::string& text) {
    std::string stored;
    if (!StdFile::ReadLine(stored)) {
        text.clear();
        return false;
    }
    ++lineNumber;
    if (!Unscramble(stored, text)) {
        firstBadLine = firstBadLine == 0 ? lineNumber : firstBadLine;
        DebugWarning("CryptedStdFile::ReadLine: %s line %d is not a stored line, read as empty\n",
                     fileName.c_str(), lineNumber);
    }
    return true;
}

bool CryptedStdFile::ReadLine(std::string& line) {
    // Tests hasPending, not pending itself: an emptied pending can still owe its line end,
    // returned here as an empty line.
    if (hasPending) {
        line = pending;
        hasPending = false;
        pending.clear();
        return true;
    }
    return ReadStoredLine(line);
}

char* CryptedStdFile::ReadLine(char* buffer, int size) {
    // A size of 1 would leave room for the terminator alone, and pending would never shrink.
    if (!buffer || size < 2) {
        DebugError("File::ReadLine: a line buffer needs at least 2 bytes, not %d\n", size);
        return nullptr;
    }
    if (!hasPending) {
        if (!ReadStoredLine(pending)) {
            buffer[0] = '\0';
            return nullptr;
        }
        hasPending = true;
    }
    // With size 5, "abcdefgh" comes out as "abcd", "efgh" and then empty text, which clears
    // hasPending.
    size_t count = std::min(pending.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, pending.data(), count);
    buffer[count] = '\0';
    pending.erase(0, count);
    // As with any other file, a piece that fills the buffer leaves the line end for
    // the next call, which gives the empty text.
    if (count < static_cast<size_t>(size - 1)) {
        hasPending = false;
    }
    return buffer;
}

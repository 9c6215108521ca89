#pragma once
// Splits a line into tokens at once and reads them in order. Runs of delimiters count as
// one separator, leading and trailing ones are ignored, and no token is ever empty. The
// delimiters " \t" stand for any white space; one character for itself; any other text
// for its set of characters. Reading past the last token gives "", 0 or false and leaves
// the cursor at the count; a token that is not a number reads as 0 (false).
#include <string>
#include <vector>

class Tokenizer {
public:
    explicit Tokenizer(const std::string& text, const std::string& delimiters = " \t");

    int GetCount() const { return static_cast<int>(tokens.size()); }
    int GetRemaining() const { return GetCount() - cursor; }
    // Moves the cursor by n, kept within 0 .. count.
    void Skip(int n);

    std::string NextString();
    int NextInt();
    float NextFloat();
    bool NextBool() { return NextInt() != 0; }

    const std::vector<std::string>& GetTokens() const { return tokens; }

private:
    const std::string* Next();

    std::string source;
    std::vector<std::string> tokens;
    int cursor = 0;
};

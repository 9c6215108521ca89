/*
 * Cuts the whole text into tokens in the constructor. The readers then go through Next, which
 * moves the cursor one token on and gives null at the end, so each reader supplies its own empty
 * value.
 */
#include "core/Tokenizer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

Tokenizer::Tokenizer(const std::string& text, const std::string& delimiters) : source(text) {
    std::string set = delimiters == " \t" ? std::string(" \t\n\v\f\r") : delimiters;
    size_t at = 0;
    while (at < source.size()) {
        at = source.find_first_not_of(set, at);
        if (at == std::string::npos) {
            break;
        }
        size_t end = source.find_first_of(set, at);
        if (end == std::string::npos) {
            end = source.size();
        }
        tokens.push_back(source.substr(at, end - at));
        at = end;
    }
}

void Tokenizer::Skip(int n) {
    // Summed in long long so that a large n cannot overflow before the clamp: with 3 tokens and
    // the cursor at 1, Skip(5) makes 6, kept to 3.
    long long moved = static_cast<long long>(cursor) + n;
    cursor = static_cast<int>(moved < 0 ? 0 : (moved > GetCount() ? GetCount() : moved));
}

const std::string* Tokenizer::Next() {
    if (cursor >= GetCount()) {
        return nullptr;
    }
    return &tokens[cursor++];
}

std::string Tokenizer::NextString() {
    const std::string* token = Next();
    return token ? *token : std::string();
}

int Tokenizer::NextInt() {
    const std::string* token = Next();
    if (!token) {
        return 0;
    }
    errno = 0;
    long value = std::strtol(token->c_str(), nullptr, 10);
    // Where long is wider than int, strtol can return values that the cast below would not keep.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

float Tokenizer::NextFloat() {
    const std::string* token = Next();
    if (!token) {
        return 0.0f;
    }
    return std::strtof(token->c_str(), nullptr);
}

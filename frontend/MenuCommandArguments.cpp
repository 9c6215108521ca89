/*
 * Turns the text argument of a menu command into typed values. Each public reader hands Fits a
 * list of slots; Fits splits the text with Tokens, parses the int slots and warns when the text
 * does not match. Readers write their outputs only after Fits has accepted the whole form, so a
 * bad last token cannot leave the first output changed.
 */
#include "frontend/MenuCommandArguments.h"

#include "core/Debug.h"
#include "core/NumberText.h"

#include <string_view>
#include <vector>

namespace MenuCommandArguments {

namespace {

// The slots of a form: an int or a word.
enum class Slot { kInt, kWord };

// The tokens are views into the argument's own characters, so they are valid only while that text
// lives. A null argument counts as empty and gives no tokens.
std::vector<std::string_view> Tokens(const char* argument) {
    std::vector<std::string_view> tokens;
    const std::string_view text = argument ? argument : "";
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        // The last token has no blank after it, so the search gives npos and the minimum turns
        // that into the text's length. For "3  ab" the tokens end at 1 and 5.
        const size_t end = std::min(text.find_first_of(" \t", start), text.size());
        tokens.push_back(text.substr(start, end - start));
        at = end;
    }
    return tokens;
}

// The result points into one static buffer that the next call overwrites, so use it before calling
// again. An int and a word give "%d %s".
const char* FormText(const std::vector<Slot>& form) {
    static const std::string kInt = "%d", kWord = "%s";
    static std::string text;
    text.clear();
    for (Slot slot : form) {
        text += (text.empty() ? "" : " ") + (slot == Slot::kInt ? kInt : kWord);
    }
    return text.c_str();
}

// The tokens of the argument when it fits the form (its ints read into `ints`).
bool Fits(const Where& where, const char* argument, const std::vector<Slot>& form,
          std::vector<std::string_view>& tokens, std::vector<int>& ints) {
    tokens = Tokens(argument);
    bool fits = tokens.size() >= form.size();
    // Stops at the first token that fails; with too few tokens it does not run at all, which keeps
    // tokens[i] in range.
    for (size_t i = 0; fits && i < form.size(); ++i) {
        int value = 0;
        if (form[i] == Slot::kInt) {
            fits = ReadIntToken(tokens[i], value) == NumberError::kNone;
            // Pushed even when the parse failed, so `ints` means something only when Fits returns
            // true. It holds the int slots alone, in form order, and is not cleared here: callers
            // pass an empty vector.
            ints.push_back(value);
        }
    }
    if (!fits) {
        DebugWarning("Menu command %s on %s: \"%s\" does not read as \"%s\"; nothing done\n",
                     where.command ? where.command : "", where.screen ? where.screen : "",
                     argument ? argument : "", FormText(form));
    }
    return fits;
}

} // namespace

bool ReadInt(const Where& where, const char* argument, int& value) {
    std::vector<std::string_view> tokens;
    std::vector<int> ints;
    if (!Fits(where, argument, {Slot::kInt}, tokens, ints)) {
        return false;
    }
    value = ints[0];
    return true;
}

bool ReadTwoInts(const Where& where, const char* argument, int& first, int& second) {
    std::vector<std::string_view> tokens;
    std::vector<int> ints;
    if (!Fits(where, argument, {Slot::kInt, Slot::kInt}, tokens, ints)) {
        return false;
    }
    first = ints[0];
    second = ints[1];
    return true;
}

bool ReadIntWord(const Where& where, const char* argument, int& value, std::string& word) {
    std::vector<std::string_view> tokens;
    std::vector<int> ints;
    if (!Fits(where, argument, {Slot::kInt, Slot::kWord}, tokens, ints)) {
        return false;
    }
    value = ints[0];
    word = tokens[1];
    return true;
}

bool ReadWordIntWord(const Where& where, const char* argument, std::string& first, int& value,
                     std::string& last) {
    std::vector<std::string_view> tokens;
    std::vector<int> ints;
    if (!Fits(where, argument, {Slot::kWord, Slot::kInt, Slot::kWord}, tokens, ints)) {
        return false;
    }
    first = tokens[0];
    // The int is the second token but the first int slot, hence index 0 here and index 2 for the
    // last word.
    value = ints[0];
    last = tokens[2];
    return true;
}

bool ReadWord(const Where& where, const char* argument, std::string& word) {
    std::vector<std::string_view> tokens;
    std::vector<int> ints;
    if (!Fits(where, argument, {Slot::kWord}, tokens, ints)) {
        return false;
    }
    word = tokens[0];
    return true;
}

} // namespace MenuCommandArguments

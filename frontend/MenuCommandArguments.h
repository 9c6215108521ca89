#pragma once
// The arguments of the menu manager's commands, one checked reader per form they take:
// "%d", "%d %d", "%d %s", "%s %d %s" and "%s". The argument is split at blanks and
// tabs; each "%d" must be a whole decimal int token (core/NumberText.h), each "%s" a
// token; tokens after the form's last are ignored. A missing or malformed value makes the
// reader answer false with one warning naming the command, the screen and the argument,
// and the outputs stay as they were, so the command does nothing.
#include <string>

namespace MenuCommandArguments {

// Which command on which screen reads the argument (for the warning).
struct Where {
    const char* command;
    const char* screen;
};

bool ReadInt(const Where& where, const char* argument, int& value);
bool ReadTwoInts(const Where& where, const char* argument, int& first, int& second);
bool ReadIntWord(const Where& where, const char* argument, int& value, std::string& word);
bool ReadWordIntWord(const Where& where, const char* argument, std::string& first, int& value,
                     std::string& last);
bool ReadWord(const Where& where, const char* argument, std::string& word);

} // namespace MenuCommandArguments

#pragma once
// Reads the object blocks of a settings file in the layout of a saved cast ("OBJECT
// START" or "DYNAMIC OBJECT START", the class line, the object) into the objects of
// those names. The tools use it to read back what the content builder wrote, as the
// game states do.
#include <map>
#include <string>
#include <vector>

class Object;

namespace content {

// Objects by block name (exact). False when the file cannot be read.
bool ReadSettingsBlocks(const std::string& diskPath, const std::map<std::string, Object*>& objects);

// The blocks of a settings file in order: the class of each ("class ClumpElement": the
// text of its class line between the quotes) and its name. Empty when the file cannot
// be read.
struct SettingsBlockName {
    std::string classType;
    std::string name;
};
std::vector<SettingsBlockName> ListSettingsBlocks(const std::string& diskPath);

} // namespace content

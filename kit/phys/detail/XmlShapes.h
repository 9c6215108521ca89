#pragma once
// The object files' XML readers, shared by the ragdoll file (tinyxml2 stays in kit/phys).
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace kit::phys {
class Shape;
namespace detail {

// Whitespace-separated finite floats; false on anything else.
bool ParseFloats(const char* text, std::vector<float>* out);
// Attribute `name` as `count` finite floats (any count for 0); a missing optional
// attribute gives true and an empty `out`.
bool ReadVector(const tinyxml2::XMLElement* e, const char* name, int count, std::vector<float>* out,
                std::string* error, bool required = true);
// One <shape> element (one reference), or null with the reason.
Shape* ReadShapeElement(const tinyxml2::XMLElement* element, std::string* error);

} // namespace detail
} // namespace kit::phys

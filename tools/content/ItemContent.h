#pragma once
// The loose items of "<CP>\Items\items.txt" as entries of "items.dat": the models
// "<PP>\items\objects\box.dff", "barrel.dff", "sign.dff", "trashbag.dff" and "cone.dff"
// with their textures under "<PP>\items\<TP>\", and the hulls of the hull items,
// "<CP>\items\physics\barrel.xml" and "cone.xml". Each model stands round its body's
// centre (the body's origin), the size its table line gives it.
#include <vector>

namespace packer {
struct Entry;
}

namespace content {

bool ItemEntries(std::vector<packer::Entry>& entries);

} // namespace content

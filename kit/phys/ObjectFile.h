#pragma once
// Physics object files: our XML, read with tinyxml2.
//
//   <physics version="1">
//     <shape type="sphere" radius="0.5"/>
//     <shape type="box" halfExtents="1 0.5 2" convexRadius="0.05"/>
//     <shape type="capsule" radius="0.06" halfHeight="0.15" axis="1"/>  axis 0 x, 1 y, 2 z
//     <shape type="hull" points="x y z  x y z  ..."/>          4 to 4096 points
//     <shape type="list">
//       <child position="0 1 0" rotation="1 0 0 0">           rotation w first
//         <shape type="box" halfExtents="0.5 0.5 0.5"/>
//       </child>
//     </shape>
//   </physics>
//
// The first <shape> of <physics> is the file's object. Lists nest at most 4 deep.
// Every number must be finite; radii and half extents positive; a hull must span a
// volume; convexRadius defaults to kDefaultConvexRadius.
#include <cstddef>
#include <string>

namespace kit::phys {

class Shape;

// The file's shape (one reference), or null with the reason in *error.
Shape* ReadObjectFile(const char* bytes, size_t size, std::string* error);

} // namespace kit::phys

// Reader of our physics object files (the format is in ObjectFile.h).
#include "kit/phys/ObjectFile.h"

#include "kit/phys/Shape.h"
#include "kit/phys/detail/Internal.h"
#include "kit/phys/detail/XmlShapes.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit::phys {
using namespace detail;

namespace {
// Bounds the recursion from ReadShape through ReadList and ReadListChild, which the input would
// otherwise control.
constexpr int kMaxListDepth = 4;
} // namespace

// Whitespace-separated finite floats; false on anything else.
bool detail::ParseFloats(const char* text, std::vector<float>* out) {
    // Blank text succeeds with an empty result, so the callers check the count. After a failure
    // the numbers read so far remain in out.
    out->clear();
    if (!text) {
        return false;
    }
    const char* p = text;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',') {
            ++p;
        }
        if (!*p) {
            return true;
        }
        char* end = nullptr;
        errno = 0;
        float v = std::strtof(p, &end);
        // strtof leaves end at p when no number starts there. The finite test rejects "inf" and
        // "nan" as well as overflow, such as 1e99. In "1.5x" the 1.5 is taken and the next round
        // fails at the x.
        if (end == p || !std::isfinite(v)) {
            return false;
        }
        out->push_back(v);
        p = end;
    }
}

// A count of 0 accepts any number of values. When an optional attribute is absent the result is
// true and out is left untouched, so a caller tells the two cases apart by the size of out.
bool detail::ReadVector(const tinyxml2::XMLElement* e, const char* name, int count, std::vector<float>* out,
                        std::string* error, bool required) {
    const char* text = e->Attribute(name);
    if (!text) {
        if (required) {
            *error = std::string("missing attribute ") + name;
        }
        return !required;
    }
    if (!ParseFloats(text, out) || (count > 0 && int(out->size()) != count)) {
        *error = std::string("attribute ") + name + " needs " + std::to_string(count) + " finite numbers";
        return false;
    }
    return true;
}

namespace {

// Declared ahead because lists recurse: ReadListChild calls ReadShape, which needs the table of
// readers, which in turn names ReadList.
Shape* ReadShape(const tinyxml2::XMLElement* e, int depth, std::string* error);

Shape* ReadSphere(const tinyxml2::XMLElement* e, int /*depth*/, std::string* error) {
    std::vector<float> v;
    if (!ReadVector(e, "radius", 1, &v, error)) {
        return nullptr;
    }
    if (!(v[0] > 0)) {
        *error = "sphere radius must be positive";
        return nullptr;
    }
    return CreateSphereShape(v[0]);
}

Shape* ReadBox(const tinyxml2::XMLElement* e, int /*depth*/, std::string* error) {
    std::vector<float> v;
    if (!ReadVector(e, "halfExtents", 3, &v, error)) {
        return nullptr;
    }
    // The extents are copied out before v is reused for the convex radius.
    Vec3 h{v[0], v[1], v[2]};
    float radius = kDefaultConvexRadius;
    if (e->Attribute("convexRadius")) {
        if (!ReadVector(e, "convexRadius", 1, &v, error)) {
            return nullptr;
        }
        radius = v[0];
    }
    if (!(h.x > 0 && h.y > 0 && h.z > 0) || radius < 0) {
        *error = "box half extents must be positive";
        return nullptr;
    }
    return CreateBoxShape(h, radius);
}

Shape* ReadCapsule(const tinyxml2::XMLElement* e, int /*depth*/, std::string* error) {
    std::vector<float> r, h;
    if (!ReadVector(e, "radius", 1, &r, error) || !ReadVector(e, "halfHeight", 1, &h, error)) {
        return nullptr;
    }
    // A missing or unreadable axis counts as 1. A half height of 0 is accepted below, unlike a
    // radius of 0.
    const int axis = e->IntAttribute("axis", 1);
    if (!(r[0] > 0) || h[0] < 0 || axis < 0 || axis > 2) {
        *error = "capsule needs a positive radius, a half height not below 0 and axis 0, 1 or 2";
        return nullptr;
    }
    return CreateCapsuleShape(r[0], h[0], axis);
}

Shape* ReadHull(const tinyxml2::XMLElement* e, int /*depth*/, std::string* error) {
    std::vector<float> v;
    if (!ReadVector(e, "points", 0, &v, error)) {
        return nullptr;
    }
    int count = int(v.size() / 3);
    // The remainder is tested too, because the division hides stray numbers: 13 values give a
    // count of 4 with one left over. Fewer than four points cannot enclose a volume.
    if (v.size() % 3 != 0 || count < 4 || count > kMaxHullPoints) {
        *error = "hull needs 4 to 4096 points of three numbers";
        return nullptr;
    }
    std::vector<Vec3> points(count);
    for (int i = 0; i < count; ++i) {
        points[i] = Vec3{v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
    }
    // Starts as an empty string and not null, since it is assigned to a std::string if the build
    // fails.
    const char* reason = "";
    Shape* hull = BuildHull(points.data(), count, &reason);
    if (!hull) {
        *error = reason;
    }
    return hull;
}

// One <child>: an optional position and rotation (of some length) and its shape; on
// success the child holds a reference to the shape.
bool ReadListChild(const tinyxml2::XMLElement* c, int depth, std::string* error, ListChild* child) {
    std::vector<float> v;
    if (!ReadVector(c, "position", 3, &v, error, false)) {
        return false;
    }
    if (v.size() == 3) {
        child->pose.position = Vec3{v[0], v[1], v[2]};
    }
    // An absent rotation leaves v as it is, so the position's numbers are cleared before the size
    // is tested.
    v.clear();
    if (!ReadVector(c, "rotation", 4, &v, error, false)) {
        return false;
    }
    if (v.size() == 4) {
        child->pose.rotation = Quat{v[0], v[1], v[2], v[3]};
        // The squared length is compared, so a quaternion shorter than 0.001 is refused as having
        // no usable direction. Others need not be of unit length: (0, 0, 0, 2) passes.
        if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3] < 1e-6f) {
            *error = "child rotation has no length";
            return false;
        }
    }
    const tinyxml2::XMLElement* shape = c->FirstChildElement("shape");
    if (!shape) {
        *error = "child without shape";
        return false;
    }
    child->shape = ReadShape(shape, depth + 1, error);
    return child->shape != nullptr;
}

// The children are read first; the list holds its own references, so the readers'
// ones go whether or not the list was built.
Shape* ReadList(const tinyxml2::XMLElement* e, int depth, std::string* error) {
    // The outermost shape has depth 0, so lists at depths 0 to 3 are read and a fifth one inside
    // them is refused.
    if (depth >= kMaxListDepth) {
        *error = "lists nest deeper than 4";
        return nullptr;
    }
    std::vector<ListChild> children;
    bool ok = true;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement("child"); c && ok;
         c = c->NextSiblingElement("child")) {
        ListChild child{nullptr, Pose{}};
        ok = ReadListChild(c, depth, error, &child);
        // Only children read in full enter the vector, so each entry has a shape to release at the
        // end. The first failure ends the loop and keeps its message in error.
        if (ok) {
            children.push_back(child);
        }
    }
    if (ok && children.empty()) {
        *error = "list without children";
        ok = false;
    }
    Shape* result = nullptr;
    if (ok) {
        result = CreateListShape(children.data(), int(children.size()));
        if (!result) {
            *error = "list could not be built";
        }
    }
    for (ListChild& child : children) {
        child.shape->RemoveReference();
    }
    return result;
}

using ShapeReader = Shape* (*)(const tinyxml2::XMLElement* e, int depth, std::string* error);

// A new type needs a reader with this signature and a row in the table. The depth matters only to
// the list reader; the others ignore it.
struct ShapeType {
    const char* name;
    ShapeReader read;
};

const ShapeType kShapeTypes[] = {
    {"sphere", ReadSphere}, {"box", ReadBox},   {"capsule", ReadCapsule},
    {"hull", ReadHull},     {"list", ReadList},
};

// A <shape> element by its type; `depth` counts the lists around it.
Shape* ReadShape(const tinyxml2::XMLElement* e, int depth, std::string* error) {
    const char* type = e->Attribute("type");
    if (!type) {
        *error = "shape without type";
        return nullptr;
    }
    for (const ShapeType& shapeType : kShapeTypes) {
        if (!std::strcmp(type, shapeType.name)) {
            return shapeType.read(e, depth, error);
        }
    }
    *error = std::string("unknown shape type ") + type;
    return nullptr;
}

} // namespace

// Depth starts at 0 here, so the nesting limit counts from this element, whatever encloses it in
// its document.
Shape* detail::ReadShapeElement(const tinyxml2::XMLElement* element, std::string* error) {
    return ReadShape(element, 0, error);
}

// The caller receives the reader's reference to the shape and has to release it. On failure the
// result is null and error holds the reason; a null error is pointed at a local string, so the
// readers can write to it without a check.
Shape* ReadObjectFile(const char* bytes, size_t size, std::string* error) {
    UseProgramAllocator();
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    tinyxml2::XMLDocument doc;
    if (!bytes || doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        *error = std::string("broken XML: ") + (bytes ? doc.ErrorStr() : "no data");
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("physics");
    if (!root) {
        *error = "no <physics> element";
        return nullptr;
    }
    // A missing version reads as 0 and is refused like any other unsupported one.
    if (root->IntAttribute("version", 0) != 1) {
        *error = "unsupported version";
        return nullptr;
    }
    // Only the first shape element is read; several shapes have to be wrapped in a list.
    const tinyxml2::XMLElement* shape = root->FirstChildElement("shape");
    if (!shape) {
        *error = "no shape in the file";
        return nullptr;
    }
    Shape* result = ReadShape(shape, 0, error);
    if (result) {
        // The caller's string may hold text from an earlier call, so success empties it.
        error->clear();
    }
    return result;
}

} // namespace kit::phys

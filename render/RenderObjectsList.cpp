/*
 * Passes movement, drawing and updates on to the members through plain pointers, so a member must
 * be removed before it is destroyed.
 */
#include "render/RenderObjectsList.h"

#include "core/Serializer.h"

#include <algorithm>

// The section is empty: members and placement are not saved.
void RenderObjectsList::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RenderObjectsList", name);
    serializer.EndSection();
}

// Members all get this same position, not an offset from it. One added later keeps its own until
// the next call.
void RenderObjectsList::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    for (RenderObject* object : objects)
        object->SetPosition(newPosition);
}

void RenderObjectsList::SetRotation(const Quaternion& newRotation) {
    rotation = newRotation;
    for (RenderObject* object : objects)
        object->SetRotation(newRotation);
}

void RenderObjectsList::Render() {
    for (RenderObject* object : objects)
        object->Render();
}

void RenderObjectsList::Update(float dt) {
    for (RenderObject* object : objects)
        object->Update(dt);
}

// A null or non-render object is refused. Duplicates are accepted, and are then drawn and updated
// twice.
bool RenderObjectsList::Add(Object* object) {
    auto* renderObject = dynamic_cast<RenderObject*>(object);
    if (!renderObject)
        return false;
    objects.push_back(renderObject);
    return true;
}

bool RenderObjectsList::Remove(Object* object) {
    auto* renderObject = dynamic_cast<RenderObject*>(object);
    if (!renderObject)
        return false;
    // Takes out only the first match, so a duplicate stays.
    auto found = std::find(objects.begin(), objects.end(), renderObject);
    if (found == objects.end())
        return false;
    objects.erase(found);
    return true;
}

Object* RenderObjectsList::GetAt(int index) {
    if (index < 0 || index >= int(objects.size()))
        return nullptr;
    return objects[index];
}

#pragma once
// A render object that groups other render objects (not owned): moving or turning
// the list moves or turns every member, and render and update go to each in order.
#include "core/RenderObject.h"
#include "render/Container.h"

#include <vector>

class RenderObjectsList : public RenderObject, public Container {
public:
    const char* GetClassName() const override { return "RenderObjectsList"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    void Render() override;
    void Update(float dt) override;

    // Only render objects are accepted.
    bool Add(Object* object) override;
    bool Remove(Object* object) override;
    void Clear() override { objects.clear(); }
    int GetCount() override { return int(objects.size()); }
    Object* GetAt(int index) override;

private:
    std::vector<RenderObject*> objects;
};

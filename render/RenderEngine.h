#pragma once
// The menu state's draw list for one frame: objects added during the frame are
// rendered in the order added, then the list is emptied.
#include <vector>

class RenderObject;

class RenderEngine {
public:
    virtual ~RenderEngine() = default;
    void Add(RenderObject* object) { objects.push_back(object); }
    void Render();
    int GetCount() const { return int(objects.size()); }

private:
    std::vector<RenderObject*> objects;
};

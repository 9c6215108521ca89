#pragma once
// A list of objects behind a small interface: add, remove, count, visit by index.
class Object;

class Container {
public:
    virtual ~Container() = default;
    virtual bool Add(Object* object) = 0;
    virtual bool Remove(Object* object) = 0;
    // Removes the object at index 0 until none is left.
    virtual void Clear() {
        while (GetCount() > 0) {
            if (!Remove(GetAt(0)))
                break;
        }
    }
    virtual bool IsEmpty() { return GetCount() == 0; }
    virtual int GetCount() = 0;
    virtual Object* GetAt(int index) = 0;
};

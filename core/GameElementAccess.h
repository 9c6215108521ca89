#pragma once
// The game elements as a state below elements/ (the menu state) handles them: made by
// class name, seen as the render objects they are, told apart from other objects and
// reset. The element library installs its access when it registers its classes; until it
// does, the default makes nothing and knows no element.
class GameElement;
class Object;
class RenderObject;

class GameElementAccess {
public:
    // The installed access, or the do-nothing default.
    static GameElementAccess& Get();
    // Installs an access (not owned); null goes back to the default.
    static void Install(GameElementAccess* access);

    virtual ~GameElementAccess() = default;
    // A new element of the class (GameElementRegistry), owned by the caller and deleted
    // as a render object; null for a class the registry lacks.
    virtual RenderObject* Create(const char* className) {
        (void)className;
        return nullptr;
    }
    // The render object of an element pointer (a message's data), found without following
    // the pointer, so a freed one may be compared; null for null.
    virtual RenderObject* AsRenderObject(GameElement* element) {
        (void)element;
        return nullptr;
    }
    virtual bool IsGameElement(Object* object) {
        (void)object;
        return false;
    }
    // Whether the class's elements are drawn with the transparent objects.
    virtual bool IsTransparentClass(const char* className) {
        (void)className;
        return false;
    }
    // The element back to its configured status, told to reset (message 256).
    virtual void Reset(RenderObject* element) { (void)element; }
};

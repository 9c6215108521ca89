#pragma once
// The objects browser as a game state uses it: the editor's window of the state's casts
// and their members. Each state makes its own through the installed maker and fills it
// with its casts; the editor installs a maker of its window at start-up. Until it does,
// the default maker gives a browser that lists, shows and selects nothing.
#include <memory>

class Cast;
class GameState;
class Object;

class ObjectsBrowser {
public:
    virtual ~ObjectsBrowser() = default;
    // Empties the tree.
    virtual void ClearTree() {}
    // Adds the cast's members under its display name.
    virtual void AddCast(Cast* cast, const char* displayName) {
        (void)cast;
        (void)displayName;
    }
    // Selects the object's first item; false when none holds it.
    virtual bool SelectObject(Object* object) {
        (void)object;
        return false;
    }
    virtual Object* GetSelectedObject() const { return nullptr; }
    // Shown, restored when minimised, brought to the top.
    virtual void Show() {}
    virtual void Repaint() {}
    // Drops every trace of an object that is about to be freed.
    virtual void ForgetObject(Object* object) { (void)object; }
    // The label typed into the tree item that a "rename object" command carries (its
    // second argument); null when the browser has no such item.
    virtual const char* EditedLabel(const void* treeItem) const {
        (void)treeItem;
        return nullptr;
    }
    // Closes the window; the state deletes the browser after.
    virtual void Destroy() {}
};

class ObjectsBrowserMaker {
public:
    // The installed maker, or the default one.
    static ObjectsBrowserMaker* Instance();
    // Installs a maker (not owned); null goes back to the default.
    static void Install(ObjectsBrowserMaker* maker);

    virtual ~ObjectsBrowserMaker() = default;
    // A new browser, hidden, whose commands go to the state.
    virtual std::unique_ptr<ObjectsBrowser> Make(GameState* state) {
        (void)state;
        return std::make_unique<ObjectsBrowser>();
    }
};

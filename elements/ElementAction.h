#pragma once
// Element actions: named objects a model element (ClumpElement, AnimatedClumpElement,
// the billboard) owns, stores in its settings and updates every frame with it. Action
// classes come from ActionRegistry (core/Registries.h), which the game leaves empty: the
// settings rows, the editor's "Create" row and the calls on each action are in place
// for the classes to come.
//
// The action block of an element's settings, inside its section after its own keys:
//     "Actions Count" N                       (hidden in the editor; 0..64)
//     "Action Type" "<class>"                 one per action, then its settings as
//     [<class section>] "action <i + 1>"      the nested object "action 1", "action 2"...
//     "Create" 0                              the editor's combobox of applicable classes
// A count below 0 reads as 0 and above 64 as 64, with a warning naming the key. An entry
// whose type the registry cannot make is dropped with a warning naming the type: the
// list never holds a null action. "Create" k (from 1) appends the k-th applicable class
// and asks the editor to rebuild its dialog ("changed").
#include "core/Object.h"

#include <memory>
#include <string>
#include <vector>

class RenderObject;
class Serializer;

class ElementAction : public Object {
public:
    const char* GetClassName() const override { return "ElementAction"; }
    // Whether the action can work on this kind of model.
    virtual bool IsApplicable(RenderObject& model) = 0;
    // Binds to the element's model (after every pass over the settings).
    virtual void Attach(RenderObject& model) = 0;
    virtual void Update(float dt) = 0;
};

using ElementActionList = std::vector<std::unique_ptr<ElementAction>>;

namespace ElementActions {

inline constexpr int kMaxActions = 64;

// The action block with `model` as the render object the actions work on; every action
// is attached to it afterwards.
void Serialize(Serializer& serializer, RenderObject& model, ElementActionList& actions);
// The registry's classes whose fresh instance is applicable to the model, in registry
// order.
std::vector<std::string> GetApplicable(RenderObject& model);
void Update(ElementActionList& actions, float dt);

// A count key read within [0, limit]: a value outside reads as the nearer end, with a
// warning naming the key. True when the value changed in the call.
bool SerializeCount(Serializer& serializer, const char* key, int& count, int limit);

} // namespace ElementActions

#pragma once
// What the two model elements (ClumpElement, AnimatedClumpElement) share: the model
// takes the element's placement (the setters set both, the getters answer the
// model's), the alpha clip, the element actions with the model as the object they
// work on, and the world transform taken from the model's first atomic (recorded
// whenever the element is placed, so an element moved out of its display range and
// back is seen there).
#include "elements/ElementAction.h"
#include "elements/GameElement.h"
#include "render/Clump.h"

class ModelElement : public GameElement {
public:
    void SetPosition(const Vector3& newPosition) override;
    Vector3* GetPosition() override;
    void SetRotation(const Quaternion& newRotation) override;
    Quaternion* GetRotation() override;

    virtual Clump& GetModel() = 0;
    const ElementActionList& GetActions() const { return actions; }

    int alphaClip = 0; // 0-255; 0: no alpha test

protected:
    // After the settings were read: the element takes the model's placement.
    void TakeModelPlacement();
    // The model's frame where its placement says, the world transform recorded.
    void PlaceModelFrame();
    // The first atomic's transform as the world transform.
    void RecordModelTransform();
    // The action block of the settings with the model, the actions attached to it.
    void SerializeActions(Serializer& serializer);

    ElementActionList actions;
};

/*
 * Keeps an element and its model in the same place. A setter stores the value in the element,
 * passes it to the model, then updates the model's frame and takes the world transform from it.
 * That order matters: recorded before the frame update, the transform would be the old one.
 */
#include "elements/ModelElement.h"

void ModelElement::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    GetModel().SetPosition(newPosition);
    PlaceModelFrame();
}

Vector3* ModelElement::GetPosition() { return GetModel().GetPosition(); }

void ModelElement::SetRotation(const Quaternion& newRotation) {
    rotation = newRotation;
    GetModel().SetRotation(newRotation);
    PlaceModelFrame();
}

Quaternion* ModelElement::GetRotation() { return GetModel().GetRotation(); }

void ModelElement::TakeModelPlacement() {
    Clump& model = GetModel();
    SetPosition(*model.GetPosition());
    SetRotation(*model.GetRotation());
}

// Clump::Update is named outright so that an override in the model's class is not run.
void ModelElement::PlaceModelFrame() {
    GetModel().Clump::Update(0); // the frame only: no animation step
    RecordModelTransform();
}

void ModelElement::RecordModelTransform() {
    const Clump& model = GetModel();
    SetWorldTransform(model.GetAtomicPosition(), model.GetAtomicRotation());
}

void ModelElement::SerializeActions(Serializer& serializer) { ElementActions::Serialize(serializer, GetModel(), actions); }

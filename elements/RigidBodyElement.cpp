#include "elements/RigidBodyElement.h"

void RigidBodyElement::Init() {}

void RigidBodyElement::Shutdown() {}

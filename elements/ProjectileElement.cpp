#include "elements/ProjectileElement.h"

void ProjectileElement::Init() {}

void ProjectileElement::Shutdown() {}

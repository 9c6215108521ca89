#include "render/Skydome.h"

#include "core/Serializer.h"

void Skydome::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Skydome", name);
    serializer.EndSection();
}

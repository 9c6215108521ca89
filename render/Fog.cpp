#include "render/Fog.h"

#include "core/Serializer.h"

void Fog::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Fog", name);
    serializer.EndSection();
}

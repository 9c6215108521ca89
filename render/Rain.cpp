#include "render/Rain.h"

#include "core/Serializer.h"

void Rain::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Rain", name);
    serializer.EndSection();
}

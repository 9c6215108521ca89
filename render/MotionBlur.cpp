#include "render/MotionBlur.h"

#include "core/Serializer.h"

void MotionBlur::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("MotionBlur", name);
    serializer.EndSection();
}

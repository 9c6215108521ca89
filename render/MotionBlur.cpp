/*
 * Reads or writes the four situation factors under fixed keys; currentFactor stays out because it
 * is a per-frame result, not a setting.
 */
#include "render/MotionBlur.h"

#include "core/Serializer.h"

void MotionBlur::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("MotionBlur", name);
    serializer.SerializeFloat("normalFactor", normalFactor);
    serializer.SerializeFloat("boostFactor", boostFactor);
    serializer.SerializeFloat("jackingFactor", jackingFactor);
    serializer.SerializeFloat("woozyFactor", woozyFactor);
    serializer.EndSection();
}

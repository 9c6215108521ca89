#include "riders/WeaponSettings.h"

#include "core/Serializer.h"

void WeaponSettings::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("WeaponSettings", name);
    serializer.EndSection();
}

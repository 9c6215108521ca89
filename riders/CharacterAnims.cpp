#include "riders/CharacterAnims.h"

#include "core/Serializer.h"

void CharacterAnims::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("CharacterAnims", name);
    serializer.EndSection();
}

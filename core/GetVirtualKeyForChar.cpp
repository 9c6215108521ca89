/*
 * Searches the current layout's 256 key characters and returns the first key that matches.
 */
#include "core/GetVirtualKeyForChar.h"

#include "kit/os/keys.h"

int GetVirtualKeyForChar(char character) {
    // Without the cast, characters above 127 could turn negative.
    int wanted = static_cast<unsigned char>(character);
    if (wanted == 0)
        return 0;
    int characters[256];
    kit::os::KeyCharacters(characters);
    for (int key = 0; key < 256; ++key) {
        if (characters[key] == wanted)
            return key;
    }
    return 0;
}

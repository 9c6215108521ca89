// The sound event settings "<CP>\settings\global\sfx.txt" and, per level,
// "<CLP>\settings\level\levelsfx.txt". Written by the game's own event lists once the
// settings writer is in place.
#include "tools/content/Content.h"

namespace content {

bool GenerateSoundEvents(const std::string& outputFolder) {
    (void)outputFolder;
    return true;
}

} // namespace content

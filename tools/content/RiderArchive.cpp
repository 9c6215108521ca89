// Writes the riders' archive "<PP>\characters\characters.dat".
#include "tools/content/Content.h"
#include "tools/content/RiderContent.h"

namespace content {

bool GenerateRiders(const std::string& outputFolder) {
    std::vector<uint8_t> archive;
    // A failed build skips the write, so a half-built archive does not reach the disk and the
    // result is false.
    return BuildCharacterArchive(archive) &&
           WriteBinaryFile(outputFolder + "/" + kProjectFolder + "/characters/characters.dat", archive);
}

} // namespace content

// Writes the bikes' archive into the run folder.
#include "tools/content/Content.h"

namespace content {

bool GenerateBikes(const std::string& outputFolder) {
    std::vector<uint8_t> archive;
    return BuildBikeArchive(archive) &&
           WriteBinaryFile(outputFolder + "/" + kProjectFolder + "/bikes/bikes.dat", archive);
}

} // namespace content

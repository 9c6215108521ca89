// Writes the bikes' archives (the race's and the menus') and the light-sprite glows into
// the run folder.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// A round glow: full at the centre, fading to nothing at the edge, in the colour.
std::vector<uint8_t> Glow(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(size_t(size * size) * 4);
    // For size 32 the centre is 15.5, between texels, so the four middle texels reach alpha 237,
    // not 255. The size must be at least 2, since 1 makes this zero and the distance below divides
    // by it.
    const float centre = float(size - 1) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) - centre, float(y) - centre) / centre;
            // Corner texels lie at a distance of about 1.41, and the clamp stops a negative base
            // from giving NaN under the fractional power.
            const float a = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), 1.5f);
            uint8_t* p = &rgba[size_t(y * size + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = uint8_t(a * 255.0f);
        }
    }
    return rgba;
}

bool WriteLightGlows(const std::string& outputFolder) {
    constexpr int kSize = 32;
    const struct {
        const char* name;
        uint8_t r, g, b;
    } glows[] = {{"front", 255, 250, 225}, {"rear", 220, 30, 20}, {"brake", 255, 40, 30}};
    const std::string folder =
        outputFolder + "/" + kProjectFolder + "/bikes/lights/" + kTextureSetFolder + "/";
    bool ok = true;
    // The write stands before "&& ok", so one failed glow does not keep the later ones from being
    // written.
    for (const auto& glow : glows)
        ok = WriteBinaryFile(folder + glow.name + ".tga",
                             EncodeTga(kSize, kSize, 32, Glow(kSize, glow.r, glow.g, glow.b))) &&
             ok;
    return ok;
}

} // namespace

bool GenerateBikes(const std::string& outputFolder) {
    std::vector<uint8_t> archive;
    // A failed build skips its write, but the menu archive is still tried.
    const bool built = BuildBikeArchive(archive) &&
                       WriteBinaryFile(outputFolder + "/" + kProjectFolder + "/bikes/bikes.dat", archive);
    std::vector<uint8_t> menuArchive;
    const bool menuBuilt =
        BuildMenuBikeArchive(menuArchive) &&
        WriteBinaryFile(outputFolder + "/" + kProjectFolder + "/bikes/menubikes.dat", menuArchive);
    // The glows come first in this expression so that they are written even when an archive
    // failed.
    return WriteLightGlows(outputFolder) && built && menuBuilt;
}

} // namespace content

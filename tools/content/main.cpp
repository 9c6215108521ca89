// vostek-content <run folder> [<data folder>]: writes the generated content of the
// game, and with the source data folder the archives of its settings files. The build runs
// it once per build tree; it rewrites everything on each run, the same bytes every time,
// and prints how long it took.
#include "tools/content/Content.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: vostek-content <run folder> [<data folder>]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string folder = argv[1];
    bool ok = content::GenerateSounds(folder);
    ok = content::GenerateSoundEvents(folder) && ok;
    ok = content::GenerateModels(folder) && ok;
    ok = content::GenerateTrack(folder) && ok;
    ok = content::GenerateFlatLevel(folder) && ok;
    ok = content::GenerateBikes(folder) && ok;
    ok = content::GenerateRiders(folder) && ok;
    ok = content::GenerateFonts(folder) && ok;
    ok = content::GenerateIcons(folder) && ok;
    ok = content::GenerateRainTextures(folder) && ok;
    ok = content::GenerateLightningTexture(folder) && ok;
    ok = content::GenerateParticles(folder) && ok;
    ok = content::GenerateShowroomCamera(folder) && ok;
    ok = content::GenerateMenuContent(folder) && ok;
    ok = content::GenerateAdContent(folder) && ok;
    ok = content::GenerateVideos(folder) && ok;
    if (argc == 3) {
        ok = content::GenerateArchives(folder, argv[2]) && ok;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("vostek-content: %s in %.1f s\n", ok ? "wrote the content" : "failed", took.count());
    return ok ? 0 : 1;
}

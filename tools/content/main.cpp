// vostek-content <run folder> [<data folder>]: writes the generated content of the
// game, and with the source data folder the archives of its settings files. The build runs
// it once per build tree; it rewrites everything on each run.
#include "tools/content/Content.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: vostek-content <run folder> [<data folder>]\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = content::GenerateSounds(folder);
    ok = content::GenerateSoundEvents(folder) && ok;
    ok = content::GenerateModels(folder) && ok;
    ok = content::GenerateTrack(folder) && ok;
    ok = content::GenerateFlatLevel(folder) && ok;
    ok = content::GenerateBikes(folder) && ok;
    ok = content::GenerateRiders(folder) && ok;
    ok = content::GenerateFonts(folder) && ok;
    ok = content::GenerateRainTextures(folder) && ok;
    ok = content::GenerateLightningTexture(folder) && ok;
    ok = content::GenerateParticles(folder) && ok;
    ok = content::GenerateShowroomCamera(folder) && ok;
    if (argc == 3) {
        ok = content::GenerateArchives(folder, argv[2]) && ok;
    }
    return ok ? 0 : 1;
}

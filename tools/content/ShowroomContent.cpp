// The showroom's camera path: "bikeCAM.dff", one frame at the showroom's origin with a
// tiny marker, and "bikeCAM.anm", the path its one node plays: half an orbit round the
// bike on its stand, from its left side round the front to its right, always looking
// at the bike's middle.
#include "kit/gfx/animation.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <cmath>

namespace content {

namespace {

namespace gfx = kit::gfx;

constexpr int kPathKeys = 6;
constexpr float kPathSeconds = 6.0f;
constexpr float kOrbitRadius = 3.0f;
constexpr float kOrbitHeight = 1.2f;
constexpr gfx::V3 kLookAt{0.0f, 0.5f, 0.0f};
constexpr float kMarkerSize = 0.02f;
constexpr gfx::Rgba kMarkerColour{255, 200, 0, 255};

// The camera at `eye` looking at the bike, y up.
gfx::KeyFrame LookingKey(float time, gfx::V3 eye) {
    gfx::Matrix m;
    m.at = gfx::Normalize(kLookAt - eye);
    m.right = gfx::Normalize(gfx::Cross({0, 1, 0}, m.at));
    m.up = gfx::Cross(m.at, m.right);
    return {-1, time, gfx::QuatFromMatrix(m), eye};
}

gfx::Animation* MakeShowroomPath() {
    std::vector<std::vector<gfx::KeyFrame>> node(1);
    for (int k = 0; k < kPathKeys; ++k) {
        const float share = float(k) / float(kPathKeys - 1);
        const float angle = float(M_PI) * (share - 0.5f);
        const gfx::V3 eye{kOrbitRadius * std::sin(angle), kOrbitHeight, kOrbitRadius * std::cos(angle)};
        node[0].push_back(LookingKey(kPathSeconds * share, eye));
    }
    return gfx::AnimationCreateFromNodeKeys(0, node);
}

} // namespace

bool GenerateShowroomCamera(const std::string& outputFolder) {
    const std::string folder = outputFolder + "/" + kCommonFolder + "/Menu/Objects/Showroom/";
    std::vector<uint8_t> bytes;
    gfx::Clump* marker = MakeCylinderClump(kMarkerSize, kMarkerSize, 6, kMarkerColour);
    bool ok = marker && gfx::ClumpWrite(marker, bytes) && WriteBinaryFile(folder + "bikeCAM.dff", bytes);
    gfx::ClumpDestroy(marker);
    gfx::Animation* path = MakeShowroomPath();
    bytes.clear();
    ok = path && gfx::AnimationWrite(path, bytes) && WriteBinaryFile(folder + "bikeCAM.anm", bytes) && ok;
    gfx::AnimationDestroy(path);
    return ok;
}

} // namespace content

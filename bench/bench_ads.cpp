// The ad billboards' cost each frame: 20 boards of the items archive (the small and the
// tall model in turn, spread along a straight) updated in a two-player game, each
// taking one impression sample per player's camera. The client sends nothing here (no
// server is named; bench_adclient times ADS_UpdateTarget); the target is under 20 us a
// frame for the 20 boards. Run from the release run folder (`make bench`).
#include "ads/BannerAdElement.h"
#include "ads/BannerAdManager.h"
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "kit/gfx/camera.h"
#include "render/Camera.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kBoards = 20;
constexpr float kBoardSpacing = 12.0f;
constexpr int kFrames = 2000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kItemsArchive = "<PP>\\items\\items.dat";
constexpr const char* kAds[] = {"TalvernTyres", "BrisanOil", "KolvoCola"};
const float kHalves[2][4] = {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}};

std::string BoardSettings(int i) {
    const std::string model = i % 2 ? "billboard_tall" : "billboard_simple";
    const float x = float(i / 2) * kBoardSpacing, z = i % 2 ? -8.0f : 8.0f;
    return "class type: \"class BannerAdElement\"\n[BannerAdElement] \"board\"\n{\n[ClumpElement] \"board\"\n{\n"
           "[GameElement] \"board\"\n{\n}\n[Clump] \"clump\"\n{\n\"geometry\" \"<PP>\\items\\objects\\" +
           model + ".dff\"\n\"textures\" \"<PP>\\items\\<TP>\"\n\"Position\" " + std::to_string(x) + " 0 " +
           std::to_string(z) + "\n\"Orientation\" 0.707107 0 -0.707107 0\n}\n}\n\"Banner name\" \"" +
           kAds[i % 3] + "\"\n}\n";
}

// The board read from its settings block, as a level reads it.
void ReadBoard(const std::string& text, ads::BannerAdElement& board) {
    MemFile file;
    char* block = new char[text.size() + 1];
    std::copy(text.begin(), text.end(), block);
    file.SetBuffer(block, static_cast<int>(text.size()), true);
    AsciiSerializer reader(&file, false, "bench.txt");
    reader.SerializeObject("board", &board);
}

// A player's camera on the straight, a few metres up, looking down it (+x).
void PlaceCamera(Camera& camera, float behind) {
    kit::gfx::Matrix* m = kit::gfx::FrameGetMatrix(camera.GetFrame());
    m->at = {1, 0, 0};
    m->up = {0, 1, 0};
    m->right = kit::gfx::Cross(m->up, m->at);
    m->pos = {behind, 2.5f, 0};
    kit::gfx::FrameUpdateObjects(camera.GetFrame());
}

} // namespace

int main() {
    if (!bench::StartNullGraphics()) {
        std::fprintf(stderr, "bench_ads: the graphics did not start\n");
        return 1;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->CreateCamera();
    bench::SetModelPaths();
    RwInstallFileSystem();
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile(kItemsArchive, true);
    TextureManager::Instance()->Init();

    std::unique_ptr<SubCamera> halves[2];
    PlayerInfo* info = PlayerInfo::Instance();
    for (int p = 0; p < 2; ++p) {
        halves[p] = std::make_unique<SubCamera>();
        halves[p]->Create(graphics->GetPrimaryCamera(), kHalves[p], false);
        PlaceCamera(*halves[p], -20.0f - 15.0f * float(p));
    }
    info->player1Camera = halves[0].get();
    info->player2Camera = halves[1].get();
    GameParameters::Instance()->player_count = 2;

    std::vector<std::unique_ptr<ads::BannerAdElement>> boards;
    for (int i = 0; i < kBoards; ++i) {
        boards.push_back(std::make_unique<ads::BannerAdElement>());
        ReadBoard(BoardSettings(i), *boards.back());
    }
    int surfaces = 0;
    for (const auto& board : boards)
        surfaces += board->GetSurfaceAtomic() ? 1 : 0;

    std::vector<double> frames;
    frames.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        const Steady::time_point start = Steady::now();
        for (const auto& board : boards)
            board->Update(kFrame);
        frames.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
    }
    bench::PrintFigures(bench::Text("%d ad boards' updates, 2 cameras", kBoards), "us", frames,
                        {0, 0, 2, true, true},
                        bench::Text(" (%d surfaces; target: under 20 us)", surfaces));

    boards.clear();
    ads::BannerAdManager::Instance()->ExitLevel();
    info->player1Camera = info->player2Camera = nullptr;
    for (auto& half : halves)
        half.reset();
    TextureManager::Instance()->Clear();
    files->RemoveDataFile(kItemsArchive);
    graphics->DestroyCamera();
    bench::StopNullGraphics();
    return surfaces == kBoards ? 0 : 1;
}

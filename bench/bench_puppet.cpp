// Six riders' puppets at the near level: each frame every puppet chooses its base
// animation, advances it and its tuck delta, and poses its model; the steering swaps
// between straight and a lean every half second, so a cross-fade runs much of the time.
// Prints the mean and 95th percentile microseconds per frame for the six Updates (the
// target is below 150 us). Run from the run folder (the rider model and clips from
// data/pc/characters/characters.dat).
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/engine.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/ClumpLOD.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "tools/content/RiderContent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPuppets = 6;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 1200;
constexpr int kSwapFrames = 30;   // half a second
constexpr float kSpeed = 80.0f;   // km/h
constexpr float kLean = 0.5f;     // the steering of a lean
constexpr float kTarget = 150.0f; // us per frame

// A rider's inputs held where the bench puts them.
class HeldController : public BikeController {
public:
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override { return true; }
    bool Detach() override { return true; }
};

void ReadSlotTable() {
    std::string text = content::RiderAnimsText();
    for (int line = 0; line < 2; ++line)
        text.erase(0, text.find('\n') + 1);
    MemFile file;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&file, false, "anims.txt");
    reader.SerializeObject("Game Animations", CharacterAnims::Instance());
}

} // namespace

int main() {
    bench::SetModelPaths();
    RwInstallFileSystem();
    if (!bench::StartNullGraphics()) {
        std::fprintf(stderr, "bench_puppet: no graphics engine\n");
        return 1;
    }
    MessageServer::Instance()->Init();
    TextureManager::Instance()->Init();
    FileSystem::Instance()->AddDataFile("<PP>\\characters\\characters.dat", false);
    ReadSlotTable();
    {
        std::vector<std::unique_ptr<Bike>> bikes;
        std::vector<std::unique_ptr<Character>> riders;
        for (int id = 0; id < kPuppets; ++id) {
            bikes.push_back(std::make_unique<Bike>());
            bikes.back()->speed = kSpeed;
            riders.push_back(std::make_unique<Character>());
            Character& rider = *riders.back();
            rider.id = id;
            rider.CreatePuppet(id);
            rider.SetController(new HeldController);
            rider.SetBike(bikes.back().get());
            rider.GetController()->driveModifier = 1.0f; // tucked in
            rider.GetPuppet()->SetPosition(Vector3(float(id), 0.0f, 0.0f));
        }
        if (!CharacterPuppet::IsModelLoaded()) {
            std::fprintf(stderr, "bench_puppet: no rider model (run from the run folder)\n");
            return 1;
        }
        std::vector<double> us;
        int fading = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const bool lean = (frame / kSwapFrames) % 2 == 1;
            for (auto& rider : riders) {
                rider->GetController()->steering = lean ? kLean : 0.0f;
                rider->GetBike()->driverInput.steering = lean ? kLean : 0.0f;
            }
            const auto start = std::chrono::steady_clock::now();
            for (auto& rider : riders)
                rider->GetPuppet()->Update(kFrame);
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            ClumpLOD* model = riders.front()->GetPuppet()->GetModel();
            auto* shown = dynamic_cast<AnimatedClump*>(model->GetLevel(model->GetActiveLevel()));
            fading += shown && shown->IsCrossFading();
        }
        bench::PrintFigures("six puppets' Update at level 0 with the tuck delta", "us per frame", us, {},
                            bench::Text(" (target below %.0f us); cross-fading in %d of %d frames",
                                        double(kTarget), fading, kFrames));
        for (auto& rider : riders)
            rider->ReleaseAll();
        riders.clear();
    }
    TextureManager::Instance()->Clear();
    MessageServer::Instance()->Shutdown();
    bench::StopNullGraphics();
    return 0;
}

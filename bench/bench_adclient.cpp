// The ad client's cost on the main thread: how long one ADS_NetUpdate takes while a 4 MiB
// picture trickles in from the loopback ad server (one update a 16 ms frame; the target is
// under 1 ms), and what 1000 ADS_UpdateTarget calls cost (a frame's impressions of many
// billboards and cameras; the target is under 50 us), and the ad manager's frame while 8
// ads download (the target is under 200 us).
#include "ads/BannerAdManager.h"
#include "ads/BannerServerHandler.h"
#include "bench/FigurePrinter.h"
#include "kit/adclient/adclient.h"
#include "tools/adserver/AdServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace kit::adclient;
using Steady = std::chrono::steady_clock;

// The size in bytes is 1024 x 1023 x 4 + 54 = 4190262; one more row would make it 4194358, past
// the 4194304 of the cap.
constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 1023; // 32 bits a pixel: just under the 4 MiB cap
constexpr int kTrickleBytesPerSecond = 2 * 1024 * 1024;
constexpr auto kFrame = std::chrono::milliseconds(16);
// Ends each waiting loop when a status never settles: with 16 ms sleeps that takes 32 s or more,
// while the full picture at 2 MiB a second needs about 2 s, some 125 frames.
constexpr int kMaxFrames = 2000;
constexpr int kUpdateCalls = 1000;
constexpr int kUpdateRounds = 200;

double MicrosecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::micro>(Steady::now() - start).count();
}

// Writes the value low byte first, as a BMP header wants it on any machine: 54 becomes 36 00 00 00
// in hex. It overwrites bytes in place, so the string must already reach at + 4.
void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i) & 0xff);
}

constexpr int kManagerAds = 8;
constexpr int kManagerPictureSide = 256;
constexpr int kManagerTrickleBytesPerSecond = 512 * 1024;
// The manager's media are numbered 11 to 18, clear of the 7 that main puts in the same folder and
// on the same server.
constexpr int kManagerFirstCrex = 11;

// An uncompressed BMP: a 54-byte header, then one filler value for the pixels. At 32 bits a pixel
// the rows need no padding, so the size is exactly 54 + width x height x 4.
std::string Picture(int width = kPictureWidth, int height = kPictureHeight) {
    std::string bytes(54 + size_t(width) * size_t(height) * 4, '\x40');
    // Clears the whole header first, so that the fields not set below are zero and not filler.
    bytes.replace(0, 54, 54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, uint32_t(width));
    Put32(bytes, 22, uint32_t(height));
    bytes[26] = 1;
    bytes[28] = 32;
    Put32(bytes, 30, 0);
    return bytes;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The blob is static because the returned struct holds only a pointer to it. Its first four bytes
// carry its own length.
AdClientStartup Startup() {
    static std::array<uint8_t, kKeyBlobBytes> blob{};
    const uint32_t length = kKeyBlobBytes;
    std::memcpy(blob.data(), &length, sizeof length);
    AdClientStartup startup;
    startup.productId = "vostek_bench";
    startup.keyBlob = blob.data();
    startup.flags = 4;
    return startup;
}

// Starting from failed means that a call which leaves the status alone reads as failed, not
// pending, and so ends the loops that wait on it.
int StatusOf(uint32_t handle) {
    int status = kStatusFailed;
    ADS_GetStatus(handle, status);
    return status;
}

// The ad manager's Update each frame while kManagerAds ads of one zone trickle in; the
// files go into the bench's folder. False when they did not all arrive.
bool ManagerFigures(adserver::ServerThread& server, const std::string& folder) {
    const std::string picture = Picture(kManagerPictureSide, kManagerPictureSide);
    std::string zone = "vostek-ads 1\n";
    adserver::RouteScript trickle;
    trickle.trickleBytesPerSecond = kManagerTrickleBytesPerSecond;
    for (int i = 0; i < kManagerAds; ++i) {
        const int crex = kManagerFirstCrex + i;
        // The first line reads "ad Ad0 11 4 pic0 262198": the last number is the picture's true
        // size, 256 x 256 x 4 + 54.
        zone += "ad Ad" + std::to_string(i) + " " + std::to_string(crex) + " 4 pic" + std::to_string(i) + " " +
                std::to_string(picture.size()) + "\n";
        Write(folder + "/media/" + std::to_string(crex) + ".bmp", picture);
        server.Get().SetScript("/v1/media/" + std::to_string(crex), trickle);
    }
    Write(folder + "/zones/Level2.txt", zone);
    // Files written by relative path now land in the bench's folder and go when main removes it.
    // The folder's path is absolute, so that removal still works from here.
    if (chdir(folder.c_str()) != 0)
        return false;
    ads::BannerAdManager* manager = ads::BannerAdManager::Instance();
    ClientSettings settings;
    settings.backend = Backend::kHttp;
    settings.serverAddress = server.Address();
    manager->SetClientSettings(settings);
    if (!manager->Initialize())
        return false;
    std::vector<ads::BannerServerObject*> objects;
    // The names must match those in the zone text, Ad0 to Ad7. The pointers are kept to poll each
    // object's ready flag.
    for (int i = 0; i < kManagerAds; ++i)
        objects.push_back(ads::BannerServerHandler::Instance()->AddAdObject("Ad" + std::to_string(i)));
    manager->InitLevel(2);
    auto allReady = [&] {
        return std::all_of(objects.begin(), objects.end(), [](const ads::BannerServerObject* o) { return o->ready; });
    };
    std::vector<double> updates;
    // Only Update is timed; the sleep and the ready checks stay outside the sample. If the level
    // is not ready after InitLevel, no sample is taken.
    for (int frame = 0; frame < kMaxFrames && manager->IsLevelReady() && !allReady(); ++frame) {
        const Steady::time_point start = Steady::now();
        manager->Update(0.016f);
        updates.push_back(MicrosecondsSince(start));
        std::this_thread::sleep_for(kFrame);
    }
    // Read before ExitLevel and Terminate, while the level's objects are still up.
    const bool arrived = allReady();
    bench::PrintFigures(bench::Text("BannerAdManager::Update, %d ads downloading", kManagerAds), "us", updates,
                        {0, 0, 1, true, true},
                        bench::Text(" (%zu frames; target: under 200 us)", updates.size()));
    manager->ExitLevel();
    manager->Terminate();
    return arrived;
}

} // namespace

int main() {
    char name[] = "/tmp/vostek-bench-ads-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, hence the writable array.
    if (!mkdtemp(name))
        return 1;
    const std::string folder = name;
    std::filesystem::create_directories(folder + "/zones");
    std::filesystem::create_directories(folder + "/media");
    const std::string picture = Picture();
    Write(folder + "/zones/Level1.txt",
          "vostek-ads 1\nad Banner1 7 4 big " + std::to_string(picture.size()) + "\n");
    Write(folder + "/media/7.bmp", picture);
    SetLogHook([](const char*) {});
    int failed = 0;
    Failure failure = Failure::kNone;
    {
        // The server lives in this block so that it is gone before its folder is removed.
        adserver::ServerThread server(folder);
        adserver::RouteScript trickle;
        trickle.trickleBytesPerSecond = kTrickleBytesPerSecond;
        server.Get().SetScript("/v1/media/7", trickle);
        ClientSettings settings;
        settings.backend = Backend::kHttp;
        settings.serverAddress = server.Address();
        Configure(settings);
        uint32_t zone = 0, target = 0, media = 0;
        // The order matters: the client starts only if the server runs, and the zone is asked for
        // only once the client has started.
        if (!server.Running() || ADS_Initialize(Startup()) != kResultOk ||
            ADS_GetZoneHeaders("Level1", zone) != kResultOk) {
            std::fprintf(stderr, "bench_adclient: the client did not start\n");
            return 1;
        }
        // The zone's download advances through ADS_NetUpdate; this stage is not timed.
        for (int frame = 0; frame < kMaxFrames && StatusOf(zone) == kStatusPending; ++frame) {
            ADS_NetUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADS_GetTargetHandle("Banner1", target);
        ADS_GetTargetMedia(target, media);
        // The media handle is ready once before its data is asked for; the loop below counts on
        // the request turning it to pending.
        if (StatusOf(media) != kStatusReady || ADS_RequestMediaData(media) != kResultOk) {
            std::fprintf(stderr, "bench_adclient: no media to download\n");
            return 1;
        }
        std::vector<double> updates;
        for (int frame = 0; frame < kMaxFrames && StatusOf(media) == kStatusPending; ++frame) {
            const Steady::time_point start = Steady::now();
            ADS_NetUpdate();
            updates.push_back(MicrosecondsSince(start));
            std::this_thread::sleep_for(kFrame);
        }
        const uint8_t* data = nullptr;
        size_t size = 0;
        // Arrival is judged by the byte count; the contents are not compared.
        failed = ADS_GetAdvertData(media, data, size) != kResultOk || size != picture.size();
        // Taken before ADS_Close, while the handle still belongs to a running client, for the
        // message at the end.
        failure = FailureOf(media);
        bench::PrintFigures(bench::Text("ADS_NetUpdate, %zu-byte trickled download", picture.size()), "us",
                            updates, {0, 0, 1, true, true},
                            bench::Text(" (%zu frames; target: longest under 1000 us)", updates.size()));

        std::vector<double> calls;
        for (int round = 0; round < kUpdateRounds; ++round) {
            const Steady::time_point start = Steady::now();
            for (int i = 0; i < kUpdateCalls; ++i) {
                // The first field alternates between 0 and 1 and the fourth runs from 0 to 255, so
                // successive records differ.
                const ImpressionRecord record{i & 1, 640, 480, i & 255, 0.5f};
                ADS_UpdateTarget(target, media, record);
            }
            // One sample covers all 1000 calls, so the 50 us target allows 50 ns a call.
            calls.push_back(MicrosecondsSince(start));
        }
        bench::PrintFigures("1000 ADS_UpdateTarget calls", "us", calls, {0, 0, 1, true, true},
                            " (target: under 50 us)");
        // The first client is closed before the manager is given its own settings and initialized
        // against the same server.
        ADS_Close();
        if (!ManagerFigures(server, folder)) {
            std::fprintf(stderr, "bench_adclient: the manager's downloads did not all arrive\n");
            failed = 1;
        }
    }
    std::filesystem::remove_all(folder);
    if (failed)
        std::fprintf(stderr, "bench_adclient: the download did not arrive whole (%s)\n",
                     FailureName(failure));
    return failed;
}

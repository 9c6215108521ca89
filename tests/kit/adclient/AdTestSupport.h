#pragma once
// Shared by the ad client's tests: the start-up record, pictures of a given header, the
// client's log lines, a fake clock, and a loopback server serving the test's folder.
#include "kit/adclient/adclient.h"
#include "tests/support/TestSupport.h"
#include "tools/adserver/AdServer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace adtest {

using namespace kit::adclient;

constexpr const char* kProductId = "vostek_test";

// A key blob of the form the start-up record needs: its first word is its length.
inline const uint8_t* KeyBlob() {
    static const std::array<uint8_t, kKeyBlobBytes> blob = [] {
        std::array<uint8_t, kKeyBlobBytes> bytes{};
        const uint32_t length = kKeyBlobBytes;
        std::memcpy(bytes.data(), &length, sizeof length);
        for (size_t i = sizeof length; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 37);
        return bytes;
    }();
    return blob.data();
}

inline AdClientStartup Startup() {
    AdClientStartup startup;
    startup.productId = kProductId;
    startup.keyBlob = KeyBlob();
    startup.flags = 4;
    return startup;
}

// The client's log lines since the last ClearLog.
inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void RecordLog(const char* line) { LogLines().push_back(line); }
inline std::string JoinedLog() {
    std::string text;
    for (const std::string& line : LogLines())
        text += line + "\n";
    return text;
}

// A clock that moves only when told, or by `step` at every reading.
struct FakeClock {
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static int64_t& Step() {
        static int64_t step = 0;
        return step;
    }
    static int64_t Read() {
        const int64_t now = Now();
        Now() += Step();
        return now;
    }
};

inline void Put16(std::string& bytes, size_t at, uint32_t value) {
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8 & 0xff);
}
inline void Put32(std::string& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xffff);
    Put16(bytes, at + 2, value >> 16);
}

// An uncompressed BMP of the given header; its pixels as the header says.
inline std::string Bmp(int width, int height, int bits = 24, uint32_t compression = 0) {
    const size_t row = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    const int rows = height < 0 ? -height : height;
    const size_t pixels = width > 0 && width <= 1024 && rows > 0 && rows <= 1024 ? row * size_t(rows) : 16;
    std::string bytes(54 + pixels, '\x55');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, uint32_t(width));
    Put32(bytes, 22, uint32_t(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, uint32_t(bits));
    Put32(bytes, 30, compression);
    return bytes;
}

inline std::string Tga(int width, int height, int imageType = 2, int bits = 32, int colourMap = 0) {
    const size_t pixels = size_t(width) * size_t(height) * size_t(bits / 8);
    std::string bytes(18 + (pixels < 1u << 22 ? pixels : 16), '\x33');
    bytes.replace(0, 18, 18, '\0');
    bytes[1] = char(colourMap);
    bytes[2] = char(imageType);
    if (colourMap)
        Put16(bytes, 5, 16);
    Put16(bytes, 12, uint32_t(width));
    Put16(bytes, 14, uint32_t(height));
    bytes[16] = char(bits);
    return bytes;
}

// A loopback server over the test's folder "ads/", the client configured for it with the
// given limits (on the fake clock) and started; closed and stopped at the end.
class ServedClient : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::TestFolder() + "/ads";
        std::filesystem::create_directories(folder + "/zones");
        std::filesystem::create_directories(folder + "/media");
        LogLines().clear();
        SetLogHook(RecordLog);
        FakeClock::Now() = 1000000;
        FakeClock::Step() = 0;
        server = std::make_unique<adserver::ServerThread>(folder);
        ASSERT_TRUE(server->Running());
    }
    void TearDown() override {
        ADS_Close();
        server.reset();
        SetLogHook(nullptr);
        Configure({});
    }

    // Starts the client with `limits` (the defaults unless a test lowers them).
    void StartClient(const Limits& limits = {}) {
        ClientSettings settings;
        settings.backend = Backend::kHttp;
        settings.serverAddress = server->Address();
        settings.limits = limits;
        settings.clock = &FakeClock::Read;
        Configure(settings);
        ASSERT_EQ(ADS_Initialize(Startup()), kResultOk) << JoinedLog();
    }

    void WriteZone(const std::string& zone, const std::string& text) {
        testsupport::WriteFile(folder + "/zones/" + zone + ".txt", text);
    }
    void WriteMedia(const std::string& file, const std::string& bytes) {
        testsupport::WriteFile(folder + "/media/" + file, bytes);
    }

    // Network updates until the handle's status is no longer pending; a guard of 20 s
    // against a hang, no measure of time.
    static int WaitFor(uint32_t handle) {
        int status = kStatusPending;
        for (int round = 0; round < 20000 && status == kStatusPending; ++round) {
            ADS_NetUpdate();
            if (ADS_GetStatus(handle, status) != kResultOk)
                return 0;
            if (status == kStatusPending)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return status;
    }

    // A zone requested and waited for.
    static int ZoneStatus(const char* zone, uint32_t& handle) {
        EXPECT_EQ(ADS_GetZoneHeaders(zone, handle), kResultOk);
        return WaitFor(handle);
    }

    std::string folder;
    std::unique_ptr<adserver::ServerThread> server;
};

} // namespace adtest

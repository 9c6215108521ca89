#pragma once
// kit::adclient: the ad-service client the game's ad manager, ad objects and billboards
// talk to. The game calls the ADS_ operations below on the main thread, in this order:
// start (ADS_Initialize); per level the zone (ADS_GetZoneHeaders, then ADS_GetStatus with
// ADS_NetUpdate until ready); per ad its target, the target's media, the media's data;
// impressions (ADS_UpdateTarget) per camera per frame while a target exists; close
// (ADS_Close) at exit.
//
// Configure comes first and chooses the backend:
// - null (the default): ADS_Initialize fails and nothing else ever answers 0; with no
//   server named the game sends nothing anywhere;
// - fake: scripted answers that record every call (kit/adclient/fake.h), for the tests of
//   the ad manager, the ad objects and the billboards;
// - HTTP: our protocol over libcurl's multi interface to the configured server. Nothing
//   of the network costs a frame: the transfers run on the client's one network thread,
//   and ADS_NetUpdate only takes what they finished and judges it, never waiting, so a
//   status changes only inside ADS_NetUpdate, on the caller's thread. Every transfer is
//   bounded in time and size (the limits of ClientSettings). The server is not trusted:
//   what it sends is checked (kit/adclient/checks.h) before a status turns ready, and a
//   transfer that stalls, overruns or breaks a check turns failed.
//
// Results are kResultOk (0) or an error; handles are 32-bit from one counter, 0 meaning
// none; statuses are ready, pending or failed. The data of ADS_GetAdvertData and the text
// of ADS_GetMediaName stay valid until the next zone request or the close.
//
// Log lines go to the log hook (stderr until the game installs its log). They name zones,
// ads, handles, HTTP statuses and byte counts, never a body, a header, the product id or
// the key blob, and a name sent by the server only once it has passed its check.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kit::adclient {

constexpr int kResultOk = 0;
constexpr int kResultFailed = 1;        // not started, bad argument, request refused
constexpr int kResultUnknownHandle = 3; // ADS_UpdateTarget's answer for a handle it never gave

constexpr int kStatusReady = 1; // ADS_STATUS_OBJECT_READY
constexpr int kStatusPending = 2;
constexpr int kStatusFailed = 3;

constexpr int kMediaBmp = 4;
constexpr int kMediaTga = 5;

constexpr size_t kKeyBlobBytes = 152;

// The start-up record: the product id text, the key blob (kKeyBlobBytes, checked for its
// presence and never sent), the flags and two reserved words.
struct AdClientStartup {
    const char* productId = nullptr;
    const uint8_t* keyBlob = nullptr;
    uint32_t flags = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
};

// One impression sample of one camera in one frame.
struct ImpressionRecord {
    int32_t inView = 0; // 0 or 1
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t size = 0; // pixels on the screen's diagonal; 0 when not in view
    float angle = 0.0f;
};

enum class Backend { kNull, kFake, kHttp };

// The limits of the HTTP backend; tests lower them.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kZoneTimeoutMs = 5000;
constexpr int kMediaTimeoutMs = 10000;
constexpr int kImpressionTimeoutMs = 5000;
constexpr int kLowSpeedBytesPerSecond = 512; // slower than this ...
constexpr int kLowSpeedSeconds = 3;          // ... for this long aborts a transfer
constexpr size_t kZoneMaxBytes = 64 * 1024;
constexpr int kZoneMaxAds = 256;
constexpr size_t kMediaMaxBytes = 4 * 1024 * 1024;
constexpr int kMediaMaxSide = 1024;
constexpr int kImpressionPeriodMs = 10000; // one report of the counters at most this often
constexpr int kCloseBoundMs = 200;         // the close's last report waits no longer
constexpr size_t kAddressMaxChars = 256;

struct Limits {
    int connectTimeoutMs = kConnectTimeoutMs;
    int zoneTimeoutMs = kZoneTimeoutMs;
    int mediaTimeoutMs = kMediaTimeoutMs;
    int impressionTimeoutMs = kImpressionTimeoutMs;
    int lowSpeedBytesPerSecond = kLowSpeedBytesPerSecond;
    int lowSpeedSeconds = kLowSpeedSeconds;
    size_t zoneMaxBytes = kZoneMaxBytes;
    int zoneMaxAds = kZoneMaxAds;
    size_t mediaMaxBytes = kMediaMaxBytes;
    int impressionPeriodMs = kImpressionPeriodMs;
    int closeBoundMs = kCloseBoundMs;
};

// Milliseconds of a steady clock; the impression period and the close's bound read it.
using Clock = int64_t (*)();

struct ClientSettings {
    Backend backend = Backend::kNull;
    std::string serverAddress; // http:// to a loopback host, or https://
    Limits limits;
    Clock clock = nullptr; // null: the system's steady clock
};

// Takes effect at the next ADS_Initialize; a started client keeps its settings.
void Configure(const ClientSettings& settings);

// Why a handle's status turned failed (for logs and tests).
enum class Failure {
    kNone,
    kUnknownHandle,
    kRefused,     // the connection was refused or could not be made
    kTimedOut,    // past the transfer's time limit or below the speed limit
    kTransport,   // any other transfer error: cut short, not HTTP
    kHttpStatus,  // an answer other than 200
    kContentType, // not the expected content type
    kTooLarge,    // past its byte cap
    kBadZone,     // the zone's text broke a rule
    kBadMedia,    // the picture's header broke a rule or its type
    kAbsent,      // the ad is not in the ready zone
    kZoneFailed,  // the ad's zone failed
    kClosed       // the client closed while it was in flight
};
const char* FailureName(Failure failure);
Failure FailureOf(uint32_t handle);

// Where the client's log lines go (stderr when null).
using LogHook = void (*)(const char* line);
void SetLogHook(LogHook hook);

} // namespace kit::adclient

int ADS_Initialize(const kit::adclient::AdClientStartup& startup);
// Aborts every transfer, makes one last bounded report of the impressions and frees
// everything; a second call does nothing.
int ADS_Close();
int ADS_NetUpdate();
// Starts the zone's request; drops the previous zone with its targets, media and data.
int ADS_GetZoneHeaders(const char* zone, uint32_t& zoneHandle);
int ADS_GetStatus(uint32_t handle, int& status);
int ADS_GetTargetHandle(const char* adName, uint32_t& targetHandle);
int ADS_GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle);
int ADS_RequestMediaData(uint32_t mediaHandle);
int ADS_GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size);
// The media's name (a file's base name) and type; "" and 0 for a handle without them.
const char* ADS_GetMediaName(uint32_t mediaHandle);
int ADS_GetMediaType(uint32_t mediaHandle);
int ADS_UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle,
                     const kit::adclient::ImpressionRecord& record);

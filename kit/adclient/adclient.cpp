// The ADS_ operations: each hands its call to the backend chosen at ADS_Initialize. Until
// a start succeeds (and after the close) the null backend answers: every operation fails
// and nothing is sent.
#include "kit/adclient/adclient.h"
#include "kit/adclient/detail/backend.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kit::adclient {

namespace {

// Answers while no backend is started, so the operations need no null test of their own. The out
// parameters are written although the calls fail: a caller that ignores the result still reads
// handle 0, no data, or a failed status instead of one that stays pending.
class NullBackend final : public detail::ClientBackend {
public:
    int Initialize(const AdClientStartup&) override { return kResultFailed; }
    int Close() override { return kResultOk; }
    int NetUpdate() override { return kResultFailed; }
    int GetZoneHeaders(const char*, uint32_t& zoneHandle) override {
        zoneHandle = 0;
        return kResultFailed;
    }
    int GetStatus(uint32_t, int& status) override {
        status = kStatusFailed;
        return kResultFailed;
    }
    int GetTargetHandle(const char*, uint32_t& targetHandle) override {
        targetHandle = 0;
        return kResultFailed;
    }
    int GetTargetMedia(uint32_t, uint32_t& mediaHandle) override {
        mediaHandle = 0;
        return kResultFailed;
    }
    int RequestMediaData(uint32_t) override { return kResultFailed; }
    int GetAdvertData(uint32_t, const uint8_t*& data, size_t& size) override {
        data = nullptr;
        size = 0;
        return kResultFailed;
    }
    const char* GetMediaName(uint32_t) override { return ""; }
    int GetMediaType(uint32_t) override { return 0; }
    // No handle was ever given out here, so each one is unknown; this is the one call with that
    // code instead of kResultFailed.
    int UpdateTarget(uint32_t, uint32_t, const ImpressionRecord&) override { return kResultUnknownHandle; }
};

NullBackend nullBackend;
ClientSettings configured;
// Set only by a successful ADS_Initialize and emptied by ADS_Close; null means that the null
// backend answers.
std::unique_ptr<detail::ClientBackend> started;
LogHook logHook = nullptr;
// Not reset at the close, so a new session does not repeat the handles of the last one until the
// counter wraps.
uint32_t lastHandle = 0;

// Looked up at every call and not to be kept: ADS_Close destroys the started backend.
detail::ClientBackend& Current() {
    if (started)
        return *started;
    return nullBackend;
}

constexpr size_t kLogLineChars = 512;

} // namespace

void Configure(const ClientSettings& settings) { configured = settings; }

void SetLogHook(LogHook hook) { logHook = hook; }

const char* FailureName(Failure failure) {
    switch (failure) {
    case Failure::kNone:
        return "none";
    case Failure::kUnknownHandle:
        return "unknown handle";
    case Failure::kRefused:
        return "connection refused";
    case Failure::kTimedOut:
        return "timed out";
    case Failure::kTransport:
        return "transfer broken";
    case Failure::kHttpStatus:
        return "HTTP status";
    case Failure::kContentType:
        return "content type";
    case Failure::kTooLarge:
        return "too large";
    case Failure::kBadZone:
        return "bad zone";
    case Failure::kBadMedia:
        return "bad media";
    case Failure::kAbsent:
        return "not in the zone";
    case Failure::kZoneFailed:
        return "zone failed";
    case Failure::kClosed:
        return "closed";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new Failure lacks its name.
    return "?";
}

Failure FailureOf(uint32_t handle) { return Current().FailureOf(handle); }

namespace detail {

void Log(const char* format, ...) {
    // A longer line is cut to 511 characters plus the terminator. The buffer lives on the stack,
    // so a hook that wants to keep the line has to copy it before returning.
    char line[kLogLineChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (logHook)
        logHook(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

uint32_t NextHandle() {
    // Handle 0 means none, so the wrap steps over it: after 0xFFFFFFFF the first increment gives 0
    // and the second gives 1.
    if (++lastHandle == 0)
        ++lastHandle;
    return lastHandle;
}

int64_t NowMs(const ClientSettings& settings) {
    if (settings.clock)
        return settings.clock();
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, but its start is arbitrary: only
    // differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CheckStartup(const AdClientStartup& startup) {
    if (!startup.productId || !startup.productId[0]) {
        Log("ads: start-up without a product id");
        return false;
    }
    for (const char* c = startup.productId; *c; ++c) {
        // The index test lets 64 characters through and refuses the 65th. Spaces, control
        // characters and bytes above '~' are refused whether char is signed or not, since a
        // negative value falls under the first comparison.
        if (*c <= ' ' || *c > '~' || c - startup.productId >= 64) {
            Log("ads: start-up with a product id that is not a short printable word");
            return false;
        }
    }
    // The blob's first word is its own length.
    uint32_t length = 0;
    // Copied instead of read through a cast pointer because the blob need not be aligned for a
    // uint32_t. Only its first four bytes are read, in the machine's own byte order.
    if (startup.keyBlob)
        std::memcpy(&length, startup.keyBlob, sizeof length);
    if (!startup.keyBlob || length != kKeyBlobBytes) {
        Log("ads: start-up without its %zu-byte key blob", kKeyBlobBytes);
        return false;
    }
    return true;
}

} // namespace detail

} // namespace kit::adclient

using namespace kit::adclient;

int ADS_Initialize(const AdClientStartup& startup) {
    // A second start is refused and leaves the running backend as it is; ADS_Close has to come
    // first.
    if (started) {
        detail::Log("ads: ADS_Initialize on a started client");
        return kResultFailed;
    }
    std::unique_ptr<detail::ClientBackend> backend;
    switch (configured.backend) {
    case Backend::kNull:
        detail::Log("ads: no ad server configured; ads stay off");
        return kResultFailed;
    case Backend::kFake:
        backend = detail::MakeFakeBackend();
        break;
    case Backend::kHttp:
        backend = detail::MakeHttpBackend(configured);
        break;
    }
    // Also catches a backend value that no case above handles, which leaves the pointer empty.
    if (!backend)
        return kResultFailed;
    const int result = backend->Initialize(startup);
    // Only a backend that started is kept. A failed one is destroyed on return, so the null
    // backend goes on answering and the game may call ADS_Initialize again.
    if (result == kResultOk)
        started = std::move(backend);
    return result;
}

int ADS_Close() {
    if (!started)
        return kResultOk;
    // Close runs before the reset because its result is still needed once the backend is gone.
    const int result = started->Close();
    started.reset();
    return result;
}

int ADS_NetUpdate() { return Current().NetUpdate(); }
int ADS_GetZoneHeaders(const char* zone, uint32_t& zoneHandle) {
    return Current().GetZoneHeaders(zone, zoneHandle);
}
int ADS_GetStatus(uint32_t handle, int& status) { return Current().GetStatus(handle, status); }
int ADS_GetTargetHandle(const char* adName, uint32_t& targetHandle) {
    return Current().GetTargetHandle(adName, targetHandle);
}
int ADS_GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle) {
    return Current().GetTargetMedia(targetHandle, mediaHandle);
}
int ADS_RequestMediaData(uint32_t mediaHandle) { return Current().RequestMediaData(mediaHandle); }
int ADS_GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size) {
    return Current().GetAdvertData(mediaHandle, data, size);
}
const char* ADS_GetMediaName(uint32_t mediaHandle) { return Current().GetMediaName(mediaHandle); }
int ADS_GetMediaType(uint32_t mediaHandle) { return Current().GetMediaType(mediaHandle); }
int ADS_UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle, const ImpressionRecord& record) {
    return Current().UpdateTarget(targetHandle, mediaHandle, record);
}

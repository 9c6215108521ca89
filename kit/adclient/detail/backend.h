#pragma once
// The backends behind the ADS_ operations (adclient.cpp dispatches to the one Configure
// chose at ADS_Initialize): null, the scripted fake (fake.cpp) and HTTP (http.cpp). Each
// operation's meaning is the front door's (kit/adclient/adclient.h).
#include "kit/adclient/adclient.h"

#include <memory>

namespace kit::adclient::detail {

class ClientBackend {
public:
    virtual ~ClientBackend() = default;
    virtual int Initialize(const AdClientStartup& startup) = 0;
    virtual int Close() = 0;
    virtual int NetUpdate() = 0;
    virtual int GetZoneHeaders(const char* zone, uint32_t& zoneHandle) = 0;
    virtual int GetStatus(uint32_t handle, int& status) = 0;
    virtual int GetTargetHandle(const char* adName, uint32_t& targetHandle) = 0;
    virtual int GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle) = 0;
    virtual int RequestMediaData(uint32_t mediaHandle) = 0;
    virtual int GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size) = 0;
    virtual const char* GetMediaName(uint32_t mediaHandle) = 0;
    virtual int GetMediaType(uint32_t mediaHandle) = 0;
    virtual int UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle, const ImpressionRecord& record) = 0;
    virtual Failure FailureOf(uint32_t) { return Failure::kUnknownHandle; }
};

std::unique_ptr<ClientBackend> MakeFakeBackend();
std::unique_ptr<ClientBackend> MakeHttpBackend(const ClientSettings& settings);

// One log line (printf-style, a newline added) to the installed hook.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The next handle of the one counter (never 0).
uint32_t NextHandle();

// The settings' clock, or the steady clock.
int64_t NowMs(const ClientSettings& settings);

// The start-up record's checks shared by the backends: a product id of printable text
// and a key blob present (its length is the record's contract).
bool CheckStartup(const AdClientStartup& startup);

} // namespace kit::adclient::detail

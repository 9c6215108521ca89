#pragma once
// One HTTP transfer of the ad client on libcurl's multi interface: the curl settings every
// request shares (http and https only, no redirects, TLS verified, no compressed encodings,
// no signals, no proxy from the environment, the connect, total and speed limits), the
// body counted against its cap as it arrives, and what the finished transfer came to.
#include "kit/adclient/adclient.h"

#include <curl/curl.h>

#include <string>
#include <vector>

namespace kit::adclient::detail {

struct TransferRequest {
    std::string url;
    const curl_slist* headers = nullptr; // not owned
    int totalTimeoutMs = 0;
    size_t maxBytes = 0;
    std::string expectedType; // empty: any content type
    std::string postBody;     // sent as text/plain when not empty
};

class Transfer {
public:
    enum class Kind { kZone, kMedia, kReport };

    Transfer(Kind kind, uint32_t handle, const Limits& limits, const TransferRequest& request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool Started() const { return easy != nullptr; }
    CURL* Easy() const { return easy; }
    Kind GetKind() const { return kind; }
    uint32_t Handle() const { return handle; }

    // Called once curl reports the transfer done with `code`: kNone when it ended with a
    // 200 of the expected content type within its cap.
    Failure Finish(CURLcode code);
    long HttpStatus() const { return httpStatus; }
    const std::vector<uint8_t>& Body() const { return body; }
    std::vector<uint8_t>& TakeBody() { return body; }

private:
    static size_t OnBytes(char* bytes, size_t size, size_t count, void* self);

    Kind kind;
    uint32_t handle;
    CURL* easy = nullptr;
    std::string postBody;
    std::string expectedType;
    size_t maxBytes;
    bool overCap = false;
    long httpStatus = 0;
    std::vector<uint8_t> body;
};

} // namespace kit::adclient::detail

// The loopback ad server's request reader over any bytes a connection may send: a read
// request keeps the reader's limits, and reading more bytes of the same request never
// turns a finished answer back into an unfinished one.
#include "tests/fuzz/FuzzSupport.h"
#include "tools/adserver/RequestReader.h"

#include <string>

using namespace adserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Request request;
    const ReadState state = ReadRequest(bytes, request);
    if (state == ReadState::kComplete) {
        fuzz::Check(request.body.size() <= kMaxBodyBytes);
        fuzz::Check(!request.path.empty() && request.path.front() == '/');
        fuzz::Check(!request.method.empty());
        Request again;
        fuzz::Check(ReadRequest(std::string(bytes) + "more", again) == ReadState::kComplete);
        fuzz::Check(again.body == request.body && again.path == request.path);
        std::string decoded;
        if (DecodePathSegment(request.path.substr(1), decoded))
            fuzz::Check(decoded.find('/') == std::string::npos && decoded.find('\0') == std::string::npos);
    }
    if (state == ReadState::kIncomplete)
        fuzz::Check(size < kMaxHeaderBytes + kMaxBodyBytes + 8);
    return 0;
}

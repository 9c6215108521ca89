#pragma once
// How the loopback ad server reads one HTTP request from the bytes a connection has sent
// so far: the request line, the headers (at most kMaxHeaderBytes in all) and a body of
// Content-Length bytes (at most kMaxBodyBytes; no chunked bodies). Anything else is bad.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace adserver {

constexpr size_t kMaxHeaderBytes = 8 * 1024;
constexpr size_t kMaxBodyBytes = 64 * 1024;

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

enum class ReadState { kIncomplete, kComplete, kBad, kTooLarge };

ReadState ReadRequest(std::string_view bytes, Request& request);

// A path segment's %XX escapes decoded; false for a broken escape or a decoded '/' or NUL.
bool DecodePathSegment(std::string_view segment, std::string& decoded);

} // namespace adserver

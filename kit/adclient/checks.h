#pragma once
// The checks the ad client applies to what it is given and what it receives, as plain
// functions of their input (the HTTP backend calls them; tests and fuzz targets call them
// directly). Each answers false with a reason fit for a log line: the reason never holds
// the text it refused, only what was wrong with it.
#include "kit/adclient/adclient.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::adclient {

// --- The server address --------------------------------------------------------------
// http:// only to a loopback host (127.0.0.0/8, ::1, "localhost"), https:// to any host;
// no user name or password, no query or fragment, at most kAddressMaxChars characters.
struct ServerAddress {
    std::string scheme, host, port;
    std::string base; // scheme, host, port and path without a trailing '/': requests append
};
// On refusal `address` holds what could be read of the scheme, host and port (for the
// log line), and `reason` why.
bool CheckServerAddress(std::string_view text, ServerAddress& address, std::string& reason);

// --- Names ------------------------------------------------------------------------------
// Ad names and media names: [A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}.
constexpr size_t kNameMaxChars = 64;
bool IsValidName(std::string_view name);
// A name for a request path: every byte but [A-Za-z0-9_.-] as %XX.
std::string UrlEncoded(std::string_view text);

// --- The zone's text ----------------------------------------------------------------------
// "vostek-ads 1", then one line per ad: "ad <name> <crex> <type> <mediaName> <bytes>".
constexpr std::string_view kZoneFirstLine = "vostek-ads 1";
constexpr uint32_t kCrexMax = 0x7fffffff;

struct ZoneAd {
    std::string name;
    uint32_t crex = 0;
    int type = 0; // kMediaBmp or kMediaTga
    std::string mediaName;
    size_t bytes = 0;
};

struct ZoneLimits {
    int maxAds = kZoneMaxAds;
    size_t mediaMaxBytes = kMediaMaxBytes;
};

// Strict: an unknown or malformed line fails the whole zone (the reason names its line
// number); a repeated name keeps its first line. Lines end in "\n" (a "\r" before it is
// dropped).
bool ParseZone(std::string_view text, const ZoneLimits& limits, std::vector<ZoneAd>& ads,
               std::string& reason);

// --- The media's header -------------------------------------------------------------------
// BMP: "BM", its header sizes and pixel rows within the bytes, 24 or 32 bits, uncompressed.
// TGA: image type 2 or 10, 24 or 32 bits, no colour map, the header within the bytes.
// Both 1 to kMediaMaxSide pixels a side. `type` is what the zone claimed.
bool CheckMediaHeader(const uint8_t* data, size_t size, int type, std::string& reason);

} // namespace kit::adclient

// The ad client's checks on what it is given and what a hostile server sends. The first
// byte picks the check: 0 the zone's text, 1 a picture's header (the second byte picks
// the claimed type, 4 or 5), 2 the server address. Whatever passes keeps the checks'
// promises; a refusal's reason never holds the text it refused.
#include "kit/adclient/checks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

using namespace kit::adclient;

namespace {

constexpr size_t kQuotedChars = 40; // longer than any reason: a refused text never shows in one

void CheckZone(std::string_view text) {
    std::vector<ZoneAd> ads;
    std::string reason;
    const ZoneLimits limits{4, 1000};
    if (!ParseZone(text, limits, ads, reason)) {
        fuzz::Check(ads.empty() || !reason.empty());
        return;
    }
    fuzz::Check(int(ads.size()) <= limits.maxAds);
    for (const ZoneAd& ad : ads) {
        fuzz::Check(IsValidName(ad.name) && IsValidName(ad.mediaName));
        fuzz::Check(ad.crex >= 1 && ad.crex <= kCrexMax);
        fuzz::Check(ad.type == kMediaBmp || ad.type == kMediaTga);
        fuzz::Check(ad.bytes >= 1 && ad.bytes <= limits.mediaMaxBytes);
    }
}

void CheckMedia(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const int type = data[0] % 2 ? kMediaTga : kMediaBmp;
    std::string reason;
    if (CheckMediaHeader(data + 1, size - 1, type, reason))
        fuzz::Check(reason.empty());
}

void CheckAddress(std::string_view text) {
    ServerAddress address;
    std::string reason;
    if (CheckServerAddress(text, address, reason)) {
        fuzz::Check(address.scheme == "http" || address.scheme == "https");
        fuzz::Check(address.base.rfind(address.scheme + "://", 0) == 0);
        fuzz::Check(text.size() <= kAddressMaxChars);
        return;
    }
    fuzz::Check(!reason.empty());
    if (text.size() >= kQuotedChars)
        fuzz::Check(reason.find(text) == std::string::npos && address.host.find(text) == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        CheckZone(text);
        break;
    case 1:
        CheckMedia(data + 1, size - 1);
        break;
    case 2:
        CheckAddress(text);
        break;
    }
    return 0;
}

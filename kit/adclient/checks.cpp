// The ad client's checks on addresses, names, zone texts and picture headers. The
// address is read by libcurl's own URL parser, so what is checked is what a transfer
// would connect to.
#include "kit/adclient/checks.h"

#include <curl/curl.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <set>

namespace kit::adclient {

namespace {

// --- The server address ------------------------------------------------------------------

struct UrlDeleter {
    // Lets a unique_ptr free the parsed address on every early return of CheckServerAddress.
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a parsed address; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // With flags 0 a missing port is not filled in with the scheme's default, so it comes back
    // empty and stays out of the base address.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    // libcurl allocated the text, so it is copied first and then released with curl_free.
    std::string value = text;
    curl_free(text);
    return value;
}

bool HasUrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    const bool has = curl_url_get(url, part, &text, 0) == CURLUE_OK && text;
    // Runs on failure too; curl_free accepts null.
    curl_free(text);
    return has;
}

// 127.0.0.0/8 in dotted decimal (the form the URL parser leaves an IPv4 host in).
bool IsLoopbackIPv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    size_t at = 0;
    // The comparison includes the end so that an empty last part is looked at: "127.0.0.1."
    // reaches it with nothing left and is refused. After a normal last part `at` is one past the
    // size and the loop stops.
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view part = host.substr(at, dot - at);
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() ||
            value > 255)
            return false;
        if (parts == 0)
            first = value;
        ++parts;
        at = dot + 1;
    }
    return parts == 4 && first == 127;
}

bool IsLoopbackHost(const std::string& host) {
    std::string lower;
    // Host names ignore case, so "LocalHost" has to pass as well. Lowering by hand keeps the
    // result independent of the locale.
    for (char c : host)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "localhost" || lower == "[::1]" || IsLoopbackIPv4(lower);
}

// At most this much of a host goes into a log line.
constexpr size_t kLoggedHostChars = 64;

// Lets a check set its reason and return false in one statement.
bool Refuse(std::string& reason, const char* why) {
    reason = why;
    return false;
}

// --- Zone lines ------------------------------------------------------------------------------

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    // Every single space separates, so two in a row give an empty field: "ad  x" becomes "ad", ""
    // and "x". An empty line gives one empty field. The views point into the caller's text and
    // must not outlive it.
    size_t at = 0;
    while (true) {
        const size_t space = line.find(' ', at);
        fields.push_back(
            line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        if (space == std::string_view::npos)
            return fields;
        at = space + 1;
    }
}

// Decimal digits only, 1 to `max`.
bool ReadCount(std::string_view text, uint64_t max, uint64_t& value) {
    // Twelve digits stay far below the limit of uint64_t, so the conversion cannot overflow.
    // Leading zeros are allowed: "007" reads as 7.
    if (text.empty() || text.size() > 12)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= max;
}

std::string AtLine(int number, const char* what) { return "line " + std::to_string(number) + ": " + what; }

// --- Picture headers --------------------------------------------------------------------------

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Both picture formats store the low byte first: the bytes 78 56 34 12 give 0x12345678. Reading
// byte by byte works at any alignment and on any machine.
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;
constexpr uint32_t kBmpUncompressed = 0;
constexpr size_t kTgaHeaderBytes = 18;
constexpr int kTgaTrueColour = 2;
constexpr int kTgaTrueColourRle = 10;

bool IsPictureSide(int64_t side) { return side >= 1 && side <= kMediaMaxSide; }
bool IsPictureDepth(uint32_t bits) { return bits == 24 || bits == 32; }

bool CheckBmp(const uint8_t* data, size_t size, std::string& reason) {
    // The size test must come first: it guarantees 54 bytes, which covers every fixed offset read
    // below.
    if (size < kBmpFileHeaderBytes + kBmpInfoHeaderBytes || data[0] != 'B' || data[1] != 'M')
        return Refuse(reason, "not a BMP picture");
    const uint32_t pixelOffset = Le32(data + 10);
    const uint32_t infoBytes = Le32(data + 14);
    // The subtraction cannot wrap after the size test above. Bounding infoBytes before it is added
    // to the file header keeps that sum within the size too, and the pixels have to start between
    // the end of the headers and the end of the data.
    if (infoBytes < kBmpInfoHeaderBytes || infoBytes > size - kBmpFileHeaderBytes ||
        pixelOffset < kBmpFileHeaderBytes + infoBytes || pixelOffset > size)
        return Refuse(reason, "BMP header sizes beyond the bytes");
    const int64_t width = int32_t(Le32(data + 18));
    // A negative height marks a picture stored from the top row down and is allowed. The 64-bit
    // type matters for the negation below, since -2147483648 has no positive counterpart in 32
    // bits. A negative width fails the side test.
    const int64_t height = int32_t(Le32(data + 22));
    const uint32_t bits = Le16(data + 28);
    if (!IsPictureSide(width) || !IsPictureSide(height < 0 ? -height : height))
        return Refuse(reason, "BMP size out of range");
    if (!IsPictureDepth(bits) || Le32(data + 30) != kBmpUncompressed)
        return Refuse(reason, "BMP not 24 or 32 bits uncompressed");
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 is 3, and 3 * 4 gives 12 bytes for 9 bytes of colour.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset + rowBytes * uint64_t(height < 0 ? -height : height) > size)
        return Refuse(reason, "BMP pixels beyond the bytes");
    return true;
}

bool CheckTga(const uint8_t* data, size_t size, std::string& reason) {
    if (size < kTgaHeaderBytes)
        return Refuse(reason, "not a TGA picture");
    const size_t idBytes = data[0];
    const int imageType = data[2];
    // Without a colour map the pixels follow the header and the id text directly, which the size
    // sum below relies on.
    if (data[1] != 0 || Le16(data + 5) != 0)
        return Refuse(reason, "TGA with a colour map");
    if (imageType != kTgaTrueColour && imageType != kTgaTrueColourRle)
        return Refuse(reason, "TGA image type not 2 or 10");
    const uint32_t width = Le16(data + 12), height = Le16(data + 14), bits = data[16];
    if (!IsPictureSide(width) || !IsPictureSide(height))
        return Refuse(reason, "TGA size out of range");
    if (!IsPictureDepth(bits))
        return Refuse(reason, "TGA not 24 or 32 bits");
    // Uncompressed pixels have a known size: 100 by 50 at 32 bits needs 20000 bytes. The header
    // does not tell the length of run-length data, so only one byte is required there, and the
    // code that unpacks it must keep its own bounds.
    const uint64_t pixels = imageType == kTgaTrueColour ? uint64_t(width) * height * (bits / 8) : 1;
    if (kTgaHeaderBytes + idBytes + pixels > size)
        return Refuse(reason, "TGA pixels beyond the bytes");
    return true;
}

} // namespace

bool CheckServerAddress(std::string_view text, ServerAddress& address, std::string& reason) {
    // The scheme, the shortened host and the port are filled in before the later tests, so a
    // refused address can still be named in a log. The base is set only on success.
    address = {};
    if (text.empty())
        return Refuse(reason, "empty");
    if (text.size() > kAddressMaxChars)
        return Refuse(reason, "longer than 256 characters");
    // c_str() below would end at an embedded NUL, and only the front of the text would be checked.
    if (text.find('\0') != std::string_view::npos)
        return Refuse(reason, "not an address");
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    // Flags 0 make the parser refuse a text without a scheme instead of guessing one.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
        return Refuse(reason, "not an address");
    address.scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    address.host = UrlPart(url.get(), CURLUPART_HOST).substr(0, kLoggedHostChars);
    address.port = UrlPart(url.get(), CURLUPART_PORT);
    if (address.scheme != "http" && address.scheme != "https")
        return Refuse(reason, "not http or https");
    if (HasUrlPart(url.get(), CURLUPART_USER) || HasUrlPart(url.get(), CURLUPART_PASSWORD) ||
        HasUrlPart(url.get(), CURLUPART_OPTIONS))
        return Refuse(reason, "holds a user name or password");
    if (HasUrlPart(url.get(), CURLUPART_QUERY) || HasUrlPart(url.get(), CURLUPART_FRAGMENT))
        return Refuse(reason, "holds a query");
    // Fetched again in full: address.host may be cut to 64 characters, and neither the loopback
    // test nor the base may work on a cut host.
    const std::string host = UrlPart(url.get(), CURLUPART_HOST);
    if (host.empty())
        return Refuse(reason, "no host");
    if (address.scheme == "http" && !IsLoopbackHost(host))
        return Refuse(reason, "http to a host off the loopback");
    std::string path = UrlPart(url.get(), CURLUPART_PATH);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    address.base = address.scheme + "://" + host + (address.port.empty() ? "" : ":" + address.port) + path;
    return true;
}

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kNameMaxChars)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        // A dot may not come first, which rules out "." and ".."; with no slash allowed either, a
        // name cannot act as a path. "logo.tga" passes, ".tga" does not.
        if (!plain && !(c == '.' && i > 0))
            return false;
    }
    return true;
}

std::string UrlEncoded(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type keeps the table index in range: a signed char above 0x7F would shift to a
    // negative number. A space is 32, so 32 >> 4 is 2 and 32 & 15 is 0, giving "%20".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '-';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

bool ParseZone(std::string_view text, const ZoneLimits& limits, std::vector<ZoneAd>& ads,
               std::string& reason) {
    // A refusal further down leaves the ads read so far in the list, so the caller must go by the
    // result and not by the list.
    ads.clear();
    // std::less<> lets count() look up a string_view without building a string.
    std::set<std::string, std::less<>> names;
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // A newline at the very end starts no further line, but a blank line in between counts as
        // one and is refused for its field count.
        at = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (number == 1) {
            if (line != kZoneFirstLine)
                return Refuse(reason, "line 1: not \"vostek-ads 1\"");
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line);
        // The order is the word "ad", name, crex, type, media name and byte count, as in "ad wall
        // 1 5 wall.tga 49170".
        if (fields.size() != 6 || fields[0] != "ad") {
            reason = AtLine(number, "not an ad line");
            return false;
        }
        ZoneAd ad;
        uint64_t crex = 0, type = 0, bytes = 0;
        if (!IsValidName(fields[1]) || !IsValidName(fields[4])) {
            reason = AtLine(number, "bad name");
            return false;
        }
        // The limit kMediaTga only narrows the type to 1 to 5; the two comparisons after it leave
        // 4 and 5.
        if (!ReadCount(fields[2], kCrexMax, crex) || !ReadCount(fields[3], kMediaTga, type) ||
            (type != kMediaBmp && type != kMediaTga) || !ReadCount(fields[5], limits.mediaMaxBytes, bytes)) {
            reason = AtLine(number, "bad number");
            return false;
        }
        // Comes after the field checks, so a malformed repeat still refuses the zone, and before
        // the count, so a valid repeat uses up no place.
        if (names.count(fields[1]))
            continue; // the first line of a name stands
        // Tested before adding: with maxAds 2, two names fit and a third one refuses the whole
        // zone.
        if (int(ads.size()) >= limits.maxAds) {
            reason = AtLine(number, "too many ads");
            return false;
        }
        ad.name = fields[1];
        ad.crex = uint32_t(crex);
        ad.type = int(type);
        ad.mediaName = fields[4];
        ad.bytes = size_t(bytes);
        // Must stay ahead of the move below, which takes the name out of `ad`.
        names.insert(ad.name);
        ads.push_back(std::move(ad));
    }
    // An empty text never enters the loop, so its missing first line is caught here.
    if (number == 0)
        return Refuse(reason, "line 1: not \"vostek-ads 1\"");
    return true;
}

bool CheckMediaHeader(const uint8_t* data, size_t size, int type, std::string& reason) {
    // The expected type decides which header is read, so a TGA picture announced as BMP fails on
    // its first two bytes.
    if (type == kMediaBmp)
        return CheckBmp(data, size, reason);
    if (type == kMediaTga)
        return CheckTga(data, size, reason);
    return Refuse(reason, "media type not 4 or 5");
}

} // namespace kit::adclient

// The loopback ad server's request reader (tools/adserver/RequestReader.h).
#include "tools/adserver/RequestReader.h"

#include <charconv>

namespace adserver {

namespace {

// Turns the bytes received so far into a request, or says that more are needed or that they are
// refused. ReadRequest finds the blank line, hands the first line to ReadRequestLine and the
// others to ReadHeaderLine, then measures the body by Content-Length. No state is kept between
// calls, so a caller passes the whole buffer from its start each time. DecodePathSegment stands
// apart: the path is stored with its escapes intact.
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

bool IsTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsVisible(char c) { return c > ' ' && c <= '~'; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool ReadRequestLine(std::string_view line, Request& request) {
    const size_t first = line.find(' ');
    // A third space stays in the version, so "GET /a b HTTP/1.1" yields "b HTTP/1.1" and is
    // refused.
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (method.empty() || target.empty() || target.front() != '/' ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return false;
    for (char c : method)
        if (c < 'A' || c > 'Z')
            return false;
    for (char c : target)
        if (!IsVisible(c))
            return false;
    request.method = method;
    request.path = target;
    return true;
}

bool ReadHeaderLine(std::string_view line, Request& request) {
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    // Refuses a space before the colon and also a folded continuation line, whose leading space
    // lands in the name.
    for (char c : line.substr(0, colon))
        if (!IsTokenChar(c))
            return false;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    for (char c : value)
        if ((c < ' ' && c != '\t') || c == 0x7f)
            return false;
    const std::string name = Lower(line.substr(0, colon));
    // Two lengths would leave the body's end ambiguous, even when equal. Other repeated headers
    // are accepted and the last value wins.
    if (name == "content-length" && request.headers.count(name))
        return false;
    request.headers[name] = value;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ReadState ReadRequest(std::string_view bytes, Request& request) {
    // Clears what an earlier attempt left. Unless the result is kComplete, the request may be
    // partly filled.
    request = {};
    // The blank line itself must fit in the limit, however much body has already arrived behind
    // it.
    const size_t end = bytes.substr(0, kMaxHeaderBytes).find(kHeaderEnd);
    if (end == std::string_view::npos)
        return bytes.size() >= kMaxHeaderBytes ? ReadState::kTooLarge : ReadState::kIncomplete;
    const std::string_view head = bytes.substr(0, end);
    size_t at = 0;
    bool firstLine = true;
    // The last line has no line end within head, so lineEnd becomes head.size() and the step past
    // it ends the loop.
    while (at <= head.size()) {
        const size_t lineEnd = std::min(head.find(kLineEnd, at), head.size());
        const std::string_view line = head.substr(at, lineEnd - at);
        at = lineEnd + kLineEnd.size();
        const bool read = firstLine ? ReadRequestLine(line, request) : ReadHeaderLine(line, request);
        if (!read)
            return ReadState::kBad;
        firstLine = false;
    }
    if (request.headers.count("transfer-encoding"))
        return ReadState::kBad;
    size_t length = 0;
    if (auto found = request.headers.find("content-length"); found != request.headers.end()) {
        const std::string& text = found->second;
        // Parsing into an unsigned type refuses a sign, and the check on last refuses trailing
        // text such as "12abc".
        const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (text.empty() || error != std::errc() || last != text.data() + text.size())
            return error == std::errc::result_out_of_range ? ReadState::kTooLarge : ReadState::kBad;
        // Checked before the body is waited for: a length of 70000 is refused from the headers
        // alone.
        if (length > kMaxBodyBytes)
            return ReadState::kTooLarge;
    }
    const std::string_view body = bytes.substr(end + kHeaderEnd.size());
    if (body.size() < length)
        return ReadState::kIncomplete;
    // Bytes past the announced length are ignored.
    request.body = body.substr(0, length);
    return ReadState::kComplete;
}

bool DecodePathSegment(std::string_view segment, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (c == '%') {
            if (i + 2 >= segment.size())
                return false;
            const int high = HexValue(segment[i + 1]), low = HexValue(segment[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%41" gives 4 * 16 + 1 = 65, 'A'. Decoding happens once, so "%2541" becomes "%41".
            c = char(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%2F" and "%00" are refused like the raw characters. On
        // failure decoded keeps the part before them.
        if (c == '/' || c == '\0')
            return false;
        decoded += c;
    }
    return true;
}

} // namespace adserver

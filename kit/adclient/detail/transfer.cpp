// One bounded HTTP transfer of the ad client (kit/adclient/detail/transfer.h).
#include "kit/adclient/detail/transfer.h"

#include <algorithm>
#include <cctype>

namespace kit::adclient::detail {

namespace {

// Runs one request through an easy handle that its owner drives with curl's multi interface. The
// constructor sets the options but sends nothing; while the owner performs the transfer, curl
// calls OnBytes, which gathers the body up to maxBytes, and Finish then turns curl's result, the
// HTTP status and the content type into one Failure. Curl holds pointers to the object and its
// postBody, so a Transfer must stay at one address until its easy handle is cleaned up.
constexpr const char* kProtocols = "http,https";
// The value 2 makes curl require that the certificate names the host being contacted.
constexpr long kVerifyHostName = 2;

// The media type of a Content-Type value, lower case, without its parameters.
std::string MediaTypeOf(const char* contentType) {
    std::string type;
    // "Text/Plain; charset=utf-8" gives "text/plain"; a null pointer gives an empty string.
    for (const char* c = contentType; c && *c && *c != ';'; ++c)
        if (*c != ' ' && *c != '\t')
            type += char(std::tolower(static_cast<unsigned char>(*c)));
    return type;
}

} // namespace

Transfer::Transfer(Kind kind, uint32_t handle, const Limits& limits, const TransferRequest& request)
    : kind(kind), handle(handle), postBody(request.postBody), expectedType(request.expectedType),
      maxBytes(request.maxBytes) {
    body.reserve(maxBytes); // no copies of a growing picture while it arrives
    easy = curl_easy_init();
    if (!easy)
        return;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    // A 302 therefore ends the transfer as it stands, and Finish reports kHttpStatus.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_TRANSFER_ENCODING, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // never a proxy named by the environment
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(limits.lowSpeedBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedSeconds));
    // Stops early when the server announces a larger body; OnBytes enforces the cap when no length
    // is announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (request.headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headers);
    if (!postBody.empty()) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl does not copy these bytes, so they come from the member and not from the request,
        // which may be gone while the transfer runs.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody.size()));
    }
}

Transfer::~Transfer() {
    if (easy)
        curl_easy_cleanup(easy);
}

size_t Transfer::OnBytes(char* bytes, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t n = size * count;
    // The body never grows past maxBytes, so the subtraction cannot wrap. With a cap of 1000 and
    // 900 bytes held, 100 more are taken and 101 abort.
    if (n > transfer->maxBytes - transfer->body.size()) {
        transfer->overCap = true;
        return 0; // aborts the transfer
    }
    transfer->body.insert(transfer->body.end(), bytes, bytes + n);
    return n;
}

Failure Transfer::Finish(CURLcode code) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &httpStatus);
    // Tested first, because an abort by OnBytes arrives as a write error and would otherwise be
    // reported as kTransport.
    if (overCap || code == CURLE_FILESIZE_EXCEEDED)
        return Failure::kTooLarge;
    if (code == CURLE_COULDNT_CONNECT)
        return Failure::kRefused;
    if (code == CURLE_OPERATION_TIMEDOUT)
        return Failure::kTimedOut;
    if (code != CURLE_OK)
        return Failure::kTransport;
    constexpr long kHttpOk = 200;
    if (httpStatus != kHttpOk)
        return Failure::kHttpStatus;
    char* contentType = nullptr;
    // Without a Content-Type header the pointer stays null, which fails any non-empty
    // expectedType.
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    if (!expectedType.empty() && MediaTypeOf(contentType) != expectedType)
        return Failure::kContentType;
    return Failure::kNone;
}

} // namespace kit::adclient::detail

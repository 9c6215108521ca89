// The loopback ad server: how it reads a request (a table of byte strings), and what it
// answers on a socket to requests past its limits.
#include "tools/adserver/AdServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace adserver;

// Feeds whole byte strings to ReadRequest and checks the state it reports. Incomplete means more
// bytes could still finish the request, while too large and bad are final, even when the end of
// the headers has not arrived.
TEST(AdServerRequests, ReadOnlyWhenWholeAndWellFormed) {
    const std::string get = "GET /v1/zones/Level1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The body "imp a" is exactly the 5 bytes announced. Cutting 2 off leaves 3 of 5, so the
    // request is incomplete; the first 30 bytes of the GET end on the carriage return of its
    // request line.
    const std::string post = "POST /v1/impressions HTTP/1.1\r\nContent-Length: 5\r\n\r\nimp a";
    // Some rows need care when edited. The oversized header has no closing blank line, so the
    // limit must trigger without it, and 65537 is one byte past 64 * 1024. The two lengths agree
    // but differ in case, and are still refused. The garbage row passes its length, 9, because a
    // zero byte inside would otherwise end the string early.
    struct Case {
        const char* what;
        std::string bytes;
        ReadState state;
    } cases[] = {
        {"a GET", get, ReadState::kComplete},
        {"a POST", post, ReadState::kComplete},
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", ReadState::kComplete},
        {"half the headers", get.substr(0, 30), ReadState::kIncomplete},
        {"half the body", post.substr(0, post.size() - 2), ReadState::kIncomplete},
        {"nothing yet", "", ReadState::kIncomplete},
        {"headers past 8 KiB", "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeaderBytes, 'a'),
         ReadState::kTooLarge},
        {"a body past 64 KiB", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", ReadState::kTooLarge},
        {"a length past any number", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         ReadState::kTooLarge},
        {"a signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", ReadState::kBad},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-length: 1\r\n\r\nab",
         ReadState::kBad},
        {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", ReadState::kBad},
        {"no version", "GET /\r\n\r\n", ReadState::kBad},
        {"HTTP/2", "GET / HTTP/2\r\n\r\n", ReadState::kBad},
        {"a target not a path", "GET http://x/ HTTP/1.1\r\n\r\n", ReadState::kBad},
        {"a lower-case method", "get / HTTP/1.1\r\n\r\n", ReadState::kBad},
        {"a header without a colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", ReadState::kBad},
        {"a folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", ReadState::kBad},
        {"a control byte in a value", std::string("GET / HTTP/1.1\r\nA: b\x01\r\n\r\n"), ReadState::kBad},
        {"garbage", std::string("\x16\x03\x01\x00\xff\r\n\r\n", 9), ReadState::kBad},
    };
    for (const Case& c : cases) {
        // A fresh request for each row, so nothing parsed earlier can leak into the next result.
        Request request;
        EXPECT_EQ(ReadRequest(c.bytes, request), c.state) << c.what;
    }
    Request request;
    // Bytes after the announced length do not spoil the request: the body stays at 5 bytes without
    // "extra".
    ASSERT_EQ(ReadRequest(post + "extra", request), ReadState::kComplete);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/impressions");
    EXPECT_EQ(request.body, "imp a");
    // Header names are stored in lower case, though the request spelled it Content-Length.
    EXPECT_EQ(request.headers["content-length"], "5");
}

// A segment must stay a single path part after decoding, so an encoded slash or zero byte is
// refused, as are a cut-off escape and one without hex digits. For refused segments the output is
// not checked.
TEST(AdServerRequests, PathSegmentsDecodeWithoutSlashes) {
    struct Case {
        const char* segment;
        bool decodes;
        const char* decoded;
    } cases[] = {
        {"Level1", true, "Level1"}, {"Level%201", true, "Level 1"},
        {"a%2fb", false, ""},       {"a%00", false, ""},
        {"a%2", false, ""},         {"a%zz", false, ""},
    };
    for (const Case& c : cases) {
        std::string decoded;
        EXPECT_EQ(DecodePathSegment(c.segment, decoded), c.decodes) << c.segment;
        if (c.decodes) {
            EXPECT_EQ(decoded, c.decoded);
        }
    }
}

// One request over a plain socket to the server; the whole answer (the server closes).
std::string Ask(int port, const std::string& bytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        // A refused connection gives the same empty string as a server that closes without
        // answering; the check after StopNow relies on this.
        return "";
    }
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char chunk[4096];
    // Reads until the server closes the connection or an error occurs. A server that kept it open
    // would block the test here.
    for (ssize_t got; (got = ::recv(socket, chunk, sizeof chunk, 0)) > 0;)
        answer.append(chunk, size_t(got));
    ::close(socket);
    return answer;
}

TEST(AdServerAnswers, RoutesAndLimits) {
    const std::string folder = testsupport::TestFolder() + "/ads";
    std::filesystem::create_directories(folder + "/zones");
    std::filesystem::create_directories(folder + "/media");
    testsupport::WriteFile(folder + "/zones/Level1.txt", "vostek-ads 1\n");
    testsupport::WriteFile(folder + "/media/9.tga", "tga");
    // Lies one level above zones and media, so "..%2Fsecret" would reach it if the encoded slash
    // were decoded and followed.
    testsupport::WriteFile(folder + "/secret.txt", "no");
    ServerThread server(folder);
    ASSERT_TRUE(server.Running());
    struct Case {
        const char* what;
        std::string request;
        const char* answerStart;
        const char* answerHolds;
    } cases[] = {
        {"a zone", "GET /v1/zones/Level1 HTTP/1.1\r\n\r\n", "HTTP/1.1 200", "Content-Type: text/plain"},
        {"a TGA", "GET /v1/media/9 HTTP/1.1\r\n\r\n", "HTTP/1.1 200", "Content-Type: image/x-tga"},
        {"an absent zone", "GET /v1/zones/Level2 HTTP/1.1\r\n\r\n", "HTTP/1.1 404", ""},
        {"a way out of the folder", "GET /v1/zones/..%2Fsecret HTTP/1.1\r\n\r\n", "HTTP/1.1 404", ""},
        {"media by name", "GET /v1/media/..%2Fsecret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404", ""},
        {"a report", "POST /v1/impressions HTTP/1.1\r\nContent-Length: 16\r\n\r\nimp a 1 1 1 0.5\n",
         "HTTP/1.1 200", "ok"},
        {"a report of other lines", "POST /v1/impressions HTTP/1.1\r\nContent-Length: 4\r\n\r\nrm\n\n",
         "HTTP/1.1 400", ""},
        {"headers past 8 KiB", "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeaderBytes, 'a') + "\r\n\r\n",
         "HTTP/1.1 413", ""},
        {"garbage", "\x16\x03\x01 hello\r\n\r\n", "HTTP/1.1 400", ""},
    };
    // The requests run in order against one server, so the reports among them share a single log.
    for (const Case& c : cases) {
        const std::string answer = Ask(server.Port(), c.request);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << c.what << ": " << answer.substr(0, 40);
        EXPECT_NE(answer.find(c.answerHolds), std::string::npos) << c.what;
    }
    // The log holds the accepted 16-byte report and nothing else, which shows that the report
    // answered with 400 left no trace.
    EXPECT_EQ(testsupport::ReadFile(folder + "/impressions.log"), "imp a 1 1 1 0.5\n");
    // A script changes one route only.
    server.Get().SetScript("/v1/zones/Level1", {.status = 503});
    // The same zone answered 200 in the table above, so the 503 comes from the script; the media
    // route next to it still gives 200.
    EXPECT_EQ(Ask(server.Port(), "GET /v1/zones/Level1 HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 503", 0), 0u);
    EXPECT_EQ(Ask(server.Port(), "GET /v1/media/9 HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 200", 0), 0u);
    server.StopNow();
    EXPECT_EQ(Ask(server.Port(), "GET /v1/media/9 HTTP/1.1\r\n\r\n"), ""); // refused
}

} // namespace

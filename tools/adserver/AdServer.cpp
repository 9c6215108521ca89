// The loopback ad server (tools/adserver/AdServer.h).
//
// [SECTION] connections   [SECTION] answers   [SECTION] the loop   [SECTION] thread
#include "tools/adserver/AdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace adserver {

namespace {

// Serves zone texts and media files over loopback HTTP and takes impression reports, bending each
// answer to the script set for its path. One thread in Run owns the connections: it polls, reads
// until a request is whole, lets Answer build the full reply in memory, sends it when due and then
// closes. Other threads may set scripts and read the served list, which share one mutex, or call
// Stop, which wakes the poll through a pipe. Start must succeed before Run.
constexpr int kListenBacklog = 64;
constexpr size_t kReadChunk = 4096;
constexpr int kIdleWakeMs = 1000;
constexpr const char* kZonesPrefix = "/v1/zones/";
constexpr const char* kMediaPrefix = "/v1/media/";
constexpr const char* kImpressionsPath = "/v1/impressions";
constexpr const char* kImpressionsLog = "impressions.log";
constexpr const char* kTextType = "text/plain";
// Holds a zero byte in the middle, so its length must come from sizeof and not from strlen.
constexpr char kGarbage[] = "\x16\x03\x01 this is no HTTP answer \x00\xff\r\n\r\n";
constexpr int kNoContentLength = -1;

int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so deadlines and send times stay
    // comparable.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Builds the status line and headers up to the blank line. An empty type or location, or a length
// of kNoContentLength, leaves that header out; without a length the client can tell the end of the
// body only by the close.
std::string Head(int status, const std::string& contentType, int64_t length,
                 const std::string& location = {}) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + contentType + "\r\n";
    if (length != kNoContentLength)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!location.empty())
        head += "Location: " + location + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// False means the file could not be opened; an empty file reads as true with no bytes.
bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Accepts one plain file name of 1 to 64 characters. Slashes and a leading dot are refused, so
// "a.b" passes while "..", ".x" and "a/b" do not, and the name cannot lead out of its folder.
bool IsName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain && !(c == '.' && i > 0))
            return false;
    }
    return true;
}

bool IsDigits(const std::string& text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Impression lines: "imp " and printable text, each ending in "\n".
bool IsImpressionReport(const std::string& body) {
    // The final newline required here means the find below succeeds for each line, so end is never
    // npos.
    if (body.empty() || body.back() != '\n')
        return false;
    size_t at = 0;
    while (at < body.size()) {
        const size_t end = body.find('\n', at);
        const std::string line = body.substr(at, end - at);
        // An empty line fails here too, so "imp a\n\n" is refused as a whole.
        if (line.compare(0, 4, "imp ") != 0)
            return false;
        for (char c : line)
            if (c < ' ' || c > '~')
                return false;
        at = end + 1;
    }
    return true;
}

} // namespace

// [SECTION] connections

struct Server::Connection {
    // A connection starts in kReading. Answer moves it to kSending, or to kSilent when the script
    // wants no answer; a bad or too large request goes straight to kSending.
    enum class State { kReading, kSilent, kSending };
    int socket = -1;
    State state = State::kReading;
    std::string in;
    std::string out;
    size_t sent = 0;
    int64_t readDeadline = 0;
    int64_t sendFrom = 0; // no byte before this time
    int trickle = 0;      // bytes per second; 0: at once
    bool done = false;

    // Owns the socket, so erasing a connection from the server's list is what closes it.
    ~Connection() {
        if (socket >= 0)
            ::close(socket);
    }
};

Server::Server() = default;

// Also cleans up after a Start that failed halfway, which returns without closing what it had
// opened.
Server::~Server() {
    connections.clear();
    if (listener >= 0)
        ::close(listener);
    for (int fd : wake)
        if (fd >= 0)
            ::close(fd);
}

bool Server::Start(const std::string& servedFolder, int wantedPort, std::string& error) {
    folder = servedFolder;
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("no wake pipe: ") + std::strerror(errno);
        return false;
    }
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    // Lets a restarted server bind its port again while old connections on it linger in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(wantedPort));
    if (wantedPort < 0 || wantedPort > 65535 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, kListenBacklog) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(wantedPort) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof address;
    // With a wanted port of 0 the system picks a free one, so the real number has to be read back.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return true;
}

// Takes waiting clients until none is left or the limit is reached; the rest stay in the kernel's
// backlog. The time allowed for sending a request starts here, not at the first byte.
void Server::Accept() {
    while (int(connections.size()) < kMaxConnections) {
        const int socket = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->readDeadline = NowMs() + kRequestReadMs;
        connections.push_back(std::move(connection));
    }
}

// Drains the socket, then tries to parse all that has arrived so far. Once the request has been
// taken, later bytes are read and dropped, which still lets the server notice that the client has
// closed.
void Server::ReadFrom(Connection& connection, int64_t now) {
    char chunk[kReadChunk];
    while (true) {
        const ssize_t got = ::recv(connection.socket, chunk, sizeof chunk, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            connection.done = true; // the client went away
            return;
        }
        if (got < 0)
            break;
        if (connection.state == Connection::State::kReading)
            connection.in.append(chunk, size_t(got));
        // Stops a client that keeps sending from growing the buffer without end; at most one chunk
        // goes over the limit.
        if (connection.in.size() > kMaxHeaderBytes + kMaxBodyBytes)
            break;
    }
    if (connection.state != Connection::State::kReading)
        return;
    Request request;
    switch (ReadRequest(connection.in, request)) {
    case ReadState::kIncomplete:
        return;
    case ReadState::kComplete:
        Answer(connection, request, now);
        return;
    case ReadState::kBad:
        // Refusals made here bypass Answer, so no script applies to them and they do not appear in
        // the served list.
        connection.out = Head(400, kTextType, 0);
        break;
    case ReadState::kTooLarge:
        connection.out = Head(413, kTextType, 0);
        break;
    }
    connection.state = Connection::State::kSending;
    connection.sendFrom = now;
}

// Sends what is due now and keeps its place in sent, so a full socket buffer just means going on
// in a later round. The connection is done once everything is out.
void Server::SendTo(Connection& connection, int64_t now) {
    if (now < connection.sendFrom)
        return;
    size_t allowed = connection.out.size() - connection.sent;
    if (connection.trickle > 0) {
        // Bytes due since sendFrom, less those already sent. At 100 bytes a second, 250 ms in, 25
        // are due; with 10 sent, 15 may go now.
        const int64_t due = (now - connection.sendFrom) * connection.trickle / 1000;
        allowed = std::min<size_t>(allowed, size_t(std::max<int64_t>(0, due - int64_t(connection.sent))));
    }
    while (allowed > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t put =
            ::send(connection.socket, connection.out.data() + connection.sent, allowed, MSG_NOSIGNAL);
        if (put < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                connection.done = true;
            return;
        }
        connection.sent += size_t(put);
        allowed -= size_t(put);
    }
    if (connection.sent == connection.out.size())
        connection.done = true;
}

// [SECTION] answers

RouteScript Server::ScriptOf(const std::string& path) const {
    // Returns a copy, so the answer is built without holding the lock while another thread may
    // change the scripts. A path without a script gets the default one.
    std::lock_guard<std::mutex> guard(lock);
    auto found = scripts.find(path);
    return found == scripts.end() ? RouteScript{} : found->second;
}

void Server::Record(const ServedRequest& request) {
    if (verbose)
        std::fprintf(stderr, "adserver: %s %s -> %d\n", request.method.c_str(), request.path.c_str(),
                     request.status);
    std::lock_guard<std::mutex> guard(lock);
    served.push_back(request);
}

// The file a route serves, or its error status with an empty body.
std::string Server::ServeFile(const Request& request, int& status, std::string& contentType) {
    std::string bytes, name;
    // Stays 404 unless a branch below finds something, so an unknown path, a refused name and a
    // method other than GET all end the same way.
    status = 404;
    contentType = kTextType;
    const std::string& path = request.path;
    if (request.method == "POST" && path == kImpressionsPath) {
        status = IsImpressionReport(request.body) ? 200 : 400;
        if (status == 200) {
            // Reports are appended as received. A log that cannot be opened gives 500.
            std::ofstream log(folder + "/" + kImpressionsLog, std::ios::binary | std::ios::app);
            log << request.body;
            status = log ? 200 : 500;
        }
        return status == 200 ? "ok\n" : "";
    }
    if (request.method != "GET")
        return "";
    if (path.rfind(kZonesPrefix, 0) == 0) {
        // IsName judges the decoded name, since that is the one the file path is built from.
        if (DecodePathSegment(path.substr(std::strlen(kZonesPrefix)), name) && IsName(name) &&
            ReadWhole(folder + "/zones/" + name + ".txt", bytes))
            status = 200;
    } else if (path.rfind(kMediaPrefix, 0) == 0) {
        name = path.substr(std::strlen(kMediaPrefix));
        if (IsDigits(name)) {
            // If both 7.bmp and 7.tga exist, the bitmap is served.
            if (ReadWhole(folder + "/media/" + name + ".bmp", bytes)) {
                status = 200;
                contentType = "image/bmp";
            } else if (ReadWhole(folder + "/media/" + name + ".tga", bytes)) {
                status = 200;
                contentType = "image/x-tga";
            }
        }
    }
    return status == 200 ? bytes : "";
}

// Applies the script in order of precedence: silence, then garbage, then a redirect, then the file
// with its status, type, length and size altered. The first three return before ServeFile, so a
// report posted to such a route is not logged.
void Server::Answer(Connection& connection, const Request& request, int64_t now) {
    const RouteScript script = ScriptOf(request.path);
    // The status stays 0 in the record when no HTTP answer is sent, as with silence or garbage.
    ServedRequest record{request.method, request.path, "", 0};
    if (auto product = request.headers.find("x-vostek-product"); product != request.headers.end())
        record.product = product->second;
    connection.state = Connection::State::kSending;
    connection.sendFrom = now + script.delayMs;
    connection.trickle = script.trickleBytesPerSecond;
    if (script.neverAnswer) {
        connection.state = Connection::State::kSilent;
        Record(record);
        return;
    }
    if (script.garbage) {
        connection.out.assign(kGarbage, sizeof kGarbage - 1);
        Record(record);
        return;
    }
    if (!script.redirectTo.empty()) {
        record.status = 302;
        connection.out = Head(302, kTextType, 0, script.redirectTo);
        Record(record);
        return;
    }
    int status = 0;
    std::string contentType;
    std::string body = ServeFile(request, status, contentType);
    // ServeFile has already run, so a scripted 503 on the impressions path still logs a valid
    // report.
    if (script.status != 200) {
        status = script.status;
        body = "status " + std::to_string(status) + "\n";
        contentType = kTextType;
    }
    if (!script.contentType.empty())
        contentType = script.contentType;
    // Taken before the body is cut or padded, so the header can disagree with what is sent: a
    // 1000-byte file with closeAfterBytes 100 announces 1000, sends 100 and closes.
    const int64_t length = script.noLength ? kNoContentLength : int64_t(body.size());
    if (script.closeAfterBytes >= 0 && size_t(script.closeAfterBytes) < body.size())
        body.resize(size_t(script.closeAfterBytes));
    body.append(script.extraBytes, 'x');
    connection.out = Head(status, contentType, length) + body;
    record.status = status;
    Record(record);
}

void Server::SetScript(const std::string& path, const RouteScript& script) {
    std::lock_guard<std::mutex> guard(lock);
    scripts[path] = script;
}

void Server::ClearScripts() {
    std::lock_guard<std::mutex> guard(lock);
    scripts.clear();
}

std::vector<ServedRequest> Server::Served() const {
    std::lock_guard<std::mutex> guard(lock);
    return served;
}

// [SECTION] the loop

int64_t Server::NextWakeMs(int64_t now) const {
    int64_t wakeAt = now + kIdleWakeMs;
    for (const auto& connection : connections) {
        if (connection->state == Connection::State::kReading)
            wakeAt = std::min(wakeAt, connection->readDeadline);
        if (connection->state != Connection::State::kSending)
            continue;
        int64_t next = connection->sendFrom;
        // When the next single byte falls due: at 100 bytes a second with none sent, 10 ms after
        // sendFrom.
        if (connection->trickle > 0)
            next += int64_t(connection->sent + 1) * 1000 / connection->trickle;
        // At least 1 ms ahead, so a send time already past does not make poll return at once again
        // and again.
        wakeAt = std::min(wakeAt, std::max(next, now + 1));
    }
    return std::max<int64_t>(0, wakeAt - now);
}

// The one place in the loop that drops connections. Only those still reading can time out; a
// silent one stays until its client leaves or the server stops.
void Server::Expire(int64_t now) {
    for (auto& connection : connections)
        if (connection->state == Connection::State::kReading && now >= connection->readDeadline)
            connection->done = true; // too slow to send its request
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [](const auto& connection) { return connection->done; }),
                      connections.end());
}

void Server::Run() {
    std::vector<pollfd> polled;
    while (!stopping) {
        const int64_t now = NowMs();
        polled.clear();
        polled.push_back({wake[0], POLLIN, 0});
        // When full, the listener is polled for nothing; a waiting client would otherwise wake
        // every round without being accepted.
        polled.push_back({listener, short(int(connections.size()) < kMaxConnections ? POLLIN : 0), 0});
        for (const auto& connection : connections) {
            short events = POLLIN;
            // An idle socket is nearly always writable, so asking before sendFrom would end each
            // poll at once during a scripted delay.
            if (connection->state == Connection::State::kSending && now >= connection->sendFrom)
                events |= POLLOUT;
            polled.push_back({connection->socket, events, 0});
        }
        ::poll(polled.data(), polled.size(), int(NextWakeMs(now)));
        const int64_t woke = NowMs();
        if (polled[0].revents & POLLIN)
            break;
        // Sockets first, by their place in this round; new connections join the next.
        const size_t polledConnections = connections.size();
        // Slots 0 and 1 are the wake pipe and the listener, so connection i is slot i + 2. This
        // holds because nothing is added or erased until the loop is over.
        for (size_t i = 0; i < polledConnections; ++i) {
            Connection& connection = *connections[i];
            const short events = polled[i + 2].revents;
            if (events & (POLLIN | POLLHUP | POLLERR))
                ReadFrom(connection, woke);
            // Checked after reading, so a request completed just now can be answered in the same
            // round.
            if (!connection.done && connection.state == Connection::State::kSending)
                SendTo(connection, woke);
        }
        if (polled[1].revents & POLLIN)
            Accept();
        Expire(woke);
    }
    // A stopped server refuses at once.
    connections.clear();
    ::close(listener);
    // Keeps the destructor from closing the same descriptor number a second time.
    listener = -1;
}

// Called from another thread. The flag is set first, then the byte ends a poll in progress; it is
// never drained, so a stopped server is not run again.
void Server::Stop() {
    stopping = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake[1], &byte, 1);
}

// [SECTION] thread

ServerThread::ServerThread(const std::string& folder) {
    std::string error;
    // Port 0 lets several test servers run side by side; Address gives the port received.
    running = server.Start(folder, 0, error);
    if (!running) {
        std::fprintf(stderr, "adserver: %s\n", error.c_str());
        return;
    }
    thread = std::thread([this] { server.Run(); });
}

ServerThread::~ServerThread() { StopNow(); }

// Waits for Run to finish, so connections are refused once it returns. Calling it twice, or after
// a failed start, does nothing, and the destructor relies on that.
void ServerThread::StopNow() {
    if (!running)
        return;
    server.Stop();
    thread.join();
    running = false;
}

std::string ServerThread::Address() const { return "http://127.0.0.1:" + std::to_string(server.Port()); }

} // namespace adserver

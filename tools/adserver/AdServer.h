#pragma once
// vostek-adserver: our loopback ad server, for the ad client's tests and the demo. One
// thread, POSIX sockets and poll, bound to 127.0.0.1 only. It serves a folder:
//
//   GET  /v1/zones/<zone>    zones/<zone>.txt                      text/plain
//   GET  /v1/media/<crex>    media/<crex>.bmp or media/<crex>.tga   image/bmp, image/x-tga
//   POST /v1/impressions     "imp ..." lines appended to impressions.log
//
// and keeps its own limits: request headers at most 8 KiB, bodies 64 KiB, 2 s to read a
// request, 16 connections at once. Every answer closes its connection.
//
// For tests a route (a request path) can be given a script that makes the server
// misbehave in one way: another status, a delay before the headers, a trickle, a close
// part-way, more bytes than announced, no length, the wrong content type, garbage that is
// not HTTP, no answer at all, or a redirect. Tests run it on a thread (ServerThread) and
// stop it in their teardown.
#include "tools/adserver/RequestReader.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adserver {

constexpr int kRequestReadMs = 2000;
constexpr int kMaxConnections = 16;

struct RouteScript {
    int status = 200;
    int delayMs = 0;               // before the headers
    int trickleBytesPerSecond = 0; // 0: as fast as the socket takes it
    int64_t closeAfterBytes = -1;  // of the body; -1: the whole body
    size_t extraBytes = 0;         // sent past the announced length
    bool noLength = false;         // no Content-Length: the body ends at the close
    std::string contentType = {};  // empty: the file's own
    bool garbage = false;          // bytes that are not HTTP, then the close
    bool neverAnswer = false;      // reads the request and says nothing
    std::string redirectTo = {};   // a 302 to this address
};

// What the server was asked, in order (for tests: a redirect's target never asked for).
struct ServedRequest {
    std::string method;
    std::string path;
    std::string product; // the X-Vostek-Product header
    int status = 0;      // 0: not answered
};

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port); false with a reason when it cannot.
    bool Start(const std::string& folder, int port, std::string& error);
    int Port() const { return port; }
    // Serves until Stop.
    void Run();
    // From any thread.
    void Stop();
    void SetScript(const std::string& path, const RouteScript& script);
    void ClearScripts();
    std::vector<ServedRequest> Served() const;
    // One line per request (method, path, status, body bytes) to stderr.
    void SetVerbose(bool verbose) { this->verbose = verbose; }

private:
    struct Connection;

    void Accept();
    void ReadFrom(Connection& connection, int64_t now);
    void Answer(Connection& connection, const Request& request, int64_t now);
    void SendTo(Connection& connection, int64_t now);
    int64_t NextWakeMs(int64_t now) const;
    void Expire(int64_t now);
    RouteScript ScriptOf(const std::string& path) const;
    void Record(const ServedRequest& served);
    std::string ServeFile(const Request& request, int& status, std::string& contentType);

    std::string folder;
    int port = 0;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    bool verbose = false;
    std::vector<std::unique_ptr<Connection>> connections;
    mutable std::mutex lock; // scripts and served, shared with the test's thread
    std::map<std::string, RouteScript> scripts;
    std::vector<ServedRequest> served;
};

// A server running on a thread of its own from the constructor to the destructor.
class ServerThread {
public:
    explicit ServerThread(const std::string& folder);
    ~ServerThread();
    bool Running() const { return running; }
    Server& Get() { return server; }
    int Port() const { return server.Port(); }
    // "http://127.0.0.1:<port>"
    std::string Address() const;
    // Stops the server now (the destructor then does nothing more).
    void StopNow();

private:
    Server server;
    std::thread thread;
    bool running = false;
};

} // namespace adserver

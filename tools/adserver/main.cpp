// vostek-adserver --folder <dir> [--port <n>] [--port-file <file>] [--quiet]
// Serves the folder's ad zones and pictures on 127.0.0.1 until SIGINT or SIGTERM; port 0
// picks a free port, and --port-file gets the port the server listens on.
#include "tools/adserver/AdServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

adserver::Server* running = nullptr;

void OnSignal(int) {
    if (running)
        running->Stop();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vostek-adserver --folder <dir> [--port <n>] [--port-file <file>] [--quiet]\n");
    return 2;
}

// Written to a temporary file and renamed, so a reader never sees half a number.
bool WritePortFile(const std::string& path, int port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder, portFile;
    int port = 0;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--folder" && hasValue) {
            folder = argv[++i];
        } else if (option == "--port" && hasValue) {
            char* end = nullptr;
            port = int(std::strtol(argv[++i], &end, 10));
            if (*end != '\0')
                return Usage();
        } else if (option == "--port-file" && hasValue) {
            portFile = argv[++i];
        } else if (option == "--quiet") {
            quiet = true;
        } else {
            return Usage();
        }
    }
    if (folder.empty() || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "vostek-adserver: --folder must name a folder\n");
        return Usage();
    }
    adserver::Server server;
    std::string error;
    if (!server.Start(folder, port, error)) {
        std::fprintf(stderr, "vostek-adserver: %s\n", error.c_str());
        return 1;
    }
    if (!portFile.empty() && !WritePortFile(portFile, server.Port())) {
        std::fprintf(stderr, "vostek-adserver: cannot write the port file %s\n", portFile.c_str());
        return 1;
    }
    server.SetVerbose(!quiet);
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "vostek-adserver: serving %s on http://127.0.0.1:%d\n", folder.c_str(),
                 server.Port());
    server.Run();
    running = nullptr;
    return 0;
}

#include "core/Debug.h"

#include "core/FileSystem.h"
#include "kit/os/os.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Debug::MessageBoxHook boxHook = nullptr;
Debug::ExitHook exitHook = nullptr;
Debug::WatchesHook watchesHook = nullptr;
bool boxOpen = false;

std::string FormatV(const char* format, va_list args) {
    char buffer[Debug::kFormatBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Set while the log file is being opened or written: a report made by the file
// system meanwhile (a failed write of the log itself) goes to stderr, never into the
// log again.
thread_local bool writingLog = false;

void DefaultBox(const char* text) { kit::os::ShowMessageBox("Vostek", text); }

} // namespace

#define VOSTEK_FORMAT(text)                                                                                  \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    std::string text = FormatV(format, args);                                                                \
    va_end(args)

void DebugError(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Error(text.c_str());
}

void DebugWarning(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Warning(text.c_str());
}

void DebugFatalError(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Error(text.c_str());
    Debug::ShowBox(text.c_str());
    Debug::Exit(1);
}

void DebugMessageBox(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Message(text.c_str());
    if (boxOpen) {
        return;
    }
    boxOpen = true;
    Debug::ShowBox(text.c_str());
    boxOpen = false;
}

void DebugPrint(const char* format, ...) {
    VOSTEK_FORMAT(text);
    (void)text;
    Debug::Instance();
}

void DebugTrace(const char*, ...) {}

void DebugAbort(const char* text) {
    Debug::Instance()->Message(text);
    Debug::Exit(3);
}

void Debug::Init() {
    watchesLocked = false;
    initialised = true;
    SetLogFile("data\\log.txt");
    UpdateWatches();
}

void Debug::SetLogFile(const char* name) {
    logFileName = name ? name : "";
    writingLog = true;
    if (File* file = FileSystem::Instance()->Open(logFileName.c_str(), "w")) {
        FileSystem::Instance()->Close(file);
    }
    writingLog = false;
}

void Debug::WriteLog(const char* text) {
    std::string line = text;
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    if (!initialised || writingLog) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    writingLog = true;
    if (File* file = FileSystem::Instance()->Open(logFileName.c_str(), "a")) {
        file->Write(line.data(), static_cast<int>(line.size()));
        FileSystem::Instance()->Close(file);
    }
    writingLog = false;
}

void Debug::Message(const char* text) {
    WriteLog(text);
    std::string line = text;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    recentLines.push_back(line);
    if (recentLines.size() > kRecentLines) {
        recentLines.pop_front();
    }
}

void Debug::Error(const char* text) { Message((std::string("***ERROR: ") + text).c_str()); }

void Debug::Warning(const char* text) { Message((std::string("***WARNING: ") + text).c_str()); }

void Debug::UpdateWatches() {
    if (watchesLocked || !watchesHook) {
        return;
    }
    watchesHook();
}

void Debug::SetWatchesHook(WatchesHook hook) { watchesHook = hook; }

void Debug::SetMessageBoxHook(MessageBoxHook hook) { boxHook = hook; }

Debug::MessageBoxHook Debug::GetMessageBoxHook() { return boxHook ? boxHook : DefaultBox; }

void Debug::SetExitHook(ExitHook hook) { exitHook = hook; }

void Debug::Exit(int code) {
    std::fflush(nullptr);
    if (exitHook) {
        exitHook(code);
    }
    std::_Exit(code);
}

void Debug::ShowBox(const char* text) { GetMessageBoxHook()(text); }

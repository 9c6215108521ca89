#pragma once
// The graphics and audio kits read their files through kit::io; these bridges send
// those reads through FileSystem, so that aliases and archives work for kit files.
// - CreateFileStreamCustom hands a kit a stream over a File the game opened; closing
//   the stream closes and deletes the File (the caller must not close it again).
// - RwInstallFileSystem makes TalvernFileSystem the kits' default file system (every
//   name a kit opens goes through FileSystem::Open) and adds the device "RW:", whose
//   names have their aliases resolved and are read from the disk only (the audio kit
//   streams music that way, possibly from its own thread).
#include "core/File.h"
#include "kit/io/stream.h"

#include <cstdint>
#include <memory>

std::unique_ptr<kit::io::Stream> CreateFileStreamCustom(File* file);
size_t FileStreamRead(void* data, void* buffer, size_t size);
bool FileStreamWrite(void* data, const void* buffer, size_t size);
bool FileStreamSkip(void* data, size_t offset);
bool FileStreamClose(void* data);

class TalvernFileSystem {
public:
    // Open flags: exactly one of read (1), write (2) or append (8); others are refused
    // with kit::io::kErrorOpenFailed.
    static void* Open(void* context, const char* name, unsigned flags, int* error);
    static void Close(void* context, void* file);
    static size_t Read(void* context, void* file, void* buffer, size_t size);
    static size_t Write(void* context, void* file, const void* buffer, size_t size);
    // Kit modes 1 start, 2 current, 3 end; the new position, or -1 when refused.
    static int64_t SetPosition(void* context, void* file, int64_t offset, int mode);
    static bool IsEOF(void* context, void* file);
    static bool FileExists(void* context, const char* name);
    // The "RW:" device.
    static void* OpenPassthrough(void* context, const char* name, unsigned flags, int* error);
    static bool PassthroughFileExists(void* context, const char* name);
    // The stdio mode of one open flag; null for none or a combination.
    static const char* ModeOf(unsigned flags);
};

void RwInstallFileSystem();
void RwUninstallFileSystem();

#pragma once
// kit::audio waves and wave dictionaries. A wave is a named block of 16-bit PCM; a
// wave dictionary is chunk 0x809 of a chunked file:
//   12-byte header: type 0x809, body size, version 1 (little-endian 32-bit words)
//   body: wave count (u32), then per wave: name length (u8) and name bytes, sample
//   rate (u32, 8000..96000), channels (u32, 1 or 2), frame count (u32), and
//   frames x channels 16-bit little-endian samples.
// The reader checks every count and size against the bytes present and keeps nothing
// of a dictionary it refuses (the chunk headers are kit::io's); the writer is used by the content builder and
// the tests.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kit::io {
class Stream;
}

namespace kit::audio {

constexpr uint32_t kWaveDictionaryChunk = 0x809;
constexpr uint32_t kWaveDictionaryVersion = 1;
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 96000;
constexpr size_t kMaxWaveNameLength = 255;

struct Wave {
    std::string name;
    int sampleRate = 22050;
    int channels = 1;
    std::vector<int16_t> samples; // interleaved, frames x channels

    uint32_t FrameCount() const { return channels > 0 ? uint32_t(samples.size() / size_t(channels)) : 0; }
    double Length() const { return sampleRate > 0 ? double(FrameCount()) / sampleRate : 0.0; }
};

struct WaveDictionary {
    std::vector<std::shared_ptr<const Wave>> waves;
};

// Reads the first wave dictionary chunk of a chunked file, skipping chunks of other
// types. On any fault: false, `error` says what is wrong, `out` is left empty.
bool ReadWaveDictionary(std::span<const uint8_t> bytes, WaveDictionary& out, std::string* error);
// The same over what is left of a stream (a game file, through the kits' streams).
bool ReadWaveDictionary(kit::io::Stream& stream, WaveDictionary& out, std::string* error);

// The whole chunk (header and body) of a dictionary. Names longer than 255 bytes are
// cut to 255.
std::vector<uint8_t> WriteWaveDictionary(const WaveDictionary& dictionary);

} // namespace kit::audio

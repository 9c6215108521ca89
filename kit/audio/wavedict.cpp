// Wave dictionary reading and writing (the chunk layout is in wave.h).
#include "kit/audio/wave.h"

#include "kit/io/stream.h"

#include <cstring>

namespace kit::audio {
namespace {

// A cursor over bytes that never reads past its end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : bytes(data) {}
    // Cannot wrap below zero as long as `at` stays within the bytes, which the checks in U8 and
    // U32 and the callers of Take ensure.
    size_t Left() const { return bytes.size() - at; }
    bool U8(uint32_t& value) {
        if (Left() < 1) {
            return false;
        }
        value = bytes[at++];
        return true;
    }
    bool U32(uint32_t& value) {
        if (Left() < 4) {
            return false;
        }
        // Puts the value together byte by byte, so the host's byte order does not matter: 09 08 00
        // 00 gives 0x809.
        value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    // Has no check of its own: the caller must compare `count` with Left() first. The result is a
    // view into the same bytes, not a copy.
    std::span<const uint8_t> Take(size_t count) {
        auto part = bytes.subspan(at, count);
        at += count;
        return part;
    }

private:
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Lowest byte first, the mirror of Reader::U32.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

bool Fail(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// Smallest wave: name length, rate, channels, frame count.
constexpr size_t kWaveHeaderBytes = 1 + 4 + 4 + 4;

// Adds each wave to `out` as soon as it is read, so after a failure the earlier ones are still
// there; ReadWaveDictionary clears them.
bool ReadBody(std::span<const uint8_t> body, WaveDictionary& out, std::string* error) {
    Reader in(body);
    uint32_t count = 0;
    if (!in.U32(count)) {
        return Fail(error, "wave dictionary too short for its wave count");
    }
    // Each wave takes at least 13 bytes, so 26 bytes left allow a count of 2 at most. An absurd
    // count is refused before the loop starts.
    if (count > in.Left() / kWaveHeaderBytes) {
        return Fail(error, "wave count " + std::to_string(count) + " too large for the dictionary");
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string where = "wave " + std::to_string(i);
        uint32_t nameLength = 0, rate = 0, channels = 0, frames = 0;
        if (!in.U8(nameLength) || nameLength > in.Left()) {
            return Fail(error, where + ": name runs past the dictionary");
        }
        auto name = in.Take(nameLength);
        if (!in.U32(rate) || !in.U32(channels) || !in.U32(frames)) {
            return Fail(error, where + ": cut short");
        }
        if (rate < uint32_t(kMinSampleRate) || rate > uint32_t(kMaxSampleRate)) {
            return Fail(error, where + ": bad sample rate " + std::to_string(rate));
        }
        if (channels != 1 && channels != 2) {
            return Fail(error, where + ": bad channel count " + std::to_string(channels));
        }
        // Worked out in 64 bits: 0x40000000 stereo frames are 4 GiB, which would wrap to 0 in 32
        // bits and pass the check below.
        uint64_t sampleBytes = uint64_t(frames) * channels * 2;
        // Must come before the resize, so that memory is only reserved for samples that are
        // present.
        if (sampleBytes > in.Left()) {
            return Fail(error, where + ": " + std::to_string(frames) + " frames run past the dictionary");
        }
        auto wave = std::make_shared<Wave>();
        wave->name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        wave->sampleRate = int(rate);
        wave->channels = int(channels);
        wave->samples.resize(size_t(frames) * channels);
        auto data = in.Take(size_t(sampleBytes));
        for (size_t s = 0; s < wave->samples.size(); ++s) {
            // Joined as unsigned and then read as signed: bytes FF FF become -1.
            wave->samples[s] = int16_t(uint16_t(data[2 * s]) | uint16_t(data[2 * s + 1]) << 8);
        }
        out.waves.push_back(std::move(wave));
    }
    return true;
}

} // namespace

bool ReadWaveDictionary(std::span<const uint8_t> bytes, WaveDictionary& out, std::string* error) {
    // Cleared first, so that old contents do not survive a failure.
    out.waves.clear();
    for (;;) {
        kit::io::ChunkHeader header;
        if (!kit::io::ReadChunkHeader(bytes, header)) {
            // No bytes left means every chunk was passed over without a match; a few left over
            // mean a broken header.
            return Fail(error, bytes.empty() ? "no wave dictionary chunk" : "chunk header cut short");
        }
        // Compared with what follows the header rather than by adding to the size, which could
        // overflow. It holds for skipped chunks too.
        if (header.size > bytes.size() - kit::io::kChunkHeaderSize) {
            return Fail(error, "chunk " + std::to_string(header.type) + " of " + std::to_string(header.size) +
                                   " bytes runs past the end of the file");
        }
        if (header.type != kWaveDictionaryChunk) {
            // The loop ends only because this moves `bytes` on to the next chunk.
            kit::io::SkipChunk(bytes);
            continue;
        }
        if (header.version != kWaveDictionaryVersion) {
            return Fail(error, "wave dictionary version " + std::to_string(header.version) + " is not 1");
        }
        if (!ReadBody(bytes.subspan(kit::io::kChunkHeaderSize, header.size), out, error)) {
            out.waves.clear();
            return false;
        }
        return true;
    }
}

bool ReadWaveDictionary(kit::io::Stream& stream, WaveDictionary& out, std::string* error) {
    std::vector<uint8_t> bytes = kit::io::ReadRest(stream);
    return ReadWaveDictionary(std::span<const uint8_t>(bytes), out, error);
}

// Expects non-null wave pointers. Rates and channel counts are written as they are, so a wave
// outside the reader's limits gives a chunk the reader refuses.
std::vector<uint8_t> WriteWaveDictionary(const WaveDictionary& dictionary) {
    std::vector<uint8_t> body;
    PutU32(body, uint32_t(dictionary.waves.size()));
    for (const auto& wave : dictionary.waves) {
        // The length is stored in one byte, hence the cut at 255.
        size_t nameLength = std::min(wave->name.size(), kMaxWaveNameLength);
        body.push_back(uint8_t(nameLength));
        body.insert(body.end(), wave->name.begin(), wave->name.begin() + long(nameLength));
        PutU32(body, uint32_t(wave->sampleRate));
        PutU32(body, uint32_t(wave->channels));
        // FrameCount rounds down, and the loop below writes exactly that many frames, so count and
        // data agree even if a stray sample is left at the end.
        PutU32(body, wave->FrameCount());
        for (size_t s = 0; s < size_t(wave->FrameCount()) * size_t(wave->channels); ++s) {
            uint16_t value = uint16_t(wave->samples[s]);
            body.push_back(uint8_t(value));
            body.push_back(uint8_t(value >> 8));
        }
    }
    std::vector<uint8_t> chunk;
    // The header holds the body's size, so the body has to be finished first.
    kit::io::AppendChunkHeader(chunk, {kWaveDictionaryChunk, uint32_t(body.size()), kWaveDictionaryVersion});
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

} // namespace kit::audio

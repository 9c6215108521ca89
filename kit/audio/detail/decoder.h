#pragma once
// Decodes a sound file with FFmpeg into interleaved 16-bit frames, mono or stereo
// (more channels are mixed down to stereo), at the file's own sample rate. The decoding
// lives in a module of its own (kit/audio/ffmpeg/SoundDecoder.cpp), loaded on a thread of
// its own when the game asks for it (PreloadDecoder) or else at the first Open.
#include <cstdint>
#include <memory>
#include <string>

namespace kit::audio::detail {

class Decoder {
public:
    // A decoder of the file; null with the reason (a file it cannot read, or no decoder
    // module to be found) otherwise. Waits for the module while it is still loading.
    static std::unique_ptr<Decoder> Open(const std::string& path, std::string* error);
    virtual ~Decoder() = default;
    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    // Up to `frames` frames; at the end of the file starts again from its beginning
    // when `loop` is set. Fewer (0 at the end) otherwise or on a decoding fault.
    virtual int Read(int16_t* out, int frames, bool loop) = 0;
};

// Starts loading the decoder module in the background (once; later calls do nothing).
void PreloadDecoder();

} // namespace kit::audio::detail

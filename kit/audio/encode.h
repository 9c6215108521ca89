#pragma once
// kit::audio encoding for the content tools: Ogg Vorbis (the game's songs) through
// FFmpeg's Vorbis encoder.
#include <string>
#include <vector>

namespace kit::audio {

// Writes interleaved float samples (-1..1) as an Ogg Vorbis file. False with the reason.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels,
                    std::string* error);

} // namespace kit::audio

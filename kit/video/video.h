#pragma once
// kit::video: video files decoded frame by frame into RGBA8 pixels, and the writer the
// content builder makes the game's videos with (AVI: MPEG-4 Part 2 pictures, MP2 sound).
//
// A Video is opened by its disk path and read forwards only: FrameAt (t) decodes up to
// the last frame at or before t. A damaged packet is skipped; a run of them, or the end
// of the data, ends the video (AtEnd, with the reason in EndReason). Each call does a
// bounded amount of work, so a damaged file never holds the caller's frame for long.
//
// The decoding is a module of its own beside the program (vostek-video-decoder.so), so
// FFmpeg is mapped only once a video is to play; the writer is a library of its own
// (kit_video_encode) for the content tools.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kit::video {

namespace detail {
struct Decoding;
struct Encoding;
} // namespace detail

// The largest picture side a video may declare.
constexpr int kMaxSide = 4096;

class Video {
public:
    Video();
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Starts loading the decoder module on a thread of its own (once; later calls do
    // nothing), so that it is loaded by the first Open, which otherwise waits for it.
    static void Preload();

    // False with the reason: no such file, no video stream, a size of 0 or above
    // kMaxSide, a time base of 0, fewer than one frame a second, no decoder, no decoder
    // module. Closes a video opened before.
    bool Open(const std::string& diskPath, std::string* error);
    bool IsOpen() const;
    int Width() const;
    int Height() const;
    double FrameRate() const; // frames per second
    double Duration() const;  // seconds

    // Decodes forwards to the last frame at or before `seconds` and converts it into
    // `rgba` (Width () x Height () x 4 bytes, rows top down). True when `rgba` got a
    // frame newer than the one the last call gave; false (and `rgba` untouched) when
    // that one is still current, the video has ended or nothing is open. Going back
    // in time is not supported: an earlier time keeps the current frame.
    bool FrameAt(double seconds, uint8_t* rgba);
    // Every frame has been given and its time is over, or the data ended it early.
    bool AtEnd() const;
    // Why the video ended before its last frame, empty when it did not.
    const std::string& EndReason() const;
    // The number of the last frame FrameAt gave (0 for the first), -1 before any.
    int FrameIndex() const;
    void Close();

private:
    std::unique_ptr<detail::Decoding> decoding;
};

// Writes a video for the game: RGBA8 frames at a fixed rate and, when the sample rate is
// not 0, mono sound. The same input gives the same bytes on every run.
class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Width and height even, 16 to kMaxSide; sampleRate 0 (no sound) or one MP2 takes
    // (32000, 44100, 48000 and their halves). False with the reason.
    bool Open(const std::string& path, int width, int height, int framesPerSecond, int sampleRate,
              std::string* error);
    // One frame of Width x Height x 4 bytes.
    bool AddFrame(const uint8_t* rgba, std::string* error);
    // Mono samples in -1..1 (clamped); written in step with the frames.
    bool AddSamples(const float* samples, size_t count, std::string* error);
    // Writes what is left and closes the file; the writer can be opened again.
    bool Finish(std::string* error);

private:
    std::unique_ptr<detail::Encoding> encoding;
};

} // namespace kit::video

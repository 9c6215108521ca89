#pragma once
// The game's video player (the start-up logos, the intro and the attract video), installed
// in core's VideoPlayer seam by the program's main. It decodes the file itself
// (kit::video) and draws each frame over the whole window at the video's own aspect, with
// black bars, between the graphics' begin and end of painting; the sound plays as an
// audio stream of the same file ("RW:" + the path), or the video plays silent.
//
// The clock is the sum of the frame times given to Update: the frame due at that time is
// shown, and at the video's end the player stops. Stop acts at once.
#include "core/VideoPlayer.h"
#include "kit/video/video.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioStream;

namespace kit::gfx {
class Raster;
}

class MenuVideoPlayer : public VideoPlayer {
public:
    ~MenuVideoPlayer() override;

    // Starts loading the video decoder in the background.
    void Prepare() override;
    void Update(float dt) override;
    bool IsPlaying() const override { return playing; }
    // False when the file is missing ("VideoPlayer: no video <%s>") or the video is
    // refused (its reason logged).
    bool Play(const char* path) override;
    void Stop() override;
    void Exit() override { Stop(); }

    // For tests: the path playing, the clock, the raster the frames go into and the
    // sound stream.
    const std::string& PlayingPath() const { return playingPath; }
    double Clock() const { return clock; }
    kit::gfx::Raster* FrameRaster() const { return raster; }
    AudioStream* Sound() const { return sound; }
    int ShownFrame() const { return video.FrameIndex(); }

private:
    void StartSound(const char* path);
    void TakeDueFrame();
    void ShowFrame();

    kit::video::Video video;
    std::vector<uint8_t> pixels;
    kit::gfx::Raster* raster = nullptr;
    AudioStream* sound = nullptr;
    std::string playingPath;
    double clock = 0.0;
    bool playing = false;
};

// The video reader on any bytes, written to a file as the game opens its videos by path:
// a video is refused, or it opens with a size inside the limits and, asked for its frames
// at a clock that runs ever faster, ends within a bounded number of calls: past its
// declared duration and slack, or past its last frame when it declares none.
#include "kit/video/video.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

namespace {

constexpr const char* kInput = "input.avi";
constexpr double kFirstStep = 0.1;
constexpr int kCallsPerStep = 100; // then the clock's step doubles
constexpr int kMaxCalls = 4000;    // the clock far past any length: the reader must have ended

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput(kInput, data, size);
    kit::video::Video video;
    if (!video.Open(kInput, nullptr)) {
        return 0;
    }
    fuzz::Check(video.Width() > 0 && video.Width() <= kit::video::kMaxSide);
    fuzz::Check(video.Height() > 0 && video.Height() <= kit::video::kMaxSide);
    std::vector<uint8_t> pixels(size_t(video.Width()) * size_t(video.Height()) * 4);
    double t = 0.0, step = kFirstStep;
    for (int calls = 0; !video.AtEnd() && calls < kMaxCalls; ++calls, t += step) {
        video.FrameAt(t, pixels.data());
        if (calls % kCallsPerStep == kCallsPerStep - 1) {
            step *= 2.0;
        }
    }
    fuzz::Check(video.AtEnd());
    return 0;
}

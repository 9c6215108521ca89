// The video reader on any bytes, written to a file as the game opens its videos by path:
// a video is refused, or it opens with a size inside the limits and, asked for its frames
// in steps far past its declared duration, ends within a bounded number of calls.
#include "kit/video/video.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kInput = "input.avi";
constexpr double kStep = 0.1;
constexpr int kMaxCalls = 4000; // far past any slack: the reader must have ended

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
    // Past the declared duration and its slack within half the calls, however long it is.
    const double limit = video.Duration() + 2.0;
    const double step = std::max(kStep, limit / (kMaxCalls / 2));
    int calls = 0;
    for (double t = 0.0; !video.AtEnd() && calls < kMaxCalls; t = std::min(t + step, limit), ++calls) {
        video.FrameAt(t, pixels.data());
    }
    fuzz::Check(video.AtEnd());
    return 0;
}

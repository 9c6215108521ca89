#pragma once
// The tests' video: 64 x 48, 10 frames at 10 fps, frame k filled with FixtureColour (k),
// with one second of a quiet tone or without sound; written through kit::video's writer.
#include "kit/video/video.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

constexpr int kFixtureWidth = 64;
constexpr int kFixtureHeight = 48;
constexpr int kFixtureFrames = 10;
constexpr int kFixtureRate = 10;
constexpr int kFixtureSampleRate = 22050;

inline std::array<uint8_t, 4> FixtureColour(int frame) {
    return {uint8_t(frame * 25), uint8_t(255 - frame * 25), 100, 255};
}

// False (with a test failure) when the writer refuses.
inline bool WriteFixtureVideo(const std::string& path, bool withSound, int frames = kFixtureFrames) {
    kit::video::VideoWriter writer;
    std::string error;
    if (!writer.Open(path, kFixtureWidth, kFixtureHeight, kFixtureRate, withSound ? kFixtureSampleRate : 0,
                     &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    std::vector<uint8_t> pixels(size_t(kFixtureWidth) * kFixtureHeight * 4);
    std::vector<float> tone(kFixtureSampleRate / kFixtureRate);
    for (int k = 0; k < frames; ++k) {
        const auto colour = FixtureColour(k % kFixtureFrames);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            std::copy(colour.begin(), colour.end(), pixels.begin() + ptrdiff_t(i));
        }
        bool written = writer.AddFrame(pixels.data(), &error);
        for (size_t i = 0; i < tone.size(); ++i) {
            tone[i] = 0.25f * std::sin(float(i) * 0.125f);
        }
        written = written && (!withSound || writer.AddSamples(tone.data(), tone.size(), &error));
        if (!written) {
            ADD_FAILURE() << error;
            return false;
        }
    }
    if (!writer.Finish(&error)) {
        ADD_FAILURE() << error;
        return false;
    }
    return true;
}

// The pixel's colour within the encoder's loss.
inline bool NearColour(const uint8_t* pixel, const std::array<uint8_t, 4>& colour, int tolerance = 8) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(colour[size_t(c)])) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace testsupport

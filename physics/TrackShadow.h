#pragma once
// The shade of the road over the whole lap: 16 texels across the road (lateral 0 on
// the left edge) by 1024 along it (row 0 at the start line). Bikes, elements and
// traffic sample it at their track position each frame and tint themselves, so that
// they darken in tunnels without any ray casting. Loaded from "<CLP>\trackshadow.raw"
// when the track is created: 16384 bytes of grey, or three bytes per texel in colour;
// without the file the map is a uniform 143.
#include "core/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TrackShadow : public Singleton<TrackShadow> {
public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 1024;
    static constexpr uint8_t kDefaultShade = 143;

    // False when already loaded (the first map stays).
    bool Load();
    bool Unload();
    bool IsLoaded() const { return loaded; }
    // Bilinear sample: channel 0 in bits 0-7, 1 in 8-15, 2 in 16-23.
    uint32_t GetColor(float distance, float lateral) const;

private:
    friend class Singleton<TrackShadow>;
    TrackShadow() = default;

    uint8_t Texel(int column, int row, int channel) const {
        return texels[size_t(column + row * width) * 4 + size_t(channel)];
    }

    std::vector<uint8_t> texels; // width x height x 4 bytes
    bool loaded = false;
    int width = 0;
    int height = 0;
};

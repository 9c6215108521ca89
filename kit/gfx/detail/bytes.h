#pragma once
// Little-endian byte writer and a bounds-checked reader for the scene's chunk
// bodies. The reader never reads past its bytes: after the first short read every
// further read gives zero and `ok` stays false.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kit::gfx::detail {

struct ByteWriter {
    std::vector<uint8_t>& out;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Bytes(const void* p, size_t n) {
        if (n)
            out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }
    void Text(const std::string& s) {
        U32(uint32_t(s.size()));
        Bytes(s.data(), s.size());
    }
};

struct ByteReader {
    const uint8_t* p = nullptr;
    size_t left = 0;
    bool ok = true;
    uint32_t U32() {
        if (!ok || left < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return v;
    }
    uint16_t U16() {
        if (!ok || left < 2) {
            ok = false;
            return 0;
        }
        uint16_t v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        left -= 2;
        return v;
    }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    bool Bytes(void* to, size_t n) {
        if (!ok || left < n) {
            ok = false;
            return false;
        }
        if (n)
            std::memcpy(to, p, n);
        p += n;
        left -= n;
        return true;
    }
    std::string Text() {
        uint32_t n = U32();
        if (!ok || n > left || n > 4096) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    // A count of elements of at least `elementSize` bytes each: refused when the
    // bytes left cannot hold that many.
    uint32_t Count(size_t elementSize) {
        uint32_t n = U32();
        if (ok && elementSize && n > left / elementSize)
            ok = false;
        return ok ? n : 0;
    }
};

} // namespace kit::gfx::detail

#pragma once
// The TGA image format of the graphics kit ("tga"): reads types 1 and 9
// (colour-mapped, 8-bit indices, 24- or 32-bit map entries) and 2 and 10 (true
// colour, 24 or 32 bits), run-length or not; writes uncompressed 24-bit files.
// Files come through kit::io (so aliases and archives work). A truncated or
// malformed file gives no image and a log line, never a read past its bytes.
#include <cstddef>
#include <cstdint>

namespace kit::gfx {
class Image;
}

kit::gfx::Image* ImageReadTGA(const char* name);
kit::gfx::Image* ImageWriteTGA(kit::gfx::Image* image, const char* name);

// The reader on bytes in memory (name only labels the log lines).
kit::gfx::Image* DecodeTGA(const uint8_t* data, size_t size, const char* name);

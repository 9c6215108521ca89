#pragma once
// kit::gfx images: pixels on the CPU, read from and written to files by the
// registered formats. Depth 32 is RGBA bytes; depth 4 and 8 are one palette
// index per byte with a 16- or 256-entry RGBA palette. Row 0 is the top.
#include "kit/gfx/raster.h"

#include <string>
#include <vector>

namespace kit::gfx {

class Image {
public:
    int width = 0, height = 0;
    int depth = 0;
    int stride = 0; // bytes per row
    std::vector<uint8_t> pixels;
    std::vector<Rgba> palette;
};

Image* ImageCreate(int width, int height, int depth);
// Sizes the pixels (and the palette for depth 4 and 8), zeroed.
Image* ImageAllocatePixels(Image* image);
void ImageDestroy(Image* image);
Rgba ImageGetPixel(const Image* image, int x, int y);

using ImageReader = Image* (*)(const char* name);
using ImageWriter = Image* (*)(Image* image, const char* name);

// Formats are tried in registration order for names without a known extension.
bool ImageRegisterImageFormat(const char* extension, ImageReader reader, ImageWriter writer);
void ImageClearImageFormats();
// A ';'-separated list of folders tried in order ("" = as given).
void ImageSetPath(const char* path);
const std::string& ImageGetPath();

// Reads name along the image path: with a registered extension through that
// format, else name plus each registered extension in order.
Image* ImageRead(const char* name);
// A mask image's grey level (its red, green and blue mean) becomes the alpha of
// the image read by name; the result is 32-bit.
Image* ImageReadMasked(const char* name, const char* maskName);
Image* ImageWrite(Image* image, const char* name);
// Picks the raster format an image needs: 888 when every alpha is 255, else 8888,
// with the palette flag for depth 4 and 8.
int ImageFindRasterFormat(const Image* image);
Raster* RasterSetFromImage(Raster* raster, const Image* image);
Image* ImageSetFromRaster(Image* image, Raster* raster);

// Our BMP format: uncompressed 8, 24 and 32-bit, bottom-up or top-down.
Image* BMPImageRead(const char* name);
Image* BMPImageWrite(Image* image, const char* name);
Image* BMPDecode(const uint8_t* data, size_t size, const char* name);
bool BMPEncode(const Image* image, std::vector<uint8_t>& out);

} // namespace kit::gfx

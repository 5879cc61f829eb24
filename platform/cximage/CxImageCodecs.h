// The kit's file codecs. Decoders fill the image (or set its last error and return false);
// encoders append the file's bytes to `out`.
#pragma once
#include "dib.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CxImage;

namespace cximage
{
bool DecodeGif(CxImage& image, const uint8_t* data, size_t size);

// A GIF file read as far as its first picture's header, kept open for its pixels.
struct GifFile;
struct GifFileCloser
{
    void operator()(GifFile* gif) const;
};
using GifFilePtr = std::unique_ptr<GifFile, GifFileCloser>;
// Reads the header of the file's first picture and checks that every block of its data is there;
// null with the image's last error set when the file is no such GIF.
GifFilePtr OpenGif(CxImage& image, const char* fileName);
bool GifDimensions(const GifFile& source, uint32_t& width, uint32_t& height, uint32_t& bpp);
// The picture's 256 palette entries (those beyond its colour map zero) and transparent index.
const RGBQUAD* GifPalette(const GifFile& source);
long GifTransparentIndex(const GifFile& source);
// Decodes the picture into the image's bitmap, as DecodeGif would from the file's bytes.
bool ReadGifPicture(const GifFile& source, CxImage& image);
// Decodes the picture's rows without a bitmap: row(y, indices) for every picture row y (0 the
// top), in the file's order. False with the image's last error set when the data is damaged.
bool ReadGifRows(const GifFile& source, CxImage& image, const std::function<void(int, const uint8_t*)>& row);
bool EncodeGif(const CxImage& image, uint32_t option, std::vector<uint8_t>& out, std::string& error);

bool DecodeIco(CxImage& image, const uint8_t* data, size_t size);
bool EncodeIco(const CxImage& image, std::vector<uint8_t>& out, std::string& error);

// Windows metafiles (with or without the placeable header) and enhanced metafiles.
bool DecodeMetafile(CxImage& image, const uint8_t* data, size_t size);

// Little-endian reads; the caller has checked the bounds.
inline uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int16_t LeS16(const uint8_t* p)
{
    return int16_t(Le16(p));
}
inline int32_t LeS32(const uint8_t* p)
{
    return int32_t(Le32(p));
}
inline void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
} // namespace cximage

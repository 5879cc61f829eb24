// The kit's file codecs. Decoders fill the image (or set its last error and return false);
// encoders append the file's bytes to `out`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CxImage;

namespace cximage
{
bool DecodeGif(CxImage& image, const uint8_t* data, size_t size);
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

// 32-bit values on a stream in little-endian order, as the picture's records store them.
#pragma once
#include "GStream.h"

#include <cstdint>

inline bool PutLE32(GStream& stream, uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return stream.Write(b, 4) == 4;
}

inline bool PutLE32(GStream& stream, int32_t v)
{
    return PutLE32(stream, static_cast<uint32_t>(v));
}

// On failure v keeps its value.
inline bool GetLE32(GStream& stream, uint32_t& v)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

inline bool GetLE32(GStream& stream, int32_t& v)
{
    uint32_t u;
    if (!GetLE32(stream, u))
        return false;
    v = static_cast<int32_t>(u);
    return true;
}

/*
 * Moves 32-bit integers and doubles to and from byte arrays by shifting one byte at a time, so the
 * result does not depend on the host's byte order or the pointer's alignment. The caller provides
 * 4 bytes for an integer and 8 for a double; no length is checked.
 */
#pragma once

// Fixed byte-order packing for the stream records of the geometry types; internal to the library.

#include <cstdint>
#include <cstring>

namespace byteorder
{

inline void PutBE32(unsigned char* p, int v)
{
    // The unsigned copy gives negatives a defined bit pattern: -2 is stored as FF FF FF FE.
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>(u >> 16);
    p[2] = static_cast<unsigned char>(u >> 8);
    p[3] = static_cast<unsigned char>(u);
}

inline int GetBE32(const unsigned char* p)
{
    return static_cast<int>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                            uint32_t(p[3]));
}

inline void PutLE32(unsigned char* p, int v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline int GetLE32(const unsigned char* p)
{
    return static_cast<int>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                            uint32_t(p[3]) << 24);
}

inline void PutLEDouble(unsigned char* p, double v)
{
    uint64_t u;
    // memcpy takes the bits without breaking the aliasing rules.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline double GetLEDouble(const unsigned char* p)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

} // namespace byteorder

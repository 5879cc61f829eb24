// Helpers shared by the pixel-map tests: a memory service for the maps, test cards with distinct
// pixels, and byte access.
#pragma once
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pixtest
{

// Sets the class-wide memory services once for the whole test program.
inline MemSrv& Memory()
{
    static MemSrv* srv = []
    {
        MemSrv* s = new MemSrv;
        PixMapARGB32::SetMemSrv(s);
        PixChannel::SetMemSrv(s);
        return s;
    }();
    return *srv;
}

// Every test runs in a process of its own: the services are set before any test starts.
inline const bool kMemoryReady = (Memory(), true);

// Pixel (x, y) of a card: blue and green spell the index, so every pixel of a card of fewer than
// 65536 pixels differs; red and alpha vary as well.
inline uint32_t CardPixel(int x, int y, int w)
{
    const uint32_t i = uint32_t(y * w + x);
    const uint32_t b = i & 0xFF, g = (i >> 8) & 0xFF;
    const uint32_t r = uint32_t(x * 37 + y * 101 + 11) & 0xFF;
    const uint32_t a = 255 - (i % 97);
    return a << 24 | r << 16 | g << 8 | b;
}

inline PixMapARGB32 MakeCard(int w, int h)
{
    Memory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) = CardPixel(x, y, w);
    return map;
}

inline std::vector<uint8_t> Bytes(const PixMapARGB32& map)
{
    return std::vector<uint8_t>(map.GetBits(), map.GetBits() + map.GetByteSize());
}

inline uint32_t At(const PixMapARGB32& map, int x, int y)
{
    return *map.GetPixelPtr(x, y);
}

// A fixed pseudo-random sequence, so failures repeat.
struct Lcg
{
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

inline void FillRandom(PixMapARGB32& map, uint32_t seed)
{
    Lcg rng(seed);
    const size_t n = size_t(map.GetWidth()) * size_t(map.GetHeight());
    uint32_t* p = map.GetPixelPtr(0, 0);
    for (size_t i = 0; i < n; ++i)
        p[i] = rng.Next() ^ (rng.Next() << 8);
}

} // namespace pixtest

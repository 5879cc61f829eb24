// What the tests of the wave and dent effects share: the same bytes whole, in halves, in 64 × 64
// tiles and row by row, and `vips mapim` with a coordinate map as the oracle of the nearest-pixel
// renders.
#pragma once
#include "Effect.h"
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "TestEnv.h"
#include "ToneEffectTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavetest
{

// The rectangles of the splits every geometric render must give the whole render's bytes in.
inline std::vector<std::vector<GRect>> Splits(int w, int h)
{
    std::vector<std::vector<GRect>> splits;
    splits.push_back({GRect(0, 0, w, h / 2), GRect(0, h / 2, w, h)});
    splits.push_back({GRect(0, 0, w / 2, h), GRect(w / 2, 0, w, h)});
    std::vector<GRect> tiles;
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    splits.push_back(tiles);
    std::vector<GRect> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    splits.push_back(rows);
    return splits;
}

inline void CheckTiling(Effect& effect, const PixMapARGB32& source, const PixChannel* mask)
{
    const std::vector<uint32_t> whole = tonetest::RenderWhole(effect, source, mask);
    const auto splits = Splits(source.GetWidth(), source.GetHeight());
    const char* names[] = {"halves across", "halves down", "64 x 64 tiles", "single rows"};
    for (size_t s = 0; s < splits.size(); ++s)
        EXPECT_EQ(tonetest::Render(effect, source, splits[s], mask), whole) << names[s];
}

// A source position per destination pixel, x and y.
struct MapPoint
{
    float x;
    float y;
};

// The picture sampled by `vips mapim` at the map's positions with the nearest pixel, all four
// bytes of each pixel; empty when vips fails. The map holds whole numbers, so vips' own rounding
// of positions plays no part.
inline std::vector<uint32_t> VipsMapim(const PixMapARGB32& source, const std::vector<MapPoint>& map,
                                       const std::string& hint)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const std::string dir = testenv::MakeScratchDir(hint);
    const std::vector<uint32_t> pixels = tonetest::Pixels(source);
    std::string pixelBytes(pixels.size() * 4, '\0');
    std::memcpy(pixelBytes.data(), pixels.data(), pixelBytes.size());
    std::string mapBytes(map.size() * sizeof(MapPoint), '\0');
    std::memcpy(mapBytes.data(), map.data(), mapBytes.size());
    if (!testenv::WriteFile(dir + "source.raw", pixelBytes) || !testenv::WriteFile(dir + "map.raw", mapBytes))
        return {};
    const std::string size = std::to_string(w) + " " + std::to_string(h);
    const std::string commands =
        "cd " + tonetest::Quote(dir) + " && vips rawload source.raw source.v " + size +
        " 4 && vips rawload map.raw map.v " + size +
        " 2 --format float && vips mapim source.v out.v map.v --interpolate nearest && vips rawsave out.v "
        "out.raw 2>&1";
    int status = -1;
    const std::string log = testenv::RunCommand(commands, &status);
    EXPECT_EQ(status, 0) << log;
    const std::string out = testenv::ReadFile(dir + "out.raw");
    if (status != 0 || out.size() != pixels.size() * 4)
        return {};
    std::vector<uint32_t> result(pixels.size());
    std::memcpy(result.data(), out.data(), out.size());
    return result;
}

// A mask of partial strengths with blocks of zero.
inline void FillPartialMask(PixChannel& mask)
{
    unsigned char* m = mask.GetBits();
    const int w = mask.GetWidth();
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < w; ++x)
            m[y * w + x] = (x / 11 + y / 7) % 4 == 0 ? 0 : (unsigned char)(255 - (x * 5 + y * 3) % 200);
}

} // namespace wavetest

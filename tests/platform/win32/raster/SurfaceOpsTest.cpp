// Filling and copying on surfaces: clipping to the surface and to regions, and copies within one
// surface that overlap (as scrolling does).
#include "raster/SurfaceOps.h"

#include "RegionTestUtil.h"

#include <random>

using raster::OwnedSurface;
using raster::Rect;
using raster::Region;

namespace
{

// Every pixel gets its own value, so a copy from the wrong place shows.
OwnedSurface Numbered(int w, int h)
{
    OwnedSurface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = uint32_t(1000 * (y + 1) + x);
    return s;
}

uint32_t At(const raster::Surface& s, int x, int y)
{
    return s.Row(y)[x];
}

// The model of CopyRegion: each pixel of the area that lies in both surfaces takes the source
// pixel as it was before the copy.
OwnedSurface ModelCopy(const OwnedSurface& dst, const Region& area, const OwnedSurface& src, int sdx, int sdy)
{
    OwnedSurface out = dst;
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x)
        {
            const int sx = x + sdx, sy = y + sdy;
            if (area.Contains(x, y) && sx >= 0 && sy >= 0 && sx < src.width && sy < src.height)
                out.Row(y)[x] = At(src, sx, sy);
        }
    return out;
}

void ExpectSame(const raster::Surface& a, const raster::Surface& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y)) << x << "," << y;
}

} // namespace

TEST(SurfaceOps, FillRectIsClippedToTheSurfaceAndExcludesRightAndBottom)
{
    OwnedSurface s(6, 4, 7);
    raster::FillRect(s, Rect(-3, 2, 2, 9), 1);
    raster::FillRect(s, Rect(4, 0, 6, 1), 2);
    raster::FillRect(s, Rect(3, 3, 3, 4), 9); // empty
    const uint32_t expected[4][6] = {
        {7, 7, 7, 7, 2, 2}, {7, 7, 7, 7, 7, 7}, {1, 1, 7, 7, 7, 7}, {1, 1, 7, 7, 7, 7}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(s, x, y), expected[y][x]) << x << "," << y;
}

TEST(SurfaceOps, FillRegionTouchesOnlyItsPixels)
{
    OwnedSurface s(8, 8, 0);
    const Region ring =
        Region(Rect(1, 1, 7, 7)).Subtract(Region(Rect(3, 3, 5, 5))).Union(Region(Rect(6, 6, 12, 12)));
    raster::FillRegion(s, ring, 5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(s, x, y), ring.Contains(x, y) ? 5u : 0u) << x << "," << y;
}

TEST(SurfaceOps, FillsOnAnEmptySurfaceDoNothing)
{
    raster::Surface none;
    raster::FillRect(none, Rect(0, 0, 5, 5), 1);
    raster::FillRegion(none, Region(Rect(0, 0, 5, 5)), 1);
    OwnedSurface dst(2, 2, 3);
    raster::CopyRect(dst, 0, 0, none, Rect(0, 0, 2, 2));
    EXPECT_EQ(At(dst, 1, 1), 3u);
}

TEST(SurfaceOps, CopyRectBetweenSurfacesClipsBothSides)
{
    const OwnedSurface src = Numbered(5, 5);
    OwnedSurface dst(4, 4, 0);
    // Source rectangle partly outside the source, destination partly outside the destination.
    raster::CopyRect(dst, 2, -1, src, Rect(-1, 1, 3, 4));
    const Region area(Rect(2, -1, 6, 2));
    // Destination (x, y) takes source (x - 3, y + 2).
    ExpectSame(dst, ModelCopy(OwnedSurface(4, 4, 0), area, src, -3, 2));
    EXPECT_EQ(At(dst, 3, 0), At(src, 0, 2));
    EXPECT_EQ(At(dst, 2, 0), 0u); // its source pixel (-1, 2) does not exist
}

TEST(SurfaceOps, CopyRectWithinOneSurfaceInEveryDirection)
{
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
        {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            OwnedSurface s = Numbered(9, 7);
            const OwnedSurface before = s;
            const Rect from(1, 1, 8, 6);
            raster::CopyRect(s, from.left + dx, from.top + dy, s, from);
            ExpectSame(s, ModelCopy(before, Region(from.Offset(dx, dy)), before, -dx, -dy));
        }
}

TEST(SurfaceOps, CopyRegionWithinOneSurfaceKeepsEverySource)
{
    // Several spans in a row: a span written early must not be the source of a later one.
    std::mt19937 rng(7);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round)
    {
        Region area;
        for (int k = 0; k < 4; ++k)
        {
            const int l = coord(-2, 14), t = coord(-2, 10);
            area |= Region(Rect(l, t, l + coord(1, 6), t + coord(1, 5)));
        }
        const int sdx = coord(-4, 4), sdy = coord(-3, 3);
        OwnedSurface s = Numbered(14, 10);
        const OwnedSurface before = s;
        raster::CopyRegion(s, area, s, sdx, sdy);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSame(s, ModelCopy(before, area, before, sdx, sdy));
    }
}

TEST(SurfaceOps, CopyBetweenViewsOfOneBufferWithDifferentStrides)
{
    // Two views of the same pixels laid out differently: the copy goes through a copy aside.
    OwnedSurface store = Numbered(12, 6);
    raster::Surface narrow;
    narrow.pixels = store.pixels;
    narrow.width = 6;
    narrow.height = 12;
    narrow.stride = 6;
    const OwnedSurface before = store;
    // Narrow pixel (x, y) takes the old store pixel (x + 3, y + 1); row 5 would need store row 6,
    // which does not exist, and keeps its pixels.
    raster::CopyRegion(narrow, Region(Rect(0, 0, 6, 6)), store, 3, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const size_t i = size_t(y) * 6 + size_t(x); // the pixel's index in the shared buffer
            const uint32_t old = At(before, int(i % 12), int(i / 12));
            EXPECT_EQ(narrow.Row(y)[x], y < 5 ? At(before, x + 3, y + 1) : old) << x << "," << y;
        }
}

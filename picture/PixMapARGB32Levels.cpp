// Automatic contrast and levels of a pixel map, from its histogram.
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The first value from below and from above at which the running count reaches the cut.
void CutPoints(const int* hist, int64_t cut, int* low, int* high)
{
    int64_t run = 0;
    *low = 255;
    for (int v = 0; v < 256; ++v)
    {
        run += hist[v];
        // A cut of 0, from a map of fewer than 50 pixels, is met at once, so low becomes 0 and
        // high 255. StretchTable then yields a table that changes nothing.
        if (run >= cut)
        {
            *low = v;
            break;
        }
    }
    run = 0;
    *high = 0;
    for (int v = 255; v >= 0; --v)
    {
        run += hist[v];
        if (run >= cut)
        {
            *high = v;
            break;
        }
    }
}

// Maps low to 0 and high to 255 with a scale in 1/256 units. For 50 and 200 the scale is 65536 /
// 150 = 436, so 125 becomes 75 * 436 >> 8 = 127.
void StretchTable(int low, int high, uint8_t table[256])
{
    int scale = 256;
    // Equal ends would divide by zero; low = 0 with scale 256 leaves every value as it is.
    if (low == high)
        low = 0;
    else
        scale = 65536 / (high - low);
    for (int v = 0; v < 256; ++v)
    {
        const int stretched = static_cast<int>((int64_t(v - low) * scale) >> 8);
        table[v] = static_cast<uint8_t>(std::clamp(stretched, 0, 255));
    }
}

} // namespace

bool PixMapARGB32::AutoContrast()
{
    int hist[768];
    GetHistogram(hist);
    // Two percent of the pixels may lie at or beyond each cut point: 200 of them in a 100 by 100
    // map.
    const int64_t cut = int64_t(m_size.x) * m_size.y / 50;
    int low = 255, high = 0;
    // The widest range over the three channels gives one shared table, so all colours are
    // stretched alike.
    for (int ch = 0; ch < 3; ++ch)
    {
        int l, hi;
        CutPoints(hist + 256 * ch, cut, &l, &hi);
        low = std::min(low, l);
        high = std::max(high, hi);
    }
    uint8_t table[256];
    StretchTable(low, high, table);
    uint8_t* p = GetBits();
    const size_t n = p ? size_t(m_size.x) * size_t(m_size.y) : 0;
    // The fourth byte, alpha, is left alone.
    for (size_t i = 0; i < n; ++i, p += 4)
    {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
    return true;
}

bool PixMapARGB32::AutoLevels()
{
    int hist[768];
    GetHistogram(hist);
    const int64_t cut = int64_t(m_size.x) * m_size.y / 50;
    // The histogram runs red, green, blue; the bytes blue, green, red.
    uint8_t tables[3][256];
    // Unlike AutoContrast, each channel gets its own range and table, which can shift the colour
    // balance.
    for (int ch = 0; ch < 3; ++ch)
    {
        int l, hi;
        CutPoints(hist + 256 * ch, cut, &l, &hi);
        StretchTable(l, hi, tables[2 - ch]);
    }
    uint8_t* p = GetBits();
    const size_t n = p ? size_t(m_size.x) * size_t(m_size.y) : 0;
    for (size_t i = 0; i < n; ++i, p += 4)
    {
        p[0] = tables[0][p[0]];
        p[1] = tables[1][p[1]];
        p[2] = tables[2][p[2]];
    }
    return true;
}

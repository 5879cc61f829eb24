// Finds the palette entry nearest to a colour (smallest squared distance in red, green and blue;
// the lowest index among equals). Colour space is cut into cubes of 8 x 8 x 8 colours; the first
// colour met in a cube lists the entries that can be nearest to anything in it (those no farther
// from the cube than some entry's farthest corner), so each colour then weighs only those.
#pragma once
#include "dib.h"

#include <cstdint>
#include <vector>

class PaletteMatcher
{
  public:
    // count entries of the palette (1 to 256).
    PaletteMatcher(const RGBQUAD* palette, uint32_t count);

    uint8_t Nearest(int red, int green, int blue)
    {
        const uint32_t cell = uint32_t(red >> 3) << 10 | uint32_t(green >> 3) << 5 | uint32_t(blue >> 3);
        if (m_cellStart[cell] < 0)
            BuildCell(cell);
        const uint8_t* c = m_candidates.data() + m_cellStart[cell];
        const int n = m_cellCount[cell];
        int best = 1 << 30;
        uint8_t bestIndex = c[0];
        for (int i = 0; i < n; ++i)
        {
            const Entry& e = m_entries[c[i]];
            const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
            const int d = dr * dr + dg * dg + db * db;
            // Candidates are in index order: the first of equals wins.
            if (d < best)
            {
                best = d;
                bestIndex = c[i];
            }
        }
        return bestIndex;
    }

  private:
    void BuildCell(uint32_t cell);

    struct Entry
    {
        int red, green, blue;
    };
    std::vector<Entry> m_entries;
    std::vector<int32_t> m_cellStart; // offset into m_candidates, -1 until built
    std::vector<uint16_t> m_cellCount;
    std::vector<uint8_t> m_candidates;
};

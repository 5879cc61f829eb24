/*
 * Builds the candidate list of one colour cube when Nearest first needs it. The constructor only
 * copies the palette and marks the cells unbuilt. Lists of all cells share one growing vector, so
 * cells hold offsets, and concurrent lookups on one matcher need outside locking.
 */
#include "PaletteMatcher.h"

#include <algorithm>
#include <climits>

PaletteMatcher::PaletteMatcher(const RGBQUAD* palette, uint32_t count)
    : m_cellStart(32 * 32 * 32, -1), m_cellCount(32 * 32 * 32, 0)
{
    // Even a count of 0 reads one entry; the upper limit keeps indices within uint8_t.
    count = std::clamp<uint32_t>(count, 1, 256);
    m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_entries.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
}

void PaletteMatcher::BuildCell(uint32_t cell)
{
    const int lo[3] = {int(cell >> 10) * 8, int((cell >> 5) & 31) * 8, int(cell & 31) * 8};
    // Squared distance from an entry to the nearest and to the farthest colour of the cube.
    auto span = [&](const Entry& e, bool farthest)
    {
        const int v[3] = {e.red, e.green, e.blue};
        int sum = 0;
        for (int k = 0; k < 3; ++k)
        {
            const int a = lo[k], b = lo[k] + 7;
            int d;
            if (farthest)
                d = std::max(std::abs(v[k] - a), std::abs(v[k] - b));
            else
                d = v[k] < a ? a - v[k] : v[k] > b ? v[k] - b : 0;
            sum += d * d;
        }
        return sum;
    };
    // Some entry lies within bound of every colour in the cube, so entries starting farther away
    // cannot win.
    int bound = INT_MAX;
    for (const Entry& e : m_entries)
        bound = std::min(bound, span(e, true));
    m_cellStart[cell] = int32_t(m_candidates.size());
    uint16_t n = 0;
    // Equality stays in, since a tie may go to the lower index.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (span(m_entries[i], false) <= bound)
        {
            m_candidates.push_back(uint8_t(i));
            ++n;
        }
    m_cellCount[cell] = n;
}

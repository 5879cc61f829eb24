/*
 * Produces destination row j of a stretched image from the two axis plans and the source's rows.
 * Line either takes the nearest source row and maps its columns, or hands over to Combined, which
 * first merges the planned rows into one entry per source column and then merges columns. The
 * result may lie in m_line, which a later call can overwrite, so it must be used before the next
 * one. Null means that no source row was available.
 */
#include "LineMaker.h"

#include "SpanScale.h"

namespace raster
{

const uint32_t* LineMaker::Line(int j)
{
    if (m_multi)
        return Combined(j);
    const int sy = m_y.nearest[size_t(j)];
    // Enlarging repeats source rows, so the last line, null included, is handed out again without
    // mapping its columns a second time.
    if (sy == m_cachedRow)
        return m_cachedLine;
    const uint32_t* row = m_src.Row(sy);
    if (row && !m_x.identity)
    {
        const int n = int(m_line.size());
        const int* map = m_x.nearest.data();
        const int base = m_x.s0;
        uint32_t* out = m_line.data();
        // row[0] is source column s0. In a mirrored plan map[0] is the highest column, so reading
        // starts at the far end and a negative step walks back: columns 7, 6, 5 with s0 = 5 start
        // at row + 2.
        const uint32_t* in = row + (map[0] - base);
        if (m_x.step == 2)
            Halve(in, out, n);
        else if (m_x.doubled)
            Double(in, out, n);
        else if (m_x.step)
        {
            const ptrdiff_t step = m_x.step;
            for (int i = 0; i < n; ++i)
                out[i] = in[i * step];
        }
        else
            for (int i = 0; i < n; ++i)
                out[i] = row[map[i] - base];
        row = out;
    }
    m_cachedRow = sy;
    m_cachedLine = row;
    return row;
}

const uint32_t* LineMaker::Combined(int j)
{
    const int n = int(m_line.size());
    const int base = m_x.s0;
    const size_t window = size_t(m_x.s1 - m_x.s0);
    const int* xFirst = m_x.first.data();
    const int* xTaps = m_x.taps.data();
    bool any = false;
    if (m_sampling == Sampling::Average)
    {
        // Four sums per source column, one for each byte. Adding up rows first means a source row
        // is fetched once per tap, not again for each destination pixel.
        m_columns.assign(window * 4, 0);
        uint64_t* col = m_columns.data();
        for (int t = m_y.first[size_t(j)]; t < m_y.first[size_t(j) + 1]; ++t)
        {
            const uint32_t* row = m_src.Row(m_y.taps[size_t(t)]);
            if (!row)
                continue;
            any = true;
            const uint64_t wy = m_y.weights[size_t(t)];
            for (size_t c = 0; c < window; ++c)
            {
                const uint32_t v = row[c];
                col[4 * c] += (v & 0xFF) * wy;
                col[4 * c + 1] += ((v >> 8) & 0xFF) * wy;
                col[4 * c + 2] += ((v >> 16) & 0xFF) * wy;
                col[4 * c + 3] += (v >> 24) * wy;
            }
        }
        // One available row is enough for a line. The weights of absent rows still count in total,
        // so they act as zero pixels.
        if (!any)
            return nullptr;
        const uint64_t* xWeights = m_x.weights.data();
        // An axis left at its size has total 1, so scaling just one axis works too. Shrinking 3
        // pixels to 2 weighs the first two by 2 and 1 of total 3: bytes 90 and 30 give 210 / 3 =
        // 70.
        const uint64_t total = m_x.total * m_y.total;
        // sum / total rounded to nearest is floor((2 sum + total) / (2 total)). Below 2^40 the
        // numbers are exact in a double and its correctly rounded quotient never crosses an
        // integer, so the floating division (much faster) gives the same result.
        const bool exactInDouble = total < (uint64_t(1) << 40);
        const double denominator = 2.0 * double(total);
        const auto divide = [&](uint64_t sum) -> uint32_t
        {
            if (exactInDouble)
                return uint32_t(double(2 * sum + total) / denominator);
            return uint32_t((sum + total / 2) / total);
        };
        for (int i = 0; i < n; ++i)
        {
            uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
            for (int u = xFirst[i]; u < xFirst[i + 1]; ++u)
            {
                const uint64_t* c = col + 4 * size_t(xTaps[u] - base);
                const uint64_t w = xWeights[u];
                a0 += c[0] * w;
                a1 += c[1] * w;
                a2 += c[2] * w;
                a3 += c[3] * w;
            }
            m_line[size_t(i)] = divide(a0) | divide(a1) << 8 | divide(a2) << 16 | divide(a3) << 24;
        }
        return m_line.data();
    }
    const bool keepBlack = m_sampling == Sampling::And;
    // All ones is neutral for AND and zero for OR, so absent rows leave the result untouched.
    m_combined.assign(window, keepBlack ? 0xFFFFFFFFu : 0u);
    uint32_t* col = m_combined.data();
    for (int t = m_y.first[size_t(j)]; t < m_y.first[size_t(j) + 1]; ++t)
    {
        const uint32_t* row = m_src.Row(m_y.taps[size_t(t)]);
        if (!row)
            continue;
        any = true;
        if (keepBlack)
            for (size_t c = 0; c < window; ++c)
                col[c] &= row[c];
        else
            for (size_t c = 0; c < window; ++c)
                col[c] |= row[c];
    }
    if (!any)
        return nullptr;
    for (int i = 0; i < n; ++i)
    {
        uint32_t v = keepBlack ? 0xFFFFFFFFu : 0u;
        for (int u = xFirst[i]; u < xFirst[i + 1]; ++u)
            v = keepBlack ? (v & col[xTaps[u] - base]) : (v | col[xTaps[u] - base]);
        m_line[size_t(i)] = v;
    }
    return m_line.data();
}

} // namespace raster

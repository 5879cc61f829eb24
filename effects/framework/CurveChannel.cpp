/*
 * Keeps a tone curve in two forms, control points and a 256-entry table, and converts both ways:
 * ComputeTable draws the table from the points, TakeTable picks points that approximate a table.
 * Changing the points leaves the table stale until ComputeTable runs. Smooth alters the table
 * alone, so the next ComputeTable discards its effect. Write and Read carry both forms, so a table
 * that its points would not reproduce survives storing.
 */
#include "CurveChannel.h"

#include "GStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Rounds to the nearest level, so 127.5 gives 128. The limits are applied while the value is still
// a double, because converting an out-of-range double to a byte is undefined.
std::uint8_t ClampLevel(double v)
{
    const double t = std::trunc(v + 0.5);
    return std::uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
}

std::uint8_t ClampLevel(long long v)
{
    return std::uint8_t(std::clamp<long long>(v, 0, 255));
}

void PutLE32(unsigned char* b, std::int32_t v)
{
    // Shifting the unsigned value gives the same bytes on every machine, also for negatives: -2 is
    // stored as FE FF FF FF.
    const auto u = std::uint32_t(v);
    b[0] = std::uint8_t(u);
    b[1] = std::uint8_t(u >> 8);
    b[2] = std::uint8_t(u >> 16);
    b[3] = std::uint8_t(u >> 24);
}

std::int32_t GetLE32(const unsigned char* b)
{
    return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                        std::uint32_t(b[3]) << 24);
}

} // namespace

CurveChannel::CurveChannel(int channel) : m_channel(channel)
{
    Reset();
}

void CurveChannel::Reset()
{
    SetDefaultPoints();
    m_saved[0] = table[0];
}

void CurveChannel::SetDefaultPoints()
{
    points.assign({GPoint(0, 0), GPoint(255, 255)});
    ComputeTable(ModeLinear);
}

void CurveChannel::SetWhitePoint(int v)
{
    // With v = 200, level 40 becomes 51 and 200 to 255 become 255. At v = 0 or 255 two points
    // share an x; ComputeTable skips that segment.
    points.assign({GPoint(0, 0), GPoint(v, 255), GPoint(255, 255)});
    ComputeTable(ModeLinear);
}

void CurveChannel::TakeTable(const std::array<std::uint8_t, 256>& stored, int maxPoints)
{
    // The end points, then, one at a time, the level where straight lines through the points so
    // far stray farthest from the table.
    CurveChannel traced(m_channel);
    // Tracing works on a separate channel, so the trial calls of ComputeTable do not touch this
    // one's table or flag.
    traced.points.assign({GPoint(0, stored[0]), GPoint(255, stored[255])});
    for (;;)
    {
        traced.ComputeTable(ModeLinear);
        // Starting at 1 ignores errors of a single level. The strict comparison below gives ties
        // to the lower level. For a table that is 0 below 128 and 255 from there on, the points
        // added are (127, 0) and then (128, 255), after which the lines match.
        int worst = -1, worstError = 1;
        for (int x = 1; x < 255; ++x)
        {
            const int error = std::abs(int(traced.table[size_t(x)]) - int(stored[size_t(x)]));
            if (error > worstError)
            {
                worst = x;
                worstError = error;
            }
        }
        if (worst < 0 || int(traced.points.size()) >= std::max(maxPoints, 2))
            break;
        // Inserting before the first larger x keeps the points sorted; the end point at 255
        // guarantees a match, as worst is at most 254.
        const auto at = std::find_if(traced.points.begin(), traced.points.end(),
                                     [worst](const GPoint& p) { return p.x > worst; });
        traced.points.insert(at, GPoint(worst, stored[size_t(worst)]));
    }
    points = std::move(traced.points);
    table = stored;
    m_saved = stored;
    m_tableStands = true;
}

void CurveChannel::ComputeTable(int mode)
{
    m_tableStands = false;
    const int n = int(points.size());
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
    {
        // Missing neighbours at either end are replaced by the nearest end point. In the last
        // round p1 and p2 are the same point.
        const GPoint& p0 = points[size_t(std::max(i - 1, 0))];
        const GPoint& p1 = points[size_t(i)];
        const GPoint& p2 = points[size_t(std::min(i + 1, n - 1))];
        const GPoint& p3 = points[size_t(i + 2 < n ? i + 2 : std::min(i + 1, n - 1))];
        if (mode == ModeLinear)
        {
            // Equal x values would divide by zero below, and a segment wholly outside 0 to 255 has
            // no entry to fill.
            if (p1.x == p2.x || p2.x < 0 || p1.x > 255)
                continue;
            // 64 bits: stored points may lie anywhere, and only levels 0..255 are visited.
            const long long x1 = p1.x, x2 = p2.x;
            const double step = double((long long)p2.y - p1.y) / double(x2 - x1);
            long long x = x1;
            double y = p1.y;
            // Moves the start to level 0 along the line: from (-10, 0) to (90, 100) the step is 1,
            // so level 0 gets 10.
            if (x < 0)
            {
                y += step * double(-x);
                x = 0;
            }
            for (; x <= x2 && x <= 255; ++x, y += step)
                table[size_t(x)] = ClampLevel(y);
        }
        else
        {
            // Catmull-Rom through p1 and p2, sampled a thousand times.
            const double ax3 = -double(p0.x) + 3.0 * p1.x - 3.0 * p2.x + p3.x;
            const double ax2 = 2.0 * p0.x - 5.0 * p1.x + 4.0 * p2.x - p3.x;
            const double ax1 = double(p2.x) - p0.x;
            const double ax0 = 2.0 * p1.x;
            const double ay3 = -double(p0.y) + 3.0 * p1.y - 3.0 * p2.y + p3.y;
            const double ay2 = 2.0 * p0.y - 5.0 * p1.y + 4.0 * p2.y - p3.y;
            const double ay1 = double(p2.y) - p0.y;
            const double ay0 = 2.0 * p1.y;
            double t = 0;
            // Where several samples round to the same x, the last one wins. t stops short of 1;
            // the end point is written by the next round, which starts on it.
            for (int k = 0; k < 1000; ++k, t += 1.0 / 1000)
            {
                const double x = (ax3 * t * t * t + ax2 * t * t + ax1 * t + ax0) * 0.5;
                const double y = (ay3 * t * t * t + ay2 * t * t + ay1 * t + ay0) * 0.5;
                table[ClampLevel(x)] = ClampLevel(y);
            }
        }
    }
    const GPoint& first = points.front();
    const GPoint& last = points.back();
    // Holds the curve flat outside the end points. It runs after the segments, so it also replaces
    // entries that spline samples left beyond them.
    for (long long x = 0; x < first.x && x < 256; ++x)
        table[size_t(x)] = ClampLevel((long long)first.y);
    for (long long x = std::max<long long>((long long)last.x + 1, 0); x < 256; ++x)
        table[size_t(x)] = ClampLevel((long long)last.y);
}

bool CurveChannel::IsIdentity() const
{
    for (int i = 0; i < 256; ++i)
        if (table[size_t(i)] != i)
            return false;
    return true;
}

void CurveChannel::Smooth()
{
    // Averages come from a copy, so no entry is computed from neighbours already smoothed.
    const std::array<std::uint8_t, 256> old = table;
    for (int i = 1; i <= 254; ++i)
    {
        // Where the outer neighbour does not exist, the inner one counts twice: with 10, 20, 30,
        // 40 at the start, entry 1 becomes (10 + 10 + 20 + 30 + 40) / 5 = 22.
        const int a = old[size_t(i - 2 < 0 ? i - 1 : i - 2)];
        const int b = old[size_t(i + 2 > 255 ? i + 1 : i + 2)];
        table[size_t(i)] =
            std::uint8_t((a + old[size_t(i - 1)] + old[size_t(i)] + old[size_t(i + 1)] + b) / 5);
    }
}

bool CurveChannel::Write(GStream& stream) const
{
    unsigned char count[4];
    PutLE32(count, std::int32_t(points.size()));
    if (stream.Write(table.data(), 256) != 256 || stream.Write(count, 4) != 4)
        return false;
    bool ok = true;
    for (const GPoint& p : points)
    {
        unsigned char b[8];
        PutLE32(b, p.x);
        PutLE32(b + 4, p.y);
        // A failed point does not stop the loop, but the result stays false from then on.
        ok = stream.Write(b, 8) == 8 && ok;
    }
    return ok;
}

bool CurveChannel::Read(GStream& stream)
{
    // Everything is read into locals and assigned only at the end, which leaves the channel
    // unchanged on failure.
    std::array<std::uint8_t, 256> newTable;
    unsigned char count[4];
    if (stream.Read(newTable.data(), 256) != 256 || stream.Read(count, 4) != 4)
        return false;
    const std::int32_t n = GetLE32(count);
    // Fewer than two points make no curve; a huge count is damage, not a curve.
    if (n < 2 || n > kMaxStoredPoints)
        return false;
    GVector<GPoint> newPoints;
    newPoints.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        unsigned char b[8];
        if (stream.Read(b, 8) != 8)
            return false;
        newPoints.emplace_back(GetLE32(b), GetLE32(b + 4));
    }
    table = newTable;
    points = std::move(newPoints);
    // The record brought its own points, so the table may be rebuilt from them.
    m_tableStands = false;
    return true;
}

// The tone-curve channel: tables from points in both modes, the white point, smoothing, and the
// stored record (checked by an independent reader; damaged records refused whole).
#include "CurveChannel.h"

#include "GMemStream.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The buffer is exactly StreamSize long, so a record longer than announced has no room and a
// shorter one fails the Tell check.
std::vector<unsigned char> Record(const CurveChannel& channel)
{
    std::vector<unsigned char> bytes(size_t(channel.StreamSize()));
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessWrite);
    EXPECT_TRUE(channel.Write(stream));
    EXPECT_EQ(stream.Tell(), channel.StreamSize());
    return bytes;
}

TEST(CurveChannel, ANewChannelIsTheIdentityInBothModes)
{
    CurveChannel channel(2);
    EXPECT_EQ(channel.GetChannel(), 2);
    ASSERT_EQ(channel.points.size(), 2u);
    EXPECT_EQ(channel.points[0], GPoint(0, 0));
    EXPECT_EQ(channel.points[1], GPoint(255, 255));
    EXPECT_TRUE(channel.IsIdentity());
    for (int mode : {CurveChannel::ModeLinear, CurveChannel::ModeSpline})
    {
        // Filled with a wrong value first, so the identity must come from ComputeTable and not
        // from the constructor.
        channel.table.fill(7);
        channel.ComputeTable(mode);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(channel.table[size_t(i)], i) << "mode " << mode << " level " << i;
        EXPECT_TRUE(channel.IsIdentity());
    }
    channel.table[37] = 36;
    EXPECT_FALSE(channel.IsIdentity());
}

TEST(CurveChannel, AWhitePointStretchesTheLevelsBelowItToFullWhite)
{
    for (int v : {128, 200, 100, 50, 1, 255})
    {
        CurveChannel channel(1);
        channel.SetWhitePoint(v);
        ASSERT_EQ(channel.points.size(), 3u);
        EXPECT_EQ(channel.points[1], GPoint(v, 255));
        for (int x = 0; x < 256; ++x)
        {
            // Scales by 255 / v and rounds to nearest: with v = 200, level 100 gives 127.5 + 0.5 =
            // 128. For v = 255 this is the identity, and for v = 1 just level 0 stays black.
            const int expected = x >= v ? 255 : int(std::trunc(x * 255.0 / v + 0.5));
            // Accumulated steps may land half a level away from the direct formula; 128 is exact.
            if (v == 128)
                ASSERT_EQ(channel.table[size_t(x)], expected) << "level " << x;
            else
                ASSERT_NEAR(channel.table[size_t(x)], expected, 1) << "white " << v << " level " << x;
        }
    }
}

TEST(CurveChannel, BothModesPassThroughEveryPoint)
{
    const std::vector<GPoint> points = {GPoint(10, 30), GPoint(64, 200), GPoint(128, 90), GPoint(230, 250)};
    for (int mode : {CurveChannel::ModeLinear, CurveChannel::ModeSpline})
    {
        CurveChannel channel(0);
        channel.points.assign(points.begin(), points.end());
        channel.ComputeTable(mode);
        // Lines hit every point; later spline samples that round to the same level may move it a little.
        for (const GPoint& p : points)
        {
            if (mode == CurveChannel::ModeLinear)
                EXPECT_EQ(channel.table[size_t(p.x)], p.y) << "x " << p.x;
            else
                EXPECT_NEAR(channel.table[size_t(p.x)], p.y, 3) << "x " << p.x;
        }
        // Outside the first and last point the curve is flat.
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(channel.table[size_t(x)], 30) << x;
        for (int x = 231; x < 256; ++x)
            ASSERT_EQ(channel.table[size_t(x)], 250) << x;
        if (mode == CurveChannel::ModeLinear)
        {
            // The line falls 110 over 64 levels, so level 96 lies at 145. At level 80 it lies at
            // 172.5, half a level from either neighbour, hence the tolerance of 0.5; the 1e-9
            // covers floating-point error.
            for (int x = 64; x <= 128; ++x)
                ASSERT_NEAR(channel.table[size_t(x)], 200 - (x - 64) * 110.0 / 64, 0.5 + 1e-9) << x;
        }
    }
    // The spline overshoots between 64 and 128 where the lines do not.
    CurveChannel spline(0), lines(0);
    spline.points.assign(points.begin(), points.end());
    lines.points.assign(points.begin(), points.end());
    spline.ComputeTable(CurveChannel::ModeSpline);
    lines.ComputeTable(CurveChannel::ModeLinear);
    // At level 70 the straight line has already dropped to about 189.7, while the spline, arriving
    // steeply from 30, is still carried above it.
    EXPECT_GT(spline.table[70], lines.table[70]);
}

TEST(CurveChannel, PointsFarOutsideTheLevelsNeitherHangNorOverrun)
{
    CurveChannel channel(0);
    // Stepping one level at a time from the first point would take about two billion steps, and
    // writing at the points' own x would leave the 256 entries. The middle point is the one with a
    // known result.
    channel.points.assign({GPoint(-2000000000, -5), GPoint(128, 128), GPoint(2000000000, 900)});
    for (int mode : {CurveChannel::ModeLinear, CurveChannel::ModeSpline})
    {
        channel.ComputeTable(mode);
        EXPECT_EQ(channel.table[128], 128) << mode;
    }
    // Both points lie right of the table, so its levels come before the first point and take that
    // point's y, 10.
    channel.points.assign({GPoint(300, 10), GPoint(400, 20)});
    channel.ComputeTable(CurveChannel::ModeLinear);
    EXPECT_EQ(channel.table[255], 10);
    // Now both lie to the left, and the last y, 20, continues across the table.
    channel.points.assign({GPoint(-400, 10), GPoint(-300, 20)});
    channel.ComputeTable(CurveChannel::ModeLinear);
    EXPECT_EQ(channel.table[0], 20);
}

TEST(CurveChannel, SmoothingAveragesFiveNeighboursAndKeepsTheEnds)
{
    CurveChannel identity(0);
    identity.Smooth();
    // Sums are divided by 5 and truncated. Entry 254 has no second neighbour on the right and
    // takes 255 twice: (252 + 253 + 254 + 255 + 255) / 5 = 253.8, stored as 253.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity.table[size_t(i)], i == 254 ? 253 : i) << i;

    CurveChannel spike(0);
    spike.table.fill(0);
    spike.table[100] = 255;
    spike.Smooth();
    // 255 / 5 = 51 for the five entries that have the spike in reach. The averages must come from
    // the old values: smoothed in place, entry 99 would add the new 51 of entry 98 and give 61.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(spike.table[size_t(i)], i >= 98 && i <= 102 ? 51 : 0) << i;

    // Entry 1 takes entry 0 twice; entry 0 and 255 stay.
    CurveChannel ends(0);
    ends.table.fill(0);
    ends.table[0] = 250;
    ends.table[255] = 5;
    ends.Smooth();
    EXPECT_EQ(ends.table[0], 250);
    EXPECT_EQ(ends.table[1], 100);
    EXPECT_EQ(ends.table[2], 50);
    EXPECT_EQ(ends.table[254], 2);
    EXPECT_EQ(ends.table[255], 5);
}

TEST(CurveChannel, TheRecordAsAnIndependentReaderSeesIt)
{
    CurveChannel white(1);
    white.SetWhitePoint(200);
    CurveChannel odd(3);
    // Coordinates that need a full signed 32 bits: 70000 does not fit in 16, 16777216 sets just
    // the top byte, and the negatives show that the sign is kept.
    odd.points.assign({GPoint(-1, 70000), GPoint(5, -2), GPoint(255, 16777216)});
    odd.table.fill(0);
    odd.table[0] = 1;
    odd.table[255] = 254;
    std::vector<unsigned char> bytes = Record(white);
    const std::vector<unsigned char> second = Record(odd);
    // Two records back to back make the reader find the end of the first from its count. Each has
    // 256 table bytes, a 4-byte count and 3 points of 8 bytes, 284 in all.
    bytes.insert(bytes.end(), second.begin(), second.end());
    EXPECT_EQ(bytes.size(), size_t(284 + 284));

    const std::string path = testenv::MakeScratchDir("curve-records") + "records.bin";
    ASSERT_TRUE(testenv::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    int status = -1;
    const std::string out = testenv::RunCommand("python3 " CURVE_RECORDS_SCRIPT " " + path, &status);
    ASSERT_EQ(status, 0) << out;
    auto tableLine = [](const CurveChannel& c)
    {
        std::string line;
        for (int i = 0; i < 256; ++i)
            line += (i ? " " : "") + std::to_string(c.table[size_t(i)]);
        return line + "\n";
    };
    EXPECT_EQ(out, "points=3 0,0 200,255 255,255\n" + tableLine(white) +
                       "points=3 -1,70000 5,-2 255,16777216\n" + tableLine(odd));
}

TEST(CurveChannel, ARecordReadsBackToTheSameCurve)
{
    CurveChannel written(2);
    written.points.assign({GPoint(0, 10), GPoint(90, 40), GPoint(160, 230), GPoint(255, 200)});
    written.ComputeTable(CurveChannel::ModeSpline);
    written.table[3] = 99; // a freehand touch the points do not explain
    std::vector<unsigned char> bytes = Record(written);
    CurveChannel read(2);
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(stream.Tell(), int(bytes.size()));
    // Entry 3 holds 99, so a Read that rebuilt the table from the points would fail here.
    EXPECT_EQ(read.table, written.table);
    EXPECT_EQ(std::vector<GPoint>(read.points.begin(), read.points.end()),
              std::vector<GPoint>(written.points.begin(), written.points.end()));
}

TEST(CurveChannel, ADamagedRecordIsRefusedWholeAndChangesNothing)
{
    CurveChannel source(1);
    source.SetWhitePoint(150);
    const std::vector<unsigned char> whole = Record(source);

    CurveChannel kept(1);
    // A falling line, unlike the source's curve, so that a table or point copied from a refused
    // record would show.
    kept.points.assign({GPoint(0, 255), GPoint(255, 0)});
    kept.ComputeTable(CurveChannel::ModeLinear);
    const auto keptTable = kept.table;
    auto unchanged = [&](const char* what, size_t n)
    {
        EXPECT_EQ(kept.table, keptTable) << what << " " << n;
        ASSERT_EQ(kept.points.size(), 2u) << what << " " << n;
        EXPECT_EQ(kept.points[0], GPoint(0, 255)) << what << " " << n;
    };

    // Every cut length, inside the table, the count and the points.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        // The whole record has 284 bytes: cuts at 0 to 255 end in the table, 256 to 259 in the
        // count, and 260 to 283 in the points.
        std::vector<unsigned char> part(whole.begin(), whole.begin() + long(cut));
        GMemStream stream(part.data(), int(part.size()), GStream::AccessRead);
        EXPECT_FALSE(kept.Read(stream)) << "cut at " << cut;
        unchanged("cut at", cut);
    }
    // Counts that make no curve, or more than any editor makes, with room for every point.
    for (int count : {-1, 0, 1, CurveChannel::kMaxStoredPoints + 1, 0x7FFFFFFF, int(0x80000000u)})
    {
        // A good table followed by the count, lowest byte first. The cast to unsigned keeps the
        // shift of negative counts well defined.
        std::vector<unsigned char> bytes(whole.begin(), whole.begin() + 256);
        for (int b = 0; b < 4; ++b)
            bytes.push_back((unsigned char)(unsigned(count) >> (8 * b)));
        // Adds bytes for 300 points, so the counts -1, 0 and 1 must be refused for their value and
        // not because the data runs out.
        bytes.resize(bytes.size() + 8 * 300, 1);
        GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
        EXPECT_FALSE(kept.Read(stream)) << "count " << count;
        unchanged("count", size_t(count));
    }
}

TEST(CurveChannel, WritingIntoTooSmallAStreamFails)
{
    CurveChannel channel(0);
    // A new channel has two points and needs 256 + 4 + 16 = 276 bytes. The sizes stop at the
    // start, in the table, in the count, before the first point and one byte short of the end.
    for (int size : {0, 100, 259, 260, 275})
    {
        std::vector<unsigned char> bytes(size_t(size) + 1);
        GMemStream stream(bytes.data(), size, GStream::AccessWrite);
        EXPECT_FALSE(channel.Write(stream)) << size;
    }
}

TEST(CurveChannel, ResetKeepsTheFirstEntryForFreehandMode)
{
    CurveChannel channel(0);
    channel.points.assign({GPoint(0, 40), GPoint(255, 255)});
    channel.ComputeTable(CurveChannel::ModeLinear);
    EXPECT_EQ(channel.table[0], 40);
    channel.RestoreSavedEntry();
    // Entry 0 goes back to the identity's 0, while entry 1 keeps the computed 40 + 215 / 255,
    // rounded to 41.
    EXPECT_EQ(channel.table[0], 0);
    EXPECT_EQ(channel.table[1], 41);
    channel.Reset();
    EXPECT_TRUE(channel.IsIdentity());
    EXPECT_EQ(channel.points.size(), 2u);
}

TEST(CurveChannel, ATableTakenWithoutPointsTracesThemAndStandsUntilTheyAreEdited)
{
    struct Case
    {
        const char* name;
        double (*curve)(double); // level 0..1 to level 0..1
        size_t mostPoints;       // traced points when the editor allows 20
    };
    // The last number limits the traced points: the two lines meet between levels 127 and 128, so
    // four points are allowed, while the inverse is one line and needs just its two ends.
    const Case cases[] = {
        {"gamma", [](double v) { return std::pow(v, 0.45); }, 20},
        {"two lines", [](double v) { return v < 0.5 ? v * 0.4 : 0.2 + (v - 0.5) * 1.6; }, 4},
        {"inverse", [](double v) { return 1.0 - v; }, 2},
        {"sine", [](double v) { return 0.5 + 0.4 * std::sin(v * 6.0); }, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 256> stored;
        for (int i = 0; i < 256; ++i)
            stored[size_t(i)] = std::uint8_t(std::lround(255.0 * c.curve(i / 255.0)));
        CurveChannel channel(2);
        channel.TakeTable(stored, 20);
        EXPECT_EQ(channel.table, stored);
        EXPECT_TRUE(channel.TableStands());
        const auto& points = channel.points;
        ASSERT_GE(points.size(), 2u);
        EXPECT_LE(points.size(), c.mostPoints);
        EXPECT_EQ(points.front(), GPoint(0, stored[0]));
        EXPECT_EQ(points.back(), GPoint(255, stored[255]));
        for (size_t p = 1; p < points.size(); ++p)
        {
            EXPECT_LT(points[p - 1].x, points[p].x);
            EXPECT_EQ(points[p].y, stored[size_t(points[p].x)]);
        }
        // Freehand mode starts from the stored table.
        channel.RestoreSavedEntry();
        // The saved entry must have come from the stored table: the inverse starts at 255, and the
        // 0 of a new channel would change it.
        EXPECT_EQ(channel.table, stored);

        // Lines through the traced points come within a level of the table where the editor's
        // points suffice, and close to it where they do not.
        CurveChannel lines(2);
        lines.points = points;
        lines.ComputeTable(CurveChannel::ModeLinear);
        int worst = 0;
        for (int i = 0; i < 256; ++i)
            worst = std::max(worst, std::abs(int(lines.table[size_t(i)]) - int(stored[size_t(i)])));
        // Fewer than 20 points means the tracing stopped by itself and not at the limit, so it
        // must be within one level.
        if (points.size() < 20)
            EXPECT_LE(worst, 1);
        else
            EXPECT_LE(worst, 3);

        // An edit of the points rebuilds the table from them; so does reading a record.
        channel.ComputeTable(CurveChannel::ModeLinear);
        EXPECT_FALSE(channel.TableStands());
        EXPECT_EQ(channel.table, lines.table);
        // Taken again so that the table stands before Read, which has to end that state.
        channel.TakeTable(stored, 20);
        const std::vector<unsigned char> bytes = Record(CurveChannel(1));
        GMemStream in(const_cast<unsigned char*>(bytes.data()), int(bytes.size()), GStream::AccessRead);
        ASSERT_TRUE(channel.Read(in));
        EXPECT_FALSE(channel.TableStands());
    }
    // The editor's limit of points holds even for a table that needs more.
    std::array<std::uint8_t, 256> noise;
    // 97 is odd, so the entries visit all 256 levels once each, in jumps: 0, 97, 194, 35. Lines
    // through 20 points cannot follow that.
    for (int i = 0; i < 256; ++i)
        noise[size_t(i)] = std::uint8_t((i * 97) % 256);
    CurveChannel channel(0);
    channel.TakeTable(noise, 20);
    EXPECT_EQ(channel.points.size(), 20u);
    EXPECT_EQ(channel.table, noise);
}
} // namespace

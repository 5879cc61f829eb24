#include "ClipRect.h"
#include "GMemStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const GRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

using Bytes = std::vector<unsigned char>;

TEST(ClipRect, StartsEmptyAndClears)
{
    ClipRect r;
    EXPECT_EQ(r, GRect(0, 0, 0, 0));
    EXPECT_TRUE(r.IsEmpty());

    r = ClipRect(GRect(1, 2, 3, 4));
    EXPECT_EQ(r, GRect(1, 2, 3, 4));
    EXPECT_EQ(r.Clear(), GRect(0, 0, 0, 0)); // returns the cleared rectangle
    EXPECT_EQ(r, GRect(0, 0, 0, 0));

    r = ClipRect(-1, -2, 3, 4);
    r.Reset();
    EXPECT_EQ(r, GRect(0, 0, 0, 0));

    ClipRect copy;
    copy.Assign(ClipRect(5, 6, 7, 8));
    EXPECT_EQ(copy, GRect(5, 6, 7, 8));
}

TEST(ClipRect, Emptiness)
{
    struct Case
    {
        ClipRect r;
        bool empty;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, true},  {{4, 1, 4, 9}, true}, // left = right, top < bottom
        {{1, 4, 9, 4}, true},                        // top = bottom
        {{9, 1, 4, 5}, false},                       // right < left is not empty by this rule
        {{0, 0, 1, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.r.IsEmpty(), c.empty) << ::testing::PrintToString(c.r);
}

TEST(ClipRect, Unite)
{
    struct Case
    {
        ClipRect start, other, expected;
    };
    const Case cases[] = {
        // An empty rectangle becomes the other, wherever it lies: no union with (0, 0, 0, 0).
        {{0, 0, 0, 0}, {100, 200, 110, 220}, {100, 200, 110, 220}},
        {{-50, -50, -50, 10}, {100, 200, 110, 220}, {100, 200, 110, 220}},
        // ... even when the other is empty too.
        {{0, 0, 0, 0}, {7, 7, 7, 9}, {7, 7, 7, 9}},
        // An empty other leaves a non-empty rectangle unchanged.
        {{10, 10, 20, 20}, {0, 0, 0, 0}, {10, 10, 20, 20}},
        {{10, 10, 20, 20}, {50, 50, 50, 60}, {10, 10, 20, 20}},
        // Otherwise the union.
        {{10, 10, 20, 20}, {15, -5, 30, 12}, {10, -5, 30, 20}},
        {{-3, -4, -1, -2}, {1, 2, 3, 4}, {-3, -4, 3, 4}},
    };
    for (const Case& c : cases)
    {
        ClipRect r = c.start;
        r.Unite(c.other);
        EXPECT_EQ(r, c.expected) << ::testing::PrintToString(c.start) << " + "
                                 << ::testing::PrintToString(c.other);
        ClipRect s = c.start;
        s |= c.other;
        EXPECT_EQ(s, c.expected);
    }

    // Accumulating as the picture does: start empty, unite piece by piece.
    ClipRect area;
    for (const ClipRect& piece : {ClipRect(50, 50, 60, 60), ClipRect(), ClipRect(40, 55, 45, 70)})
        area |= piece;
    EXPECT_EQ(area, GRect(40, 50, 60, 70));
}

TEST(ClipRect, MovedBy)
{
    EXPECT_EQ(ClipRect::MovedBy(ClipRect(0, 0, 10, 5), GPoint(100, -20)), GRect(100, -20, 110, -15));
    EXPECT_EQ(ClipRect::MovedBy(ClipRect(3, 4, 5, 6), GPoint(0, 0)), GRect(3, 4, 5, 6));
}

TEST(ClipRect, StreamForm)
{
    unsigned char buffer[32];
    std::memset(buffer, 0xCC, sizeof buffer);
    GMemStream out(buffer, sizeof buffer, GStream::AccessReadWrite);
    const ClipRect r(-1, 2, 0x01020304, -0x7FFFFFFF - 1);
    ASSERT_TRUE(r.Write(out));
    ASSERT_EQ(out.Tell(), 16);
    EXPECT_EQ(Bytes(buffer, buffer + 16),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 1, 2, 3, 4, 0x80, 0, 0, 0}));

    // Read at the same position restores every coordinate, negatives included.
    ASSERT_TRUE(out.Seek(0, GStream::SeekStart));
    ClipRect back;
    ASSERT_TRUE(back.Read(out));
    EXPECT_EQ(back, r);

    // A record cut short fails and changes nothing; so does a stream without room.
    GMemStream shortIn(buffer, 15, GStream::AccessRead);
    ClipRect kept(1, 1, 2, 2);
    EXPECT_FALSE(kept.Read(shortIn));
    EXPECT_EQ(kept, GRect(1, 1, 2, 2));
    GMemStream shortOut(buffer, 12, GStream::AccessWrite);
    EXPECT_FALSE(r.Write(shortOut));
}

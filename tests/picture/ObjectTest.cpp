/*
 * Checks how an object layer softens its edges and how layers of one picture get their names. The
 * softening tests paint an object with colours that differ per pixel, call SoftenEdges and read
 * the pixels back, so a shifted or smeared copy shows up. The naming test puts objects into a
 * picture's layer stack and renames them to steer which number comes next. The fixture sets up
 * pixel memory before each test body makes its first object.
 */
#include "Object.h"
#include "ChannelRoutines.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using BV::Object;
using BV::Picture;

using testenv::UsePixelMemory;

namespace
{

class ObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

// Opaque, every pixel its own colour.
uint32_t Opaque(int x, int y)
{
    // The channels stay inside their bytes for the sizes used here: at x = y = 9 they are 183, 187
    // and 82.
    return 0xff000000u | uint32_t(20 * x + 3) << 16 | uint32_t(20 * y + 7) << 8 | uint32_t(x * y + 1);
}

} // namespace

TEST_F(ObjectTest, SoftEdgeMarginTable)
{
    const struct
    {
        // The expected margin is three quarters of the radius, rounded down: 127 gives 95, 1 gives
        // 0. Negative radii give 0, and INT_MAX must get through without the multiplication
        // overflowing.
        int radius, margin;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {8, 6}, {127, 95}, {-8, 0}, {INT_MAX, 1610612735}};
    for (const auto& c : cases)
        EXPECT_EQ(Object::GetSoftEdgeMargin(c.radius), c.margin) << c.radius;
}

TEST_F(ObjectTest, SoftenEdgesGrowsFadesAndContinuesTheEdgeColours)
{
    Object o(GPoint(40, 50), GPoint(10, 10), nullptr);
    PixMapARGB32& px = *o.GetPixels();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            *px.GetPixelPtr(x, y) = Opaque(x, y);

    ASSERT_TRUE(o.SoftenEdges(8));
    // Radius 8 has a margin of 6 on each side, so 10 becomes 10 + 2 * 6 = 22. The position stays
    // and the far corner moves to 40 + 22, 50 + 22.
    ASSERT_EQ(o.GetSize(), GPoint(22, 22));
    EXPECT_EQ(o.GetPosition(), GPoint(40, 50));
    EXPECT_EQ(o.GetDeformation().corners[2], P2D(62, 72));

    // The alpha is the blur of the grown coverage: 255 over the original 10 x 10 at (6, 6).
    std::vector<unsigned char> alpha(22 * 22, 0);
    for (int y = 6; y < 16; ++y)
        for (int x = 6; x < 16; ++x)
            alpha[size_t(y * 22 + x)] = 255;
    ASSERT_TRUE(BlurChannel(8, false, alpha.data(), GPoint(22, 22), 1, 0));

    const PixMapARGB32& out = *o.GetPixels();
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
        {
            const uint32_t p = *out.GetPixelPtr(x, y);
            ASSERT_EQ(p >> 24, alpha[size_t(y * 22 + x)]) << x << "," << y;
            // Colours: the original inside, the nearest edge pixel's colour in the border.
            const int sx = x < 6 ? 0 : x > 15 ? 9 : x - 6;
            // Clamps to the source: 3 maps to 0, 10 to 4 and 17 to 9.
            const int sy = y < 6 ? 0 : y > 15 ? 9 : y - 6;
            ASSERT_EQ(p & 0xffffff, Opaque(sx, sy) & 0xffffff) << x << "," << y;
        }
    // The outermost pixels nearly vanish, the centre stays (nearly) opaque.
    for (int i = 0; i < 22; ++i)
    {
        EXPECT_LT(*out.GetPixelPtr(i, 0) >> 24, 8u);
        EXPECT_LT(*out.GetPixelPtr(0, i) >> 24, 8u);
        EXPECT_LT(*out.GetPixelPtr(i, 21) >> 24, 8u);
        EXPECT_LT(*out.GetPixelPtr(21, i) >> 24, 8u);
    }
    EXPECT_GT(*out.GetPixelPtr(10, 10) >> 24, 200u);
    EXPECT_GT(*out.GetPixelPtr(11, 11) >> 24, *out.GetPixelPtr(6, 11) >> 24);
}

TEST_F(ObjectTest, SoftenEdgesWithoutARadiusChangesNothing)
{
    for (int radius : {0, -1, -40})
    {
        Object o(GPoint(0, 0), GPoint(5, 4), nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                *o.GetPixels()->GetPixelPtr(x, y) = Opaque(x, y);
        ASSERT_TRUE(o.SoftenEdges(radius)) << radius;
        EXPECT_EQ(o.GetSize(), GPoint(5, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(*o.GetPixels()->GetPixelPtr(x, y), Opaque(x, y));
    }
}

TEST_F(ObjectTest, SoftenEdgesBeyondAnyCanvasFailsAndKeepsTheObject)
{
    Object o(GPoint(0, 0), GPoint(3, 3), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            *o.GetPixels()->GetPixelPtr(x, y) = Opaque(x, y);
    EXPECT_FALSE(o.SoftenEdges(INT_MAX));
    // Here the margin is 150000 and the side 300003, which still fits an int, so this refusal does
    // not depend on arithmetic overflow as the one for INT_MAX may.
    EXPECT_FALSE(o.SoftenEdges(200000));
    EXPECT_EQ(o.GetSize(), GPoint(3, 3));
    EXPECT_EQ(*o.GetPixels()->GetPixelPtr(2, 1), Opaque(2, 1));
}

TEST_F(ObjectTest, ObjectsOfOnePictureGetTheNextFreeNumber)
{
    Picture picture(GPoint(20, 20));
    const GString base = LoadRStrGString(49816);
    Object* first = new Object(GPoint(0, 0), GPoint(2, 2), &picture);
    ASSERT_TRUE(picture.InsertLayer(first, 1));
    Object* second = new Object(GPoint(0, 0), GPoint(2, 2), &picture);
    ASSERT_TRUE(picture.InsertLayer(second, 2));
    EXPECT_EQ(first->GetName(), base + " 1");
    EXPECT_EQ(second->GetName(), base + " 2");
    EXPECT_NE(first->GetName(), second->GetName());

    // The number follows the last matching layer in the stack, not the largest one.
    second->SetName(base + " 7");
    first->SetName(base + " 9");
    // The third object is never inserted, so second stays the last layer and its 7 leads to 8,
    // although first already has 9.
    Object third(GPoint(0, 0), GPoint(1, 1), &picture);
    EXPECT_EQ(third.GetName(), base + " 8");
    // A name ending in no number reads as 0; after the largest number the smallest free one is
    // taken (" 9" is first's), never a name that exists.
    second->SetName(base + " x");
    EXPECT_EQ(picture.MakeUniqueLayerName(base), base + " 1");
    // There is no int after 2147483647, so the search starts again from the smallest number.
    second->SetName(base + " 2147483647");
    EXPECT_EQ(picture.MakeUniqueLayerName(base), base + " 1");
}

// The blend, unpack and stretch-sampling loops of the raster core, against small worked cases.
#include "raster/AxisPlan.h"
#include "raster/Blend.h"
#include "raster/LineMaker.h"
#include "raster/PixelUnpack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(Blend, ConstantAlphaMixesEveryByte)
{
    uint32_t d[2] = {0x00000000u, 0xFFFFFFFFu};
    const uint32_t s[2] = {0xFFFFFFFFu, 0x00000000u};
    // Each byte is s * 128 / 255 + d * 127 / 255: white over zero gives 128 (0x80), zero over
    // white 127 (0x7F). The fourth byte is mixed like the others.
    raster::BlendConstantAlpha(d, s, 2, 128);
    EXPECT_EQ(d[0], 0x80808080u);
    EXPECT_EQ(d[1], 0x7F7F7F7Fu);
}

TEST(Blend, PremultipliedSourceOverDestination)
{
    uint32_t d[3] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
    const uint32_t s[3] = {0xFF0000FFu, 0x00000000u, 0x80000080u};
    // The last argument scales the whole source; 255 leaves it as it is. The colours already carry
    // their alpha, so the source is added as it stands and only the destination is weighted, by
    // 255 minus the source alpha.
    raster::BlendPremultiplied(d, s, 3, 255);
    EXPECT_EQ(d[0], 0xFF0000FFu); // opaque source replaces
    EXPECT_EQ(d[1], 0x00FF0000u); // transparent source keeps
    EXPECT_EQ(d[2], 0x807F0080u); // half: 255 * 127 / 255 of the red stays
    uint32_t e[1] = {0x00000000u};
    const uint32_t t[1] = {0xFFFFFFFFu};
    // 255 * 51 / 255 is 51, or 0x33, in each byte, and the zero destination adds nothing.
    raster::BlendPremultiplied(e, t, 1, 51); // the source scaled to a fifth first
    EXPECT_EQ(e[0], 0x33333333u);
}

TEST(Blend, CopyExceptKeyIgnoresTheFourthByte)
{
    uint32_t d[3] = {1, 2, 3};
    const uint32_t s[3] = {0xFF00FF00u, 0x0000FF00u, 0x00123456u};
    // The first two pixels match the key once the top byte is ignored, so 1 and 2 stay in place.
    raster::CopyExceptKey(d, s, 3, 0x0000FF00u);
    EXPECT_EQ(d[0], 1u);
    EXPECT_EQ(d[1], 2u);
    EXPECT_EQ(d[2], 0x00123456u);
}

TEST(PixelUnpack, IndexedAnd24BitRows)
{
    const uint32_t pal[16] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 5,  6,  7,
                              8,        9,        10,       11,       12,       13, 14, 15};
    const uint8_t mono[1] = {0xA0}; // 1010 0000
    uint32_t out[4];
    raster::UnpackIndexed(mono, 1, 0, 4, pal, out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0}));
    const uint8_t nibbles[2] = {0x23, 0x4F};
    // Starts in the middle of a byte: the row holds 2, 3, 4 and 15, and pixels 1 up to but not
    // including 4 take palette entries 3, 4 and 15.
    raster::UnpackIndexed(nibbles, 4, 1, 4, pal, out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 3), (std::vector<uint32_t>{0x00FF00, 0xFF0000, 15}));
    const uint8_t bgr[6] = {1, 2, 3, 4, 5, 6};
    // Pixel 1 is the bytes 4, 5, 6, stored blue first, so red ends up on top as 0x06.
    raster::Unpack24(bgr, 1, 2, out);
    EXPECT_EQ(out[0], 0x060504u);
}

TEST(PixelUnpack, MaskedRowsWidenShortChannels)
{
    uint8_t widen5[256] = {};
    // Stretches 0..31 over 0..255 so that full intensity stays full: 31 becomes 255, 16 becomes
    // 131.
    for (int v = 0; v < 32; ++v)
        widen5[v] = uint8_t(v * 255 / 31);
    const raster::PackedChannel c555[3] = {
        {0x7C00, 10, 5, widen5}, {0x03E0, 5, 5, widen5}, {0x001F, 0, 5, widen5}};
    // The low byte comes first: the pixels are 0x001F and 0x7C00.
    const uint8_t row[4] = {0x1F, 0x00, 0x00, 0x7C}; // pure blue, pure red
    uint32_t out[2];
    raster::UnpackMasked(row, 2, 0, 2, c555, out);
    EXPECT_EQ(out[0], 0x0000FFu);
    EXPECT_EQ(out[1], 0xFF0000u);
    // Channels of eight bits need no widening, hence no table. The fourth byte, 0x44, lies outside
    // the masks and is dropped.
    const raster::PackedChannel c888[3] = {
        {0xFF0000, 16, 8, nullptr}, {0xFF00, 8, 8, nullptr}, {0xFF, 0, 8, nullptr}};
    const uint8_t row32[4] = {0x11, 0x22, 0x33, 0x44};
    raster::UnpackMasked(row32, 4, 0, 1, c888, out);
    EXPECT_EQ(out[0], 0x332211u);
}

namespace
{

// Hands out pointers into its own rows, so it must outlive their use. Row does not check y; the
// plans have to stay within the rows given.
class Rows : public raster::RowSource
{
  public:
    explicit Rows(std::vector<std::vector<uint32_t>> rows) : m_rows(std::move(rows)) {}
    const uint32_t* Row(int y) override { return m_rows[size_t(y)].data(); }

  private:
    std::vector<std::vector<uint32_t>> m_rows;
};

} // namespace

TEST(LineMaker, AveragingHalvesTwoByTwoBlocks)
{
    // The four pixels hold 0, 4, 8 and 12 in every byte; their mean is 24 / 4 = 6.
    Rows src({{0x00000000u, 0x04040404u}, {0x08080808u, 0x0C0C0C0Cu}});
    raster::AxisPlan px, py;
    ASSERT_TRUE(raster::PlanAxis(0, 1, 0, 2, 0, 10, 2, raster::Sampling::Average, px));
    ASSERT_TRUE(raster::PlanAxis(0, 1, 0, 2, 0, 10, 2, raster::Sampling::Average, py));
    raster::LineMaker lines(src, px, py, raster::Sampling::Average);
    const uint32_t* line = lines.Line(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 0x06060606u);
}

TEST(LineMaker, NearestDoublesEachPixel)
{
    Rows src({{1, 2, 3}});
    raster::AxisPlan px, py;
    ASSERT_TRUE(raster::PlanAxis(0, 6, 0, 3, 0, 10, 3, raster::Sampling::Nearest, px));
    ASSERT_TRUE(raster::PlanAxis(0, 2, 0, 1, 0, 10, 1, raster::Sampling::Nearest, py));
    raster::LineMaker lines(src, px, py, raster::Sampling::Nearest);
    // Both lines come from the only source row, so they must be equal.
    for (int j = 0; j < 2; ++j)
    {
        const uint32_t* line = lines.Line(j);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(line, line + 6), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
    }
}

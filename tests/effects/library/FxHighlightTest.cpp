// The bevel highlight: the flat-area shading of a uniform picture exactly, the bevel along the
// picture's borders and the mask's edge, the same bytes in every tiling, masked-out pixels and
// alpha kept, and stored or set values out of range kept to what the render can use.
#include "FxHighlight.h"
#include "ColourEffectCheck.h"
#include "NeighbourhoodTesting.h"
#include "ToneEffectTesting.h"

#include "GParamSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

class FxHighlightTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    bool m_memory = (testenv::UsePixelMemory(), true);
    FxHighlight effect{GFileName()};
};

void Fill(PixMapARGB32& map, uint32_t colour)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = colour;
}

uint32_t At(const std::vector<uint32_t>& pixels, int width, int x, int y)
{
    return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

// Inside: a rectangle of the picture with mask bytes of 128 and more; around it non-zero bytes
// below 128 (shaded, but outside the area) and a frame of zeros.
void FillAreaMask(PixChannel& mask, int left, int top, int right, int bottom)
{
    unsigned char* m = mask.GetBits();
    const int w = mask.GetWidth(), h = mask.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            m[y * w + x] = inside  ? (unsigned char)(128 + (x * 7 + y) % 128)
                           : frame ? 0
                                   : (unsigned char)(1 + x % 127);
        }
}

struct FlatCase
{
    const char* what;
    int envLight, inclination, depth;
    int colour;
    uint32_t source, expected;
};

// With the light straight down the height slope (no incidence) v = 255 - 255 * 0.525 = 121 for
// every depth; the shade is then v * 255 / Q with Q = (151 - EnvLight) * 128 / 100.
TEST_F(FxHighlightTest, FlatAreasGetTheExactShadeOfTheLight)
{
    const FlatCase cases[] = {
        // Q = 129, S = 239: every channel 16 darker.
        {"defaults", 50, 0, 75, 0xFFFFFF, 0x6496C8, 0x5486B8},
        {"deepest", 50, 0, 100, 0xFFFFFF, 0x6496C8, 0x5486B8},
        {"shallowest", 50, 0, 1, 0xFFFFFF, 0x6496C8, 0x5486B8},
        // Q = 192, S = 160: 95 darker, dark channels to 0.
        {"dim light", 1, 0, 75, 0xFFFFFF, 0x6496C8, 0x053769},
        // Red 255 * 239 / 255 - 255 = -16, green -255, blue 128 * 239 / 255 - 255 = -136.
        {"coloured light", 50, 0, 75, 0xFF0080, 0x6496C8, 0x540040},
        // No light vector: v = 255, S = 504, over 255 so G[248] + 255 = 509: 254 brighter.
        {"light from above", 50, 90, 75, 0xFFFFFF, 0x000102, 0xFEFFFF},
    };
    const int w = 60, h = 50;
    PixMapARGB32 source(GPoint(w, h));
    for (const FlatCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        effect.ResetParams();
        effect.EnvLight = c.envLight;
        effect.Inclination = c.inclination;
        effect.Depth = c.depth;
        effect.Color = c.colour;
        Fill(source, 0xFF000000u | c.source);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        // Farther than the bevel width (10) and the smoothing (2) from every border.
        for (int y = 13; y < h - 13; ++y)
            for (int x = 13; x < w - 13; ++x)
                ASSERT_EQ(At(out, w, x, y), c.expected) << std::hex << x << "," << y;
        // Without the borders as outside every distance is the largest: no bevel anywhere.
        effect.Edge = false;
        const std::vector<uint32_t> open = RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < open.size(); ++i)
            ASSERT_EQ(open[i] & 0xFFFFFF, c.expected) << "pixel " << i << " without edges";
    }
}

// The borders count as outside: along them the bevel rises (profile 0 climbs steadily), so the
// light from the top brightens the top border's slope and darkens the bottom one's, the same along
// every column; the flat middle keeps the flat shade.
TEST_F(FxHighlightTest, BevelRunsAlongThePictureBorders)
{
    const int w = 64, h = 64;
    PixMapARGB32 source(GPoint(w, h));
    Fill(source, 0xFF808080u);
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    const uint32_t flat = 0x707070;
    EXPECT_EQ(At(out, w, 32, 32), flat);
    int changedTop = 0, changedBottom = 0;
    for (int y = 0; y < 8; ++y)
    {
        changedTop += At(out, w, 32, y) != flat;
        changedBottom += At(out, w, 32, h - 1 - y) != flat;
        for (int x = 14; x < w - 14; ++x)
            ASSERT_EQ(At(out, w, x, y), At(out, w, 32, y)) << x << "," << y;
    }
    EXPECT_GT(changedTop, 4);
    EXPECT_GT(changedBottom, 4);
    // Light and shade on opposite borders.
    EXPECT_NE(At(out, w, 32, 4) > flat, At(out, w, 32, h - 5) > flat);
}

// A mask that lets everything through as inside is no mask at all, whatever the settings.
TEST_F(FxHighlightTest, AFullMaskGivesTheBytesOfNoMask)
{
    const int w = 97, h = 71;
    PixMapARGB32 source(GPoint(w, h));
    neighbourtest::FillBlocks(source, 13, 11);
    PixChannel full(GPoint(w, h));
    for (int i = 0; i < w * h; ++i)
        full.GetBits()[i] = (unsigned char)(128 + i % 128);
    for (int width : {1, 10, 32})
        for (bool edge : {true, false})
        {
            SCOPED_TRACE("width " + std::to_string(width) + (edge ? " with edges" : " without edges"));
            effect.ResetParams();
            effect.BevelW = width;
            effect.Edge = edge;
            effect.BevelNr = 2;
            EXPECT_EQ(RenderWhole(effect, source, &full), RenderWhole(effect, source, nullptr));
        }
}

// The area is the mask's bytes of 128 and more: its inside away from the edge is flat, the bevel
// follows the area's edge; bytes below 128 are shaded as outside of it, zeros stay as they were.
TEST_F(FxHighlightTest, TheMaskTopBitShapesTheArea)
{
    const int w = 90, h = 80;
    PixMapARGB32 source(GPoint(w, h));
    Fill(source, 0xFF808080u);
    PixChannel mask(GPoint(w, h));
    FillAreaMask(mask, 20, 15, 70, 65);
    effect.Edge = false;
    const std::vector<uint32_t> out = RenderWhole(effect, source, &mask);
    EXPECT_EQ(At(out, w, 45, 40), 0x707070u);
    // Outside the area: distance 0, height 0 all around, so flat as well.
    EXPECT_EQ(At(out, w, 8, 40), 0x707070u);
    EXPECT_EQ(At(out, w, 1, 1), 0x808080u);
    EXPECT_NE(At(out, w, 45, 16), 0x707070u);
    EXPECT_NE(At(out, w, 45, 63), 0x707070u);
    EXPECT_NE(At(out, w, 45, 16), At(out, w, 45, 63));
}

struct Setting
{
    const char* what;
    void (*apply)(FxHighlight&);
};

const Setting kSettings[] = {
    {"defaults", [](FxHighlight&) {}},
    {"no edges, no smoothing", [](FxHighlight& f) { f.Edge = false, f.Smooth = 0; }},
    {"widest, profile 6, lit aslant",
     [](FxHighlight& f) { f.BevelW = 32, f.BevelNr = 6, f.Direction = 13500; }},
    {"width 1, profile 5, glossy",
     [](FxHighlight& f) { f.BevelW = 1, f.BevelNr = 5, f.Glanz = 300, f.Metal = 255; }},
    {"profile 1, coloured",
     [](FxHighlight& f) { f.BevelNr = 1, f.Color = 0x40C0FF, f.Inclination = 45, f.Smooth = 37; }},
};

// The distances of a tile are those of the whole picture, smoothing included: halves, 64 x 64 tiles
// and single rows give the bytes of the whole render, with and without a mask.
TEST_F(FxHighlightTest, EveryTilingGivesTheBytesOfTheWholeRender)
{
    const int w = 150, h = 131;
    PixMapARGB32 source(GPoint(w, h));
    neighbourtest::FillBlocks(source, 23, 17);
    PixChannel mask(GPoint(w, h));
    FillAreaMask(mask, 30, 20, 118, 101);
    for (const Setting& setting : kSettings)
    {
        SCOPED_TRACE(setting.what);
        effect.ResetParams();
        setting.apply(effect);
        neighbourtest::CheckTilings(effect, source, nullptr);
        neighbourtest::CheckTilings(effect, source, &mask);
    }
}

// The mask shapes the area, so shaded pixels differ from the render without it; pixels of mask 0
// keep the source's colour, and every alpha stays the destination's.
TEST_F(FxHighlightTest, MaskedOutPixelsAndAlphaAreKept)
{
    PixMapARGB32 source(GPoint(kWidth, kHeight));
    FillSource(source);
    PixChannel mask(GPoint(kWidth, kHeight));
    FillMask(mask);
    const std::vector<uint32_t> in = Pixels(source);
    PixMapARGB32 start(source.GetSize());
    FillDestination(start);
    const std::vector<uint32_t> alpha = Pixels(start);
    for (const Setting& setting : kSettings)
    {
        SCOPED_TRACE(setting.what);
        effect.ResetParams();
        setting.apply(effect);
        const std::vector<uint32_t> open = RenderWhole(effect, source, nullptr);
        const std::vector<uint32_t> masked = RenderWhole(effect, source, &mask);
        int closed = 0, changed = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ(open[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
            ASSERT_EQ(masked[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i << " with the mask";
            changed += (open[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
            if (mask.GetBits()[i] == 0)
            {
                ++closed;
                ASSERT_EQ(masked[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "masked-out pixel " << i;
            }
            else
                changed += (masked[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        }
        EXPECT_GT(closed, 0);
        // A render that changed nothing would prove nothing here.
        EXPECT_GT(changed, int(in.size() / 2));
    }
}

TEST_F(FxHighlightTest, ACopyRendersTheSameBytes)
{
    PixMapARGB32 source(GPoint(120, 90));
    neighbourtest::FillBlocks(source, 31, 29);
    for (const Setting& setting : kSettings)
    {
        SCOPED_TRACE(setting.what);
        effect.ResetParams();
        setting.apply(effect);
        FxHighlight copy{GFileName()};
        copy.InitParams(false);
        CheckCopyRendersAlike(effect, copy, source);
    }
}

// What only a stored set or a settings file brings: a width beyond the distance search, a profile
// outside the table, a depth or light that would divide by zero. Each is kept to its range, in the
// members when loaded and in the render when set directly.
TEST_F(FxHighlightTest, ValuesOutOfRangeAreKeptToTheirRanges)
{
    struct Case
    {
        const char* key;
        int stored;
        int FxHighlight::*member;
        int expected;
    };
    const Case cases[] = {
        {"BevelW", 64, &FxHighlight::BevelW, 32},
        {"BevelW", 1000, &FxHighlight::BevelW, 32},
        {"BevelW", 0, &FxHighlight::BevelW, 1},
        {"BevelW", -7, &FxHighlight::BevelW, 1},
        {"BevelNr", 7, &FxHighlight::BevelNr, 6},
        {"BevelNr", -1, &FxHighlight::BevelNr, 0},
        {"Depth", 141, &FxHighlight::Depth, 100},
        {"Depth", 0, &FxHighlight::Depth, 1},
        {"EnvLight", 151, &FxHighlight::EnvLight, 100},
        {"EnvLight", -40, &FxHighlight::EnvLight, 1},
        {"Smooth", 400, &FxHighlight::Smooth, 100},
        {"Glanz", -10, &FxHighlight::Glanz, 0},
        {"Glanz", 9999, &FxHighlight::Glanz, 300},
        {"Inclination", 91, &FxHighlight::Inclination, 90},
        {"Metal", 256, &FxHighlight::Metal, 255},
        {"Direction", -100, &FxHighlight::Direction, 0},
        {"Direction", 90000, &FxHighlight::Direction, 36000},
        {"Color", -1, &FxHighlight::Color, 0xFFFFFF},
    };
    PixMapARGB32 source(GPoint(70, 60));
    neighbourtest::FillBlocks(source, 19, 13);
    PixChannel mask(GPoint(70, 60));
    FillAreaMask(mask, 10, 10, 60, 50);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        effect.ResetParams();
        GParamSet params;
        params.SetInt(GString(c.key), c.stored);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.*c.member, c.expected);
        const std::vector<uint32_t> inRange = RenderWhole(effect, source, &mask);
        effect.*c.member = c.stored;
        EXPECT_EQ(RenderWhole(effect, source, &mask), inRange);
    }
}

class CountingHighlight : public FxHighlight
{
  public:
    CountingHighlight() : FxHighlight(GFileName()) {}
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    bool ProgressStep(unsigned step) override
    {
        ++steps;
        return int(step) != cancelAt;
    }
    int begins = 0, steps = 0, cancelAt = -1;
    unsigned lastTotal = 0;
};

// Only rectangles of more than 160000 pixels report progress, four rows' worth per row over the
// passes; cancelling stops the render and leaves the destination as it was.
TEST_F(FxHighlightTest, LargeRendersReportProgressAndCanBeCancelled)
{
    CountingHighlight counting;
    counting.InitParams(false);
    PixMapARGB32 source(GPoint(kWidth, kHeight));
    FillSource(source);
    PixMapARGB32 destination(source.GetSize());
    FillDestination(destination);
    EXPECT_EQ(counting.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 0);
    EXPECT_EQ(counting.steps, 0);
    EXPECT_EQ(counting.Apply(GRect(0, 0, 401, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 1);
    EXPECT_EQ(counting.lastTotal, 1600u);
    // The rows whose share of the pass is a multiple of 5 percent (4 of every 20 here), three passes.
    EXPECT_EQ(counting.steps, 240);

    FillDestination(destination);
    const std::vector<uint32_t> before = Pixels(destination);
    counting.cancelAt = 400 * 3;
    EXPECT_EQ(counting.Apply(GRect(0, 0, 401, 400), destination, source, nullptr), kEffectCancelled);
    EXPECT_EQ(Pixels(destination), before);
}

} // namespace

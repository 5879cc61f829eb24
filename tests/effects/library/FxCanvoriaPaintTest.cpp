// The painting effect's stroke painter: the grid of cells, the stroke boxes, the paper and its
// texture, the random variations, the mask and alpha, cancelling, and the same pixels whatever
// tiles the picture is rendered in.
#include "FxCanvoria.h"

#include "CharMap.h"
#include "EffectTable.h"
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A 24-bit BMP whose texel (x, y) is grey value(x, y), rows stored bottom up.
template <typename F> std::string GreyBmp(int w, int h, F value)
{
    const int rowSize = (w * 3 + 3) / 4 * 4;
    std::string bytes(54 + size_t(rowSize) * h, '\0');
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = char(v >> (8 * k) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t at = 54 + size_t(h - 1 - y) * rowSize + size_t(x) * 3;
            bytes[at] = bytes[at + 1] = bytes[at + 2] = char(value(x, y));
        }
    return bytes;
}

const std::string& Scratch()
{
    static const std::string dir = testenv::MakeScratchDir("canvoria-paint");
    return dir;
}

// The path of a BMP file written once into the scratch folder.
template <typename F> GString WriteBmp(const std::string& name, int w, int h, F value)
{
    const std::string path = Scratch() + name;
    EXPECT_TRUE(testenv::WriteFile(path, GreyBmp(w, h, value)));
    return GString(path.c_str());
}

GString FullBrush()
{
    return WriteBmp("full.bmp", 16, 16, [](int, int) { return 255; });
}

std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * map.GetHeight());
}

// Reaches the render itself, and cancels on the progress step of the given number.
class PaintProbe : public FxCanvoria
{
  public:
    PaintProbe() : FxCanvoria(GFileName(Scratch().c_str()), GFileName(BROVISTA_MEDIA_FX_DIR)) {}
    using FxCanvoria::Render;
    void ProgressBegin(unsigned total) override { progressTotal = total; }
    bool ProgressStep(unsigned) override { return ++steps < cancelAt; }
    unsigned progressTotal = 0;
    int steps = 0;
    int cancelAt = 1 << 30;
};

class FxCanvoriaPaintTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        // Plain black strokes of the full brush on white paper, unturned and in place, no texture.
        effect.Brush = FullBrush();
        P(kCanvBgType) = 0;
        P(kCanvBgColor) = 0xFFFFFF;
        P(kCanvBrushType) = 1;
        P(kCanvBrushColor) = 0;
        P(kCanvMinOrient) = P(kCanvMaxOrient) = 0;
        P(kCanvOrientVar) = 0;
        P(kCanvPlaceHorz) = P(kCanvPlaceVert) = 0;
        P(kCanvPaperRelief) = 0;
        P(kCanvPaperThreshold) = 0;
    }
    int& P(CanvoriaParam k) { return effect.Param[k]; }

    // Renders the whole map into a destination of alpha 0x5A and grey 0x80; returns the result.
    std::vector<uint32_t> RenderWhole(const PixMapARGB32& source, int* result = nullptr,
                                      const PixChannel* mask = nullptr)
    {
        PixMapARGB32 destination(GPoint(source.GetWidth(), source.GetHeight()));
        std::fill_n(reinterpret_cast<uint32_t*>(destination.GetBits()),
                    size_t(source.GetWidth()) * source.GetHeight(), 0x5A808080u);
        const int r =
            effect.Render(GRect(0, 0, source.GetWidth(), source.GetHeight()), destination, source, mask);
        if (result)
            *result = r;
        return Pixels(destination);
    }

    bool m_memory = (testenv::UsePixelMemory(), true);
    PaintProbe effect;
};

void Fill(PixMapARGB32& map, uint32_t argb)
{
    std::fill_n(reinterpret_cast<uint32_t*>(map.GetBits()), size_t(map.GetWidth()) * map.GetHeight(), argb);
}

// A photo-like picture: smooth gradients, a bright disc, fine stripes; alpha varies and is 0 in a
// corner.
void FillPhoto(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            const double dx = x - map.GetWidth() * 0.6, dy = y - map.GetHeight() * 0.4;
            const bool disc = dx * dx + dy * dy < 60.0 * 60.0;
            const int r = disc ? 240 : 40 + x * 180 / map.GetWidth();
            const int g = disc ? 200 : 60 + y * 150 / map.GetHeight() + ((x / 3) % 2) * 20;
            const int b = disc ? 40 : 200 - (x + y) * 150 / (map.GetWidth() + map.GetHeight());
            const int a = (x < 40 && y < 30) ? 0 : 128 + (x * 7 + y * 3) % 128;
            *map.GetPixelPtr(x, y) = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
}

TEST_F(FxCanvoriaPaintTest, ABrushWithoutPaintOnThePictureAsPaperLeavesTheSource)
{
    effect.Brush = WriteBmp("empty.bmp", 12, 9, [](int, int) { return 0; });
    P(kCanvBgType) = 1;
    P(kCanvBrushType) = 0;
    P(kCanvBrushRelief) = 2;
    P(kCanvPlaceHorz) = P(kCanvPlaceVert) = 80;
    PixMapARGB32 source(GPoint(150, 120));
    FillPhoto(source);
    const std::vector<uint32_t> out = RenderWhole(source);
    const std::vector<uint32_t> in = Pixels(source);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], (in[i] & 0xFFFFFF) | 0x5A000000u) << "pixel " << i;
}

TEST_F(FxCanvoriaPaintTest, ATransparentSourceGetsThePaperAndItsTextureOnly)
{
    // A 5 x 3 paper, tiled from the top-left corner: its values around 128 raise and lower the
    // paper colour, values below the threshold show the plain paper colour.
    auto paperValue = [](int x, int y) { return 30 + 50 * x + 7 * y; };
    effect.Paper = WriteBmp("paper53.bmp", 5, 3, paperValue);
    P(kCanvBgColor) = 0x20C0F0;
    P(kCanvPaperRelief) = 200;
    P(kCanvPaperThreshold) = 60;
    P(kCanvBrushType) = 0;
    PixMapARGB32 source(GPoint(37, 23));
    Fill(source, 0x00FF0000u);
    const std::vector<uint32_t> out = RenderWhole(source);
    const int bg[3] = {0xF0, 0xC0, 0x20};
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
        {
            const int tau = paperValue(x % 5, y % 3);
            uint32_t expected = 0x5A000000u;
            for (int k = 0; k < 3; ++k)
            {
                const int v = tau < 60 ? bg[k] : std::clamp(bg[k] + 200 * (tau - 128) / 255, 0, 255);
                expected |= uint32_t(v) << (8 * k);
            }
            ASSERT_EQ(out[size_t(y) * 37 + x], expected) << x << "," << y;
        }
    // A mask blends the paper with the source by its bytes.
    PixChannel mask(GPoint(37, 23));
    for (int i = 0; i < 37 * 23; ++i)
        mask.GetBits()[i] = (unsigned char)(i * 29 % 256);
    const std::vector<uint32_t> masked = RenderWhole(source, nullptr, &mask);
    const int src[3] = {0x00, 0x00, 0xFF};
    for (int i = 0; i < 37 * 23; ++i)
    {
        const int m = mask.GetBits()[i];
        uint32_t expected = 0x5A000000u;
        for (int k = 0; k < 3; ++k)
        {
            const int paper = int(out[size_t(i)] >> (8 * k) & 0xFF);
            expected |= uint32_t((paper * m + (255 - m) * src[k]) / 255) << (8 * k);
        }
        ASSERT_EQ(masked[size_t(i)], expected) << "pixel " << i << " mask " << m;
    }
}

// The painted pixels of a picture whose strokes are size 2: a stroke at (x, y) covers (x - 1, y - 1)
// and (x - 1, y).
std::vector<std::pair<int, int>> Painted(const std::vector<uint32_t>& out, int w)
{
    std::vector<std::pair<int, int>> painted;
    for (size_t i = 0; i < out.size(); ++i)
        if ((out[i] & 0xFFFFFF) != 0xFFFFFF)
            painted.emplace_back(int(i % size_t(w)), int(i / size_t(w)));
    return painted;
}

TEST_F(FxCanvoriaPaintTest, TheGridHasCellsOf43MinusTheDensityCentredInEachCell)
{
    P(kCanvMinSize) = P(kCanvMaxSize) = 2;
    const struct
    {
        int density, w, h;
    } cases[] = {{40, 31, 20}, {1, 100, 90}, {33, 57, 41}};
    for (const auto& c : cases)
    {
        P(kCanvBrushDensity) = c.density;
        PixMapARGB32 source(GPoint(c.w, c.h));
        Fill(source, 0xFF336699u);
        const int b = 43 - c.density;
        std::vector<std::pair<int, int>> expected;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (x % b == b / 2 - 1 && (y % b == b / 2 - 1 || y % b == b / 2))
                    expected.emplace_back(x, y);
        EXPECT_EQ(Painted(RenderWhole(source), c.w), expected) << "density " << c.density;
    }
}

TEST_F(FxCanvoriaPaintTest, TheLastRowAndColumnOfCellsLieBeyondThePicture)
{
    // 100 x 100 at density 33: cells of 10, 11 x 11 of them; the cells centred at 105 sample the
    // picture's last pixels (red) and their strokes of size 20 reach back into it.
    P(kCanvBrushDensity) = 33;
    P(kCanvMinSize) = P(kCanvMaxSize) = 20;
    P(kCanvBrushType) = 0;
    PixMapARGB32 source(GPoint(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            *source.GetPixelPtr(x, y) = (x >= 98 || y >= 98) ? 0xFFFF0000u : 0xFF0000FFu;
    const std::vector<uint32_t> out = RenderWhole(source);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(out[size_t(y) * 100 + x] & 0xFFFFFF, (x >= 95 || y >= 95) ? 0xFF0000u : 0x0000FFu)
                << x << "," << y;
}

// One stroke only: the source has alpha only around (21, 21), the centre of the first cell of 42.
void FillOneStroke(PixMapARGB32& source, uint32_t rgb)
{
    Fill(source, rgb);
    for (int y = 20; y <= 22; ++y)
        for (int x = 20; x <= 22; ++x)
            *source.GetPixelPtr(x, y) = 0xFF000000u | rgb;
}

// The painted rectangle (left, top, right, bottom inclusive) of the output, or all -1 when none.
std::vector<int> PaintedBox(const std::vector<uint32_t>& out, int w)
{
    std::vector<int> box = {-1, -1, -1, -1};
    for (const auto& [x, y] : Painted(out, w))
    {
        if (box[0] < 0)
            box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
    return box;
}

// A stroke of size S unturned has a box of S + 1 pixels whose top-left lies (S + 1) / 2 before the
// centre; the brush fills S - 1 of its columns (the pixel at column i takes the brush at i + 1) and S
// of its rows.
std::vector<int> ExpectedBox(int s)
{
    if (s < 2)
        return {-1, -1, -1, -1};
    const int first = 21 - (s + 1) / 2;
    return {first, first, first + s - 2, first + s - 1};
}

TEST_F(FxCanvoriaPaintTest, StrokeBoxesGrowWithTheSize)
{
    P(kCanvBrushDensity) = 1;
    PixMapARGB32 source(GPoint(80, 80));
    FillOneStroke(source, 0x404040);
    for (int s : {1, 2, 3, 7, 20, 31})
    {
        P(kCanvMinSize) = P(kCanvMaxSize) = s;
        const std::vector<uint32_t> out = RenderWhole(source);
        const std::vector<int> box = PaintedBox(out, 80);
        EXPECT_EQ(box, ExpectedBox(s)) << "size " << s;
        if (box[0] >= 0)
        {
            EXPECT_EQ(Painted(out, 80).size(), size_t(s - 1) * size_t(s)) << "size " << s;
        }
    }
}

TEST_F(FxCanvoriaPaintTest, ASmallerMaximumSizeMakesBrightStrokesSmaller)
{
    P(kCanvBrushDensity) = 1;
    P(kCanvSizeType) = 1; // brightness
    P(kCanvMinSize) = 20;
    P(kCanvMaxSize) = 4;
    const struct
    {
        uint32_t rgb;
        int size;
    } cases[] = {{0x000000, 20}, {0xFFFFFF, 4}, {0x808080, 20 + 128 * (4 - 20) / 255}};
    for (const auto& c : cases)
    {
        PixMapARGB32 source(GPoint(80, 80));
        FillOneStroke(source, c.rgb);
        EXPECT_EQ(PaintedBox(RenderWhole(source), 80), ExpectedBox(c.size)) << std::hex << c.rgb;
    }
}

// A picture of cells of 10, each a uniform grey of its own; strokes of size 2 in black whose
// transparency follows the grey's brightness: the pixel at the stroke shows the varied value itself.
struct GreyCells
{
    static constexpr int kSide = 200;
    PixMapARGB32 source{GPoint(kSide, kSide)};
    GreyCells()
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                const int g = 20 + ((x / 10) * 37 + (y / 10) * 101) % 216;
                *source.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(g) * 0x010101u;
            }
    }
    static int Grey(int x, int y) { return 20 + ((x / 10) * 37 + (y / 10) * 101) % 216; }
};

TEST_F(FxCanvoriaPaintTest, VariationsSpreadEvenlyUpAndDown)
{
    P(kCanvBrushDensity) = 33;
    P(kCanvMinSize) = P(kCanvMaxSize) = 2;
    P(kCanvTranspType) = 1; // brightness
    P(kCanvMinTransp) = 0;
    P(kCanvMaxTransp) = 100;
    GreyCells cells;
    const struct
    {
        int variation, reach;
    } cases[] = {{0, 0}, {1, 1}, {30, 38}, {100, 128}};
    for (const auto& c : cases)
    {
        P(kCanvTranspVar) = c.variation;
        const std::vector<uint32_t> out = RenderWhole(cells.source);
        int lowest = 0, highest = 0, count = 0, unclamped = 0;
        long sum = 0;
        for (int y = 4; y < GreyCells::kSide; y += 10)
            for (int x = 4; x < GreyCells::kSide; x += 10)
            {
                const int v = int(out[size_t(y) * GreyCells::kSide + x] & 0xFF);
                const int g = GreyCells::Grey(x, y);
                const int d = v - g;
                // Within the reach, clamped at 0 and 255.
                ASSERT_GE(d, std::max(-c.reach, -g)) << "variation " << c.variation << " grey " << g;
                ASSERT_LE(d, std::min(c.reach, 255 - g)) << "variation " << c.variation << " grey " << g;
                lowest = std::min(lowest, d);
                highest = std::max(highest, d);
                ++count;
                if (g - c.reach >= 0 && g + c.reach <= 255)
                {
                    sum += d;
                    ++unclamped;
                }
            }
        ASSERT_EQ(count, 400);
        if (c.variation == 0)
            continue;
        // Both ways, near the ends of the range, and no drift of the mean.
        EXPECT_LE(lowest, -c.reach * 3 / 4) << "variation " << c.variation;
        EXPECT_GE(highest, c.reach * 3 / 4) << "variation " << c.variation;
        if (unclamped >= 50)
        {
            EXPECT_LE(std::abs(double(sum) / unclamped), 1.0 + c.reach / 5.0) << "variation " << c.variation;
        }
    }
}

TEST_F(FxCanvoriaPaintTest, BrightnessJitterMovesColoursBothWays)
{
    P(kCanvBrushDensity) = 33;
    P(kCanvMinSize) = P(kCanvMaxSize) = 2;
    P(kCanvBrushColor) = 0x808080;
    GreyCells cells;
    for (int variation : {0, 40})
    {
        P(kCanvColorBVar) = variation;
        const std::vector<uint32_t> out = RenderWhole(cells.source);
        int lowest = 255, highest = 0, count = 0;
        long sum = 0;
        for (int y = 4; y < GreyCells::kSide; y += 10)
            for (int x = 4; x < GreyCells::kSide; x += 10)
            {
                const uint32_t p = out[size_t(y) * GreyCells::kSide + x];
                // A grey stays grey.
                ASSERT_EQ(p & 0xFF, p >> 8 & 0xFF);
                ASSERT_EQ(p & 0xFF, p >> 16 & 0xFF);
                const int v = int(p & 0xFF);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
                sum += v;
                ++count;
            }
        if (variation == 0)
        {
            EXPECT_EQ(lowest, 128);
            EXPECT_EQ(highest, 128);
            continue;
        }
        EXPECT_GE(lowest, 128 - 41);
        EXPECT_LE(highest, 128 + 41);
        EXPECT_LT(lowest, 128 - 25);
        EXPECT_GT(highest, 128 + 25);
        EXPECT_NEAR(double(sum) / count, 128.0, 8.0);
    }
}

TEST_F(FxCanvoriaPaintTest, OutOfRangeMembersAreHeldToThePanelsRanges)
{
    // The panel may change members while a preview renders: the render holds what it reads.
    PixMapARGB32 source(GPoint(90, 70));
    FillPhoto(source);
    P(kCanvBrushType) = 0;
    P(kCanvSizeVar) = 98;
    P(kCanvBrushDensity) = 40;
    P(kCanvMinSize) = 1;
    P(kCanvBrushRelief) = 3;
    const std::vector<uint32_t> held = RenderWhole(source);
    for (int density : {43, 44, 1000})
    {
        P(kCanvBrushDensity) = density;
        P(kCanvMinSize) = -5;
        P(kCanvBrushRelief) = 4;
        EXPECT_EQ(RenderWhole(source), held) << "density " << density;
    }
}

TEST_F(FxCanvoriaPaintTest, CancellingOnTheFirstStepLeavesOnlyThePaper)
{
    P(kCanvBrushType) = 0;
    P(kCanvBgColor) = 0x123456;
    P(kCanvPaperRelief) = 100;
    PixMapARGB32 source(GPoint(320, 300));
    FillPhoto(source);
    effect.cancelAt = 1;
    int result = 0;
    const std::vector<uint32_t> out = RenderWhole(source, &result);
    EXPECT_EQ(result, kEffectCancelled);
    EXPECT_EQ(effect.steps, 1);
    EXPECT_GT(effect.progressTotal, 0u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0x5A123456u) << "pixel " << i;
    // A smaller rectangle reports no progress.
    effect.cancelAt = 1 << 30;
    effect.progressTotal = 0;
    PixMapARGB32 smallSource(GPoint(300, 300)), small(GPoint(300, 300));
    FillPhoto(smallSource);
    EXPECT_EQ(effect.Render(GRect(0, 0, 300, 300), small, smallSource, nullptr), kEffectDone);
    EXPECT_EQ(effect.progressTotal, 0u);
}

// Stripes and blocks of zero among mask bytes of several values.
void FillMask(PixChannel& mask, int w, int h)
{
    unsigned char* m = mask.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m[y * w + x] = (x / 23 + y / 17) % 4 == 0 ? 0 : (unsigned char)(1 + (x * 3 + y) % 255);
}

TEST_F(FxCanvoriaPaintTest, TilesRunsAndEffectsAllPaintTheSamePixels)
{
    constexpr int w = 301, h = 233;
    PixMapARGB32 source(GPoint(w, h));
    FillPhoto(source);
    PixChannel mask(GPoint(w, h));
    FillMask(mask, w, h);
    // The brushes and papers the program comes with.
    effect.ResetParams();
    effect.Brush = GString("t_brush2.bmp");
    effect.Paper = GString("canvas.bmp");
    std::vector<std::vector<int>> variants;
    variants.emplace_back(effect.Param, effect.Param + kCanvParamCount);
    variants.back()[kCanvOrientType] = 2;
    variants.back()[kCanvMaxOrient] = 200;
    variants.back()[kCanvPlaceHorz] = variants.back()[kCanvPlaceVert] = 80;
    std::vector<int> v = variants.back();
    v[kCanvMinSize] = 40;
    v[kCanvMaxSize] = 6;
    v[kCanvSizeType] = 6;
    v[kCanvSizeVar] = 50;
    v[kCanvBrushRelief] = 3;
    v[kCanvColorHVar] = 30;
    v[kCanvColorSVar] = 60;
    v[kCanvColorBVar] = 90;
    v[kCanvTranspType] = 7;
    v[kCanvMaxTransp] = 70;
    v[kCanvPlaceType] = 1;
    v[kCanvBgType] = 1;
    v[kCanvPaperThreshold] = 90;
    variants.push_back(v);
    v[kCanvBrushDensity] = 40;
    v[kCanvMinSize] = 3;
    v[kCanvMaxSize] = 30;
    v[kCanvOrientVar] = 100;
    variants.push_back(v);

    auto render = [&](FxCanvoria& fx, const std::vector<GRect>& parts, const PixChannel* withMask)
    {
        PixMapARGB32 destination(GPoint(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *destination.GetPixelPtr(x, y) = uint32_t((x * 5 + y) & 0xFF) << 24 | 0x00ABCDEFu;
        for (const GRect& part : parts)
            EXPECT_EQ(fx.Apply(part, destination, source, withMask), kEffectDone);
        return Pixels(destination);
    };
    std::vector<GRect> tiles;
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    // Row by row, as the fast preview renders (the first rows; the rest at once).
    std::vector<GRect> rows;
    for (int y = 0; y < 40; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    rows.push_back(GRect(0, 40, w, h));
    const std::vector<std::vector<GRect>> splits = {
        {GRect(0, 0, w, 117), GRect(0, 117, w, h)}, {GRect(0, 0, 150, h), GRect(150, 0, w, h)}, tiles, rows};

    for (size_t n = 0; n < variants.size(); ++n)
    {
        std::copy(variants[n].begin(), variants[n].end(), effect.Param);
        for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
        {
            const std::string what = "variant " + std::to_string(n) + (withMask ? " with mask" : "");
            const std::vector<uint32_t> whole = render(effect, {GRect(0, 0, w, h)}, withMask);
            // A second effect of the same parameters paints the same.
            PaintProbe other;
            other.InitParams(false);
            ASSERT_TRUE(other.CopyParamsFrom(&effect));
            EXPECT_EQ(render(other, {GRect(0, 0, w, h)}, withMask), whole) << what;
            for (size_t s = 0; s < splits.size(); ++s)
                EXPECT_EQ(render(effect, splits[s], withMask), whole) << what << " split " << s;

            // Alpha is never written; the mask's 0 keeps the source; something was painted.
            const std::vector<uint32_t> before = render(effect, {}, nullptr);
            const std::vector<uint32_t> in = Pixels(source);
            size_t changed = 0;
            for (size_t i = 0; i < whole.size(); ++i)
            {
                ASSERT_EQ(whole[i] >> 24, before[i] >> 24) << what << " pixel " << i;
                if (withMask && mask.GetBits()[i] == 0)
                {
                    ASSERT_EQ(whole[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << what << " pixel " << i;
                }
                changed += (whole[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
            }
            EXPECT_GT(changed, whole.size() / 2) << what;

            // Nothing outside the rectangle is written.
            const std::vector<uint32_t> part = render(effect, {GRect(70, 50, 200, 160)}, withMask);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const size_t i = size_t(y) * w + x;
                    const bool inside = x >= 70 && x < 200 && y >= 50 && y < 160;
                    ASSERT_EQ(part[i], inside ? whole[i] : before[i]) << what << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(FxCanvoriaPaintTest, BrushesAreReadOncePerFileNotOnEveryRender)
{
    // The file changes in place with its size, inode and time kept: a cached map still paints.
    const std::string path = Scratch() + "cached.bmp";
    ASSERT_TRUE(testenv::WriteFile(path, GreyBmp(16, 16, [](int, int) { return 255; })));
    const auto time = std::filesystem::last_write_time(path);
    effect.Brush = GString(path.c_str());
    P(kCanvMinSize) = P(kCanvMaxSize) = 6;
    PixMapARGB32 source(GPoint(60, 50));
    Fill(source, 0xFF336699u);
    const std::vector<uint32_t> first = RenderWhole(source);
    ASSERT_FALSE(Painted(first, 60).empty());
    {
        const std::string empty = GreyBmp(16, 16, [](int, int) { return 0; });
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(empty.data(), std::streamsize(empty.size()));
    }
    std::filesystem::last_write_time(path, time);
    EXPECT_EQ(RenderWhole(source), first);
    // A new time makes it read again: the empty brush paints nothing.
    std::filesystem::last_write_time(path, time + std::chrono::seconds(5));
    EXPECT_TRUE(Painted(RenderWhole(source), 60).empty());
}

TEST(FxCanvoriaTable, ThePaintingEffectIsInTheLibrary)
{
    bool found = false;
    for (const EffectRegistration& entry : GetLibraryEffects())
        if (entry.id == kEffectIdCanvoria)
        {
            found = true;
            Effect* made = entry.create();
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetId(), kEffectIdCanvoria);
            delete made;
        }
    EXPECT_TRUE(found);
}

} // namespace

namespace
{

// A small landscape: sky, sun, a meadow of mottled greens, a tree, a house with a red roof.
void FillLandscape(PixMapARGB32& map)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int r, g, b;
            if (y < h / 2)
            {
                r = 60 + 170 * y / (h / 2);
                g = 120 + 120 * y / (h / 2);
                b = 215 + 40 * y / (h / 2);
            }
            else
            {
                const int mottle = int(40 * std::sin(x * 0.11 + std::sin(y * 0.07) * 3) * std::cos(y * 0.13));
                r = 50 + mottle / 2;
                g = 130 + mottle;
                b = 40;
            }
            auto inCircle = [&](int cx, int cy, int radius)
            { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius; };
            if (inCircle(w * 3 / 4, h / 5, h / 9))
                r = 255, g = 210, b = 60;
            if (x > w / 5 - 5 && x < w / 5 + 5 && y > h * 45 / 100 && y < h * 85 / 100)
                r = 110, g = 60, b = 25;
            if (inCircle(w / 5, h * 2 / 5, h / 6))
                r = 40, g = 140 - (x + y) % 30, b = 45;
            if (x > w * 3 / 5 && x < w * 9 / 10 && y > h * 11 / 20 && y < h * 4 / 5)
                r = 240, g = 225, b = 190;
            if (y > h * 2 / 5 && y <= h * 11 / 20 && std::abs(x - w * 3 / 4) < (y - h * 2 / 5) * 2)
                r = 170, g = 45, b = 30;
            *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
}

void WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h)
{
    std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (uint32_t p : pixels)
    {
        bytes += char(p >> 16 & 0xFF);
        bytes += char(p >> 8 & 0xFF);
        bytes += char(p & 0xFF);
    }
    EXPECT_TRUE(testenv::WriteFile(path, bytes));
}

// Each preset file the build writes, read by its own layout: its brush and paper exist, and it
// paints the picture over. The results are kept in the scratch folder as PPM pictures to look at.
TEST(FxCanvoriaPresets, EveryShippedPresetPaintsThePicture)
{
    testenv::UsePixelMemory();
    constexpr int w = 360, h = 240;
    PixMapARGB32 source(GPoint(w, h));
    FillLandscape(source);
    const std::vector<uint32_t> in = Pixels(source);
    const GFileName media(BROVISTA_MEDIA_FX_DIR);
    for (const char* name : FxCanvoria::kPresetNames)
    {
        const std::string bytes = testenv::ReadFile(std::string(BROVISTA_ART_PRESETS_DIR) + "/" + name);
        ASSERT_EQ(bytes.size(), 632u) << name;
        ASSERT_EQ(bytes.substr(0, 4), "CNVX") << name;
        PaintProbe effect;
        effect.InitParams(false);
        effect.Brush = GString(bytes.substr(4, 260).c_str());
        effect.Paper = GString(bytes.substr(264, 260).c_str());
        for (int i = 0; i < kCanvParamCount; ++i)
        {
            uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = v << 8 | uint32_t((unsigned char)bytes[524 + 4 * i + k]);
            effect.Param[i] = int32_t(v);
            EXPECT_GE(effect.Param[i], int(FxCanvoria::kParams[i].GetMinimum())) << name << " " << i;
            EXPECT_LE(effect.Param[i], int(FxCanvoria::kParams[i].GetMaximum())) << name << " " << i;
        }
        // Shipped presets are not the user's own.
        EXPECT_EQ(effect.Param[kCanvUserDefined], 0) << name;
        EXPECT_FALSE(CharMap(effect.Brush, CharMap::KindBrush, media).IsEmpty()) << name;
        EXPECT_FALSE(CharMap(effect.Paper, CharMap::KindPaper, media).IsEmpty()) << name;

        PixMapARGB32 destination(GPoint(w, h));
        ASSERT_EQ(effect.Apply(GRect(0, 0, w, h), destination, source, nullptr), kEffectDone);
        const std::vector<uint32_t> out = Pixels(destination);
        size_t changed = 0;
        for (size_t i = 0; i < out.size(); ++i)
            changed += (out[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        EXPECT_GT(changed, out.size() * 6 / 10) << name;
        std::string file(name);
        std::replace(file.begin(), file.end(), ' ', '_');
        WritePpm(Scratch() + "preset-" + file + ".ppm", out, w, h);
    }
    WritePpm(Scratch() + "preset-source.ppm", in, w, h);
}

} // namespace

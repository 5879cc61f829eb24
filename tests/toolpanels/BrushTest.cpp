// The brush: its working tip against an independent Python computation of the formulas, and its
// dabs on a layer's paint mask, Fx pixels and the picture's selection.
#include "Brush.h"
#include "BrushTip.h"
#include "Effect.h"
#include "GParamSet.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ProgramRandom.h"
#include "ScopedPaintColor.h"
#include "Selection.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

namespace
{

// The paint effect as far as the brush sees it: it renders nothing.
class PaintEffect : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return kEffectIdPaint; }
    GString GetDisplayName() override { return "Paint"; }
    // Leaves the destination alone, so the pixel values the dab tests read come from dabs and from
    // FillFx.
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
};

// A round mask that falls with the square of the distance from the centre and reaches 0 at radius
// n / 2. For n = 9 the centre is 4 and holds 255; the pixel at (0, 4) has d = 4 / 4.5, which gives
// 53. With even n no pixel lies on the centre, so the peak stays below 255.
std::vector<uint8_t> Disc(int n)
{
    std::vector<uint8_t> m(size_t(n) * n);
    const double c = (n - 1) / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const double d = std::hypot(x - c, y - c) / (n / 2.0);
            m[size_t(y) * n + x] = d >= 1 ? 0 : static_cast<uint8_t>(255 * (1 - d * d));
        }
    return m;
}

// Uneven bytes from a fixed seed, so the same n gives the same mask on each call. PythonTips and
// the tests build their masks separately and depend on that, as do the stored hashes. The unsigned
// product may wrap, which is well defined.
std::vector<uint8_t> Noise(int n)
{
    std::vector<uint8_t> m(size_t(n) * n);
    uint32_t s = 12345;
    for (uint8_t& v : m)
    {
        s = s * 1103515245u + 12345u;
        v = static_cast<uint8_t>(s >> 16);
    }
    return m;
}

// Builds a brush from an n x n mask; n and size differ when the tip is to be scaled. The vector
// must hold n * n bytes, because just its pointer is handed on. Some callers pass a temporary
// vector and resize the brush later, so they count on the mask not being read through that pointer
// after construction.
Brush MakeBrush(const std::vector<uint8_t>& mask, int n, int size, int pressure = 100, int flat = 0,
                int soft = 0, int rotate = 0)
{
    BrushParams p;
    p.maskSize = n;
    p.size = size;
    p.pressure = pressure;
    p.flat = flat;
    p.soft = soft;
    p.rotate = rotate;
    return Brush(p, mask.data(), "test");
}

// One set of brush parameters: disc picks Disc or Noise as the mask, n is the mask's side and size
// the wanted tip size. PythonTips and the test must read the fields alike, or they compare
// different brushes.
struct TipCase
{
    const char* what;
    bool disc;
    int n, size, pressure, flat, soft, rotate;
};

// Side and bytes of each case's tip as the Python formulas give them, in one run.
std::vector<std::vector<uint8_t>> PythonTips(const std::vector<TipCase>& cases, std::vector<int>& sides)
{
    const std::string folder = testenv::MakeScratchDir("tip");
    std::ostringstream cmd;
    cmd << "python3 '" BROVISTA_TOOLPANELS_DATA "/brush_tip.py'";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const TipCase& c = cases[i];
        const std::vector<uint8_t> mask = c.disc ? Disc(c.n) : Noise(c.n);
        const std::string file = folder + std::to_string(i);
        // The script's input is the side in decimal, a newline, then the raw mask bytes; the
        // remaining parameters follow the file name on the command line.
        testenv::WriteFile(file, std::to_string(c.n) + "\n" + std::string(mask.begin(), mask.end()));
        cmd << " '" << file << "' " << c.size << ' ' << c.pressure << ' ' << c.flat << ' ' << c.soft << ' '
            << c.rotate;
    }
    // Starts at a failing value, so a run that does not report success cannot pass the check
    // below.
    int status = -1;
    std::istringstream out(testenv::RunCommand(cmd.str(), &status));
    EXPECT_EQ(status, 0);
    std::vector<std::vector<uint8_t>> tips;
    sides.clear();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        int side = 0;
        // The output is read as the side followed by side * side numbers, case after case. If it
        // runs out, side stays 0 and the tip is empty, so the caller's size check fails before any
        // byte is compared.
        out >> side;
        sides.push_back(side);
        std::vector<uint8_t> tip(size_t(side) * side);
        for (uint8_t& v : tip)
        {
            int value = -1;
            out >> value;
            v = static_cast<uint8_t>(value);
        }
        tips.push_back(tip);
    }
    return tips;
}

TEST(BrushTip, MatchesTheFormulasComputedInPython)
{
    const std::vector<TipCase> cases = {
        {"mask size, copied", true, 31, 31, 100, 0, 0, 0},
        {"enlarged", true, 9, 40, 100, 0, 0, 0},
        {"reduced", false, 31, 12, 100, 0, 0, 0},
        {"pressure 1", false, 17, 17, 1, 0, 0, 0},
        {"pressure 37, reduced", true, 31, 20, 37, 0, 0, 0},
        {"flat 100", true, 31, 25, 100, 100, 0, 0},
        {"flat 60", false, 16, 23, 100, 60, 0, 0},
        {"rotated 45", true, 31, 30, 100, 0, 0, 45},
        {"flat 80 rotated 90", true, 31, 30, 100, 80, 0, 90},
        {"rotated 135", false, 12, 19, 100, 85, 0, 135},
        {"rotated 359", true, 20, 20, 100, 0, 0, 359},
        {"soft 40", true, 31, 31, 100, 0, 40, 0},
        {"soft 100", true, 31, 20, 100, 0, 100, 0},
        {"soft 60, rotated 30", false, 8, 14, 80, 20, 60, 30},
    };
    std::vector<int> sides;
    const std::vector<std::vector<uint8_t>> tips = PythonTips(cases, sides);
    ASSERT_EQ(tips.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const TipCase& c = cases[k];
        const std::vector<uint8_t> mask = c.disc ? Disc(c.n) : Noise(c.n);
        const Brush brush = MakeBrush(mask, c.n, c.size, c.pressure, c.flat, c.soft, c.rotate);
        const int side = sides[k];
        const std::vector<uint8_t>& expected = tips[k];
        // Rotation can change the side, so it is compared with the script's result and not with
        // c.size. Both size checks must stop the test first, since the loop below indexes a plain
        // pointer.
        ASSERT_EQ(brush.GetTipSize(), side) << c.what;
        ASSERT_EQ(expected.size(), size_t(side) * side) << c.what;
        // Softening sums floating-point values in another order: one unit either way.
        const int tolerance = c.soft > 0 ? 1 : 0;
        // Keeps the largest difference, so a wrong tip gives one failure per case instead of one
        // per byte.
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(brush.GetWorkTip()[i]) - int(expected[i])));
        EXPECT_LE(worst, tolerance) << c.what;
    }
}

// FNV-1a of a tip's bytes.
uint64_t TipHash(const Brush& brush)
{
    // The product wraps modulo 2^64, as the hash intends. The side is not hashed, just the side *
    // side bytes in row order.
    uint64_t h = 14695981039346656037ull;
    const uint8_t* tip = brush.GetWorkTip();
    for (size_t i = 0; i < size_t(brush.GetTipSize()) * size_t(brush.GetTipSize()); ++i)
        h = (h ^ tip[i]) * 1099511628211ull;
    return h;
}

// Soft tips as the brushes users have were built: the hashes are those of the tips of an earlier
// build whose softening ran the window's sums column by column.
TEST(BrushTip, SoftTipsKeepEveryByteOfTheEarlierBuild)
{
    struct Case
    {
        bool disc;
        int n, size, flat, soft, rotate;
        uint64_t hash;
    };
    const Case cases[] = {
        {true, 31, 64, 0, 40, 0, 0xba98d71ddafb93b2ull},
        {true, 31, 200, 0, 100, 0, 0xa4b971298cb003ffull},
        {false, 16, 97, 30, 70, 0, 0x4fcca2917aaf0a19ull},
        {false, 31, 150, 0, 100, 25, 0x657c635083f8dcf0ull},
        {true, 9, 1, 0, 100, 0, 0xaf63bd4c8601b7dfull},
        {true, 31, 300, 50, 15, 0, 0xde352486906c0e84ull},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> mask = c.disc ? Disc(c.n) : Noise(c.n);
        const Brush brush = MakeBrush(mask, c.n, c.size, 100, c.flat, c.soft, c.rotate);
        // A hash notices a change of a single unit in one byte, which the tolerance of 1 for soft
        // tips in the Python comparison would let through. A mismatch does not tell where the tips
        // differ.
        EXPECT_EQ(TipHash(brush), c.hash) << "size " << c.size << ", soft " << c.soft;
    }
}

// The largest soft tip builds in a time a user waits for once (its window has 1027 taps): a
// brush file full of them used to hold the start up for minutes.
TEST(BrushTip, TheLargestSoftTipBuildsInAboutASecond)
{
    const std::vector<uint8_t> mask = Disc(31);
    // The mask is made before the clock starts, so the time covers the construction of the brush
    // alone.
    const auto t0 = std::chrono::steady_clock::now();
    const Brush brush = MakeBrush(mask, 31, Brush::kMaxSize, 100, 0, 100, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("tip %d, soft 100: built in %.0f ms\n", brush.GetTipSize(), ms);
    EXPECT_EQ(brush.GetTipSize(), Brush::kMaxSize);
    EXPECT_LT(ms, 2000.0);
}

TEST(BrushTip, FlatteningAveragesRowsWithTheRowBelow)
{
    const std::vector<uint8_t> opaque(size_t(10) * 10, 255);
    const Brush flat0 = MakeBrush(opaque, 10, 10);
    for (int x = 0; x < 10; ++x)
    {
        EXPECT_EQ(flat0.GetWorkTip()[size_t(8) * 10 + x], 255);
        // Each row is averaged with the one below it; past the last row counts as 0, so (255 + 0)
        // / 2 = 127 in whole numbers. Solid and the dab tests rely on this half-strength last row.
        EXPECT_EQ(flat0.GetWorkTip()[size_t(9) * 10 + x], 127); // with the empty row below
    }
    // Flat 100: a single row in the middle, the mean of all rows and one empty row.
    const Brush flat100 = MakeBrush(opaque, 10, 10, 100, 100);
    int rows = 0;
    // The mask is the same in each column, so column 0 can stand for its row. Ten rows of 255 and
    // one empty row give 2550 / 11 = 231.
    for (int y = 0; y < 10; ++y)
        if (flat100.GetWorkTip()[size_t(y) * 10])
        {
            ++rows;
            EXPECT_EQ(y, 4);
            EXPECT_EQ(flat100.GetWorkTip()[size_t(y) * 10], 255 * 10 / 11);
        }
    EXPECT_EQ(rows, 1);
    // Pressure 1 scales by 2 / 255.
    EXPECT_EQ(MakeBrush(opaque, 10, 10, 1).GetWorkTip()[0], 2);
}

TEST(BrushTip, RotationCropsToTheContent)
{
    // A blank mask leaves no content to crop to; the tip must then be one zero pixel, not a side
    // of 0.
    const std::vector<uint8_t> empty(size_t(16) * 16, 0);
    for (int angle : {1, 45, 90, 200})
    {
        const Brush brush = MakeBrush(empty, 16, 16, 100, 0, 0, angle);
        ASSERT_EQ(brush.GetTipSize(), 1) << angle;
        EXPECT_EQ(brush.GetWorkTip()[0], 0);
    }
    const std::vector<uint8_t> opaque(size_t(40) * 40, 255);
    const int side = MakeBrush(opaque, 40, 40, 100, 0, 0, 45).GetTipSize();
    // The diagonal of a 40-pixel square is about 56.6, so sides from 54 to 59 pass.
    EXPECT_NEAR(side, 40 * std::sqrt(2.0), 3);
    EXPECT_EQ(MakeBrush(opaque, 40, 40).GetTipSize(), 40);
}

// Softening computed another way round: the window's row sums first, for every pixel, then
// the weighted sum of those down the window's rows.
std::vector<uint8_t> SoftenByRows(std::vector<uint8_t> tip, int side, int soft)
{
    // The window grows with the tip: soft 100 on side 300 gives r = 151 and n = 303 taps.
    const int r = soft * side / 200 + 1, n = 2 * r + 1;
    std::vector<double> k(n);
    double s = 0;
    for (int i = 0; i < n; ++i)
    {
        // Spreads the taps from -3.3 to just under 3.3, with the position first cut down to one of
        // 1024 steps. For n = 303 the last tap falls on step 1020, about 3.27, so the window is
        // not quite symmetric.
        const double x = int(double(i) / n * 1024) * 6.6 * (1.0 / 1024) - 3.3;
        // The constant factor has no effect on the result: it enters a once per direction and is
        // divided out again by s * s.
        k[i] = std::sqrt(std::exp(-x * x / 2) * 0.15915494309189535);
        s += k[i];
    }
    // The second pass softens the result of the first, already cut to whole bytes, so the passes
    // cannot be merged into one wider window.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<double> rows(tip.size(), 0.0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                for (int dx = 0; dx < n; ++dx)
                {
                    const int sx = x - r + dx;
                    // Taps outside the tip add nothing while the divisor below stays s * s, so the
                    // tip fades towards its border.
                    if (sx >= 0 && sx < side)
                        rows[size_t(y) * side + x] +=
                            k[dx] * std::pow(double(tip[size_t(y) * side + sx]), 0.25);
                }
        std::vector<uint8_t> out(tip.size(), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Pixels that are 0 stay 0, so softening fades the shape inwards and does not grow
                // it.
                if (!tip[size_t(y) * side + x])
                    continue;
                double a = 0;
                for (int dy = 0; dy < n; ++dy)
                {
                    const int sy = y - r + dy;
                    if (sy >= 0 && sy < side)
                        a += k[dy] * rows[size_t(sy) * side + x];
                }
                // The sum is kept in double and reduced to float just before the squarings; the
                // final cast cuts off the fraction. Small rounding differences here can move a
                // byte by one unit.
                float q = static_cast<float>(a / (s * s));
                q = q * q;
                q = q * q;
                out[size_t(y) * side + x] = static_cast<uint8_t>(q);
            }
        tip.swap(out);
    }
    return tip;
}

TEST(BrushTip, SofteningBeyond200PixelsKeepsTheWholeWindow)
{
    // Size 300, soft 100: a window of 303 columns, wider than a ring of 256 column sums.
    const std::vector<uint8_t> mask = Disc(31);
    // The unsoftened tip of the same size is the input for the reference computation.
    const Brush hard = MakeBrush(mask, 31, 300);
    const std::vector<uint8_t> unsoftened(hard.GetWorkTip(), hard.GetWorkTip() + 300 * 300);
    const std::vector<uint8_t> expected = SoftenByRows(unsoftened, 300, 100);
    // Starts small and hard and is then changed through the setters, so the test also covers
    // rebuilding the tip from the original mask at a new size.
    Brush soft = MakeBrush(mask, 31, 31);
    soft.SetSoft(100);
    soft.SetSize(300);
    ASSERT_EQ(soft.GetTipSize(), 300);
    int worst = 0, nonZero = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        worst = std::max(worst, std::abs(int(soft.GetWorkTip()[i]) - int(expected[i])));
        nonZero += expected[i] != 0;
    }
    EXPECT_LE(worst, 1);
    // Makes sure the reference is not nearly blank, in which case two empty tips would agree and
    // prove nothing.
    EXPECT_GT(nonZero, 10000);
}

TEST(BrushTip, PreviewReducesLargeTipsByAnIntegerFactor)
{
    const std::vector<uint8_t> opaque(size_t(8) * 8, 255);
    std::vector<uint8_t> grey;
    const Brush large = MakeBrush(opaque, 8, 200);
    // The preview is 64 pixels wide. A factor of 3 would cover 192 tip pixels, too few for 200, so
    // the factor is 4 and covers 256.
    EXPECT_EQ(large.MakePreviewPixels(grey), 4);
    // o = (256 - 200) / 2 = 28: preview pixel 10 shows tip pixels 12 .. 15, the last one wins.
    EXPECT_EQ(grey[size_t(10) * 64 + 10], 255 - large.GetWorkTip()[size_t(15) * 200 + 15]);
    // Preview pixel 6 covers positions 24 to 27, which lie before the offset of 28 and so outside
    // the tip. The preview shows 255 minus the tip value, so the outside is 255.
    EXPECT_EQ(grey[size_t(6) * 64 + 6], 255);
    const Brush small = MakeBrush(opaque, 8, 8);
    EXPECT_EQ(small.MakePreviewPixels(grey), 1);
    // Centred: o = (64 - 8) / 2 = 28.
    EXPECT_EQ(grey[size_t(28) * 64 + 28], 0);
    // The tip fills rows and columns 28 to 35; row 27 and column 36 are the first ones outside.
    EXPECT_EQ(grey[size_t(27) * 64 + 28], 255);
    EXPECT_EQ(grey[size_t(28) * 64 + 36], 255);
}

TEST(BrushTip, SamplerEnlargesAndReduces)
{
    // Two rows of two: 0 and 200 above, 100 and 255 below. At scale 1 the sampler returns the
    // pixel itself.
    const uint8_t data[4] = {0, 200, 100, 255};
    EXPECT_EQ(sampleBilinear8(1, 1, 1.0, data, 2), 255);
    // Half-way between 0 and 200 on the top row: weights 128 and 128.
    EXPECT_EQ(sampleBilinear8(1, 0, 2.0, data, 2), (128 * 0 + 128 * 200) >> 8);
    // At half size one result pixel covers the whole 2 x 2 block, so it is the mean: 555 / 4 =
    // 138.
    EXPECT_EQ(sampleBilinear8(0, 0, 0.5, data, 2), (0 + 200 + 100 + 255) / 4);
}

// ---- Dabs

class BrushDabTest : public ::testing::Test
{
  protected:
    // Gives each test an 80 x 80 layer at (5, 3) in a 100 x 90 picture, with the paint effect
    // attached and the paint colour set to red 200, green 100, blue 0. The asserts matter because
    // a fatal failure here makes gtest skip the test body, which uses the mask and Fx pixels
    // without checking them.
    void SetUp() override
    {
        testenv::UsePixelMemory();
        paintColor = std::make_unique<ScopedPaintColor>(GColor(200, 100, 0, 255));
        picture = std::make_unique<Picture>(GPoint(100, 90));
        object = new Object(GPoint(5, 3), GPoint(80, 80), picture.get());
        ASSERT_TRUE(picture->InsertLayer(object, 1));
        ASSERT_TRUE(object->AttachEffect(new PaintEffect, 1));
        ASSERT_NE(object->GetPaintMask(), nullptr);
        ASSERT_NE(object->GetFxPixels(), nullptr);
    }
    void TearDown() override
    {
        // The picture is destroyed with the fixture, after TearDown, so the layer is still valid
        // here.
        object->DetachEffect(false, false, true);
        paintColor.reset();
        // A test may have installed a source that captures its own local variables by reference.
        // Those are gone by now, so the source must not stay for later tests.
        ProgramRandom::SetSource(nullptr);
    }

    // Takes layer coordinates, not picture coordinates; callers keep to 0 to 79.
    int MaskAt(int x, int y) const { return object->GetPaintMask()->GetValueAt(GPoint(x, y)); }
    const uint8_t* Fx(int x, int y) const
    {
        // Gives the pixel as bytes in memory order: blue, green, red, alpha at indices 0 to 3.
        return reinterpret_cast<const uint8_t*>(object->GetFxPixels()->GetPixelPtr(x, y));
    }
    void FillFx(uint32_t argb)
    {
        PixMapARGB32& fx = *object->GetFxPixels();
        for (int y = 0; y < fx.GetHeight(); ++y)
            for (int x = 0; x < fx.GetWidth(); ++x)
                *fx.GetPixelPtr(x, y) = argb;
    }
    // Sums the whole mask, so that paint landing outside the expected spot shows up as well.
    int MaskSum() const
    {
        int sum = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                sum += MaskAt(x, y);
        return sum;
    }

    std::unique_ptr<ScopedPaintColor> paintColor;
    std::unique_ptr<Picture> picture;
    // A plain pointer that the fixture does not delete; it is used while picture is alive.
    Layer* object = nullptr;
};

// An opaque n x n mask at its own size: 255 but for the half-strength last row.
Brush Solid(int n, int pressure = 100)
{
    // Mask and tip have the same side, so nothing is scaled. Pressure lowers the values: 10 gives
    // 25, and 12 in the last row.
    return MakeBrush(std::vector<uint8_t>(size_t(n) * n, 255), n, n, pressure);
}

TEST_F(BrushDabTest, APressWithoutMovementIsOneDabEvenAtTheCorner)
{
    Brush brush = Solid(6, 20); // 51 per stamp, so that a second dab would show
    // The points are the top-left corner of the tip. The first hangs over the layer's top-left,
    // the last over its bottom-right, and the three areas do not overlap, so each dab meets an
    // untouched mask.
    for (const GPoint& p : {GPoint(-3, -4), GPoint(30, 30), GPoint(77, 76)})
    {
        brush.BeginStroke();
        ASSERT_TRUE(brush.StrokeLine(*object, p.x, p.y, p.x, p.y, Brush::DabPaint, true));
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i)
            {
                const int x = p.x + i, y = p.y + j;
                if (x >= 0 && y >= 0 && x < 80 && y < 80)
                {
                    ASSERT_EQ(MaskAt(x, y), brush.GetWorkTip()[size_t(j) * 6 + i]) << x << "," << y;
                }
            }
        // 65280 is 255 * 256, the full fade value; without a fader a dab must not lower it.
        EXPECT_EQ(brush.GetFadeAlpha(), 65280);
    }
}

TEST_F(BrushDabTest, StepTenOfATip31DabsEveryThreePixels)
{
    Brush brush = Solid(31);
    brush.SetStep(10);
    // Fader 1 takes 1 off the fade value per dab, so the drop from 65280 is the number of dabs.
    brush.SetFader(1); // counts the dabs
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 0, 0, 20, 0, Brush::DabPaint, false));
    // Candidates 0 .. 19; dabs at 0, 3, ..., 18.
    EXPECT_EQ(65280 - brush.GetFadeAlpha(), 7);
    // Step 1 on a tip under 100 pixels dabs at every candidate.
    brush.SetStep(1);
    // Starting a new stroke puts the fade value back to 65280; otherwise the 7 dabs above would be
    // counted again.
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 0, 0, 20, 0, Brush::DabPaint, false));
    EXPECT_EQ(65280 - brush.GetFadeAlpha(), 20);
}

TEST_F(BrushDabTest, Fader100LeavesThe652ndDabEmpty)
{
    Brush brush = Solid(2);
    brush.SetFader(100);
    brush.BeginStroke();
    std::vector<int> deposited;
    for (int k = 0; k < 700; ++k)
    {
        // A grid of 40 columns at 2-pixel spacing keeps the 2 x 2 dabs apart, so each mask value
        // comes from a single dab.
        const int x = 2 * (k % 40), y = 2 * (k / 40);
        ASSERT_TRUE(brush.StrokeLine(*object, x, y, x, y, Brush::DabPaint, false));
        deposited.push_back(MaskAt(x, y));
    }
    EXPECT_EQ(deposited[0], 255);
    EXPECT_EQ(deposited[1], 254);
    EXPECT_EQ(deposited[2], 254);
    // Each dab takes 100 off 65280 and deposits the value divided by 256. After 650 dabs 280 is
    // left, which gives 1; after 651 it is 180, which gives 0.
    EXPECT_EQ(deposited[650], 1);
    // After 653 dabs the subtraction would pass below zero (65280 - 65300), so the value must stop
    // at 0 and not wrap round to strong paint.
    for (int k = 651; k < 700; ++k)
        ASSERT_EQ(deposited[size_t(k)], 0) << k;
}

TEST_F(BrushDabTest, Smear100PullsPixelsAndPaintsNoColour)
{
    // With one colour everywhere, smearing moves equal pixels about and leaves them unchanged; a
    // different colour could come just from laid paint.
    FillFx(0xFF102030u);
    Brush brush = Solid(8);
    brush.SetSmear(100);
    brush.SetStep(1);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 10, 10, 30, 10, Brush::DabPaint, true));
    EXPECT_EQ(MaskAt(20, 12), 255);
    // Alpha is masked out, since the test is about colour. The range reaches past both ends of the
    // stroke, which covers columns 10 to 37.
    for (int x = 8; x < 40; ++x)
        ASSERT_EQ(*object->GetFxPixels()->GetPixelPtr(x, 12) & 0x00FFFFFFu, 0x102030u) << x;
    // With dots spread, smear plays no part and the colour is laid.
    brush.SetDotRadius(1);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 50, 50, 50, 50, Brush::DabPaint, true));
    // A dot moves by one pixel at most, so this pixel lies inside the tip wherever the dot lands.
    EXPECT_NE(*object->GetFxPixels()->GetPixelPtr(53, 52) & 0x00FFFFFFu, 0x102030u);
}

TEST_F(BrushDabTest, OrbitsAndDotsStampSeveralTimesPerDab)
{
    struct Case
    {
        bool orbits, excluded;
        // With orbits on, a dab stamps orbitNum times plus once for the centre unless that is
        // excluded; without orbits it stamps once. Dots multiply the result: three orbits, no
        // centre and two dots make 6.
        int orbitNum, dots, stamps;
    } cases[] = {{false, false, 1, 1, 1}, {false, false, 1, 3, 3}, {true, false, 1, 1, 2},
                 {true, true, 1, 1, 1},   {true, false, 3, 1, 4},  {true, true, 3, 2, 6}};
    for (const Case& c : cases)
    {
        Brush brush = Solid(4, 10); // 25 per stamp
        brush.SetOrbitsActive(c.orbits);
        brush.SetCentreExcluded(c.excluded);
        brush.SetOrbitNum(c.orbitNum);
        brush.SetDots(c.dots);
        brush.BeginStroke();
        // The cases share one spot, so the mask must be cleared or the stamps of earlier cases
        // would add up.
        object->GetPaintMask()->FillRect(GRect(0, 0, 80, 80), 0);
        ASSERT_TRUE(brush.StrokeLine(*object, 40, 40, 40, 40, Brush::DabPaint, false));
        // The largest case gives 25 * 6 = 150, below 255, so saturation cannot hide a wrong count.
        EXPECT_EQ(MaskAt(41, 41), 25 * c.stamps) << c.orbitNum << " " << c.dots;
        EXPECT_EQ(MaskSum(), 25 * c.stamps * 12 + 12 * c.stamps * 4); // 3 full rows, 1 half row
    }
}

TEST_F(BrushDabTest, DotsLandWhereTheProgramRandomSourceSends)
{
    // d = 3 % 6 = 3, angle 90: three pixels to the right, none down.
    std::vector<int32_t> sequence = {3, 90};
    size_t next = 0;
    // The source repeats the sequence if asked for more, so an extra draw would not crash but
    // shows in the count below. It refers to locals of this test; TearDown removes it.
    ProgramRandom::SetSource([&] { return sequence[next++ % sequence.size()]; });
    Brush brush = Solid(2);
    brush.SetDotRadius(5);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 20, 20, 20, 20, Brush::DabPaint, false));
    EXPECT_EQ(MaskAt(23, 20), 255);
    EXPECT_EQ(MaskAt(20, 20), 0);
    // One dot draws exactly two numbers, first the distance and then the angle.
    EXPECT_EQ(next, 2u);
}

TEST_F(BrushDabTest, ErasingWithColourReturnsTheFxPixelsToThePreEffectPixels)
{
    PixMapARGB32& pre = *object->GetPixels(true);
    // Gives each pixel its own red and green, so a copy from the wrong place would be noticed. The
    // largest value, 79 * 3 = 237, still fits a byte.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            *pre.GetPixelPtr(x, y) = 0x80000000u | uint32_t(x * 3) << 16 | uint32_t(y * 3) << 8 | 77u;
    // A start colour and alpha unlike those of the pre-effect pixels, so that a missing dab cannot
    // pass.
    FillFx(0x40000000u);
    Brush brush = Solid(5);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 10, 10, 10, 10, Brush::DabPaint, true));
    EXPECT_EQ(Fx(11, 11)[2], 200);
    EXPECT_EQ(Fx(11, 11)[3], 255);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 10, 10, 10, 10, Brush::DabErase, true));
    // Stops at row 13: row 14 is the tip's half-strength last row, where erasing is not complete.
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 15; ++x)
        {
            const auto* p = reinterpret_cast<const uint8_t*>(pre.GetPixelPtr(x, y));
            ASSERT_EQ(Fx(x, y)[0], p[0]);
            ASSERT_EQ(Fx(x, y)[1], p[1]);
            ASSERT_EQ(Fx(x, y)[2], p[2]);
            ASSERT_EQ(MaskAt(x, y), 0);
            // Erasing brings back the colour but not the alpha, which stays at the 255 left by
            // painting instead of the 0x80 of the pre-effect pixels.
            ASSERT_EQ(Fx(x, y)[3], 255);
        }
}

TEST_F(BrushDabTest, SelectionDabsSaturateAndStayInsideTheObject)
{
    Brush brush = Solid(6);
    Selection& selection = *picture->GetSelection();
    // Layer (76, 2): picture (81, 5); the tip reaches layer columns 76 .. 81, the object ends at 79.
    for (int pass = 0; pass < 2; ++pass)
    {
        brush.BeginStroke();
        ASSERT_TRUE(brush.StrokeLine(*object, 76, 2, 76, 2, Brush::DabAddSelection, false));
    }
    EXPECT_EQ(selection.GetValueAt(GPoint(81, 5)), 255);
    // Picture column 84 is the object's last (5 + 79) and 85 the first beyond it. Column 80 lies
    // left of the dab, which starts at 81.
    EXPECT_EQ(selection.GetValueAt(GPoint(84, 5)), 255);
    EXPECT_EQ(selection.GetValueAt(GPoint(85, 5)), 0);
    EXPECT_EQ(selection.GetValueAt(GPoint(80, 5)), 0);
    // Near the picture's top-left an object at a negative position writes nothing outside.
    object->SetPosition(GPoint(-3, -2), false);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 0, 0, 0, 0, Brush::DabAddSelection, false));
    EXPECT_EQ(selection.GetValueAt(GPoint(0, 0)), 255);
    EXPECT_EQ(selection.GetValueAt(GPoint(2, 0)), 255);
    EXPECT_EQ(selection.GetValueAt(GPoint(3, 0)), 0);
    // The old position must be back, so that the subtracting dabs meet the pixels selected in the
    // first part.
    object->SetPosition(GPoint(5, 3), false);
    for (int pass = 0; pass < 2; ++pass)
    {
        brush.BeginStroke();
        ASSERT_TRUE(brush.StrokeLine(*object, 76, 2, 76, 2, Brush::DabSubtractSelection, false));
    }
    EXPECT_EQ(selection.GetValueAt(GPoint(81, 5)), 0);
}

TEST_F(BrushDabTest, Change50MixesThePaintedColourIntoTheBrushColour)
{
    FillFx(0xFF000000u);
    Brush brush = Solid(4);
    brush.SetChange(50);
    brush.SetHold(0);
    brush.BeginStroke();
    ASSERT_TRUE(brush.StrokeLine(*object, 10, 10, 10, 10, Brush::DabPaint, true));
    // The weighted average of what the dab painted, by the tip values.
    int64_t sumW = 0, sum[3] = {0, 0, 0};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const int w = brush.GetWorkTip()[size_t(j) * 4 + i];
            sumW += w;
            for (int c = 0; c < 3; ++c)
                sum[c] += int64_t(w) * Fx(10 + i, 10 + j)[c];
        }
    const int dab[3] = {0, 100, 200}; // blue, green, red
    const GColor colour = brush.GetBrushColor();
    // The brush colour has 16 bits per channel; the high byte is compared with the 8-bit pixels.
    const int got[3] = {colour.blue >> 8, colour.green >> 8, colour.red >> 8};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(got[c], (dab[c] * 50 + 50 * int(sum[c] / sumW)) / 100) << c;
    EXPECT_LT(got[2], 200); // the half row pulled red down
}

TEST_F(BrushDabTest, LinearBrightnessSwingsInsideItsWindow)
{
    // Brightness 200 / 255, range 51 / 255 = 0.2: the window 0.584 .. 0.984, walked 0.2 a dab,
    // downwards first.
    Brush brush = Solid(2);
    brush.SetDotLinear(true);
    brush.SetDotBright(100);
    brush.SetDotBrightMax(51);
    brush.BeginStroke();
    // 0.584 * 255 is 149 and 0.984 * 255 is 251. At either end the value is held for one more dab
    // before it turns back, hence the pairs. The walk advances with each GetDabColor call, so the
    // order of calls matters.
    const int expected[] = {149, 149, 200, 251, 251, 200};
    for (int red : expected)
        EXPECT_NEAR(int(brush.GetDabColor() >> 16), red, 1);
    // Without a range the brush colour is the dab colour.
    brush.SetDotBrightMax(0);
    // The brush colour as 0xRRGGBB: 200, 100, 0.
    EXPECT_EQ(brush.GetDabColor(), 0xC86400u);
}

TEST(BrushName, StopsAtTheFirstDotAndKeeps64Characters)
{
    Brush brush;
    brush.SetName("Round.soft");
    EXPECT_EQ(brush.GetName(), GString("Round"));
    // Six characters too many: the name is cut to the first 64, not refused.
    brush.SetName(std::string(70, 'a').c_str());
    EXPECT_EQ(std::string(brush.GetName().GetData()), std::string(64, 'a'));
    const std::unique_ptr<Brush> copy = brush.Clone();
    EXPECT_EQ(copy->GetName(), brush.GetName());
}

// ---- Figures

TEST(BrushBenchmark, A200PixelStrokeOnALargeLayer)
{
    // This test does not use the fixture, so it sets up the pixel memory and detaches the effect
    // itself.
    testenv::UsePixelMemory();
    Picture picture(GPoint(6000, 4000));
    Layer* layer = picture.GetLayer(0);
    ASSERT_TRUE(layer->AttachEffect(new PaintEffect, 1));
    Brush brush = MakeBrush(Disc(31), 31, 31);
    // Softness is set before the size, so the timed SetSize below includes softening the 200-pixel
    // tip, the costly part of a rebuild.
    brush.SetSoft(100);
    brush.SetStep(1);
    using Clock = std::chrono::steady_clock;
    const auto r0 = Clock::now();
    brush.SetSize(200);
    const double rebuild = std::chrono::duration<double, std::milli>(Clock::now() - r0).count();
    ASSERT_EQ(brush.GetTipSize(), 200);
    brush.BeginStroke();
    double worst = 0, total = 0;
    for (int s = 0; s < 100; ++s)
    {
        // Segments follow on from each other along x, from 1000 to 3000, well inside the layer, so
        // no dab is cut short at an edge. The alternating 5 pixels up or down keep the lines from
        // being purely horizontal.
        const int x = 1000 + 20 * s;
        const auto t0 = Clock::now();
        ASSERT_TRUE(
            brush.StrokeLine(*layer, x, 2000, x + 20, 2000 + (s % 2 ? 5 : -5), Brush::DabPaint, true));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // The worst segment is printed but not tested, as one pause of the machine could spoil it;
        // the average over 100 segments is what must hold.
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("brush 200 px, soft 100, step 1 on 6000 x 4000: %.2f ms per 20-pixel segment on average, "
                "%.2f ms at worst; tip rebuild %.1f ms\n",
                total / 100, worst, rebuild);
    // Targets on a quiet machine: under 10 ms a segment, under 100 ms a rebuild (see the printed
    // figures). The test programs share the machine with others, so only five times that fails.
    EXPECT_LT(total / 100, 50.0);
    EXPECT_LT(rebuild, 500.0);
    layer->DetachEffect(false, false, true);
}

} // namespace

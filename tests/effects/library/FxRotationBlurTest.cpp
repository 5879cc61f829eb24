// The rotation blur: the centre and every pixel too close to it for one step keep their colour,
// the number of samples and their side in each mode, the same pixels as before its step tables were
// kept and bounded, progress from 40000 pixels, its parameters and panel (amount 1 and the tilings:
// RadialBlurTest).
#include "FxRotationBlur.h"
#include "RotationSteps.h"
#include "TFxRotationBlurDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SampledBlurCheck.h"
#include "SkinColors.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Renders without the neutral short cut of Apply.
class OpenRotationBlur : public FxRotationBlur
{
  public:
    using FxRotationBlur::Render;
};

PixMapARGB32 RandomPicture(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

TEST(FxRotationBlur, TheCentreAndItsNeighbourhoodKeepTheirColourOnEvenAndOddSizes)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 100;
    // At amount 100 the angle is 0.19635 radians: a pixel up to 5 from the centre has no step.
    const std::pair<int, int> sizes[] = {{401, 400}, {400, 401}, {400, 400}, {401, 401}, {2, 3}};
    for (const auto& [w, h] : sizes)
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " mode " << mode);
            const PixMapARGB32 source = RandomPicture(w, h);
            effect.Mode = mode;
            const std::vector<uint32_t> in = tonetest::Pixels(source);
            const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
            const int cx = w / 2, cy = h / 2;
            int kept = 0, far = 0, farChanged = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const double r = std::hypot(x - cx, y - cy);
                    const size_t i = size_t(y * w + x);
                    if (r < 6)
                    {
                        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << x << "," << y;
                        ++kept;
                    }
                    else if (r >= 8 && r < 20)
                    {
                        ++far;
                        farChanged += (out[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
                    }
                }
            EXPECT_GT(kept, 0);
            // Just outside, pixels do turn.
            if (w > 100)
            {
                EXPECT_GT(farChanged, far * 3 / 4);
            }
        }
}

TEST(FxRotationBlur, SamplesOnEachSideAsTheModeSays)
{
    // 1000 × 1000 at amount 100: the pixel 400 right of the centre has n = 400 × 0.19635 = 78 steps
    // of about one pixel of arc each. With the rows below the centre white and the others black,
    // turning forward (k > 0) samples white rows and turning back black ones; the pixel itself is
    // black. Mode 0: 78 white of 157; mode 1 (k from 0 to n): 78 of 79; mode 2: none of 79.
    testenv::UsePixelMemory();
    const int size = 1000, cx = 500, cy = 500;
    PixMapARGB32 source(GPoint(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *source.GetPixelPtr(x, y) = y > cy ? 0xFFFFFFFFu : 0xFF000000u;
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 100;
    const int expected[] = {255 * 78 / 157, 255 * 78 / 79, 0};
    for (int mode = 0; mode < 3; ++mode)
    {
        effect.Mode = mode;
        const GRect pixel(cx + 400, cy, cx + 401, cy + 1);
        const std::vector<uint32_t> out = tonetest::Render(effect, source, {pixel}, nullptr);
        const uint32_t grey = uint32_t(expected[mode]) * 0x010101u;
        EXPECT_EQ(blurcheck::At(out, size, cx + 400, cy), grey) << "mode " << mode;
    }
}

TEST(FxRotationBlur, RectanglesOfMoreThan40000PixelsReportProgress)
{
    const PixMapARGB32 source = RandomPicture(401, 401);
    colourcheck::CountingProgress<FxRotationBlur> effect;
    effect.InitParams(false);
    effect.Distance = 50;
    PixMapARGB32 destination(source.GetSize());
    tonetest::FillDestination(destination);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 200, 200), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    effect.steps = 0;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 201, 200), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    EXPECT_EQ(effect.lastTotal, 199u);
    EXPECT_EQ(effect.steps, 200);

    // A cancel where the rows could not be put back is not taken: the whole rectangle is blurred.
    const GRect middle(0, 0, 300, 300);
    const std::vector<uint32_t> full = tonetest::Render(effect, source, {middle}, nullptr);
    effect.cancelAt = 10;
    EXPECT_EQ(tonetest::Render(effect, source, {middle}, nullptr), full);

    // A large one stops and leaves the destination as it was.
    tonetest::FillDestination(destination);
    const std::vector<uint32_t> before = tonetest::Pixels(destination);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 401, 401), destination, source, nullptr), kEffectCancelled);
    EXPECT_EQ(tonetest::Pixels(destination), before);
}

// The render as it was before its step tables were kept and bounded, word for word: each render
// makes the tables of the counts it meets, every count up to the largest.
void RenderAsBefore(int distance, int modeValue, const GRect& rect, PixMapARGB32& destination,
                    const PixMapARGB32& source, const PixChannel* mask)
{
    const int amount = std::clamp(distance, 1, 100);
    const int mode = modeValue == 1 || modeValue == 2 ? modeValue : 0;
    const float angle = amount <= 1 ? 0.0f : float(amount) * (std::numbers::pi_v<float> / 16.0f) * 0.01f;
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const int cx = width / 2, cy = height / 2;
    const int radius = int(std::sqrt(double(cx) * cx + double(cy) * cy));
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height);
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const int maxSteps = int(float(radius) * angle);
    std::vector<std::vector<float>> cosines(size_t(maxSteps) + 1), sines(size_t(maxSteps) + 1);
    for (int y = top; y < bottom; ++y)
    {
        const size_t rowStart = size_t(y) * size_t(width);
        const float fy = float(y - cy);
        for (int x = left; x < right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            uint32_t colour = src[i];
            if (!m || m[i])
            {
                const double dx = cx - x, dy = cy - y;
                const int r = std::min(radius, int(std::sqrt(dx * dx + dy * dy)));
                const int n = int(float(r) * angle);
                if (n != 0)
                {
                    std::vector<float>& cosine = cosines[size_t(n)];
                    std::vector<float>& sine = sines[size_t(n)];
                    if (cosine.empty())
                    {
                        const float step = angle / float(n);
                        cosine.resize(size_t(2 * n + 1));
                        sine.resize(size_t(2 * n + 1));
                        for (int k = -n; k <= n; ++k)
                        {
                            const float theta = float(k) * step;
                            cosine[size_t(k + n)] = float(std::cos(double(theta)));
                            sine[size_t(k + n)] = float(std::sin(double(theta)));
                        }
                    }
                    const int from = mode == 1 ? 0 : -n;
                    const int to = mode == 2 ? 0 : n;
                    const float fx = float(x - cx);
                    uint32_t sb = 0, sg = 0, sr = 0, samples = 0;
                    for (int k = from; k <= to; ++k)
                    {
                        const float c = cosine[size_t(k + n)], s = sine[size_t(k + n)];
                        const float ax = fx * c;
                        const float bx = fy * s;
                        const float ay = fx * s;
                        const float by = fy * c;
                        const int sx = int(ax - bx) + cx;
                        const int sy = int(ay + by) + cy;
                        if (sx < 0 || sx >= width || sy < 0 || sy >= height)
                            continue;
                        const uint32_t p = src[size_t(sy) * size_t(width) + size_t(sx)];
                        sb += p & 0xFF;
                        sg += p >> 8 & 0xFF;
                        sr += p >> 16 & 0xFF;
                        ++samples;
                    }
                    if (samples)
                        colour = (sr / samples) << 16 | (sg / samples) << 8 | sb / samples;
                }
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
}

std::vector<uint32_t> BeforeInRows(const FxRotationBlur& effect, const PixMapARGB32& source,
                                   const PixChannel* mask)
{
    PixMapARGB32 destination(source.GetSize());
    tonetest::FillDestination(destination);
    RenderAsBefore(effect.Distance, effect.Mode, GRect(0, 0, source.GetWidth(), source.GetHeight()),
                   destination, source, mask);
    return tonetest::Pixels(destination);
}

// The same pixels as before the tables were kept: whole, row by row as the preview renders, under a
// mask, in every mode and at several amounts, and on a picture wide enough that the largest counts
// go beyond the kept tables.
TEST(FxRotationBlur, TheSamePixelsAsBeforeTheTablesWereKept)
{
    const PixMapARGB32 source = RandomPicture(301, 257);
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    OpenRotationBlur effect;
    effect.InitParams(false);
    for (const int amount : {2, 10, 58, 100})
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE(testing::Message() << "amount " << amount << " mode " << mode);
            effect.Distance = amount;
            effect.Mode = mode;
            const std::vector<uint32_t> before = BeforeInRows(effect, source, nullptr);
            ASSERT_EQ(tonetest::RenderWhole(effect, source, nullptr), before);
            std::vector<GRect> rows;
            for (int y = 0; y < source.GetHeight(); ++y)
                rows.emplace_back(0, y, source.GetWidth(), y + 1);
            ASSERT_EQ(tonetest::Render(effect, source, rows, nullptr), before);
            ASSERT_EQ(tonetest::RenderWhole(effect, source, &mask), BeforeInRows(effect, source, &mask));
        }

    // 15000 pixels wide: up to 1472 steps at amount 100, beyond the 1447 the kept tables hold.
    const PixMapARGB32 wide = RandomPicture(15000, 3);
    effect.Distance = 100;
    effect.Mode = 0;
    const std::vector<uint32_t> wideNow = tonetest::RenderWhole(effect, wide, nullptr);
    ASSERT_LT(effect.GetStepTables()->GetKeptSteps(), 1472);
    EXPECT_EQ(wideNow, BeforeInRows(effect, wide, nullptr));
}

// The tables are made once for all the rows the preview renders one by one, and made anew for
// another angle or a larger picture.
TEST(FxRotationBlur, TheTablesAreMadeOncePerAngleAndSize)
{
    const PixMapARGB32 source = RandomPicture(400, 300);
    OpenRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 40;
    EXPECT_EQ(effect.GetStepTables(), nullptr);
    PixMapARGB32 destination(source.GetSize());
    ASSERT_EQ(effect.Render(GRect(0, 7, 400, 8), destination, source, nullptr), kEffectDone);
    const std::shared_ptr<const RotationSteps> first = effect.GetStepTables();
    ASSERT_NE(first, nullptr);
    for (int y = 8; y < 40; ++y)
        ASSERT_EQ(effect.Render(GRect(0, y, 400, y + 1), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.GetStepTables(), first);
    // A smaller picture is served by the same tables.
    const PixMapARGB32 small = RandomPicture(100, 80);
    PixMapARGB32 smallOut(small.GetSize());
    ASSERT_EQ(effect.Render(GRect(0, 0, 100, 80), smallOut, small, nullptr), kEffectDone);
    EXPECT_EQ(effect.GetStepTables(), first);

    effect.Distance = 41;
    ASSERT_EQ(effect.Render(GRect(0, 7, 400, 8), destination, source, nullptr), kEffectDone);
    EXPECT_NE(effect.GetStepTables(), first);
    EXPECT_EQ(effect.GetStepTables()->GetAngle(), 41.0f * (std::numbers::pi_v<float> / 16.0f) * 0.01f);
}

// What a very large picture keeps stays bounded, and the counts beyond it turn by the same angles.
TEST(FxRotationBlur, TheTablesOfAVeryLargePictureStayBounded)
{
    // 32000 x 32000 at amount 100: 22627 pixels from the centre to a corner, 4442 steps to each side;
    // tables for every count would take 158 MB.
    const float angle = 100 * (std::numbers::pi_v<float> / 16.0f) * 0.01f;
    const int maxSteps = int(float(22627) * angle);
    const RotationSteps steps(angle, maxSteps);
    EXPECT_LE(steps.GetKeptBytes(), RotationSteps::kKeptBytes);
    EXPECT_GT(steps.GetKeptSteps(), 1000);
    EXPECT_LT(steps.GetKeptSteps(), maxSteps);
    RotationSteps::Scratch scratch;
    for (const int n : {1, 77, steps.GetKeptSteps(), steps.GetKeptSteps() + 1, 3000, maxSteps})
    {
        const float step = angle / float(n);
        const float* cosines = steps.Cosines(n, scratch);
        const float* sines = steps.Sines(n, scratch);
        for (const int k : {-n, -n / 2, -1, 0, 1, n / 3, n})
        {
            EXPECT_EQ(cosines[k + n], float(std::cos(double(float(k) * step)))) << n << " " << k;
            EXPECT_EQ(sines[k + n], float(std::sin(double(float(k) * step)))) << n << " " << k;
        }
    }
    EXPECT_TRUE(steps.Serves(angle, maxSteps));
    EXPECT_TRUE(steps.Serves(angle, 50));
    EXPECT_FALSE(steps.Serves(angle * 0.5f, 50));

    // While a render of a picture 32000 wide runs, the heap holds no more than the bound: before,
    // a row of it made the tables of every count up to 3141, 79 MB.
    struct Watched : OpenRotationBlur
    {
        bool ProgressStep(unsigned step) override
        {
            const size_t now = mallinfo2().uordblks;
            if (step == 1)
                grown = now > start ? now - start : 0;
            return true;
        }
        size_t start = 0, grown = 0;
    };
    const PixMapARGB32 wide = RandomPicture(32000, 2);
    PixMapARGB32 out(wide.GetSize());
    Watched effect;
    effect.InitParams(false);
    effect.Distance = 100;
    effect.Mode = 1;
    effect.start = mallinfo2().uordblks;
    ASSERT_EQ(effect.Render(GRect(0, 0, 32000, 2), out, wide, nullptr), kEffectDone);
    EXPECT_LE(effect.grown, RotationSteps::kKeptBytes + (size_t(1) << 20));
}

TEST(FxRotationBlur, ParametersNamesPresetAndNeutral)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 0));
    EXPECT_EQ(effect.Distance, 10);
    EXPECT_EQ(effect.Mode, 0);
    EXPECT_FALSE(effect.IsNeutral());
    const GPoint size(1000, 600);
    // 1000 × 1.41421 = 1414.2 and 600 × 1.41421 = 848.5, truncated, less the sides.
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(414, 248));

    GParamSet params;
    params.SetInt("Distance", 1000);
    params.SetInt("Mode", 9);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 100);
    EXPECT_EQ(effect.Mode, 2);
    params.SetInt("Distance", -3);
    params.SetInt("Mode", -1);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 1);
    EXPECT_EQ(effect.Mode, 0);
    effect.Distance = 44;
    effect.Mode = 1;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxRotationBlur other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Distance, 44);
    EXPECT_EQ(other.Mode, 1);

    effect.Mode = 2;
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Mode, 0);
    effect.Mode = 1;
    EXPECT_TRUE(effect.IsNeutral());
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Distance, 58);
    EXPECT_EQ(effect.Mode, 0);
    effect.SelectPreset(3);
    EXPECT_EQ(effect.Distance, 58);
}

TEST(FxRotationBlur, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxRotationBlur effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxRotationBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Rotation");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Amount:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Mode:");
    ASSERT_EQ(panel->ModeBox->GetItems()->GetCount(), 3);
    EXPECT_EQ(std::string(panel->ModeBox->GetItems()->GetStrings(2).c_str()), "Right-rotate");
    EXPECT_EQ(panel->DistBar->GetMin(), 1);
    EXPECT_EQ(panel->DistBar->GetMax(), 100);

    effect.Distance = 64;
    effect.Mode = 1;
    effect.UpdatePanel();
    EXPECT_EQ(panel->DistBar->GetPosition(), 64);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 64);
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), 1);
    EXPECT_EQ(counter.calls, 0);

    panel->DistBar->SetPosition(20);
    EXPECT_EQ(effect.Distance, 20);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 20);
    panel->ModeBox->SetItemIndex(2);
    panel->ModeBox->OnChange(panel->ModeBox);
    EXPECT_EQ(effect.Mode, 2);
    EXPECT_EQ(counter.calls, 2);

    // Three digits fit the edit.
    effect.Distance = 100;
    effect.UpdatePanel();
    paneltest::ShowAndShoot(panel, "rotation-blur-panel.png");
}

} // namespace

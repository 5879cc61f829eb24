// The preview box: zoom and fit, centring and panning, how pixels are shown, the "After" view
// against a whole render, and the worker thread: merged requests, parameter snapshots, the
// resize pause and destruction during a pass.
#include "PreviewTestEffect.h"

#include "EffectEnv.h"
#include "EffectFactory.h"
#include "EffectProvider.h"
#include "GuiTestSupport.h"
#include "MonitorGammaTable.h"
#include "PixelMemory.h"
#include "TBitmap.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPreviewBoxEx3.h"
#include "TPreviewBoxEx3Thread.h"
#include "TScrollBar.h"
#include "TSpeedButton.h"
#include "TThread.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// An environment with gamma curves the test chooses.
class CurveEnv : public EffectEnv
{
  public:
    // Three curves of 256 entries lie one after another: red starts at 0, green at 256 and blue at
    // 512. An entry holds the shown value for the channel value used as its index.
    unsigned char table[768];
    // The curves differ from one another, so a swapped channel or a wrong table offset changes the
    // shown colour. For example, 0x40 becomes 0xBF as red, 0x20 as green and stays 0x40 as blue.
    CurveEnv()
    {
        for (int i = 0; i < 256; ++i)
        {
            table[i] = static_cast<unsigned char>(255 - i);
            table[256 + i] = static_cast<unsigned char>(i / 2);
            table[512 + i] = static_cast<unsigned char>(i);
        }
    }
    const unsigned char* GetGammaTable() override { return table; }
    bool Progress(int, int) override { return true; }
    uint32_t PickColor(uint32_t c) override { return c; }
    void PickGradient(uint32_t*) override {}
    GString LoadString(int) override { return GString(); }
};

// A map whose every pixel is different, opaque.
std::unique_ptr<PixMapARGB32> Pattern(int width, int height)
{
    auto map = std::make_unique<PixMapARGB32>(GPoint(width, height));
    // Red follows the column and green the row, so a shifted view shows up as a wrong colour. As 7
    // and 5 are odd, red tells columns apart modulo 256 and green does so for rows, after which
    // the pattern repeats. Pixel (3, 2) is 0xFF150A05: 21, 10 and 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *map->GetPixelPtr(x, y) = 0xFF000000u | uint32_t(x * 7 & 0xFF) << 16 |
                                      uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
    return map;
}

// Reads the bitmap row as 32-bit pixels and drops the top byte, so comparisons cover red, green
// and blue alone. The coordinates are not checked and must lie inside the bitmap.
uint32_t ViewPixel(TImage* image, int x, int y)
{
    return static_cast<uint32_t*>(image->GetPicture()->GetBitmap()->GetScanLine(y))[x] & 0xFFFFFFu;
}

// Owns what a preview needs: source maps, mask, effect, provider and box. The tests play the main
// thread's message loop themselves through PumpUntil and Settle, because the worker's finished
// views arrive as calls queued for the main thread.
class PreviewBoxTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        // The counters and the one-view switch are static, so a previous test's values would still
        // be there without these resets.
        PreviewTestEffect::ResetCounters();
        TPreviewBoxEx3::SetSinglePreview(false);
        m_host->SetBounds(kHostX, kHostY, 1100, 700);
    }
    void TearDown() override
    {
        // The box goes first because its destruction waits for a running pass, and that pass still
        // uses the provider and its copies. The provider in turn was built on the effect, so the
        // effect goes last.
        m_box.reset();
        m_provider.reset();
        m_effect.reset();
        TPreviewBoxEx3::SetSinglePreview(false);
        GuiFixture::TearDown();
    }

    TPreviewBoxEx3* MakeBox()
    {
        // The new box is built before the assignment destroys an earlier one. Where the old box
        // must be gone first, the tests reset m_box themselves.
        m_box = std::make_unique<TPreviewBoxEx3>(m_host.get());
        m_box->SetParent(m_host.get());
        return m_box.get();
    }
    // Box of two views whose views are width x height.
    void StartCallback(PixMapARGB32* source, int viewWidth, int viewHeight, EffectEnv* env)
    {
        // The box spends 40 pixels of its width and 50 of its height outside the views, and two
        // views share the rest. Views of 300 x 200 therefore need a box of 640 x 250.
        MakeBox()->StartCallbackPreview(GRect(0, 0, source->GetWidth(), source->GetHeight()), source, source,
                                        env, viewWidth * 2 + 40, viewHeight + 50, 0, 0);
    }
    void StartEffect(PixMapARGB32* source, PixChannel* mask, int transparency, int viewWidth, int viewHeight)
    {
        // The effect must exist before the provider, which takes its parameters from it, and the
        // provider before the box, whose worker renders through it.
        m_effect.reset(m_service.CreateEffect(kPreviewTestEffectId, true, -1));
        ASSERT_TRUE(m_effect);
        m_provider = std::make_unique<EffectProvider>(m_effect.get(), &m_service);
        MakeBox()->StartEffectPreview(GRect(0, 0, source->GetWidth(), source->GetHeight()), source, mask,
                                      transparency, 0, m_provider.get(), viewWidth * 2 + 40, viewHeight + 50,
                                      0, 0);
    }
    // The cast holds because the fixture's effects are created with kPreviewTestEffectId. Inside
    // the fixture this method's name hides the type, which is why the code writes ::Effect for the
    // type.
    PreviewTestEffect* Effect() { return static_cast<PreviewTestEffect*>(m_effect.get()); }

    // Serves the worker's posted views until the condition holds; false after two seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The deadline uses real time, since the worker is a real thread. The fixture's m_clock
        // moves when a test advances it and could not end this loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end)
        {
            Pump();
            // Runs the calls the worker has queued for the main thread. Without this the shown
            // count would not rise, however many passes the worker finished.
            TThread::CheckSynchronize(0);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Serves the worker until it has been idle with nothing posted for a while.
    void Settle()
    {
        // Counts rounds in a row without activity; 50 rounds with a 1 ms sleep make at least 50 ms
        // of quiet. After 2000 rounds the loop gives up without telling the caller, so tests check
        // the outcome themselves.
        int quiet = 0;
        for (int i = 0; i < 2000 && quiet < 50; ++i)
        {
            Pump();
            const bool ran = TThread::CheckSynchronize(0);
            // An idle worker is not enough, as its last view may still be queued; a round that ran
            // a queued call starts the count again. The box must exist here, because its thread is
            // asked directly.
            quiet = (!ran && m_box->GetThread()->IsReady()) ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The maps outlive the box, whose worker may still be rendering when a test body ends.
    PixMapARGB32* Keep(std::unique_ptr<PixMapARGB32> map)
    {
        // The vector may move its unique_ptrs when it grows, but the maps stay where they are, so
        // pointers returned earlier remain valid.
        m_maps.push_back(std::move(map));
        return m_maps.back().get();
    }

    // Members are destroyed in reverse order, so the maps and the mask, declared first, outlive
    // the box, the provider and the effect. Keep that order when adding members.
    std::vector<std::unique_ptr<PixMapARGB32>> m_maps;
    std::unique_ptr<PixChannel> m_mask;
    EffectSrv m_service{kPreviewTestEffects};
    std::unique_ptr<::Effect> m_effect;
    std::unique_ptr<EffectProvider> m_provider;
    std::unique_ptr<TPreviewBoxEx3> m_box;
};

TEST(PreviewBoxZoom, SetZoomKeepsTheIndexInRange)
{
    // This test has no fixture, so it must choose the headless display itself before it makes a
    // control.
    display::UseHeadless();
    TPreviewBoxEx3 box(nullptr);
    const struct
    {
        // The valid indices are 0 to 30. The list holds both ends, the values just outside them
        // and values far outside, so clamping is checked in both directions.
        int asked, kept;
    } cases[] = {{-3, 0}, {45, 30}, {0, 0}, {30, 30}, {17, 17}, {-1, 0}, {31, 30}};
    for (const auto& c : cases)
    {
        box.SetZoom(c.asked);
        EXPECT_EQ(box.GetZoom(), c.kept) << c.asked;
    }
}

TEST(PreviewBoxZoom, ScaleAndRatioOfTheZoomSteps)
{
    // Index 15 is 1:1. Above it the source shrinks by index - 14, so 30 gives 16; below it the
    // source is enlarged by 16 - index, so 0 gives 1/16.
    EXPECT_DOUBLE_EQ(TPreviewBoxEx3::ScaleOf(15), 1.0);
    EXPECT_DOUBLE_EQ(TPreviewBoxEx3::ScaleOf(30), 16.0);
    EXPECT_DOUBLE_EQ(TPreviewBoxEx3::ScaleOf(0), 1.0 / 16);
    // A step is the scale as 16.16 fixed point: how far the source position moves for one view
    // pixel. Index 13 enlarges three times, so its step is 65536 / 3 = 21845, rounded down.
    EXPECT_EQ(TPreviewBoxEx3::StepOf(13), 65536 / 3);
    EXPECT_EQ(TPreviewBoxEx3::StepOf(20), 6 * 65536);
    EXPECT_EQ(TPreviewBoxEx3::RatioText(15), "1:1");
    EXPECT_EQ(TPreviewBoxEx3::RatioText(0), "1:16");
    EXPECT_EQ(TPreviewBoxEx3::RatioText(30), "16:1");
}

TEST_F(PreviewBoxTest, TheStartFitsTheRegionIntoTheView)
{
    const struct
    {
        // The ratio r is the larger of width / viewWidth and height / viewHeight. For 128 x 64 in
        // 512 x 256 it is 0.25, so 1:4 and index 16 - 4 = 12. For 3000 x 2000 in 600 x 400 it is
        // 5, so index 15 + 5 = 20, shown as 6:1. An exact 1 stays at index 15.
        int width, height, viewWidth, viewHeight, zoom;
        const char* ratio;
    } cases[] = {
        {128, 64, 512, 256, 12, "1:4"},  {3000, 2000, 600, 400, 20, "6:1"},
        {300, 200, 300, 200, 15, "1:1"}, {6000, 4000, 400, 300, 30, "16:1"}, // r = 15: trunc(r + 15) = 30
        {10, 10, 500, 400, 0, "1:16"},                                       // r = 0.025: at most 16 times
    };
    for (const auto& c : cases)
    {
        auto source = std::make_unique<PixMapARGB32>(GPoint(c.width, c.height));
        StartCallback(source.get(), c.viewWidth, c.viewHeight, nullptr);
        EXPECT_EQ(m_box->GetViewWidth(), c.viewWidth);
        EXPECT_EQ(m_box->GetViewHeight(), c.viewHeight);
        EXPECT_EQ(m_box->GetZoom(), c.zoom) << c.width;
        EXPECT_EQ(m_box->GetZoomBar()->GetPosition(), c.zoom) << c.width;
        EXPECT_EQ(m_box->GetRatioLabel()->GetCaption(), c.ratio) << c.width;
        // This source belongs to the loop body and not to Keep, so the box has to be gone before
        // the iteration ends and frees the map.
        Settle();
        m_box.reset();
    }
}

TEST_F(PreviewBoxTest, ASmallSourceIsCentredOnTheCheckerboardAndCannotBePanned)
{
    PixMapARGB32* source = Keep(Pattern(40, 20));
    StartCallback(source, 400, 200, nullptr);
    ASSERT_EQ(m_box->GetZoom(), 6); // 1:10 fills the width
    for (int i = 0; i < 2; ++i)
        m_box->GetZoomOutButton()->OnClick(nullptr);
    ASSERT_EQ(m_box->GetZoom(), 8); // 1:8: 320 x 160 of 400 x 200
    // A negative offset is the margin before the source: (400 - 320) / 2 = 40 columns and (200 -
    // 160) / 2 = 20 rows.
    EXPECT_EQ(m_box->GetOffsetX(), -40);
    EXPECT_EQ(m_box->GetOffsetY(), -20);

    TImage* before = m_box->GetBeforeImage();
    // The 16-pixel squares around the source: 204 where the square indices add up even.
    const struct
    {
        int x, y;
        uint32_t grey;
    } border[] = {{0, 0, 204},  {16, 0, 255},    {15, 15, 204},   {16, 16, 204},   {39, 0, 204},
                  {0, 19, 255}, {399, 199, 204}, {360, 100, 204}, {376, 100, 255}, {200, 181, 255}};
    // Multiplying by 0x010101 copies the grey into the three channels, so 204 becomes 0xCCCCCC. At
    // (376, 100) the square indices are 23 and 6, an odd sum, hence 255.
    for (const auto& b : border)
        EXPECT_EQ(ViewPixel(before, b.x, b.y), b.grey * 0x010101u) << b.x << "," << b.y;
    // Inside: source pixel (x - 40) / 8, (y - 20) / 8.
    for (const auto& [x, y] : {std::pair{40, 20}, {359, 179}, {200, 100}, {47, 27}, {48, 28}})
        EXPECT_EQ(ViewPixel(before, x, y), *source->GetPixelPtr((x - 40) / 8, (y - 20) / 8) & 0xFFFFFFu)
            << x << "," << y;

    // A drag over the image moves nothing.
    TImage* after = m_box->GetAfterImage();
    // The first move with the button held just sets the starting point; the later moves are
    // measured from the previous position. Both directions are tried, as either could push the
    // centred source away.
    after->OnMouseMove(after, TShiftState{ssLeft}, 200, 100);
    after->OnMouseMove(after, TShiftState{ssLeft}, 120, 60);
    after->OnMouseMove(after, TShiftState{ssLeft}, 300, 150);
    EXPECT_EQ(m_box->GetOffsetX(), -40);
    EXPECT_EQ(m_box->GetOffsetY(), -20);
}

TEST_F(PreviewBoxTest, ALargeSourceIsPannedWithinItsEdges)
{
    PixMapARGB32* source = Keep(Pattern(600, 400));
    StartCallback(source, 300, 200, nullptr);
    ASSERT_EQ(m_box->GetZoom(), 17); // r = 2 starts at 3:1
    m_box->GetZoomInButton()->OnClick(nullptr);
    m_box->GetZoomInButton()->OnClick(nullptr);
    ASSERT_EQ(m_box->GetZoom(), 15);
    // At 1:1 the source is larger than the view and starts centred: (600 - 300) / 2 = 150 and (400
    // - 200) / 2 = 100.
    EXPECT_EQ(m_box->GetOffsetX(), 150);
    EXPECT_EQ(m_box->GetOffsetY(), 100);
    TImage* before = m_box->GetBeforeImage();
    // Dragging left by 40 shows 40 pixels further right.
    before->OnMouseMove(before, TShiftState{ssLeft}, 100, 100);
    before->OnMouseMove(before, TShiftState{ssLeft}, 60, 90);
    EXPECT_EQ(m_box->GetOffsetX(), 190);
    EXPECT_EQ(m_box->GetOffsetY(), 110);
    EXPECT_EQ(ViewPixel(before, 0, 0), *source->GetPixelPtr(190, 110) & 0xFFFFFFu);
    // Far past the edge: the view stops at the last column and row.
    before->OnMouseMove(before, TShiftState{ssLeft}, -1000, -1000);
    // The largest offset is the scaled source size minus the view size: 600 - 300 = 300 and 400 -
    // 200 = 200.
    EXPECT_EQ(m_box->GetOffsetX(), 300);
    EXPECT_EQ(m_box->GetOffsetY(), 200);
    // Ends the drag, so the moves that follow are judged by their empty shift state and not as
    // part of this drag.
    before->OnMouseUp(before, mbLeft, TShiftState{}, 0, 0);
    // Without the button nothing moves.
    before->OnMouseMove(before, TShiftState{}, 500, 500);
    before->OnMouseMove(before, TShiftState{}, 0, 0);
    EXPECT_EQ(m_box->GetOffsetX(), 300);
    EXPECT_EQ(ViewPixel(before, 299, 199), *source->GetPixelPtr(599, 399) & 0xFFFFFFu);
}

TEST_F(PreviewBoxTest, TransparentPixelsShowTheCheckerboardAndOpaqueOnesTheGammaCurves)
{
    CurveEnv env;
    PixMapARGB32& source = *Keep(std::make_unique<PixMapARGB32>(GPoint(64, 32)));
    // The left half has alpha 0 but white colour bits, so a view that ignored alpha would show
    // plain white there instead of the squares.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            *source.GetPixelPtr(x, y) = x < 32 ? 0x00FFFFFFu : 0xFF000000u | 0x40u << 16 | 0x80u << 8 | 0xC0u;
    StartCallback(&source, 64, 32, &env);
    ASSERT_EQ(m_box->GetZoom(), 15);
    // The "After" image is drawn from the worker's result, so it can be read once the first view
    // has been shown.
    ASSERT_TRUE(PumpUntil([&] { return m_box->GetShownCount() > 0; }));
    for (TImage* image : {m_box->GetBeforeImage(), m_box->GetAfterImage()})
    {
        // The squares keep their plain greys despite the curves; run through them, 0xCC would turn
        // into 0x33 in red and 0x66 in green. Point (20, 20) has square indices 1 and 1, an even
        // sum, and (20, 10) has 1 and 0.
        EXPECT_EQ(ViewPixel(image, 0, 0), 0xCCCCCCu);
        EXPECT_EQ(ViewPixel(image, 16, 0), 0xFFFFFFu);
        EXPECT_EQ(ViewPixel(image, 20, 20), 0xCCCCCCu);
        EXPECT_EQ(ViewPixel(image, 20, 10), 0xFFFFFFu);
        // Through the curves: red 255 - 0x40, green 0x80 / 2, blue as it is.
        EXPECT_EQ(ViewPixel(image, 40, 5), 0xBF40C0u);
        EXPECT_EQ(ViewPixel(image, 63, 31), 0xBF40C0u);
    }
}

TEST_F(PreviewBoxTest, TheAfterViewEqualsTheSameRectangleOfAWholeRender)
{
    PixMapARGB32* source = Keep(Pattern(900, 600));
    // The mask lets the left half through fully, the right half a little.
    m_mask = std::make_unique<PixChannel>(GPoint(900, 600));
    PixChannel& mask = *m_mask;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x)
            mask.GetBits()[size_t(y) * 900 + x] = x < 450 ? 255 : 60;
    StartEffect(source, &mask, 30, 300, 200);
    // 900 / 300 and 600 / 200 both give r = 3, so the start is index 15 + 3 = 18.
    ASSERT_EQ(m_box->GetZoom(), 18);
    // The first pass may already have taken its parameters, so this key is sure to count just for
    // the passes requested further down.
    Effect()->key = 0x5A;
    // The whole layer rendered and mixed the way layers do it.
    PixMapARGB32 whole(*source);
    PreviewTestEffect reference;
    reference.InitParams(false);
    reference.key = 0x5A;
    ASSERT_EQ(reference.Apply(GRect(0, 0, 900, 600), whole, *source, &mask), kEffectDone);
    whole.Compose(*source, whole, &mask, 30, 0, 0, 0, 900, 600);

    const unsigned char* gamma = MonitorGammaTable.data();
    // Gives the colour the view should show for a source pixel: the composed pixel taken through
    // the monitor's curves, with red, green and blue at offsets 0, 256 and 512.
    auto shown = [&](int x, int y)
    {
        const uint32_t p = *whole.GetPixelPtr(x, y);
        return uint32_t(gamma[p >> 16 & 0xFF]) << 16 | uint32_t(gamma[256 + (p >> 8 & 0xFF)]) << 8 |
               gamma[512 + (p & 0xFF)];
    };
    // 2:1 then 1:1, each after a pan; every display pixel is the whole render's pixel below it.
    for (int zoom : {16, 15})
    {
        // A click on zoom-in lowers the index by one. The loop can only go down, so the zooms in
        // the list must be in falling order.
        while (m_box->GetZoom() > zoom)
            m_box->GetZoomInButton()->OnClick(nullptr);
        ASSERT_EQ(m_box->GetZoom(), zoom);
        TImage* after = m_box->GetAfterImage();
        after->OnMouseMove(after, TShiftState{ssLeft}, 100, 100);
        after->OnMouseMove(after, TShiftState{ssLeft}, 90, 93);
        after->OnMouseUp(after, mbLeft, TShiftState{}, 0, 0);
        // Taken before the request so that the wait needs a newly shown view. That view may still
        // come from an earlier pass, and the Settle below lets the last one arrive before pixels
        // are compared.
        const int shownBefore = m_box->GetShownCount();
        m_box->RequestPreview();
        ASSERT_TRUE(PumpUntil([&] { return m_box->GetShownCount() > shownBefore; }));
        Settle();
        // The offsets count display pixels, so they are scaled together with x and y. At index 16,
        // s is 2: with ox = 85, view column 5 shows source column 180.
        const int s = zoom - 14, ox = m_box->GetOffsetX(), oy = m_box->GetOffsetY();
        // With offsets below zero the view would include checkerboard, and shown would read
        // outside the map.
        ASSERT_GE(ox, 0);
        ASSERT_GE(oy, 0);
        // Mismatches are counted so that a failure gives one message per zoom instead of up to
        // 60000.
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                wrong += ViewPixel(after, x, y) != shown((ox + x) * s, (oy + y) * s);
        EXPECT_EQ(wrong, 0) << "zoom " << zoom;
    }
    // The layer's own effect was never rendered, nor did the renders make a panel.
    EXPECT_EQ(PreviewTestEffect::panelsMade.load(), 0);
}

TEST_F(PreviewBoxTest, TenRequestsDuringAPassGiveExactlyOneFurtherPassWithTheLastParameters)
{
    PixMapARGB32* source = Keep(Pattern(300, 20));
    StartEffect(source, nullptr, 0, 300, 20);
    ASSERT_EQ(m_box->GetZoom(), 15);
    ASSERT_TRUE(PumpUntil([&] { return m_box->GetShownCount() == 1; }))
        << m_box->GetShownCount() << " " << m_box->GetThread()->GetPassCount();
    Settle();
    ASSERT_EQ(m_box->GetThread()->GetPassCount(), 1);
    // The effect is applied once per visible row, so a pass over this 20-row source at 1:1 adds
    // 20. The counter therefore also tells how many passes really rendered.
    const int rowsPerPass = PreviewTestEffect::applies.load();
    ASSERT_EQ(rowsPerPass, 20);

    // Slows the rows down so that the requests below arrive while the pass is still running.
    PreviewTestEffect::delayUs = 10000;
    Effect()->key = 0x01;
    m_box->RequestPreview();
    // Inside the pass: the worker renders rows.
    ASSERT_TRUE(PumpUntil([&] { return PreviewTestEffect::applies.load() > rowsPerPass; }));
    // Makes ten requests, with keys 0x10 to 0xA0. The worker must merge them into one waiting
    // request and read the parameters when that pass starts, not when a request is made.
    for (int key = 0x10; key <= 0xA0; key += 0x10)
    {
        Effect()->key = key;
        m_box->RequestPreview();
    }
    EXPECT_FALSE(m_box->GetThread()->IsReady());
    // Pass 1 came from the start, pass 2 used key 0x01 and pass 3 stands for all ten requests. The
    // Settle that follows gives a wrong fourth pass time to appear.
    ASSERT_TRUE(PumpUntil([&] { return m_box->GetThread()->GetPassCount() == 3; }));
    PreviewTestEffect::delayUs = 0;
    Settle();
    EXPECT_EQ(m_box->GetThread()->GetPassCount(), 3);
    EXPECT_EQ(PreviewTestEffect::applies.load(), 3 * rowsPerPass);
    // The view shows the last parameters.
    EXPECT_EQ(ViewPixel(m_box->GetAfterImage(), 7, 3), (*source->GetPixelPtr(7, 3) ^ 0xA0A0A0u) & 0xFFFFFFu);
}

TEST_F(PreviewBoxTest, ABandedPassGivesTheSameBytesAsAOneBandPass)
{
    PixMapARGB32* source = Keep(Pattern(2400, 1400));
    // Must come before the box is made. With one view the width is 1040 - 40 = 1000, which is why
    // the StartEffect helper, with its doubled width, is not used here.
    TPreviewBoxEx3::SetSinglePreview(true);
    m_effect.reset(m_service.CreateEffect(kPreviewTestEffectId, true, -1));
    ASSERT_TRUE(m_effect);
    m_provider = std::make_unique<EffectProvider>(m_effect.get(), &m_service);
    MakeBox()->StartEffectPreview(GRect(0, 0, 2400, 1400), source, nullptr, 0, 0, m_provider.get(), 1040, 650,
                                  0, 0);
    ASSERT_EQ(m_box->GetViewWidth(), 1000);
    ASSERT_EQ(m_box->GetViewHeight(), 600);
    // r is the larger of 2400 / 1000 = 2.4 and 1400 / 600 = 2.33, and 15 + 2.4 is cut to 17. At
    // 3:1 the source fills about 467 of the 600 rows, leaving rows above and below it.
    ASSERT_EQ(m_box->GetZoom(), 17);
    struct Pass
    {
        std::vector<uint32_t> pixels;
        int bands = 0;
        int applies = 0;
    };
    // Renders one pass with the given band limit and key and returns the view with its counts. It
    // settles first, so that an earlier pass cannot add to the apply count or replace the picture.
    auto pass = [&](int bandLimit, int key)
    {
        Settle();
        m_box->SetBandLimit(bandLimit);
        Effect()->key = key;
        const int shown = m_box->GetShownCount();
        const int applies = PreviewTestEffect::applies.load();
        m_box->RequestPreview();
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a lambda that returns a Pass.
        EXPECT_TRUE(PumpUntil([&] { return m_box->GetShownCount() > shown; }));
        Settle();
        Pass result;
        result.bands = m_box->GetLastPassBands();
        result.applies = PreviewTestEffect::applies.load() - applies;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; ++x)
                result.pixels.push_back(ViewPixel(m_box->GetAfterImage(), x, y));
        return result;
    };
    // Shrunk with rows outside the source, then 1:1 and magnified after a pan; magnified, two view
    // rows show one source row, and the odd offset puts the middle band edge inside such a pair.
    for (int zoom : {17, 15, 14})
    {
        while (m_box->GetZoom() > zoom)
            m_box->GetZoomInButton()->OnClick(nullptr);
        ASSERT_EQ(m_box->GetZoom(), zoom);
        if (zoom < 17)
        {
            TImage* after = m_box->GetAfterImage();
            after->OnMouseMove(after, TShiftState{ssLeft}, 100, 100);
            // Makes the vertical offset odd. An even offset drags from 100 to 99, which adds 1; an
            // odd one drags from 100 to 100 and stays as it is.
            after->OnMouseMove(after, TShiftState{ssLeft}, 90, 100 - 1 + (m_box->GetOffsetY() & 1));
            after->OnMouseUp(after, mbLeft, TShiftState{}, 0, 0);
            ASSERT_EQ(m_box->GetOffsetY() & 1, 1);
        }
        // Every visible source row is rendered once a pass, whatever the bands.
        const int64_t step = TPreviewBoxEx3::StepOf(zoom);
        std::vector<int> rows;
        for (int i = 0; i < 600; ++i)
        {
            // Maps a view row to its source row. At index 14 the step is 32768, so positions 1, 2
            // and 3 give source rows 0, 1 and 1. Rows below 0 or from 1400 on show checkerboard
            // and need no render.
            const int e = int((int64_t(m_box->GetOffsetY() + i) * step) >> 16);
            // The source rows never decrease from one view row to the next, so comparing with the
            // last entry is enough to drop repeats.
            if (e >= 0 && e < 1400 && (rows.empty() || rows.back() != e))
                rows.push_back(e);
        }

        // This banded pass leaves the old key in the copies it uses. If a later banded pass failed
        // to refresh one of them, its band would differ from the one-band picture.
        const Pass before = pass(7, 0x21);
        const Pass one = pass(1, 0x5A);
        const Pass banded = pass(7, 0x5A);
        EXPECT_EQ(one.bands, 1) << "zoom " << zoom;
        EXPECT_GT(banded.bands, 1) << "zoom " << zoom;
        // Bands can be rendered at the same time, so there may not be more of them than there are
        // effect copies.
        EXPECT_LE(banded.bands, m_provider->GetCopyCount());
        EXPECT_EQ(one.applies, int(rows.size())) << "zoom " << zoom;
        EXPECT_EQ(banded.applies, int(rows.size())) << "zoom " << zoom;
        // Every copy took the new key.
        EXPECT_NE(before.pixels, banded.pixels) << "zoom " << zoom;
        EXPECT_TRUE(one.pixels == banded.pixels) << "zoom " << zoom;
    }
}

TEST_F(PreviewBoxTest, TheRenderInstanceTellsNoListener)
{
    int refreshes = 0;
    m_service.SetParameterPanelRefresh([&] { ++refreshes; });
    m_effect.reset(m_service.CreateEffect(kPreviewTestEffectId, true, -1));
    Effect()->key = 0x44;
    EffectProvider provider(m_effect.get(), &m_service);
    auto* copy = static_cast<PreviewTestEffect*>(provider.GetRenderEffect());
    ASSERT_NE(copy, m_effect.get());
    // The provider's constructor has already copied the parameters, so no TakeSnapshot is needed
    // before this check.
    EXPECT_EQ(copy->key, 0x44);
    Effect()->key = 0x45;
    EXPECT_EQ(copy->key, 0x44); // until the next snapshot
    provider.TakeSnapshot();
    EXPECT_EQ(copy->key, 0x45);
    EXPECT_EQ(refreshes, 0);
    // Changing the copy and announcing it must not reach the panel, or a render could refresh
    // controls that belong to the layer's effect.
    copy->key = 0x99;
    copy->NotifyParamsChanged();
    EXPECT_EQ(refreshes, 0);
    // The layer's effect still reaches the panel.
    m_effect->NotifyParamsChanged();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(PreviewTestEffect::panelsMade.load(), 0);
}

TEST_F(PreviewBoxTest, EachBandCopyTakesTheParametersAndTheFactoryLimitsTheCopies)
{
    // Makes three effects, then none.
    struct LimitedFactory : EffectFactory
    {
        EffectSrv* service = nullptr;
        int left = 3;
        ::Effect* CreateEffect(EffectId id, bool prepare, int preset) override
        {
            // The decrement follows the comparison, so calls with left at 3, 2 and 1 succeed, and
            // from 0 on the factory returns null.
            return left-- > 0 ? service->CreateEffect(id, prepare, preset) : nullptr;
        }
    } factory;
    factory.service = &m_service;
    int refreshes = 0;
    m_service.SetParameterPanelRefresh([&] { ++refreshes; });
    m_effect.reset(m_service.CreateEffect(kPreviewTestEffectId, true, -1));
    // The constructor needs a render instance and so uses up one of the three effects. The layer's
    // own effect comes from m_service and does not count against the limit.
    EffectProvider provider(m_effect.get(), &factory);
    for (int key : {0x11, 0x77})
    {
        Effect()->key = key;
        // Five copies are asked for and three are reported. In the second round the factory has
        // nothing left, so the existing copies must be kept and given the new key 0x77.
        ASSERT_EQ(provider.TakeSnapshots(5), 3);
        ASSERT_EQ(provider.GetCopyCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            auto* copy = static_cast<PreviewTestEffect*>(provider.GetCopy(i));
            ASSERT_NE(copy, m_effect.get());
            EXPECT_EQ(copy->key, key) << i;
            copy->NotifyParamsChanged();
        }
    }
    EXPECT_NE(provider.GetCopy(1), provider.GetCopy(2));
    EXPECT_EQ(refreshes, 0);
    // A copy that was never made renders nothing.
    PixMapARGB32 map(GPoint(4, 4));
    // The copies have indices 0 to 2, so index 3 is the first one past the end; it must report
    // failure rather than reach for an effect.
    EXPECT_EQ(provider.ApplyCopy(3, GRect(0, 0, 4, 1), &map, &map, nullptr), kEffectFailed);
    EXPECT_EQ(provider.ApplyCopy(2, GRect(0, 0, 4, 1), &map, &map, nullptr), kEffectDone);
}

TEST_F(PreviewBoxTest, AProviderWithoutItsRenderInstanceIsNotMade)
{
    // Built without an effect table, this service has no effect to make for the requested id, so
    // the provider cannot get its render instance and throws. A null layer effect ends in the same
    // exception.
    EffectSrv empty;
    m_effect.reset(m_service.CreateEffect(kPreviewTestEffectId, true, -1));
    EXPECT_THROW(EffectProvider(m_effect.get(), &empty), GEx);
    EXPECT_THROW(EffectProvider(nullptr, &m_service), GEx);
}

TEST_F(PreviewBoxTest, ResizesRenderTheAfterViewOnceAfterThePause)
{
    PixMapARGB32* source = Keep(Pattern(300, 200));
    StartEffect(source, nullptr, 0, 300, 200);
    ASSERT_TRUE(PumpUntil([&] { return m_box->GetShownCount() == 1; }));
    Settle();
    const int passes = m_box->GetThread()->GetPassCount();
    // Each resize restarts the pause. In all the clock advances by 300 here without a pass, but
    // never by more than 100 after the latest resize.
    for (int w : {500, 520, 560})
    {
        m_box->SetPreviewSize(w, 300);
        m_clock.Advance(100);
        Settle();
    }
    // The view sizes follow at once, before any render: (560 - 40) / 2 = 260 and 300 - 50 = 250.
    EXPECT_EQ(m_box->GetViewWidth(), 260);
    EXPECT_EQ(m_box->GetViewHeight(), 250);
    EXPECT_EQ(m_box->GetThread()->GetPassCount(), passes);
    // Brings the time since the last resize to 160, which is past the pause, so the three resizes
    // together lead to one pass.
    m_clock.Advance(60);
    ASSERT_TRUE(PumpUntil([&] { return m_box->GetThread()->GetPassCount() == passes + 1; }));
    Settle();
    EXPECT_EQ(m_box->GetThread()->GetPassCount(), passes + 1);
    EXPECT_EQ(m_box->GetAfterImage()->GetPicture()->GetBitmap()->GetWidth(), 260);
}

TEST_F(PreviewBoxTest, DestroyingTheBoxWaitsForTheRunningPass)
{
    PixMapARGB32* source = Keep(Pattern(200, 30));
    // Set before the start so that the very first pass is slow enough to be caught while it runs.
    PreviewTestEffect::delayUs = 10000;
    StartEffect(source, nullptr, 0, 200, 30);
    ASSERT_TRUE(PumpUntil([&] { return PreviewTestEffect::applies.load() > 0; }));
    m_box.reset();
    // The pass ran to its end before the box went; nothing renders any more.
    EXPECT_FALSE(PreviewTestEffect::rendering.load());
    // All 30 rows were rendered, so destruction waits for the pass to finish instead of cutting it
    // short.
    EXPECT_EQ(PreviewTestEffect::applies.load(), 30);
    // Its posted view is dropped with the box.
    for (int i = 0; i < 20; ++i)
    {
        Pump();
        // A call still queued for the destroyed box would run here. Settle cannot be used, as it
        // asks m_box for its thread.
        TThread::CheckSynchronize(1);
    }
    EXPECT_EQ(PreviewTestEffect::applies.load(), 30);
}

TEST_F(PreviewBoxTest, TheButtonsShowTheirGlyphs)
{
    MakeBox();
    TSpeedButton* buttons[] = {m_box->GetZoomInButton(), m_box->GetZoomOutButton(), m_box->GetSingleButton(),
                               m_box->GetDoubleButton()};
    std::vector<std::vector<uint32_t>> glyphs;
    for (TSpeedButton* button : buttons)
    {
        TBitmap* glyph = button->GetGlyph();
        ASSERT_EQ(glyph->GetWidth(), 16);
        ASSERT_EQ(glyph->GetHeight(), 16);
        // The rows are read as 32-bit values below, so the glyph must be converted before
        // GetScanLine is called.
        glyph->SetPixelFormat(pf32bit);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(static_cast<uint32_t*>(glyph->GetScanLine(y))[x] & 0xFFFFFFu);
        // Drawn on the colour the button leaves out (the bottom-left pixel's).
        const uint32_t back = pixels[15 * 16];
        // More than 40 of the 256 pixels must differ from the background, which rules out an empty
        // or nearly empty glyph.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != back; }), 40);
        glyphs.push_back(pixels);
    }
    // Four different pictures.
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b)
            EXPECT_NE(glyphs[a], glyphs[b]) << a << " " << b;
}

TEST_F(PreviewBoxTest, OneViewIsSharedByTheNextBoxes)
{
    PixMapARGB32* source = Keep(Pattern(100, 100));
    StartCallback(source, 200, 200, nullptr);
    EXPECT_TRUE(m_box->GetBeforeImage()->GetVisible());
    EXPECT_TRUE(m_box->GetDoubleButton()->GetDown());
    m_box->GetSingleButton()->OnClick(nullptr);
    EXPECT_TRUE(TPreviewBoxEx3::GetSinglePreview());
    EXPECT_FALSE(m_box->GetBeforeImage()->GetVisible());
    // The box was made 200 * 2 + 40 = 440 wide, and without the second view the remaining 400 go
    // to one.
    EXPECT_EQ(m_box->GetViewWidth(), 400); // the whole width minus the bar
    Settle();
    m_box.reset();
    // No preview is started on this box, so its buttons must take their state from the shared
    // switch when the box is made.
    MakeBox();
    EXPECT_TRUE(m_box->GetSingleButton()->GetDown());
    EXPECT_FALSE(m_box->GetDoubleButton()->GetDown());
}

} // namespace

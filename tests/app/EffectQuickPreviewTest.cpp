// The quick preview of a live effect in the picture window: a parameter change shows in the window
// long before its undo step renders the whole layer, and once that render is done the window shows
// exactly the full-resolution result.
#include "EffectCommandsFixture.h"

#include "EffectQuickPreview.h"
#include "FxAddNoise.h"
#include "Layer.h"
#include "PictureView.h"
#include "PixMapARGB32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

struct ZoomCase
{
    const char* name;
    double zoom;
};

class EffectQuickPreviewTest : public effectstest::EffectCommandsFixture,
                               public ::testing::WithParamInterface<ZoomCase>
{
  protected:
    // A 1600 x 1200 picture of soft gradients with Add noise running on its background, shown at
    // the case's zoom.
    FxAddNoise* StartAddNoise()
    {
        MakeEffectsForm();
        m_picture = OpenPicture(GPoint(1600, 1200));
        if (!m_picture)
            return nullptr;
        PixMapARGB32& pixels = *m_picture->GetLayer(0)->GetPixels();
        for (int y = 0; y < 1200; ++y)
        {
            uint32_t* row = pixels.GetPixelPtr(0, y);
            for (int x = 0; x < 1600; ++x)
                row[x] = 0xFF000000u | uint32_t(x / 8 & 0xFF) << 16 | uint32_t(y / 6 & 0xFF) << 8 | 0x40u;
        }
        m_frame = m_form->GetActiveFrame();
        if (!m_frame)
            return nullptr;
        m_frame->SetZoom(GetParam().zoom, false);
        if (!Core::StartEffectSession(4, kEffectIdAddNoise, -1))
            return nullptr;
        Settle();
        return dynamic_cast<FxAddNoise*>(m_picture->GetCurrentLayer()->GetEffect());
    }
    // Lets the display's clock run, handling the messages, by steps of 10 ms.
    void Wait(int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            m_clock.Advance(10);
            Pump();
        }
    }
    // Every pending repaint done.
    void Settle()
    {
        Pump();
        m_frame->Update();
        Pump();
    }
    // What the window shows: the back buffer of its last renders.
    PixMapARGB32 Screen() const { return PixMapARGB32(*m_frame->GetView()->GetBackBuffer()); }
    static bool Same(const PixMapARGB32& a, const PixMapARGB32& b)
    {
        return a.GetSize() == b.GetSize() &&
               std::memcmp(a.GetBits(), b.GetBits(), size_t(a.GetWidth()) * a.GetSize().y * 4) == 0;
    }
    // The window's pixels over the picture, less a strip at the right and bottom edges where the
    // scroll bars cover the drawing area (the window does not repaint under them).
    bool SameInWindow(const PixMapARGB32& a, const PixMapARGB32& b) const
    {
        constexpr int kScrollBarStrip = 40;
        const GRect area =
            m_frame->PictureRectToWindow(m_picture->GetRect(), false)
                .Intersect(GRect(0, 0, a.GetWidth() - kScrollBarStrip, a.GetSize().y - kScrollBarStrip));
        if (a.GetSize() != b.GetSize() || area.IsEmpty())
            return false;
        for (int y = area.top; y < area.bottom; ++y)
            if (std::memcmp(a.GetPixelPtr(area.left, y), b.GetPixelPtr(area.left, y),
                            size_t(area.GetWidth()) * 4))
                return false;
        return true;
    }
    // The layer rendered by the effect, with its current parameters, over the whole layer at once.
    PixMapARGB32 FullRender() const
    {
        BV::Layer& layer = *m_picture->GetLayer(0);
        const PixMapARGB32& before = *layer.GetPixels(true);
        PixMapARGB32 expected(before);
        layer.GetEffect()->Apply(GRect::FromSize(before.GetSize()), expected, before, nullptr);
        expected.Compose(before, expected, nullptr, layer.GetFxMixTransparency(), layer.GetFxMixOp(), 0, 0,
                         before.GetWidth(), before.GetSize().y);
        return expected;
    }
    bool LayerIsFullRender() const { return Same(FullRender(), *m_picture->GetLayer(0)->GetPixels()); }
    size_t SessionSteps() const { return m_picture->GetTopModalSession()->GetUndoList().size(); }
    // The window as a fresh render of the picture shows it.
    PixMapARGB32 FreshScreen()
    {
        m_frame->RenderToBackBuffer(GRect::FromSize(m_frame->GetSkinClientSize()));
        return Screen();
    }
    // A move in the effect's panel: the member, then the report that reaches the effect session
    // and the window through the main window's parameter panel.
    static void Change(FxAddNoise* noise, int amount)
    {
        noise->Amount = amount;
        noise->NotifyParamsChanged();
    }
    bool StepPending() const
    {
        const EffectModalSession* session = TopEffectSession(m_picture);
        return session && session->IsParamsStepPending();
    }

    BV::Picture* m_picture = nullptr;
    TPicFrame* m_frame = nullptr;
};

TEST_P(EffectQuickPreviewTest, AChangeShowsAtOnceAndTheUndoStepShowsTheFullRenderExactly)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    ASSERT_TRUE(LayerIsFullRender());
    const PixMapARGB32 before = Screen();

    Change(noise, 95);
    Wait(20);
    // Long before the undo step: no undo step yet, but the window shows the change.
    EXPECT_TRUE(StepPending());
    EXPECT_EQ(SessionSteps(), 0u);
    const PixMapARGB32 quick = Screen();
    EXPECT_FALSE(SameInWindow(before, quick)) << "the window did not follow the change";

    Wait(400);
    Settle();
    EXPECT_FALSE(StepPending());
    EXPECT_EQ(SessionSteps(), 1u);
    EXPECT_TRUE(LayerIsFullRender()) << "the layer keeps pixels of the quick preview";
    const PixMapARGB32 shown = Screen();
    EXPECT_TRUE(SameInWindow(shown, FreshScreen())) << "the window does not show the full render";
    EXPECT_FALSE(SameInWindow(before, shown));
}

TEST_P(EffectQuickPreviewTest, AChangeTakenBackBeforeItsUndoStepLeavesTheExactRender)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    const int amount = noise->Amount;
    const PixMapARGB32 before = Screen();

    Change(noise, 95);
    Wait(20);
    EXPECT_FALSE(SameInWindow(before, Screen()));
    Change(noise, amount);
    Wait(400);
    Settle();
    EXPECT_TRUE(LayerIsFullRender());
    EXPECT_TRUE(SameInWindow(before, Screen())) << "the quick preview stayed in the window";
    EXPECT_EQ(SessionSteps(), 0u) << "no change to undo";
}

TEST_P(EffectQuickPreviewTest, ApplyingWhileAQuickPreviewShowsKeepsTheFullRender)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    Change(noise, 95);
    Wait(20);
    const PixMapARGB32 expected = FullRender();
    m_form->Effects().FinishEffectApply();
    Settle();
    BV::Layer& layer = *m_picture->GetLayer(0);
    ASSERT_EQ(layer.GetEffect(), nullptr);
    EXPECT_TRUE(Same(expected, *layer.GetPixels())) << "the applied effect is not the full render";
    EXPECT_TRUE(SameInWindow(Screen(), FreshScreen()));
}

INSTANTIATE_TEST_SUITE_P(Zooms, EffectQuickPreviewTest,
                         ::testing::Values(ZoomCase{"Quarter", 0.25}, ZoomCase{"Double", 2.0}),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

} // namespace

// The gradient picker: its frame around the current gradient's preview, and a press choosing
// another gradient (or not) and showing what is current afterwards.
#include "GcGradientPicker.h"
#include "GCanvas.h"
#include "GradientLibrary.h"
#include "GuiTestSupport.h"

#include <memory>
#include <vector>

namespace
{

// Two gradients: 0 runs from black to red, 1 from black to blue; the dialog's answer is preset.
class FakeLibrary : public GradientLibrary
{
  public:
    // The library is registered for exactly its own lifetime. The tests hold it as a local, so it
    // is unregistered before TearDown destroys the picker, and the picker outlives it.
    FakeLibrary() { GcGradientPicker::SetGradientLibrary(this); }
    ~FakeLibrary() override { GcGradientPicker::SetGradientLibrary(nullptr); }

    // The level rises from 0 at the first column to 255 at the last, rounded down: for a width of
    // 118, column 58 gives 58 * 255 / 117 = 126. The width must be at least 2, or the division is
    // by zero.
    static uint32_t ColourAt(int gradient, int i, int width)
    {
        const uint32_t level = static_cast<uint32_t>(i * 255 / (width - 1));
        return gradient == 0 ? level << 16 : level;
    }

    void PaintCurrentPreview(HDC dc, const GRect& rect) override
    {
        rects.push_back(rect);
        GCanvas canvas(dc);
        // One fill of a single column for each step; right and bottom are exclusive.
        for (int i = 0; i < rect.GetWidth(); ++i)
        {
            const uint32_t c = ColourAt(current, i, rect.GetWidth());
            canvas.FillRect(GRect(rect.left + i, rect.top, rect.left + i + 1, rect.bottom),
                            GColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255));
        }
    }
    int ChooseCurrentGradient() override
    {
        ++dialogs;
        // Only the answer 1 takes over the chosen gradient, but the answer is returned to the
        // picker in each case.
        if (answer == 1)
            current = chosen;
        return answer;
    }

    int current = 0;
    int chosen = 1;
    int answer = 1;
    int dialogs = 0;
    std::vector<GRect> rects;
};

class GcGradientPickerTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // The picker goes before the fixture that owns its parent window.
        m_picker.reset();
        GuiFixture::TearDown();
    }

    void Dock()
    {
        m_picker = std::make_unique<GcGradientPicker>(nullptr);
        m_picker->SetParentWindow(m_host.get());
        m_picker->SetBounds(kLeft, kTop, kWidth, kHeight);
        m_picker->Show();
        Pump();
    }

    // Pixels of the frame that are not black, and of the inside that are not the gradient's.
    int WrongPixels(const raster::Surface& shot, int gradient)
    {
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // The frame is one pixel thick, so the gradient spans kWidth - 2 = 118 columns and
                // column x of the picker shows step x - 1.
                const bool frame = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
                const uint32_t expected = frame ? 0 : FakeLibrary::ColourAt(gradient, x - 1, kWidth - 2);
                wrong += PixelAt(shot, kLeft + x, kTop + y) != expected;
            }
        return wrong;
    }

    static constexpr int kLeft = 20, kTop = 30, kWidth = 120, kHeight = 20;
    std::unique_ptr<GcGradientPicker> m_picker;
};

TEST_F(GcGradientPickerTest, ThePreviewSitsInsideABlackFrame)
{
    FakeLibrary library;
    Dock();
    const raster::OwnedSurface shot = Shot();
    Save(shot, "gradient-picker");
    EXPECT_EQ(WrongPixels(shot, 0), 0);
    ASSERT_FALSE(library.rects.empty());
    // The rectangle is in the picker's own coordinates: (1, 1, 119, 19) leaves one pixel free on
    // each side of 120 by 20.
    EXPECT_EQ(library.rects.back(), GRect(1, 1, kWidth - 1, kHeight - 1));
}

TEST_F(GcGradientPickerTest, OkMakesTheChoiceCurrentAndShowsIt)
{
    FakeLibrary library;
    Dock();
    // The picker is drawn with gradient 0 first, so a match with gradient 1 later has to come from
    // a repaint.
    Shot();
    Press(kLeft + 10, kTop + 10);
    Release(kLeft + 10, kTop + 10);
    Pump();
    EXPECT_EQ(library.dialogs, 1);
    EXPECT_EQ(library.current, 1);
    // The picker shows the new current gradient.
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_host->GetHandle());
    EXPECT_EQ(WrongPixels(shot, 1), 0);
}

TEST_F(GcGradientPickerTest, CancelKeepsTheGradientButStillRepaints)
{
    FakeLibrary library;
    library.answer = 2;
    Dock();
    Shot();
    // Counted after the first drawing, so that only paints following the press can raise it.
    const size_t paints = library.rects.size();
    Press(kLeft + 10, kTop + 10);
    Release(kLeft + 10, kTop + 10);
    Pump();
    EXPECT_EQ(library.dialogs, 1);
    EXPECT_EQ(library.current, 0);
    // The preview is painted again although the current gradient is the same.
    EXPECT_GT(library.rects.size(), paints);
    EXPECT_EQ(WrongPixels(Shot(), 0), 0);
}

TEST_F(GcGradientPickerTest, WithoutGradientsOnlyTheFrameIsDrawn)
{
    // No library is registered in this test, so nothing paints the inside.
    Dock();
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, kLeft, kTop), 0u);
    EXPECT_EQ(PixelAt(shot, kLeft + kWidth - 1, kTop + kHeight - 1), 0u);
    // A press has nothing to open.
    Press(kLeft + 10, kTop + 10);
    // Nothing is expected afterwards: the test holds if the whole click is handled without a
    // library to ask.
    Release(kLeft + 10, kTop + 10);
    Pump();
}

} // namespace

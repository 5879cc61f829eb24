// The "Liquid color" dialog on the headless display: strokes drawn with injected mouse input, the
// zoom bar and buttons, resizing, the scroll bars' ends, the history buttons and the dialog's
// look.
#include "TWarpForm.h"

#include "GcButton.h"
#include "GuiTestSupport.h"
#include "PixelMemory.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TPaintBox.h"
#include "TScrollBar.h"
#include "TTrackBar.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{

std::string Caption(TControl* control)
{
    return control->GetText().c_str();
}

// A picture of vertical stripes, so that any move shows.
std::unique_ptr<PixMapARGB32> Stripes(int w, int h)
{
    // Has to run before the pixel map is made, because the map's pixels are allocated right after
    // it.
    testenv::UsePixelMemory();
    auto map = std::make_unique<PixMapARGB32>(GPoint(w, h));
    // Stripes are 8 pixels wide. The exclusive or applies to the light stripes only and makes each
    // of their rows a different colour, so a purely vertical move shows there too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map->GetPixelPtr(x, y) = (x / 8) % 2 ? 0xFF20A040u : 0xFFE0D0C0u ^ uint32_t(y);
    return map;
}

class WarpFormTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The form is given a plain pointer to this picture, so the picture must outlive it.
        // Declaring m_source before m_form ensures that even when a test ends early.
        m_source = Stripes(800, 600);
        m_form = std::make_unique<TWarpForm>(nullptr, 0, 0, GColor(0x40, 0x50, 0x60, 255));
        m_form->SetBounds(20, 20, TWarpForm::kDesignedWidth, TWarpForm::kDesignedHeight);
        ASSERT_TRUE(m_form->InitWarp(m_source.get(), nullptr));
        m_form->FitView();
        m_form->Show();
        Pump();
    }
    void TearDown() override
    {
        // The form goes first, while the display that the base fixture provides is still there for
        // its window.
        m_form.reset();
        GuiFixture::TearDown();
    }
    // Screen point of a preview point.
    GPoint OnPreview(int x, int y)
    {
        // Injected input takes screen coordinates, while the tests think in the preview's own, so
        // each point is converted at the moment it is used.
        const TPoint p = m_form->Preview->ClientToScreen(TPoint(x, y));
        return GPoint(p.x, p.y);
    }
    // Button 1 is the left one and 2 the right. Pump lets the form handle the event before the
    // test looks at the result.
    void Button(int x, int y, int button, bool down)
    {
        const GPoint p = OnPreview(x, y);
        m_display->InjectButton(p.x, p.y, button, down);
        Pump();
    }
    void MoveTo(int x, int y)
    {
        const GPoint p = OnPreview(x, y);
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
    }
    // As a click on the mode's button does.
    void ChooseMode(int mode)
    {
        // Modes count from 1 and the buttons from 0. The button is put down before the handler
        // runs, since calling the handler directly skips what a real click would have done to it.
        GcButton* button = m_form->ModeButtons[mode - 1].get();
        button->SetDown(true);
        m_form->ModeButtonClick(button);
    }
    // In the order undo, redo, reset, so that a test can check all three states in one comparison.
    std::array<bool, 3> Enabled() const
    {
        return {m_form->UndoButton->IsEnabled(), m_form->RedoButton->IsEnabled(),
                m_form->ResetButton->IsEnabled()};
    }

    std::unique_ptr<PixMapARGB32> m_source;
    std::unique_ptr<TWarpForm> m_form;
};

} // namespace

TEST_F(WarpFormTest, ZoomBarAtFiftyShowsActualSize)
{
    // The engine's zoom is picture pixels per view pixel, so smaller values magnify. The bar is
    // logarithmic around 50: position 80 gives 10 to the power -0.6, position 0 gives 10, and the
    // label shows the inverse, 10%.
    m_form->ZoomBar->SetPosition(80);
    EXPECT_NEAR(m_form->GetEngine().GetZoom(), 1.0 / std::pow(10.0, 0.6), 1e-9);
    m_form->ZoomBar->SetPosition(50);
    EXPECT_DOUBLE_EQ(m_form->GetEngine().GetZoom(), 1.0);
    EXPECT_EQ(Caption(m_form->ZoomLabel), "100%");
    m_form->ZoomBar->SetPosition(0);
    EXPECT_EQ(Caption(m_form->ZoomLabel), "10%");
}

TEST_F(WarpFormTest, ZoomingInStopsAtTenTimes)
{
    // 0.1 and 10 are the two ends of the range. A further step in or out has to stay there
    // exactly, with label and bar in agreement.
    m_form->SetZoom(0.1);
    m_form->OnZoomIn();
    EXPECT_DOUBLE_EQ(m_form->GetEngine().GetZoom(), 0.1);
    EXPECT_EQ(Caption(m_form->ZoomLabel), "1000%");
    EXPECT_EQ(m_form->ZoomBar->GetPosition(), 100);
    m_form->SetZoom(10);
    m_form->OnZoomOut();
    EXPECT_DOUBLE_EQ(m_form->GetEngine().GetZoom(), 10.0);
}

TEST_F(WarpFormTest, WheelZoomsAboutThePointer)
{
    m_form->SetZoom(1.0);
    // ViewToMap returns fractions of the picture, which is why the comparison below multiplies by
    // 800 and 600 to get pixels.
    const WSP before = m_form->GetEngine().ViewToMap(GPoint(100, 80));
    const GPoint p = OnPreview(100, 80);
    m_display->InjectMouseMove(p.x, p.y);
    m_display->InjectWheel(p.x, p.y, 120);
    Pump();
    // One wheel step of 120 divides the zoom by 1.5. The picture point under the pointer may move
    // by one pixel at most.
    EXPECT_NEAR(m_form->GetEngine().GetZoom(), 1.0 / 1.5, 1e-9);
    const WSP after = m_form->GetEngine().ViewToMap(GPoint(100, 80));
    EXPECT_NEAR(after.x * 800, before.x * 800, 1.0);
    EXPECT_NEAR(after.y * 600, before.y * 600, 1.0);
}

TEST_F(WarpFormTest, RightPressDuringALeftStrokeNeitherStartsNorEndsOne)
{
    // Grow is chosen; the right button's strokes remove whatever the mode.
    ChooseMode(Warp::ModeGrow);
    ASSERT_EQ(m_form->GetEngine().GetMode(), Warp::ModeGrow);
    Button(200, 200, 1, true);
    // The mouse state is 1 during a left stroke, 2 during a right one and 0 otherwise. Whichever
    // button began the stroke owns it until its own release.
    ASSERT_EQ(m_form->GetMouseState(), 1);
    MoveTo(210, 200);
    Button(210, 200, 2, true);
    EXPECT_EQ(m_form->GetMouseState(), 1);
    Button(210, 200, 2, false);
    EXPECT_EQ(m_form->GetMouseState(), 1);
    // A stroke enters the list only when its button is released, so the list is still empty here.
    EXPECT_TRUE(m_form->GetEngine().GetStrokes().empty());
    MoveTo(220, 205);
    Button(220, 205, 1, false);
    EXPECT_EQ(m_form->GetMouseState(), 0);
    ASSERT_EQ(m_form->GetEngine().GetStrokes().size(), 1u);
    EXPECT_EQ(m_form->GetEngine().GetStrokes()[0].mode, Warp::ModeGrow);
    EXPECT_EQ(Enabled(), (std::array<bool, 3>{true, false, true}));

    Button(220, 205, 2, true);
    EXPECT_EQ(m_form->GetMouseState(), 2);
    Button(220, 205, 1, false); // the other button's release ends nothing
    EXPECT_EQ(m_form->GetMouseState(), 2);
    MoveTo(225, 205);
    Button(225, 205, 2, false);
    ASSERT_EQ(m_form->GetEngine().GetStrokes().size(), 2u);
    // The right stroke is recorded as removing, yet the chosen mode and its button stay on Grow
    // for the next left stroke.
    EXPECT_EQ(m_form->GetEngine().GetStrokes()[1].mode, Warp::ModeRemove);
    EXPECT_EQ(m_form->GetEngine().GetMode(), Warp::ModeGrow);
    EXPECT_TRUE(m_form->ModeButtons[1]->IsDown());
}

TEST_F(WarpFormTest, HoldingTheButtonStillKeepsWorkingOnTheTimer)
{
    ChooseMode(Warp::ModeRotateRight);
    Button(300, 250, 1, true);
    MoveTo(300, 250);
    // Counted after the press and the move, so that only the work done while the pointer rests is
    // measured.
    const int64_t dabs = m_form->GetEngine().GetDabCount();
    for (int i = 0; i < 4; ++i)
    {
        // The test moves the clock itself, so nothing depends on real time. Four intervals must
        // bring at least three dabs, which leaves room for one that falls on the edge.
        m_clock.Advance(TWarpForm::kStrokeInterval);
        Pump();
    }
    EXPECT_GE(m_form->GetEngine().GetDabCount() - dabs, 3);
    Button(300, 250, 1, false);
}

TEST_F(WarpFormTest, UndoRedoAndResetButtonsFollowTheHistory)
{
    EXPECT_EQ(Enabled(), (std::array<bool, 3>{false, false, false}));
    Button(200, 200, 1, true);
    MoveTo(240, 220);
    Button(240, 220, 1, false);
    // A copy is needed, because the renderings that follow write into the same preview.
    const std::vector<uint32_t> drawn(m_form->GetPreviewBits(),
                                      m_form->GetPreviewBits() +
                                          m_form->Preview->GetWidth() * m_form->Preview->GetHeight());
    // What the stroke drew piece by piece is what a whole new rendering shows.
    m_form->FitView();
    EXPECT_EQ(std::memcmp(drawn.data(), m_form->GetPreviewBits(), drawn.size() * 4), 0);
    m_form->OnUndoClick();
    // With its only stroke undone the picture is unwarped again, so there is nothing to reset but
    // something to redo.
    EXPECT_EQ(Enabled(), (std::array<bool, 3>{false, true, false}));
    m_form->OnRedoClick();
    EXPECT_EQ(Enabled(), (std::array<bool, 3>{true, false, true}));
    // Redo must bring back the very same pixels, not merely a similar picture.
    EXPECT_EQ(std::memcmp(drawn.data(), m_form->GetPreviewBits(), drawn.size() * 4), 0);
    m_form->ResetButtonClick();
    // Reset empties the history in both directions: nothing is left to undo or redo.
    EXPECT_EQ(Enabled(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(WarpFormTest, DirectionButtonsNeverBothUp)
{
    // The button is raised by hand before its handler is called, which is the state a click on a
    // pressed button leaves behind.
    m_form->HorzButton->SetDown(false);
    m_form->HorzButtonClick();
    EXPECT_FALSE(m_form->GetEngine().GetHorizontal());
    EXPECT_TRUE(m_form->GetEngine().GetVertical());
    // The horizontal button is already up, so raising this one would leave no direction at all.
    m_form->VertButton->SetDown(false);
    m_form->VertButtonClick();
    // The other one went down again, and its axis is allowed.
    EXPECT_TRUE(m_form->HorzButton->IsDown());
    EXPECT_TRUE(m_form->GetEngine().GetHorizontal());
    EXPECT_FALSE(m_form->GetEngine().GetVertical());
}

TEST_F(WarpFormTest, ResizingKeepsTheZoomAndTheFormNeverShrinksBelowItsDesign)
{
    m_form->SetZoom(0.5);
    const int width = m_form->Preview->GetWidth();
    m_form->SetBounds(20, 20, TWarpForm::kDesignedWidth + 100, TWarpForm::kDesignedHeight + 60);
    Pump();
    // The preview takes up the whole extra width, and the engine's view must grow with it while
    // the zoom stays as it was.
    EXPECT_EQ(m_form->Preview->GetWidth(), width + 100);
    EXPECT_DOUBLE_EQ(m_form->GetEngine().GetZoom(), 0.5);
    EXPECT_EQ(m_form->GetEngine().GetViewSize().x, width + 100);

    // Far smaller than the design in both directions, so both the width and the height have to be
    // held.
    m_form->SetBounds(20, 20, 300, 200);
    Pump();
    EXPECT_EQ(m_form->GetWidth(), m_form->GetDesignedSize().x);
    EXPECT_EQ(m_form->GetHeight(), m_form->GetDesignedSize().y);
}

TEST_F(WarpFormTest, ScrollBarsReachTheirEnds)
{
    m_form->SetZoom(1.0);
    ASSERT_TRUE(m_form->HorzScrollBar->GetEnabled());
    ASSERT_TRUE(m_form->VertScrollBar->GetEnabled());
    const GPoint view = m_form->GetEngine().GetViewSize();
    // Far beyond any end. The handler receives the position by reference and writes back the value
    // it has limited, which the test then reads.
    int position = 1 << 20;
    m_form->OnHorzScroll(scTrack, position);
    // At zoom 1 a view pixel is a picture pixel, so the furthest start is the picture's width less
    // the view's.
    EXPECT_EQ(position, 800 - view.x);
    position = 1 << 20;
    m_form->OnVertScroll(scTrack, position);
    EXPECT_EQ(position, 600 - view.y);
    // The view's last column and row show the picture's last column and row.
    const WSP corner = m_form->GetEngine().ViewToMap(GPoint(view.x - 1, view.y - 1));
    // The fraction times 800 may come out a little under 799 in float, so half a pixel is added
    // before the cast cuts off the decimals.
    EXPECT_EQ(static_cast<int>(corner.x * 800 + 0.5f), 799);
    EXPECT_EQ(static_cast<int>(corner.y * 600 + 0.5f), 599);
    position = -50;
    m_form->OnHorzScroll(scTrack, position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(m_form->GetEngine().ViewToMap(GPoint(0, 0)).x, 0.0f);

    m_form->FitView();
    // After fitting, the whole picture is in view and there is nothing left to scroll.
    EXPECT_FALSE(m_form->HorzScrollBar->GetEnabled());
    EXPECT_FALSE(m_form->VertScrollBar->GetEnabled());
}

TEST_F(WarpFormTest, LooksBeforeAndAfterStrokes)
{
    m_form->SetZoom(1.0);
    raster::OwnedSurface before = win32::ReadWindowPixels(m_form->GetHandle());
    Save(before, "warp-dialog-before");
    Button(150, 150, 1, true);
    MoveTo(200, 180);
    MoveTo(250, 200);
    Button(250, 200, 1, false);
    raster::OwnedSurface after = win32::ReadWindowPixels(m_form->GetHandle());
    Save(after, "warp-dialog-after");
    // The preview changed where the stroke went.
    const TPoint box = m_form->PrevBox->ClientToScreen(TPoint(0, 0));
    // The captures cover the whole window, so the box's screen position is made relative to the
    // form's corner. Only the preview's area is compared; a changed button elsewhere does not
    // count.
    const int left = box.x - m_form->GetLeft(), top = box.y - m_form->GetTop();
    int changed = 0;
    for (int y = top; y < top + m_form->PrevBox->GetHeight(); ++y)
        for (int x = left; x < left + m_form->PrevBox->GetWidth(); ++x)
            changed += PixelAt(before, x, y) != PixelAt(after, x, y);
    EXPECT_GT(changed, 500);
}

TEST_F(WarpFormTest, PiecewisePreviewEqualsAWholeRendering)
{
    // One zoom that magnifies, one at actual size and one that shrinks. The strokes are never
    // undone, so each round draws over the warp left by the earlier ones.
    for (const double zoom : {0.37, 1.0, 2.3})
    {
        m_form->SetZoom(zoom);
        for (int mode : {Warp::ModeGrow, Warp::ModeDraw, Warp::ModeWave})
        {
            ChooseMode(mode);
            Button(120, 130, 1, true);
            MoveTo(150, 140);
            MoveTo(170, 160);
            Button(170, 160, 1, false);
        }
        const size_t count = size_t(m_form->Preview->GetWidth()) * m_form->Preview->GetHeight();
        // Keeps what the strokes drew bit by bit, before setting the zoom again writes to the
        // preview.
        const std::vector<uint32_t> drawn(m_form->GetPreviewBits(), m_form->GetPreviewBits() + count);
        m_form->SetZoom(zoom);
        EXPECT_EQ(std::memcmp(drawn.data(), m_form->GetPreviewBits(), count * 4), 0) << "zoom " << zoom;
    }
}

// Hands the dialog out by its base type and without a picture: InitWarp has not been called on it
// yet.
std::unique_ptr<WarpForm> NewWarpDialog()
{
    return std::make_unique<TWarpForm>(nullptr, 0, 0, GColor(0x40, 0x50, 0x60, 255));
}

TEST_F(WarpFormTest, AFailedInitialisationLeavesAFormThatDoesNothing)
{
    // A form of its own, never shown, so the handlers are called directly instead of through
    // injected input.
    TWarpForm form(nullptr, 0, 0, GColor(0x40, 0x50, 0x60, 255));
    EXPECT_FALSE(form.InitWarp(nullptr, nullptr));
    EXPECT_FALSE(form.HorzScrollBar->GetEnabled());
    EXPECT_FALSE(form.VertScrollBar->GetEnabled());
    // Without a picture the press must not begin a stroke, which the mouse state of 0 confirms.
    form.PreviewMouseDown(mbLeft, 10, 10);
    EXPECT_EQ(form.GetMouseState(), 0);
    EXPECT_FALSE(form.ApplyWarp());
    // The same form on a picture afterwards works.
    ASSERT_TRUE(form.InitWarp(m_source.get(), nullptr));
    EXPECT_TRUE(form.GetEngine().IsReady());
}

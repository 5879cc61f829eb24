// The progress window: its controls and place, the bar's maximum, position and steps, which
// setters let the waiting window messages through, and Cancel, which only sets the flag.
#include "TProgressDialog.h"

#include "GcButton.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "RealSkinColors.h"
#include "TLabel.h"
#include "TProgressBar.h"

#include <memory>
#include <string>

namespace
{

// The marker helpers show whether a call processed messages: one is posted to the host window, the
// call runs, and the marker either still waits or has been dispatched. Shoot and ClientPixel turn
// a drawn dialog into colours at client places.
class TProgressDialogTest : public apptest::MainFormFilesFixture
{
  protected:
    // A message waiting in the queue of this thread until a setter lets the messages through.
    void PostMarker() { PostMessageA(m_host->GetHandle(), kMarker, 0, 0); }
    // PM_NOREMOVE leaves the marker in the queue, so asking does not change what is measured. The
    // filter from kMarker to kMarker passes over other messages.
    bool MarkerWaits()
    {
        MSG msg;
        return PeekMessageA(&msg, m_host->GetHandle(), kMarker, kMarker, PM_NOREMOVE) != 0;
    }
    // Takes out however many markers still wait, so none is left for later code.
    void DropMarker()
    {
        MSG msg;
        while (PeekMessageA(&msg, m_host->GetHandle(), kMarker, kMarker, PM_REMOVE))
        {
        }
    }
    // The dialog's pixels, saved under the name when shots are asked for; x, y are client places.
    raster::OwnedSurface Shoot(TProgressDialog& dialog, const std::string& name)
    {
        // Waiting messages go first, then UpdateWindow paints what is still invalid, and the
        // second round handles what that brought about. Reading the pixels earlier could catch an
        // older state.
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        Save(shot, name);
        return shot;
    }
    // The shot covers the whole window with its frame, so a client place is moved by the left and
    // top margins before the pixel is read.
    static uint32_t ClientPixel(TProgressDialog& dialog, const raster::Surface& shot, int x, int y)
    {
        const GRect margins = dialog.GetFrameMargins();
        return PixelAt(shot, margins.left + x, margins.top + y);
    }

    // WM_APP starts the range kept for an application's own messages, so no system message has
    // this number.
    static constexpr UINT kMarker = WM_APP + 91;
};

TEST_F(TProgressDialogTest, HasItsControlsInPlaceAndNoCloseBox)
{
    for (const bool withCancel : {false, true})
    {
        SCOPED_TRACE(withCancel ? "with Cancel" : "without Cancel");
        TProgressDialog dialog(m_form.get(), withCancel);
        EXPECT_TRUE(dialog.IsSkinApplied());
        EXPECT_EQ(dialog.GetCloseButton(), nullptr);
        EXPECT_EQ(dialog.GetClientWidth(), 322);
        EXPECT_EQ(dialog.GetClientHeight(), 95);
        const TProgressBar* bar = dialog.ProgressBar;
        // Comparing the four numbers as one vector reports them together when one is wrong.
        EXPECT_EQ((std::vector<int>{bar->GetLeft(), bar->GetTop(), bar->GetWidth(), bar->GetHeight()}),
                  (std::vector<int>{16, 11, 285, 22}));
        EXPECT_EQ(bar->GetMin(), 0);
        EXPECT_EQ(bar->GetMax(), 100);
        EXPECT_EQ(bar->GetStep(), 1);
        EXPECT_TRUE(bar->GetSmooth());
        TLabel* label = dialog.StatusLabel;
        EXPECT_EQ(
            (std::vector<int>{label->GetLeft(), label->GetTop(), label->GetWidth(), label->GetHeight()}),
            (std::vector<int>{19, 44, 281, 13}));
        // A long status keeps the label's size.
        dialog.SetStatusText(GString(std::string(200, 'W').c_str()));
        // 200 wide letters need far more than 281 pixels, so a label that sized itself to its text
        // would show here.
        EXPECT_EQ(label->GetWidth(), 281);
        EXPECT_EQ(label->GetHeight(), 13);
        EXPECT_EQ(dialog.HasCancelButton(), withCancel);
        if (withCancel)
        {
            EXPECT_EQ(std::string(dialog.CancelButton->GetButtonCaption().GetData()), "Cancel");
            // Integer division puts the left edge at (322 - 73) / 2 = 124, and 70 + 25 = 95 brings
            // the button exactly to the bottom of the client area.
            const GRect r = dialog.CancelButton->GetBoundsRect();
            EXPECT_EQ((std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
                      (std::vector<int>{(322 - 73) / 2, 70, 73, 25}));
        }
    }
}

TEST_F(TProgressDialogTest, ShowsCentredOnItsOwner)
{
    // With these bounds the owner's centre is (490, 380). The dialog's centre may be one pixel
    // off, because halving an odd size drops the half.
    m_form->SetBounds(40, 30, 900, 700);
    Pump();
    TProgressDialog dialog(m_form.get(), false);
    dialog.Show();
    Pump();
    EXPECT_LE(std::abs(dialog.GetLeft() + dialog.GetWidth() / 2 - (40 + 900 / 2)), 1);
    EXPECT_LE(std::abs(dialog.GetTop() + dialog.GetHeight() / 2 - (30 + 700 / 2)), 1);
    dialog.Close();
    EXPECT_FALSE(dialog.GetVisible());
}

// Each case: the maximum, the position set, the steps made; the position after each step.
TEST_F(TProgressDialogTest, StepByAddsAndReturnsTheNewPosition)
{
    // positions holds one entry for each entry of steps. It must not be empty, since its last
    // entry is read at the end of the case.
    struct Case
    {
        int maximum;
        int start;
        std::vector<int> steps;
        std::vector<int> positions;
    };
    // In the second case 10 + 250 = 260 lies beyond the initial maximum of 100, so it also proves
    // that the new maximum counts. A step of 0 is allowed and returns the position as it was, 40
    // in the last case.
    const Case cases[] = {
        {100, 0, {1, 1, 1}, {1, 2, 3}},
        {1000, 10, {250, 250, 5}, {260, 510, 515}},
        {3, 0, {1, 1, 1, 1}, {1, 2, 3, 3}}, // held at the maximum
        {50, 40, {0, 7}, {40, 47}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximum);
        TProgressDialog dialog(nullptr, false);
        dialog.SetMax(c.maximum);
        EXPECT_EQ(dialog.GetMax(), c.maximum);
        dialog.SetPosition(c.start);
        std::vector<int> positions;
        for (const int step : c.steps)
        {
            positions.push_back(dialog.StepBy(step));
            // The returned value and the position read back must agree after every step, not just
            // at the end.
            EXPECT_EQ(dialog.GetPosition(), positions.back());
        }
        EXPECT_EQ(positions, c.positions);
        // The bar itself must stand where the dialog says it does.
        EXPECT_EQ(dialog.ProgressBar->GetPosition(), c.positions.back());
    }
}

TEST_F(TProgressDialogTest, PositionAndStatusLetTheWindowsRunButStepsDoNot)
{
    TProgressDialog dialog(nullptr, false);
    dialog.Show();
    // The messages that come from showing the dialog are handled before the marker is posted.
    Pump();
    PostMarker();
    // One marker serves both calls: if either of them processed messages, it would be gone at the
    // check.
    dialog.StepBy(5);
    dialog.SetMax(200);
    EXPECT_TRUE(MarkerWaits()) << "a step and the maximum process no messages";
    // The marker from above still waits, so no new one is needed here.
    dialog.SetPosition(7);
    EXPECT_FALSE(MarkerWaits()) << "the position processes them";
    PostMarker();
    dialog.SetStatusText("Merging pictures");
    EXPECT_FALSE(MarkerWaits()) << "the status line processes them";
    EXPECT_EQ(std::string(dialog.GetStatusText().GetData()), "Merging pictures");
    EXPECT_EQ(std::string(dialog.StatusLabel->GetCaption().c_str()), "Merging pictures");
    // If a check above failed, the marker would still be queued; it is taken out before the dialog
    // goes.
    DropMarker();
}

// The caller keeps the thread busy and polls: the click arrives while it sets the next position.
TEST_F(TProgressDialogTest, CancelOnlySetsTheFlag)
{
    TProgressDialog dialog(m_form.get(), true);
    dialog.SetMax(10);
    dialog.Show();
    Pump();
    // This position is set before the click and shows that processing messages does not by itself
    // set the flag.
    dialog.SetPosition(4);
    EXPECT_FALSE(dialog.IsCancelled());
    ClickCentre(&dialog, dialog.CancelButton->GetBoundsRect());
    dialog.SetPosition(5);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(dialog.GetVisible()) << "the caller hides it";
    EXPECT_EQ(dialog.GetPosition(), 5);
    // After the cancel the position still goes from 5 to 6: ending the work is up to the caller,
    // who has to ask IsCancelled.
    EXPECT_EQ(dialog.StepBy(1), 6) << "the dialog stops nothing";
    dialog.Close();
}

TEST_F(TProgressDialogTest, WithoutCancelItIsNeverCancelled)
{
    TProgressDialog dialog(m_form.get(), false);
    dialog.Show();
    Pump();
    // Where the Cancel button of the other kind lies, a click, a close request and Esc.
    ClickAt(&dialog, {(322 - 73) / 2 + 36, 70 + 12});
    // The key is posted, not sent, so it waits until SetPosition lets the messages through. The
    // click before it went to (160, 82), inside the 73 x 25 area that starts at (124, 70).
    PostMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    dialog.SetPosition(1);
    EXPECT_FALSE(dialog.IsCancelled());
    dialog.Close();
}

TEST_F(TProgressDialogTest, LooksWithTheRealSkins)
{
    // Made before the first dialog and kept until both rounds are over, so both dialogs are drawn
    // with these colours.
    const apptest::RealSkinColors colors;
    for (const bool withCancel : {false, true})
    {
        SCOPED_TRACE(withCancel ? "with Cancel" : "without Cancel");
        TProgressDialog dialog(m_form.get(), withCancel);
        dialog.SetMax(200);
        dialog.SetStatusText("Merging pictures");
        dialog.SetPosition(100);
        dialog.Show();
        const raster::OwnedSurface shot =
            Shoot(dialog, withCancel ? "progress-dialog-cancel" : "progress-dialog");
        const GRect margins = dialog.GetFrameMargins();
        EXPECT_EQ(shot.width, 322 + margins.left + margins.right);
        EXPECT_EQ(shot.height, 95 + margins.top + margins.bottom);
        // Half the bar is filled: its first quarter differs from its last one.
        const uint32_t filled = ClientPixel(dialog, shot, 16 + 285 / 4, 11 + 11);
        // Both samples lie on the bar's middle row, 11 + 11 = 22. With 100 of 200 the fill ends
        // near x = 16 + 142 = 158; the samples at 16 + 71 = 87 and 16 + 213 = 229 lie well to
        // either side.
        const uint32_t empty = ClientPixel(dialog, shot, 16 + 285 * 3 / 4, 11 + 11);
        EXPECT_NE(filled, empty);
        // At the maximum the place that was empty must take the colour of the filled one, which
        // shows that the fill reaches the last quarter.
        dialog.SetPosition(200);
        const raster::OwnedSurface full = Shoot(dialog, "progress-dialog-full");
        EXPECT_EQ(ClientPixel(dialog, full, 16 + 285 * 3 / 4, 11 + 11), filled);
        dialog.Close();
    }
}

} // namespace

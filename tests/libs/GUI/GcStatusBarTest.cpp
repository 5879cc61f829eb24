// The status line: its text, the progress bar shown only while work is under way, the bars'
// places, and calls that have nothing to show a share of.
#include "GcStatusBar.h"
#include "GuiTestSupport.h"
#include "TProgressBar.h"
#include "TStatusBar.h"

#include <climits>
#include <memory>
#include <string>

namespace
{

class GcStatusBarTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // The bar sits in the host window, so it goes before the base fixture takes its own
        // objects down.
        m_bar.reset();
        GuiFixture::TearDown();
    }

    // Makes the bar, gives it a parent and bounds, and only then creates the inner bars. Text(),
    // Shown() and Position() use those inner bars without a null check, so a test has to call this
    // first.
    GcStatusBar* Docked()
    {
        m_bar = std::make_unique<GcStatusBar>(nullptr);
        m_bar->SetParentWindow(m_host.get());
        m_bar->SetBounds(0, kHostH - 19, kHostW, 19);
        m_bar->Show();
        m_bar->CreateBars();
        Pump();
        return m_bar.get();
    }

    std::string Text() const { return m_bar->GetStatusBar()->GetSimpleText().c_str(); }
    bool Shown() const { return m_bar->GetProgressBar()->GetVisible(); }
    int Position() const { return m_bar->GetProgressBar()->GetPosition(); }

    std::unique_ptr<GcStatusBar> m_bar;
};

TEST_F(GcStatusBarTest, WithoutBarsNothingHappens)
{
    // CreateBars is never called here, so both inner pointers stay null and each call below has to
    // cope with that.
    GcStatusBar bar(nullptr);
    EXPECT_EQ(bar.GetPreferredSize(), GPoint(0, 19));
    bar.SetCaption("text");
    bar.SetProgress(1, 2);
    bar.DoLayout();
    EXPECT_EQ(bar.GetStatusBar(), nullptr);
    EXPECT_EQ(bar.GetProgressBar(), nullptr);
}

TEST_F(GcStatusBarTest, BarsFillTheComponent)
{
    GcStatusBar* bar = Docked();
    TStatusBar* status = bar->GetStatusBar();
    TProgressBar* progress = bar->GetProgressBar();
    EXPECT_TRUE(status->GetSimplePanel());
    EXPECT_EQ(status->GetParent(), bar->GetPeer());
    EXPECT_EQ(progress->GetParent(), status);
    EXPECT_EQ(
        (std::vector<int>{status->GetLeft(), status->GetTop(), status->GetWidth(), status->GetHeight()}),
        (std::vector<int>{0, 0, kHostW, 19}));
    // The progress bar lies inside the status bar's client area, 2 from the left and 1 from the
    // top, and is 8 narrower and 2 lower than that area.
    EXPECT_EQ((std::vector<int>{progress->GetLeft(), progress->GetTop(), progress->GetWidth(),
                                progress->GetHeight()}),
              (std::vector<int>{2, 1, status->GetClientWidth() - 8, status->GetClientHeight() - 2}));
    EXPECT_TRUE(progress->GetSmooth());
    EXPECT_FALSE(progress->GetVisible());
    EXPECT_EQ(GetWindowLongA(progress->GetHandle(), GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
}

TEST_F(GcStatusBarTest, CaptionIsTheSimpleText)
{
    Docked();
    m_bar->SetCaption("Ready");
    EXPECT_EQ(Text(), "Ready");
    m_bar->ClearText();
    EXPECT_EQ(Text(), "");
}

TEST_F(GcStatusBarTest, ProgressShowsOnlyWhileUnderWay)
{
    struct Step
    {
        int done, total;
        bool shown;
        int position;
    };
    // The position is the whole percentage, cut and not rounded: 2 of 3 gives 66. The bar shows
    // only from 1 to 99, so 1 of 200 gives 0 and stays hidden. All steps run on one bar, so they
    // also cover hiding it and showing it again.
    const Step steps[] = {
        {0, 7, false, 0}, {1, 2, true, 50},   {2, 3, true, 66},       {7, 7, false, 100},
        {1, 2, true, 50}, {1, 200, false, 0}, {200, 200, false, 100},
    };
    Docked();
    for (const Step& s : steps)
    {
        m_bar->SetProgress(s.done, s.total);
        EXPECT_EQ(Shown(), s.shown) << s.done << "/" << s.total;
        EXPECT_EQ(Position(), s.position) << s.done << "/" << s.total;
    }
    // 99 percent is still under way.
    m_bar->SetProgress(1, 2);
    // 199 of 200 is 99.5 percent; rounding up to 100 would hide the bar before the work is done.
    m_bar->SetProgress(199, 200);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Position(), 99);
}

TEST_F(GcStatusBarTest, ShowingTheBarClearsTheTextOnlyWhenItAppears)
{
    Docked();
    m_bar->SetCaption("Loading");
    m_bar->SetProgress(1, 4);
    EXPECT_EQ(Text(), "");
    // The first progress call made the bar appear and wiped "Loading". The bar is already visible
    // at the second call, so this text must survive it.
    m_bar->SetCaption("Still loading");
    m_bar->SetProgress(2, 4);
    EXPECT_EQ(Text(), "Still loading");
    const raster::OwnedSurface shot = Shot();
    Save(shot, "statusbar-progress");
    // The bar's filled half is a colour the plain status bar does not have.
    const uint32_t left = PixelAt(shot, 40, kHostH - 10);
    // At 2 of 4 the fill ends near the middle, so points 40 in from either end fall on the filled
    // and the empty part.
    const uint32_t right = PixelAt(shot, kHostW - 40, kHostH - 10);
    EXPECT_NE(left, right);
}

TEST_F(GcStatusBarTest, NoTotalShowsNoProgressAndNeverDivides)
{
    Docked();
    m_bar->SetProgress(5, 0);
    EXPECT_FALSE(Shown());
    m_bar->SetProgress(1, 2);
    ASSERT_TRUE(Shown());
    // The total of 0 is tried twice: on a hidden bar above, and here on a visible one, which it
    // must hide.
    m_bar->SetProgress(1, 0);
    EXPECT_FALSE(Shown());
    m_bar->SetProgress(0, -3);
    EXPECT_FALSE(Shown());
    // No overflow for large counts.
    m_bar->SetProgress(INT_MAX / 2, INT_MAX);
    EXPECT_TRUE(Shown());
    // INT_MAX / 2 of INT_MAX is just under 50 percent and is cut to 49. Multiplying the count by
    // 100 in a 32-bit int would overflow.
    EXPECT_EQ(Position(), 49);
    // A count far beyond the total gives more than 100 percent, which hides the bar just as
    // finished work does.
    m_bar->SetProgress(INT_MAX, 3);
    EXPECT_FALSE(Shown());
}

TEST_F(GcStatusBarTest, TextShot)
{
    Docked();
    m_bar->SetCaption("Ready: 3 pictures open");
    const raster::OwnedSurface shot = Shot();
    Save(shot, "statusbar-text");
    int dark = 0;
    // The rows and columns start 2 inside the bar, to keep its edges out of the count. A pixel
    // counts as dark when its lowest byte, the blue part, is below 0x60.
    for (int y = kHostH - 17; y < kHostH - 2; ++y)
        for (int x = 2; x < 150; ++x)
            dark += (PixelAt(shot, x, y) & 0xFF) < 0x60;
    EXPECT_GT(dark, 30);
}

} // namespace

// The status bar: bottom alignment, panels reaching the platform window (edges, texts, bevels,
// alignment), owner-drawn panels painted through OnDrawPanel, and the simple panel.
#include "TStatusBar.h"
#include "ControlTestSupport.h"
#include "EListError.h"
#include "controls/statusbar.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Each test gets a form on the fixture's host window with one status bar in it. The helpers ask
// the platform window by message instead of reading the control's own fields, so a check passes
// just when the value has really reached the window.
class StatusBarTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first, since the form is parented to m_host, which this class
        // does not set itself.
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        // The form is both owner and parent, so the bar is freed with the form and needs no
        // delete.
        bar = new TStatusBar(form.get());
        bar->SetParent(form.get());
    }
    void TearDown() override
    {
        // The form goes while its host window still exists; `bar` dangles from here on.
        form.reset();
        ControlFixture::TearDown();
    }
    std::string WindowText(int part)
    {
        // SB_GETTEXT is told no buffer size, so a part's text must stay under 128 bytes.
        char text[128] = {};
        SendMessageA(bar->GetHandle(), SB_GETTEXT, WPARAM(part), reinterpret_cast<LPARAM>(text));
        return text;
    }
    int WindowFlags(int part)
    {
        // The low word of the answer is the text length, the high word the part's drawing flags.
        return HIWORD(SendMessageA(bar->GetHandle(), SB_GETTEXTLENGTH, WPARAM(part), 0));
    }
    std::vector<int> Edges()
    {
        // The message returns the number of parts, so this holds for bars of up to 16 panels.
        int edges[16] = {};
        const int n = int(SendMessageA(bar->GetHandle(), SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)));
        return std::vector<int>(edges, edges + n);
    }

    std::unique_ptr<TWinControl> form;
    TStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, SitsAtTheBottomAndFollowsResizes)
{
    EXPECT_EQ(bar->GetAlign(), alBottom);
    EXPECT_EQ(bar->GetLeft(), 0);
    EXPECT_EQ(bar->GetTop(), kHostH - bar->GetHeight());
    EXPECT_EQ(bar->GetWidth(), kHostW);
    form->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(bar->GetTop(), 200 - bar->GetHeight());
    EXPECT_EQ(bar->GetWidth(), 300);
    // The window stays where Align put it.
    RECT r{};
    GetWindowRect(bar->GetHandle(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(form->GetHandle(), &p);
    EXPECT_EQ(p.y, 200 - bar->GetHeight());
    EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(StatusBarTest, PanelsReachTheWindow)
{
    TStatusPanels* panels = bar->GetPanels();
    TStatusPanel* first = panels->Add();
    first->SetWidth(100);
    first->SetText("Ready");
    TStatusPanel* second = panels->Add();
    second->SetWidth(80);
    second->SetText("x 10");
    second->SetAlignment(taRightJustify);
    second->SetBevel(pbRaised);
    TStatusPanel* third = panels->Add();
    third->SetText("mid");
    third->SetAlignment(taCenter);
    third->SetBevel(pbNone);
    bar->HandleNeeded();
    // Edges are running sums of the widths: 100, then 100 + 80 = 180. The last panel reaches to
    // the right border, given as -1, whatever its width.
    EXPECT_EQ(Edges(), (std::vector<int>{100, 180, -1}));
    EXPECT_EQ(WindowText(0), "Ready");
    // Alignment travels inside the text: one leading tab centres it, two push it to the right.
    EXPECT_EQ(WindowText(1), "\t\tx 10");
    EXPECT_EQ(WindowText(2), "\tmid");
    // The mask keeps just the bevel bits. The default bevel sets neither, pbRaised gives
    // SBT_POPOUT and pbNone SBT_NOBORDERS.
    EXPECT_EQ(WindowFlags(0) & (SBT_POPOUT | SBT_NOBORDERS), 0);
    EXPECT_EQ(WindowFlags(1) & (SBT_POPOUT | SBT_NOBORDERS), SBT_POPOUT);
    EXPECT_EQ(WindowFlags(2) & (SBT_POPOUT | SBT_NOBORDERS), SBT_NOBORDERS);

    // Changes after the window exists: a width moves the edges, a text reaches its part only.
    first->SetWidth(60);
    second->SetText("y 20");
    EXPECT_EQ(Edges(), (std::vector<int>{60, 140, -1}));
    EXPECT_EQ(WindowText(1), "\t\ty 20");
    // The later panels move down one part: the 80 wide one is now part 0 and keeps its text and
    // alignment.
    panels->Delete(0);
    EXPECT_EQ(Edges(), (std::vector<int>{80, -1}));
    EXPECT_EQ(WindowText(0), "\t\ty 20");
    EXPECT_EQ(second->GetIndex(), 0);
    // Two panels are left, so 5 and -1 name nothing, and Insert(3) lies one past the last allowed
    // place, 2.
    EXPECT_THROW(panels->Delete(5), EListError);
    EXPECT_THROW(panels->GetItem(-1), EListError);
    EXPECT_THROW(panels->Insert(3), EListError);

    // Many changes under BeginUpdate show at EndUpdate.
    panels->BeginUpdate();
    // Until EndUpdate the window still has its two parts; then the edges become 30, 30 + 80 = 110
    // and -1.
    panels->Insert(0)->SetWidth(30);
    EXPECT_EQ(Edges().size(), 2u);
    panels->EndUpdate();
    EXPECT_EQ(Edges(), (std::vector<int>{30, 110, -1}));
}

TEST_F(StatusBarTest, OwnerDrawnPanelIsPaintedByOnDrawPanel)
{
    // The owner-drawn panel sits between two text panels and spans 120 to 220, so painting outside
    // it would show on either side.
    bar->GetPanels()->Add()->SetWidth(120);
    TStatusPanel* drawn = bar->GetPanels()->Add();
    drawn->SetWidth(100);
    drawn->SetStyle(psOwnerDraw);
    bar->GetPanels()->Add()->SetText("after");
    std::vector<TRect> rects;
    bar->OnDrawPanel = [&](TStatusBar* sender, TStatusPanel* panel, const TRect& rect)
    {
        EXPECT_EQ(sender, bar);
        EXPECT_EQ(panel, drawn);
        rects.push_back(rect);
        sender->GetCanvas()->GetBrush()->SetColor(clRed);
        sender->GetCanvas()->FillRect(rect);
    };
    const raster::OwnedSurface shot = Shot();
    Save(shot, "statusbar-ownerdraw");
    ASSERT_FALSE(rects.empty());
    RECT part{};
    SendMessageA(bar->GetHandle(), SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    // The part's inside, within its border.
    EXPECT_GE(rects.back().left, part.left);
    EXPECT_LE(rects.back().right, part.right);
    // The borders may take fewer than 8 pixels of the width in total.
    EXPECT_GT(rects.back().Width(), part.right - part.left - 8);
    EXPECT_GE(rects.back().left, 120);
    EXPECT_LE(rects.back().right, 220);
    const int y = bar->GetTop() + bar->GetHeight() / 2;
    // The rectangle is relative to the bar. The bar's left is 0, so x serves as it is, while y
    // needs the bar's top added.
    EXPECT_EQ(PixelAt(shot, (rects.back().left + rects.back().right) / 2, y), 0xFF0000u);
    // The text panels around it are not painted red.
    EXPECT_NE(PixelAt(shot, 60, y), 0xFF0000u);
    EXPECT_NE(PixelAt(shot, 300, y), 0xFF0000u);
}

TEST_F(StatusBarTest, SimplePanelShowsOneTextAndSizeGripIsAStyle)
{
    bar->GetPanels()->Add()->SetText("panel");
    bar->SetSimpleText("Loading");
    bar->SetSimplePanel(true);
    bar->HandleNeeded();
    EXPECT_TRUE(SendMessageA(bar->GetHandle(), SB_ISSIMPLE, 0, 0));
    // SB_SIMPLEID addresses the simple text, which is kept apart from the texts of the parts.
    EXPECT_EQ(WindowText(SB_SIMPLEID), "Loading");
    bar->SetSimpleText("Done");
    EXPECT_EQ(WindowText(SB_SIMPLEID), "Done");
    const raster::OwnedSurface shot = Shot();
    Save(shot, "statusbar-simple");
    bar->SetSimplePanel(false);
    EXPECT_FALSE(SendMessageA(bar->GetHandle(), SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(WindowText(0), "panel");

    EXPECT_TRUE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & SBARS_SIZEGRIP);
    // The handle is asked for again after this call, because one saved earlier could belong to the
    // old window.
    bar->SetSizeGrip(false);
    EXPECT_FALSE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & SBARS_SIZEGRIP);
    // The panels survive a new window.
    EXPECT_EQ(WindowText(0), "panel");
    EXPECT_EQ(Edges(), (std::vector<int>{-1}));
}

} // namespace

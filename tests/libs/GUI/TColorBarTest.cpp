// The colour bar: rows of positions and presses, the column of entries and the marker in the
// pixels, the events of a press and a drag, and the redraw of only the marker's row on a move.
#include "TColorBar.h"
#include "GuiTestSupport.h"

#include <string>
#include <vector>

namespace
{

using guitest::GuiFixture;

constexpr int kLeft = 20;
constexpr int kTop = 30;
constexpr int kWidth = 24;
constexpr int kHeight = 124; // the six-bar panel's bars

uint32_t RedHigh(uint32_t colorRef)
{
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

class ColorBar : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_bar = new TColorBar(m_host.get());
        m_bar->SetBounds(kLeft, kTop, kWidth, kHeight);
        m_bar->SetParent(m_host.get());
        // A column that is easy to tell apart: entry i = (i, 255 - i, 40) in red-low order.
        for (uint32_t i = 0; i < 256; ++i)
            m_bar->Entries[i] = i | (255 - i) << 8 | 40u << 16;
        m_bar->RedrawGradient();
    }
    void Click(int y)
    {
        Press(kLeft + 8, kTop + y);
        Pump();
        Release(kLeft + 8, kTop + y);
        Pump();
    }
    uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    TColorBar* m_bar = nullptr; // owned by the host form
};

TEST_F(ColorBar, StartsGreyAtTheMiddle)
{
    TColorBar fresh(nullptr);
    EXPECT_EQ(fresh.GetWidth(), 100);
    EXPECT_EQ(fresh.GetHeight(), 100);
    EXPECT_EQ(fresh.GetPosition(), 128);
    EXPECT_EQ(fresh.Entries[0], 0u);
    EXPECT_EQ(fresh.Entries[1], 0x010101u);
    EXPECT_EQ(fresh.Entries[255], 0xFFFFFFu);
}

TEST_F(ColorBar, RowsOfPositionsAndPositionsOfPresses)
{
    EXPECT_EQ(m_bar->RowOf(255), 4);
    EXPECT_EQ(m_bar->RowOf(0), 120);
    EXPECT_EQ(m_bar->RowOf(128), 116 * 127 / 255 + 4);
    struct Case
    {
        int y, position;
    };
    const Case cases[] = {{4, 255}, {120, 0}, {1, 255}, {123, 0}, {62, 255 - 58 * 255 / 116}};
    for (const Case& c : cases)
    {
        Click(c.y);
        EXPECT_EQ(m_bar->GetPosition(), c.position) << "row " << c.y;
    }
}

TEST_F(ColorBar, SetPositionHoldsTo0To255)
{
    const int cases[][2] = {{-5, 0}, {0, 0}, {255, 255}, {300, 255}, {77, 77}};
    for (const auto& c : cases)
    {
        m_bar->SetPosition(c[0]);
        EXPECT_EQ(m_bar->GetPosition(), c[1]) << c[0];
    }
}

TEST_F(ColorBar, ShowsTheEntriesTopToBottomWithTheMarker)
{
    m_bar->SetPosition(255);
    Pump();
    const auto shot = Shot();
    Save(shot, "TColorBar");
    // Column x = 4 .. 13 (w - m - 6 = 14 excluded); the marker is at row 4 now, so read below it.
    for (int y : {5, 30, 62, 119, 120})
    {
        const int entry = 255 - (y - 4) * 255 / 116;
        const uint32_t expected = RedHigh(m_bar->Entries[entry]);
        EXPECT_EQ(At(shot, 4, y), expected) << "row " << y;
        EXPECT_EQ(At(shot, 13, y), expected) << "row " << y;
        EXPECT_NE(At(shot, 14, y), expected) << "the column ends before x = 14, row " << y;
    }
    // The arrow tip at (d - 4, y) = (16, 4) is black; a row away from it is button face.
    EXPECT_EQ(At(shot, 16, 4), 0u);
    EXPECT_EQ(At(shot, 19, 1), 0u);
    EXPECT_EQ(At(shot, 19, 7), 0u);
    EXPECT_NE(At(shot, 16, 60), 0u);
    // The dotted inverting line across the column at the marker: some pixels differ from the entry.
    int inverted = 0;
    for (int x = 4; x < 14; ++x)
    {
        const uint32_t pixel = At(shot, x, 4);
        const uint32_t entry = RedHigh(m_bar->Entries[255]);
        EXPECT_TRUE(pixel == entry || pixel == (~entry & 0xFFFFFF)) << x;
        inverted += pixel != entry;
    }
    EXPECT_GE(inverted, 3);
    EXPECT_LE(inverted, 7);
}

TEST_F(ColorBar, MovingThePositionRestoresTheOldRow)
{
    m_bar->SetPosition(255);
    Pump();
    m_bar->SetPosition(0);
    Pump();
    const auto shot = Shot();
    for (int x = 4; x < 14; ++x)
        EXPECT_EQ(At(shot, x, 4), RedHigh(m_bar->Entries[255])) << x;
    EXPECT_NE(At(shot, 16, 4), 0u) << "the old arrow is erased";
    EXPECT_EQ(At(shot, 16, 120), 0u) << "the new arrow is drawn";
}

TEST_F(ColorBar, PressAndDragRaiseTheirEventsThenChange)
{
    std::vector<std::string> log;
    m_bar->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
    {
        EXPECT_EQ(sender, m_bar);
        EXPECT_EQ(button, mbLeft);
        EXPECT_TRUE(shift.Contains(ssLeft));
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    m_bar->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y)
    {
        EXPECT_TRUE(shift.Empty());
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    m_bar->OnChange = [&](TObject*) { log.push_back("change " + std::to_string(m_bar->GetPosition())); };
    m_bar->SetPosition(3);
    m_bar->RedrawGradient();
    EXPECT_TRUE(log.empty()) << "setting the position raises nothing";

    Press(kLeft + 8, kTop + 120);
    Pump();
    // Far above the bar: the capture keeps the moves coming, the position is held to 255.
    Move(kLeft + 8, kTop - 50);
    Pump();
    m_bar->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(8, 62));
    EXPECT_EQ(m_bar->GetPosition(), 255) << "a drag move without the left button is ignored";
    Release(kLeft + 8, kTop - 50);
    Pump();
    // The hover that the press brings before it is the VCL's own.
    while (!log.empty() && log.front().starts_with("move "))
        log.erase(log.begin());
    const std::vector<std::string> expected = {"down 8,120", "change 0", "move 8,-50", "change 255"};
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
    EXPECT_TRUE(m_bar->Focused()) << "a press takes the focus";
}

} // namespace

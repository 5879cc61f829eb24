// The level bar: where the markers stand, which marker a press grabs, drags and their
// notifications, the silent setters, and the drawing of filled and hollow, upward and downward
// markers on the headless display.
#include "THiLoBar.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr uint32_t kBackground = 0xD7DEEEu; // red 215, green 222, blue 238
constexpr uint32_t kBlack = 0x000000u;

class THiLoBarTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_bar = new THiLoBar(m_host.get());
        m_bar->SetParent(m_host.get());
        m_bar->SetBounds(kLeft, kTop, 197, 11);
        m_bar->OnChange = [this](TObject*)
        {
            m_events.push_back(std::to_string(m_bar->GetPositionLo()) + "/" +
                               std::to_string(m_bar->GetPositionHi()));
        };
        Pump();
    }
    // Input in the bar's client coordinates.
    void Down(int x)
    {
        Move(kLeft + x, kTop + 5);
        Pump();
        Press(kLeft + x, kTop + 5);
        Pump();
    }
    void DragTo(int x)
    {
        Move(kLeft + x, kTop + 5);
        Pump();
    }
    void Up(int x)
    {
        Release(kLeft + x, kTop + 5);
        Pump();
    }
    static uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    // The black pixels of each row between the marker's left and right outline.
    struct RowSpan
    {
        int first = 99, last = -99, gaps = 0;
    };

    static RowSpan Span(const raster::Surface& s, int left, int top, int x, int y)
    {
        RowSpan span;
        for (int dx = -6; dx <= 6; ++dx)
            if (PixelAt(s, left + x + dx, top + y) == kBlack)
            {
                if (span.first == 99)
                    span.first = dx;
                span.last = dx;
            }
        for (int dx = span.first; dx <= span.last; ++dx)
            span.gaps += PixelAt(s, left + x + dx, top + y) != kBlack;
        return span;
    }

    static constexpr int kLeft = 40;
    static constexpr int kTop = 30;
    THiLoBar* m_bar = nullptr; // owned by the host
    std::vector<std::string> m_events;
};

TEST_F(THiLoBarTest, LevelsAndColumnsOfA197WideBar)
{
    EXPECT_EQ(m_bar->GetPositionLo(), 0);
    EXPECT_EQ(m_bar->GetPositionHi(), 255);
    EXPECT_FALSE(m_bar->GetDown());
    const int cases[][2] = {{0, 5}, {255, 191}, {128, 98}, {1, 5}, {2, 6}, {254, 190}};
    for (const auto& c : cases)
        EXPECT_EQ(m_bar->ColumnOf(c[0]), c[1]) << c[0];
    // Columns outside the margins clamp; inside them the level a column picks has its marker at
    // that column or, both conversions truncating, one to its left.
    EXPECT_EQ(m_bar->LevelAt(0), 0);
    EXPECT_EQ(m_bar->LevelAt(5), 0);
    EXPECT_EQ(m_bar->LevelAt(191), 255);
    EXPECT_EQ(m_bar->LevelAt(196), 255);
    EXPECT_EQ(m_bar->LevelAt(-40), 0);
    for (int column = 5; column <= 191; ++column)
    {
        const int marker = m_bar->ColumnOf(m_bar->LevelAt(column));
        EXPECT_TRUE(marker == column || marker == column - 1) << column;
    }
}

TEST_F(THiLoBarTest, SettersClampRepaintAtOnceAndStaySilent)
{
    m_bar->SetPositionLo(300);
    EXPECT_EQ(m_bar->GetPositionLo(), 255);
    m_bar->SetPositionHi(-7);
    EXPECT_EQ(m_bar->GetPositionHi(), 0);
    m_bar->SetPositionHi(77);
    m_bar->SetDown(true);
    m_bar->SetDown(true);
    EXPECT_TRUE(m_bar->GetDown());
    EXPECT_TRUE(m_events.empty());
    Shot();
    // Read without running the message loop: the setter painted already.
    m_bar->SetPositionLo(40);
    const raster::OwnedSurface s = win32::ReadWindowPixels(m_bar->GetHandle());
    const int x = m_bar->ColumnOf(40);
    EXPECT_EQ(PixelAt(s, x, 6), kBlack);
    EXPECT_EQ(PixelAt(s, m_bar->ColumnOf(255), 6), kBackground);
}

TEST_F(THiLoBarTest, APressGrabsTheNearMarkerLowFirst)
{
    struct Case
    {
        int lo, hi, column; // of the press
        const char* after;  // lo/hi after the press
    };
    const Case cases[] = {
        {3, 255, 5, "0/255"},       // level 0: the low marker within 5 of the press
        {6, 255, 5, "6/255"},       // 6 away: nothing
        {94, 101, 76, "97/101"},    // level 97, both within 5: the low one
        {0, 255, 98, "0/255"},      // level 127, far from both
        {0, 250, 191, "0/255"},     // level 255: the high marker
        {252, 200, 191, "255/200"}, // the low one, standing above the high one
    };
    for (const Case& c : cases)
    {
        m_bar->SetPositionLo(c.lo);
        m_bar->SetPositionHi(c.hi);
        const int column = c.column;
        m_events.clear();
        Down(column);
        Up(column);
        // Every press reports, whether it grabbed a marker or not.
        EXPECT_EQ(m_events, (std::vector<std::string>{c.after})) << c.lo << " " << c.hi << " at " << c.column;
    }
}

TEST_F(THiLoBarTest, ADragMovesTheGrabbedMarkerUntilTheRelease)
{
    m_bar->SetPositionLo(50);
    m_bar->SetPositionHi(200);
    const int start = m_bar->ColumnOf(200);
    EXPECT_NE(GetFocus(), m_bar->GetHandle());
    Down(start);
    EXPECT_EQ(GetFocus(), m_bar->GetHandle());
    // The press itself puts the marker on the level of its column.
    EXPECT_EQ(m_bar->GetPositionHi(), m_bar->LevelAt(start));
    m_events.clear();
    DragTo(m_bar->ColumnOf(120));
    EXPECT_EQ(m_bar->GetPositionHi(), m_bar->LevelAt(m_bar->ColumnOf(120)));
    EXPECT_EQ(m_bar->GetPositionLo(), 50);
    // Past the low marker and beyond the bar's left end: the levels stay independent and clamp.
    DragTo(-30);
    EXPECT_EQ(m_bar->GetPositionHi(), 0);
    EXPECT_EQ(m_bar->GetPositionLo(), 50);
    EXPECT_EQ(m_events.size(), 2u);
    Up(-30);
    m_events.clear();
    DragTo(150);
    EXPECT_EQ(m_bar->GetPositionHi(), 0);
    EXPECT_TRUE(m_events.empty());

    // A press far from both markers grabs nothing: the following drag changes nothing.
    m_bar->SetPositionHi(255);
    Down(m_bar->ColumnOf(128));
    EXPECT_EQ(m_events, (std::vector<std::string>{"50/255"}));
    DragTo(m_bar->ColumnOf(60));
    Up(m_bar->ColumnOf(60));
    EXPECT_EQ(m_bar->GetPositionLo(), 50);
    EXPECT_EQ(m_bar->GetPositionHi(), 255);
    EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(THiLoBarTest, DrawsAFilledLowAndAHollowHighMarkerUpOrDown)
{
    m_bar->SetPositionLo(30);
    m_bar->SetPositionHi(220);
    const int lo = m_bar->ColumnOf(30), hi = m_bar->ColumnOf(220);
    for (bool down : {false, true})
    {
        SCOPED_TRACE(down ? "down" : "up");
        m_bar->SetDown(down);
        const raster::OwnedSurface s = Shot();
        Save(s, down ? "hilo-bar-down" : "hilo-bar-up");
        const int apex = down ? 10 : 1, base = down ? 1 : 10;
        EXPECT_EQ(At(s, 0, 0), kBackground);
        EXPECT_EQ(At(s, 100, 5), kBackground);
        for (int x : {lo, hi})
        {
            EXPECT_EQ(At(s, x, apex), kBlack);
            EXPECT_EQ(At(s, x - 1, apex), kBackground);
            EXPECT_EQ(At(s, x - 5, base), kBlack);
            EXPECT_EQ(At(s, x + 5, base), kBlack);
            EXPECT_EQ(At(s, x - 6, base), kBackground);
            EXPECT_EQ(At(s, x + 6, base), kBackground);
            EXPECT_EQ(At(s, x - 5, apex), kBackground);
            EXPECT_EQ(At(s, x, down ? 0 : 0), kBackground);
        }
        // The outline widens row by row; the low marker is solid, the high one open inside.
        int lastWidth = 0, openRows = 0;
        for (int r = 1; r <= 10; ++r)
        {
            const int y = down ? 11 - r : r;
            const RowSpan low = Span(s, kLeft, kTop, lo, y);
            const RowSpan high = Span(s, kLeft, kTop, hi, y);
            ASSERT_GE(low.first, -5) << y;
            EXPECT_EQ(low.first, -low.last) << y;
            EXPECT_EQ(high.first, low.first) << y;
            EXPECT_EQ(high.last, low.last) << y;
            EXPECT_GE(low.last, lastWidth) << y;
            lastWidth = low.last;
            EXPECT_EQ(low.gaps, 0) << "row " << y;
            openRows += high.gaps > 0;
        }
        EXPECT_EQ(lastWidth, 5);
        EXPECT_GE(openRows, 6);
    }
}

} // namespace

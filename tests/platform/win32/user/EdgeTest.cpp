// DrawEdge: borders in the system colours, pixel by pixel.
#include "../gdi/GdiDrawFixture.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace gditest;

// Draws edges and frame controls with the system colours set to known, distinct values, then reads
// the canvas back as text: one letter per colour, a dot where nothing was drawn. Each row of that
// text takes one character more than its width, so pixel (x, y) of a picture w wide sits at y * (w
// + 1) + x. The system colours are shared state, so the old values are read before they are
// replaced and put back at the end. Clear runs between drawings, so a picture shows the latest one
// alone.
TEST_F(GdiDraw, DrawEdgeDrawsLightAndDarkBordersInTheSystemColours)
{
    // Five distinct colours, so the picture tells them apart.
    const INT indices[] = {COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW,
                           COLOR_BTNFACE};
    const COLORREF light = RGB(220, 220, 220), dark = RGB(10, 10, 10), high = RGB(255, 255, 250),
                   shadow = RGB(128, 128, 120), face = RGB(190, 190, 180);
    const COLORREF colours[] = {light, dark, high, shadow, face};
    COLORREF previous[5];
    for (int i = 0; i < 5; ++i)
        previous[i] = GetSysColor(indices[i]);
    ASSERT_TRUE(SetSysColors(5, indices, colours));
    const std::map<COLORREF, char> legend{{light, 'L'}, {dark, 'D'}, {high, 'H'}, {shadow, 'S'}, {face, 'F'}};
    RECT r{0, 0, 6, 5};
    ASSERT_TRUE(DrawEdge(m_dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    // The picture is one column and one row larger than the 6 by 5 rectangle, so the dots prove
    // that nothing is drawn past its right and bottom edges.
    EXPECT_EQ(Picture(7, 6, legend),
              Rows({"LLLLLD.", "LHHHSD.", "LHFFSD.", "LSSSSD.", "DDDDDD.", "......."}));
    // BF_ADJUST takes the two-pixel border off each side: 0, 0, 6, 5 becomes 2, 2, 4, 3, the two F
    // pixels of the picture.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 3);

    Clear();
    r = RECT{0, 0, 5, 4};
    ASSERT_TRUE(DrawEdge(m_dc, &r, EDGE_SUNKEN, BF_RECT));
    EXPECT_EQ(Picture(6, 5, legend), Rows({"SSSSH.", "SDDLH.", "SLLLH.", "HHHHH.", "......"}));
    EXPECT_EQ(r.left, 0); // no BF_ADJUST

    Clear();
    r = RECT{0, 0, 4, 3};
    // Only the two sides asked for are drawn and taken off the rectangle: right goes from 4 to 2
    // and bottom from 3 to 1, while left stays 0.
    ASSERT_TRUE(DrawEdge(m_dc, &r, EDGE_ETCHED, BF_BOTTOM | BF_RIGHT | BF_ADJUST));
    EXPECT_EQ(Picture(5, 4, legend), Rows({"..SH.", "SSSH.", "HHHH.", "....."}));
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(r.left, 0);
    SetSysColors(5, indices, previous);
}

namespace
{

// The frame-control tests: eight distinct system colours, each with a letter, restored after.
class FrameControl : public GdiDraw
{
  protected:
    // Paired by position with kColours and with the letters in Drawn, so a change of order in one
    // must be made in all three.
    static constexpr INT kIndices[8] = {COLOR_WINDOW,     COLOR_WINDOWTEXT,   COLOR_BTNFACE, COLOR_BTNSHADOW,
                                        COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNTEXT};
    // The values must differ from each other: the legend is looked up by colour, so two equal ones
    // would share a single letter.
    static constexpr COLORREF kColours[8] = {RGB(250, 250, 240), RGB(5, 5, 5),    RGB(190, 190, 180),
                                             RGB(128, 128, 120), RGB(40, 40, 40), RGB(255, 255, 255),
                                             RGB(220, 220, 210), RGB(0, 0, 90)};
    void SetUp() override
    {
        GdiDraw::SetUp();
        for (int i = 0; i < 8; ++i)
            m_previous[i] = GetSysColor(kIndices[i]);
        ASSERT_TRUE(SetSysColors(8, kIndices, kColours));
    }
    // gtest runs this even after a failed ASSERT in the test body, so the test colours do not leak
    // into later tests.
    void TearDown() override
    {
        SetSysColors(8, kIndices, m_previous);
        GdiDraw::TearDown();
    }
    std::string Drawn(int w, int h) const
    {
        return Picture(w, h,
                       {{kColours[0], 'W'},
                        {kColours[1], 'T'},
                        {kColours[2], 'F'},
                        {kColours[3], 'S'},
                        {kColours[4], 'D'},
                        {kColours[5], 'H'},
                        {kColours[6], 'L'},
                        {kColours[7], 'B'}});
    }
    int Count(char letter, const std::string& picture) const
    {
        return int(std::count(picture.begin(), picture.end(), letter));
    }
    COLORREF m_previous[8];
};

} // namespace

TEST_F(FrameControl, ACheckedCheckBoxIsASunkenBoxWithATick)
{
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(Drawn(13, 13),
              Rows({"SSSSSSSSSSSSH", "SDDDDDDDDDDLH", "SDWWWWWWWWWLH", "SDWWWWWWWTWLH", "SDWWWWWWTTWLH",
                    "SDWTWWWTTTWLH", "SDWTTWTTTWWLH", "SDWTTTTTWWWLH", "SDWWTTTWWWWLH", "SDWWWTWWWWWLH",
                    "SDWWWWWWWWWLH", "SLLLLLLLLLLLH", "HHHHHHHHHHHHH"}));
}

TEST_F(FrameControl, CheckBoxStatesChangeTheInsideAndTheTick)
{
    struct Case
    {
        UINT state;
        char inside; // at (2, 2)
        char tick;   // the tick's colour, or 0 for none
    };
    // Pushed, inactive and three-state boxes all get the button face inside; the last two also
    // grey the tick, which pushing alone does not.
    const Case cases[] = {
        {0, 'W', 0},
        {DFCS_CHECKED, 'W', 'T'},
        {DFCS_CHECKED | DFCS_PUSHED, 'F', 'T'},
        {DFCS_CHECKED | DFCS_INACTIVE, 'F', 'S'},
        {DFCS_CHECKED | DFCS_BUTTON3STATE, 'F', 'S'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        Clear();
        // A larger rectangle: the box keeps its size, centred.
        RECT r{0, 0, 17, 13};
        ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | c.state));
        // The 13-pixel box is centred in 17, so it starts at x = (17 - 13) / 2 = 2 and ends at
        // column 14, the last one read here. Rows are 16 characters apart, and box pixel (2, 2) is
        // found at x 4.
        const std::string picture = Drawn(15, 13);
        EXPECT_EQ(picture[0], '.');
        EXPECT_EQ(picture[1], '.');
        EXPECT_EQ(picture[2], 'S');
        EXPECT_EQ(picture[2 * 16 + 4], c.inside);
        // The tick's lowest point, at (x 5 + 2, y 9).
        EXPECT_EQ(picture[9 * 16 + 7], c.tick ? c.tick : c.inside);
        // The box outline alone has 23 S pixels: 12 along the top and 11 more down the left side.
        // What is left of T and S together is the tick, 21 pixels, whichever of the two colours it
        // is drawn in.
        EXPECT_EQ(Count('T', picture) + Count('S', picture) - 23, c.tick ? 21 : 0) << picture;
    }
}

TEST_F(FrameControl, RadioButtonsArePaintedRoundWithADotWhenChecked)
{
    for (bool checked : {false, true})
    {
        Clear();
        RECT r{0, 0, 12, 12};
        ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0)));
        const std::string picture = Drawn(12, 12);
        const auto at = [&](int x, int y) { return picture[y * 13 + x]; };
        EXPECT_EQ(at(0, 0), '.'); // round: the corners stay
        EXPECT_EQ(at(11, 11), '.');
        EXPECT_EQ(at(5, 0), 'S'); // the dark upper-left ring, the light lower-right one
        EXPECT_EQ(at(5, 11), 'H');
        EXPECT_EQ(at(5, 5), checked ? 'T' : 'W');
        // Inside the ring but outside the dot, so it stays W even when checked; a dot that filled
        // the whole circle would fail here.
        EXPECT_EQ(at(3, 3), 'W');
    }
}

TEST_F(FrameControl, PushButtonsAreRaisedOrSunkenAndAdjustTheRectangle)
{
    RECT r{0, 0, 10, 8};
    ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    std::string picture = Drawn(10, 8);
    EXPECT_EQ(picture.substr(0, 10), "HHHHHHHHHD");
    // Index 86 is x 9 of row 7, which starts at 77: the lower-right corner.
    EXPECT_EQ(picture[8 * 11 - 2], 'D');
    EXPECT_EQ(picture[3 * 11 + 4], 'F');
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 6);

    Clear();
    r = RECT{0, 0, 10, 8};
    ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT));
    picture = Drawn(10, 8);
    EXPECT_EQ(picture.substr(0, 10), "SSSSSSSSSH");
    // The face moves one pixel down and right with the press, as the caption does.
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 3);
}

TEST_F(FrameControl, CaptionGlyphsDifferAndGreyWhenInactive)
{
    // Holds whole pictures, so two parts drawn with the same glyph would collapse into one entry
    // and leave fewer than five.
    std::set<std::string> seen;
    for (UINT part :
         {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE, DFCS_CAPTIONHELP})
    {
        SCOPED_TRACE(part);
        Clear();
        RECT r{0, 0, 18, 16};
        ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_CAPTION, part));
        const std::string active = Drawn(18, 16);
        EXPECT_GE(Count('B', active), 4);
        seen.insert(active);
        Clear();
        // r can be used again because DFCS_ADJUSTRECT was not passed, so the first call left it at
        // full size.
        ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_CAPTION, part | DFCS_INACTIVE));
        const std::string inactive = Drawn(18, 16);
        EXPECT_EQ(Count('B', inactive), 0);
        // A one-pixel shadow along two sides covers at most 18 + 16 - 1 = 33 pixels, so a count
        // above 34 needs grey from the glyph too.
        EXPECT_GT(Count('S', inactive), 18 + 16); // the glyph's grey besides the frame's shadow
    }
    EXPECT_EQ(seen.size(), 5u);
    RECT r{0, 0, 18, 16};
    // Caption parts run from 0 to 4 and control types from 1 to 5, so 7 and 9 name nothing to
    // draw. The rectangle below them is 4 high but has no width, which is enough to count as
    // empty.
    EXPECT_FALSE(DrawFrameControl(m_dc, &r, DFC_CAPTION, 7));
    EXPECT_FALSE(DrawFrameControl(m_dc, &r, 9, 0));
    RECT empty{5, 5, 5, 9};
    EXPECT_FALSE(DrawFrameControl(m_dc, &empty, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_FALSE(DrawFrameControl(m_dc, nullptr, DFC_BUTTON, DFCS_BUTTONCHECK));
}

TEST_F(FrameControl, ScrollArrowsPointTheirWay)
{
    // The rows (or columns) of the arrow's ink, counted from its tip side.
    struct Case
    {
        UINT part;
        bool vertical; // the arrow points up or down
        bool tipFirst; // the tip is at the top (or left)
    };
    const Case cases[] = {{DFCS_SCROLLUP, true, true},
                          {DFCS_SCROLLDOWN, true, false},
                          {DFCS_SCROLLLEFT, false, true},
                          {DFCS_SCROLLRIGHT, false, false},
                          {DFCS_SCROLLCOMBOBOX, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        Clear();
        RECT r{0, 0, 16, 16};
        ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_SCROLL, c.part));
        const std::string picture = Drawn(16, 16);
        std::vector<int> ink; // per line across the arrow's direction
        // Lines and positions 2 to 13 leave out two pixels of frame on each side of the 16 by 16
        // button.
        for (int line = 2; line < 14; ++line)
        {
            int n = 0;
            // For up and down arrows a line is a row, for left and right arrows a column, so the
            // two indices swap places. Lines without ink are not stored, which makes the first and
            // last entries the two ends of the arrow.
            for (int along = 2; along < 14; ++along)
                n += picture[(c.vertical ? line * 17 + along : along * 17 + line)] == 'B';
            if (n)
                ink.push_back(n);
        }
        ASSERT_GE(ink.size(), 3u);
        // The tip is a single pixel and the other end is wider than four, so a run such as 1, 3, 5
        // passes for an up arrow and fails for a down arrow.
        EXPECT_EQ(c.tipFirst ? ink.front() : ink.back(), 1);
        EXPECT_GT(c.tipFirst ? ink.back() : ink.front(), 4);
    }
    // The size grip: ridges in the lower-right corner only.
    Clear();
    RECT r{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(m_dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
    const std::string grip = Drawn(16, 16);
    // The upper-left pixel shows plain button face, so the ridges do not reach that corner.
    EXPECT_EQ(grip[0], 'F');
    EXPECT_EQ(grip[11 * 17 + 15], 'S'); // the innermost ridge's shadow
    EXPECT_GT(Count('H', grip), 10);
}

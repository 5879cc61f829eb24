// DrawEdge: borders in the system colours, pixel by pixel.
#include "../gdi/GdiDrawFixture.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <map>

using namespace gditest;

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
    EXPECT_EQ(Picture(7, 6, legend),
              Rows({"LLLLLD.", "LHHHSD.", "LHFFSD.", "LSSSSD.", "DDDDDD.", "......."}));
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
    ASSERT_TRUE(DrawEdge(m_dc, &r, EDGE_ETCHED, BF_BOTTOM | BF_RIGHT | BF_ADJUST));
    EXPECT_EQ(Picture(5, 4, legend), Rows({"..SH.", "SSSH.", "HHHH.", "....."}));
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(r.left, 0);
    SetSysColors(5, indices, previous);
}

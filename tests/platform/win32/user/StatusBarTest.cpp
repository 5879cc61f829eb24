// The status bar: parts and their texts, simple mode, owner-drawn parts, the size grip, and the
// bar keeping to its parent's bottom edge.
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace wndtest;

namespace
{

class StatusBars : public WindowFixture
{
  protected:
    // A popup at (0, 0), 300 x 200, with a status bar along its bottom.
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        m_bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Ready", m_parent, 42);
        m_windows.push_back(m_bar);
        Pump();
        ClearRecords();
    }
    RECT Part(int i) const
    {
        RECT r{-1, -1, -1, -1};
        EXPECT_TRUE(SendMessageA(m_bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r))) << i;
        return r;
    }
    HWND m_parent = nullptr;
    HWND m_bar = nullptr;
};

} // namespace

TEST_F(StatusBars, TheBarKeepsToItsParentsBottomAndSplitsIntoParts)
{
    RECT w{};
    GetWindowRect(m_bar, &w);
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.right, 300);
    EXPECT_EQ(w.bottom, 200);
    const int height = w.bottom - w.top;
    EXPECT_GE(height, 18);
    EXPECT_LE(height, 30);
    // The parent grows and passes its WM_SIZE on: the bar follows, whatever size was asked.
    SetWindowPos(m_parent, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(m_bar, WM_SIZE, 0, MAKELPARAM(5, 5));
    GetWindowRect(m_bar, &w);
    EXPECT_EQ(w.right, 400);
    EXPECT_EQ(w.bottom, 250);
    EXPECT_EQ(w.bottom - w.top, height);
    // A taller minimum takes effect at the next size.
    SendMessageA(m_bar, SB_SETMINHEIGHT, 40, 0);
    SendMessageA(m_bar, WM_SIZE, 0, 0);
    GetWindowRect(m_bar, &w);
    EXPECT_EQ(w.bottom - w.top, 40 + 8);

    const int rights[] = {100, 250, -1};
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(rights)));
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETPARTS, 2, 0));
    int back[2] = {};
    EXPECT_EQ(SendMessageA(m_bar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(back)), 3); // only two written
    EXPECT_EQ(back[1], 250);
    int borders[3] = {};
    EXPECT_TRUE(SendMessageA(m_bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    const struct
    {
        int part, left, right;
    } parts[] = {{0, 0, 100}, {1, 100 + borders[2], 250}, {2, 250 + borders[2], 400}};
    for (const auto& p : parts)
    {
        const RECT r = Part(p.part);
        EXPECT_EQ(r.left, p.left) << p.part;
        EXPECT_EQ(r.right, p.right) << p.part;
        EXPECT_EQ(r.top, borders[1]);
    }
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, 3, 0));
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, SB_SIMPLEID, 0));
}

TEST_F(StatusBars, TextsKeepTheirStylesAndAreHandedBackWhole)
{
    char text[64];
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), MAKELONG(5, 0));
    EXPECT_STREQ(text, "Ready"); // the window's name is the first part's text
    const int rights[] = {100, -1};
    SendMessageA(m_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("a\tb\tc")));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 1, 0), MAKELONG(5, SBT_POPOUT));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), MAKELONG(5, SBT_POPOUT));
    EXPECT_STREQ(text, "a\tb\tc");
    // Parts that do not exist take nothing and write nothing.
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETTEXT, 5, reinterpret_cast<LPARAM>("x")));
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(text[0], '#');
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 7, 0), 0);
    SendMessageA(m_bar, SB_SETTEXT, 0, 0); // a null text empties the part
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 0, 0), 0);
    // WM_GETTEXT is bounded by its own count.
    SendMessageA(m_bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Loading pictures"));
    char small[5];
    EXPECT_EQ(GetWindowTextA(m_bar, small, sizeof small), 4);
    EXPECT_STREQ(small, "Load");

    // Simple mode shows its own text and keeps the parts' for later.
    SendMessageA(m_bar, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessageA(m_bar, SB_ISSIMPLE, 0, 0));
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Menu help")));
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, 0, 0));
    RECT r{};
    EXPECT_TRUE(SendMessageA(m_bar, SB_GETRECT, SB_SIMPLEID, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.right, 300);
    SendMessageA(m_bar, SB_SIMPLE, FALSE, 0);
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), MAKELONG(16, 0));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(text)), MAKELONG(9, 0));

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETICON, 1, reinterpret_cast<LPARAM>(icon)));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(m_bar, SB_GETICON, 1, 0)), icon);
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETICON, 9, reinterpret_cast<LPARAM>(icon)));
}

TEST_F(StatusBars, OwnerDrawnPartsAreDrawnByTheParentAndTheGripHitTests)
{
    const int rights[] = {120, -1};
    SendMessageA(m_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    SendMessageA(m_bar, SB_SETTEXT, 1 | SBT_OWNERDRAW, 0x1234);
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 1, 0), 0x1234); // the value itself
    std::vector<DRAWITEMSTRUCT> drawn;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m != WM_DRAWITEM)
                       return std::nullopt;
                   auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
                   EXPECT_EQ(w, 42u);
                   drawn.push_back(*dis);
                   HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                   FillRect(dis->hDC, &dis->rcItem, red);
                   DeleteObject(red);
                   return TRUE;
               });
    InvalidateRect(m_bar, nullptr, TRUE);
    const raster::OwnedSurface px = win32::ReadWindowPixels(m_bar);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemData, 0x1234u);
    EXPECT_EQ(drawn[0].hwndItem, m_bar);
    const RECT& r = drawn[0].rcItem;
    EXPECT_GT(r.left, 120); // inside the part's border
    EXPECT_EQ(PixelAt(px, r.left + 5, (r.top + r.bottom) / 2), 0xFF0000u);
    EXPECT_NE(PixelAt(px, 60, (r.top + r.bottom) / 2), 0xFF0000u);

    RECT w{};
    GetWindowRect(m_bar, &w);
    EXPECT_EQ(SendMessageA(m_bar, WM_NCHITTEST, 0, MAKELPARAM(w.right - 3, w.bottom - 3)), HTBOTTOMRIGHT);
    EXPECT_EQ(SendMessageA(m_bar, WM_NCHITTEST, 0, MAKELPARAM(w.left + 3, w.bottom - 3)), HTCLIENT);
    HWND plain = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | CCS_TOP, "", m_parent, 43);
    m_windows.push_back(plain);
    GetWindowRect(plain, &w);
    EXPECT_EQ(w.top, 0); // at the top
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, MAKELPARAM(w.right - 3, w.bottom - 3)), HTCLIENT);

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        SendMessageA(plain, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("left\tcentre\tright"));
        SendMessageA(m_bar, SB_SETTEXT, 0 | SBT_POPOUT, reinterpret_cast<LPARAM>("Ready"));
        SendMessageA(m_bar, SB_SETICON, 0, reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_APPLICATION)));
        Pump();
        win32::SaveWindowPng(m_parent, std::string(dir) + "/statusbar.png");
    }
}

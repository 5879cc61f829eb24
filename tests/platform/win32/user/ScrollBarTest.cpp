// Scroll bars: the "ScrollBar" control (its SBM_ messages, presses on arrows, pages and thumb
// with the notifications its parent hears, held arrows repeating, the keyboard, the size box)
// and the bars of ordinary windows (their state through SetScrollInfo and the rest, shown and
// hidden with the range, pressed in the non-client area).
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

using namespace wndtest;

namespace
{

struct Scroll
{
    UINT msg;
    WORD code;
    WORD pos;
    LPARAM ctl;
};

class ScrollBars : public WindowFixture
{
  protected:
    // A popup at (0, 0) holding a vertical bar 16 x 200 at (10, 10): arrows 10..26 and 194..210,
    // the track between.
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 300, 300, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        m_bar = MakeBar(SBS_VERT, 10, 10, 16, 200);
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(m_bar, SB_CTL, &si, TRUE);
        Pump();
        ClearRecords();
    }
    HWND MakeBar(DWORD style, int x, int y, int w, int h)
    {
        return Make(x, y, w, h, WS_CHILD | WS_VISIBLE | style, m_parent, "ScrollBar");
    }
    void Click(int x, int y)
    {
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    std::vector<Scroll> Scrolls(HWND to) const
    {
        std::vector<Scroll> out;
        for (const Record& r : Of(to, {WM_HSCROLL, WM_VSCROLL}))
            out.push_back({r.msg, LOWORD(r.wParam), HIWORD(r.wParam), r.lParam});
        return out;
    }
    std::vector<WORD> Codes(HWND to) const
    {
        std::vector<WORD> out;
        for (const Scroll& s : Scrolls(to))
            out.push_back(s.code);
        return out;
    }
    HWND m_parent = nullptr;
    HWND m_bar = nullptr;
};

SCROLLINFO Info(HWND h, int bar)
{
    SCROLLINFO si{sizeof(si), SIF_ALL, -1, -1, 99, -1, -1};
    EXPECT_TRUE(GetScrollInfo(h, bar, &si));
    return si;
}

} // namespace

TEST_F(ScrollBars, TheControlKeepsItsPositionInsideTheRangeLessThePage)
{
    HWND fresh = MakeBar(SBS_HORZ, 0, 250, 100, 16);
    int lo = -1, hi = -1;
    SendMessageA(fresh, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);                                      // a control starts with an empty range
    EXPECT_EQ(SendMessageA(fresh, SBM_GETRANGE, 0, 0), 0); // null pointers are passed over
    char name[32] = {};
    GetClassNameA(fresh, name, sizeof name);
    EXPECT_STREQ(name, "ScrollBar"); // compared as it stands by those who look controls up by class

    struct Case
    {
        UINT mask;
        int min, max;
        UINT page;
        int pos;
        int wantPos;
        UINT wantPage;
    } cases[] = {
        {SIF_ALL, 0, 100, 10, 50, 50, 10},
        {SIF_ALL, 0, 100, 10, 95, 91, 10},
        {SIF_ALL, 0, 100, 0, 500, 100, 0},
        {SIF_ALL, 10, 20, 0, -5, 10, 0},
        {SIF_ALL, 0, 9, 50, 3, 0, 10},
        {SIF_ALL, 5, 2, 0, 3, 5, 0}, // max below min: the range is empty
        {SIF_POS, 0, 0, 0, 1000, 5, 0},
        // The widest range: no arithmetic overflows in clamping or in drawing the thumb.
        {SIF_ALL, INT_MIN, INT_MAX, 0, 7, 7, 0},
        {SIF_ALL, INT_MIN, INT_MAX, 0xFFFFFFFFu, 0, INT_MIN + 1, 0xFFFFFFFFu},
        {SIF_ALL, INT_MIN, INT_MAX, 0x80000000u, INT_MAX, 0, 0x80000000u},
        {SIF_ALL, 5, 2, 0, 3, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCROLLINFO si{sizeof(si), c.mask, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(fresh, SB_CTL, &si, FALSE), c.wantPos)
            << c.min << ".." << c.max << " " << c.pos;
        const SCROLLINFO got = Info(fresh, SB_CTL);
        EXPECT_EQ(got.nPos, c.wantPos);
        EXPECT_EQ(got.nPage, c.wantPage);
        EXPECT_EQ(got.nTrackPos, c.wantPos); // not dragging: the track follows the position
        InvalidateRect(fresh, nullptr, FALSE);
        UpdateWindow(fresh);
    }

    SendMessageA(fresh, SBM_SETRANGE, 0, 40);
    EXPECT_EQ(SendMessageA(fresh, SBM_SETPOS, 30, FALSE), 5); // the old position
    EXPECT_EQ(SendMessageA(fresh, SBM_SETPOS, 99, TRUE), 30);
    EXPECT_EQ(GetScrollPos(fresh, SB_CTL), 40);
    EXPECT_EQ(SendMessageA(fresh, SBM_SETRANGEREDRAW, 0, 20), 40);
    EXPECT_EQ(GetScrollPos(fresh, SB_CTL), 20);
    EXPECT_TRUE(GetScrollRange(fresh, SB_CTL, &lo, &hi));
    EXPECT_EQ(hi, 20);

    // Records of a wrong size or without a field asked for are refused.
    SCROLLINFO bad{sizeof(bad) + 4, SIF_ALL, 0, 5, 0, 1, 0};
    EXPECT_EQ(SetScrollInfo(fresh, SB_CTL, &bad, FALSE), 0);
    EXPECT_FALSE(GetScrollInfo(fresh, SB_CTL, &bad));
    EXPECT_EQ(SetScrollInfo(fresh, SB_CTL, nullptr, FALSE), 0);
    SCROLLINFO none{sizeof(none), 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(fresh, SB_CTL, &none));
    EXPECT_EQ(GetScrollPos(fresh, SB_CTL), 20);
    EXPECT_FALSE(GetScrollRange(fresh, SB_CTL, nullptr, &hi));
}

TEST_F(ScrollBars, PressesOnArrowsAndPagesTellTheParentWithTheControlsHandle)
{
    SendMessageA(m_bar, SBM_SETPOS, 50, TRUE); // thumb in the middle of the track
    HWND horz = MakeBar(SBS_HORZ, 40, 250, 200, 16);
    SendMessageA(horz, SBM_SETRANGE, 0, 100);
    Pump();
    struct Case
    {
        HWND bar;
        int x, y;
        UINT msg;
        WORD code;
    } cases[] = {
        {m_bar, 17, 12, WM_VSCROLL, SB_LINEUP},     {m_bar, 17, 207, WM_VSCROLL, SB_LINEDOWN},
        {m_bar, 17, 40, WM_VSCROLL, SB_PAGEUP},     {m_bar, 17, 180, WM_VSCROLL, SB_PAGEDOWN},
        {horz, 42, 257, WM_HSCROLL, SB_LINELEFT},   {horz, 237, 257, WM_HSCROLL, SB_LINERIGHT},
        {horz, 200, 257, WM_HSCROLL, SB_PAGERIGHT},
    };
    for (const Case& c : cases)
    {
        ClearRecords();
        Click(c.x, c.y);
        const std::vector<Scroll> got = Scrolls(m_parent);
        ASSERT_EQ(got.size(), 2u) << c.x << "," << c.y;
        EXPECT_EQ(got[0].msg, c.msg);
        EXPECT_EQ(got[0].code, c.code);
        EXPECT_EQ(got[0].ctl, reinterpret_cast<LPARAM>(c.bar));
        EXPECT_EQ(got[1].code, SB_ENDSCROLL);
        EXPECT_EQ(got[1].ctl, reinterpret_cast<LPARAM>(c.bar));
    }
    EXPECT_EQ(GetCapture(), nullptr);
    // The bar reports; the position is its owner's to move.
    EXPECT_EQ(GetScrollPos(m_bar, SB_CTL), 50);
}

TEST_F(ScrollBars, DraggingTheThumbTracksAndEndsAtTheDropPosition)
{
    // Range 0..100, page 10: the thumb is 16 long, 152 pixels of room for positions 0..91.
    int trackSeen = -1;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK)
                       trackSeen = Info(m_bar, SB_CTL).nTrackPos;
                   return std::nullopt;
               });
    m_display->InjectButton(17, 30, 1, true); // on the thumb, 4 pixels into it
    m_display->InjectMouseMove(17, 30 + 76);  // half the room
    m_display->InjectMouseMove(17, 30 + 500); // past the end
    m_display->InjectButton(17, 30 + 500, 1, false);
    Pump();
    const std::vector<Scroll> got = Scrolls(m_parent);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code, SB_THUMBTRACK);
    EXPECT_NEAR(got[0].pos, 46, 1);
    EXPECT_EQ(got[1].code, SB_THUMBTRACK);
    EXPECT_EQ(got[1].pos, 91);
    EXPECT_EQ(trackSeen, 91);
    EXPECT_EQ(got[2].code, SB_THUMBPOSITION);
    EXPECT_EQ(got[2].pos, 91);
    EXPECT_EQ(got[3].code, SB_ENDSCROLL);
    const SCROLLINFO after = Info(m_bar, SB_CTL);
    EXPECT_EQ(after.nPos, 0);
    EXPECT_EQ(after.nTrackPos, 0); // the drag is over

    // Far off the bar across, the thumb goes back to where it was taken.
    ClearRecords();
    m_display->InjectButton(17, 30, 1, true);
    m_display->InjectMouseMove(17, 120);
    m_display->InjectMouseMove(150, 120);
    m_display->InjectButton(150, 120, 1, false);
    Pump();
    const std::vector<Scroll> back = Scrolls(m_parent);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[1].code, SB_THUMBTRACK);
    EXPECT_EQ(back[1].pos, 0);
    EXPECT_EQ(back[2].code, SB_THUMBPOSITION);
    EXPECT_EQ(back[2].pos, 0);
}

TEST_F(ScrollBars, AHeldArrowRepeatsAfterTheKeyboardDelayUntilReleased)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> at;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == WM_VSCROLL && LOWORD(w) == SB_LINEDOWN)
                   {
                       at.push_back(Clock::now());
                       if (at.size() == 4)
                           m_display->InjectButton(17, 207, 1, false);
                   }
                   return std::nullopt;
               });
    m_display->InjectButton(17, 207, 1, true);
    Pump();
    ASSERT_EQ(at.size(), 4u);
    UINT delay = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
    const auto ms = [](Clock::duration d)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    EXPECT_GE(ms(at[1] - at[0]), static_cast<long>((delay + 1) * 250) - 20);
    EXPECT_LT(ms(at[3] - at[2]), ms(at[1] - at[0])); // then faster, at the repeat rate
    EXPECT_EQ(Codes(m_parent).back(), SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, DisabledArrowsBarsAndEmptyRangesSendNothing)
{
    EXPECT_TRUE(EnableScrollBar(m_bar, SB_CTL, ESB_DISABLE_DOWN));
    EXPECT_FALSE(EnableScrollBar(m_bar, SB_CTL, ESB_DISABLE_DOWN)); // nothing changed
    Click(17, 207);
    EXPECT_TRUE(Codes(m_parent).empty());
    Click(17, 12); // the other arrow still works
    EXPECT_EQ(Codes(m_parent), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));

    ClearRecords();
    EnableScrollBar(m_bar, SB_CTL, ESB_ENABLE_BOTH);
    EnableWindow(m_bar, FALSE);
    Click(17, 207);
    EnableWindow(m_bar, TRUE);
    SendMessageA(m_bar, SBM_SETRANGE, 0, 0);
    Click(17, 207);
    EXPECT_TRUE(Codes(m_parent).empty());
}

TEST_F(ScrollBars, AControlDestroyedByItsParentMidPressIsNotTouchedAgain)
{
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == WM_VSCROLL && LOWORD(w) == SB_LINEDOWN)
                       DestroyWindow(reinterpret_cast<HWND>(l));
                   return std::nullopt;
               });
    Click(17, 207);
    EXPECT_FALSE(IsWindow(m_bar));
    EXPECT_EQ(Codes(m_parent), (std::vector<WORD>{SB_LINEDOWN}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, KeysOnTheFocusedControlScroll)
{
    SetFocus(m_bar);
    EXPECT_EQ(SendMessageA(m_bar, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    for (uint32_t vk : {VK_DOWN, VK_PRIOR, VK_END})
    {
        m_display->InjectKey(vk, true);
        m_display->InjectKey(vk, false);
    }
    Pump();
    EXPECT_EQ(Codes(m_parent), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL,
                                                  SB_BOTTOM, SB_ENDSCROLL}));
}

TEST_F(ScrollBars, AlignmentStylesGiveTheSystemThickness)
{
    struct Case
    {
        DWORD style;
        RECT want; // in the parent
    } cases[] = {
        {SBS_HORZ | SBS_TOPALIGN, {20, 30, 120, 46}},
        {SBS_HORZ | SBS_BOTTOMALIGN, {20, 64, 120, 80}},
        {SBS_VERT | SBS_LEFTALIGN, {20, 30, 36, 80}},
        {SBS_VERT | SBS_RIGHTALIGN, {104, 30, 120, 80}},
        {SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN, {104, 64, 120, 80}},
        {SBS_HORZ, {20, 30, 120, 80}},
    };
    for (const Case& c : cases)
    {
        HWND h = MakeBar(c.style, 20, 30, 100, 50);
        RECT r{};
        GetWindowRect(h, &r);
        EXPECT_EQ(r.left, c.want.left) << std::hex << c.style;
        EXPECT_EQ(r.top, c.want.top) << std::hex << c.style;
        EXPECT_EQ(r.right, c.want.right) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.want.bottom) << std::hex << c.style;
        DestroyWindow(h);
    }
}

TEST_F(ScrollBars, AWindowsBarShowsAndHidesWithItsRange)
{
    HWND w = Make(20, 20, 200, 150, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, nullptr, kWhiteClass);
    RECT c{};
    GetClientRect(w, &c);
    const int width = c.right;
    SCROLLINFO missing{sizeof(missing), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &missing)); // no bar yet

    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 90, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 80);
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, width - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(Info(w, SB_VERT).nPage, 20u);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 80);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 10, TRUE), 80);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);

    // The page covers the range: hidden, or only disabled when asked.
    si = SCROLLINFO{sizeof(si), SIF_PAGE, 0, 0, 100, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongPtrA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, width);
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH)); // disabled already
    si = SCROLLINFO{sizeof(si), SIF_PAGE, 0, 0, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE); // needed again: enabled again
    EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));
    EnableScrollBar(w, SB_VERT, ESB_ENABLE_BOTH);

    EXPECT_TRUE(SetScrollRange(w, SB_HORZ, 0, 50, TRUE));
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_HSCROLL);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(w, SB_HORZ, &lo, &hi));
    EXPECT_EQ(hi, 50);
    EXPECT_TRUE(SetScrollRange(w, SB_HORZ, 7, 7, TRUE));
    EXPECT_FALSE(GetWindowLongPtrA(w, GWL_STYLE) & WS_HSCROLL);

    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);

    // Bad handles and bar numbers give a clear failure.
    EXPECT_EQ(SetScrollInfo(reinterpret_cast<HWND>(0x7654321), SB_VERT, &si, TRUE), 0);
    EXPECT_EQ(SetScrollInfo(w, 7, &si, TRUE), 0);
    EXPECT_FALSE(GetScrollRange(w, 7, &lo, &hi));
    EXPECT_FALSE(ShowScrollBar(w, 9, TRUE));
}

TEST_F(ScrollBars, PressesOnAWindowsBarReachTheWindowWithoutAHandle)
{
    HWND w = Make(20, 20, 200, 150, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, nullptr, kWhiteClass);
    SetScrollRange(w, SB_VERT, 0, 100, TRUE);
    SetScrollRange(w, SB_HORZ, 0, 100, TRUE);
    Pump();
    ClearRecords();
    // Client 184 x 134 at (20, 20): the vertical bar at x 204..220, the horizontal at y 154..170.
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(210, 100)), HTVSCROLL);
    Click(210, 150); // the down arrow
    Click(100, 160); // the horizontal page right of the thumb
    EXPECT_EQ(EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN), TRUE);
    Click(210, 150); // disabled now
    const std::vector<Scroll> got = Scrolls(w);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(got[0].code, SB_LINEDOWN);
    EXPECT_EQ(got[0].ctl, 0);
    EXPECT_EQ(got[1].code, SB_ENDSCROLL);
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(got[2].code, SB_PAGERIGHT);

    // The thumb of the window's own bar drags too; the window moves the position itself.
    ClearRecords();
    SetHandler(w,
               [](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK)
                       SetScrollPos(h, SB_VERT, HIWORD(wp), TRUE);
                   return std::nullopt;
               });
    m_display->InjectButton(210, 40, 1, true);
    m_display->InjectMouseMove(210, 200);
    m_display->InjectButton(210, 200, 1, false);
    Pump();
    EXPECT_EQ(Codes(w), (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 100);
}

TEST_F(ScrollBars, TheBarsLookClassic)
{
    SendMessageA(m_bar, SBM_SETPOS, 91, TRUE);
    HWND horz = MakeBar(SBS_HORZ, 40, 250, 200, 16);
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 9, 5, 0, 0};
    SetScrollInfo(horz, SB_CTL, &si, TRUE);
    HWND grip = MakeBar(SBS_SIZEGRIP, 260, 260, 16, 16);
    HWND disabled = MakeBar(SBS_HORZ, 40, 220, 200, 16);
    (void)grip;
    EnableWindow(disabled, FALSE);
    Pump();
    raster::OwnedSurface pixels = win32::ReadWindowPixels(m_parent);
    const uint32_t face = 0xD4D0C8, text = 0x000000;
    // The vertical thumb at its lowest place: face just above the down arrow; the track above it.
    EXPECT_EQ(PixelAt(pixels, 17, 185), face);
    EXPECT_NE(PixelAt(pixels, 17, 100) | PixelAt(pixels, 18, 100), face); // checkered track
    // Arrow glyphs: dark in the middle of an enabled arrow, not of a disabled one.
    EXPECT_EQ(PixelAt(pixels, 17, 17), text);
    EXPECT_NE(PixelAt(pixels, 47, 227), text);
    // Half the range is the page: the horizontal thumb spans half the track.
    EXPECT_EQ(PixelAt(pixels, 56 + 83 / 2, 257), face);
    const std::string path = testenv::MakeScratchDir("scrollbar") + "bars.png";
    ASSERT_TRUE(win32::SaveWindowPng(m_parent, path));
    // The whole look against the kept picture (BROVISTA_WRITE_REFERENCE=1 writes it anew).
    const std::string reference = BROVISTA_TEST_DATA "/platform/scrollbars.png";
    const char* write = std::getenv("BROVISTA_WRITE_REFERENCE");
    if (write && std::string(write) == "1")
    {
        ASSERT_TRUE(win32::SaveWindowPng(m_parent, reference));
    }
    raster::OwnedSurface kept;
    ASSERT_TRUE(display::LoadPng(reference, kept)) << reference;
    ASSERT_EQ(kept.width, pixels.width);
    ASSERT_EQ(kept.height, pixels.height);
    int differing = 0;
    for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x)
            differing += PixelAt(kept, x, y) != PixelAt(pixels, x, y);
    EXPECT_EQ(differing, 0) << "the drawing is in " << path << " while the test runs";

    // A window's own bars in its non-client area, with the face-coloured corner between them.
    HWND w = Make(320, 0, 120, 100, WS_POPUP | WS_BORDER | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, nullptr,
                  kWhiteClass);
    si = SCROLLINFO{sizeof(si), SIF_ALL, 0, 99, 50, 50, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
    Pump();
    pixels = win32::ReadWindowPixels(w);
    // Border 1: client 1..103 x 1..83; the vertical bar x 103..119 (track 17..67), the horizontal
    // y 83..99.
    EXPECT_EQ(PixelAt(pixels, 111, 91), face); // the corner
    EXPECT_EQ(PixelAt(pixels, 110, 8), text);  // the up arrow's glyph
    EXPECT_EQ(PixelAt(pixels, 110, 55), face); // the thumb, a page long, in the lower half
    EXPECT_NE(PixelAt(pixels, 110, 25) | PixelAt(pixels, 110, 26), face);
    ASSERT_TRUE(win32::SaveWindowPng(w, testenv::MakeScratchDir("scrollbar") + "window.png"));
}

TEST_F(ScrollBars, AHeldPageStopsWhenTheThumbReachesThePointer)
{
    // Each page moves the position by 10; the thumb (16 long) covers y 70 after two pages.
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   HWND bar = reinterpret_cast<HWND>(l);
                   if (m == WM_VSCROLL && LOWORD(w) == SB_PAGEDOWN)
                       SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 10, TRUE);
                   if (m == WM_TIMER && w == 77)
                   {
                       KillTimer(m_parent, 77);
                       m_display->InjectButton(17, 70, 1, false);
                       return 0;
                   }
                   return std::nullopt;
               });
    UINT delay = 0;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SetTimer(m_parent, 77, (delay + 1) * 250 + 400, nullptr); // long enough for several repeats
    m_display->InjectButton(17, 70, 1, true);
    Pump();
    EXPECT_EQ(Codes(m_parent), (std::vector<WORD>{SB_PAGEDOWN, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(m_bar, SB_CTL), 20);
}

TEST_F(ScrollBars, TheParentsColourBrushPaintsTheTrack)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetHandler(m_parent,
               [red](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == WM_CTLCOLORSCROLLBAR)
                       return reinterpret_cast<LRESULT>(red);
                   return std::nullopt;
               });
    InvalidateRect(m_bar, nullptr, TRUE);
    UpdateWindow(m_bar);
    const auto asked = Of(m_parent, {WM_CTLCOLORSCROLLBAR});
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().lParam, reinterpret_cast<LPARAM>(m_bar));
    raster::OwnedSurface pixels = win32::ReadWindowPixels(m_parent);
    EXPECT_EQ(PixelAt(pixels, 17, 120), 0xFF0000u);
    SetHandler(m_parent, nullptr);
    DeleteObject(red);
}

TEST_F(ScrollBars, DraggingASizeGripSizesItsTopLevelWindow)
{
    HWND top = Make(50, 50, 200, 150, WS_POPUP | WS_THICKFRAME | WS_VISIBLE, nullptr, kWhiteClass);
    RECT client{};
    GetClientRect(top, &client);
    HWND grip = Make(client.right - 16, client.bottom - 16, 16, 16, WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, top,
                     "ScrollBar");
    Pump();
    POINT at{8, 8};
    ClientToScreen(grip, &at);
    m_display->InjectButton(at.x, at.y, 1, true);
    m_display->InjectMouseMove(at.x + 30, at.y + 20);
    m_display->InjectButton(at.x + 30, at.y + 20, 1, false);
    Pump();
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 230);
    EXPECT_EQ(r.bottom - r.top, 170);
    EXPECT_TRUE(Scrolls(top).empty()); // a grip scrolls nothing
}

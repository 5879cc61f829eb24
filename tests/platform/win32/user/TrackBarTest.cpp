// The track bar: range, page and ticks through its messages, and the notifications its parent
// hears, in order, for presses, drags and keys.
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace wndtest;

namespace
{

// One scroll message as the parent got it, unpacked so that whole sequences can be compared. The
// position travels with TB_THUMBTRACK and TB_THUMBPOSITION; the tests expect 0 there for the other
// codes.
struct Scroll
{
    UINT msg;
    WORD code;
    WORD pos;
    bool operator==(const Scroll&) const = default;
};

// Makes a failed comparison readable: a horizontal thumb track (code 5) to 60 prints as H5@60.
std::ostream& operator<<(std::ostream& o, const Scroll& s)
{
    return o << (s.msg == WM_HSCROLL ? "H" : "V") << s.code << "@" << s.pos;
}

// The tests either send messages straight to m_bar or inject keys and mouse input through
// m_display, pump, and compare the records kept for m_parent. Injected coordinates are screen
// coordinates, while the bar answers in client coordinates, so 10 is added between the two.
class TrackBars : public WindowFixture
{
  protected:
    // A popup at (0, 0) holding a horizontal bar 216 x 40 at (10, 10): range 0..100, the thumb's
    // centre 2 pixels per value from x = 18 (screen) on.
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 320, 320, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        // The width of 216 leaves 8 pixels at each end and 200 between for 100 values. Client x of
        // a value is thus 8 + 2 * value: 8 for 0, 108 for 50, 208 for 100.
        m_bar = MakeBar(TBS_AUTOTICKS, 10, 10, 216, 40);
        Pump();
        // Drops whatever the creation sent, so each test sees just its own messages.
        ClearRecords();
    }
    // Needs m_parent to exist and leaves m_bar alone. A test that replaces the bar has to assign
    // the result itself, because Scrolls and Thumb look at m_bar.
    HWND MakeBar(DWORD style, int x, int y, int w, int h)
    {
        return Make(x, y, w, h, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, m_parent, TRACKBAR_CLASSA);
    }
    // Reads the records without clearing them, so a test calls ClearRecords between steps. Each
    // message must name m_bar as its sender; a second bar that scrolled would fail here.
    std::vector<Scroll> Scrolls() const
    {
        std::vector<Scroll> out;
        for (const Record& r : Of(m_parent, {WM_HSCROLL, WM_VSCROLL}))
        {
            EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), m_bar);
            out.push_back({r.msg, LOWORD(r.wParam), HIWORD(r.wParam)});
        }
        return out;
    }
    // In the bar's client coordinates; the drag tests add 10 to reach the screen.
    RECT Thumb() const
    {
        RECT r{};
        SendMessageA(m_bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Runs on real time, because the bar's repeat while a button is held comes from a timer. The
    // short sleep keeps the loop from spinning.
    void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    HWND m_parent = nullptr;
    HWND m_bar = nullptr;
};

} // namespace

TEST_F(TrackBars, RangePositionPageAndTicksAnswerTheirMessages)
{
    char name[32] = {};
    GetClassNameA(m_bar, name, sizeof name);
    EXPECT_STREQ(name, "msctls_trackbar32");
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETRANGEMAX, 0, 0), 100);
    // A fifth of the range 0..100.
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPAGESIZE, 0, 0), 20);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETLINESIZE, 0, 0), 1);
    // Automatic ticks at every value between the ends, the ends counted too.
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETNUMTICS, 0, 0), 101);
    // Ticks at 25, 50 and 75 plus the two ends make 5. TBM_GETTIC counts from zero and leaves the
    // ends out: index 1 is 50 and index 3 does not exist.
    SendMessageA(m_bar, TBM_SETTICFREQ, 25, 0);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETNUMTICS, 0, 0), 5);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETTIC, 1, 0), 50);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETTIC, 3, 0), -1);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETTICPOS, 1, 0), 8 + 100); // client x of value 50
    // The answer is a pointer into the control's own list, so it is read before the ticks are
    // cleared, and the caller does not free it. Like TBM_GETTIC it leaves out the ends, hence 25
    // first.
    auto* tics = reinterpret_cast<const int*>(SendMessageA(m_bar, TBM_GETPTICS, 0, 0));
    ASSERT_NE(tics, nullptr);
    EXPECT_EQ(tics[0], 25);
    SendMessageA(m_bar, TBM_CLEARTICS, TRUE, 0);
    EXPECT_TRUE(SendMessageA(m_bar, TBM_SETTIC, 0, 60));
    EXPECT_TRUE(SendMessageA(m_bar, TBM_SETTIC, 0, 30));
    EXPECT_FALSE(SendMessageA(m_bar, TBM_SETTIC, 0, 100)); // the ends are ticks already
    EXPECT_FALSE(SendMessageA(m_bar, TBM_SETTIC, 0, 250));
    // 60 was set before 30, yet index 0 is 30: the ticks are kept in order of value. With the two
    // ends that makes 4.
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETTIC, 0, 0), 30);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETNUMTICS, 0, 0), 4);

    // Positions stay in the range; a new range takes a fifth of itself as its page.
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 250);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 100);
    SendMessageA(m_bar, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-5), 5));
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETRANGEMIN, 0, 0), -5); // the words are signed
    // The position stood at 100 and is pulled in to the new maximum. The span from -5 to 5 is 10,
    // which gives the page of 2 checked next.
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 5);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPAGESIZE, 0, 0), 2);
    // TBM_SETRANGE packs both ends into 16-bit words, so a maximum of 200000 needs this message,
    // which takes the whole lParam.
    SendMessageA(m_bar, TBM_SETRANGEMAX, TRUE, 200000);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETRANGEMAX, 0, 0), 200000);
    // The setter answers the old value. The range is -5..200000, a span of 200005, and a fifth of
    // that is 40001: the page still followed the range until it was set here.
    EXPECT_EQ(SendMessageA(m_bar, TBM_SETPAGESIZE, 0, 7), 40001);
    EXPECT_EQ(SendMessageA(m_bar, TBM_SETLINESIZE, 0, 3), 1);

    // The selection is held inside the range.
    SendMessageA(m_bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(m_bar, TBM_SETSEL, TRUE, MAKELPARAM(20, 300));
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETSELSTART, 0, 0), 20);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETSELEND, 0, 0), 100);

    // Thumb and channel: the thumb centred on its value, within the channel, and null records passed over.
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 50);
    const RECT thumb = Thumb();
    EXPECT_EQ((thumb.left + thumb.right) / 2, 8 + 100);
    EXPECT_EQ(thumb.bottom - thumb.top, SendMessageA(m_bar, TBM_GETTHUMBLENGTH, 0, 0));
    RECT channel{};
    SendMessageA(m_bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    EXPECT_LT(channel.left, thumb.left);
    EXPECT_GT(channel.right, thumb.right);
    EXPECT_GT(channel.top, thumb.top);
    EXPECT_LT(channel.bottom, thumb.bottom);
    SendMessageA(m_bar, TBM_GETCHANNELRECT, 0, 0);
    SendMessageA(m_bar, TBM_GETTHUMBRECT, 0, 0);
    // The thumb length changes only with a fixed length.
    SendMessageA(m_bar, TBM_SETTHUMBLENGTH, 30, 0);
    // m_bar lacks TBS_FIXEDLENGTH, so the 30 was ignored and its own length stands.
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETTHUMBLENGTH, 0, 0), 21);
    HWND fixed = MakeBar(TBS_FIXEDLENGTH | TBS_NOTICKS, 10, 100, 200, 40);
    SendMessageA(fixed, TBM_SETTHUMBLENGTH, 30, 0);
    EXPECT_EQ(SendMessageA(fixed, TBM_GETTHUMBLENGTH, 0, 0), 30);
    // With TBS_NOTICKS even the two ends are not counted.
    EXPECT_EQ(SendMessageA(fixed, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackBars, KeysMoveTheThumbAndEachKeyEndsItsTrack)
{
    SetFocus(m_bar);
    // Tells a dialog to leave the arrow keys to the bar instead of moving the focus with them.
    EXPECT_EQ(SendMessageA(m_bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 50);
    // Each row starts where the one before ended: 50, 51, 50, 70, 50, 100, 0. Reordering the rows
    // changes the expected positions. Right and Page Down raise the value, Up and Page Up lower
    // it.
    const struct
    {
        uint32_t vk;
        int pos;
        WORD code;
    } keys[] = {
        {VK_RIGHT, 51, TB_LINEDOWN}, {VK_UP, 50, TB_LINEUP},   {VK_NEXT, 70, TB_PAGEDOWN},
        {VK_PRIOR, 50, TB_PAGEUP},   {VK_END, 100, TB_BOTTOM}, {VK_HOME, 0, TB_TOP},
    };
    for (const auto& k : keys)
    {
        ClearRecords();
        m_display->InjectKey(k.vk, true);
        m_display->InjectKey(k.vk, false);
        Pump();
        EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), k.pos) << k.vk;
        EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, k.code, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}))
            << k.vk;
    }
    // At the end nothing moves and nothing but the end of the track is told.
    ClearRecords();
    m_display->InjectKey(VK_LEFT, true);
    m_display->InjectKey(VK_LEFT, false);
    Pump();
    EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_ENDTRACK, 0}}));
}

TEST_F(TrackBars, DraggingTheThumbTracksThenTellsTheFinalPosition)
{
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 50);
    const RECT t = Thumb();
    // Value 50 puts the thumb's centre at client 108, which is 118 on the screen.
    const int y = 10 + (t.top + t.bottom) / 2, x = 10 + (t.left + t.right) / 2;
    std::vector<std::string> order;
    // Scrolls cannot show how notifications and scroll messages interleave, so this handler keeps
    // their order. Returning nullopt leaves the messages to be handled as usual.
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == WM_NOTIFY)
                       order.push_back(reinterpret_cast<NMHDR*>(l)->code == NM_RELEASEDCAPTURE ? "released"
                                                                                               : "other");
                   if (m == WM_HSCROLL)
                       order.push_back("scroll");
                   return std::nullopt;
               });
    m_display->InjectButton(x, y, 1, true);
    Pump();
    // Two pixels make one value: 20 to the right is 60, 24 is 62, and x = 0 lies left of the start
    // at 18 and gives 0. Four moves thus produce three TB_THUMBTRACK messages.
    for (POINT at : {POINT{x + 20, y + 30},          // off the bar across still follows along
                     POINT{x + 20, y},               // the same value: nothing told
                     POINT{x + 24, y}, POINT{0, y}}) // past the start: held at the minimum
    {
        m_display->InjectMouseMove(at.x, at.y);
        Pump();
    }
    m_display->InjectButton(0, y, 1, false);
    Pump();
    EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_THUMBTRACK, 60},
                                              {WM_HSCROLL, TB_THUMBTRACK, 62},
                                              {WM_HSCROLL, TB_THUMBTRACK, 0},
                                              {WM_HSCROLL, TB_THUMBPOSITION, 0},
                                              {WM_HSCROLL, TB_ENDTRACK, 0}}));
    // NM_RELEASEDCAPTURE follows the last scroll message, TB_ENDTRACK included.
    EXPECT_EQ(order.back(), "released");
    EXPECT_EQ(GetFocus(), m_bar);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 0);
    // While the thumb is held, TBM_SETPOS leaves it where the mouse put it.
    m_display->InjectButton(18, y, 1, true);
    Pump();
    // x = 18 is the centre of the thumb at value 0, so the press has taken hold of it and 90 is
    // not accepted.
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 90);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 0);
    m_display->InjectButton(18, y, 1, false);
    Pump();
}

TEST_F(TrackBars, AHeldPressOnTheChannelPagesTowardItAndStopsThere)
{
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 10);
    const RECT t = Thumb();
    const int y = 10 + (t.top + t.bottom) / 2;
    m_display->InjectButton(18 + 2 * 65, y, 1, true); // value 65
    // Long enough for the timer to repeat the page. From 10 with a page of 20 the thumb goes to
    // 30, then 50, then 65 rather than 70, because the press lies at 65.
    PumpFor(1000);
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 65);
    m_display->InjectButton(18 + 2 * 65, y, 1, false);
    Pump();
    // The first page at once, the rest repeated by the timer; the last page stops at the press.
    EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_PAGEDOWN, 0},
                                              {WM_HSCROLL, TB_PAGEDOWN, 0},
                                              {WM_HSCROLL, TB_PAGEDOWN, 0},
                                              {WM_HSCROLL, TB_ENDTRACK, 0}}));
    // Before the thumb: pages up.
    ClearRecords();
    m_display->InjectButton(18 + 2 * 40, y, 1, true);
    m_display->InjectButton(18 + 2 * 40, y, 1, false);
    // Press and release were both queued before this pump, so the timer gets no turn: one page up
    // from 65 gives 45, still short of the press at 40.
    Pump();
    EXPECT_EQ(SendMessageA(m_bar, TBM_GETPOS, 0, 0), 45);
    EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_HSCROLL, TB_PAGEUP, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
}

TEST_F(TrackBars, AVerticalBarSendsVScrollAndABarDestroyedByItsParentIsLeftAlone)
{
    // The bar from SetUp is replaced, and m_bar must follow so that Thumb and Scrolls ask the new
    // one.
    DestroyWindow(m_bar);
    m_bar = MakeBar(TBS_VERT | TBS_BOTH, 10, 10, 40, 216);
    SendMessageA(m_bar, TBM_SETPOS, TRUE, 50);
    const RECT t = Thumb();
    // The vertical bar is as long as the horizontal one was wide, so the same sum holds along y: 8
    // + 2 * 50.
    EXPECT_EQ((t.top + t.bottom) / 2, 108);
    // The parent destroys the bar while the bar is still inside its own notification. The bar has
    // to notice this on return and do nothing more with its window.
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == WM_VSCROLL && LOWORD(w) == TB_THUMBTRACK)
                       DestroyWindow(reinterpret_cast<HWND>(l));
                   return std::nullopt;
               });
    const int x = 10 + (t.left + t.right) / 2;
    m_display->InjectButton(x, 118, 1, true);
    m_display->InjectMouseMove(x, 128);
    m_display->InjectButton(x, 128, 1, false);
    Pump();
    EXPECT_FALSE(IsWindow(m_bar));
    // Ten pixels down are five values, hence 55. No TB_THUMBPOSITION or TB_ENDTRACK follows, since
    // the sender is gone.
    EXPECT_EQ(Scrolls(), (std::vector<Scroll>{{WM_VSCROLL, TB_THUMBTRACK, 55}}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackBars, BuddiesSitAtTheEndsAndTheBarDrawsTicksThumbAndSelection)
{
    HWND left = Make(0, 0, 30, 16, WS_CHILD | WS_VISIBLE, m_parent, "Static");
    HWND right = Make(0, 0, 30, 16, WS_CHILD | WS_VISIBLE, m_parent, "Static");
    // wParam TRUE means the left buddy. The answer is the buddy held before, here none.
    EXPECT_EQ(SendMessageA(m_bar, TBM_SETBUDDY, TRUE, reinterpret_cast<LPARAM>(left)), 0);
    SendMessageA(m_bar, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(right));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_bar, TBM_GETBUDDY, TRUE, 0)), left);
    RECT l{}, r{};
    GetWindowRect(left, &l);
    GetWindowRect(right, &r);
    EXPECT_EQ(l.right, 10);
    EXPECT_EQ(r.left, 226);
    // Centred across the bar: half of 40 - 16 is 12, added to the bar's top at 10. The other two
    // checks put the buddies flush against its ends at 10 and 10 + 216.
    EXPECT_EQ(l.top, 10 + 12);

    HWND sel = MakeBar(TBS_ENABLESELRANGE | TBS_TOP | TBS_AUTOTICKS, 10, 100, 216, 40);
    SendMessageA(sel, TBM_SETTICFREQ, 10, 0);
    SendMessageA(sel, TBM_SETSEL, TRUE, MAKELPARAM(20, 60));
    SendMessageA(sel, TBM_SETPOS, TRUE, 80);
    // Taken after the last change to the bar. The pixel checks below use client coordinates of
    // sel, with x = 8 + 2 * value as for m_bar.
    const raster::OwnedSurface px = win32::ReadWindowPixels(sel);
    RECT channel{};
    SendMessageA(sel, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int mid = (channel.top + channel.bottom) / 2;
    const uint32_t highlight = win32::PixelOf(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF;
    // 40 lies within the selection 20..60. 70 lies outside it and also short of the thumb at 80,
    // so the channel itself is seen at both points.
    EXPECT_EQ(PixelAt(px, 8 + 2 * 40, mid), highlight); // inside the selection
    EXPECT_NE(PixelAt(px, 8 + 2 * 70, mid), highlight); // past it
    const uint32_t ink = win32::PixelOf(GetSysColor(COLOR_WINDOWTEXT)) & 0xFFFFFF;
    RECT thumb{};
    SendMessageA(sel, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // With a tick every 10 values there is one at 30, client x 68; the next column belongs to no
    // tick. TBS_TOP puts the ticks above the thumb, so the same column is empty below it.
    EXPECT_EQ(PixelAt(px, 8 + 2 * 30, thumb.top - 4), ink);     // a tick above, at 30
    EXPECT_NE(PixelAt(px, 8 + 2 * 30 + 1, thumb.top - 4), ink); // and none between
    EXPECT_NE(PixelAt(px, 8 + 2 * 30, thumb.bottom + 4), ink);  // none below
    EXPECT_NE(PixelAt(px, 8 + 2 * 80, thumb.top + 5), highlight);
    // Ticks above only: the thumb's wedge points up, its corners there left to the background,
    // while the flat end below fills its corners.
    const uint32_t face = PixelAt(px, 2, 2);
    EXPECT_EQ(PixelAt(px, thumb.left, thumb.top), face);
    // On the slanted edge each pixel inwards is one pixel higher. With half = 5, the point two
    // columns in from the left lies 3 below the top.
    const int half = (thumb.right - thumb.left) / 2; // the wedge's edges run at 45 degrees
    EXPECT_EQ(PixelAt(px, thumb.left + 2, thumb.top + half - 2),
              win32::PixelOf(GetSysColor(COLOR_3DHIGHLIGHT)) & 0xFFFFFF);
    EXPECT_NE(PixelAt(px, thumb.left, thumb.bottom - 1), face);
    EXPECT_NE(PixelAt(px, thumb.right - 1, thumb.bottom - 1), face);

    // Runs with the environment variable set and checks nothing: it adds a vertical bar, moves the
    // first one and writes a picture for viewing.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        HWND vert = MakeBar(TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 250, 10, 40, 200);
        SendMessageA(vert, TBM_SETTICFREQ, 20, 0);
        SendMessageA(m_bar, TBM_SETPOS, TRUE, 30);
        SetFocus(m_bar);
        win32::SaveWindowPng(m_parent, std::string(dir) + "/trackbar.png");
    }
}

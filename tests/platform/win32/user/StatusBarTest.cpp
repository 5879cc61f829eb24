// The status bar: parts and their texts, simple mode, owner-drawn parts, the size grip, and the
// bar keeping to its parent's bottom edge.
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
        // The text becomes the first part's text, and 42 is the id the parent later finds in the
        // wParam of WM_DRAWITEM.
        m_bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Ready", m_parent, 42);
        m_windows.push_back(m_bar);
        Pump();
        // Leaves the tests without the messages from creating the two windows.
        ClearRecords();
    }
    RECT Part(int i) const
    {
        // Starts at -1, so a rectangle the bar did not fill in cannot pass for a real one. A
        // refused part fails the test with its index, and the caller still gets the -1 values.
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
    // Only the width and position follow the parent; the height stays as it was.
    EXPECT_EQ(w.bottom - w.top, height);
    // A taller minimum takes effect at the next size.
    SendMessageA(m_bar, SB_SETMINHEIGHT, 40, 0);
    SendMessageA(m_bar, WM_SIZE, 0, 0);
    GetWindowRect(m_bar, &w);
    // The minimum covers the inside of the bar, and the borders add 8: 40 becomes 48.
    EXPECT_EQ(w.bottom - w.top, 40 + 8);

    // Right edges in the bar's client coordinates. The last, -1, stretches to the bar's own right
    // edge, which is 400 here.
    const int rights[] = {100, 250, -1};
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    // The array holds three values, so a count of 300 must be turned down before the array is
    // read. This refusal and the next must also leave the three parts as they are, which the
    // SB_GETPARTS below confirms.
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(rights)));
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETPARTS, 2, 0));
    int back[2] = {};
    // The result is the number of parts, while wParam limits how many edges are copied. Writing
    // all three would run past the end of back.
    EXPECT_EQ(SendMessageA(m_bar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(back)), 3); // only two written
    EXPECT_EQ(back[1], 250);
    int borders[3] = {};
    EXPECT_TRUE(SendMessageA(m_bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    const struct
    {
        // Each part after the first starts one gap, borders[2], to the right of the edge before
        // it.
        int part, left, right;
    } parts[] = {{0, 0, 100}, {1, 100 + borders[2], 250}, {2, 250 + borders[2], 400}};
    for (const auto& p : parts)
    {
        const RECT r = Part(p.part);
        EXPECT_EQ(r.left, p.left) << p.part;
        EXPECT_EQ(r.right, p.right) << p.part;
        EXPECT_EQ(r.top, borders[1]);
    }
    // Valid indices are 0 to 2, and SB_SIMPLEID has a rectangle only in simple mode. Both are
    // refused, so the null pointer is never written through.
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, 3, 0));
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, SB_SIMPLEID, 0));
}

TEST_F(StatusBars, TextsKeepTheirStylesAndAreHandedBackWhole)
{
    char text[64];
    // The low word is the length and the high word the drawing style: "Ready" gives 5 with style
    // 0.
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), MAKELONG(5, 0));
    EXPECT_STREQ(text, "Ready"); // the window's name is the first part's text
    const int rights[] = {100, -1};
    SendMessageA(m_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    // The part's index and its style share wParam. The tabs that divide the text into aligned
    // pieces are kept and counted, so "a\tb\tc" has length 5.
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("a\tb\tc")));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 1, 0), MAKELONG(5, SBT_POPOUT));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), MAKELONG(5, SBT_POPOUT));
    EXPECT_STREQ(text, "a\tb\tc");
    // Parts that do not exist take nothing and write nothing.
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETTEXT, 5, reinterpret_cast<LPARAM>("x")));
    // Filled with a marker, so a write for the missing part, even of a lone terminator, would
    // show.
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(text[0], '#');
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 7, 0), 0);
    SendMessageA(m_bar, SB_SETTEXT, 0, 0); // a null text empties the part
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXTLENGTH, 0, 0), 0);
    // WM_GETTEXT is bounded by its own count.
    SendMessageA(m_bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Loading pictures"));
    char small[5];
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(GetWindowTextA(m_bar, small, sizeof small), 4);
    EXPECT_STREQ(small, "Load");

    // Simple mode shows its own text and keeps the parts' for later.
    SendMessageA(m_bar, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessageA(m_bar, SB_ISSIMPLE, 0, 0));
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Menu help")));
    // In simple mode the parts have no rectangles, and SB_SIMPLEID covers the full width of 300.
    EXPECT_FALSE(SendMessageA(m_bar, SB_GETRECT, 0, 0));
    RECT r{};
    EXPECT_TRUE(SendMessageA(m_bar, SB_GETRECT, SB_SIMPLEID, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.right, 300);
    SendMessageA(m_bar, SB_SIMPLE, FALSE, 0);
    // Back in normal mode, part 0 still has the 16 characters of "Loading pictures", and the
    // simple text can still be read with its 9.
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), MAKELONG(16, 0));
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(text)), MAKELONG(9, 0));

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_TRUE(SendMessageA(m_bar, SB_SETICON, 1, reinterpret_cast<LPARAM>(icon)));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(m_bar, SB_GETICON, 1, 0)), icon);
    // Part 9 does not exist, so its icon is refused just as a text would be.
    EXPECT_FALSE(SendMessageA(m_bar, SB_SETICON, 9, reinterpret_cast<LPARAM>(icon)));
}

TEST_F(StatusBars, OwnerDrawnPartsAreDrawnByTheParentAndTheGripHitTests)
{
    const int rights[] = {120, -1};
    SendMessageA(m_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    // With SBT_OWNERDRAW the lParam is a plain value for the parent, not a string, so the bar must
    // not read through it.
    SendMessageA(m_bar, SB_SETTEXT, 1 | SBT_OWNERDRAW, 0x1234);
    // For an owner-drawn part the result is the stored value instead of a length and style, so no
    // buffer is needed.
    EXPECT_EQ(SendMessageA(m_bar, SB_GETTEXT, 1, 0), 0x1234); // the value itself
    std::vector<DRAWITEMSTRUCT> drawn;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m != WM_DRAWITEM)
                       return std::nullopt;
                   auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
                   EXPECT_EQ(w, 42u);
                   // Copies the structure for the checks after painting. The copied hDC is of use
                   // only while this message is handled.
                   drawn.push_back(*dis);
                   HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                   FillRect(dis->hDC, &dis->rcItem, red);
                   DeleteObject(red);
                   return TRUE;
               });
    // Marks the whole bar for repainting, so the handler is called for the pixels read next. Only
    // part 1 is owner-drawn, hence exactly one record.
    InvalidateRect(m_bar, nullptr, TRUE);
    const raster::OwnedSurface px = win32::ReadWindowPixels(m_bar);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].itemID, 1u);
    EXPECT_EQ(drawn[0].itemData, 0x1234u);
    EXPECT_EQ(drawn[0].hwndItem, m_bar);
    const RECT& r = drawn[0].rcItem;
    EXPECT_GT(r.left, 120); // inside the part's border
    EXPECT_EQ(PixelAt(px, r.left + 5, (r.top + r.bottom) / 2), 0xFF0000u);
    // (60, middle) lies in part 0, which the bar draws itself, so the red must not reach it.
    EXPECT_NE(PixelAt(px, 60, (r.top + r.bottom) / 2), 0xFF0000u);

    RECT w{};
    GetWindowRect(m_bar, &w);
    // WM_NCHITTEST takes screen coordinates. Three pixels in from the lower right corner is the
    // grip, which answers as the window's sizing corner; the same height at the left is plain
    // client area.
    EXPECT_EQ(SendMessageA(m_bar, WM_NCHITTEST, 0, MAKELPARAM(w.right - 3, w.bottom - 3)), HTBOTTOMRIGHT);
    EXPECT_EQ(SendMessageA(m_bar, WM_NCHITTEST, 0, MAKELPARAM(w.left + 3, w.bottom - 3)), HTCLIENT);
    HWND plain = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | CCS_TOP, "", m_parent, 43);
    m_windows.push_back(plain);
    GetWindowRect(plain, &w);
    EXPECT_EQ(w.top, 0); // at the top
    // The same corner of a bar made without SBARS_SIZEGRIP has no grip, so it counts as client
    // area.
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, MAKELPARAM(w.right - 3, w.bottom - 3)), HTCLIENT);

    // Saves a picture for looking at by eye, only when the variable names a folder. The test
    // checks nothing after this.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        SendMessageA(plain, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("left\tcentre\tright"));
        SendMessageA(m_bar, SB_SETTEXT, 0 | SBT_POPOUT, reinterpret_cast<LPARAM>("Ready"));
        SendMessageA(m_bar, SB_SETICON, 0, reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_APPLICATION)));
        Pump();
        win32::SaveWindowPng(m_parent, std::string(dir) + "/statusbar.png");
    }
}

namespace
{

// A dialog template in memory, DWORD aligned, with the bars of the common controls.
class BarsTemplate
{
  public:
    BarsTemplate()
    {
        Dword(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT);
        Dword(0);
        // Remembers where the item count goes. It starts at zero and Item() raises it, so the list
        // below can change without a number to keep in step.
        m_countAt = m_bytes.size();
        // The count, then x, y, width and height in dialog units.
        Word(0), Word(0), Word(0), Word(200), Word(110);
        // No menu and the default dialog class, each given as a single zero word.
        Word(0), Word(0);
        String("Bars");
        // The point size and face name are present only because DS_SETFONT is in the style;
        // without that flag these words would be read as the first item.
        Word(8);
        String("MS Shell Dlg");
        Item("msctls_trackbar32", 10, WS_TABSTOP | TBS_AUTOTICKS, 7, 7, 120, 22);
        // Must stand right before the up-down: UDS_AUTOBUDDY takes the previous window as the
        // buddy. The order of the items is also the tab order.
        Item("Edit", 11, WS_TABSTOP | WS_BORDER, 140, 9, 50, 12);
        Item("msctls_updown32", 12, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0,
             10, 12);
        Item("msctls_progress32", 13, 0, 7, 40, 183, 10);
        Item("msctls_progress32", 14, PBS_SMOOTH, 7, 56, 183, 10);
        // Needs no size of its own, as the bar places itself along the bottom of the dialog.
        Item("msctls_statusbar32", 15, SBARS_SIZEGRIP, 0, 0, 0, 0);
        Item("Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 74, 50, 14);
    }
    // Copies the bytes into DWORD storage, since a byte vector does not promise the alignment a
    // template needs. The size is rounded up: 61 bytes take (61 + 3) / 4 = 16 DWORDs. The pointer
    // lasts until the next call or the end of the object.
    LPCDLGTEMPLATEA Get()
    {
        m_aligned.assign((m_bytes.size() + 3) / 4, 0);
        std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
        return reinterpret_cast<LPCDLGTEMPLATEA>(m_aligned.data());
    }

  private:
    void Item(const char* cls, WORD id, DWORD style, short x, short y, short cx, short cy)
    {
        // Every item starts on a DWORD boundary: at 62 bytes, two zeros are added to reach 64.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x)), Word(static_cast<WORD>(y)), Word(static_cast<WORD>(cx)),
            Word(static_cast<WORD>(cy));
        Word(id);
        String(cls);
        String(id == IDOK ? "OK" : "");
        // A zero length: no creation data follows the item.
        Word(0);
        // Raises only the low byte of the count, which is enough for up to 255 items.
        ++m_bytes[m_countAt];
    }
    // Low byte first, as the template is read in memory: 0x1234 is stored as 0x34, 0x12.
    void Word(WORD w)
    {
        m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d)
    {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void String(const std::string& s)
    {
        // The cast to BYTE stops a negative char from spreading its sign into the high byte. Each
        // char becomes one UTF-16 unit, so the strings must be ASCII.
        for (char c : s)
            Word(static_cast<BYTE>(c));
        Word(0);
    }
    size_t m_countAt = 0;
    std::vector<BYTE> m_bytes;
    std::vector<DWORD> m_aligned;
};

} // namespace

TEST_F(StatusBars, ADialogMadeFromATemplateHoldsTheBarsAndTabsThroughThem)
{
    BarsTemplate t;
    // The procedure runs before this call returns, so it works with its own h; hDlg has no value
    // yet. It captures nothing, which lets the lambda turn into a plain function pointer.
    HWND hDlg = CreateDialogIndirectParamA(
        nullptr, t.Get(), nullptr,
        [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR
        {
            if (m != WM_INITDIALOG)
                return FALSE;
            // The range comes first, so that 1200 is within it when the position is set.
            SendDlgItemMessageA(h, 12, UDM_SETRANGE32, 0, 5000);
            SendDlgItemMessageA(h, 12, UDM_SETPOS32, 0, 1200);
            SendDlgItemMessageA(h, 10, TBM_SETTICFREQ, 10, 0);
            SendDlgItemMessageA(h, 10, TBM_SETPOS, TRUE, 40);
            SendDlgItemMessageA(h, 13, PBM_SETPOS, 60, 0);
            SendDlgItemMessageA(h, 14, PBM_SETPOS, 35, 0);
            const int rights[] = {150, -1};
            SendDlgItemMessageA(h, 15, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
            SendDlgItemMessageA(h, 15, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
            // The leading tab moves the text out of the left-aligned piece and into the centred
            // one.
            SendDlgItemMessageA(h, 15, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("\t100%"));
            return TRUE;
        },
        0);
    ASSERT_NE(hDlg, nullptr);
    m_windows.push_back(hDlg);
    Pump();
    const struct
    {
        int id;
        const char* cls;
    } made[] = {{10, "msctls_trackbar32"},
                {12, "msctls_updown32"},
                {13, "msctls_progress32"},
                {15, "msctls_statusbar32"}};
    for (const auto& m : made)
    {
        char name[32] = {};
        ASSERT_NE(GetDlgItem(hDlg, m.id), nullptr) << m.cls;
        GetClassNameA(GetDlgItem(hDlg, m.id), name, sizeof name);
        EXPECT_STREQ(name, m.cls);
    }
    char text[32] = {};
    GetDlgItemTextA(hDlg, 11, text, sizeof text);
    // UDS_SETBUDDYINT wrote the position into the edit, with a thousands separator because
    // UDS_NOTHOUSANDS is not set.
    EXPECT_STREQ(text, "1,200");
    // The status bar sits at the dialog's bottom edge.
    RECT client{}, bar{};
    GetClientRect(hDlg, &client);
    GetWindowRect(GetDlgItem(hDlg, 15), &bar);
    // Maps the rectangle as two points from screen to dialog coordinates, so it can be compared
    // with the client area.
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.right, client.right);
    // The track bar takes the arrow keys inside the dialog; the edit hands its arrows to the up-down.
    SetFocus(GetDlgItem(hDlg, 10));
    m_display->InjectKey(VK_RIGHT, true);
    m_display->InjectKey(VK_RIGHT, false);
    Pump();
    // One step right from 40. The focus check after it shows that the dialog did not use the arrow
    // to move to another control.
    EXPECT_EQ(SendDlgItemMessageA(hDlg, 10, TBM_GETPOS, 0, 0), 41);
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, 10));
    SetFocus(GetDlgItem(hDlg, 11));
    // The edit has the focus, but UDS_ARROWKEYS lets the up-down act on the key: it goes from 1200
    // to 1201 and rewrites the edit's text.
    m_display->InjectKey(VK_UP, true);
    m_display->InjectKey(VK_UP, false);
    Pump();
    GetDlgItemTextA(hDlg, 11, text, sizeof text);
    EXPECT_STREQ(text, "1,201");
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(hDlg, std::string(dir) + "/bars-dialog.png");
}

// The "Static" class: notifications, icons and bitmaps, text layout and the parent's colours.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace wndtest;

namespace
{

// A COLORREF keeps red in its low byte, while the pixels read back keep it in bits 16 to 23.
// RGB(255, 255, 0) is 0x0000FFFF and becomes 0xFFFF00 here.
uint32_t Rgb(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

class Static : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    }

    // The menu argument of a child window carries its id, which comes back in the low word of
    // WM_COMMAND. A failed creation is reported but still returned, so the caller goes on with a
    // null handle.
    HWND Child(const char* text, DWORD style, int id = 1, int x = 10, int y = 10, int w = 100, int h = 20)
    {
        HWND h2 = CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                                  reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
        EXPECT_NE(h2, nullptr);
        return h2;
    }

    // Turns each WM_COMMAND the parent got into {control id, notification code}, in the order of
    // the records. It then clears every record, not just the commands, so checks on other messages
    // have to come before this call.
    std::vector<std::pair<int, int>> Commands()
    {
        std::vector<std::pair<int, int>> out;
        for (const Record& r : Of(m_parent, {WM_COMMAND}))
            out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
        ClearRecords();
        return out;
    }

    // The columns [first, last] holding dark ink (the text is smoothed), or {-1, -1}.
    static std::pair<int, int> InkColumns(const raster::Surface& px, int top, int bottom)
    {
        // Walks the columns from left to right and the rows from top up to, but not including,
        // bottom. One pixel whose blue byte is below 100 marks the column, so the inner loop can
        // stop there. Dark pixels in columns 12, 13 and 40 give {12, 40}.
        int first = -1, last = -1;
        for (int x = 0; x < px.width; ++x)
            for (int y = top; y < bottom && y < px.height; ++y)
                if ((PixelAt(px, x, y) & 0xFF) < 100)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    HWND m_parent = nullptr;
};

using Cmds = std::vector<std::pair<int, int>>;

} // namespace

// The parent is a popup at (0, 0), so the injected positions equal its client coordinates. (20,
// 15) falls in the first label, rows 10 to 29, and (20, 55) in the second, rows 50 to 69.
TEST_F(Static, OnlyNotifyingLabelsTakeTheMouseAndReportClicks)
{
    Child("quiet", SS_LEFT, 1, 10, 10);
    HWND loud = Child("loud", SS_LEFT | SS_NOTIFY, 2, 10, 50);
    Pump();
    // Drops the messages from creating the windows, so the counts below come from the clicks
    // alone.
    ClearRecords();
    // The quiet label lets the click through to its parent.
    m_display->InjectButton(20, 15, 1, true);
    m_display->InjectButton(20, 15, 1, false);
    Pump();
    EXPECT_EQ(Of(m_parent, {WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_EQ(Commands(), Cmds{});
    // The notifying one keeps it and tells the parent; a second click is a double click.
    for (int i = 0; i < 2; ++i)
    {
        m_display->InjectButton(20, 55, 1, true);
        m_display->InjectButton(20, 55, 1, false);
    }
    Pump();
    // Has to come before Commands(), which would wipe the button records and make this pass for
    // nothing.
    EXPECT_TRUE(Of(m_parent, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(Commands(), (Cmds{{2, STN_CLICKED}, {2, STN_DBLCLK}}));
    EnableWindow(loud, FALSE);
    EnableWindow(loud, TRUE);
    // There is no Pump() after the EnableWindow calls: both notifications must have reached the
    // parent by the time those calls return.
    EXPECT_EQ(Commands(), (Cmds{{2, STN_DISABLE}, {2, STN_ENABLE}}));
    EXPECT_EQ(SendMessageA(loud, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Static, SetIconReturnsThePreviousOneAndSizesTheControl)
{
    HICON info = LoadIconA(nullptr, IDI_INFORMATION), warning = LoadIconA(nullptr, IDI_WARNING);
    ASSERT_NE(info, nullptr);
    // Made 5 x 5 on purpose, so that the system icon size found below can only come from setting
    // the icon.
    HWND s = Child("", SS_ICON, 1, 10, 10, 5, 5);
    // Zero means there was no icon before. Later calls return the one being replaced.
    EXPECT_EQ(SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(info), 0), 0);
    EXPECT_EQ(SendMessageA(s, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(info));
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));
    // STM_SETIMAGE with IMAGE_ICON works on the same slot as STM_SETICON, so it hands back the
    // icon set through the other message.
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(warning)),
              reinterpret_cast<LRESULT>(info));
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(warning));
    // The icon is drawn: something other than the background inside.
    const raster::OwnedSurface px = win32::ReadWindowPixels(s);
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    int drawn = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            drawn += PixelAt(px, x, y) != face;
    // A loose lower bound: it shows that an icon was painted without tying the test to its exact
    // picture.
    EXPECT_GT(drawn, 50);

    // A centred icon keeps the control's size; a text label has no icon to set.
    HWND centred = Child("", SS_ICON | SS_CENTERIMAGE, 2, 60, 10, 50, 50);
    SendMessageA(centred, STM_SETICON, reinterpret_cast<WPARAM>(info), 0);
    GetClientRect(centred, &r);
    EXPECT_EQ(r.right, 50);
    HWND label = Child("text", SS_LEFT, 3, 10, 100);
    // This zero alone could also mean "no previous icon"; the STM_GETICON after it shows that
    // nothing was stored.
    EXPECT_EQ(SendMessageA(label, STM_SETICON, reinterpret_cast<WPARAM>(info), 0), 0);
    EXPECT_EQ(SendMessageA(label, STM_GETICON, 0, 0), 0);
}

TEST_F(Static, ABitmapIsDrawnAtItsSize)
{
    // Each 32-bit value is 0x00RRGGBB, the same layout PixelAt is compared with, so the pixel
    // check needs no Rgb().
    const uint32_t bits[4] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000}; // 2 x 2, red
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, bits);
    ASSERT_NE(bmp, nullptr);
    HWND s = Child("", SS_BITMAP, 1, 10, 10, 40, 40);
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    RECT r;
    GetClientRect(s, &r);
    // The control was asked for 40 x 40 and shrinks to the bitmap's two columns.
    EXPECT_EQ(r.right, 2);
    const raster::OwnedSurface px = win32::ReadWindowPixels(s);
    EXPECT_EQ(PixelAt(px, 1, 1), 0xFF0000u);
    // The control goes first, so the bitmap is not deleted while a window still holds it.
    DestroyWindow(s);
    DeleteObject(bmp);
}

// The control keeps the metafile it is given and hands it back; drawing it needs a metafile
// player this layer does not have, so the control shows its background and keeps its size.
TEST_F(Static, AnEnhancedMetafileIsKeptForItsControlOnly)
{
    // Made-up numbers, not real metafiles. They only have to be distinct and non-zero, since the
    // test checks which value comes back.
    HANDLE first = reinterpret_cast<HANDLE>(intptr_t(0x5550));
    HANDLE second = reinterpret_cast<HANDLE>(intptr_t(0x5560));
    HWND s = Child("", SS_ENHMETAFILE, 1, 10, 10, 60, 30);
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_ENHMETAFILE, 0), reinterpret_cast<LRESULT>(second));
    // Asking for another image type gives zero even while a metafile is held.
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 30);
    const raster::OwnedSurface px = win32::ReadWindowPixels(s);
    // (30, 15) is the middle of the 60 x 30 control, which shows the face colour with a metafile
    // set.
    EXPECT_EQ(PixelAt(px, 30, 15), Rgb(GetSysColor(COLOR_3DFACE)));

    // Other kinds of static refuse it.
    HWND bitmap = Child("", SS_BITMAP, 2, 10, 50, 40, 40);
    EXPECT_EQ(SendMessageA(bitmap, STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(first)), 0);
    // Tells a refusal from a first store, which would also have returned zero above.
    EXPECT_EQ(SendMessageA(bitmap, STM_GETIMAGE, IMAGE_ENHMETAFILE, 0), 0);
    DestroyWindow(bitmap);
    DestroyWindow(s);
}

TEST_F(Static, AlignmentWrappingAndEllipsesPlaceTheText)
{
    // Short text: left, centred and right alignment put the ink at the left, middle and right.
    struct Case
    {
        DWORD style;
        // Inclusive bounds for the first and last ink columns. The control is 200 wide, so its
        // columns run from 0 to 199 and centred text must have ink on both sides of column 100.
        int minFirst, maxFirst, minLast, maxLast;
    };
    const Case cases[] = {
        {SS_LEFT, 0, 3, 10, 60},
        {SS_CENTER, 30, 100, 100, 170},
        {SS_RIGHT, 100, 190, 190, 199},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND s = Child("Word", c.style, 1, 10, 10, 200, 20);
        const auto [first, last] = InkColumns(win32::ReadWindowPixels(s), 0, 20);
        EXPECT_GE(first, c.minFirst);
        EXPECT_LE(first, c.maxFirst);
        EXPECT_GE(last, c.minLast);
        EXPECT_LE(last, c.maxLast);
        // The next case puts its label in the same place, so this one has to go first.
        DestroyWindow(s);
    }
    // A long text wraps to a second line; with an end ellipsis it stays on one.
    const char* text = "several words that do not fit on one line";
    HWND wraps = Child(text, SS_LEFT, 2, 10, 10, 90, 40);
    HWND cut = Child(text, SS_LEFT | SS_ENDELLIPSIS, 3, 10, 60, 90, 40);
    TEXTMETRICA tm{};
    HDC dc = GetDC(wraps);
    // A DC from GetDC starts with another font, so the GUI font is selected before measuring. Its
    // height is where the checks below split the first line from the second.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(wraps, dc);
    // Rows from tmHeight + 1 down to 39 can hold only a second line: ink there means the text
    // wrapped, and {-1, -1} means it did not.
    EXPECT_NE(InkColumns(win32::ReadWindowPixels(wraps), tm.tmHeight + 1, 40).first, -1);
    EXPECT_EQ(InkColumns(win32::ReadWindowPixels(cut), tm.tmHeight + 1, 40).first, -1);
    EXPECT_LE(InkColumns(win32::ReadWindowPixels(cut), 0, tm.tmHeight).second, 89);
}

TEST_F(Static, TheParentChoosesTheColours)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // Answers WM_CTLCOLORSTATIC with a background brush, after setting the text colour in the DC
    // passed in wParam. An empty optional means the handler leaves the message alone.
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   if (m != WM_CTLCOLORSTATIC)
                       return std::nullopt;
                   SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
                   return reinterpret_cast<LRESULT>(yellow);
               });
    HWND s = Child("MMMM", SS_LEFT, 1, 10, 10, 100, 20);
    const raster::OwnedSurface px = win32::ReadWindowPixels(s);
    // Near the lower right corner, clear of the letters, so it shows the brush itself.
    EXPECT_EQ(PixelAt(px, 95, 18), 0xFFFF00u);
    int blue = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
        {
            const uint32_t p = PixelAt(px, x, y);
            // The yellow ground has blue 0 and red 255, the ink the reverse. Needing high blue and
            // low red leaves out the ground and most of the blended edge pixels.
            blue += (p & 0xFF) > 200 && (p >> 16) < 100; // blue ink on yellow
        }
    EXPECT_GT(blue, 10);
    // The handler refers to the local brush, so it is removed before the brush is deleted.
    SetHandler(m_parent, nullptr);
    DestroyWindow(s);
    DeleteObject(yellow);
}

TEST_F(Static, RectanglesFramesAndEtchedLinesUseTheSystemColours)
{
    const uint32_t dark = Rgb(GetSysColor(COLOR_3DDKSHADOW)), shadow = Rgb(GetSysColor(COLOR_BTNSHADOW)),
                   light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)), white = 0xFFFFFFu;
    struct Case
    {
        DWORD style;
        // Expected colours at (0, 0), (10, 5) and (10, 1) of a 20 x 10 control. The second row
        // tells an etched line, shadow above highlight, from a plain frame, which is already empty
        // there.
        uint32_t corner, middle, secondRow;
    };
    const Case cases[] = {
        {SS_BLACKRECT, dark, dark, dark},
        {SS_GRAYRECT, shadow, shadow, shadow},
        {SS_GRAYFRAME, shadow, white, white}, // a frame leaves the parent's white inside
        {SS_ETCHEDHORZ, shadow, white, light},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND s = Child("", c.style, 1, 10, 10, 20, 10);
        const raster::OwnedSurface px = win32::ReadWindowPixels(s);
        EXPECT_EQ(PixelAt(px, 0, 0), c.corner);
        EXPECT_EQ(PixelAt(px, 10, 5), c.middle);
        EXPECT_EQ(PixelAt(px, 10, 1), c.secondRow);
        DestroyWindow(s);
    }
}

// What a screen capture asks of the window system: blits from the screen's DC, the window of
// another program that has the keyboard or lies under the pointer, and the pointer image that
// program shows, through AttachThreadInput, GetCursor, GetIconInfo and DrawIconEx. The headless
// display plays the screen and the other programs.
#include "WindowTestSupport.h"

#include "screenwindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace wndtest;

class ScreenCaptureTest : public WindowFixture
{
  protected:
    void TearDown() override
    {
        m_display->SetForeignForeground({});
        m_display->SetForeignWindows({});
        m_display->SetPointerImage({});
        win32::screenwindow::Reset();
        WindowFixture::TearDown();
    }

    // The 32-bit pixels of a top-down DIB section the blit wrote into.
    struct Grab
    {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        uint32_t* bits = nullptr;
        int width = 0;
        Grab(int w, int h, uint32_t fill) : width(w)
        {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            info.bmiHeader.biHeight = -h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* p = nullptr;
            dc = CreateCompatibleDC(nullptr);
            bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
            bits = static_cast<uint32_t*>(p);
            old = SelectObject(dc, bitmap);
            for (int i = 0; i < w * h; ++i)
                bits[i] = fill;
        }
        ~Grab()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    };

    // A window filled with one colour, shown and painted.
    HWND Solid(int x, int y, int w, int h, COLORREF colour)
    {
        HWND hwnd = Make(x, y, w, h);
        SetHandler(hwnd,
                   [colour](HWND window, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT>
                   {
                       if (msg != WM_PAINT)
                           return std::nullopt;
                       PAINTSTRUCT ps;
                       HDC dc = BeginPaint(window, &ps);
                       HBRUSH brush = CreateSolidBrush(colour);
                       RECT all;
                       GetClientRect(window, &all);
                       FillRect(dc, &all, brush);
                       DeleteObject(brush);
                       EndPaint(window, &ps);
                       return 0;
                   });
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        Pump();
        return hwnd;
    }
};

} // namespace

TEST_F(ScreenCaptureTest, BlitsFromTheScreensDcReadWhatTheScreenShows)
{
    Solid(100, 50, 60, 40, RGB(200, 30, 10));
    Solid(140, 70, 60, 40, RGB(10, 160, 250)); // over the first one's corner
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    Grab grab(120, 80, 0x00777777u);
    ASSERT_TRUE(BitBlt(grab.dc, 0, 0, 120, 80, screen, 90, 40, SRCCOPY));
    EXPECT_EQ(grab.At(5, 5), 0x000000u) << "no window there";
    EXPECT_EQ(grab.At(15, 15), 0xC81E0Au) << "the first window";
    EXPECT_EQ(grab.At(55, 35), 0x0AA0FAu) << "the second one, above it";
    EXPECT_EQ(grab.bits[15 * 120 + 15] >> 24, 0u) << "GDI's pixels carry no alpha";

    // Stretched as from any other DC: every second screen pixel.
    Grab half(30, 20, 0);
    ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 30, 20, screen, 90, 40, 60, 40, SRCCOPY));
    EXPECT_EQ(half.At(10, 10), 0xC81E0Au);
    EXPECT_EQ(half.At(4, 4), 0u) << "screen pixel (99, 49), left of the window";
    // A display that hides the screen: the blit fails and says why.
    m_display->SetScreenReadable(false);
    SetLastError(0);
    EXPECT_FALSE(BitBlt(grab.dc, 0, 0, 120, 80, screen, 90, 40, SRCCOPY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    m_display->SetScreenReadable(true);
    // Drawing into the screen's DC still reaches nothing.
    RECT r{0, 0, 50, 50};
    FillRect(screen, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Grab after(10, 10, 0);
    ASSERT_TRUE(BitBlt(after.dc, 0, 0, 10, 10, screen, 0, 0, SRCCOPY));
    EXPECT_EQ(after.At(5, 5), 0u);
    ReleaseDC(nullptr, screen);
}

TEST_F(ScreenCaptureTest, AnotherProgramsForegroundWindowAnswersWithItsRectangles)
{
    HWND ours = Make(10, 10, 50, 50);
    Pump();
    SetForegroundWindow(ours);
    Pump();
    ASSERT_EQ(GetForegroundWindow(), ours) << "ours while it has the keyboard";

    // Another program takes the keyboard.
    SetActiveWindow(nullptr);
    m_display->SetForeignForeground({90001, {200, 100, 600, 400}, {208, 130, 592, 392}, 77});
    HWND other = GetForegroundWindow();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, ours);
    EXPECT_EQ(GetForegroundWindow(), other) << "the same handle while the window lasts";
    EXPECT_TRUE(IsWindow(other));
    RECT frame{}, client{};
    ASSERT_TRUE(GetWindowRect(other, &frame));
    EXPECT_EQ(frame.left, 200);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.right, 600);
    EXPECT_EQ(frame.bottom, 400);
    ASSERT_TRUE(GetClientRect(other, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.right, 384);
    EXPECT_EQ(client.bottom, 262);
    POINT corner{0, 0};
    ASSERT_TRUE(ClientToScreen(other, &corner));
    EXPECT_EQ(corner.x, 208);
    EXPECT_EQ(corner.y, 130);
    POINT back{208 + 5, 130 + 6};
    ASSERT_TRUE(ScreenToClient(other, &back));
    EXPECT_EQ(back.x, 5);
    EXPECT_EQ(back.y, 6);
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(other, &process), win32::screenwindow::kThreadId);
    EXPECT_EQ(process, 77u);
    EXPECT_NE(GetWindowThreadProcessId(ours, nullptr), win32::screenwindow::kThreadId);
    // It takes no messages.
    EXPECT_FALSE(PostMessageA(other, WM_USER, 0, 0));

    // Gone: the handle is no window any more.
    m_display->SetForeignForeground({});
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(GetWindowRect(other, &frame));
}

TEST_F(ScreenCaptureTest, WindowFromPointFindsAnotherProgramsWindowWhereNoneOfOursIs)
{
    HWND ours = Make(100, 100, 80, 60);
    Pump();
    m_display->SetForeignWindows({{90002, {300, 300, 500, 450}, {300, 320, 500, 450}, 0}});
    EXPECT_EQ(WindowFromPoint(POINT{120, 120}), ours);
    HWND other = WindowFromPoint(POINT{400, 400});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, ours);
    EXPECT_EQ(GetWindowThreadProcessId(other, nullptr), win32::screenwindow::kThreadId);
    EXPECT_EQ(WindowFromPoint(POINT{900, 900}), nullptr) << "the bare desktop";
    EXPECT_EQ(win32::OwnWindowFromPoint(POINT{400, 400}), nullptr);
}

TEST_F(ScreenCaptureTest, AttachedToTheOtherProgramsGetCursorIsThePointerTheScreenShows)
{
    // A 4 x 3 pointer, premultiplied: an opaque red row, a half-transparent white row, a clear row.
    display::Driver::PointerImage image;
    image.width = 4;
    image.height = 3;
    image.hotX = 1;
    image.hotY = 2;
    image.pixels = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x80808080, 0x80808080,
                    0x80808080, 0x80808080, 0,          0,          0,          0};
    m_display->SetPointerImage(image);
    const DWORD self = GetCurrentThreadId();
    HCURSOR own = GetCursor();

    EXPECT_FALSE(AttachThreadInput(self, self + 1, TRUE)) << "only the other programs' thread";
    EXPECT_FALSE(AttachThreadInput(self, win32::screenwindow::kThreadId, FALSE)) << "not attached";
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, TRUE));
    HCURSOR theirs = GetCursor();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, own);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(theirs, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u);
    EXPECT_EQ(info.yHotspot, 2u);
    BITMAP colour{};
    ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, 4);
    EXPECT_EQ(colour.bmHeight, 3);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, FALSE));
    EXPECT_EQ(GetCursor(), own) << "our own cursor again";

    // Drawn over blue as the screen shows it: red, white half over blue, blue.
    Grab grab(4, 3, 0x000000FFu);
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, TRUE));
    ASSERT_TRUE(DrawIcon(grab.dc, 0, 0, GetCursor()));
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, FALSE));
    EXPECT_EQ(grab.At(2, 0), 0xFF0000u);
    const uint32_t mixed = grab.At(2, 1);
    EXPECT_NEAR(static_cast<int>(mixed >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 255, 2);
    EXPECT_EQ(grab.At(2, 2), 0x0000FFu);

    // The display cannot tell: no cursor.
    m_display->SetPointerImage({});
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, TRUE));
    EXPECT_EQ(GetCursor(), nullptr);
    ASSERT_TRUE(AttachThreadInput(self, win32::screenwindow::kThreadId, FALSE));
}

TEST_F(ScreenCaptureTest, CursorsOfPicturesAnswerGetIconInfoWithTheirHotSpot)
{
    // A monochrome cursor of AND and XOR planes (rows of 16 bits): a black square with a white
    // middle row, hot spot (3, 2).
    uint8_t andPlane[8 * 2] = {}, xorPlane[8 * 2] = {};
    xorPlane[2 * 4] = 0xFF;
    HCURSOR planes = CreateCursor(GetModuleHandleA(nullptr), 3, 2, 8, 8, andPlane, xorPlane);
    ASSERT_NE(planes, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(planes, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 2u);
    EXPECT_EQ(info.hbmColor, nullptr) << "a monochrome one";
    DeleteObject(info.hbmMask);
    Grab grab(8, 8, 0x00336699u);
    ASSERT_TRUE(DrawIcon(grab.dc, 0, 0, planes));
    EXPECT_EQ(grab.At(1, 1), 0u);
    EXPECT_EQ(grab.At(1, 4), 0xFFFFFFu);
    DestroyCursor(planes);

    // The system shapes have no picture here.
    EXPECT_FALSE(GetIconInfo(LoadCursorA(nullptr, IDC_ARROW), &info));
}

// The print layout window under Xvfb with the program's skins, as a person sees it: two open
// pictures and two files listed, dropped on the page and arranged, a header; the preview zoomed
// from 100 to 400 and down to 25, a right click on empty space, and a 1 mm raster on a preview of
// 0.2 pixels a millimetre. The window's picture goes to the folder BROVISTA_SHOTS names.
#include "BrowserHost.h"
#include "BrowserTestSupport.h"
#include "Core.h"
#include "GcButton.h"
#include "Headless.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "LayoutTestSupport.h"
#include "LoaderSrv.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Png.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TEdit.h"
#include "TFileListView.h"
#include "TLayoutPrint.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TPageControl.h"
#include "TPaintBox.h"
#include "TScrollBox.h"
#include "X11.h"
#include "XvfbFixture.h"
#include "windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{

using browsertest::Quote;
using browsertest::RunOk;

// Drives a real print layout window on an X server and checks the pixels the server holds as well
// as the layout's own state. The fixture installs the X11 driver for the program and opens a
// second connection, m_x, which plays the user's pointer through XTest and reads windows back with
// XGetImage. Input and drawing cross between the two connections, so the helpers sync and pump
// messages before a result is read. One long test runs its stages on a single window, and later
// stages build on the items and the selection that earlier ones leave.
class LayoutPrintX11 : public testenv::XvfbFixture
{
  protected:
    void SetUp() override
    {
        XvfbFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        REQUIRE_TOOLS("convert-im6.q16");
        testenv::UsePixelMemory();
        auto driver = display::X11::Open(DisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        // The plain pointer has to be taken before the move two lines down, which empties driver.
        // The fixture keeps it for Sync and to know in TearDown that a driver was installed.
        m_driver = driver.get();
        display::SetDriver(std::move(driver));
        m_x = XOpenDisplay(DisplayName().c_str());
        ASSERT_NE(m_x, nullptr);
        m_loader = std::make_unique<LoaderSrv>(
            GFileName((testenv::MakeScratchDir("x11ini") + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        const std::string skins = testenv::SkinsFolder();
        m_previousSkins = SkinSrv::GetInstance();
        // Only a folder that holds PicWin.skin replaces the skin server; otherwise the instance
        // found at the start stays in use.
        if (!skins.empty() && std::filesystem::exists(skins + "PicWin.skin"))
        {
            m_skinLoader = std::make_unique<JpegSkinLoader>();
            m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
            SkinSrv::SetInstance(m_skins.get());
        }
        TLayoutPrint::ForgetChosenPrinter();
    }
    // Unhooks what points into the fixture or the test body: openPictures captures the test's
    // local pictures by reference, while the loader and skin servers are members that are
    // destroyed only after this method. The null checks cover a SetUp that stopped before the
    // driver or the connection existed.
    void TearDown() override
    {
        g_browserHost = BrowserHost{};
        SkinSrv::SetInstance(m_previousSkins);
        Core::SetLoaderSrv(nullptr);
        if (m_x)
            XCloseDisplay(m_x);
        if (m_driver)
            display::UseHeadless();
        TLayoutPrint::ForgetChosenPrinter();
    }
    void PumpFor(int ms)
    {
        // The steady clock keeps the wait independent of changes to the system time. The loop
        // tests its end last, so even a wait of 0 ms empties the queue once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                // A key message that IsKeyMsg reports as handled must not be dispatched as well,
                // or the control would receive the key twice.
                if (TWinControl::IsKeyMsg(msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }
    // A click of the server's pointer at a client point of a window.
    void ClickAt(HWND window, int x, int y, unsigned button = 1)
    {
        POINT p{x, y};
        ClientToScreen(window, &p);
        // The pointer is moved first because XTest button events carry no position: they take
        // effect wherever the pointer stands. XSync pushes the three requests to the server, and
        // the pump then lets the program receive them over its own connection.
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), p.x, p.y, 0);
        XTestFakeButtonEvent(m_x, button, True, 0);
        XTestFakeButtonEvent(m_x, button, False, 0);
        XSync(m_x, False);
        PumpFor(700);
    }
    // What the server shows of a top-level window.
    raster::OwnedSurface Shown(HWND top, const char* name = nullptr)
    {
        UpdateWindow(top);
        PumpFor(300);
        // The X server keeps no order between requests of different connections. The driver's
        // drawing therefore has to be synced before m_x asks for the image, or the picture could
        // miss the last paint.
        m_driver->Sync();
        RECT r{};
        GetWindowRect(top, &r);
        XImage* image = XGetImage(m_x, win32::NativeIdOfWindow(top), 0, 0, unsigned(r.right - r.left),
                                  unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
        raster::OwnedSurface shot(r.right - r.left, r.bottom - r.top);
        if (!image)
            return shot;
        // The mask drops whatever lies above the 24 colour bits, so callers can compare a pixel
        // with 0xFFFFFF for white and with 0 for black.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.Row(y)[x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        if (const char* dir = std::getenv("BROVISTA_SHOTS"); dir && name)
            display::SavePng(shot, std::string(dir) + "/" + name, display::PngAlpha::Opaque);
        return shot;
    }
    // The paint box's point in the top-level window's pixels.
    static POINT InWindow(TLayoutPrint& window, int x, int y)
    {
        // Goes from paint box to scroll box by adding the box's Left and Top, then to the screen,
        // then back by the corner of the window frame. The last step matches Shown, whose image
        // has its origin at that same corner.
        POINT p{x + window.PreviewArea->GetLeft(), y + window.PreviewArea->GetTop()};
        ClientToScreen(window.PreviewScrollBox->GetHandle(), &p);
        RECT frame{};
        GetWindowRect(window.GetHandle(), &frame);
        return POINT{p.x - frame.left, p.y - frame.top};
    }
    // The width of the white page on the screen, along the row through its middle.
    int PageWidthShown(TLayoutPrint& window)
    {
        const raster::OwnedSurface shot = Shown(window.GetHandle());
        const PrintLayout::PreviewPage& p = window.Layout().GetPreviewPage();
        RECT client{};
        GetClientRect(window.PreviewScrollBox->GetHandle(), &client);
        const int scrollX = window.PreviewScrollBox->GetHorzScrollBar()->GetPosition();
        const int scrollY = window.PreviewScrollBox->GetVertScrollBar()->GetPosition();
        // A zoomed page can be taller than the view, which puts its middle row out of sight. The
        // row is then capped at the middle of the visible part.
        const int midY = std::min<int>(p.top + p.height / 2, scrollY + client.bottom / 2);
        int white = 0;
        // Scans only the columns in view, so a page wider than the scroll box yields at most the
        // client width. Pixels that are not pure white, such as frame dots, are not counted, which
        // is why callers allow a few pixels of difference.
        for (int x = scrollX; x < scrollX + client.right; ++x)
        {
            const POINT at = InWindow(window, x, midY);
            if (at.x >= 0 && at.x < shot.width && at.y >= 0 && at.y < shot.height &&
                shot.Row(at.y)[at.x] == 0xFFFFFF)
                ++white;
        }
        return white;
    }

    display::X11* m_driver = nullptr;
    ::Display* m_x = nullptr;
    std::unique_ptr<LoaderSrv> m_loader;
    std::unique_ptr<JpegSkinLoader> m_skinLoader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
};

TEST_F(LayoutPrintX11, TheWindowItsZoomARightClickAndTheRasterAsShown)
{
    const std::string docs = testenv::MakeScratchDir("x11docs");
    testenv::ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", docs.c_str());
    // The CUPS client library reads this variable. Pointing it at a socket that does not exist
    // keeps the printers of the machine out of the result, and it has to be set before the window
    // is created.
    testenv::ScopedEnv cups("CUPS_SERVER", "/nonexistent/brovista/cups.sock");
    const std::string dir = testenv::MakeScratchDir("x11layout");
    ASSERT_TRUE(
        RunOk("convert-im6.q16 -size 900x600 gradient:navy-orange -density 150 -units PixelsPerInch " +
              Quote(dir + "harbour.jpg")));
    ASSERT_TRUE(RunOk("convert-im6.q16 -size 600x800 radial-gradient:gold-darkgreen -density 150 -units "
                      "PixelsPerInch " +
                      Quote(dir + "meadow.png")));
    // Two pictures open in the program.
    auto rose = std::make_unique<BV::Picture>(GPoint(560, 368));
    PixMapARGB32* px = rose->GetLayer(0)->GetPixels(false);
    for (int y = 0; y < 368; ++y)
        for (int x = 0; x < 560; ++x)
            *px->GetPixelPtr(x, y) =
                0xFF000000u | uint32_t(x * 255 / 560) << 16 | uint32_t(y * 255 / 368) << 8 | 0x60;
    rose->SetFileName(GFileName("/home/user/rose.jpg"));
    auto sea = std::make_unique<BV::Picture>(GPoint(300, 300));
    px = sea->GetLayer(0)->GetPixels(false);
    for (int y = 0; y < 300; ++y)
        std::fill_n(px->GetPixelPtr(0, y), 300, 0xFF2080C0u);
    sea->SetFileName(GFileName("/home/user/sea.png"));
    // The list expects these two besides the two files added later, four entries in all. The
    // pictures stay owned by rose and sea, which are declared before the window and so outlive it.
    g_browserHost.openPictures = [&] { return std::vector<BV::Picture*>{rose.get(), sea.get()}; };

    TLayoutPrint window(nullptr);
    window.SetBounds(10, 10, 980, 720);
    window.Show();
    PumpFor(800);
    window.AddFilesToList({GString((dir + "harbour.jpg").c_str()), GString((dir + "meadow.png").c_str())});
    PumpFor(800);
    TFileListView* list = window.ThumbView;
    ASSERT_EQ(list->GetItems()->GetCount(), 4);
    // The drop handler is called directly here, with the list as its source; each of the four
    // selected entries must become one item. The drag with the real pointer follows further down.
    for (int i = 0; i < 4; ++i)
        list->GetItems()->GetItem(i)->SetSelected(true);
    window.PreviewBoxDragDrop(window.PreviewArea, list, 30, 30);
    ASSERT_EQ(window.Layout().Items().size(), 4u);
    window.HeaderEdit->SetText("Our summer");
    PumpFor(500);
    const raster::OwnedSurface shot = Shown(window.GetHandle(), "print-layout-window.png");
    ASSERT_GT(shot.width, 0);
    // The other tabs, for a look.
    const char* const tabShots[3] = {"print-layout-text.png", "print-layout-settings.png",
                                     "print-layout-arrangement.png"};
    // The returned surfaces are dropped: these calls matter only for the PNG files, written when
    // BROVISTA_SHOTS is set. Tab 0 already has its picture, hence the index i - 1.
    for (int i = 1; i <= 3; ++i)
    {
        window.PageControl1->SetActivePageIndex(i);
        Shown(window.GetHandle(), tabShots[i - 1]);
    }
    window.PageControl1->SetActivePageIndex(0);

    // An entry dragged with the server's pointer from the list onto the page lands there.
    {
        // Two entries selected, the second one grabbed: both are arranged.
        for (int i = 0; i < 4; ++i)
            list->GetItems()->GetItem(i)->SetSelected(i < 2);
        const TRect cell = list->GetItems()->GetItem(1)->DisplayRect(drIcon);
        POINT from{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(list->GetHandle(), &from);
        const PrintLayout::PreviewPage& p = window.Layout().GetPreviewPage();
        POINT to{p.left + p.width / 2 + window.PreviewArea->GetLeft(),
                 p.top + p.height / 3 + window.PreviewArea->GetTop()};
        ClientToScreen(window.PreviewScrollBox->GetHandle(), &to);
        // The pointer rests on the entry before the button goes down, and each stage is pumped, so
        // the program sees hover, press and movement as separate events.
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), from.x, from.y, 0);
        XSync(m_x, False);
        PumpFor(100);
        XTestFakeButtonEvent(m_x, 1, True, 0);
        XSync(m_x, False);
        PumpFor(100);
        // Twelve small moves give the program a path to follow instead of one jump. Multiplying
        // before dividing keeps the rounding from adding up: over 100 pixels the first step is at
        // 8 and the twelfth exactly at 100.
        for (int i = 1; i <= 12; ++i)
        {
            XTestFakeMotionEvent(m_x, DefaultScreen(m_x), from.x + (to.x - from.x) * i / 12,
                                 from.y + (to.y - from.y) * i / 12, 0);
            XSync(m_x, False);
            PumpFor(50);
        }
        XTestFakeButtonEvent(m_x, 1, False, 0);
        XSync(m_x, False);
        PumpFor(500);
        EXPECT_EQ(window.Layout().Items().size(), 6u) << "the dragged entries are not on the page";
        // Takes the two dragged entries off again, from the back of the list, so that four items
        // remain. The last of them is then selected, because the right click further down needs a
        // selection to clear.
        while (window.Layout().Items().size() > 4)
            window.Layout().DeleteItem(window.Layout().Items().back().get());
        window.SelectItem(window.Layout().Items().back().get());
        PumpFor(200);
    }

    // Zoom: the page doubles twice, stays at 400, and halves down to 25.
    const int at100 = PageWidthShown(window);
    // White but for the margin frame's two dotted lines and the shadow inside the right edge.
    EXPECT_NEAR(at100, window.Layout().GetPreviewPage().width - 3, 1);
    // Measured anew at each zoom level, since a scroll bar that appears or goes away changes the
    // client width.
    const auto clientWidth = [&]
    {
        RECT client{};
        GetClientRect(window.PreviewScrollBox->GetHandle(), &client);
        return int(client.right);
    };
    // Starting from 100, the third click must leave the zoom at 400. Where the page outgrows the
    // view, only the client width can show white; the tolerance of 4 takes in the frame lines and
    // the shadow.
    for (int zoom : {200, 400, 400})
    {
        window.ZoomInButtonClick(nullptr);
        EXPECT_EQ(window.Preview().GetZoom(), zoom);
        const int shown = PageWidthShown(window);
        const int expected = std::min(window.Layout().GetPreviewPage().width, clientWidth());
        EXPECT_NEAR(shown, expected, 4) << zoom;
    }
    for (int zoom : {200, 100, 50, 25, 25})
    {
        window.ZoomOutButtonClick(nullptr);
        EXPECT_EQ(window.Preview().GetZoom(), zoom);
        const int expected = std::min(window.Layout().GetPreviewPage().width, clientWidth());
        EXPECT_NEAR(PageWidthShown(window), expected, 4) << zoom;
    }
    window.PageSizeButtonClick(nullptr);
    PumpFor(300);

    // A right click on the grey beside the page clears the selection and opens no menu.
    ASSERT_NE(window.Layout().GetSelected(), nullptr);
    // EnumWindows takes a plain function pointer, so the lambda cannot capture, and the set
    // travels through the LPARAM. Returning TRUE keeps the enumeration going.
    const std::set<HWND> before = []
    {
        std::set<HWND> s;
        EnumWindows(
            [](HWND h, LPARAM p)
            {
                reinterpret_cast<std::set<HWND>*>(p)->insert(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&s));
        return s;
    }();
    // Button 3 is the right button in X numbering, and the point lies 3 pixels inside the scroll
    // box's corner.
    ClickAt(window.PreviewScrollBox->GetHandle(), 3, 3, 3);
    EXPECT_EQ(window.Layout().GetSelected(), nullptr);
    int popups = 0;
    EnumWindows(
        [](HWND h, LPARAM p)
        {
            if (IsWindowVisible(h))
                ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&popups));
    EXPECT_LE(popups, int(before.size())) << "no menu came up";

    // A 1 mm raster on a preview of 0.2 pixels a millimetre: the step of 0.2 doubled five times,
    // the points 6.4 pixels apart, through the left margin.
    LayoutSettings& s = window.Layout().Settings();
    s.rasterWidth = s.rasterHeight = 1.0;
    s.rasterUnit = 0;
    s.rasterShow = true;
    // Pictures and header text could put black pixels on the row that is examined below, where
    // each black pixel counts as a raster point.
    window.Layout().DeleteAllItems();
    window.HeaderEdit->SetText("");
    const int pageMm = 210;
    // Integer division gives a page of 42 by 59 pixels with its corner at 40, 40. Across, 42
    // pixels for 210 mm is 0.2 pixels a millimetre, so the raster starts at 0.2 and goes 0.4, 0.8,
    // 1.6, 3.2, 6.4.
    window.Layout().SetPreviewPage({pageMm / 5, 297 / 5, 40, 40});
    double sx = 0, sy = 0;
    window.Preview().RasterSteps(sx, sy);
    // The page is 210 mm less the part of a pixel its width in printer pixels cuts off.
    EXPECT_NEAR(sx, 6.4, 0.001);
    // Settings and page were changed on the layout itself, so the repaint is requested here.
    window.PreviewArea->Invalidate();
    PumpFor(300);
    const raster::OwnedSurface raster = Shown(window.GetHandle());
    const double f = window.Layout().PreviewFactor();
    // MmToPixels answers in printer pixels; dividing by the preview factor turns the margin into
    // preview pixels.
    const double ml = window.Layout().MmToPixels(s.borderLeft, false) / f;
    const double mt = window.Layout().MmToPixels(s.borderTop, true) / f;
    // Steps back from the margin by whole raster steps to the first column on the page. A margin
    // of 10.5 pixels would hold one step of 6.4, leaving 4.1 and a first column at 44.1.
    const double x0 = 40 + ml - 6.4 * std::trunc(ml / 6.4);
    // The same for the rows, then two steps further down. The result has to be exactly a row that
    // carries points, since a neighbouring one would show none.
    const int row = int(40 + mt - sy * std::trunc(mt / sy) + sy * 2);
    // Between the margin frame's left line, which the first column meets, and the shadow inside
    // the page's right edge.
    const int firstInside = int(x0) + 1;
    // The page covers columns 40 to 81, so this is 80, the last one before the shadow.
    const int lastInside = 40 + pageMm / 5 - 2;
    std::vector<int> black;
    for (int x = firstInside; x <= lastInside; ++x)
    {
        const POINT at = InWindow(window, x, row);
        if (raster.Row(at.y)[at.x] == 0)
            black.push_back(x);
    }
    std::vector<int> expected;
    // The position is summed unrounded and cut to a whole pixel only for the comparison, so the
    // gaps alternate. From 44.1 the columns are 50, 56, 63, 69 and 76; rounding the step itself
    // would drift away from the drawn points.
    for (double x = x0; int(x) <= lastInside; x += sx)
        if (int(x) >= firstInside)
            expected.push_back(int(x));
    // Without this, two empty lists would compare equal and a raster that was never drawn would
    // pass.
    EXPECT_GE(expected.size(), 5u);
    EXPECT_EQ(black, expected);
    window.Hide();
    PumpFor(100);
}

} // namespace

// The open dialog: the information lines and the preview of the file under the cursor, the names it
// returns, the Browser button, and on the headless display with scripted input its child template
// showing a JPEG's preview, and under Xvfb as the X server shows it. The preview of a large JPEG is
// timed.
#include "OpenDialogEx.h"
#include "FormatTestSupport.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "Headless.h"
#include "OpenFileDlgFilter.h"
#include "OracleTools.h"
#include "Picture.h"
#include "Png.h"
#include "ServiceTestSupport.h"
#include "controls/listview.h"
#include "scripted.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using service_test::LoaderTest;

namespace
{

// A picture of one colour, B, G, R.
std::vector<unsigned char> Solid(uint32_t w, uint32_t h, unsigned char b, unsigned char g, unsigned char r)
{
    // Filling with 255 sets the alpha bytes as well; the loop then writes only the three colour
    // bytes of each pixel.
    std::vector<unsigned char> px(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
    }
    return px;
}

void WriteJpeg(const std::string& path, uint32_t w, uint32_t h, uint32_t dpi = 72)
{
    // Blue 0x20, green 0x30 and red 0xE0 are the values the preview tests look for later, with a
    // margin because JPEG is lossy.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(w, h, Solid(w, h, 0x20, 0x30, 0xE0))};
    // A fatal assertion in a helper leaves only the helper. The calling test goes on and fails
    // later for want of the file.
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatJPG, layers, nullptr, dpi, dpi), 0);
}

long long SizeOf(const std::string& path)
{
    return static_cast<long long>(testenv::ReadFile(path).size());
}

uint32_t PixelOf(const raster::Surface& s, int x, int y)
{
    // Pixels are returned without their top byte, so 0xFF000000 cannot be mistaken for one. An
    // empty surface or a point outside it thus fails any comparison with a real colour.
    if (s.IsEmpty() || x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0xFF000000u;
    return s.Row(y)[x] & 0x00FFFFFFu;
}

void PumpAll()
{
    // Handles what is queued and returns once the queue is empty, without waiting. Messages posted
    // by a handler along the way are picked up too.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Runs each test in a scratch folder of its own, which is also the current folder, and drives the
// modal dialog by a script. The script runs while Execute is under way, collects what it sees in
// the test's local variables and posts the command that closes the dialog; the test checks the
// values afterwards.
class OpenDialogTest : public LoaderTest
{
  protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        display::UseHeadless();
        char cwd[4096] = "";
        // The old folder is kept so that TearDown can return to it, with the root as a fallback if
        // it cannot be read.
        m_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        m_pics = testenv::MakeScratchDir("opendlg");
        ASSERT_EQ(chdir(m_pics.c_str()), 0); // the dialog opens in the current folder
    }
    void TearDown() override
    {
        // The scripts hold references to local variables of their test, which are gone by now, so
        // none may stay installed.
        win32::SetScriptedAnswers(nullptr);
        if (chdir(m_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << m_cwd;
        LoaderTest::TearDown();
    }
    // Runs the given function when a modal dialog starts. No answer is returned, so the dialog
    // carries on with its own message loop, and the script must post a command such as IDOK to end
    // it. Message boxes and other kinds pass by without running the script.
    void Script(std::function<void(HWND)> start)
    {
        // The function is captured by value because the parameter is gone long before the dialog
        // calls it.
        win32::SetScriptedAnswers(
            [start](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                if (kind != win32::ModalKind::Dialog)
                    return std::nullopt;
                start(h);
                return std::nullopt;
            });
    }
    static HWND Child(HWND dlg)
    {
        // The child template is recognised by its preview control, as GetDlgItem looks only at
        // direct children. Returns null if no child has one.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgItem(c, OpenDialogEx::IdPreview))
                return c;
        return nullptr;
    }
    static std::string Text(HWND hook, int id)
    {
        // Starts out empty, so a control that does not exist gives an empty string.
        char text[512] = "";
        GetDlgItemTextA(hook, id, text, sizeof text);
        return text;
    }
    // Selects the only row of the list, as a click would, and lets the dialog hear of it.
    static void SelectFirstRow(HWND dlg)
    {
        LVITEMA item{};
        // The mask names the bits to change and state gives their new values; both are needed for
        // the row to become selected and focused.
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendDlgItemMessageA(dlg, lst1, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        // Lets messages posted as a result of the selection arrive before the caller reads the
        // lines or the preview.
        PumpAll();
    }

    std::string m_cwd;
    std::string m_pics;
};

} // namespace

TEST_F(OpenDialogTest, InformationLinesAndPreviewOfAFile)
{
    const std::string jpeg = m_pics + "beach.jpg";
    WriteJpeg(jpeg, 640, 480);
    const std::string pbm = m_pics + "mono.pbm";
    // The nine bytes are three for the type line, four for the size line and one for each of the
    // two rows of eight one-bit pixels. The same 9 turns up in the resolution line below.
    testenv::WriteFile(pbm, std::string("P4\n8 2\n\xF0\x0F", 9));
    const std::string junk = m_pics + "junk.jpg";
    testenv::WriteFile(junk, "not a picture at all");

    OpenDialogEx dialog(*srv, false, true);
    ASSERT_TRUE(dialog.ReadPreview(GFileName(jpeg.c_str())));
    EXPECT_EQ(std::string(dialog.GetSizeLine().GetData()), "Width: 640  Height: 480 pixels");
    EXPECT_EQ(std::string(dialog.GetDepthLine().GetData()), "16,7 Million Colors (24bit)");
    EXPECT_EQ(std::string(dialog.GetResolutionLine().GetData()),
              "72.00, 72.00 dpi;  " + std::to_string(SizeOf(jpeg)) + " bytes");
    // Fitted into the box, keeping its proportions; the colour is the picture's (identity gamma).
    EXPECT_EQ(dialog.GetThumbnail().previewWidth, 170);
    EXPECT_NEAR(dialog.GetThumbnail().previewHeight, 128, 1);
    // A point near the middle of the 170 x 128 preview. The shifts below take red, green and blue
    // out of a 0xRRGGBB value, and the margin of 6 allows for JPEG loss.
    const uint32_t centre = dialog.PreviewPixel(85, 60);
    EXPECT_NEAR(int((centre >> 16) & 0xFF), 0xE0, 6);
    EXPECT_NEAR(int((centre >> 8) & 0xFF), 0x30, 6);
    EXPECT_NEAR(int(centre & 0xFF), 0x20, 6);

    ASSERT_TRUE(dialog.ReadPreview(GFileName(pbm.c_str())));
    EXPECT_EQ(std::string(dialog.GetSizeLine().GetData()), "Width: 8  Height: 2 pixels");
    EXPECT_EQ(std::string(dialog.GetDepthLine().GetData()), "2 Colors (1bit)");
    EXPECT_EQ(std::string(dialog.GetResolutionLine().GetData()), "dpi unknown;  9 bytes");

    // The same dialog object still holds the data of the file before. A failed read must wipe it,
    // or the user would see the lines of another file.
    EXPECT_FALSE(dialog.ReadPreview(GFileName(junk.c_str())));
    EXPECT_EQ(std::string(dialog.GetSizeLine().GetData()), "not available");
    EXPECT_TRUE(dialog.GetDepthLine().IsEmpty());
    EXPECT_TRUE(dialog.GetResolutionLine().IsEmpty());
    EXPECT_EQ(dialog.GetThumbnail().previewWidth, 0);
    EXPECT_FALSE(dialog.ReadPreview(GFileName((m_pics + "missing.jpg").c_str())));
}

TEST_F(OpenDialogTest, SelectingAJpegShowsItsPreviewAndOpeningReturnsItsPath)
{
    const std::string jpeg = m_pics + "beach.jpg";
    WriteJpeg(jpeg, 300, 200);
    const OpenFileDlgFilter filter(*srv, true);
    OpenDialogEx dialog(*srv, false, true);
    dialog.SetFilter(filter.GetFilterText());
    dialog.SetFilterIndex(2);
    std::string sizeLine, depthLine, title;
    uint32_t previewCentre = 0, areaCorner = 0;
    RECT previewRect{}, browserRect{}, checkRect{};
    // Values are only gathered in here and mostly checked after Execute has returned.
    Script(
        [&](HWND dlg)
        {
            HWND hook = Child(dlg);
            ASSERT_NE(hook, nullptr);
            char caption[64] = "";
            GetWindowTextA(dlg, caption, sizeof caption);
            title = caption;
            SelectFirstRow(dlg);
            sizeLine = Text(hook, OpenDialogEx::IdSizeLine);
            depthLine = Text(hook, OpenDialogEx::IdDepthLine);
            HWND preview = GetDlgItem(hook, OpenDialogEx::IdPreview);
            GetWindowRect(preview, &previewRect);
            GetWindowRect(GetDlgItem(hook, OpenDialogEx::IdBrowser), &browserRect);
            GetWindowRect(GetDlgItem(hook, OpenDialogEx::IdShowPreview), &checkRect);
            // Paints at once. Otherwise the pixels read next could still be those from before the
            // selection.
            UpdateWindow(dlg);
            const raster::OwnedSurface px = win32::ReadWindowPixels(preview);
            // The area is 174 wide and high, so 87, 87 is its middle. The picture is fitted to 170
            // x 113 and centred, which leaves about 30 white rows above it, and 3, 3 lies in them.
            previewCentre = PixelOf(px, 87, 87);
            areaCorner = PixelOf(px, 3, 3);
            const char* keep = std::getenv("BROVISTA_SHOTS");
            // Without the variable, or with an empty one, the screenshot goes to the scratch
            // folder.
            const std::string folder = keep && *keep ? std::string(keep) + "/" : m_pics;
            EXPECT_TRUE(win32::SaveWindowPng(dlg, folder + "open-dialog-preview.png"));
            // Posted and not sent, so the dialog closes from its own message loop after this
            // script has returned.
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        });
    // Starts as true so that the false expected below must have been written by Execute.
    bool browser = true;
    ASSERT_TRUE(dialog.Execute(browser));
    EXPECT_FALSE(browser);
    EXPECT_EQ(title, "Open...");
    EXPECT_EQ(sizeLine, "Width: 300  Height: 200 pixels");
    EXPECT_EQ(depthLine, "16,7 Million Colors (24bit)");
    EXPECT_EQ(previewRect.right - previewRect.left, 174);
    EXPECT_EQ(previewRect.bottom - previewRect.top, 174);
    // Centred in the area: the picture's red in the middle, white around a wide picture.
    EXPECT_NEAR(int((previewCentre >> 16) & 0xFF), 0xE0, 8);
    EXPECT_NEAR(int(previewCentre & 0xFF), 0x20, 8);
    EXPECT_EQ(areaCorner, 0xFFFFFFu);
    // The Browser button under the check box.
    EXPECT_EQ(browserRect.left, checkRect.left);
    EXPECT_EQ(browserRect.top, checkRect.bottom + 8);
    ASSERT_EQ(dialog.GetFileNames().size(), 1u);
    // The name comes back with its full path, and the folder checked next includes the closing
    // slash.
    EXPECT_EQ(std::string(dialog.GetFileNames()[0].GetData()), jpeg);
    EXPECT_EQ(std::string(dialog.GetFolder().GetData()), m_pics);
    // The name chosen opens as the picture shown.
    BV::Picture* opened = nullptr;
    ASSERT_EQ(srv->Load(dialog.GetFileNames()[0], opened, 0, false, false, nullptr), 0);
    std::unique_ptr<BV::Picture> picture(opened);
    EXPECT_EQ(picture->GetSize(), GPoint(300, 200));
}

TEST_F(OpenDialogTest, SeveralFilesGiveFullNamesAndBrowserLeavesWithTheFolder)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpeg(m_pics + name, 16, 16);
    // What is typed into the name field, and the names expected back without their folder.
    struct Case
    {
        const char* typed;
        std::vector<std::string> names;
    };
    for (const Case& c :
         {Case{"\"a.jpg\" \"b.jpg\" \"c.jpg\"", {"a.jpg", "b.jpg", "c.jpg"}}, Case{"b.jpg", {"b.jpg"}}})
    {
        SCOPED_TRACE(c.typed);
        // The second argument allows several files. A single name without quotes must work in this
        // mode too.
        OpenDialogEx dialog(*srv, true, true);
        Script(
            [&](HWND dlg)
            {
                SetDlgItemTextA(dlg, edt1, c.typed);
                PostMessageA(dlg, WM_COMMAND, IDOK, 0);
            });
        bool browser = true;
        ASSERT_TRUE(dialog.Execute(browser));
        const std::vector<GFileName> names = dialog.GetFileNames();
        ASSERT_EQ(names.size(), c.names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(std::string(names[i].GetData()), m_pics + c.names[i]);
        EXPECT_EQ(std::string(dialog.GetFolder().GetData()), m_pics);
    }

    // Browser: the dialog closes with nothing chosen and tells the folder shown.
    OpenDialogEx dialog(*srv, false, true);
    // The button belongs to the child template, so its click is posted there and not to the dialog
    // itself. The low word is the control and the high word the notification.
    Script([&](HWND dlg)
           { PostMessageA(Child(dlg), WM_COMMAND, MAKEWPARAM(OpenDialogEx::IdBrowser, BN_CLICKED), 0); });
    bool browser = false;
    // Leaving by the Browser button counts as not opening anything: the result is false and only
    // the flag tells it from Cancel.
    EXPECT_FALSE(dialog.Execute(browser));
    EXPECT_TRUE(browser);
    // Unlike GetFolder, this folder comes without a closing slash, so one is added for the
    // comparison.
    EXPECT_EQ(std::string(dialog.GetBrowserFolder().GetData()) + "/", m_pics);
    EXPECT_TRUE(dialog.GetFileNames().empty());
    EXPECT_TRUE(dialog.GetFolder().IsEmpty());

    // Without the button it is hidden; Cancel leaves nothing pressed.
    OpenDialogEx plain(*srv, false, false);
    bool visible = true;
    Script(
        [&](HWND dlg)
        {
            // Asked while the dialog is open, since afterwards the window no longer exists. The
            // variable starts as true, so false must come from here.
            visible = IsWindowVisible(GetDlgItem(Child(dlg), OpenDialogEx::IdBrowser));
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        });
    // Set to true beforehand so that Cancel has to reset it.
    browser = true;
    EXPECT_FALSE(plain.Execute(browser));
    EXPECT_FALSE(browser);
    EXPECT_FALSE(visible);
}

TEST_F(OpenDialogTest, WithPreviewOffTheLinesUpdateButTheAreaStaysWhite)
{
    WriteJpeg(m_pics + "beach.jpg", 300, 200);
    OpenDialogEx dialog(*srv, false, true);
    std::string sizeLine;
    uint32_t centre = 0;
    Script(
        [&](HWND dlg)
        {
            HWND hook = Child(dlg);
            HWND check = GetDlgItem(hook, OpenDialogEx::IdShowPreview);
            // The click turns off the preview, which is on at the start, before any file is
            // selected.
            SendMessageA(check, BM_CLICK, 0, 0);
            PumpAll();
            SelectFirstRow(dlg);
            sizeLine = Text(hook, OpenDialogEx::IdSizeLine);
            UpdateWindow(dlg);
            // The same point that shows the picture's red when the preview is on. Here it must be
            // plain white although the size line has been filled in.
            centre = PixelOf(win32::ReadWindowPixels(GetDlgItem(hook, OpenDialogEx::IdPreview)), 87, 87);
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        });
    bool browser = false;
    EXPECT_FALSE(dialog.Execute(browser));
    EXPECT_FALSE(dialog.GetPreviewOn());
    EXPECT_EQ(sizeLine, "Width: 300  Height: 200 pixels");
    EXPECT_EQ(centre, 0xFFFFFFu);
}

TEST_F(OpenDialogTest, PreviewOfALargeJpegIsQuick)
{
    const std::string jpeg = m_pics + "large.jpg";
    WriteJpeg(jpeg, 6000, 4000);
    OpenDialogEx dialog(*srv, false, true);
    // The shortest of three runs is kept, as it is the one least disturbed by other load on the
    // machine. The start value is larger than any real time.
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(dialog.ReadPreview(GFileName(jpeg.c_str())));
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    EXPECT_EQ(dialog.GetThumbnail().previewWidth, 170);
    // 170 * 4000 / 6000 is 113.3.
    EXPECT_NEAR(dialog.GetThumbnail().previewHeight, 113, 1);
    std::printf("open dialog preview of a 6000x4000 JPEG: %.1f ms (best of 3)\n", best);
    // The time is printed and recorded in the test report but not compared with a limit, so a slow
    // machine does not fail the test.
    RecordProperty("preview_ms", std::to_string(best));
}

// Under Xvfb, with our X11 driver: the dialog with its child template and a JPEG's preview, as the X
// server shows it (the picture goes to the folder BROVISTA_SHOTS names).
TEST_F(OpenDialogTest, TheServerShowsTheDialogWithItsPreview)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    // Without a running server the comparison has nothing to look at, so this is reported as an
    // unavailable tool.
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);
    WriteJpeg(m_pics + "harbour.jpg", 320, 240);
    WriteJpeg(m_pics + "market.jpg", 200, 300);
    const OpenFileDlgFilter filter(*srv, true);
    OpenDialogEx dialog(*srv, false, true);
    dialog.SetFilter(filter.GetFilterText());
    dialog.SetFilterIndex(2);
    // Stays -1 if the script never gets an image from the server, so the check for 0 below fails
    // then as well.
    int differ = -1;
    Script(
        [&](HWND dlg)
        {
            SelectFirstRow(dlg);
            UpdateWindow(dlg);
            // The drawing has to reach the server before its window is read back, or the image
            // could show an earlier state.
            xvfb.Driver()->Sync();
            // What the program believes it has drawn; the image fetched next is what the server
            // holds for the same window.
            raster::OwnedSurface drawn = win32::ReadWindowPixels(dlg);
            XImage* image =
                XGetImage(x, win32::NativeIdOfWindow(dlg), 0, 0, static_cast<unsigned>(drawn.width),
                          static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
            if (image)
            {
                raster::OwnedSurface shown(drawn.width, drawn.height);
                differ = 0;
                for (int y = 0; y < drawn.height; ++y)
                    for (int x0 = 0; x0 < drawn.width; ++x0)
                    {
                        // The top byte is masked off on both sides, as it carries no colour and
                        // may differ. The copy kept for the screenshot gets a full alpha instead.
                        const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                        shown.Row(y)[x0] = 0xFF000000u | p;
                        // The comparison adds 1 for each pixel that differs, so even a single one
                        // fails the test.
                        differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
                    }
                XDestroyImage(image);
                if (const char* dir = std::getenv("BROVISTA_SHOTS"))
                {
                    EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/open-dialog-x11.png"));
                }
            }
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        });
    bool browser = true;
    ASSERT_TRUE(dialog.Execute(browser));
    EXPECT_EQ(differ, 0);
    ASSERT_EQ(dialog.GetFileNames().size(), 1u);
}

// The screen capture on the headless display: its settings read and written, the hot keys of the
// 36 indices, arming by hot key (once, looped, refused because another program holds it) and by
// delay, the three sources beside what the screen shows, the pointer drawn in at its hot spot, a
// screen that cannot be read, and where captures go.
#include "CaptureTestSupport.h"

#include "screenwindow.h"

#include <sys/stat.h>

namespace
{

using capturetest::ImportFixture;
using capturetest::PicturePixel;

// Windows numbers the function keys upwards, F1 as 0x70 to F12 as 0x7B, so F9 is 0x70 + 8.
constexpr UINT kVkF9 = 0x78;

// Adds to the import fixture what a comparison of pixels needs: windows of a known colour, a Ctrl
// + F9 press, and a check of a delivered picture against the display's own composition of the same
// rectangle. The tests make the CaptureClass themselves, so they can prepare the settings or the
// display before its constructor runs.
class CaptureClassTest : public ImportFixture
{
  protected:
    // Clears what a test may have set on the display before the base class ends. The base comes
    // last because it pumps the message queue once more, which also takes out what the destroyed
    // windows left there.
    void TearDown() override
    {
        m_display->SetForeignForeground({});
        m_display->SetForeignWindows({});
        m_display->SetPointerImage({});
        m_display->SetScreenReadable(true);
        win32::screenwindow::Reset();
        for (HWND w : m_solids)
            DestroyWindow(w);
        ImportFixture::TearDown();
    }

    // A window of one colour at a place of the screen, painted.
    HWND Solid(int x, int y, int w, int h, COLORREF colour, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        // A class name can be registered once per process, and a second RegisterClassA would fail.
        // The static keeps the first result for the later calls and the later tests.
        static const bool registered = []
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
            {
                // The erase message carries the device context in wParam. The colour comes from
                // the window's user data, so one window class serves every colour; returning 1
                // says the background is done and no default brush is needed.
                if (msg == WM_ERASEBKGND)
                {
                    RECT all;
                    GetClientRect(hwnd, &all);
                    HBRUSH brush =
                        CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
                    FillRect(reinterpret_cast<HDC>(wParam), &all, brush);
                    DeleteObject(brush);
                    return 1;
                }
                return DefWindowProcA(hwnd, msg, wParam, lParam);
            };
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "CaptureTestSolid";
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        // The window is created hidden even if the style asks for WS_VISIBLE. Shown at once, it
        // could be erased before its colour is stored, and user data that is still 0 would paint
        // it black.
        HWND hwnd = CreateWindowExA(0, "CaptureTestSolid", "solid", style & ~WS_VISIBLE, x, y, w, h, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        ShowWindow(hwnd, SW_SHOW);
        // Painted right away and the queue emptied, so that a test can read the screen as soon as
        // this returns.
        UpdateWindow(hwnd);
        Pump();
        m_solids.push_back(hwnd);
        return hwnd;
    }
    // The windows made by Solid, which TearDown destroys.
    std::vector<HWND> m_solids;

    // The settings as the capture holds them now. A test changes a few fields and hands the whole
    // back through SetParams, so the rest keeps its values; capture must exist.
    CaptureParams Params()
    {
        CaptureParams p;
        capture->GetParams(p);
        return p;
    }

    // Ctrl goes down before F9 and up after it, so the modifier is held when F9 arrives. The press
    // only queues WM_HOTKEY; Pump brings it to MainProc, which calls OnHotkey, so a capture has
    // been delivered when this returns.
    void PressCtrlF9()
    {
        m_display->InjectKey(VK_CONTROL, true);
        m_display->InjectKey(kVkF9, true);
        m_display->InjectKey(kVkF9, false);
        m_display->InjectKey(VK_CONTROL, false);
        Pump();
    }

    // The screen's pixels of the rectangle beside the picture's.
    void ExpectScreen(const BV::Picture& picture, const display::Rect& r)
    {
        // The sizes must agree before the loop, which reads the picture at every position of the
        // rectangle. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(picture.GetWidth(), r.Width());
        ASSERT_EQ(picture.GetHeight(), r.Height());
        const raster::OwnedSurface screen = m_display->ComposeScreen(r);
        // Differences are counted instead of expected one by one: a wrong full screen gives one
        // failure with a number, not up to 1920 x 1080 = 2073600 of them. The top byte is masked
        // on both sides, so only the colours are compared.
        long differing = 0;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                differing += PicturePixel(picture, x, y) != (screen.Row(y)[x] & 0xFFFFFFu);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(*picture.GetLayer(0)->GetPixels(false)->GetPixelPtr(0, 0) >> 24, 255u) << "opaque";
    }
};

} // namespace

// Follows the settings through three lives of the object: without stored settings, with prepared
// ones, and written back. The first capture is gone before the ini is filled, so nothing it stores
// at its end can replace the prepared values.
TEST_F(CaptureClassTest, ANewCaptureStartsWithItsDefaultsAndTheStoredFormatAndFolders)
{
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    EXPECT_EQ(p.source, CaptureParams::SourceScreen);
    EXPECT_TRUE(p.hotkeyMode);
    EXPECT_FALSE(p.saveAsFile);
    EXPECT_TRUE(p.includeCursor);
    // Index 3 is 0 * 12 + 3: no modifier, and three keys down from F12.
    EXPECT_EQ(p.hotkeyIndex, 3) << "F9";
    EXPECT_EQ(p.repeat, 0);
    EXPECT_EQ(p.delay, 10);
    EXPECT_EQ(p.format, 5) << "JPEG without settings";
    EXPECT_TRUE(p.destinationFolders.empty());
    capture.reset();

    // Stored: a format, folders of which one is gone since, a gap that ends the list.
    const std::string there = testenv::MakeScratchDir("shots-a");
    const std::string also = testenv::MakeScratchDir("shots-b");
    {
        // The scope ends this ini object before the next capture reads the settings.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ini->WriteInt("Capture", "Format", 2);
        ini->WriteString("Capture", "DestDir0", there.c_str());
        ini->WriteString("Capture", "DestDir1", "/no/such/folder/");
        ini->WriteString("Capture", "DestDir2", also.c_str());
        ini->WriteString("Capture", "DestDir4", there.c_str());
        ini->WriteString("Capture", "DestDir11", "kept");
    }
    capture = std::make_unique<CaptureClass>();
    p = Params();
    EXPECT_EQ(p.format, 2);
    // DestDir1 is left out because its folder does not exist, but the search goes on to DestDir2.
    // DestDir3 is missing and ends it, so DestDir4 is not read although its folder is there: two
    // folders remain.
    ASSERT_EQ(p.destinationFolders.size(), 2u);
    EXPECT_EQ(std::string(p.destinationFolders[0].GetData()), there);
    EXPECT_EQ(std::string(p.destinationFolders[1].GetData()), also);

    // Written back at the end: the format and at most ten folders; keys beyond stay as they are.
    p.format = 3;
    p.destinationFolders.clear();
    // Twelve folders, 0/ to 11/, so that without the limit of ten the last two would land in
    // DestDir10 and DestDir11. They do not exist on disk; writing them back does not depend on
    // that.
    for (int i = 0; i < 12; ++i)
        p.destinationFolders.push_back(GFileName((there + std::to_string(i) + "/").c_str()));
    p.hotkeyMode = false; // arming by timer needs no key
    capture->SetParams(p);
    capture.reset();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    EXPECT_EQ(ini->ReadInt("Capture", "Format", 0), 3);
    EXPECT_EQ(std::string(ini->ReadString("Capture", "DestDir0", "").GetData()), there + "0/");
    EXPECT_EQ(std::string(ini->ReadString("Capture", "DestDir9", "").GetData()), there + "9/");
    // The default "none" shows that DestDir10 was not written. DestDir11 still holds the text
    // stored above, so the keys past the limit are neither used nor cleared.
    EXPECT_EQ(std::string(ini->ReadString("Capture", "DestDir10", "none").GetData()), "none");
    EXPECT_EQ(std::string(ini->ReadString("Capture", "DestDir11", "").GetData()), "kept");
}

// The index divided by 12 chooses the modifier (none, Alt, Ctrl) and the remainder counts down
// from F12. Index 27 is 2 * 12 + 3: Ctrl and 0x7B - 3 = 0x78, F9. Index 35 is 2 * 12 + 11: Ctrl
// and 0x70, F1, the last of the 36.
TEST_F(CaptureClassTest, HotkeyIndicesAreModifierTimesTwelvePlusFunctionKeysFromF12Down)
{
    struct Case
    {
        int index;
        UINT modifiers, key;
    } cases[] = {
        {0, 0, 0x7B},           {3, 0, kVkF9}, {11, 0, 0x70}, {12, MOD_ALT, 0x7B}, {27, MOD_CONTROL, kVkF9},
        {35, MOD_CONTROL, 0x70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CaptureClass::HotkeyModifiers(c.index), c.modifiers);
        EXPECT_EQ(CaptureClass::HotkeyKey(c.index), c.key);
    }
}

// With repeat at 0 the key is grabbed by SetParams and released after the first capture, so the
// second press finds nobody waiting for it.
TEST_F(CaptureClassTest, APlainHotkeyCapturesOnceAndIsGivenBack)
{
    // Covers x 300 to 419 and y 200 to 289, so the pixel at 350, 250 checked below lies inside it.
    Solid(300, 200, 120, 90, RGB(10, 200, 30));
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.hotkeyIndex = 27; // Ctrl + F9
    p.includeCursor = false;
    ASSERT_TRUE(capture->SetParams(p));
    EXPECT_TRUE(m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl));
    EXPECT_FALSE(capture->IsRunning()) << "no delay in hot-key mode";

    PressCtrlF9();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].restore) << "opened, the program comes back";
    ExpectScreen(*delivered[0].picture, display::Rect{0, 0, 1920, 1080});
    // RGB(10, 200, 30) is 0x0A, 0xC8, 0x1E. A COLORREF holds red in its lowest byte, the picture's
    // pixel holds it in the highest of the three, hence 0x0AC81E.
    EXPECT_EQ(PicturePixel(*delivered[0].picture, 350, 250), 0x0AC81Eu);
    EXPECT_FALSE(m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl)) << "released after the capture";
    PressCtrlF9();
    EXPECT_EQ(delivered.size(), 1u) << "once";
}

// With repeat set the grab outlives each capture: three presses give three pictures, and only
// EndCaptureMode gives the key back.
TEST_F(CaptureClassTest, ALoopedHotkeyCapturesAtEveryPressUntilTheModeEnds)
{
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.hotkeyIndex = 27;
    p.repeat = 1;
    ASSERT_TRUE(capture->SetParams(p));
    for (int i = 0; i < 3; ++i)
        PressCtrlF9();
    ASSERT_EQ(delivered.size(), 3u);
    for (const capturetest::Delivered& d : delivered)
        EXPECT_FALSE(d.restore) << "looped captures leave the program as it is";
    EXPECT_TRUE(m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl));
    capture->EndCaptureMode();
    EXPECT_FALSE(m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl));
    PressCtrlF9();
    EXPECT_EQ(delivered.size(), 3u);
}

TEST_F(CaptureClassTest, AHotkeyAnotherProgramHoldsIsRefused)
{
    // The key is taken before the capture is armed, so the grab in SetParams fails and its result
    // says so. The press then belongs to the other program and must deliver nothing.
    m_display->SetForeignHotKey(kVkF9, display::kHotKeyControl, true);
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.hotkeyIndex = 27;
    EXPECT_FALSE(capture->SetParams(p));
    PressCtrlF9();
    EXPECT_TRUE(delivered.empty());
    // Another key is free.
    p.hotkeyIndex = 3;
    EXPECT_TRUE(capture->SetParams(p));
    capture->EndCaptureMode();
    // TearDown does not take back a foreign hot key, so the test does it here.
    m_display->SetForeignHotKey(kVkF9, display::kHotKeyControl, false);
}

TEST_F(CaptureClassTest, TheDelayCapturesOnceWhenItRunsOut)
{
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.hotkeyMode = false;
    p.delay = 3;
    p.repeat = 1; // kept while disabled: the delay still fires once
    ASSERT_TRUE(capture->SetParams(p));
    // The delay is given in seconds and kept as milliseconds: 3 becomes 3000.
    EXPECT_EQ(capture->GetInterval(), 3000);
    // The two steps enclose the moment: 2990 ms is just short of 3000, and 20 more make 3010.
    Tick(2990);
    EXPECT_TRUE(delivered.empty());
    Tick(20);
    ASSERT_EQ(delivered.size(), 1u);
    // A repeating timer of 3000 ms would fire three more times in these 10 seconds.
    Tick(10000);
    EXPECT_EQ(delivered.size(), 1u) << "once";
    EXPECT_FALSE(capture->IsRunning());
}

TEST_F(CaptureClassTest, TheActiveWindowAndItsClientAreaAsTheScreenShowsThem)
{
    // A grey window over the whole 1920 x 1080 screen gives the yellow one a known surrounding. It
    // is made first, so that the other window lies above it.
    Solid(0, 0, 1920, 1080, RGB(40, 40, 40));
    HWND window = Solid(200, 150, 360, 260, RGB(250, 250, 0), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetForegroundWindow(window);
    Pump();
    ASSERT_EQ(GetForegroundWindow(), window);
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.includeCursor = false;

    p.source = CaptureParams::SourceWindow;
    capture->SetParams(p);
    // OnHotkey is called directly, without a key press: this test is about the rectangle that is
    // captured, not about the arming.
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 1u);
    // The window starts at 200, 150 and is 360 x 260, so its right edge is 560 and its bottom 410,
    // caption and borders included.
    ExpectScreen(*delivered[0].picture, display::Rect{200, 150, 560, 410});

    p.source = CaptureParams::SourceClient;
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 2u);
    RECT client{};
    // A client rectangle starts at 0, 0 in its own coordinates. ClientToScreen gives the offset
    // that turns its width and height into screen edges.
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    ASSERT_GT(origin.y, 150) << "below the caption";
    ExpectScreen(*delivered[1].picture,
                 display::Rect{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
    EXPECT_EQ(PicturePixel(*delivered[1].picture, 5, 5), 0xFAFA00u);

    // Another program's window has the keyboard now: its frame, as the display tells it.
    SetActiveWindow(nullptr);
    // With our own window deactivated first, the foreground is the other program's. It is given by
    // its frame and its client area, 4 pixels in at the sides and the bottom and 24 at the top;
    // the two sources below must pick the one and the other.
    m_display->SetForeignForeground({77001, {600, 500, 900, 700}, {604, 524, 896, 696}, 0});
    p.source = CaptureParams::SourceWindow;
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 3u);
    ExpectScreen(*delivered[2].picture, display::Rect{600, 500, 900, 700});
    p.source = CaptureParams::SourceClient;
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 4u);
    ExpectScreen(*delivered[3].picture, display::Rect{604, 524, 896, 696});

    // No window has the keyboard: nothing.
    m_display->SetForeignForeground({});
    // The source is still the client area, and without a foreground window there is no rectangle
    // to take. The count stays at 4; the whole screen is not captured in its place.
    capture->OnHotkey();
    EXPECT_EQ(delivered.size(), 4u);
}

TEST_F(CaptureClassTest, ThePointerAnotherProgramShowsIsDrawnAtItsHotSpot)
{
    // The other program's window lies where none of ours is; the screen shows black there.
    m_display->SetForeignWindows({{77002, {400, 300, 800, 600}, {400, 300, 800, 600}, 0}});
    display::Driver::PointerImage pointer;
    pointer.width = 6;
    pointer.height = 4;
    pointer.hotX = 2;
    pointer.hotY = 1;
    pointer.pixels.assign(24, 0xFF00FF00u); // opaque green
    pointer.pixels[23] = 0;                 // its bottom right corner clear
    m_display->SetPointerImage(pointer);
    // The hot spot, not the corner, sits at the cursor: the image starts at 500 - 2 = 498 and 400
    // - 1 = 399 and covers x 498 to 503, y 399 to 402. The main window ends above row 390, so what
    // lies around the pointer is black.
    SetCursorPos(500, 400);
    capture = std::make_unique<CaptureClass>();
    // The defaults already take the whole screen with the pointer, so the first capture needs no
    // change.
    CaptureParams p = Params();
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 1u);
    const BV::Picture& shot = *delivered[0].picture;
    EXPECT_EQ(PicturePixel(shot, 498, 399), 0x00FF00u) << "the pointer's top left";
    // Pixel 23 of the 6 x 4 image is row 3, column 5, which lands at 498 + 5 = 503 and 399 + 3 =
    // 402. Its alpha is 0, so the black of the screen stays.
    EXPECT_EQ(PicturePixel(shot, 503, 402), 0x000000u) << "its clear corner";
    EXPECT_EQ(PicturePixel(shot, 502, 401), 0x00FF00u);
    EXPECT_EQ(PicturePixel(shot, 497, 399), 0x000000u) << "left of it";
    EXPECT_EQ(PicturePixel(shot, 498, 398), 0x000000u) << "above it";

    // Without the pointer.
    p.includeCursor = false;
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(PicturePixel(*delivered[1].picture, 498, 399), 0x000000u);
}

TEST_F(CaptureClassTest, AScreenThatCannotBeReadIsSaidAndGivesNothing)
{
    capture = std::make_unique<CaptureClass>();
    EXPECT_TRUE(CaptureClass::CanReadScreen());
    // Readability is asked of the display at the call, so the static check changes its answer
    // without a new capture object.
    m_display->SetScreenReadable(false);
    EXPECT_FALSE(CaptureClass::CanReadScreen());
    CaptureParams p = Params();
    capture->SetParams(p);
    // The capture finds the screen unreadable only when it runs: it delivers no picture, remembers
    // the failure, brings the program back through the host and shows one message box, which the
    // fixture records instead of showing it.
    capture->OnHotkey();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(capture->ScreenWasUnreadable());
    EXPECT_EQ(restored, 1) << "the program comes back to say so";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cannot be read"), std::string::npos) << boxes[0];
}

TEST_F(CaptureClassTest, SavedCapturesGoToTheFirstFolderInTheFormat)
{
    capture = std::make_unique<CaptureClass>();
    CaptureParams p = Params();
    p.saveAsFile = true;
    p.format = 2;
    // The capture only passes the folder on, and the recorder in the host writes nothing, so these
    // folders need not exist.
    p.destinationFolders = {GFileName("/tmp/first/"), GFileName("/tmp/second/")};
    capture->SetParams(p);
    capture->OnHotkey();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].saved);
    EXPECT_EQ(delivered[0].format, 2);
    EXPECT_EQ(delivered[0].folder, "/tmp/first/");
    // Only the size can be checked here, because the recorder keeps an empty picture of the same
    // size, not the captured pixels.
    EXPECT_EQ(delivered[0].picture->GetWidth(), 1920);
    // No folder: nothing is saved.
    p.destinationFolders.clear();
    capture->SetParams(p);
    // Opened and saved captures are recorded in the same list, so an unchanged count shows that
    // the picture is not opened instead either.
    capture->OnHotkey();
    EXPECT_EQ(delivered.size(), 1u);
}

// Checks the row order, the byte order and the alpha of the conversion with a bitmap small enough
// to follow by hand.
TEST_F(CaptureClassTest, ABitmapBecomesAnOpaquePictureRowByRowFromTheTop)
{
    EXPECT_EQ(CaptureClass::BitmapToPicture(nullptr), nullptr);
    // A bottom-up 24-bit DIB section: its first row in memory is the picture's bottom row.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    // A positive height means that the rows are stored from the bottom up.
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* b = static_cast<uint8_t*>(bits);
    // Each row has 2 pixels of 3 bytes and is padded from 6 to 8 bytes, since DIB rows end on a
    // multiple of four; the zeros are that padding. The bytes of a pixel are blue, green, red, so
    // 0x11, 0x12, 0x13 reads as 0x131211.
    const uint8_t rows[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0,
                              0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0, 0};
    std::memcpy(b, rows, sizeof rows);
    std::unique_ptr<BV::Picture> picture(CaptureClass::BitmapToPicture(bitmap));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PicturePixel(*picture, 0, 0), 0x131211u) << "the top row is the second in memory";
    EXPECT_EQ(PicturePixel(*picture, 1, 1), 0x060504u);
    // A 24-bit bitmap has no alpha, so the conversion must fill in 255 itself.
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels(false)->GetPixelPtr(1, 1) >> 24, 255u);
}

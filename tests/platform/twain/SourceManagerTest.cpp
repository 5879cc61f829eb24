// The TWAIN source manager over SANE's test device, driven as a program drives it: the module and
// its entry point, the choice of a source, pages transferred by memory beside scanimage's pages of
// the same settings, the document feeder's pages, failing reads, the Scan and Cancel window, and
// the operations out of order.
#include "SourceManager.h"

#include "Headless.h"
#include "Png.h"
#include "SaneTestSupport.h"
#include "ScanWindow.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace
{

using sanetest::Pnm;

// A program's side of TWAIN: its window, its identity, the source it opened.
class App
{
  public:
    // Prepares the program's side without opening anything. The manager is installed before its
    // module is asked for, and entry stays null if the module cannot be loaded. When a later App
    // registers the same class again, that call fails and the window uses the class already there.
    App()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TwainTestApp";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "TwainTestApp", "app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                                 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        twain::InstallSourceManager();
        HMODULE module = LoadLibraryA("TWAIN_32.DLL");
        entry =
            module ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module, MAKEINTRESOURCEA(1))) : nullptr;
        identity.ProtocolMajor = 1;
        identity.ProtocolMinor = 7;
        identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::strcpy(identity.ProductName, "Test program");
    }
    // Undoes whatever a test left open, from the inside out, so that an assertion that ends a test
    // early does not leave the manager open for the next one. Disabling is refused while a page is
    // under way, hence the second try after the reset has dropped the pages. The results are
    // ignored because some of these steps will not fit the state the test stopped in.
    ~App()
    {
        if (sourceOpen)
        {
            TW_USERINTERFACE ui{255, 0, window};
            Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            TW_PENDINGXFERS pending{};
            Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        }
        if (managerOpen)
            Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window);
        DestroyWindow(window);
    }

    // A null dest addresses the manager itself, otherwise the source that dest identifies. The
    // program's own identity goes along each time.
    TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return entry(&identity, dest, dg, dat, msg, data);
    }
    // Tells why the last operation failed. Ask directly after the failure and ask the side that
    // reported it: null for the manager, the source's identity for the source.
    TW_UINT16 Condition(pTW_IDENTITY dest)
    {
        TW_STATUS status{};
        Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    bool OpenManager()
    {
        managerOpen = Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window) == TWRC_SUCCESS;
        return managerOpen;
    }
    // The default source, or the one named by its product name.
    bool OpenSource(const char* product = nullptr)
    {
        // Starts from an empty identity, so that the name of a source opened earlier cannot decide
        // which one is opened now. The manager fills in the rest, and later calls use it as their
        // destination.
        source = TW_IDENTITY{};
        if (product)
            std::strcpy(source.ProductName, product);
        sourceOpen = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS;
        if (!sourceOpen)
            return false;
        // Transfer below works by memory, so the mechanism is set here, after opening and before
        // enabling. The block belongs to the program and is freed whatever the answer. If the
        // source refuses the setting, the method answers false although sourceOpen is true, and
        // the destructor still closes the source.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        value->ItemType = TWTY_UINT16;
        value->Item = TWSX_MEMORY;
        GlobalUnlock(block);
        TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, block};
        const bool memory = Call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == TWRC_SUCCESS;
        GlobalFree(block);
        return memory;
    }
    // With showUi the source puts up its window and waits for the user's Scan. Without it the
    // first page starts at once, and NextEvent reports when it is ready.
    bool Enable(bool showUi)
    {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi ? 1 : 0), 0, window};
        return Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
    }
    bool Disable()
    {
        TW_USERINTERFACE ui{255, 0, window};
        return Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS;
    }
    bool CloseSource()
    {
        const bool closed = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) == TWRC_SUCCESS;
        // A refused close leaves the flag set, so that a later close or the destructor still does
        // the work. The flag never turns true here if it was false.
        sourceOpen = sourceOpen && !closed;
        return closed;
    }
    bool CloseManager()
    {
        const bool closed = Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window) == TWRC_SUCCESS;
        managerOpen = managerOpen && !closed;
        return closed;
    }

    // Runs the window's messages through DAT_EVENT until the source says something (before, runs
    // `act` once); MSG_NULL when nothing comes in time.
    TW_UINT16 NextEvent(const std::function<void()>& act = {}, int timeoutMs = 5000)
    {
        // Runs before the deadline is set, so the time act takes does not shorten the wait.
        if (act)
            act();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until)
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                // The source reports through the messages of the window it was enabled with, so
                // only those are offered to it. Messages for other windows, its scan window among
                // them, are dispatched in the usual way.
                if (msg.hwnd == window && sourceOpen)
                {
                    TW_EVENT event{&msg, MSG_NULL};
                    // A message the source claims as its own is not dispatched any more, and what
                    // it stands for is the answer of the whole wait.
                    if (Call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
                        return event.TWMessage;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // A short pause, so that the wait does not keep a processor busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return MSG_NULL;
    }

    // What Transfer collected for one page. The defaults describe a page that never came: a failed
    // result, no rows and nothing pending. The flavour keeps 0xFFFF unless the page is line art.
    struct Page
    {
        TW_IMAGEINFO info{};
        uint32_t rowBytes = 0;
        std::vector<uint8_t> rows; // top row first
        TW_UINT16 result = TWRC_FAILURE;
        // The count the source gave when the page was ended: 0 after the last one, 0xFFFF when
        // more follow but their number is not known.
        TW_UINT16 pending = 0;
        TW_UINT16 flavour = 0xFFFF;
        size_t strips = 0;
    };
    // One page by memory, strips of the preferred size, then its end.
    Page Transfer()
    {
        Page page;
        // Without image information there is no page to fetch or to end, so the defaults go back
        // as they are.
        if (Call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &page.info) != TWRC_SUCCESS)
            return page;
        if (page.info.PixelType == TWPT_BW)
        {
            // The program passes no container. The source allocates one for its answer, and the
            // program has to free it.
            TW_CAPABILITY cap{ICAP_PIXELFLAVOR, TWON_DONTCARE16, nullptr};
            if (Call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) == TWRC_SUCCESS)
            {
                auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
                page.flavour = static_cast<TW_UINT16>(value->Item);
                GlobalUnlock(cap.hContainer);
                GlobalFree(cap.hContainer);
            }
        }
        TW_SETUPMEMXFER setup{};
        EXPECT_EQ(Call(&source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        // Rows are padded to a multiple of four bytes. A grey row of 90 pixels has 720 bits, (720
        // + 31) / 32 is 23, and 23 * 4 gives 92 bytes.
        page.rowBytes = ((page.info.BitsPerPixel * page.info.ImageWidth + 31) / 32) * 4;
        EXPECT_EQ(setup.MinBufSize, page.rowBytes);
        EXPECT_EQ(setup.Preferred % page.rowBytes, 0u);
        std::vector<uint8_t> strip(setup.Preferred);
        for (;;)
        {
            // Set up anew for each strip, since the source writes its answer into the same
            // structure. The flags say that the memory belongs to the program and that TheMem is
            // an address, not a handle.
            TW_IMAGEMEMXFER xfer{};
            xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            xfer.Memory.Length = setup.Preferred;
            xfer.Memory.TheMem = strip.data();
            page.result = Call(&source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
            // A failed strip ends the loop but not the method: the page must still be ended below,
            // or the source could not go on to the next one.
            if (page.result != TWRC_SUCCESS && page.result != TWRC_XFERDONE)
                break;
            ++page.strips;
            EXPECT_EQ(xfer.BytesPerRow, page.rowBytes);
            // YOffset is the first row of this strip. Multiplied by the row size it must equal the
            // bytes collected so far, so a gap or an overlap between strips is noticed.
            EXPECT_EQ(xfer.YOffset * page.rowBytes, page.rows.size());
            EXPECT_LE(xfer.BytesWritten, setup.Preferred);
            EXPECT_EQ(xfer.BytesWritten, xfer.Rows * page.rowBytes);
            // Takes only what was written, because the last strip may be shorter than the buffer.
            page.rows.insert(page.rows.end(), strip.begin(), strip.begin() + xfer.BytesWritten);
            if (page.result == TWRC_XFERDONE)
                break;
        }
        TW_PENDINGXFERS pending{};
        // Ends the page after success and failure alike. The answer tells whether another page
        // follows, and callers loop on that.
        EXPECT_EQ(Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        page.pending = pending.Count;
        return page;
    }

    HWND window = nullptr;
    DSMENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};
    // Filled in by the manager when a source is opened. Its address is the destination of the
    // calls meant for the source.
    TW_IDENTITY source{};
    // These two flags tell the destructor what it has to close. The methods of this class keep
    // them up to date, while operations a test makes directly through Call do not change them.
    bool managerOpen = false;
    bool sourceOpen = false;
};

class SourceManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Without SANE there is nothing to compare with. That is a failure where the environment
        // demands the library, and a skipped test elsewhere.
        if (!sanetest::SaneInstalled())
        {
            if (testenv::OraclesRequired())
                GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
            GTEST_SKIP() << "libsane1 is not installed";
        }
        display::UseHeadless();
    }
    // A script may hold references to the locals of its test, so it must not be left in place for
    // the next one.
    void TearDown() override { win32::SetScriptedAnswers(nullptr); }

    // The page against scanimage's of the same settings: every sample of every row.
    static void ExpectSamePixels(const App::Page& page, const Pnm& oracle)
    {
        // The sizes are asserted first, because the loops below index the page's rows by the
        // oracle's width and height.
        ASSERT_EQ(page.info.ImageWidth, oracle.width);
        ASSERT_EQ(page.info.ImageLength, oracle.height);
        ASSERT_EQ(page.rows.size(), size_t(page.rowBytes) * oracle.height);
        // Differences are counted and reported once, since a check on each sample could print
        // thousands of failures for one wrong page.
        long differing = 0;
        for (int y = 0; y < oracle.height; ++y)
        {
            const uint8_t* row = page.rows.data() + size_t(y) * page.rowBytes;
            for (int x = 0; x < oracle.width; ++x)
            {
                // The kinds are the digits of the PNM formats: 4 for bits, 5 for grey, otherwise
                // colour. In line art the leftmost pixel is the highest bit, so x = 10 is in byte
                // 1, shifted right by 5. In colour, channel 1 of pixel 2 is byte 7.
                if (oracle.kind == '4')
                    differing += ((row[x / 8] >> (7 - x % 8)) & 1) != oracle.Bit(x, y);
                else if (oracle.kind == '5')
                    differing += row[x] != oracle.Sample8(x, y, 0);
                else
                    for (int c = 0; c < 3; ++c)
                        differing += row[3 * x + c] != oracle.Sample8(x, y, c);
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Selects a value of the scan window's setting lists as the user would.
    static void Choose(HWND scanWindow, int setting, const char* value)
    {
        HWND list = GetDlgItem(scanWindow, twain::ScanWindow::kFirstSetting + setting);
        ASSERT_NE(list, nullptr);
        // Starting at -1 searches the whole list from its first entry. A value that is not there
        // gives a negative answer, which the assertion below catches.
        const LRESULT at =
            SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value));
        ASSERT_GE(at, 0) << value;
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // CB_SETCURSEL does not notify the parent, so the test sends the notification that a
        // user's choice would cause. Without it the list would show the value but the scan window
        // would not hear of it.
        SendMessageA(scanWindow, WM_COMMAND,
                     MAKEWPARAM(twain::ScanWindow::kFirstSetting + setting, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // What the window shows, as a PNG in $BROVISTA_SHOTS (or a scratch folder) to be looked at.
    static void Shoot(HWND window, const std::string& name)
    {
        // Has any outstanding painting done before the pixels are read.
        UpdateWindow(window);
        const raster::OwnedSurface pixels = win32::ReadWindowPixels(window);
        ASSERT_GT(pixels.width, 0);
        const char* shots = std::getenv("BROVISTA_SHOTS");
        const std::string dir = shots ? std::string(shots) + "/" : testenv::MakeScratchDir("shots");
        EXPECT_TRUE(display::SavePng(pixels, dir + name + ".png", display::PngAlpha::Opaque));
    }
    // The source's window among the program's top-level windows.
    static HWND ScanWindowOf(HWND owner)
    {
        // Both conditions are needed: the owner ties the window to this program's window, and the
        // Scan button tells it from other windows with the same owner. The answer is null when no
        // such window is up.
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetWindow(w, GW_OWNER) == owner && GetDlgItem(w, twain::ScanWindow::kScanButton))
                return w;
        return nullptr;
    }
};

} // namespace

TEST_F(SourceManagerTest, TheManagerIsABuiltInModuleWhoseFirstOrdinalIsTheEntry)
{
    EXPECT_TRUE(twain::SourceManagerAvailable());
    twain::InstallSourceManager();
    HMODULE module = LoadLibraryA("TWAIN_32.DLL");
    ASSERT_NE(module, nullptr);
    // The name is matched without regard to case and without its extension, and leads to the same
    // module.
    EXPECT_EQ(LoadLibraryA("twain_32"), module);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), reinterpret_cast<FARPROC>(twain::DSM_Entry));
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(2)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "DSM_Entry"), nullptr) << "by its number only, as the program asks";
}

TEST_F(SourceManagerTest, PagesEqualScanimagesOfTheSameSettings)
{
    REQUIRE_TOOLS("scanimage");
    // Each case says the same thing twice, once as settings of the test backend and once as
    // scanimage's options, so the two must be changed together. Scans of 16 bits per sample are
    // still expected as 8 bits per sample: 24 bits per pixel in colour and 8 in grey.
    struct Case
    {
        const char* name;
        const char* settings; // test.conf
        const char* options;  // scanimage's
        TW_INT16 pixelType;
        TW_INT16 bitsPerPixel;
    } cases[] = {
        {"colour", "mode Color\n", "--mode Color", TWPT_RGB, 24},
        {"grey", "mode Gray\n", "--mode Gray", TWPT_GRAY, 8},
        {"line art", "mode Gray\ndepth 1\n", "--mode Gray --depth 1", TWPT_BW, 1},
        {"16-bit colour", "mode Color\ndepth 16\n", "--mode Color --depth 16", TWPT_RGB, 24},
        {"16-bit grey", "mode Gray\ndepth 16\n", "--mode Gray --depth 16", TWPT_GRAY, 8},
        {"three-pass colour", "mode Color\nthree-pass true\n", "--mode Color --three-pass=yes", TWPT_RGB, 24},
        {"lost pixels", "mode Gray\nppl-loss 7\n", "--mode Gray --ppl-loss 7", TWPT_GRAY, 8},
        {"odd width", "mode Color\nbr_x 33.0\nresolution 75\n", "--mode Color -x 33 --resolution 75",
         TWPT_RGB, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the App, so that scanimage and the source manager
        // both read this case's settings.
        sanetest::TestBackend backend(std::string(c.settings) + "test-picture \"Color pattern\"\n");
        Pnm oracle;
        ASSERT_TRUE(sanetest::Scanimage("test:0", std::string(c.options) + " --test-picture 'Color pattern'",
                                        oracle));
        App app;
        ASSERT_NE(app.entry, nullptr);
        ASSERT_TRUE(app.OpenManager());
        ASSERT_TRUE(app.OpenSource());
        ASSERT_TRUE(app.Enable(false));
        ASSERT_EQ(app.NextEvent(), MSG_XFERREADY) << "without its window the page starts at once";
        App::Page page = app.Transfer();
        EXPECT_EQ(page.result, TWRC_XFERDONE);
        EXPECT_EQ(page.info.PixelType, c.pixelType);
        EXPECT_EQ(page.info.BitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(page.info.Compression, TWCP_NONE);
        EXPECT_EQ(page.pending, 0) << "a flatbed gives one page";
        if (c.pixelType == TWPT_BW)
        {
            EXPECT_EQ(page.flavour, TWPF_VANILLA) << "line art: a zero bit is white";
        }
        // Keeps the comparison from passing on a page with next to nothing in it.
        EXPECT_GE(oracle.width, 90) << "a page of some size";
        ExpectSamePixels(page, oracle);
        // The steps have to come in this order: an enabled source refuses to close, and the
        // manager refuses while a source is open.
        EXPECT_TRUE(app.Disable());
        EXPECT_TRUE(app.CloseSource());
        EXPECT_TRUE(app.CloseManager());
    }
}

TEST_F(SourceManagerTest, TheImageInformationCarriesTheResolution)
{
    sanetest::TestBackend backend("mode Color\nresolution 150\n");
    App app;
    ASSERT_TRUE(app.OpenManager());
    ASSERT_TRUE(app.OpenSource());
    ASSERT_TRUE(app.Enable(false));
    ASSERT_EQ(app.NextEvent(), MSG_XFERREADY);
    TW_IMAGEINFO info{};
    ASSERT_EQ(app.Call(&app.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.XResolution.Whole, 150);
    EXPECT_EQ(info.YResolution.Whole, 150);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(info.BitsPerSample[0], 8);
    // 80 mm at 150 dpi.
    EXPECT_EQ(info.ImageWidth, 472);
    EXPECT_EQ(info.ImageLength, 590);
}

TEST_F(SourceManagerTest, TheFeedersPagesComeOneAfterAnotherUntilItIsEmpty)
{
    sanetest::TestBackend backend("mode Gray\ntest-picture \"Color pattern\"\n");
    App app;
    ASSERT_TRUE(app.OpenManager());
    ASSERT_TRUE(app.OpenSource());
    ASSERT_TRUE(app.Enable(true));
    HWND window = ScanWindowOf(app.window);
    ASSERT_NE(window, nullptr) << "ShowUI: the source's window";
    // Setting 1 is the list that holds the paper source. It has to be chosen before Scan is
    // pressed.
    Choose(window, 1, "Automatic Document Feeder");
    ASSERT_EQ(
        app.NextEvent([&] { SendDlgItemMessageA(window, twain::ScanWindow::kScanButton, BM_CLICK, 0, 0); }),
        MSG_XFERREADY);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, twain::ScanWindow::kScanButton))) << "busy";
    int pages = 0;
    for (;;)
    {
        // Only the first page is announced by an event. The following ones are fetched directly,
        // as long as ending a page says that more are pending.
        App::Page page = app.Transfer();
        ASSERT_EQ(page.result, TWRC_XFERDONE);
        ++pages;
        if (page.pending == 0)
            break;
        EXPECT_EQ(page.pending, 0xFFFF) << "more follow";
        // Stops the test if the source never reports an empty feeder.
        ASSERT_LT(pages, 50);
    }
    EXPECT_EQ(pages, 10) << "the test device's feeder holds ten sheets";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, twain::ScanWindow::kScanButton))) << "ready again";
    EXPECT_TRUE(app.Disable());
    EXPECT_FALSE(IsWindow(window)) << "disabling takes the window down";
}

TEST_F(SourceManagerTest, AFailingReadLosesItsPageAndTheNextOneStillComes)
{
    sanetest::TestBackend backend("mode Gray\nread-status-code \"SANE_STATUS_IO_ERROR\"\n");
    App app;
    ASSERT_TRUE(app.OpenManager());
    ASSERT_TRUE(app.OpenSource());
    ASSERT_TRUE(app.Enable(true));
    HWND window = ScanWindowOf(app.window);
    ASSERT_NE(window, nullptr);
    Choose(window, 1, "Automatic Document Feeder");
    ASSERT_EQ(
        app.NextEvent([&] { SendDlgItemMessageA(window, twain::ScanWindow::kScanButton, BM_CLICK, 0, 0); }),
        MSG_XFERREADY);
    int failed = 0;
    for (;;)
    {
        App::Page page = app.Transfer();
        ASSERT_EQ(page.result, TWRC_FAILURE);
        // A page that never started would also carry TWRC_FAILURE, so the condition has to show
        // that reading was what failed. It can still be read here, although Transfer has
        // successfully ended the page in between.
        EXPECT_EQ(app.Condition(&app.source), TWCC_OPERATIONERROR) << "the read failed";
        ++failed;
        if (page.pending == 0)
            break;
        ASSERT_LT(failed, 50);
    }
    // A failed page uses up its sheet and does not stop the feeder, so the count is the same ten
    // as with good pages.
    EXPECT_EQ(failed, 10) << "every sheet was asked for";
}

TEST_F(SourceManagerTest, CancelInTheSourcesWindowAsksTheProgramToCloseIt)
{
    sanetest::TestBackend backend;
    App app;
    ASSERT_TRUE(app.OpenManager());
    ASSERT_TRUE(app.OpenSource());
    ASSERT_TRUE(app.Enable(true));
    HWND window = ScanWindowOf(app.window);
    ASSERT_NE(window, nullptr);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, app.source.ProductName);
    Shoot(window, "twain-scan-window");
    // Cancel is only a request to the program. The source stays enabled and its window stays up,
    // which is why the same window can be closed again in the next step.
    EXPECT_EQ(
        app.NextEvent([&] { SendDlgItemMessageA(window, twain::ScanWindow::kCancelButton, BM_CLICK, 0, 0); }),
        MSG_CLOSEDSREQ);
    // Closing the window is Cancel too.
    EXPECT_EQ(app.NextEvent([&] { SendMessageA(window, WM_CLOSE, 0, 0); }), MSG_CLOSEDSREQ);
    // The refusal leaves sourceOpen set, so the close after Disable is a real one.
    EXPECT_FALSE(app.CloseSource()) << "an enabled source stays open";
    EXPECT_EQ(app.Condition(nullptr), TWCC_SEQERROR);
    EXPECT_TRUE(app.Disable());
    EXPECT_TRUE(app.CloseSource());
    EXPECT_TRUE(app.CloseManager());
}

TEST_F(SourceManagerTest, TheUserChoosesASourceWhichStaysTheDefault)
{
    sanetest::TestBackend backend;
    App app;
    ASSERT_TRUE(app.OpenManager());
    EXPECT_NE(app.identity.Id, 0u) << "the manager gave the program an Id";
    std::vector<std::string> lines;
    // Neither an index nor the -1 that a list box gives for no selection, so a script that never
    // ran can be told apart.
    int selected = -2;
    // Called while MSG_USERSELECT has its dialog up, so it plays the user: it notes the lines and
    // the preselected one, picks the second and presses OK. Returning no value leaves the result
    // to that click.
    win32::SetScriptedAnswers(
        [&](HWND dialog, win32::ModalKind) -> std::optional<INT_PTR>
        {
            HWND list = GetDlgItem(dialog, 100);
            // Keeps a single listing even if the script is called more than once.
            lines.clear();
            const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
            {
                char text[256] = {};
                SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                lines.push_back(text);
            }
            selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
            Shoot(dialog, "twain-select-source");
            SendMessageA(list, LB_SETCURSEL, 1, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return std::nullopt;
        });
    TW_IDENTITY chosen{};
    // Starts the dialog from the current default, which is then expected as the selected first
    // line.
    ASSERT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_SUCCESS);
    ASSERT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("(test:0)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("(test:1)"), std::string::npos) << lines[1];
    EXPECT_EQ(selected, 0) << "the default one first";
    EXPECT_STREQ(chosen.Version.Info, "test:1");

    TW_IDENTITY byDefault{};
    // Asked into a fresh identity, so the answer can only come from the manager and not from what
    // chosen still holds.
    ASSERT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &byDefault), TWRC_SUCCESS);
    EXPECT_EQ(byDefault.Id, chosen.Id) << "the choice is the default now";
    ASSERT_TRUE(app.OpenSource());
    EXPECT_STREQ(app.source.Version.Info, "test:1") << "a source without a name opens the default";
    EXPECT_TRUE(app.CloseSource());

    // Cancelled: nothing chosen.
    win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return -1; });
    TW_IDENTITY none{};
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &none), TWRC_CANCEL);

    // The sources one by one.
    TW_IDENTITY listed{};
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &listed), TWRC_SUCCESS);
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &listed), TWRC_SUCCESS);
    // The test backend offers two devices, so the third step finds the end of the list.
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &listed), TWRC_ENDOFLIST);
    // A null value removes the key, so that a default source stored there does not carry over to
    // other tests.
    WritePrivateProfileStringA("twain", "default source", nullptr, nullptr);
}

TEST_F(SourceManagerTest, OperationsOutOfOrderFailWithTheirConditions)
{
    sanetest::TestBackend backend("mode Color\n");
    App app;
    TW_IDENTITY any{};
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &any), TWRC_FAILURE)
        << "manager closed";
    EXPECT_EQ(app.Condition(nullptr), TWCC_SEQERROR);
    ASSERT_TRUE(app.OpenManager());
    // Made through Call and not OpenManager, which would set managerOpen to false on this expected
    // failure, and the destructor would then leave the manager open.
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &app.window), TWRC_FAILURE)
        << "open already";
    ASSERT_TRUE(app.OpenSource());
    TW_IDENTITY second{};
    // Opened into an identity of its own, so the refusal leaves app.source and its flag as they
    // were.
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE);
    EXPECT_EQ(app.Condition(nullptr), TWCC_MAXCONNECTIONS);
    EXPECT_FALSE(app.CloseManager()) << "a source is open";

    TW_IDENTITY stranger{};
    // An Id that belongs to no open source. The manager refuses the call itself, so the condition
    // is asked of the manager and not of the stranger.
    stranger.Id = 424242;
    TW_IMAGEINFO info{};
    EXPECT_EQ(app.Call(&stranger, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(app.Condition(nullptr), TWCC_BADDEST);
    // The source is open but not enabled, so the order is wrong and the source itself holds the
    // condition.
    EXPECT_EQ(app.Call(&app.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE) << "no page yet";
    EXPECT_EQ(app.Condition(&app.source), TWCC_SEQERROR);
    EXPECT_FALSE(app.Disable()) << "not enabled";
    TW_PALETTE8 palette{};
    EXPECT_EQ(app.Call(&app.source, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_FAILURE);

    ASSERT_TRUE(app.Enable(false));
    ASSERT_EQ(app.NextEvent(), MSG_XFERREADY);
    ASSERT_EQ(app.Call(&app.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    // A strip shorter than a row holds nothing.
    std::vector<uint8_t> small(16);
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    // 16 bytes hold five colour pixels, far less than a row of this page.
    xfer.Memory.Length = static_cast<TW_UINT32>(small.size());
    xfer.Memory.TheMem = small.data();
    EXPECT_EQ(app.Call(&app.source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(app.Condition(&app.source), TWCC_BADVALUE);
    // The refused strip did not end the page, so the source cannot be disabled yet and the next
    // strip still belongs to the same page.
    EXPECT_FALSE(app.Disable()) << "a page is under way";
    // Strips in a global block by handle work too.
    const uint32_t rowBytes = (static_cast<uint32_t>(info.ImageWidth) * 3 + 3) / 4 * 4;
    // Room for exactly four padded rows, which is where the row count expected below comes from.
    HGLOBAL block = GlobalAlloc(GHND, rowBytes * 4);
    xfer = TW_IMAGEMEMXFER{};
    // Now TheMem is a handle, which the source has to lock before it can write.
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    xfer.Memory.Length = rowBytes * 4 + 100000; // more than the block: the block bounds it
    xfer.Memory.TheMem = block;
    EXPECT_EQ(app.Call(&app.source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
    EXPECT_EQ(xfer.Rows, 4u);
    GlobalFree(block);
    TW_PENDINGXFERS pending{};
    // Drops the page under way together with all that might follow, which is what makes the
    // Disable below succeed.
    EXPECT_EQ(app.Call(&app.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_TRUE(app.Disable());
}

TEST_F(SourceManagerTest, WithoutDevicesThereIsNoDefaultAndNothingToPick)
{
    sanetest::TestBackend backend;
    // Written after the backend is set up and before the manager opens, so that SANE finds a list
    // without any backend.
    testenv::WriteFile(sanetest::ConfigDir() + "dll.conf", "# no backend\n");
    App app;
    ASSERT_TRUE(app.OpenManager());
    TW_IDENTITY any{};
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &any), TWRC_FAILURE);
    EXPECT_EQ(app.Condition(nullptr), TWCC_NODS);
    // Starts as true, so the check below also fails if the dialog never came up.
    bool selectEnabled = true;
    win32::SetScriptedAnswers(
        [&](HWND dialog, win32::ModalKind) -> std::optional<INT_PTR>
        {
            selectEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
            // With nothing to pick, Cancel is the way out, and the manager reports it as
            // TWRC_CANCEL and not as a failure.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return std::nullopt;
        });
    EXPECT_EQ(app.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &any), TWRC_CANCEL);
    EXPECT_FALSE(selectEnabled);
    // Fails at the opening itself, before the transfer mechanism is set, so sourceOpen stays false
    // and the destructor has only the manager to close.
    EXPECT_FALSE(app.OpenSource());
    EXPECT_EQ(app.Condition(nullptr), TWCC_NODS);
}

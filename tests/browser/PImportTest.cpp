// The scanner import on the headless display: SANE's test device through the platform's source
// manager, its pictures beside scanimage's of the same settings, the document feeder's pages,
// failing reads, Cancel, the choice of a source, message 1690 forged from elsewhere, and a source
// manager of the test's own that lies about sizes and byte counts (run under AddressSanitizer in
// the asan build).
#include "CaptureTestSupport.h"

#include "SaneTestSupport.h"
#include "ScanWindow.h"
#include "SourceManager.h"
#include "builtinmodule.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{

using capturetest::ImportFixture;
using capturetest::PicturePixel;
using sanetest::Pnm;

// Runs the import end to end against SANE's test device. The tests read their results from the
// base fixture's records: `opened` for the pictures, `received` for the answer to each image
// message, `boxes` for message boxes and `scanFinished` for ended sessions.
class PImportTest : public ImportFixture
{
  protected:
    // GTEST_FAIL and GTEST_SKIP both return from here, so the base's SetUp is then left out.
    // GoogleTest still calls TearDown afterwards, with `import` null.
    void SetUp() override
    {
        if (!sanetest::SaneInstalled())
        {
            if (testenv::OraclesRequired())
                GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
            GTEST_SKIP() << "libsane1 is not installed";
        }
        ImportFixture::SetUp();
    }
    // The import goes first because it works on windows and a session that belong to the fixture
    // below it.
    void TearDown() override
    {
        import.reset();
        ImportFixture::TearDown();
    }

    // Finds the source's window by what it is, not by title: a top-level window owned by the main
    // one that has a Scan button. Null means that none is open, which tests also use to show that
    // the window has gone.
    HWND ScanWindow()
    {
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetWindow(w, GW_OWNER) == m_main && GetDlgItem(w, twain::ScanWindow::kScanButton))
                return w;
        return nullptr;
    }
    // Picks `value` in the list of the given setting, counted from 0. A value the list lacks fails
    // the assertion, which leaves this helper but not the calling test.
    void Choose(HWND window, int setting, const char* value)
    {
        HWND list = GetDlgItem(window, twain::ScanWindow::kFirstSetting + setting);
        // Starting at -1 searches the list from its first entry; without a match the answer is
        // CB_ERR, which is negative.
        const LRESULT at =
            SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value));
        ASSERT_GE(at, 0) << value;
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the window would not learn of the choice without
        // this message.
        SendMessageA(window, WM_COMMAND,
                     MAKEWPARAM(twain::ScanWindow::kFirstSetting + setting, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // Acquire, then Scan in the source's window (after `prepare`), and every page.
    void Scan(const std::function<void(HWND)>& prepare = {})
    {
        import = std::make_unique<PImport>();
        scanning = true;
        ASSERT_TRUE(import->Acquire());
        EXPECT_TRUE(import->IsSourceEnabled());
        HWND window = ScanWindow();
        ASSERT_NE(window, nullptr);
        // The settings have to be changed between opening the window and clicking Scan, since
        // neither earlier nor later is there a window waiting for them.
        if (prepare)
            prepare(window);
        // The click is handled before this returns; what it posts is delivered by Pump, so the
        // pages can be checked once Scan is back.
        SendDlgItemMessageA(window, twain::ScanWindow::kScanButton, BM_CLICK, 0, 0);
        Pump();
    }

    // Compares every pixel as 0xRRGGBB and reports one count, so a wrong picture gives one failure
    // instead of thousands. The sizes are asserted first because the loops run over the oracle's
    // size.
    static void ExpectSame(const BV::Picture& picture, const Pnm& oracle)
    {
        ASSERT_EQ(picture.GetWidth(), oracle.width);
        ASSERT_EQ(picture.GetHeight(), oracle.height);
        long differing = 0;
        for (int y = 0; y < oracle.height; ++y)
            for (int x = 0; x < oracle.width; ++x)
            {
                uint32_t expected;
                // In a PBM file a set bit is black, the reverse of a grey sample, where 0 is
                // black.
                if (oracle.kind == '4')
                    expected = oracle.Bit(x, y) ? 0x000000u : 0xFFFFFFu;
                else if (oracle.kind == '5')
                    expected = 0x010101u * oracle.Sample8(x, y, 0);
                else
                    expected = uint32_t(oracle.Sample8(x, y, 0)) << 16 |
                               uint32_t(oracle.Sample8(x, y, 1)) << 8 | oracle.Sample8(x, y, 2);
                differing += PicturePixel(picture, x, y) != expected;
            }
        EXPECT_EQ(differing, 0);
    }
};

} // namespace

TEST_F(PImportTest, ColourGreyAndLineArtScansOpenAsUnnamedPicturesOfScanimagesPixels)
{
    REQUIRE_TOOLS("scanimage");
    // `settings` configures the test backend and `options` the scanimage run. Both must describe
    // the same scan, or the pixels compared come from different pictures.
    struct Case
    {
        const char* name;
        const char* settings;
        const char* options;
    } cases[] = {
        {"colour", "mode Color\n", "--mode Color"},
        {"grey", "mode Gray\n", "--mode Gray"},
        {"line art", "mode Gray\ndepth 1\n", "--mode Gray --depth 1"},
    };
    // Numbering goes on from one PImport to the next, so the three cases expect Unnamed1, Unnamed2
    // and Unnamed3.
    int number = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sanetest::TestBackend backend(std::string(c.settings) + "test-picture \"Color pattern\"\n");
        Pnm oracle;
        ASSERT_TRUE(sanetest::Scanimage("test:0", std::string(c.options) + " --test-picture 'Color pattern'",
                                        oracle));
        // The fixture's records outlive a case; without clearing, the second case would count the
        // first one's picture too.
        opened.clear();
        scanFinished = 0;
        Scan();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(std::string(opened[0]->GetFileName().GetData()), "Unnamed" + std::to_string(number++));
        ExpectSame(*opened[0], oracle);
        EXPECT_FALSE(import->IsSourceOpen()) << "a flatbed's one page ends the session";
        EXPECT_FALSE(import->IsManagerOpen());
        EXPECT_EQ(scanFinished, 1);
        EXPECT_EQ(ScanWindow(), nullptr);
        import.reset();
    }
}

TEST_F(PImportTest, TheFeedersPagesGiveOneWindowEachAndTheSessionEndsAfterTheLast)
{
    sanetest::TestBackend backend("mode Color\ntest-picture \"Color pattern\"\n");
    Scan([this](HWND window) { Choose(window, 1, "Automatic Document Feeder"); });
    // The test device's feeder holds ten sheets and then reports that it is empty, which is what
    // ends the session here.
    ASSERT_EQ(opened.size(), 10u);
    for (size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(std::string(opened[i]->GetFileName().GetData()), "Unnamed" + std::to_string(i + 1));
    EXPECT_FALSE(import->IsSourceOpen());
    EXPECT_EQ(scanFinished, 1);
}

TEST_F(PImportTest, AFailingReadGivesNoPictureAndTheNextPageStillComes)
{
    // Makes the device end its reads with an I/O error, so each of the feeder's pages fails while
    // the feeder itself goes on.
    sanetest::TestBackend backend("mode Gray\nread-status-code \"SANE_STATUS_IO_ERROR\"\n");
    Scan([this](HWND window) { Choose(window, 1, "Automatic Document Feeder"); });
    EXPECT_TRUE(opened.empty());
    // A failed page still produces an image message, so `received` counts ten although `opened`
    // and `boxes` stay empty.
    EXPECT_EQ(received.size(), 10u) << "every sheet was handed over, each as a failure";
    EXPECT_TRUE(boxes.empty()) << "a failed page is no refused one";
    EXPECT_FALSE(import->IsSourceOpen());
    EXPECT_EQ(scanFinished, 1);
}

TEST_F(PImportTest, CancelClosesTheSourceAndTheManagerAndTheItemsComeBack)
{
    sanetest::TestBackend backend;
    import = std::make_unique<PImport>();
    scanning = true;
    ASSERT_TRUE(import->Acquire());
    EXPECT_EQ(import->GetAcquireMode(), 1);
    HWND window = ScanWindow();
    ASSERT_NE(window, nullptr);
    SendDlgItemMessageA(window, twain::ScanWindow::kCancelButton, BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(import->IsSourceEnabled());
    EXPECT_FALSE(import->IsSourceOpen());
    EXPECT_FALSE(import->IsManagerOpen());
    EXPECT_EQ(scanFinished, 1);
    EXPECT_TRUE(opened.empty());
    // The old handle is asked, which shows that the window was destroyed and not merely hidden.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PImportTest, TheChosenSourceIsTheOneScanned)
{
    sanetest::TestBackend backend;
    import = std::make_unique<PImport>();
    // SelectSource runs a modal dialog, so its answer must be in place before the call: the
    // callback acts on the dialog from inside.
    win32::SetScriptedAnswers(
        [](HWND dialog, win32::ModalKind) -> std::optional<INT_PTR>
        {
            // List positions start at 0, so 1 is the second source, the one checked below as
            // test:1.
            SendDlgItemMessageA(dialog, 100, LB_SETCURSEL, 1, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return std::nullopt;
        });
    import->SelectSource();
    win32::SetScriptedAnswers(nullptr);
    EXPECT_FALSE(import->IsManagerOpen()) << "closed again after the choice";
    scanning = true;
    // Nothing is selected again here; the manager was closed in between, so the choice must have
    // been kept outside that session.
    ASSERT_TRUE(import->Acquire());
    HWND window = ScanWindow();
    ASSERT_NE(window, nullptr);
    char line[128] = {};
    GetDlgItemTextA(window, -1, line, sizeof line);
    bool second = false;
    // The device name stands in the text of one of the window's children, so each direct child is
    // looked at.
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    {
        char text[128] = {};
        GetWindowTextA(c, text, sizeof text);
        second = second || std::strstr(text, "(test:1)");
    }
    // Shutdown follows while the source's window is still open, and has to close the manager from
    // that state as well.
    EXPECT_TRUE(second) << "the source chosen is the default now";
    import->Shutdown();
    EXPECT_FALSE(import->IsManagerOpen());
    // A null value deletes the entry, so tests run later do not start with test:1 as their
    // default.
    WritePrivateProfileStringA("twain", "default source", nullptr, nullptr);
}

TEST_F(PImportTest, AnImageMessageFromElsewhereIsIgnored)
{
    import = std::make_unique<PImport>();
    // A well-formed DIB block, 2 x 2 at 24 bits.
    HGLOBAL block = GlobalAlloc(GHND, 40 + 16);
    // Two 3-byte pixels make 6 bytes, padded to 8 a row, hence 16 for two rows. GHND zeroes the
    // block, which leaves biCompression at BI_RGB, so the message cannot be turned down for a
    // malformed picture.
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = 40;
    header->biWidth = 2;
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = 24;
    GlobalUnlock(block);
    // Sent from another thread: this one handles it while the sender waits.
    std::atomic<bool> done{false};
    std::thread sender(
        [this, block, &done]
        {
            SendMessageA(m_main, PImport::kImageMessage, reinterpret_cast<WPARAM>(block), 0);
            done = true;
        });
    // A message sent across threads is handled only while the receiving thread fetches messages.
    // Joining without pumping first would leave both threads waiting for each other.
    while (!done)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    // Posted on this one, and sent here outside a transfer.
    PostMessageA(m_main, PImport::kImageMessage, reinterpret_cast<WPARAM>(block), 0);
    Pump();
    SendMessageA(m_main, PImport::kImageMessage, reinterpret_cast<WPARAM>(block), 0);
    // One entry for each route: sent from another thread, posted on this one, and sent on this one
    // with no transfer under way.
    ASSERT_EQ(received.size(), 3u);
    for (bool taken : received)
        EXPECT_FALSE(taken);
    EXPECT_TRUE(opened.empty());
    // A refused block must not be freed by the receiver, or the GlobalFree below would free it
    // twice.
    EXPECT_NE(GlobalSize(block), 0u) << "the block is still the sender's";
    GlobalFree(block);
}

// ---- a source manager that lies ----

namespace
{

// What the fake source will claim and do. The defaults are an honest 3 x 2 picture at 24 bits, so
// a test sets just the fields it lies about.
struct Lies
{
    TW_INT32 width = 3, length = 2;
    TW_INT16 bitsPerPixel = 24;
    TW_INT16 pixelType = TWPT_RGB;
    // The answers to the first setup request of an image and to those after it, so the size can
    // change between two questions.
    TW_UINT32 preferred1 = 16, preferred2 = 16;
    TW_UINT32 overclaim = 0; // added to BytesWritten of the first image
    bool silent = false;     // strips of no bytes, forever
    TW_UINT16 numColors = 0; // for palette images
    bool paletteRefused = false;
    TW_UINT32 flavour = TWPF_CHOCOLATE;
    int images = 1;
    bool scribbleHeader = false; // writes a larger height into the block's header
    // The byte written for the first image; each later image adds one, so 0x5A is followed by 0x5B
    // and tests can tell them apart.
    uint8_t fill = 0x5A;
};

// The fake's progress through one acquisition. `setupCalls` and `written` start again with each
// image info request, while `image` and `lengths` run on over all images.
struct Fake
{
    Lies lies;
    HWND parent = nullptr;
    int setupCalls = 0;
    int image = 0;
    uint64_t written = 0;
    std::vector<TW_UINT32> lengths; // Memory.Length of every strip asked for
};

// The entry point is a plain function with no context argument, so it finds its state here. It
// must be set before a call reaches FakeEntry, which dereferences it unchecked.
Fake* g_fake = nullptr;
constexpr UINT kFakeReady = WM_APP + 77;

// Size of the image with rows padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 *
// 4 = 12 bytes, and two rows make 24. The sum is done in 64 bits because some claimed sizes exceed
// 32.
uint64_t ImageBytes(const Lies& l)
{
    return (uint64_t(l.bitsPerPixel) * uint64_t(l.width) + 31) / 32 * 4 * uint64_t(l.length);
}

// Stands in for DSM_Entry and answers by group, data type and message. Requests not listed succeed
// without touching their data, which suffices for opening and closing.
TW_UINT16 FakeEntry(pTW_IDENTITY, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data)
{
    Fake& f = *g_fake;
    // A null destination addresses the manager itself; opening a source is the one such request
    // that needs data back, an Id.
    if (!dest)
    {
        if (dat == DAT_IDENTITY && msg == MSG_OPENDS)
            static_cast<TW_IDENTITY*>(data)->Id = 7;
        return TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
    {
        f.parent = static_cast<HWND>(static_cast<TW_USERINTERFACE*>(data)->hParent);
        // Readiness takes the way a real source's does: the posted message comes out of the
        // message loop, is offered back through DAT_EVENT, and is answered there with
        // MSG_XFERREADY.
        PostMessageA(f.parent, kFakeReady, 0, 0);
        return TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_EVENT)
    {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* m = static_cast<const MSG*>(event->pEvent);
        event->TWMessage = m->message == kFakeReady ? MSG_XFERREADY : MSG_NULL;
        // TWRC_DSEVENT claims the message for the source; the others are left to the application
        // to dispatch.
        return m->message == kFakeReady ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGEINFO)
    {
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        info->ImageWidth = f.lies.width;
        info->ImageLength = f.lies.length;
        info->BitsPerPixel = f.lies.bitsPerPixel;
        info->PixelType = f.lies.pixelType;
        // The image info request marks the start of an image, so the counts kept per image are
        // reset here.
        f.setupCalls = 0;
        f.written = 0;
        return TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_SETUPMEMXFER)
    {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        setup->Preferred = f.setupCalls++ == 0 ? f.lies.preferred1 : f.lies.preferred2;
        setup->MinBufSize = setup->MaxBufSize = setup->Preferred;
        return TWRC_SUCCESS;
    }
    if (dg == DG_IMAGE && dat == DAT_PALETTE8)
    {
        if (f.lies.paletteRefused)
            return TWRC_FAILURE;
        auto* palette = static_cast<TW_PALETTE8*>(data);
        // The count may be a lie such as 300, but the loop fills the 256 entries the structure has
        // and no more.
        palette->NumColors = f.lies.numColors;
        for (int i = 0; i < 256; ++i)
            palette->Colors[i] =
                TW_ELEMENT8{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 9}; // index, red, green, blue
        return TWRC_SUCCESS;
    }
    // The same value answers whichever capability is asked for. By TWAIN's rules the container
    // then belongs to the application, which frees it.
    if (dg == DG_CONTROL && dat == DAT_CAPABILITY && msg == MSG_GETCURRENT)
    {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        value->ItemType = TWTY_UINT16;
        value->Item = f.lies.flavour;
        GlobalUnlock(block);
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = block;
        return TWRC_SUCCESS;
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGEMEMXFER)
    {
        auto* xfer = static_cast<TW_IMAGEMEMXFER*>(data);
        f.lengths.push_back(xfer->Memory.Length);
        auto* memory = static_cast<uint8_t*>(xfer->Memory.TheMem);
        // Done before the first strip alone, after the importer has filled in its header, so the
        // damage is there when the finished block is examined.
        if (f.lies.scribbleHeader && f.written == 0)
        {
            // The header lies just before the strips of an RGB image.
            auto* header = reinterpret_cast<BITMAPINFOHEADER*>(memory - 40);
            header->biHeight = 30000;
        }
        // Success without bytes and without XFERDONE: a caller that waits for the end would loop
        // forever.
        if (f.lies.silent)
        {
            xfer->BytesWritten = 0;
            return TWRC_SUCCESS;
        }
        const uint64_t left = ImageBytes(f.lies) - f.written;
        // Honest writing: never past the length it was given.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, xfer->Memory.Length));
        std::memset(memory, f.lies.fill + f.image, n);
        f.written += n;
        // Only the reported count lies. A strip of 16 with an overclaim of 1000 reports 1016 while
        // 16 bytes were written, so any access past the block is the importer's own.
        xfer->BytesWritten = n + (f.image == 0 ? f.lies.overclaim : 0);
        return f.written >= ImageBytes(f.lies) ? TWRC_XFERDONE : TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER)
    {
        ++f.image;
        // Images still to come: with two images the first call answers 1 and the second 0, which
        // ends the session.
        static_cast<TW_PENDINGXFERS*>(data)->Count = static_cast<TW_UINT16>(f.lies.images - f.image);
        return TWRC_SUCCESS;
    }
    return TWRC_SUCCESS;
}

// Puts FakeEntry in place of the built-in source manager by registering it as ordinal 1 of
// twain_32.dll, so the importer runs unchanged against it.
class LyingSourceTest : public PImportTest
{
  protected:
    // The order matters: closing the import may still call FakeEntry, which needs g_fake. The real
    // entry is registered again before the pointer is cleared, so later tests do not reach the
    // fake.
    void TearDown() override
    {
        import.reset();
        win32::RegisterBuiltinOrdinal("twain_32.dll", 1, reinterpret_cast<FARPROC>(twain::DSM_Entry));
        g_fake = nullptr;
        PImportTest::TearDown();
    }
    // Acquires from the lying manager; the fake says XFERREADY as soon as it is enabled.
    void Acquire(const Lies& lies)
    {
        // Starts from a fresh state, so one test can acquire several times and `lengths` holds the
        // last acquisition alone.
        m_fake = Fake{};
        m_fake.lies = lies;
        g_fake = &m_fake;
        import = std::make_unique<PImport>();
        win32::RegisterBuiltinOrdinal("twain_32.dll", 1, reinterpret_cast<FARPROC>(FakeEntry));
        scanning = true;
        ASSERT_TRUE(import->Acquire());
        Pump();
    }
    // The largest single strip asked for, not a total; 0 if no strip was requested.
    uint64_t Room() const
    {
        uint64_t sum = 0;
        for (TW_UINT32 l : m_fake.lengths)
            sum = std::max<uint64_t>(sum, l);
        return sum;
    }
    Fake m_fake;
};

} // namespace

TEST_F(LyingSourceTest, AnHonestSmallImageTakesThePreferredStripsOfItsBlock)
{
    Acquire(Lies{});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->GetWidth(), 3);
    EXPECT_EQ(opened[0]->GetHeight(), 2);
    // Rows of 12 bytes, 24 bytes of image, room for 32: a strip of 16, then the remaining 16.
    ASSERT_EQ(m_fake.lengths.size(), 2u);
    EXPECT_EQ(m_fake.lengths[0], 16u);
    EXPECT_EQ(m_fake.lengths[1], 16u);
    EXPECT_EQ(PicturePixel(*opened[0], 0, 0), 0x5A5A5Au);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(scanFinished, 1);

    // An image of exactly two strips gets room for one more.
    opened.clear();
    Lies exact;
    exact.width = 4; // rows of 12, 2 rows: 24 bytes; 24 is a multiple of 12
    exact.preferred1 = exact.preferred2 = 12;
    Acquire(exact);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(m_fake.lengths.size(), 2u);
    EXPECT_EQ(m_fake.lengths[1], 12u) << "36 bytes of room: the second strip still has 12 of it";
}

TEST_F(LyingSourceTest, WithoutAPreferredSizeTheStripsAreRows)
{
    Lies lies;
    // A preferred size of 0 cannot serve as a divisor or a strip length; one row, 3 pixels padded
    // to 12 bytes, takes its place.
    lies.preferred1 = lies.preferred2 = 0;
    Acquire(lies);
    ASSERT_EQ(opened.size(), 1u) << "no division by nothing: the image comes";
    for (TW_UINT32 l : m_fake.lengths)
        EXPECT_EQ(l, 12u);
}

TEST_F(LyingSourceTest, ALargerSecondPreferredSizeIsBoundedByTheBlock)
{
    Lies lies;
    lies.width = 40;
    lies.length = 30; // 120-byte rows, 3600 bytes, room for 3616 at 16
    // The block is sized by the first answer: 3600 is 225 strips of 16, and one more gives 226 x
    // 16 = 3616. The second answer, 1048576, comes too late to enlarge it.
    lies.preferred2 = 1 << 20;
    Acquire(lies);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_LE(Room(), 3616u) << "never more than the block holds";
}

TEST_F(LyingSourceTest, ByteCountsBeyondTheStripAreRefusedAndTheNextImageStillComes)
{
    Lies lies;
    lies.overclaim = 1000;
    lies.images = 2;
    Acquire(lies);
    ASSERT_EQ(opened.size(), 1u) << "the second, honest image";
    // 0x5B is the fill of the second image, so the picture opened is not the overclaimed first
    // one.
    EXPECT_EQ(PicturePixel(*opened[0], 0, 0), 0x5B5B5Bu);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cannot be read"), std::string::npos);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(LyingSourceTest, SizesBeyondThirtyTwoBitsAndNoProgressAreRefused)
{
    struct Case
    {
        const char* name;
        Lies lies;
    } cases[5];
    cases[0].name = "70000 x 70000 at 24 bits";
    // Rows of 210000 bytes times 70000 make 14700000000 bytes. Cut to 32 bits that would be
    // 1815098112, a size that looks possible, so the check has to come before any narrowing.
    cases[0].lies.width = cases[0].lies.length = 70000;
    cases[1].name = "a width past the limit";
    // One row of 3145728 bytes fits easily in 32 bits, so it is the width itself that must be
    // refused.
    cases[1].lies.width = 1 << 20;
    cases[1].lies.length = 1;
    cases[2].name = "a negative length";
    // A negative height is meaningful in a DIB header, where it marks rows stored from the top,
    // but not as the length of a scan.
    cases[2].lies.length = -5;
    cases[3].name = "strips of nothing";
    cases[3].lies.silent = true;
    cases[4].name = "a bit count no DIB has";
    cases[4].lies.bitsPerPixel = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.clear();
        opened.clear();
        Acquire(c.lies);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(import->IsSourceOpen()) << "the session still ends";
    }
}

TEST_F(LyingSourceTest, PalettesOfTheirImagesDepthAreTakenOthersRefused)
{
    Lies palette;
    palette.pixelType = TWPT_PALETTE;
    palette.bitsPerPixel = 8;
    palette.width = 4;
    palette.length = 2;
    palette.fill = 3; // every pixel index 3
    palette.numColors = 16;
    Acquire(palette);
    ASSERT_EQ(opened.size(), 1u);
    // Entry 3 is filled as red 255 - 3 = 0xFC, green 3 / 2 = 1 and blue 9.
    EXPECT_EQ(PicturePixel(*opened[0], 1, 1), 0xFC0109u) << "entry 3 of the source's palette";

    // More colours than a table holds.
    opened.clear();
    palette.numColors = 300;
    Acquire(palette);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(boxes.size(), 1u);

    // A source that gives no palette: grey of the index.
    boxes.clear();
    // numColors is still 300, but a refused request leaves the palette unfilled, so that count
    // plays no part.
    palette.paletteRefused = true;
    Acquire(palette);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(PicturePixel(*opened[0], 0, 0), 0x030303u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LyingSourceTest, LineArtFollowsThePixelFlavour)
{
    Lies art;
    art.pixelType = TWPT_BW;
    art.bitsPerPixel = 1;
    art.width = 8;
    art.length = 2;
    art.fill = 0x0F; // the left four pixels 0, the right four 1
    art.flavour = TWPF_VANILLA;
    Acquire(art);
    ASSERT_EQ(opened.size(), 1u);
    // Pixel 0 is the top bit of the byte, 0 in 0x0F, and pixel 7 the lowest, which is 1. The same
    // bytes are scanned again below with the other flavour, and the colours swap.
    EXPECT_EQ(PicturePixel(*opened[0], 0, 0), 0xFFFFFFu) << "vanilla: a zero bit is white";
    EXPECT_EQ(PicturePixel(*opened[0], 7, 0), 0x000000u);
    opened.clear();
    art.flavour = TWPF_CHOCOLATE;
    Acquire(art);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(PicturePixel(*opened[0], 0, 0), 0x000000u) << "chocolate: a zero bit is black";
    EXPECT_EQ(PicturePixel(*opened[0], 7, 1), 0xFFFFFFu);
}

TEST_F(LyingSourceTest, ABlockWhoseHeaderNoLongerFitsIsNotOpened)
{
    Lies lies;
    // The header then claims 30000 rows of 12 bytes, 360000 in all, against a block made for two
    // rows.
    lies.scribbleHeader = true;
    Acquire(lies);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(received.size(), 1u);
    // Taken and opened are separate answers: the message came from the importer's own transfer, so
    // it is accepted, and the picture is then refused with a box.
    EXPECT_TRUE(received[0]) << "its own hand-over, taken and refused";
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LyingSourceTest, TwoPendingImagesGiveTwoNumberedPictures)
{
    Lies two;
    two.images = 2;
    Acquire(two);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::string(opened[0]->GetFileName().GetData()), "Unnamed1");
    EXPECT_EQ(std::string(opened[1]->GetFileName().GetData()), "Unnamed2");
    EXPECT_EQ(scanFinished, 1) << "the source closes after the second";
    EXPECT_FALSE(import->IsManagerOpen());
}

// The clipboard: round trips of each format, the system's synthesised formats, content of other
// programs taken in through the display, two of our processes sharing the clipboard, and files
// dropped from other programs.
#include "InputTestSupport.h"
#include "PeerProcess.h"
#include "TestEnv.h"

#include "dropblock.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{

// Checks clipboard, global memory and file-drop calls by the bytes, handles, owners and messages
// they leave behind. Round trips build a block with GlobalOf, hand it over with Place and read it
// with BytesOf while the clipboard is open; MakeDib and DibPixel serve the picture formats in the
// same way. The fixture resets the clipboard and removes its shared file before each test, so
// content cannot carry over. Content of other programs is injected into the display and pumped
// before it is read. ClipboardChild.Run is the second process of TwoProcessesShareIt and skips
// itself when run alone.
constexpr const char* kRoleVar = "BROVISTA_CLIP_TEST_ROLE";
constexpr const char* kBlockName = "Brovista Test Block";

// The block gets exactly the given bytes and no terminator. Text callers therefore pass a length
// that counts the NUL, such as std::string("one", 4). Once SetClipboardData accepts the handle,
// the clipboard owns it and the test must not free it.
HGLOBAL GlobalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    EXPECT_NE(h, nullptr);
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Takes the length from GlobalSize rather than from a terminator, so embedded and trailing NULs
// show up in comparisons. A handle that cannot be locked, null included, gives an empty string,
// which then fails the caller's comparison.
std::string BytesOf(HANDLE h)
{
    const SIZE_T n = GlobalSize(h);
    const void* p = GlobalLock(h);
    if (!p)
        return {};
    std::string out(static_cast<const char*>(p), n);
    GlobalUnlock(h);
    return out;
}

// A packed 32-bit DIB of w x h, rows as the sign of h says, pixel (x, y) = 0x00RRGGBB from f.
std::string MakeDib(int w, int h, uint32_t (*f)(int, int))
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    const int rows = std::abs(h);
    for (int r = 0; r < rows; ++r)
    {
        // A positive height stores the bottom row first: with h = 3, memory row 0 holds y = 2. A
        // negative height stores y = 0 first. Rows need no padding, since 4-byte pixels already
        // end on a 4-byte boundary.
        const int y = h > 0 ? rows - 1 - r : r;
        for (int x = 0; x < w; ++x)
        {
            const uint32_t v = f(x, y);
            out.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    return out;
}

// Each step in x adds to red and each step in y to green, so swapped axes or flipped rows change
// the value: (1, 0) gives 0x112030 and (0, 1) gives 0x102130.
uint32_t Pattern(int x, int y)
{
    return uint32_t(0x102030 + x * 0x010000 + y * 0x000100);
}

// The pixel (x, y) of a packed 32-bit DIB of either row order.
uint32_t DibPixel(const std::string& dib, int x, int y)
{
    // Copied out rather than cast, since the bytes of a string need not be aligned for the header
    // type.
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    const int rows = std::abs(h.biHeight);
    const int row = h.biHeight > 0 ? rows - 1 - y : y;
    uint32_t v = 0;
    // For pixel (1, 0) of a 4 x 3 bottom-up DIB the row is 2 and the offset 40 + (2 * 4 + 1) * 4 =
    // 76. Nothing is checked against the size of the string, so callers compare that first where
    // it can differ.
    std::memcpy(&v, dib.data() + h.biSize + (size_t(row) * h.biWidth + x) * 4, 4);
    // The fourth byte of a BI_RGB pixel carries no colour, so it is masked off before comparing.
    return v & 0xFFFFFF;
}

// Opens without a window, so emptying here leaves the clipboard with no owner. The ASSERT macros
// return from this helper and not from the test that called it.
void Place(UINT format, HANDLE h, bool empty = true)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (empty)
    {
        ASSERT_TRUE(EmptyClipboard());
    }
    // An EXPECT, so that the clipboard is still closed when placing fails; left open, it would
    // spoil the steps that follow.
    EXPECT_EQ(SetClipboardData(format, h), h);
    ASSERT_TRUE(CloseClipboard());
}

class ClipboardTest : public inputtest::InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        win32::clipboard::Reset();
        // Reset is followed by removing the shared file, because content published by an earlier
        // test could otherwise be read back from it.
        unlink(win32::clipboard::SharedFilePath().c_str());
        m_window = Make(10, 10, 100, 100);
    }
    void TearDown() override
    {
        // The clipboard is reset while the base fixture is still up, the reverse of the order in
        // SetUp.
        win32::clipboard::Reset();
        InputFixture::TearDown();
    }
    HWND m_window = nullptr;
};

} // namespace

TEST(GlobalMemory, LockCountsSizesAndStaleHandles)
{
    HGLOBAL fixed = GlobalAlloc(GPTR, 10);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), fixed) << "a fixed block's handle is its address";
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(fixed)), 10), std::string(10, '\0'));

    HGLOBAL movable = GlobalAlloc(GHND, 7);
    ASSERT_NE(movable, nullptr);
    EXPECT_EQ(GlobalSize(movable), 7u);
    void* p = GlobalLock(movable);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalLock(movable), p);
    EXPECT_EQ(GlobalFlags(movable) & GMEM_LOCKCOUNT, 2u);
    // GlobalUnlock returns whether the block is still locked: the count goes from 2 to 1 here and
    // to 0 on the next call. FALSE therefore means either the last unlock or a failure, and only
    // the last error tells them apart.
    EXPECT_TRUE(GlobalUnlock(movable));
    EXPECT_FALSE(GlobalUnlock(movable));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(movable));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    // The address still leads back to its handle at lock count 0, as the block has not been freed.
    EXPECT_EQ(GlobalHandle(p), movable);

    EXPECT_EQ(GlobalFree(movable), nullptr);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    // Freed and made-up handles fail without touching memory.
    EXPECT_EQ(GlobalLock(movable), nullptr);
    EXPECT_EQ(GlobalSize(fixed), 0u);
    // GlobalFree returns null on success and the handle itself on failure, so a second free hands
    // back its argument.
    EXPECT_EQ(GlobalFree(movable), movable);
    int local = 0;
    EXPECT_EQ(GlobalLock(&local), nullptr);
    EXPECT_EQ(GlobalAlloc(0x80000000u, 4), nullptr);
}

TEST_F(ClipboardTest, EachFormatComesBackAsPlaced)
{
    const UINT block = RegisterClipboardFormatA(kBlockName);
    // Registered formats take ids from 0xC000 up, apart from the predefined ones such as CF_TEXT.
    ASSERT_GE(block, 0xC000u);
    const std::string dib = MakeDib(3, -2, Pattern);
    const std::u16string wide = u"Gr\u00fc\u00dfe \u20ac";
    // The terminator is counted in: 7 UTF-16 units and the NUL make 16 bytes.
    const std::string wideBytes(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
    // The explicit length is needed because the data begins with a NUL; without it the string
    // would be empty.
    const std::string binary("\x00\x01\xff layer", 9);
    // Bytes must return unaltered, whatever they mean. The CF_TEXT case has 13 bytes: 11 of text,
    // the written \0 and the literal's own terminator, so a copy that stopped at the first NUL
    // would come back short.
    struct Case
    {
        UINT format;
        std::string bytes;
    } cases[] = {
        {CF_TEXT, std::string("hello \xc3\xa9t\xc3\xa9\0", 13)},
        {CF_UNICODETEXT, wideBytes},
        {CF_DIB, dib},
        {block, binary},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Place(c.format, GlobalOf(c.bytes));
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_TRUE(IsClipboardFormatAvailable(c.format));
        // The returned handle stays the clipboard's property. It is read before closing and never
        // freed here.
        HANDLE h = GetClipboardData(c.format);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(BytesOf(h), c.bytes);
        // Passing 0 starts the enumeration. Formats the system derives from the placed one must
        // come after it.
        EXPECT_EQ(EnumClipboardFormats(0), c.format) << "the placed format comes first";
        EXPECT_TRUE(CloseClipboard());
    }
}

TEST_F(ClipboardTest, TextIsOfferedInBothWidths)
{
    // CF_TEXT is UTF-8 here: 1 + 3 + 4 bytes for the three characters, then the NUL. The last
    // character lies outside the 16-bit range, so the conversion has to produce a surrogate pair.
    Place(CF_TEXT, GlobalOf(std::string("A\xe2\x82\xac\xf0\x9f\x98\x80", 8) + '\0'));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The derived CF_UNICODETEXT is counted along with the placed CF_TEXT.
    EXPECT_EQ(CountClipboardFormats(), 2);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    // Four UTF-16 units, as the last character takes two; with the terminator that is 10 bytes.
    const std::u16string expected = u"A\u20ac\U0001F600";
    EXPECT_EQ(BytesOf(wide),
              std::string(reinterpret_cast<const char*>(expected.c_str()), (expected.size() + 1) * 2));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), wide) << "the synthesised handle is kept, not made anew";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    CloseClipboard();

    const std::u16string back = u"x\u00e9";
    // Two units and the terminator are 6 bytes. Converted back, x takes one byte, the accented
    // letter two and the NUL one, which makes the 4 expected below.
    Place(CF_UNICODETEXT, GlobalOf(std::string(reinterpret_cast<const char*>(back.c_str()), 6)));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("x\xc3\xa9\0", 4));
    CloseClipboard();
}

TEST_F(ClipboardTest, DibAndBitmapStandForEachOther)
{
    // A bottom-up DIB becomes a bitmap with the same pixels.
    Place(CF_DIB, GlobalOf(MakeDib(4, 3, Pattern)));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    // A blank top-down picture serves as both description and buffer: GetDIBits reads the 40-byte
    // header to learn the wanted layout and writes 3 rows of 16 bytes behind it. Asking for
    // top-down rows from a bottom-up source also tests the row conversion.
    std::string readBack = MakeDib(4, -3, [](int, int) { return 0u; });
    // The return value is the number of rows copied, so 3 means the whole picture.
    ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 3, &readBack[40], reinterpret_cast<BITMAPINFO*>(readBack.data()),
                        DIB_RGB_COLORS),
              3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(DibPixel(readBack, x, y), Pattern(x, y)) << x << "," << y;
    CloseClipboard();

    // A bitmap becomes a DIB; the clipboard owns the bitmap it was given.
    HBITMAP placed = CreateBitmap(2, 2, 1, 32, nullptr);
    std::string pixels = MakeDib(2, -2, Pattern);
    SetDIBits(nullptr, placed, 0, 2, &pixels[40], reinterpret_cast<BITMAPINFO*>(pixels.data()),
              DIB_RGB_COLORS);
    Place(CF_BITMAP, placed);
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string dib = BytesOf(GetClipboardData(CF_DIB));
    // 40 bytes of header and 2 * 2 * 4 of pixels must be there before DibPixel may index into
    // them.
    ASSERT_GE(dib.size(), 40u + 16u);
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 2);
    // Either row order is a valid answer, and DibPixel reads both.
    EXPECT_EQ(std::abs(h.biHeight), 2);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(DibPixel(dib, 1, 0), Pattern(1, 0));
    EXPECT_EQ(DibPixel(dib, 0, 1), Pattern(0, 1));
    ASSERT_TRUE(EmptyClipboard());
    // GetObjectType gives 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(placed), 0u) << "emptying frees the bitmap";
    CloseClipboard();
}

TEST_F(ClipboardTest, RulesOfOpeningAndPlacing)
{
    EXPECT_EQ(SetClipboardData(CF_TEXT, GlobalOf("x")), nullptr) << "not open";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(EmptyClipboard());
    ASSERT_TRUE(OpenClipboard(m_window));
    EXPECT_EQ(GetOpenClipboardWindow(), m_window);
    bool otherThread = true;
    // Ownership of the open clipboard belongs to a thread, so a second thread of the same process
    // is refused too. Joining at once makes the result ready for the check below.
    std::thread([&] { otherThread = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherThread) << "another thread cannot open it meanwhile";
    EXPECT_TRUE(EmptyClipboard());
    // In Win32 a null handle promises data to be supplied later; here that promise is refused.
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "no late rendering";
    int local = 0;
    EXPECT_EQ(SetClipboardData(CF_TEXT, &local), nullptr) << "not a global memory block";
    HGLOBAL first = GlobalOf(std::string("one", 4));
    HGLOBAL second = GlobalOf(std::string("two", 4));
    SetClipboardData(CF_TEXT, first);
    SetClipboardData(CF_TEXT, second);
    EXPECT_FALSE(win32::globalmem::IsLive(first)) << "a replaced block is freed";
    // Placing CF_TEXT twice leaves one entry, counted with its derived Unicode form.
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_TRUE(CloseClipboard());
    // The owner is the window that had the clipboard open when it was emptied, and it stays the
    // owner after closing.
    EXPECT_EQ(GetClipboardOwner(), m_window);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "closed";
    EXPECT_FALSE(CloseClipboard());

    char name[64];
    const UINT id = RegisterClipboardFormatA(kBlockName);
    EXPECT_EQ(RegisterClipboardFormatA("brovista test BLOCK"), id) << "names compare without case";
    EXPECT_NE(RegisterClipboardFormatA("Another"), id);
    EXPECT_EQ(GetClipboardFormatNameA(id, name, sizeof name), int(std::strlen(kBlockName)));
    EXPECT_STREQ(name, kBlockName);
    // A 5-byte buffer takes 4 characters and the NUL. The return value counts the characters
    // copied and leaves out the terminator.
    EXPECT_EQ(GetClipboardFormatNameA(id, name, 5), 4);
    EXPECT_STREQ(name, "Brov");
    // Predefined formats have no registered name to return.
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

TEST_F(ClipboardTest, SharedFileIsPrivateAndHoldsThePublishedTypes)
{
    const UINT block = RegisterClipboardFormatA(kBlockName);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalOf(std::string("shared", 7)));
    SetClipboardData(block, GlobalOf("BLOCK"));
    CloseClipboard();
    struct stat st
    {
    };
    ASSERT_EQ(stat(win32::clipboard::SharedFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Read after CloseClipboard, when the placed formats have been published to the file.
    const std::string file = testenv::ReadFile(win32::clipboard::SharedFilePath());
    EXPECT_NE(file.find("UTF8_STRING"), std::string::npos);
    EXPECT_NE(file.find(kBlockName), std::string::npos);
    // The search is case-sensitive and the format's name contains "Block", so this match comes
    // from the data and not from the name.
    EXPECT_NE(file.find("BLOCK"), std::string::npos);
}

TEST_F(ClipboardTest, OtherProgramsContentIsReadAndKeptBesidePlacedFormats)
{
    const UINT block = RegisterClipboardFormatA(kBlockName);
    // A BMP file is a 14-byte file header followed by a DIB. The header is "BM" and 12 bytes, of
    // which the four at offset 10 say where the pixels begin: 14 + 40 = 54.
    std::string bmp = "BM" + std::string(12, '\0') + MakeDib(2, 2, Pattern);
    const uint32_t bitsAt = 14 + 40;
    std::memcpy(&bmp[10], &bitsAt, 4);
    m_display->InjectForeignClipboard(
        {{"UTF8_STRING", "from outside"}, {"image/bmp", bmp}, {"TIMESTAMP", "1"}});
    // The display's events have to be handled before the new content can be seen.
    Pump();

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats(), 4) << "text, Unicode text, DIB and bitmap";
    // The 12 bytes arrive without a terminator and one is added, as CF_TEXT readers rely on it.
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("from outside", 13));
    const std::string dib = BytesOf(GetClipboardData(CF_DIB));
    // The 14-byte file header has been taken off, which leaves 56 bytes of packed DIB.
    ASSERT_EQ(dib.size(), 40u + 16u);
    EXPECT_EQ(DibPixel(dib, 1, 1), Pattern(1, 1));
    EXPECT_NE(GetClipboardData(CF_BITMAP), nullptr);
    // Placed without emptying: what the other program put there stays.
    SetClipboardData(block, GlobalOf("mine"));
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(nullptr));
    // Data in a registered format stays as it was: 4 bytes, with no NUL added.
    EXPECT_EQ(BytesOf(GetClipboardData(block)), "mine");
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("from outside", 13));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
}

TEST_F(ClipboardTest, DamagedBitmapsFromOutsideGiveNothing)
{
    const std::string good = MakeDib(2, 2, Pattern);
    // Builds a BMP whose header has been altered while its pixel data stays at the 16 bytes of a 2
    // x 2 picture, so sizes claimed by the header no longer match what is there.
    auto withHeader = [&](auto change)
    {
        std::string dib = good;
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib.data(), sizeof h);
        change(h);
        std::memcpy(dib.data(), &h, sizeof h);
        return "BM" + std::string(12, '\0') + dib;
    };
    // Each entry breaks one thing. A height of 100000 claims 800000 bytes of pixels, and the huge
    // width overflows 32 bits once multiplied by 4. After the oversized header, palette and
    // compression cases come a header cut short and a wrong signature.
    const std::vector<std::string> damaged = {
        withHeader([](BITMAPINFOHEADER& h) { h.biHeight = 100000; }),
        withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x7fffffff; }),
        withHeader([](BITMAPINFOHEADER& h) { h.biSize = 0x7fffffff; }),
        withHeader(
            [](BITMAPINFOHEADER& h)
            {
                h.biBitCount = 8;
                // At 4 bytes a palette entry this is 2^32 bytes, which wraps to 0 in 32-bit
                // arithmetic and would pass a careless size check.
                h.biClrUsed = 0x40000000;
            }),
        withHeader([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }),
        "BM" + std::string(20, '\0'),
        "XX" + good,
    };
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i);
        m_display->InjectForeignClipboard({{"image/bmp", damaged[i]}});
        Pump();
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
        EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
        CloseClipboard();
    }
}

TEST_F(ClipboardTest, EmptyingTellsTheOldOwner)
{
    HWND other = Make(200, 10, 50, 50);
    Place(CF_TEXT, GlobalOf("a")); // owner: none
    ASSERT_TRUE(OpenClipboard(m_window));
    // Nobody is told here, since Place left no owner; from now on m_window is the owner.
    EmptyClipboard();
    CloseClipboard();
    // Drops the messages recorded so far, so that the count below covers just the second emptying.
    Take();
    ASSERT_TRUE(OpenClipboard(other));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Of(m_window, WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(GetClipboardOwner(), other);
}

// Two processes share the clipboard on the headless display: each sees what the other placed.
TEST_F(ClipboardTest, TwoProcessesShareIt)
{
    const UINT block = RegisterClipboardFormatA(kBlockName);
    // Opened with a window so that emptying makes it the owner; the child compares the owner it
    // sees with this handle.
    ASSERT_TRUE(OpenClipboard(m_window));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalOf(std::string("from parent", 12)));
    SetClipboardData(block, GlobalOf(std::string("\x01\x00\x02", 3)));
    CloseClipboard();

    // Runs ClipboardChild.Run in a new process. Both must use the same runtime folder to share one
    // clipboard, and the owner's handle travels as decimal text.
    testenv::PeerProcess child(
        "ClipboardChild.Run", kRoleVar, "child",
        {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()},
         {"BROVISTA_DISPLAY", "headless"},
         {"BROVISTA_CLIP_TEST_OWNER", std::to_string(reinterpret_cast<uintptr_t>(m_window))}});
    ASSERT_TRUE(child.Started());
    // If an ASSERT ends the child's test early, no report is sent; the missing line becomes "no
    // report" and fails here as well.
    ASSERT_EQ(child.ReadLine(120000).value_or("no report"), "passed")
        << "the child did not read what the parent placed";
    // The report pipe closes when the child has ended.
    ASSERT_FALSE(child.ReadLine(120000).has_value());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(block)) << "the child emptied the clipboard";
    const std::u16string expected = u"from child \u2713";
    EXPECT_EQ(BytesOf(GetClipboardData(CF_UNICODETEXT)),
              std::string(reinterpret_cast<const char*>(expected.c_str()), (expected.size() + 1) * 2));
    // The child placed Unicode text only, so this is derived from it: 11 bytes, 3 for the check
    // mark and the NUL make 15.
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("from child \xe2\x9c\x93", 15));
    CloseClipboard();
    // The child opened the clipboard without a window, so its emptying left no owner.
    EXPECT_EQ(GetClipboardOwner(), nullptr) << "the child's window is gone";
}

TEST(ClipboardChild, Run)
{
    // The parent sets this variable for its helper. In an ordinary run it is absent and the test
    // must not touch the clipboard.
    if (!std::getenv(kRoleVar))
        GTEST_SKIP() << "runs only as the helper of ClipboardTest.TwoProcessesShareIt";
    display::UseHeadless();
    const UINT block = RegisterClipboardFormatA(kBlockName);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("from parent", 12));
    EXPECT_EQ(BytesOf(GetClipboardData(block)), std::string("\x01\x00\x02", 3));
    const std::string owner = std::getenv("BROVISTA_CLIP_TEST_OWNER");
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(GetClipboardOwner())), owner);
    EXPECT_TRUE(EmptyClipboard());
    const std::u16string text = u"from child \u2713";
    SetClipboardData(CF_UNICODETEXT, GlobalOf(std::string(reinterpret_cast<const char*>(text.c_str()),
                                                          (text.size() + 1) * 2)));
    EXPECT_TRUE(CloseClipboard());
    // Sent after the checks, since the parent goes on as soon as it has this line and then waits
    // for the pipe to close.
    testenv::PeerReport(::testing::Test::HasFailure() ? "failed" : "passed");
    if (::testing::Test::HasFailure())
        std::_Exit(1);
}

TEST_F(ClipboardTest, FilesDroppedByOtherProgramsArriveAsDropFiles)
{
    // A popup's position is in screen coordinates, so the drop at (330, 340) is (30, 40) inside
    // it. That point also lies within the child, which covers 20 to 70 both ways, so the drop has
    // to pass from the child up to the parent.
    HWND parent = Make(300, 300, 200, 200, inputtest::kPlainClass, WS_POPUP | WS_VISIBLE);
    HWND child = Make(20, 20, 50, 50, inputtest::kPlainClass, WS_CHILD | WS_VISIBLE, parent);
    DragAcceptFiles(parent, TRUE);
    Take();
    display::Event e;
    e.kind = display::Event::Kind::DropFiles;
    e.x = 330;
    e.y = 340;
    e.files = {"/home/u/a picture.jpg", "/tmp/\xc3\xa9t\xc3\xa9.png"};
    e.window = win32::NativeIdOfWindow(parent);
    m_display->Inject(e);
    Pump();
    auto drops = Of(parent, WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u) << "the child does not accept files, its parent does";
    EXPECT_TRUE(Of(child, WM_DROPFILES).empty());
    HDROP drop = reinterpret_cast<HDROP>(drops[0].wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[MAX_PATH];
    // Without a buffer the length is returned: 14 bytes of UTF-8, as each accented letter takes
    // two, and no NUL counted.
    EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 14u);
    EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof name), 14u);
    EXPECT_STREQ(name, "/tmp/\xc3\xa9t\xc3\xa9.png");
    EXPECT_EQ(DragQueryFileA(drop, 0, name, 5), 4u);
    EXPECT_STREQ(name, "/hom");
    EXPECT_EQ(DragQueryFileA(drop, 2, name, sizeof name), 0u);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 30);
    EXPECT_EQ(pt.y, 40);
    // Ends the life of the handle, so the names and the point are read before it.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u) << "finished";

    // A window that does not accept files gets nothing.
    DragAcceptFiles(parent, FALSE);
    Take();
    m_display->Inject(e);
    Pump();
    EXPECT_TRUE(Take({WM_DROPFILES}).empty());
}

TEST_F(ClipboardTest, FileListsTravelAsUriLists)
{
    // Placed here: offered to other programs as addresses, and to file managers as a copied list.
    const std::string block = win32::dropfiles::DropBlockOfNames({"/tmp/a b.jpg", "/tmp/%x.png"});
    Place(CF_HDROP, GlobalOf(block));
    const std::string file = testenv::ReadFile(win32::clipboard::SharedFilePath());
    EXPECT_NE(file.find("text/uri-list"), std::string::npos);
    // A space becomes %20 and a percent sign %25; left alone, "%x" would look like the start of an
    // escape. Each line of the URI list ends in CR LF, while the copied list below is parted by a
    // bare LF.
    EXPECT_NE(file.find("file:///tmp/a%20b.jpg\r\nfile:///tmp/%25x.png\r\n"), std::string::npos);
    EXPECT_NE(file.find("copy\nfile:///tmp/a%20b.jpg\nfile:///tmp/%25x.png"), std::string::npos);

    // From another program: its local files only, as a block DragQueryFile reads.
    m_display->InjectForeignClipboard(
        {{"text/uri-list",
          "# comment\r\nfile:///home/u/one.jpg\r\nhttp://example.org/x.jpg\r\n"
          "file://otherhost/two.jpg\r\nfile:///home/u/two%20words.png\r\nfile:///bad%00name\r\n"}});
    Pump();
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // Two of the six lines remain: the comment, the http address, the file on another host and the
    // name with an encoded NUL are left out.
    ASSERT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    char name[260];
    DragQueryFileA(drop, 0, name, sizeof name);
    EXPECT_STREQ(name, "/home/u/one.jpg");
    DragQueryFileA(drop, 1, name, sizeof name);
    EXPECT_STREQ(name, "/home/u/two words.png");
    CloseClipboard();
}

TEST(DropBlock, NamesAreReadWithinTheBlock)
{
    const std::string block = win32::dropfiles::DropBlockOfNames({"/a", "", "/b/c"});
    // 20 bytes of header, "/a" and "/b/c" with their NULs, and the NUL that ends the list. The
    // empty name is skipped, because written out it would end the list early.
    EXPECT_EQ(block.size(), 20u + 3u + 5u + 1u);
    EXPECT_EQ(win32::dropfiles::NamesOfDropBlock(block.data(), block.size()),
              (std::vector<std::string>{"/a", "/b/c"}));
    // Cut short: the last name ends with the block.
    EXPECT_EQ(win32::dropfiles::NamesOfDropBlock(block.data(), 20 + 4),
              (std::vector<std::string>{"/a", "/"}));
    // A header that points outside or into itself gives nothing.
    std::string bad = block;
    // The first header field is the offset of the names. 100 lies beyond the 29-byte block, and
    // the 4 tried next falls inside the 20-byte header.
    bad[0] = 100;
    EXPECT_TRUE(win32::dropfiles::NamesOfDropBlock(bad.data(), bad.size()).empty());
    bad[0] = 4;
    EXPECT_TRUE(win32::dropfiles::NamesOfDropBlock(bad.data(), bad.size()).empty());
    EXPECT_TRUE(win32::dropfiles::NamesOfDropBlock(block.data(), 10).empty());
    // Wide names, as Windows programs place them.
    std::string wide = block.substr(0, 20);
    // The flag sits behind the 4-byte offset, the 8-byte point and another 4-byte field, hence
    // byte 16.
    wide[16] = 1; // fWide
    const char16_t text[] = u"/w\u00e9";
    // sizeof takes in the terminator of the name, and the two zero bytes added next are the empty
    // wide name that ends the list.
    wide.append(reinterpret_cast<const char*>(text), sizeof text);
    wide.append(2, '\0');
    EXPECT_EQ(win32::dropfiles::NamesOfDropBlock(wide.data(), wide.size()),
              (std::vector<std::string>{"/w\xC3\xA9"}));
}

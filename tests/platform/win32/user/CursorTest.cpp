// Cursors: the system's shapes, cursors of the program's resources, the current cursor, the show
// count, the pointer's position and its confinement.
#include "windows.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{

// Checks the cursor calls in four areas: handles and where they come from, the current cursor of a
// thread, the show count, and the pointer's position with its clip rectangle. Public calls do the
// work, while helpers in the win32 namespace reveal what a handle stands for and which shape would
// be visible. The pointer state outlives a single test, so the fixture resets it on both sides of
// each one.
class CursorTest : public ::testing::Test
{
  protected:
    void SetUp() override { win32::pointer::Reset(); }
    void TearDown() override
    {
        // Lifts a confinement that a test may leave behind when an ASSERT ends it early.
        ClipCursor(nullptr);
        win32::pointer::Reset();
    }
};

HINSTANCE Program()
{
    return GetModuleHandleA(nullptr);
}

} // namespace

TEST_F(CursorTest, SystemCursorsAreSharedHandlesWithTheirShapes)
{
    struct Case
    {
        LPCSTR id;
        display::Cursor shape;
    } cases[] = {
        {IDC_ARROW, display::Cursor::Arrow},
        {IDC_IBEAM, display::Cursor::IBeam},
        {IDC_WAIT, display::Cursor::Wait},
        {IDC_CROSS, display::Cursor::Cross},
        {IDC_UPARROW, display::Cursor::UpArrow},
        {IDC_SIZENWSE, display::Cursor::SizeNWSE},
        {IDC_SIZENESW, display::Cursor::SizeNESW},
        {IDC_SIZEWE, display::Cursor::SizeWE},
        {IDC_SIZENS, display::Cursor::SizeNS},
        {IDC_SIZEALL, display::Cursor::SizeAll},
        {IDC_NO, display::Cursor::No},
        {IDC_HAND, display::Cursor::Hand},
        {IDC_APPSTARTING, display::Cursor::AppStarting},
        {IDC_HELP, display::Cursor::Help},
    };
    // Collects the handles to prove that no two system cursors share one; insert reports false for
    // a handle already in the set.
    std::set<HCURSOR> seen;
    for (const Case& c : cases)
    {
        HCURSOR h = LoadCursorA(nullptr, c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LoadCursorA(nullptr, c.id), h);
        EXPECT_EQ(win32::DisplayShapeOf(h), c.shape);
        // A system cursor's id is a small number stored in the pointer itself, so the cast gives
        // the number back.
        EXPECT_EQ(win32::SystemCursorId(h), static_cast<int>(reinterpret_cast<uintptr_t>(c.id)));
        EXPECT_TRUE(seen.insert(h).second);
        // Shared cursors survive DestroyCursor.
        EXPECT_TRUE(DestroyCursor(h));
        EXPECT_EQ(win32::DisplayShapeOf(h), c.shape);
    }
    // Clearing the error first proves that the code read below was set by this failing load.
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32000)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadCursorA(nullptr, "CUR_ANYTHING"), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, nullptr), nullptr);
    // A null handle is a valid question: it has no system id and counts as a hidden cursor.
    EXPECT_EQ(win32::SystemCursorId(nullptr), 0);
    EXPECT_EQ(win32::DisplayShapeOf(nullptr), display::Cursor::Hidden);
}

// Runs in a new thread because the current cursor belongs to a thread, and the test thread's may
// already have been changed by another test.
TEST_F(CursorTest, SetCursorReturnsThePreviousOneStartingWithTheArrow)
{
    std::thread(
        []
        {
            HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
            HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
            EXPECT_EQ(GetCursor(), arrow);
            EXPECT_EQ(SetCursor(wait), arrow);
            EXPECT_EQ(GetCursor(), wait);
            EXPECT_EQ(win32::VisibleCursorShape(), display::Cursor::Wait);
            EXPECT_EQ(SetCursor(nullptr), wait);
            EXPECT_EQ(win32::VisibleCursorShape(), display::Cursor::Hidden);
            // Null here means that no cursor was set before, not that the call failed.
            EXPECT_EQ(SetCursor(arrow), nullptr);
        })
        .join();
    // Each thread has its own current cursor.
    std::thread([] { EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW)); }).join();
}

TEST_F(CursorTest, ShowCountHidesTheCursorBelowZero)
{
    SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
    // ShowCursor returns the new count, not the old one, so -1 also shows that the count began at
    // 0. The cursor is visible from 0 upwards: after two hides, the first show reaches only -1 and
    // the second brings it back.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(win32::VisibleCursorShape(), display::Cursor::Hidden);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(win32::VisibleCursorShape(), display::Cursor::Hidden);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(win32::VisibleCursorShape(), display::Cursor::IBeam);
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST_F(CursorTest, ProgramCursorsComeFromItsCursorResources)
{
    struct Case
    {
        LPCSTR name;
        int hotX, hotY;
        display::Cursor shape;
    } cases[] = {
        {"TESTCROSS", 16, 15, display::Cursor::Cross}, // hot spot in the middle: a precise point
        {"testarrow", 1, 2, display::Cursor::Arrow},
        {"TESTHAND", 12, 3, display::Cursor::Hand},
        {MAKEINTRESOURCEA(7), 5, 9, display::Cursor::Arrow}, // hot spot and image, as modules keep them
    };
    for (const Case& c : cases)
    {
        HCURSOR h = LoadCursorA(Program(), c.name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LoadCursorA(Program(), c.name), h); // shared: every load gives the same one
        win32::CursorImage image;
        ASSERT_TRUE(win32::GetCursorImage(h, image));
        EXPECT_EQ(image.hotX, c.hotX);
        EXPECT_EQ(image.hotY, c.hotY);
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        EXPECT_FALSE(image.bytes.empty());
        // A program cursor is mapped to one of the display's own shapes, yet its system id stays
        // 0, even when that shape is the same as a system cursor's.
        EXPECT_EQ(win32::DisplayShapeOf(h), c.shape);
        EXPECT_EQ(win32::SystemCursorId(h), 0);
    }
    // A name of "#" and decimal digits means the integer id, so both spellings must reach the same
    // shared handle.
    EXPECT_EQ(LoadCursorA(Program(), "#7"), LoadCursorA(Program(), MAKEINTRESOURCEA(7)));
    EXPECT_EQ(LoadCursorA(Program(), "NO_SUCH_CURSOR"), nullptr);
    // An entry pointing past the end of the file is refused, not read.
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(Program(), "BROKEN"), nullptr);
    // The name exists but its data can't be reached, so the error differs from the one for an
    // unknown name.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));

    // A program cursor can be made current like any other.
    HCURSOR cross = LoadCursorA(Program(), "TESTCROSS");
    SetCursor(cross);
    // SetCursor hands back the previous cursor, which proves that `cross` really was current.
    EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), cross);
}

TEST_F(CursorTest, CreatedCursorsBelongToTheCallerUntilDestroyed)
{
    // Each plane has one bit per pixel: 32 pixels are 4 bytes a row, and 32 rows make 128 bytes.
    // The image check below expects both planes together, 256 bytes.
    BYTE andPlane[32 * 4], xorPlane[32 * 4];
    std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);
    std::fill(std::begin(xorPlane), std::end(xorPlane), 0x00);
    HCURSOR h = CreateCursor(nullptr, 3, 4, 32, 32, andPlane, xorPlane);
    ASSERT_NE(h, nullptr);
    win32::CursorImage image;
    ASSERT_TRUE(win32::GetCursorImage(h, image));
    EXPECT_EQ(image.hotX, 3);
    EXPECT_EQ(image.bytes.size(), sizeof andPlane + sizeof xorPlane);
    EXPECT_TRUE(DestroyCursor(h));
    // Unlike the shared cursors, a created one is gone after DestroyCursor: its image can't be
    // fetched and a second destroy fails.
    EXPECT_FALSE(win32::GetCursorImage(h, image));
    SetLastError(0);
    EXPECT_FALSE(DestroyCursor(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    // A hot spot outside the image is refused.
    EXPECT_EQ(CreateCursor(nullptr, 32, 0, 32, 32, andPlane, xorPlane), nullptr);
    // The hot spot is valid here, so the missing AND plane alone causes the refusal.
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 32, 32, nullptr, xorPlane), nullptr);
}

TEST_F(CursorTest, ClipCursorConfinesThePointer)
{
    ASSERT_TRUE(SetCursorPos(500, 400));
    // Right and bottom are exclusive, so x may run from 100 to 299 and y from 50 to 249. The
    // pointer at (500, 400) is therefore pulled to (299, 249).
    const RECT clip{100, 50, 300, 250};
    ASSERT_TRUE(ClipCursor(&clip));
    POINT p{};
    GetCursorPos(&p);
    // The pointer was outside: it is brought in at once.
    EXPECT_EQ(p.x, 299);
    EXPECT_EQ(p.y, 249);
    RECT r{};
    ASSERT_TRUE(GetClipCursor(&r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 250);

    struct Case
    {
        // ex and ey are the expected position. Each axis is limited on its own: (1000, 100)
        // becomes (299, 100), and (200, 900) becomes (200, 249).
        int x, y, ex, ey;
    } cases[] = {{150, 60, 150, 60}, {0, 0, 100, 50}, {1000, 100, 299, 100}, {200, 900, 200, 249}};
    for (const Case& c : cases)
    {
        SetCursorPos(c.x, c.y);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.ex);
        EXPECT_EQ(p.y, c.ey);
    }

    ASSERT_TRUE(ClipCursor(nullptr));
    SetCursorPos(1000, 900);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1000);
    ASSERT_TRUE(GetClipCursor(&r));
    // With no confinement set, GetClipCursor reports the whole virtual screen rather than failing.
    const RECT screen = win32::CurrentScreenLayout().virtualScreen;
    EXPECT_EQ(r.right, screen.right);
    EXPECT_FALSE(GetClipCursor(nullptr));
    // Free, the pointer still stays on the screen.
    SetCursorPos(screen.left - 50, screen.bottom + 100);
    GetCursorPos(&p);
    // The left edge belongs to the screen but the bottom edge doesn't, so the pointer stops at
    // `left` itself and at `bottom - 1`.
    EXPECT_EQ(p.x, screen.left);
    EXPECT_EQ(p.y, screen.bottom - 1);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

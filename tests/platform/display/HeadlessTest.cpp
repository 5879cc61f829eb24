/*
 * Drives the in-memory display driver through its public calls and its Inject functions, then
 * checks the event queue and the state it reports. Most tests make their own Headless, create
 * windows with Shown, inject input and empty the queue with Drain, so that the next count covers
 * new events alone. A few tests change state shared by the whole process (environment variables,
 * the installed driver, the event clock), so the order of steps inside them matters. The wait
 * tests measure real time on the steady clock and leave margins on both sides.
 */
#include "Headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace display;
using Clock = std::chrono::steady_clock;

namespace
{

Rect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

bool Same(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Polls until the queue is empty. Tests also call it for that effect alone, to drop events of the
// setup before they count new ones.
std::vector<Event> Drain(Headless& d)
{
    std::vector<Event> events;
    Event e;
    while (d.Poll(e))
        events.push_back(e);
    return events;
}

// Create leaves a window hidden (WindowStateIsKept checks this), so it takes both calls before a
// window is hit by the pointer or can grab it. Of windows in the same band, the one shown last
// lies in front.
NativeId Shown(Headless& d, const Rect& r, NativeWindowStyle style = {})
{
    NativeId id = d.Create(r, style, "w");
    d.SetVisible(id, true);
    return id;
}

// The cast cuts off the fraction of a millisecond, which is one reason the lower bounds in the
// wait tests lie a little under the time asked for.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

} // namespace

// The variables are set before each Headless is made, because the screen is checked right after
// construction. A value that does not parse in full, or that has an empty side, counts as not set.
TEST(Headless, ScreenFromEnvironment)
{
    struct Case
    {
        const char* screen;
        const char* work;
        Rect wantScreen;
        Rect wantWork;
    };
    // Without a work area of its own the screen loses 40 rows at the bottom: 600 gives 560, 768
    // gives 728. A given one is size, then offset: 700x500+10+20 runs from 10 to 10 + 700 = 710
    // and from 20 to 20 + 500 = 520.
    const Case cases[] = {
        {nullptr, nullptr, R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)},
        {"800x600", nullptr, R(0, 0, 800, 600), R(0, 0, 800, 560)},
        {"800x600", "700x500+10+20", R(0, 0, 800, 600), R(10, 20, 710, 520)},
        {"800", nullptr, R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)},   // broken: the default
        {"0x600", nullptr, R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)}, // empty side: the default
        {"800x600junk", nullptr, R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)},
        {"1024x768", "bad", R(0, 0, 1024, 768), R(0, 0, 1024, 728)},
    };
    for (const Case& c : cases)
    {
        // A null entry has to unset the variable, or the value of the row before would still be in
        // force.
        if (c.screen)
            setenv("BROVISTA_SCREEN", c.screen, 1);
        else
            unsetenv("BROVISTA_SCREEN");
        if (c.work)
            setenv("BROVISTA_WORKAREA", c.work, 1);
        else
            unsetenv("BROVISTA_WORKAREA");
        Headless d;
        SCOPED_TRACE(c.screen ? c.screen : "(none)");
        EXPECT_TRUE(Same(d.ScreenRect(), c.wantScreen));
        EXPECT_TRUE(Same(d.WorkArea(), c.wantWork));
        ASSERT_EQ(d.Monitors().size(), 1u);
        // With a single monitor the virtual screen is that monitor's rectangle, not its work area.
        EXPECT_TRUE(Same(d.VirtualScreen(), c.wantScreen));
    }
    // Later tests in the same process must find the default screen again.
    unsetenv("BROVISTA_SCREEN");
    unsetenv("BROVISTA_WORKAREA");
}

TEST(Headless, MonitorsMakeTheVirtualScreen)
{
    Headless d;
    // The first entry is the main screen, even though the second lies to its left at negative
    // coordinates. The work area is again 40 rows short (1024 - 40 = 984), and the virtual screen
    // is the union: left from the second monitor, right from the first, bottom max(1024, 1080).
    d.SetMonitors({R(0, 0, 1280, 1024), R(-1920, 0, 0, 1080)});
    EXPECT_TRUE(Same(d.ScreenRect(), R(0, 0, 1280, 1024)));
    EXPECT_TRUE(Same(d.WorkArea(), R(0, 0, 1280, 984)));
    EXPECT_TRUE(Same(d.VirtualScreen(), R(-1920, 0, 1280, 1080)));
}

TEST(Headless, PresentKeepsTheDirtyPartOnly)
{
    Headless d;
    NativeId id = Shown(d, R(100, 100, 140, 130));
    const raster::Surface* before = d.PresentedPixels(id);
    ASSERT_NE(before, nullptr);

    raster::OwnedSurface frame(40, 30);
    // Every pixel gets a value of its own, so a shifted row or swapped axes would show. At x = 3,
    // y = 2 it is 0xFF030201.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            frame.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y));
    d.Present(id, frame, R(0, 0, 40, 30));
    raster::OwnedSurface shown;
    ASSERT_TRUE(d.CopyPresentedPixels(id, shown));
    ASSERT_EQ(shown.width, 40);
    ASSERT_EQ(shown.height, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(shown.Row(y)[x], frame.Row(y)[x]) << x << "," << y;

    // Only the dirty part of a second frame shows.
    raster::OwnedSurface white(40, 30, 0xFFFFFFFFu);
    // The dirty rectangle picks the same place in the surface and in the window; the rest of the
    // white frame must not get through.
    d.Present(id, white, R(5, 6, 15, 10));
    ASSERT_TRUE(d.CopyPresentedPixels(id, shown));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // Right and bottom edges are exclusive: columns 5 to 14 and rows 6 to 9 turn white, 40
            // pixels in all.
            bool inside = x >= 5 && x < 15 && y >= 6 && y < 10;
            ASSERT_EQ(shown.Row(y)[x], inside ? 0xFFFFFFFFu : frame.Row(y)[x]) << x << "," << y;
        }

    Headless::WindowInfo info;
    ASSERT_TRUE(d.GetWindowInfo(id, info));
    // The count goes by calls to Present, however small the dirty part was.
    EXPECT_EQ(info.presentCount, 2);
}

TEST(Headless, PresentOutsideTheWindowIsClipped)
{
    Headless d;
    NativeId id = Shown(d, R(0, 0, 10, 10));
    raster::OwnedSurface big(50, 50, 0xFF112233u);
    // The copy is limited by the window, the surface and the dirty rectangle together; here the
    // 10x10 window is the smallest of them.
    d.Present(id, big, R(-100, -100, 1000, 1000)); // larger surface and a dirty rectangle beyond it
    raster::OwnedSurface small(4, 4, 0xFF445566u);
    // Only the 4x4 corner can be filled from this surface. Pixel (3,3) is the last one it reaches,
    // and (9,9) keeps the colour of the larger surface presented before.
    d.Present(id, small, R(0, 0, 10, 10)); // a smaller surface than the window
    raster::OwnedSurface shown;
    ASSERT_TRUE(d.CopyPresentedPixels(id, shown));
    ASSERT_EQ(shown.width, 10);
    EXPECT_EQ(shown.Row(3)[3], 0xFF445566u);
    EXPECT_EQ(shown.Row(9)[9], 0xFF112233u);
    raster::Surface broken; // no pixels at all
    broken.width = 100;
    broken.height = 100;
    // The size claims 100x100 but there is nothing to read, so Present has to look at the pixel
    // pointer and not at the size alone. The next call does the same for an id that was never
    // created; both must simply return.
    d.Present(id, broken, R(0, 0, 10, 10));
    d.Present(9999, big, R(0, 0, 10, 10));
    EXPECT_EQ(d.PresentedPixels(9999), nullptr);
}

TEST(Headless, ResizeKeepsWhatStillFits)
{
    Headless d;
    NativeId id = Shown(d, R(0, 0, 4, 4));
    raster::OwnedSurface frame(4, 4, 0xFF0000FFu);
    d.Present(id, frame, R(0, 0, 4, 4));
    // The window moves and goes from 4x4 to 6x2. Contents stay fixed to the top left corner:
    // column 3 of row 1 is kept, rows 2 and 3 are cut off, and the new columns 4 and 5 start as
    // opaque black.
    d.SetRect(id, R(10, 10, 16, 12));
    raster::OwnedSurface shown;
    ASSERT_TRUE(d.CopyPresentedPixels(id, shown));
    ASSERT_EQ(shown.width, 6);
    ASSERT_EQ(shown.height, 2);
    EXPECT_EQ(shown.Row(1)[3], 0xFF0000FFu);
    EXPECT_EQ(shown.Row(1)[5], 0xFF000000u);
}

TEST(Headless, WindowStateIsKept)
{
    Headless d;
    NativeWindowStyle style;
    style.topmost = true;
    style.toolWindow = true;
    NativeId id = d.Create(R(1, 2, 3, 4), style, "Titel ü");
    Headless::WindowInfo info;
    ASSERT_TRUE(d.GetWindowInfo(id, info));
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(info.title, "Titel ü");
    EXPECT_TRUE(info.style.topmost);
    d.SetTitle(id, "other");
    d.SetCursor(id, Cursor::SizeWE);
    d.SetShape(id, {R(0, 0, 1, 1)});
    ASSERT_TRUE(d.GetWindowInfo(id, info));
    EXPECT_EQ(info.title, "other");
    EXPECT_EQ(info.cursor, Cursor::SizeWE);
    ASSERT_EQ(info.shape.size(), 1u);
    d.Destroy(id);
    // Once the window is destroyed its id is unknown, and the query reports that by returning
    // false.
    EXPECT_FALSE(d.GetWindowInfo(id, info));
    NativeId next = d.Create(R(0, 0, 1, 1), {}, "");
    EXPECT_NE(next, id) << "ids are not reused";
}

// ZOrder lists windows from front to back. Normal windows stay below topmost ones whenever they
// are shown, so b lands above a but under t, while the popup shown last comes out in front of t.
TEST(Headless, ZOrderBandsAndFocus)
{
    Headless d;
    NativeWindowStyle topmost;
    topmost.topmost = true;
    NativeWindowStyle popup;
    popup.popup = true;
    NativeId a = Shown(d, R(0, 0, 10, 10));
    NativeId t = Shown(d, R(0, 0, 10, 10), topmost);
    NativeId b = Shown(d, R(0, 0, 10, 10));
    EXPECT_EQ(d.ZOrder(), (std::vector<NativeId>{t, b, a})) << "a new window goes below the topmost ones";
    NativeId p = Shown(d, R(0, 0, 10, 10), popup);
    EXPECT_EQ(d.ZOrder(), (std::vector<NativeId>{p, t, b, a}));

    // Raising moves a window to the front of its own band only: a passes b but stays under p and
    // t. It also gives a the focus.
    d.Raise(a);
    EXPECT_EQ(d.ZOrder(), (std::vector<NativeId>{p, t, a, b}));
    EXPECT_EQ(d.FocusWindow(), a);
    d.Raise(b);
    std::vector<Event> events = Drain(d);
    // Showing the four windows queued nothing. The first Raise gives one FocusIn; the second gives
    // FocusOut for the old window before FocusIn for the new one.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Event::Kind::FocusIn);
    EXPECT_EQ(events[0].window, a);
    EXPECT_EQ(events[1].kind, Event::Kind::FocusOut);
    EXPECT_EQ(events[1].window, a);
    EXPECT_EQ(events[2].kind, Event::Kind::FocusIn);
    EXPECT_EQ(events[2].window, b);

    d.Raise(p); // popups never take the focus
    EXPECT_EQ(d.FocusWindow(), b);
    d.SetVisible(b, false); // hiding the focus window takes the focus away
    EXPECT_EQ(d.FocusWindow(), 0u);

    // An explicit order ignores the bands: the windows named go to the front as listed, even ahead
    // of the topmost t, and the others keep their order behind them. The hidden b is still listed.
    d.SetZOrder({a, p});
    EXPECT_EQ(d.ZOrder(), (std::vector<NativeId>{a, p, t, b}));
    EXPECT_EQ(d.WindowAt(5, 5), a);
}

TEST(Headless, PointerEventsGoToTheWindowUnderThePoint)
{
    Headless d;
    NativeId back = Shown(d, R(0, 0, 100, 100));
    NativeId front = Shown(d, R(50, 50, 150, 150));
    Drain(d);

    d.InjectMouseMove(10, 10);
    d.InjectMouseMove(60, 60);
    d.InjectButton(120, 130, 1, true); // moves there first
    d.InjectButton(120, 130, 1, false);
    d.InjectMouseMove(300, 300); // over nothing of ours
    std::vector<Event> e = Drain(d);
    // Six events from five calls: the press comes with a move of its own because the pointer was
    // elsewhere, the release at the same point does not. Going from back straight to front queues
    // no leave, since a leave means that no window of ours is under the pointer any more.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].window, back);
    EXPECT_EQ(e[1].window, front);
    EXPECT_EQ(e[2].kind, Event::Kind::MouseMove);
    EXPECT_EQ(e[2].x, 120);
    EXPECT_EQ(e[3].kind, Event::Kind::ButtonDown);
    EXPECT_EQ(e[3].window, front);
    EXPECT_EQ(e[3].button, 1);
    // The state is taken after the change, so a press already holds its own button and the release
    // no longer does.
    EXPECT_EQ(e[3].state, static_cast<uint32_t>(kLeftButton));
    EXPECT_EQ(e[4].kind, Event::Kind::ButtonUp);
    EXPECT_EQ(e[4].state, 0u);
    EXPECT_EQ(e[5].kind, Event::Kind::PointerLeave);
    EXPECT_EQ(e[5].window, front);

    int x = 0, y = 0;
    // The position is tracked even where no window is there to receive the move.
    d.GetPointer(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    d.InjectMouseMove(400, 400); // still outside: no second leave
    EXPECT_TRUE(Drain(d).empty());
}

TEST(Headless, ShapeDecidesWhatIsUnderThePointer)
{
    Headless d;
    NativeId back = Shown(d, R(0, 0, 100, 100));
    NativeId front = Shown(d, R(0, 0, 100, 100));
    d.SetShape(front, {R(0, 0, 50, 100)}); // left half only
    EXPECT_EQ(d.WindowAt(25, 50), front);
    EXPECT_EQ(d.WindowAt(75, 50), back);
    // An empty list takes the shape away and the full rectangle is hit again. That differs from a
    // list holding only an empty rectangle, which leaves nothing to hit.
    d.SetShape(front, {});
    EXPECT_EQ(d.WindowAt(75, 50), front);
    d.SetShape(front, {R(5, 5, 5, 5)}); // nothing but an empty rectangle: the window is gone
    EXPECT_EQ(d.WindowAt(5, 5), back);
}

TEST(Headless, GrabRoutesEveryPointerEventAndHoldsTheLeave)
{
    Headless d;
    NativeId a = Shown(d, R(0, 0, 100, 100));
    NativeId b = Shown(d, R(200, 0, 300, 100));
    d.InjectMouseMove(10, 10);
    d.GrabPointer(a, true);
    EXPECT_EQ(d.GrabWindow(), a);
    Drain(d);

    d.InjectMouseMove(250, 50);        // over b, but grabbed by a
    d.InjectButton(-40, 500, 2, true); // outside every window
    d.InjectWheel(-40, 500, -120);
    std::vector<Event> e = Drain(d);
    // One move, then a move and a press, then the wheel, which is already at its point and needs
    // no move. The pointer left every window on the way, but that notice is held back until the
    // grab ends.
    ASSERT_EQ(e.size(), 4u) << "no leave while grabbed";
    for (const Event& ev : e)
        EXPECT_EQ(ev.window, a);
    EXPECT_EQ(e[2].kind, Event::Kind::ButtonDown);
    EXPECT_EQ(e[2].x, -40);
    EXPECT_EQ(e[2].button, 2);
    EXPECT_EQ(e[2].state, static_cast<uint32_t>(kRightButton));
    EXPECT_EQ(e[3].kind, Event::Kind::Wheel);
    EXPECT_EQ(e[3].wheelDelta, -120);

    d.GrabPointer(a, false); // the pointer is outside: the leave comes now
    e = Drain(d);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, Event::Kind::PointerLeave);
    // Button 2 is still down here, yet the move goes to b: the end of an explicit grab leaves no
    // implicit one behind.
    d.InjectMouseMove(250, 50);
    e = Drain(d);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].window, b);

    // A hidden window cannot grab; hiding the grabbing window ends the grab.
    d.SetVisible(b, false);
    // The call is ignored for the hidden b, so no window holds the pointer afterwards.
    d.GrabPointer(b, true);
    EXPECT_EQ(d.GrabWindow(), 0u);
    d.GrabPointer(a, true);
    d.SetVisible(a, false);
    EXPECT_EQ(d.GrabWindow(), 0u);
}

TEST(Headless, LeaveWhenTheWindowGoesAway)
{
    Headless d;
    NativeId a = Shown(d, R(0, 0, 100, 100));
    d.InjectMouseMove(10, 10);
    Drain(d);
    d.Destroy(a);
    std::vector<Event> e = Drain(d);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, Event::Kind::PointerLeave);
    // Events naming a destroyed window are dropped (see EventsOfDestroyedWindowsAreDropped), so
    // the leave carries 0 in place of the id and still arrives.
    EXPECT_EQ(e[0].window, 0u) << "the window it left is gone";
}

TEST(Headless, KeysGoToTheFocusWindowWithModifiers)
{
    Headless d;
    NativeId a = Shown(d, R(0, 0, 10, 10));
    // Keys go to the focus window, and Raise is what gives it the focus. The Drain after it
    // removes the FocusIn.
    d.Raise(a);
    Drain(d);
    d.InjectKey(0xA0, true); // left Shift
    d.InjectKey('A', true, "A");
    d.InjectKey('A', true, "A", true); // held
    d.InjectKey('A', false, "ignored on release");
    d.InjectKey(0xA0, false);
    d.InjectKey(0x25, true); // left arrow
    std::vector<Event> e = Drain(d);
    ASSERT_EQ(e.size(), 6u);
    for (const Event& ev : e)
        EXPECT_EQ(ev.window, a);
    // Shift is in the state from its own press on and gone with its own release, the same rule as
    // for mouse buttons.
    EXPECT_EQ(e[0].state, static_cast<uint32_t>(kShift));
    EXPECT_EQ(e[1].vk, static_cast<uint32_t>('A'));
    EXPECT_EQ(e[1].text, "A");
    EXPECT_EQ(e[1].state, static_cast<uint32_t>(kShift));
    EXPECT_FALSE(e[1].repeat);
    EXPECT_TRUE(e[2].repeat);
    EXPECT_EQ(e[3].kind, Event::Kind::KeyUp);
    EXPECT_EQ(e[3].text, "");
    EXPECT_EQ(e[4].state, 0u);
    // The caller does not pass the extended flag; the driver works it out from the key code, set
    // for the arrow and clear for the letter.
    EXPECT_TRUE(e[5].extended);
    EXPECT_FALSE(e[1].extended);
}

TEST(Headless, EventsOfDestroyedWindowsAreDropped)
{
    Headless d;
    NativeId a = Shown(d, R(0, 0, 10, 10));
    NativeId b = Shown(d, R(20, 0, 30, 10));
    d.InjectCloseRequest(a);
    d.InjectCloseRequest(b);
    // The window goes away after the request was queued but before it is polled. Only the events
    // of that window are taken out; the one for b stays.
    d.Destroy(a);
    std::vector<Event> e = Drain(d);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].window, b);
    EXPECT_EQ(e[0].kind, Event::Kind::CloseRequest);
}

TEST(Headless, EventTimesComeFromTheEventClock)
{
    Headless d;
    // The clock belongs to the process and not to this driver, so it has to be put back. Events
    // are stamped when injected: the queue is read only after the reset and still shows 123456.
    SetEventClock([] { return uint64_t{123456}; });
    d.InjectChar("é");
    Event given;
    given.kind = Event::Kind::DropFiles;
    given.time = 7;
    given.files = {"/a", "/b c"};
    d.Inject(given);
    SetEventClock(nullptr);
    std::vector<Event> e = Drain(d);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].time, 123456u);
    EXPECT_EQ(e[0].text, "é");
    EXPECT_EQ(e[1].time, 7u) << "a given time stays";
    EXPECT_EQ(e[1].files, (std::vector<std::string>{"/a", "/b c"}));
    EXPECT_GT(EventClockMs(), 123456u) << "back on the monotonic clock";
}

TEST(Headless, WaitTimesOut)
{
    Headless d;
    auto start = Clock::now();
    d.Wait(120);
    long took = ElapsedMs(start);
    // The lower bound lies 5 ms under the timeout for rounding and timer slack; the upper one is
    // wide so that a busy machine still passes.
    EXPECT_GE(took, 115);
    EXPECT_LT(took, 2000);
}

TEST(Headless, WaitReturnsAtOnceWithEventsWaiting)
{
    Headless d;
    d.InjectChar("x");
    auto start = Clock::now();
    d.Wait(5000);
    // An event already in the queue ends the wait long before its 5000 ms are over.
    EXPECT_LT(ElapsedMs(start), 1000);
}

TEST(Headless, WakeFromAnotherThreadEndsWait)
{
    Headless d;
    // Both ways of ending a wait from outside are tried: a bare Wake, which queues nothing, and an
    // injected event, which must wake the waiting thread by itself.
    for (bool byInjection : {false, true})
    {
        auto start = Clock::now();
        std::thread other(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
                if (byInjection)
                    d.InjectChar("x");
                else
                    d.Wake();
            });
        // -1 sets no time limit, so only the other thread ends this wait; were its wake missed,
        // the test would hang here.
        d.Wait(-1);
        long took = ElapsedMs(start);
        // The thread uses d and byInjection by reference, so it must be finished before the round
        // ends. A std::thread destroyed while still joinable also ends the program.
        other.join();
        EXPECT_GE(took, 75) << byInjection;
        EXPECT_LT(took, 3000) << byInjection;
        // An event left in the queue would end the Wait of a following round at once.
        Drain(d);
    }
}

TEST(Headless, WakeBeforeWaitIsNotLost)
{
    Headless d;
    d.Wake();
    auto start = Clock::now();
    // The earlier Wake is remembered and ends this wait. It is used up by that, so the second Wait
    // runs its full 100 ms.
    d.Wait(5000);
    EXPECT_LT(ElapsedMs(start), 1000);
    // One wake, one return.
    start = Clock::now();
    d.Wait(100);
    EXPECT_GE(ElapsedMs(start), 95);
}

TEST(Headless, ClipboardOwnershipAndForeignData)
{
    Headless d;
    EXPECT_FALSE(d.OwnsClipboard());
    int made = 0;
    // The offer only names the types and the function that makes the data; nothing is made until a
    // type is read. Ownership begins with ClaimClipboard.
    d.SetClipboardOffer({"UTF8_STRING", "image/png"},
                        [&](const std::string& type, std::string& data)
                        {
                            // Counts the calls, to show that the unoffered text/html never gets
                            // here: after two reads it stands at 1.
                            ++made;
                            if (type != "UTF8_STRING")
                                return false;
                            data = "hello";
                            return true;
                        });
    d.ClaimClipboard();
    EXPECT_TRUE(d.OwnsClipboard());
    EXPECT_EQ(d.ClipboardTypes(), (std::vector<std::string>{"UTF8_STRING", "image/png"}));
    std::string data;
    EXPECT_TRUE(d.ReadClipboard("UTF8_STRING", data));
    EXPECT_EQ(data, "hello");
    EXPECT_FALSE(d.ReadClipboard("text/html", data)) << "not offered: the source is not asked";
    EXPECT_EQ(made, 1);

    d.InjectForeignClipboard({{"text/plain", "from elsewhere"}});
    EXPECT_FALSE(d.OwnsClipboard());
    std::vector<Event> e = Drain(d);
    // Only the foreign data queues a change notice; our own claim queued none. From here on the
    // old offer can no longer be read, although it was never withdrawn.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, Event::Kind::ClipboardChanged);
    EXPECT_EQ(d.ClipboardTypes(), (std::vector<std::string>{"text/plain"}));
    EXPECT_TRUE(d.ReadClipboard("text/plain", data));
    EXPECT_EQ(data, "from elsewhere");
    EXPECT_FALSE(d.ReadClipboard("UTF8_STRING", data));
}

TEST(Headless, UseHeadlessInstallsAFreshDriver)
{
    Headless& first = UseHeadless();
    NativeId id = first.Create(R(0, 0, 1, 1), {}, "");
    EXPECT_EQ(&GetDriver(), &first);
    EXPECT_STREQ(GetDriver().Name(), "headless");
    // The new driver starts empty, so the window id made by the first one means nothing to it.
    Headless& second = UseHeadless();
    EXPECT_EQ(&GetDriver(), &second);
    Headless::WindowInfo info;
    EXPECT_FALSE(second.GetWindowInfo(id, info));
}

TEST(Headless, GetDriverFollowsTheEnvironment)
{
    // The test sandbox asks for headless, and there is no X display.
    SetDriver(nullptr);
    EXPECT_STREQ(GetDriver().Name(), "headless");
    // Dropping the installed driver makes the next GetDriver choose again from the environment;
    // otherwise the new variables below would have no effect.
    SetDriver(nullptr);
    setenv("BROVISTA_DISPLAY", "x11", 1);
    setenv("DISPLAY", ":9999", 1); // no such server: falls back rather than fails
    EXPECT_STREQ(GetDriver().Name(), "headless");
    // Puts the headless choice back and drops the driver once more, so that later tests choose
    // under these settings and not under x11.
    setenv("BROVISTA_DISPLAY", "headless", 1);
    unsetenv("DISPLAY");
    SetDriver(nullptr);
}

TEST(Headless, HotKeysAreHeldUnlessAnotherProgramHasThem)
{
    Headless d;
    // The last argument takes the key when true and gives it back when false. Giving back returns
    // true only if the key was held.
    EXPECT_TRUE(d.GrabHotKey('K', kHotKeyControl | kHotKeyAlt, true));
    EXPECT_TRUE(d.HotKeyGrabbed('K', kHotKeyControl | kHotKeyAlt));
    EXPECT_FALSE(d.HotKeyGrabbed('K', kHotKeyControl)) << "the modifiers are part of the key";
    d.SetForeignHotKey(0x78, 0, true); // F9 held elsewhere
    EXPECT_FALSE(d.GrabHotKey(0x78, 0, true));
    // A refused grab must leave no trace, or the driver would claim a key that another program
    // has.
    EXPECT_FALSE(d.HotKeyGrabbed(0x78, 0));
    d.SetForeignHotKey(0x78, 0, false);
    EXPECT_TRUE(d.GrabHotKey(0x78, 0, true));
    EXPECT_TRUE(d.GrabHotKey('K', kHotKeyControl | kHotKeyAlt, false));
    EXPECT_FALSE(d.HotKeyGrabbed('K', kHotKeyControl | kHotKeyAlt));
    EXPECT_FALSE(d.GrabHotKey('K', kHotKeyControl | kHotKeyAlt, false)) << "nothing left to give back";

    // The Windows keys count as a modifier in the state.
    d.InjectKey(0x5B, true);
    d.InjectKey('E', true, "e");
    std::vector<Event> e = Drain(d);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].state, static_cast<uint32_t>(kWin));
    // Without a focus window the key event is still queued, with 0 as its window.
    EXPECT_EQ(e[1].window, 0u) << "no focus window";
}

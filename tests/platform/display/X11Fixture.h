// The X11 driver's tests against the test program's private Xvfb: what the driver draws is read back
// with XGetImage, input is made with XTEST, and a second connection plays the other programs (window
// manager moves, drag sources, clipboard owners).
#pragma once
#include "OracleTools.h"
#include "X11.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

// Xlib's macros share names with the display's event kinds.
constexpr long XNone = None;
#undef None
#undef Expose
#undef FocusIn
#undef FocusOut

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace x11test
{

using namespace display;
using Clock = std::chrono::steady_clock;

inline Rect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

// Parts of a millisecond are cut off. The steady clock keeps the limits valid when the system time
// is changed.
inline long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Gives each test a driver and a separate plain connection to the same server. Requests on the two
// are not ordered against each other, so a test synchronises one before it looks through the
// other. Input made on the plain connection reaches the driver as it would from a user, and tests
// collect it with the pump methods.
class X11Test : public testenv::XvfbFixture
{
  protected:
    void SetUp() override
    {
        XvfbFixture::SetUp();
        // The test body is not run after a skip or a fatal failure, but TearDown is; both
        // connections are still null then.
        if (IsSkipped() || HasFailure())
            return;
        // The driver first: it makes Xlib thread-safe before any other Xlib call.
        m_driver = X11::Open(DisplayName().c_str());
        ASSERT_NE(m_driver, nullptr);
        m_x = XOpenDisplay(DisplayName().c_str());
        ASSERT_NE(m_x, nullptr);
        // The count is shared by the whole process, so a test compares with this start value
        // instead of 0.
        m_errorsAtStart = X11::ErrorCount();
    }

    void TearDown() override
    {
        m_driver.reset();
        if (m_x)
            XCloseDisplay(m_x);
    }

    X11& D() { return *m_driver; }

    // Polls (and waits) until an event passes `match`; false on time-out. Other events are kept
    // in `seen`.
    bool PumpUntil(const std::function<bool(const Event&)>& match, Event& out, int timeoutMs = 5000)
    {
        auto start = Clock::now();
        for (;;)
        {
            Event e;
            // A matching event is put into `seen` as well. Events behind it stay queued in the
            // driver, so consecutive calls can check an order.
            while (D().Poll(e))
            {
                seen.push_back(e);
                if (match(e))
                {
                    out = e;
                    return true;
                }
            }
            // Tested after polling, so events that are already there are found even with a
            // time-out of 0.
            if (ElapsedMs(start) > timeoutMs)
                return false;
            D().Wait(50);
        }
    }

    // Window 0 stands for any window, so a caller who cares which one it was has to check the
    // result.
    bool PumpFor(Event::Kind kind, NativeId window, Event& out, int timeoutMs = 5000)
    {
        return PumpUntil([&](const Event& e) { return e.kind == kind && (!window || e.window == window); },
                         out, timeoutMs);
    }

    // Everything arriving within `ms`.
    std::vector<Event> PumpAll(int ms)
    {
        // These events go only to the caller and are not added to `seen`.
        std::vector<Event> all;
        auto start = Clock::now();
        while (ElapsedMs(start) < ms)
        {
            Event e;
            while (D().Poll(e))
                all.push_back(e);
            D().Wait(20);
        }
        return all;
    }

    // Returns only after the window was exposed, so that pixels can be read and input aimed at it.
    // It uses EXPECT because ASSERT cannot leave a function that returns a value. The id is the X
    // window's own and also works on the plain connection.
    NativeId ShownWindow(const Rect& r, NativeWindowStyle style = {})
    {
        NativeId id = D().Create(r, style, "test");
        EXPECT_NE(id, 0u);
        D().SetVisible(id, true);
        Event e;
        EXPECT_TRUE(PumpFor(Event::Kind::Expose, id, e)) << "a mapped window is exposed";
        return id;
    }

    void FakeMotion(int x, int y)
    {
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, y, 0);
        XSync(m_x, False);
    }

    // Buttons are numbered as in X: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    void FakeButton(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_x, button, down ? True : False, 0);
        XSync(m_x, False);
    }

    // Presses the key that carries the symbol, not the symbol itself: capitals need Shift held by
    // the caller. Each press needs its own release, or the key stays down in the server.
    void FakeKey(KeySym sym, bool down)
    {
        KeyCode code = XKeysymToKeycode(m_x, sym);
        ASSERT_NE(code, 0) << "no key for " << sym;
        XTestFakeKeyEvent(m_x, code, down ? True : False, 0);
        XSync(m_x, False);
    }

    uint32_t PixelAt(NativeId id, int x, int y)
    {
        XImage* image = XGetImage(m_x, id, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read returns a value with a non-zero top byte, which cannot equal any 24-bit
        // colour.
        if (!image)
            return 0xDEADBEEF;
        uint32_t v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return v;
    }

    Atom AtomOf(const char* name) { return XInternAtom(m_x, name, False); }

    // Reads at most 64 items. The result is empty for a property that does not exist or is not in
    // format 32, and the type is then 0 for a missing one.
    std::vector<long> LongProperty(NativeId id, const char* name, Atom* typeOut = nullptr)
    {
        std::vector<long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_x, id, AtomOf(name), 0, 64, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data)
        {
            // Xlib delivers format 32 items as long, whatever the size of long, so the buffer is
            // read as such.
            if (format == 32)
                values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        if (typeOut)
            *typeOut = type;
        return values;
    }

    std::unique_ptr<X11> m_driver;
    ::Display* m_x = nullptr;
    unsigned long m_errorsAtStart = 0;
    // Grows through the whole test; a check that some event did not come has to clear it first or
    // mean the time since the start.
    std::vector<Event> seen;
};

// Every pixel is opaque and depends on its position: (10, 20) is 0xFF1E641E, from 30, 100 and 30.
inline raster::OwnedSurface Pattern(int w, int h)
{
    raster::OwnedSurface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] =
                0xFF000000u | static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF));
    return s;
}

} // namespace x11test

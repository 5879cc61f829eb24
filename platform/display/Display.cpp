/*
 * Holds the process's one display driver and its event clock, each behind its own lock, and gives
 * the optional driver calls their defaults. GetDriver makes the driver on first use and SetDriver
 * swaps it; both advance a serial number, so a change of driver can be noticed without touching
 * the driver.
 */
#include "Display.h"

#include "DriverSerial.h"
#include "Headless.h"
#include "X11.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <time.h>

namespace display
{
namespace
{

std::mutex& DriverLock()
{
    static std::mutex lock;
    return lock;
}

// Never destroyed: threads may still reach the driver while the process exits.
std::unique_ptr<Driver>& Current()
{
    static std::unique_ptr<Driver>* current = new std::unique_ptr<Driver>;
    return *current;
}

// BROVISTA_DISPLAY, when set, decides alone; DISPLAY counts only without it. Failure to open X is
// reported only if x11 was asked for by name.
std::unique_ptr<Driver> MakeDriver()
{
    const char* choice = std::getenv("BROVISTA_DISPLAY");
    bool wantX11 =
        choice ? std::strcmp(choice, "x11") == 0 : (std::getenv("DISPLAY") && *std::getenv("DISPLAY"));
    if (choice && std::strcmp(choice, "x11") != 0 && std::strcmp(choice, "headless") != 0)
        std::fprintf(stderr, "brovista: unknown display \"%s\", using headless\n", choice);
    if (wantX11)
    {
        if (std::unique_ptr<X11> x = X11::Open(nullptr))
            return x;
        if (choice)
            std::fprintf(stderr, "brovista: cannot open the X display, using headless\n");
    }
    return std::make_unique<Headless>();
}

std::mutex& ClockLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const std::function<uint64_t()>>& EventClock()
{
    static auto* clock = new std::shared_ptr<const std::function<uint64_t()>>;
    return *clock;
}

} // namespace

bool Driver::SetIconic(NativeId, bool)
{
    return false;
}

void Driver::SetLayering(NativeId, const Layering&) {}

bool Driver::ReadScreen(const Rect&, raster::OwnedSurface&)
{
    return false;
}

bool Driver::ForegroundWindow(ScreenWindow&)
{
    return false;
}

bool Driver::ScreenWindowAt(int, int, ScreenWindow&)
{
    return false;
}

bool Driver::GetScreenWindow(NativeId, ScreenWindow&)
{
    return false;
}

bool Driver::GetPointerImage(PointerImage&)
{
    return false;
}

namespace
{
// Rounded a * b / 255 without a division, for values up to 255: 128 and 128 give 16512, then 16576
// >> 8 = 64.
uint32_t MulDiv255(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
} // namespace

uint32_t BlendLayered(const Layering& layering, uint32_t pixel, uint32_t below)
{
    if (!layering.layered)
        return pixel | 0xFF000000u;
    if (layering.colorKey && (pixel & 0xFFFFFFu) == (layering.key & 0xFFFFFFu))
        return below | 0xFF000000u;
    const uint32_t alpha = layering.alpha;
    // Straight colours are premultiplied by the constant alpha alone.
    const uint32_t srcAlpha = layering.perPixel ? MulDiv255(pixel >> 24, alpha) : alpha;
    // Example: pixel 0x80800000 at alpha 128 has srcAlpha 64; its red gives 64, and a red of 255
    // below adds 191, making 255.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const uint32_t s = (pixel >> shift) & 0xFF, d = (below >> shift) & 0xFF;
        // The cap matters when a colour exceeds its own alpha: a sum over 255 would spill into the
        // next channel.
        const uint32_t c = std::min<uint32_t>(255, MulDiv255(s, alpha) + MulDiv255(d, 255 - srcAlpha));
        out |= c << shift;
    }
    return out;
}

std::unique_ptr<SurfaceMemory> Driver::AllocSurface(NativeId, int, int)
{
    return nullptr; // a driver without memory to share: the caller keeps its own
}

namespace
{
std::atomic<uint64_t> g_driverSerial{1};
}

Driver& GetDriver()
{
    // Held while the driver is made, so threads arriving together get the same one. The returned
    // reference lasts only until SetDriver replaces the driver.
    std::lock_guard<std::mutex> hold(DriverLock());
    if (!Current())
    {
        Current() = MakeDriver();
        g_driverSerial.fetch_add(1, std::memory_order_acq_rel);
    }
    return *Current();
}

void SetDriver(std::unique_ptr<Driver> driver)
{
    std::lock_guard<std::mutex> hold(DriverLock());
    // The old driver is destroyed here under the lock, so its destructor must not call GetDriver.
    // After a null driver, the next GetDriver makes a fresh one.
    Current() = std::move(driver);
    g_driverSerial.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t DriverSerial()
{
    return g_driverSerial.load(std::memory_order_acquire);
}

Headless& UseHeadless()
{
    auto driver = std::make_unique<Headless>();
    Headless& ref = *driver;
    SetDriver(std::move(driver));
    return ref;
}

void SetEventClock(std::function<uint64_t()> clock)
{
    // An empty function stores null, which brings the monotonic clock back.
    auto replacement = clock ? std::make_shared<const std::function<uint64_t()>>(std::move(clock)) : nullptr;
    std::lock_guard<std::mutex> hold(ClockLock());
    EventClock() = std::move(replacement);
}

uint64_t EventClockMs()
{
    // The copy keeps the clock alive if another thread replaces it meanwhile, and calling it
    // outside the lock lets it use SetEventClock without deadlock.
    std::shared_ptr<const std::function<uint64_t()>> clock;
    {
        std::lock_guard<std::mutex> hold(ClockLock());
        clock = EventClock();
    }
    if (clock)
        return (*clock)();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace display

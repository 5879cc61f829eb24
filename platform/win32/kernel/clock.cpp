/*
 * Gives the tick functions one time source: the monotonic system clock, or a function installed in
 * its place. An atomic flag lets the usual case skip the mutex, which guards only the replacement
 * itself.
 */
#include "clock.h"

#include <memory>
#include <mutex>
#include <time.h>

namespace
{

std::uint64_t MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 7,900,000 ns give 5007; the fraction is cut off.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

struct ClockState
{
    std::mutex lock;
    std::shared_ptr<win32::ClockFunction> replacement;
    std::atomic<bool> replaced{false};
};

ClockState& State()
{
    // Never deleted, so the clock can still be read while static objects are being destroyed.
    static ClockState* state = new ClockState;
    return *state;
}

} // namespace

namespace win32
{

std::uint64_t ClockMs()
{
    ClockState& s = State();
    if (!s.replaced.load(std::memory_order_acquire))
        return MonotonicMs();
    // Holding a share keeps the function alive if another thread replaces it during the call. It
    // can be null here when the monotonic clock was restored after the flag was read.
    std::shared_ptr<ClockFunction> clock;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        clock = s.replacement;
    }
    // Called outside the lock: a clock function may itself read other platform state.
    return clock ? (*clock)() : MonotonicMs();
}

std::uint64_t ClockMicroseconds()
{
    if (!State().replaced.load(std::memory_order_acquire))
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
               static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
    }
    return ClockMs() * 1000u;
}

ClockFunction SetPlatformClock(ClockFunction clock)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ClockFunction previous = s.replacement ? *s.replacement : ClockFunction();
    s.replacement = clock ? std::make_shared<ClockFunction>(std::move(clock)) : nullptr;
    s.replaced.store(s.replacement != nullptr, std::memory_order_release);
    return previous;
}

ManualClock::ManualClock(std::uint64_t startMs) : m_now(startMs)
{
    m_previous = SetPlatformClock([this] { return Now(); });
}

ManualClock::~ManualClock()
{
    // Puts back the clock found at construction, so nested manual clocks must end in reverse order
    // of creation.
    SetPlatformClock(std::move(m_previous));
}

} // namespace win32

DWORD GetTickCount()
{
    return static_cast<DWORD>(win32::ClockMs());
}

ULONGLONG GetTickCount64()
{
    return win32::ClockMs();
}

DWORD timeGetTime()
{
    return static_cast<DWORD>(win32::ClockMs());
}

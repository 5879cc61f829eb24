// The one millisecond clock under every timer and tick count of the platform layer. It reads
// CLOCK_MONOTONIC unless a test has put another clock in its place.
#pragma once
#include "wintypes.h"

#include <atomic>
#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start (system start for the monotonic clock); the 32-bit form
// wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();

namespace win32
{

using ClockFunction = std::function<std::uint64_t()>;

// The current reading of the platform clock in milliseconds.
std::uint64_t ClockMs();
// The same clock in microseconds: the monotonic clock at its own resolution, a replaced clock as
// its milliseconds times 1000.
std::uint64_t ClockMicroseconds();

// Puts a clock in place of the monotonic one; an empty function restores the monotonic clock.
// Returns the clock that was in place (empty for the monotonic one). The clock function may be
// called from any thread.
ClockFunction SetPlatformClock(ClockFunction clock);

// A clock that moves only when told to, for tests. It takes the platform clock's place while it
// exists and puts the previous one back when it is destroyed.
class ManualClock
{
  public:
    explicit ManualClock(std::uint64_t startMs = 1000000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    std::uint64_t Now() const { return m_now.load(); }
    void Set(std::uint64_t ms) { m_now.store(ms); }
    void Advance(std::uint64_t ms) { m_now.fetch_add(ms); }

  private:
    std::atomic<std::uint64_t> m_now;
    ClockFunction m_previous;
};

} // namespace win32

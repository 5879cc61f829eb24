/*
 * Counts beeps in one process-wide atomic, so threads can beep and read without a lock.
 */
#include "beep.h"

#include <atomic>

namespace
{
std::atomic<unsigned> g_beeps{0};
}

BOOL MessageBeep(UINT)
{
    g_beeps.fetch_add(1, std::memory_order_relaxed);
    return TRUE;
}

namespace win32
{
unsigned BeepCount()
{
    return g_beeps.load(std::memory_order_relaxed);
}
} // namespace win32

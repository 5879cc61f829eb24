/*
 * Holds one atomic counter; Raise and Lower return the value after their own change.
 */
#include "ModuleLockCount.h"

#include <atomic>

namespace
{
std::atomic<int32_t> g_count{0};
}

int32_t ModuleLockCount::Raise()
{
    return g_count.fetch_add(1) + 1;
}

int32_t ModuleLockCount::Lower()
{
    return g_count.fetch_sub(1) - 1;
}

int32_t ModuleLockCount::Value()
{
    return g_count.load();
}

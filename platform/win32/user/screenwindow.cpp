/*
 * Keeps a two-way table between display window ids and the handle values that stand for them.
 * HandleOf is what adds entries; IsScreenWindow and Describe only search, so a handle is known
 * until it is pushed out by newer ones or Reset clears the table. One mutex guards it all.
 */
#include "screenwindow.h"

#include "ipc.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace
{

// Handles of windows seen lately; the oldest goes when a new one would pass the limit.
constexpr size_t kMaxHandles = 64;

struct Table
{
    std::mutex lock;
    std::deque<std::pair<display::NativeId, uint32_t>> handles; // oldest first
};

Table& T()
{
    // Never destroyed, so calls made while the program's statics are torn down still find it.
    static Table* table = new Table;
    return *table;
}

display::NativeId NativeOfLocked(Table& t, HWND hwnd)
{
    const auto value = reinterpret_cast<uintptr_t>(hwnd);
    for (const auto& [id, handle] : t.handles)
        if (handle == value)
            return id;
    return 0;
}

} // namespace

namespace win32::screenwindow
{

HWND HandleOf(display::NativeId id)
{
    if (!id)
        return nullptr;
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& [known, handle] : t.handles)
        if (known == id)
            return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    // A value no window of ours or of our other processes has.
    const uint32_t value = ipc::AllocateHandleValue();
    if (!value)
        return nullptr;
    // Finding an entry does not move it, so the one dropped is the oldest added, not the least
    // used. The new value was allocated first, so a failed allocation drops nothing.
    if (t.handles.size() >= kMaxHandles)
    {
        ipc::ReleaseHandleValue(t.handles.front().second);
        t.handles.pop_front();
    }
    t.handles.emplace_back(id, value);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

bool IsScreenWindow(HWND hwnd)
{
    if (!hwnd)
        return false;
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    return NativeOfLocked(t, hwnd) != 0;
}

bool Describe(HWND hwnd, display::Driver::ScreenWindow& out)
{
    // The id is copied out so that the lock is no longer held while the driver is asked.
    display::NativeId id = 0;
    {
        Table& t = T();
        std::lock_guard<std::mutex> guard(t.lock);
        id = NativeOfLocked(t, hwnd);
    }
    return id && display::GetDriver().GetScreenWindow(id, out);
}

void Reset()
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& entry : t.handles)
        ipc::ReleaseHandleValue(entry.second);
    t.handles.clear();
}

} // namespace win32::screenwindow

// Accelerator tables and their translation into commands.
#include "accel.h"

#include "error.h"
#include "keyboard.h"
#include "message.h"
#include "resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace
{

// Guards both g_tables and g_next.
std::mutex g_lock;
std::map<uintptr_t, std::vector<ACCEL>> g_tables;
// Handles are counter values, not pointers. The counter only rises, so a destroyed handle fails
// the lookup instead of finding a newer table.
uintptr_t g_next = 0xACC010;

HACCEL Add(std::vector<ACCEL> entries)
{
    std::lock_guard g(g_lock);
    const uintptr_t id = g_next++;
    g_tables.emplace(id, std::move(entries));
    return reinterpret_cast<HACCEL>(id);
}

// Hands out a copy, so callers go through the entries without the lock. TranslateAcceleratorA
// needs this: the window procedure it sends to may itself create or destroy tables, and g_lock is
// not recursive.
bool Entries(HACCEL h, std::vector<ACCEL>& out)
{
    std::lock_guard g(g_lock);
    auto it = g_tables.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_tables.end())
        return false;
    out = it->second;
    return true;
}

// The flags an entry keeps; the end marker 0x80 of a resource is masked off.
constexpr BYTE kFlagBits = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

} // namespace

namespace win32
{

HACCEL LoadAcceleratorsFromBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<ACCEL> entries;
    // The size is tested first because size - 8 would wrap around for a smaller block. With 20
    // bytes, entries at 0 and 8 are read and the last 4 bytes are not.
    for (size_t at = 0; data && size >= 8 && at <= size - 8; at += 8)
    {
        WORD flags, key, cmd;
        std::memcpy(&flags, bytes + at, 2);
        std::memcpy(&key, bytes + at + 2, 2);
        std::memcpy(&cmd, bytes + at + 4, 2);
        entries.push_back({static_cast<BYTE>(flags & kFlagBits), key, cmd});
        // The marked entry belongs to the table; whatever follows it is ignored.
        if (flags & 0x80)
            return Add(std::move(entries));
    }
    // No last entry inside the block: the table is cut short.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

} // namespace win32

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName)
{
    HRSRC res = FindResourceA(hInstance, lpTableName, RT_ACCELERATOR);
    if (!res)
        return nullptr;
    return win32::LoadAcceleratorsFromBytes(LockResource(LoadResource(hInstance, res)),
                                            SizeofResource(hInstance, res));
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<ACCEL> entries(paccel, paccel + cAccel);
    for (ACCEL& a : entries)
        a.fVirt &= kFlagBits;
    return Add(std::move(entries));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard g(g_lock);
    return g_tables.erase(reinterpret_cast<uintptr_t>(hAccel)) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    std::vector<ACCEL> entries;
    if (!Entries(hAccelSrc, entries))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpAccelDst)
        return static_cast<int>(entries.size());
    // A negative count copies nothing; asking for 3 of 5 entries copies 3.
    const int n = std::max(0, std::min(cAccelEntries, static_cast<int>(entries.size())));
    std::copy(entries.begin(), entries.begin() + n, lpAccelDst);
    return n;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    std::vector<ACCEL> entries;
    if (!lpMsg || !Entries(hAccTable, entries))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT m = lpMsg->message;
    const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Alt is the message's own context bit, so a key typed with Alt held is told apart even when
    // the key state has moved on.
    const bool alt = (lpMsg->lParam & 0x20000000) != 0 || m == WM_SYSCHAR || GetKeyState(VK_MENU) < 0;
    // The first matching entry decides. Modifiers must agree exactly for virtual keys: an entry
    // for Ctrl+S does not match while Shift is also down.
    for (const ACCEL& a : entries)
    {
        bool match;
        if (a.fVirt & FVIRTKEY)
            match = keyDown && a.key == lpMsg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
                    ((a.fVirt & FCONTROL) != 0) == control && ((a.fVirt & FALT) != 0) == alt;
        else
            // A character entry: the character carries Shift and Control itself; only Alt is asked.
            match = character && a.key == lpMsg->wParam && ((a.fVirt & FALT) != 0) == alt;
        if (!match)
            continue;
        // Without a valid window the result is 0, as if nothing had matched.
        if (!IsWindow(hWnd))
            return 0;
        // Command 0x65 arrives as wParam 0x10065. The send returns only after the window has
        // handled it.
        SendMessageA(hWnd, WM_COMMAND, static_cast<WPARAM>(a.cmd) | (1u << 16), 0);
        return 1;
    }
    return 0;
}

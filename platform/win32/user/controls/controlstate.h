// A control's state object, kept behind the first pointer of its window bytes.
#pragma once
#include "windows.h"

namespace win32::controls
{

template <class T> T* ControlState(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}

template <class T> T* AttachControlState(HWND hwnd, T* state)
{
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
}

// The slot is cleared before the state goes, so a message that comes during the teardown finds none.
template <class T> void FreeControlState(HWND hwnd, T* state)
{
    SetWindowLongPtrA(hwnd, 0, 0);
    delete state;
}

// The state that answers msg for a control whose state is made on WM_NCCREATE (by make()) and freed on
// WM_NCDESTROY: nullptr before the one and from the other on, where the caller lets DefWindowProcA answer.
template <class T, class Make> T* StateForMessage(HWND hwnd, UINT msg, Make make)
{
    T* state = ControlState<T>(hwnd);
    if (msg == WM_NCCREATE && !state)
        state = AttachControlState(hwnd, make());
    if (state && msg == WM_NCDESTROY)
    {
        FreeControlState(hwnd, state);
        return nullptr;
    }
    return state;
}

} // namespace win32::controls

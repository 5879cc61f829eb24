// A control's state object, kept behind the first pointer of its window bytes.
#pragma once
#include "windows.h"

namespace win32::controls
{

template <class T>
T* ControlState(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}

template <class T>
T* AttachControlState(HWND hwnd, T* state)
{
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
}

// The slot is cleared before the state goes, so a message that comes during the teardown finds none.
template <class T>
void FreeControlState(HWND hwnd, T* state)
{
    SetWindowLongPtrA(hwnd, 0, 0);
    delete state;
}

} // namespace win32::controls

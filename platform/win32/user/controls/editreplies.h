// Answers the plain and the rich edit give alike, whatever keeps their text.
#pragma once
#include "windows.h"

#include <algorithm>

namespace win32::controls
{

// EM_GETSEL: the whole offsets through the two optional pointers, each cut to 16 bits in the result.
inline LRESULT AnswerGetSel(DWORD from, DWORD to, WPARAM wParam, LPARAM lParam)
{
    if (wParam)
        *reinterpret_cast<DWORD*>(wParam) = from;
    if (lParam)
        *reinterpret_cast<DWORD*>(lParam) = to;
    return MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
}

// EM_SETREADONLY: the style bit, and a repaint since the background follows it.
inline LRESULT SetReadOnlyStyle(HWND hwnd, bool readOnly)
{
    auto style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    style = readOnly ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

} // namespace win32::controls

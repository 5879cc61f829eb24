// The window classes the control tests make their parent windows of: the test's own procedure,
// registered the first time a fixture asks for it and kept for the rest of the test program.
#pragma once
#include "windows.h"

namespace parenttest
{

// True when the class is there to use (registered now or before).
inline bool RegisterParentClass(const char* name, WNDPROC proc,
                                HBRUSH background = GetSysColorBrush(COLOR_BTNFACE))
{
    WNDCLASSA known{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &known))
        return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

} // namespace parenttest

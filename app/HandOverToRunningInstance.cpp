#include "HandOverToRunningInstance.h"

HandOverResult HandOverToRunningInstance(HWND window, const GStringVector& args)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return ForwardCommandLine(window, args);
}

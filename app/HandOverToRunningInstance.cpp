/*
 * Both overloads bring the window forward before they send anything, so it is shown even when no
 * request is taken, and return the sender's result unchanged.
 */
#include "HandOverToRunningInstance.h"

namespace
{

void BringForward(HWND window)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

} // namespace

HandOverResult HandOverToRunningInstance(HWND window, const GStringVector& args)
{
    BringForward(window);
    return ForwardCommandLine(window, args);
}

HandOverResult HandOverToRunningInstance(HWND window, const std::vector<HandOverRequest>& requests)
{
    BringForward(window);
    return SendHandOverRequests(window, requests);
}

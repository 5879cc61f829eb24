/*
 * Pumps messages for a window that holds the mouse capture, checking window and capture again
 * before each message and sleeping while the queue is empty.
 */
#include "captureloop.h"

#include "mouse.h"
#include "window.h"

namespace win32
{

CaptureStep NextCapturedMessage(HWND hwnd, MSG& m)
{
    for (;;)
    {
        if (!IsWindow(hwnd))
            return CaptureStep::Gone;
        if (GetCapture() != hwnd)
            return CaptureStep::Ended;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        {
            WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT)
        {
            // The peek took WM_QUIT off the queue; its exit code travels on in wParam.
            PostQuitMessage(static_cast<int>(m.wParam));
            return CaptureStep::Ended;
        }
        return CaptureStep::Message;
    }
}

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

} // namespace win32

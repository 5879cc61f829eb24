#pragma once

// The message loop of a press that a window follows while it holds the mouse capture: moving or
// sizing a window, a caption button, a scroll bar.

#include "message.h"

namespace win32
{

enum class CaptureStep
{
    Message, // the next message is in m
    Ended,   // the window lost the capture, or a WM_QUIT came (posted again for the outer loop)
    Gone     // the window was destroyed
};

// Waits for the next message while the window holds the capture.
CaptureStep NextCapturedMessage(HWND hwnd, MSG& m);

// Client and non-client mouse messages.
bool IsMouseMessage(UINT message);

} // namespace win32

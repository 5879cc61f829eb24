// The screen capture: takes the whole screen, the active window or its client area when a
// function-key hot key is pressed or a delay has run out, and opens the picture or saves it as a
// numbered file. One per program, made with the main window; everything runs on its thread.
#pragma once
#include "CaptureParams.h"
#include "GTimer.h"
#include "cursor.h"
#include "wintypes.h"

namespace BV
{
class Picture;
}

class CaptureClass : public GTimer
{
  public:
    // The id the hot key is registered with on the main window.
    static constexpr int kHotkeyId = 0xA000;
    static constexpr int kHotkeyCount = 36;

    // Defaults, then the format and the destination folders from the user settings ("Capture").
    CaptureClass();
    // Writes the format and up to ten folders back. A hot key still registered goes with the
    // main window.
    ~CaptureClass() override;

    void GetParams(CaptureParams& params) const;
    // Takes every setting and arms the capture; false when the hot key was refused (another
    // program holds it) or the timer could not start.
    bool SetParams(const CaptureParams& params);
    // Ends a repeated capture: releases the hot key, stops the timer.
    void EndCaptureMode();

    // The delay timer's callback and the main window's WM_HOTKEY of kHotkeyId: capture, deliver.
    void OnTimer(GTimer* timer);
    void OnHotkey();

    // The hot key of an index 0..35: modifier index / 12 (0 none, 1 Alt, 2 Ctrl) as the flags
    // RegisterHotKey takes, and F12 down to F1 for index % 12.
    static UINT HotkeyModifiers(int index);
    static UINT HotkeyKey(int index);

    // Whether the screen can be read here at all (not where the display hides other programs).
    static bool CanReadScreen();

    // The steps of a capture, for the main window and the tests: the rectangle of the source in
    // screen coordinates (false for none), a 24-bit bitmap of it (the pointer drawn in when asked;
    // null for an empty rectangle or an unreadable screen), that bitmap as a new picture (null
    // without one; the bitmap is freed).
    bool GetSourceRect(RECT& rect) const;
    HBITMAP GrabRect(const RECT& rect);
    static BV::Picture* BitmapToPicture(HBITMAP bitmap);
    // The cursor the window under the pointer shows, whichever program's; null when it cannot
    // be read.
    static HCURSOR GetCursorUnderMouse();
    // Whether the last GrabRect found the screen unreadable.
    bool ScreenWasUnreadable() const { return m_unreadable; }

  private:
    bool Arm();
    // final: at the end of a repeated capture rather than after one capture.
    void Disarm(bool final);
    BV::Picture* Capture();
    void Deliver(BV::Picture* picture);

    CaptureParams m_params;
    bool m_hotkeyRegistered = false;
    bool m_unreadable = false;
};

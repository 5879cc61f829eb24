// A message-only window of the calling thread whose messages go to a handler: how the library's
// non-visual objects (timers, the threads' calls into the main thread) take part in the thread's
// message loop, whichever loop reads it.
#pragma once
#include "windows.h"

#include <functional>

class HiddenWindow
{
  public:
    // The handler answers a message; messages it leaves go to the default procedure (false).
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    // EOutOfResources when the window cannot be made.
    explicit HiddenWindow(Handler handler);
    // Destroys the window: messages still queued for it are dropped.
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND GetHandle() const { return m_handle; }

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_handler;
    HWND m_handle = nullptr;
};

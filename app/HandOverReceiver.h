// The main window's side of the command-line hand-over: it checks each WM_COPYDATA request,
// keeps the accepted ones in order and hands them to the window once it may act on them (not
// while a modal dialog or a modal session is open).
#pragma once
#include "HandOverRequest.h"

#include "windows.h"

#include <deque>

// What the main window does with the requests; filled in by the main window.
class HandOverTarget
{
  public:
    virtual ~HandOverTarget() = default;
    // True while requests must wait: a modal dialog is open, or a modal session other than the
    // default one is on the current picture.
    virtual bool IsHandOverBlocked() = 0;
    // Carries out one request (opens the file, adds it to the print layout, ...).
    virtual void HandleHandOverRequest(const HandOverRequest& request) = 0;
};

class HandOverReceiver
{
  public:
    explicit HandOverReceiver(HandOverTarget& target);

    // The message the receiver posts to the window to have the queue drained; the window answers
    // it with Drain().
    static UINT DrainMessage();

    // WM_COPYDATA of window: takes a well-formed request into the queue and asks window to drain
    // it. Returns TRUE when the request was taken, FALSE when it was refused (unknown code, wrong
    // size). Messages from processes of other users never get here: the platform refuses them.
    LRESULT OnCopyData(HWND window, LPARAM lParam);

    // Hands the waiting requests to the target in their order, while it is not blocked. The window
    // calls it on DrainMessage() and whenever a modal dialog or session ends.
    void Drain();

    size_t Pending() const { return m_queue.size(); }

    // Tells the template editor that asked that its file could not be opened. The editor's handle
    // comes from the request, so the answer goes only to a live window of this user's processes.
    static bool SendTemplateEditorAnswer(HWND mainWindow, uint32_t editorWindow, const GString& file);

  private:
    HandOverTarget& m_target;
    std::deque<HandOverRequest> m_queue;
    bool m_draining = false;
};

/*
 * Asks the user about replacing and deleting files, and shows how far a file operation has come.
 * Both dialogs are built in memory; the overwrite question is modal, while the progress window is
 * modeless and gets its messages from the loop in StepProgress. One Progress record links the
 * operation with that window: the window's procedure sets the cancel mark there and StepProgress
 * reports it to the caller. An operation runs BeginProgress, then StepProgress for its items, then
 * EndProgress, and a question may come up in between.
 */
#include "fileoperationui.h"

#include "clock.h"
#include "controls/progress.h"
#include "controls/static.h"
#include "dialog.h"
#include "dialogs/dlgtemplatebuilder.h"
#include "message.h"
#include "msgbox.h"
#include "scripted.h"
#include "window.h"

#include <string>

namespace win32
{
namespace
{

constexpr int kIdText = 200;
constexpr int kIdItem = 201;
constexpr int kIdBar = 202;
// The progress window shows only when an operation takes longer than this.
constexpr ULONGLONG kProgressDelayMs = 500;

// Ends the dialog with the id of the pressed button, which OverwriteAnswerOf then translates. A
// new button needs its id both here and there.
INT_PTR CALLBACK QuestionProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDYES:
        case IDNO:
        case IDCANCEL:
        case kIdYesToAll:
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// Shared with the progress window, which keeps a pointer to it, so the record must stay at the
// same address for as long as the window exists.
struct Progress
{
    HWND window = nullptr;
    bool cancelled = false;
    bool shown = false;
    ULONGLONG started = 0;
    size_t total = 0;
};

INT_PTR CALLBACK ProgressProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(dlg, GWLP_USERDATA, lParam);
        return TRUE;
    }
    // The pointer is null until WM_INITDIALOG has stored it, and messages can arrive before that.
    auto* progress = reinterpret_cast<Progress*>(GetWindowLongPtrA(dlg, GWLP_USERDATA));
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && progress)
    {
        // Only a mark: the window stays open, and the operation learns of it when StepProgress
        // returns.
        progress->cancelled = true;
        return TRUE;
    }
    return FALSE;
}

// The owner may be a child control, while a dialog belongs to a top-level window. A null or
// destroyed owner gives null, and the dialog then has no owner.
HWND RootOf(HWND owner)
{
    return owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
}

class WindowFileOperationUi : public FileOperationUi
{
  public:
    OverwriteAnswer AskOverwrite(HWND owner, const std::string& target, const std::string&) override
    {
        // Nobody to ask: nothing is replaced.
        if (!CanAskUser() && !HasScriptedAnswers())
            return OverwriteAnswer::No;
        using dlg::ItemClass;
        dlg::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 250,
                                     72, "Confirm file replace");
        const std::string text = "This folder already contains a file named\n\"" + target +
                                 "\".\n\nWould you like to replace the existing file?";
        t.Add(ItemClass::Static, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 236, 40, kIdText, text);
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 7, 52, 55,
              14, IDYES, "&Yes");
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 67, 52, 55, 14,
              kIdYesToAll, "Yes to &all");
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 127, 52, 55, 14, IDNO,
              "&No");
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 187, 52, 55, 14,
              IDCANCEL, "Cancel");
        // Hidden while the question is up, and brought back afterwards only if it had already been
        // shown. Otherwise a question early in the operation would make the window appear before
        // its delay is over.
        if (m_progress.window)
            ShowWindow(m_progress.window, SW_HIDE);
        const INT_PTR r = DialogBoxIndirectParamA(nullptr, t.Get(), RootOf(owner), QuestionProc, 0);
        if (m_progress.window && m_progress.shown)
            ShowWindow(m_progress.window, SW_SHOWNA);
        return OverwriteAnswerOf(r);
    }

    bool AskDelete(HWND owner, const std::vector<std::string>& items, bool toTrash) override
    {
        std::string text;
        // A single item is named; otherwise only the number is given.
        if (items.size() == 1)
            text = toTrash ? "Are you sure you want to move \"" + items[0] + "\" to the Trash?"
                           : "Are you sure you want to delete \"" + items[0] + "\" for good?";
        else
            text = toTrash ? "Are you sure you want to move these " + std::to_string(items.size()) +
                                 " items to the Trash?"
                           : "Are you sure you want to delete these " + std::to_string(items.size()) +
                                 " items for good?";
        // Any result other than IDYES, a failed message box included, counts as a refusal.
        return MessageBoxA(RootOf(owner), text.c_str(), toTrash ? "Confirm move to Trash" : "Confirm delete",
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    void BeginProgress(HWND owner, UINT operation, size_t total, const char* title) override
    {
        // A window left from an earlier operation must go first, since resetting the record would
        // lose its handle.
        EndProgress();
        m_progress = Progress{};
        m_progress.total = total;
        m_progress.started = GetTickCount64();
        const char* caption = title && *title          ? title
                              : operation == FO_MOVE   ? "Moving..."
                              : operation == FO_DELETE ? "Deleting..."
                                                       : "Copying...";
        using dlg::ItemClass;
        dlg::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, 0, 240, 70, caption);
        t.Add(ItemClass::Static, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS, 7, 7, 226, 10, kIdItem,
              "");
        t.Add(PROGRESS_CLASSA, WS_CHILD | WS_VISIBLE, 7, 22, 226, 12, kIdBar);
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 178, 46, 55, 14,
              IDCANCEL, "Cancel");
        // Created without WS_VISIBLE, so it stays hidden until StepProgress finds the delay over.
        // If creation fails, the handle is null and the operation runs on without a window.
        m_progress.window = CreateDialogIndirectParamA(nullptr, t.Get(), RootOf(owner), ProgressProc,
                                                       reinterpret_cast<LPARAM>(&m_progress));
        if (m_progress.window)
            SendDlgItemMessageA(m_progress.window, kIdBar, PBM_SETRANGE32, 0, LPARAM(total));
    }

    bool StepProgress(const std::string& item, size_t done) override
    {
        if (!m_progress.window)
            return true;
        // The time is checked only at a step: with steps at 480 and 900 ms, the window appears at
        // 900.
        if (!m_progress.shown && GetTickCount64() - m_progress.started >= kProgressDelayMs)
        {
            ShowWindow(m_progress.window, SW_SHOWNA);
            m_progress.shown = true;
        }
        SetDlgItemTextA(m_progress.window, kIdItem, item.c_str());
        // A `done` of 3 puts the bar at 2, one short of the count passed in. Zero is kept apart
        // because the unsigned subtraction would wrap.
        SendDlgItemMessageA(m_progress.window, kIdBar, PBM_SETPOS, WPARAM(done > 0 ? done - 1 : 0), 0);
        // The window stays alive while the work goes on: its messages, Cancel among them.
        MSG msg;
        // Takes messages for all windows of this thread, so the others keep repainting and
        // responding too. Their handlers can therefore run in the middle of a file operation.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                // The quit message has been removed from the queue and is posted again for the
                // outer message loop. Leaving this loop at once matters, as it would otherwise
                // fetch the same message over and over.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Handles the dialog's keys, such as Tab between controls and Esc for Cancel; what it
            // has handled must not be dispatched again.
            if (!IsDialogMessageA(m_progress.window, &msg))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return !m_progress.cancelled;
    }

    void EndProgress() override
    {
        if (m_progress.window)
            DestroyWindow(m_progress.window);
        // The cleared handle makes a second call harmless and tells StepProgress that there is no
        // window.
        m_progress.window = nullptr;
    }

    // Whether the progress window was made and is shown (tests).
    HWND ProgressWindow() const { return m_progress.window; }

  private:
    Progress m_progress;
};

} // namespace

OverwriteAnswer OverwriteAnswerOf(INT_PTR result)
{
    switch (result)
    {
    case IDYES:
        return OverwriteAnswer::Yes;
    case kIdYesToAll:
        return OverwriteAnswer::YesToAll;
    case IDNO:
        return OverwriteAnswer::No;
    // Takes in IDCANCEL as well as the codes of a dialog that could not be created, so a failed
    // question stops the operation instead of replacing a file.
    default:
        return OverwriteAnswer::Cancel;
    }
}

void InstallFileOperationUi()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static WindowFileOperationUi ui;
    SetFileOperationUi(&ui);
}

} // namespace win32

/*
 * Runs the program's message loop and the services that hang on it: shortcuts, hints, idle work
 * and the display of exceptions. Run repeats HandleMessage, which takes one message through
 * ProcessMessage or, with none waiting, goes to Idle, which may sleep. ProcessMessage offers a
 * message to OnMessage, the hint tracking and the key handling before it is dispatched. Hints have
 * no thread of their own: mouse messages record the control and the time, and HintTick, called
 * from the loop, compares that time with the clock.
 */
#include "TApplication.h"

#include <cstring>

#include "EAbort.h"
#include "TCustomForm.h"
#include "THintWindow.h"
#include "TScreen.h"
#include "TThread.h"
#include "kernel/clock.h"

TApplication* Application = new TApplication(nullptr);

namespace
{

constexpr const char* kApplicationClass = "TApplication";
constexpr UINT_PTR kHintTimer = 1;

LRESULT CALLBACK ApplicationWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kHintTimer)
        return 0; // only wakes the loop; the hint is checked there
    // Closing the hidden window means closing the main form. Returning 0 keeps the default
    // procedure from destroying the hidden window itself.
    if (msg == WM_CLOSE)
    {
        if (TCustomForm* main = Application->GetMainForm())
            main->Close();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The form a window belongs to: the nearest form up its parent chain.
TCustomForm* FormOf(HWND window)
{
    for (HWND h = window; h; h = GetParent(h))
        if (auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(h)))
            return form;
    return nullptr;
}

} // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication()
{
    delete m_hintWindow;
    // The window may have been destroyed already, so the handle is tested before use.
    if (m_handle && IsWindow(m_handle))
        DestroyWindow(m_handle);
}

HWND TApplication::GetHandle()
{
    // The window is made on first use, and made again if the old one has been destroyed.
    if (m_handle && IsWindow(m_handle))
        return m_handle;
    WNDCLASSA wc{};
    // The class outlives a destroyed window, so it is registered only when it is not found.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kApplicationClass, &wc))
    {
        wc.lpfnWndProc = ApplicationWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kApplicationClass;
        RegisterClassA(&wc);
    }
    // A window that never shows: it owns the forms so that they share one owner.
    m_handle = CreateWindowExA(0, kApplicationClass, m_title.c_str(),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    return m_handle;
}

void TApplication::SetTitle(const AnsiString& value)
{
    // Kept even without a window, because GetHandle passes it on when it creates one.
    m_title = value;
    if (m_handle)
        SetWindowTextA(m_handle, value.c_str());
}

void TApplication::FormCreated(TCustomForm* form)
{
    // The first form created becomes the main form. This is set before DoCreate, so code run from
    // there already finds it.
    if (!m_mainForm)
        m_mainForm = form;
    form->DoCreate();
}

void TApplication::FormDestroyed(TCustomForm* form)
{
    if (m_mainForm == form)
        m_mainForm = nullptr;
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_hintControl)
    {
        // Cleared directly so that SetHintControl, called by CancelHint, sees no change and does
        // not call into the component being removed.
        m_hintControl = nullptr;
        CancelHint();
    }
}

void TApplication::SetHintControl(TControl* control)
{
    if (m_hintControl == control)
        return;
    // Notification is asked for on the tracked control only, so that m_hintControl is cleared when
    // the control goes.
    if (m_hintControl)
        m_hintControl->RemoveFreeNotification(this);
    m_hintControl = control;
    if (control)
        control->FreeNotification(this);
}

void TApplication::Run()
{
    m_terminated = false;
    if (m_mainForm)
        m_mainForm->Show();
    while (!m_terminated)
    {
        // The try stands inside the loop, so a failing message ends only its own handling and the
        // next one is still read.
        try
        {
            HandleMessage();
        }
        catch (...)
        {
            HandleException(this);
        }
        // The main form gone any other way ends the run as well.
        if (!m_mainForm)
            m_terminated = true;
    }
}

void TApplication::Terminate()
{
    // Terminated once the loop reads the quit message.
    PostQuitMessage(0);
}

namespace
{
// A key without Ctrl or Alt for an edit field that is not part of the main form: text being typed.
bool IsTypedIntoEdit(const MSG& msg, HWND mainForm)
{
    // Ctrl or Alt held down marks a command: a plain S typed into a tool window's edit stays
    // there, while Ctrl+S can still reach the main form.
    if (msg.message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
        return false;
    char name[16] = {};
    if (GetClassNameA(msg.hwnd, name, sizeof name) == 0 || std::strcmp(name, "Edit") != 0)
        return false;
    return !mainForm || !IsChild(mainForm, msg.hwnd);
}
} // namespace

// True means the key is used up and must not be dispatched. The order decides who wins: the form's
// preview, its shortcuts, the main form's shortcuts, then the control's own handling.
bool TApplication::IsKeyMsg(MSG& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST)
        return false;
    TWinControl* control = nullptr;
    // The focused window may be an inner one that is no control, so the search climbs to the
    // nearest control.
    for (HWND h = msg.hwnd; h && !control; h = GetParent(h))
        control = TWinControl::FindControl(h);
    TCustomForm* form = control ? FormOf(msg.hwnd) : nullptr;
    // Preview applies to keys meant for a control on the form; a key sent to the form itself skips
    // it.
    if (form && form != control && form->GetKeyPreview() && form->PreviewKey(msg))
        return true;
    if (form && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN))
    {
        TWMKey key{msg.message, static_cast<WORD>(msg.wParam), msg.lParam, 0};
        if (form->IsShortCut(key))
            return true;
        // The main form's shortcuts count in every form of the program (a form inside it, a tool
        // window), but not while a modal form has it disabled, and a plain key typed into an edit
        // field of another window (the browser's names) is the field's.
        if (m_mainForm && m_mainForm != form && m_mainForm->HandleAllocated() &&
            !IsTypedIntoEdit(msg, m_mainForm->GetHandle()) && IsWindowEnabled(m_mainForm->GetHandle()) &&
            IsWindowVisible(m_mainForm->GetHandle()) && m_mainForm->IsShortCut(key))
            return true;
    }
    return TWinControl::IsKeyMsg(msg);
}

// Returns true when a message was taken from the queue, whatever became of it, and false only when
// none was waiting.
bool TApplication::ProcessMessage(MSG& msg)
{
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT)
    {
        m_terminated = true;
        ++m_quitCount;
        return true;
    }
    if (msg.message == CM_RELEASE)
    {
        // The form is deleted here and the message is not dispatched, so the form's window
        // procedure is not handling it at that moment. A window that has no form any more is
        // ignored.
        if (auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(msg.hwnd)))
            delete form;
        return true;
    }
    bool handled = false;
    if (OnMessage)
        OnMessage(msg, handled);
    if (handled)
        return true;
    // Must precede IsKeyMsg, or a key used as a shortcut would leave the hint standing.
    HintMouseMessage(msg);
    if (IsKeyMsg(msg))
        return true;
    // Dialog navigation for platform dialogs that are not forms of ours.
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    if (top && !TWinControl::FindControl(top) && IsDialogMessageA(top, &msg))
        return true;
    // A key taken above never gets here, so it produces no character message.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    // Never waits for a message. The limit lets the call return even if handlers keep posting new
    // ones.
    for (int i = 0; i < 100000 && ProcessMessage(msg); ++i)
    {
    }
    HintTick();
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle();
    HintTick();
}

void TApplication::Idle()
{
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    // Synchronized work may have changed something, so the loop goes round again before sleeping.
    if (TThread::CheckSynchronize())
        done = false;
    HintTick();
    // Sleeps until a message arrives. While a hint is pending, its timer supplies one about every
    // 50 ms.
    if (done)
        WaitMessage();
}

// Must be called from a catch block; without a current exception it does nothing. Rethrowing sorts
// the exception by type, and EAbort has to be caught before Exception, its base.
void TApplication::HandleException(TObject* sender)
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try
    {
        std::rethrow_exception(current);
    }
    catch (const EAbort&)
    {
        // The silent exception: nothing to show.
    }
    catch (const Exception& e)
    {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    }
    catch (const std::exception& e)
    {
        Exception wrapped(e.what());
        if (OnException)
            OnException(sender, wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& e)
{
    AnsiString text = e.Message();
    // Ends the text with a full stop: "Cannot open file" is shown as "Cannot open file.", and a
    // text that has one is left alone.
    if (!text.IsEmpty() && text.c_str()[text.Length() - 1] != '.')
        text += ".";
    MessageBox(text.c_str(), m_title.c_str(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const char* text, const char* caption, UINT flags)
{
    HWND owner = GetActiveWindow();
    if (!owner)
        owner = GetHandle();
    // Topmost forms would otherwise cover the box.
    NormalizeTopMosts();
    const int result = MessageBoxA(owner, text, caption, flags);
    RestoreTopMosts();
    return result;
}

void TApplication::Minimize()
{
    for (int i = 0; i < Screen->GetFormCount(); ++i)
    {
        TCustomForm* f = Screen->GetForm(i);
        if (f->GetVisible() && f->HandleAllocated())
            ShowWindow(f->GetHandle(), SW_MINIMIZE);
    }
}

void TApplication::Restore()
{
    for (int i = 0; i < Screen->GetFormCount(); ++i)
    {
        TCustomForm* f = Screen->GetForm(i);
        // Only minimized forms are touched, because SW_RESTORE would also shrink a maximized one
        // to its normal size.
        if (f->GetVisible() && f->HandleAllocated() && IsIconic(f->GetHandle()))
            ShowWindow(f->GetHandle(), SW_RESTORE);
    }
}

void TApplication::BringToFront()
{
    TCustomForm* form = Screen->GetActiveForm();
    if (!form)
        form = m_mainForm;
    if (form && form->HandleAllocated() && form->GetVisible())
    {
        SetForegroundWindow(form->GetHandle());
        form->BringToFront();
    }
}

void TApplication::NormalizeTopMosts()
{
    // Calls nest: only the step from 0 to 1 collects the windows, and only the matching step back
    // to 0 in RestoreTopMosts puts them back.
    if (m_topMostLevel++ > 0)
        return;
    m_topMosts.clear();
    for (int i = 0; i < Screen->GetFormCount(); ++i)
    {
        TCustomForm* f = Screen->GetForm(i);
        if (!f->HandleAllocated())
            continue;
        HWND h = f->GetHandle();
        if (IsWindowVisible(h) && (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST))
        {
            m_topMosts.push_back(h);
            SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void TApplication::RestoreTopMosts()
{
    if (m_topMostLevel == 0 || --m_topMostLevel > 0)
        return;
    // A window may have been closed in the meantime, so each saved handle is tested.
    for (HWND h : m_topMosts)
        if (IsWindow(h))
            SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_topMosts.clear();
}

void TApplication::SetShowHint(bool value)
{
    m_showHint = value;
    if (!value)
        CancelHint();
}

void TApplication::SetHint(const AnsiString& value)
{
    if (value == m_hint)
        return;
    m_hint = value;
    if (OnHint)
        OnHint(this);
}

THintWindow* TApplication::GetHintWindow() const
{
    return m_hintWindow && m_hintWindow->IsShowing() ? m_hintWindow : nullptr;
}

void TApplication::CancelHint()
{
    SetHintControl(nullptr);
    m_hintShown = false;
    // Only the window handle goes; the object is kept for the next hint.
    if (m_hintWindow)
        m_hintWindow->ReleaseHandle();
    if (m_handle)
        KillTimer(m_handle, kHintTimer);
}

void TApplication::HintMouseMessage(const MSG& msg)
{
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
        msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
    {
        // A click or a key puts the hint away until the pointer reaches another control.
        if (m_hintControl)
        {
            // CancelHint clears m_hintControl, hence the copy. Putting the control back marked as
            // shown stops further moves over it from starting the hint anew.
            TControl* control = m_hintControl;
            CancelHint();
            SetHintControl(control);
            m_hintShown = true;
        }
        return;
    }
    if (msg.message != WM_MOUSEMOVE)
        return;
    TWinControl* window = TWinControl::FindControl(msg.hwnd);
    if (!window || window == m_hintWindow)
        return;
    TControl* control = window;
    // The coordinates are signed 16-bit values: 0xFFFF is -1, a point just left of or above the
    // client area, as happens under mouse capture.
    POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    if (TControl* child = window->ControlAtPos(TPoint(p.x, p.y)))
        control = child;
    // Set before the same-control test, so a hint text changed under the pointer still gets
    // through. For "Open|Opens a file" this passes on "Opens a file".
    SetHint(GetLongHint(control->GetHint()));
    if (control == m_hintControl)
        return;
    CancelHint();
    SetHintControl(control);
    m_hintSince = win32::ClockMs();
    if (m_showHint && control->GetShowHint() && !control->GetHint().IsEmpty())
        SetTimer(GetHandle(), kHintTimer, 50, nullptr);
}

void TApplication::HintTick()
{
    if (!m_hintControl || !m_showHint)
        return;
    const unsigned long long now = win32::ClockMs();
    if (!m_hintShown)
    {
        if (now - m_hintSince >= static_cast<unsigned long long>(m_hintPause))
        {
            // Set before the attempt, so a control that refuses its hint is not asked again at
            // every tick. From here m_hintSince measures how long the hint has been up.
            m_hintShown = true;
            m_hintSince = now;
            ShowHintFor(m_hintControl);
        }
    }
    else if (m_hintWindow && m_hintWindow->IsShowing() &&
             now - m_hintSince >= static_cast<unsigned long long>(m_hintTimeout))
    {
        // m_hintShown stays true, so an expired hint does not return while the pointer stays on
        // the control.
        m_hintWindow->ReleaseHandle();
        if (m_handle)
            KillTimer(m_handle, kHintTimer);
    }
}

void TApplication::ShowHintFor(TControl* control)
{
    if (!control->GetShowHint() || control->GetHint().IsEmpty())
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    THintInfo info;
    info.HintControl = control;
    info.HintColor = m_hintColor;
    info.HintMaxWidth = 300;
    // CursorPos is in the control's client coordinates, but HintPos is in screen coordinates: a
    // cursor at (100, 200) puts the hint at (100, 220).
    info.CursorPos = control->ScreenToClient(TPoint(cursor.x, cursor.y));
    info.HintPos = TPoint(cursor.x, cursor.y + 20);
    info.HideTimeout = m_hintHidePause;
    info.HintStr = GetShortHint(control->GetHint());
    // The control can refuse with a nonzero result or edit info, so the colour, width, position,
    // text and timeout are read from it only afterwards.
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.IsEmpty())
        return;
    if (!m_hintWindow)
        m_hintWindow = new THintWindow(nullptr);
    m_hintWindow->SetColor(info.HintColor);
    TRect r = m_hintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr);
    r = Bounds(info.HintPos.x, info.HintPos.y, r.Width(), r.Height());
    m_hintWindow->ActivateHint(r, info.HintStr);
    m_hintTimeout = info.HideTimeout > 0 ? info.HideTimeout : m_hintHidePause;
}

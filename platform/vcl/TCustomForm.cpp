#include "TCustomForm.h"

#include "EInvalidOperation.h"
#include "TApplication.h"
#include "TMainMenu.h"
#include "TScreen.h"
#include "menubar.h"

#include <algorithm>

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner)
{
    Init();
}

TCustomForm::TCustomForm(TComponent* owner, int /*dummy*/) : TScrollingWinControl(owner)
{
    Init();
}

void TCustomForm::Init()
{
    m_borderIcons << biSystemMenu << biMinimize << biMaximize;
    SetControlStyle(GetControlStyle() | csAcceptsControls);
    SetParentColor(false);
    // A form brings its own font, also when it is placed inside another window.
    SetParentFont(false);
    SetColor(clBtnFace);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    m_canvas.SetControl(this);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    if (m_modal)
        m_modalResult = mrCancel;
    if (OnDestroy)
        OnDestroy(this);
    // Owned forms go while this window still owns theirs: the window system would otherwise
    // destroy their windows under them.
    DestroyComponents();
    // A menu the form does not own keeps its bar when the window goes.
    SetMenu(nullptr);
    Screen->RemoveForm(this);
    Application->FormDestroyed(this);
    m_canvas.FreeHandle();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::FrameStyles(DWORD& style, DWORD& exStyle) const
{
    style = 0;
    exStyle = 0;
    switch (m_borderStyle)
    {
    case bsNone:
        style |= WS_POPUP;
        break;
    case bsSingle:
        style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        style |= WS_POPUP | WS_CAPTION;
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        style |= WS_CAPTION;
        exStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        style |= WS_CAPTION | WS_THICKFRAME;
        exStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (m_borderStyle != bsNone && m_borderIcons.Contains(biSystemMenu))
    {
        style |= WS_SYSMENU;
        // Minimize and maximize boxes only on the frames that have them.
        const bool boxes = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
        if (boxes && m_borderIcons.Contains(biMinimize))
            style |= WS_MINIMIZEBOX;
        if (boxes && m_borderIcons.Contains(biMaximize))
            style |= WS_MAXIMIZEBOX;
        if (m_borderIcons.Contains(biHelp) &&
            (m_borderStyle == bsDialog || !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
            exStyle |= WS_EX_CONTEXTHELP;
    }
    if (m_formStyle == fsStayOnTop)
        exStyle |= WS_EX_TOPMOST;
    if (m_alphaBlend)
        exStyle |= WS_EX_LAYERED;
}

bool TCustomForm::Embedded() const
{
    return GetParent() != nullptr || GetParentWindow() != nullptr;
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    // The form's own scroll bars come and go with AutoScroll (TScrollingWinControl), never at creation.
    params.Style &= ~(WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL);
    DWORD style = 0;
    DWORD exStyle = 0;
    FrameStyles(style, exStyle);
    if (Embedded())
    {
        // A form inside another window is a child window with the frame its style asks for.
        style &= ~WS_POPUP;
        exStyle &= ~WS_EX_TOPMOST;
        params.Style |= style;
        params.ExStyle |= exStyle;
        return;
    }
    params.Style &= ~WS_CHILD;
    params.ExStyle &= ~WS_EX_CONTROLPARENT;
    params.Style |= style;
    params.ExStyle |= exStyle;
    if (m_position == poDefault || m_position == poDefaultPosOnly)
        params.X = params.Y = CW_USEDEFAULT;
    if (m_position == poDefault || m_position == poDefaultSizeOnly)
        params.Width = params.Height = CW_USEDEFAULT;
    auto* ownerForm = dynamic_cast<TCustomForm*>(GetOwner());
    params.WndParent = ownerForm ? ownerForm->GetHandle() : Application->GetHandle();
}

void TCustomForm::CreateWnd()
{
    TScrollingWinControl::CreateWnd();
    HWND h = GetHandle();
    if (m_mainMenu)
        m_mainMenu->AttachTo(h);
    else if (m_menu)
        ::SetMenu(h, m_menu);
    if (m_alphaBlend)
        ApplyAlpha();
    // Default positions and sizes are the window system's choice: the bounds follow it.
    if (Embedded())
        return;
    RECT r{};
    GetWindowRect(h, &r);
    if (r.left != GetLeft() || r.top != GetTop() || r.right - r.left != GetWidth() ||
        r.bottom - r.top != GetHeight())
        TControl::SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TRect TCustomForm::GetClientRect()
{
    if (HandleAllocated())
        return TScrollingWinControl::GetClientRect();
    // Before the window exists its frame follows from the style it will have.
    DWORD style = 0;
    DWORD exStyle = 0;
    FrameStyles(style, exStyle);
    if (Embedded())
        style &= ~WS_POPUP;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, m_menu != nullptr, exStyle);
    const int w = GetWidth() - (frame.right - frame.left);
    const int h = GetHeight() - (frame.bottom - frame.top);
    return Rect(0, 0, std::max(w, 0), std::max(h, 0));
}

void TCustomForm::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    RecreateFrame();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (value == m_borderIcons)
        return;
    m_borderIcons = value;
    RecreateFrame();
}

void TCustomForm::RecreateFrame()
{
    if (!HandleAllocated())
        return;
    RecreateWnd();
    if (GetVisible())
        ShowWindow(GetHandle(), SW_SHOWNA);
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (value == m_formStyle)
        return;
    m_formStyle = value;
    if (HandleAllocated())
        SetWindowPos(GetHandle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::GetWindowState() const
{
    if (HandleAllocated() && GetVisible())
    {
        HWND h = const_cast<TCustomForm*>(this)->GetHandle();
        if (IsIconic(h))
            return wsMinimized;
        if (IsZoomed(h))
            return wsMaximized;
        return wsNormal;
    }
    return m_windowState;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    m_windowState = value;
    if (HandleAllocated() && GetVisible())
        ShowWindow(GetHandle(), value == wsMinimized   ? SW_MINIMIZE
                                : value == wsMaximized ? SW_MAXIMIZE
                                                       : SW_RESTORE);
}

void TCustomForm::SetAlphaBlend(bool value)
{
    if (value == m_alphaBlend)
        return;
    m_alphaBlend = value;
    ApplyAlpha();
}

void TCustomForm::SetAlphaBlendValue(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == m_alphaBlendValue)
        return;
    m_alphaBlendValue = value;
    ApplyAlpha();
}

void TCustomForm::ApplyAlpha()
{
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
    if (m_alphaBlend)
    {
        if (!(ex & WS_EX_LAYERED))
            SetWindowLongA(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(h, 0, static_cast<BYTE>(m_alphaBlendValue), LWA_ALPHA);
    }
    else if (ex & WS_EX_LAYERED)
    {
        SetWindowLongA(h, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
        RedrawWindow(h, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TCustomForm::SetMenuHandle(HMENU menu)
{
    if (!HandleAllocated())
    {
        // Before the window exists the client size the form was given holds, as when a stored form
        // reads its client size before its menu: the bar takes its room from the frame.
        const int clientWidth = GetClientWidth();
        const int clientHeight = GetClientHeight();
        m_menu = menu;
        SetClientWidth(clientWidth);
        SetClientHeight(clientHeight);
        return;
    }
    m_menu = menu;
    ::SetMenu(GetHandle(), menu);
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (menu == m_mainMenu)
        return;
    if (m_mainMenu)
    {
        m_mainMenu->RemoveFreeNotification(this);
        if (HandleAllocated() && m_mainMenu->GetWindow() == GetHandle())
            m_mainMenu->AttachTo(nullptr);
    }
    m_mainMenu = menu;
    if (menu)
        menu->FreeNotification(this);
    if (!HandleAllocated())
        SetMenuHandle(menu ? menu->GetHandle() : nullptr);
    else if (menu)
    {
        m_menu = menu->GetHandle();
        menu->AttachTo(GetHandle());
    }
    else
        SetMenuHandle(nullptr);
}

TWinControl* TCustomForm::GetActiveControl()
{
    // While the focus is inside the form, the control that has it.
    if (HandleAllocated())
    {
        for (HWND h = GetFocus(); h; h = ::GetParent(h))
        {
            TWinControl* c = FindControl(h);
            if (c == this)
                break;
            if (c && ContainsControl(c))
                return c;
        }
    }
    return m_activeControl;
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == m_activeControl)
        return;
    if (control && (control == this || !ContainsControl(control)))
        throw EInvalidOperation("Cannot focus a control of another form");
    if (m_activeControl)
        m_activeControl->RemoveFreeNotification(this);
    m_activeControl = control;
    if (control)
        control->FreeNotification(this);
    if (control && HandleAllocated() && GetActiveWindow() == GetHandle() && control->CanFocus())
        control->SetFocus();
}

void TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (!control || control == this || control == m_activeControl || !ContainsControl(control))
        return;
    if (m_activeControl)
        m_activeControl->RemoveFreeNotification(this);
    m_activeControl = control;
    control->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TScrollingWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_activeControl)
        m_activeControl = nullptr;
    if (operation == opRemove && component == m_mainMenu)
    {
        // The menu takes its bar away from the window as it goes.
        m_mainMenu = nullptr;
        m_menu = nullptr;
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::BringToFront()
{
    if (HandleAllocated() && GetVisible())
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int TCustomForm::GetPixelsPerInch() const
{
    return m_pixelsPerInch > 0 ? m_pixelsPerInch : Screen->GetPixelsPerInch();
}

void TCustomForm::PlaceOnShow()
{
    TCustomForm* over = nullptr;
    if (m_position == poOwnerFormCenter)
        over = dynamic_cast<TCustomForm*>(GetOwner());
    else if (m_position == poMainFormCenter)
        over = Application->GetMainForm();
    if (over == this || (over && !over->GetVisible()))
        over = nullptr;
    const bool centre = m_position == poScreenCenter || m_position == poDesktopCenter ||
                        m_position == poOwnerFormCenter || m_position == poMainFormCenter;
    if (!centre)
        return;
    TRect area;
    if (over)
        area = over->GetBoundsRect();
    else
        area = Screen->MonitorRectFor(m_defaultMonitor, m_position == poDesktopCenter);
    int x = area.left + (area.Width() - GetWidth()) / 2;
    int y = area.top + (area.Height() - GetHeight()) / 2;
    // Never off the work area's top left: the caption must stay within reach.
    const TRect work = Screen->GetWorkAreaRect();
    x = std::max(x, static_cast<int>(work.left));
    y = std::max(y, static_cast<int>(work.top));
    SetBounds(x, y, GetWidth(), GetHeight());
}

void TCustomForm::ShowingChanged()
{
    if (GetVisible())
    {
        HandleNeeded();
        if (!m_placed)
        {
            m_placed = true;
            const int screenPpi = Screen->GetPixelsPerInch();
            if (m_scaled && m_pixelsPerInch > 0 && m_pixelsPerInch != screenPpi)
            {
                // The client area and the contents follow the screen's resolution; the frame is the
                // system's own.
                const int clientW = GetClientWidth();
                const int clientH = GetClientHeight();
                DisableAlign();
                ScaleControls(screenPpi, m_pixelsPerInch);
                if (!GetParentFont())
                    GetFont()->SetHeight(GetFont()->GetHeight() * screenPpi / m_pixelsPerInch);
                SetClientWidth(clientW * screenPpi / m_pixelsPerInch);
                SetClientHeight(clientH * screenPpi / m_pixelsPerInch);
                EnableAlign();
                m_pixelsPerInch = screenPpi;
            }
            if (!Embedded())
                PlaceOnShow();
        }
        DoShow();
        if (!GetVisible())
            return;
        const int how = m_windowState == wsMinimized   ? SW_SHOWMINIMIZED
                        : m_windowState == wsMaximized ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL;
        ShowWindow(GetHandle(), how);
        if (m_activeControl && m_activeControl->CanFocus())
            m_activeControl->SetFocus();
    }
    else if (HandleAllocated())
    {
        DoHide();
        ShowWindow(GetHandle(), SW_HIDE);
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Close()
{
    if (m_modal)
    {
        // The modal loop does the closing.
        m_modalResult = mrCancel;
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    if (!CloseQuery() || !*alive)
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (!*alive || action == caNone)
        return;
    if (Application->GetMainForm() == this)
    {
        Application->Terminate();
        return;
    }
    switch (action)
    {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release()
{
    // Freed by the application's loop once the messages before it are handled.
    if (HandleAllocated())
        PostMessageA(GetHandle(), CM_RELEASE, 0, 0);
}

int TCustomForm::ShowModal()
{
    if (GetVisible() || !GetEnabled() || m_modal)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture())
        ReleaseCapture();
    const std::shared_ptr<bool> alive = m_alive;
    m_modal = true;
    m_modalResult = mrNone;
    HWND activeBefore = GetActiveWindow();
    // Every other enabled top-level window of the application is disabled while this one runs.
    std::vector<HWND> disabled;
    for (int i = 0; i < Screen->GetFormCount(); ++i)
    {
        TCustomForm* f = Screen->GetForm(i);
        if (f == this || !f->HandleAllocated())
            continue;
        HWND h = f->GetHandle();
        if (IsWindowEnabled(h))
        {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    }
    auto restore = [&]
    {
        for (HWND h : disabled)
            if (IsWindow(h))
                EnableWindow(h, TRUE);
    };
    // The application being told to end while the form runs ends the form too.
    const unsigned quitsBefore = Application->GetQuitCount();
    try
    {
        Show();
        while (*alive)
        {
            Application->HandleMessage();
            if (!*alive)
                break;
            const bool quitting = Application->GetQuitCount() != quitsBefore;
            if (quitting)
                m_modalResult = mrCancel;
            if (m_modalResult == mrNone)
                continue;
            if (!CloseModal(quitting) || !*alive)
                continue;
            break;
        }
    }
    catch (...)
    {
        restore();
        if (*alive)
        {
            m_modal = false;
            Hide();
        }
        throw;
    }
    restore();
    if (!*alive)
        return mrCancel;
    m_modal = false;
    if (activeBefore && IsWindow(activeBefore))
        SetActiveWindow(activeBefore);
    Hide();
    return m_modalResult;
}

bool TCustomForm::CloseModal(bool quitting)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!quitting && !CloseQuery())
    {
        if (*alive)
            m_modalResult = mrNone;
        return false;
    }
    if (!*alive)
        return true;
    TCloseAction action = caHide;
    DoClose(action);
    if (!*alive)
        return true;
    if (action == caNone && !quitting)
    {
        m_modalResult = mrNone;
        return false;
    }
    if (action == caFree)
        Release();
    return true;
}

bool TCustomForm::IsShortCut(TWMKey& message)
{
    bool handled = false;
    if (OnShortCut)
        OnShortCut(message, handled);
    return handled;
}

bool TCustomForm::PreviewKey(MSG& msg)
{
    const std::shared_ptr<bool> alive = m_alive;
    bool taken = false;
    switch (msg.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    {
        WORD key = static_cast<WORD>(msg.wParam);
        taken = DoKeyDown(key, KeyDataToShiftState(msg.lParam));
        msg.wParam = key;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        WORD key = static_cast<WORD>(msg.wParam);
        taken = DoKeyUp(key, KeyDataToShiftState(msg.lParam));
        msg.wParam = key;
        break;
    }
    case WM_CHAR:
    {
        char c = static_cast<char>(msg.wParam);
        taken = DoKeyPress(c);
        msg.wParam = static_cast<unsigned char>(c);
        break;
    }
    default:
        break;
    }
    return taken || !*alive;
}

void TCustomForm::PaintWindow(HDC dc)
{
    m_canvas.Lock();
    m_canvas.FreeHandle();
    m_canvas.SetHandle(dc);
    Paint();
    m_canvas.SetHandle(nullptr);
    m_canvas.Unlock();
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::DestroyWnd()
{
    m_canvas.FreeHandle();
    // The window system destroys a bar with its window: the menu's outlives it.
    if (m_mainMenu && HandleAllocated() && m_mainMenu->GetWindow() == GetHandle())
        m_mainMenu->AttachTo(nullptr);
    else if (HandleAllocated() && m_menu && ::GetMenu(GetHandle()) == m_menu)
        ::SetMenu(GetHandle(), nullptr);
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CM_VISIBLECHANGED:
        ShowingChanged();
        return;
    case CM_DIALOGCHAR:
        // Alt with a letter of the menu bar opens the bar's menu before any control's mnemonic:
        // the character is left to the window's default handling, which tracks the bar.
        if ((message.LParam & (1 << 29)) && HandleAllocated())
        {
            const HMENU bar = ::GetMenu(GetHandle());
            if (bar && win32::menubar::BarMnemonic(bar, static_cast<char>(message.WParam)) >= 0)
            {
                message.Result = 0;
                return;
            }
        }
        break;
    case WM_CLOSE:
        Close();
        message.Result = 0;
        return;
    case WM_ACTIVATE:
    {
        TScrollingWinControl::WndProc(message);
        const std::shared_ptr<bool> alive = m_alive;
        if (LOWORD(message.WParam) == WA_INACTIVE)
            Deactivate();
        else
        {
            Activate();
            if (*alive && m_activeControl && m_activeControl->CanFocus())
                m_activeControl->SetFocus();
        }
        return;
    }
    case WM_COMMAND:
        // A menu's command: no control, notification code 0.
        if (m_mainMenu && message.LParam == 0 && HIWORD(message.WParam) == 0 &&
            m_mainMenu->DispatchCommand(LOWORD(message.WParam)))
        {
            message.Result = 0;
            return;
        }
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        if (m_mainMenu && message.WParam == 0)
        {
            LRESULT result = 0;
            if (m_mainMenu->HandleMenuMessage(message.Msg, message.WParam, message.LParam, result))
            {
                message.Result = result;
                return;
            }
        }
        break;
    case WM_SETCURSOR:
        if (Screen->GetCursor() != crDefault)
        {
            ::SetCursor(Screen->CursorHandle(Screen->GetCursor()));
            message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TScrollingWinControl::WndProc(message);
}

TCustomForm* GetParentForm(TControl* control)
{
    for (TControl* c = control; c; c = c->GetParent())
        if (auto* form = dynamic_cast<TCustomForm*>(c))
            return form;
    return nullptr;
}

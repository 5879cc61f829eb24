/*
 * Builds a skinned form on a borderless VCL form and routes its window messages to five helper
 * parts for buttons, menu bar, scroll bars, painting and frame mouse work. Both constructors run
 * Init, which makes the parts; SetFormSkin then creates the buttons, puts SkinWndProc in front of
 * the form's window procedure and lays out the frame. SkinWndProc either answers a message itself
 * or hands it through PassOn to MessageHook and the previous procedure. The form's own state
 * (window state, active flag, pointer and capture flags) is updated before the calls that can send
 * messages back into the hook, so that nested messages find the new values.
 */
#include "SkinForm.h"

#include "GCanvas.h"
#include "GFormSkin.h"
#include "GTimer.h"
#include "GcComponent.h"
#include "GcPictureFramePanel.h"
#include "NcGcButton.h"
#include "SkinColors.h"
#include "SkinScrollBar.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TScreen.h"

#include <algorithm>

namespace
{
// Ids 0 down to -14.
const char* SystemCursor(GMouseCursorIcon id)
{
    // Ids 0 and -2 both give the arrow. An id outside the range gives null, on which
    // SetMouseCursor answers false without touching the current cursor.
    switch (id)
    {
    case 0:
    case -2:
        return IDC_ARROW;
    case -1:
        return IDC_APPSTARTING;
    case -3:
        return IDC_CROSS;
    case -4:
        return IDC_HAND;
    case -5:
        return IDC_HELP;
    case -6:
        return IDC_IBEAM;
    case -7:
        return IDC_NO;
    case -8:
        return IDC_SIZEALL;
    case -9:
        return IDC_SIZENESW;
    case -10:
        return IDC_SIZENS;
    case -11:
        return IDC_SIZENWSE;
    case -12:
        return IDC_SIZEWE;
    case -13:
        return IDC_UPARROW;
    case -14:
        return IDC_WAIT;
    default:
        return nullptr;
    }
}
} // namespace

SkinForm::SkinForm(TComponent* owner) : TForm(owner)
{
    Init();
}

SkinForm::SkinForm(TComponent* owner, int dummy) : TForm(owner, dummy)
{
    Init();
}

void SkinForm::Init()
{
    m_scrollBars = std::make_unique<SkinFormScrollBars>(*this);
    m_buttons = std::make_unique<SkinFormButtons>(*this);
    m_menuBar = std::make_unique<SkinFormMenuBar>(*this);

    // The form captures the mouse itself, only while it drags its frame.
    SetControlStyle(GetControlStyle() & ~static_cast<TControlStyle>(csCaptureMouse));
    SetCursor(crDefault);
    SetScaled(false);
    SetAlphaBlend(false);
    SetAutoScroll(false);
    SetAutoSize(false);
    SetBorderIcons(TBorderIcons());
    SetBorderStyle(bsNone);
    SetBorderWidth(0);

    // Saved before the next line replaces it; afterwards the form's earlier handler could no
    // longer be reached.
    m_previousOnShortCut = OnShortCut;
    OnShortCut = [this](TWMKey& key, bool& handled) { m_menuBar->DispatchShortCut(key, handled); };

    const GColor& bg = g_skinColors[kDialogBgColor];
    // Takes the high byte of each channel and packs them as a TColor, which keeps red lowest: high
    // bytes 0xEE red, 0xEC green and 0xEB blue give 0x00EBECEE.
    SetColor(static_cast<TColor>((bg.red >> 8) | (bg.green >> 8) << 8 | (bg.blue >> 8) << 16));

    m_painter = std::make_unique<SkinFormPainter>(*this);
    m_ncMouse = std::make_unique<SkinFormNcMouse>(*this);

    OnPaint = [this](TObject* sender) { OnPaintHandler(sender); };
}

SkinForm::~SkinForm()
{
    // From here on SetCaption does nothing, so a late caption change cannot reach the painter
    // while the parts are being released.
    m_destroying = true;
    m_ncMouse->Release();
    if (HasMouseCapture())
        ReleaseCapture();
    // The window owns the region once it is set; removing it frees it.
    if (m_windowRegion && HandleAllocated())
        SetWindowRgn(GetHandle(), nullptr, FALSE);
    m_windowRegion = nullptr;
    m_menuBar->Release();
    m_scrollBars->Release();
    m_painter->Release();
    // The hook captures this form and uses its parts, which are destroyed before the TForm base
    // is. Putting the previous procedure back keeps messages sent during the base's destruction
    // away from them.
    if (m_hooked)
    {
        SetWindowProc(m_previousWndProc);
        m_hooked = false;
    }
    m_buttons->Clear();
}

void SkinForm::SetBounds(int left, int top, int width, int height)
{
    // Bounds set by the VCL itself arrive here too, so they take the same path as the form's own
    // setters.
    SetWindowBounds(left, top, width, height);
}

void SkinForm::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // The platform treats the window as a captioned, maximizable one; the frame is the form's own.
    params.Style &= ~static_cast<DWORD>(WS_VISIBLE);
    params.Style |= WS_CAPTION | WS_MAXIMIZEBOX;
    // With a class cursor Windows would put that shape back on mouse moves, overriding the one the
    // form sets.
    if (OwnsCursor())
        params.WindowClass.hCursor = nullptr;
}

void SkinForm::OnPaintHandler(TObject*)
{
    GCanvas canvas(GetCanvas()->GetHandle());
    Paint(&canvas);
}

// ---- Virtual operations, base behaviour

void SkinForm::SetEnabled(bool enabled)
{
    TForm::SetEnabled(enabled);
}

void SkinForm::Disable()
{
    SetEnabled(false);
}

void SkinForm::SetCaption(const GString& caption)
{
    if (m_destroying)
        return;
    m_caption = caption;
    if (m_skinApplied)
        m_painter->RepaintTitleBar();
}

GcSizeConstraints SkinForm::GetMinimumSize()
{
    // The last two values are the size of the primary monitor.
    return GcSizeConstraints(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void SkinForm::MessageHook(TMessage&) {}

void SkinForm::Paint(GCanvas*) {}

bool SkinForm::CaptionDoubleClick(TMessage&)
{
    return false;
}

bool SkinForm::Moved(TMessage&)
{
    return false;
}

// False means the key was not used, and SkinWndProc passes the message on; the same holds for
// KeyUp.
bool SkinForm::KeyDown(SkinKeyEvent&)
{
    return false;
}

bool SkinForm::KeyUp(SkinKeyEvent&)
{
    return false;
}

bool SkinForm::HandleShortCut(uint16_t)
{
    return false;
}

bool SkinForm::KeepsKey(uint16_t)
{
    return false;
}

bool SkinForm::ScrollWindowContents(int, int)
{
    return false;
}

void SkinForm::Scrolled() {}

void SkinForm::Activated() {}

void SkinForm::Deactivated() {}

void SkinForm::MouseEnter() {}

void SkinForm::MouseLeave() {}

void SkinForm::CaptureEnter(TShiftState) {}

void SkinForm::CaptureLeave(TShiftState) {}

bool SkinForm::QueryClose()
{
    return true;
}

void SkinForm::BeforeClose() {}

void SkinForm::MinimizeChild() {}

void SkinForm::RestoreChild() {}

void SkinForm::CloseChild() {}

bool SkinForm::OwnsCursor()
{
    return false;
}

// ---- Skin

bool SkinForm::SetFormSkin(GFormSkin* skin)
{
    m_formSkin = skin;
    if (!skin)
        return false;
    // A second skin makes every button anew: no reference to the old ones may survive.
    m_menuBar->ForgetButtons();
    // Buttons exist before the frame is measured and laid out below.
    m_buttons->Create();
    HookWindowProc();
    ComputeMargins();
    FrameChanged();
    if (!m_windowRegion)
        ResizeHandling();
    else
        m_buttons->Layout(); // the buttons of a second skin are new

    // Set last: until the first skin is complete, SetCaption only stores its text and paints
    // nothing.
    m_skinApplied = true;
    return true;
}

void SkinForm::DeleteButton(NcButton* button)
{
    // Null is ignored. The menu bar and the scroll bars drop their references first, because the
    // last call deletes the object they would point to.
    if (!button)
        return;
    m_menuBar->Forget(button);
    m_scrollBars->Forget(button);
    m_buttons->Delete(button);
}

void SkinForm::HookWindowProc()
{
    // Hooking twice would save SkinWndProc as its own predecessor, and PassOn would then call
    // itself without end.
    if (m_hooked)
        return;
    m_previousWndProc = GetWindowProc();
    SetWindowProc([this](TMessage& message) { SkinWndProc(message); });
    m_hooked = true;
}

void SkinForm::PassOn(TMessage& message)
{
    // The hook method runs before the previous procedure and gets the message by reference, so a
    // change it makes is seen there. It has no result with which to stop the message.
    MessageHook(message);
    if (m_previousWndProc)
        m_previousWndProc(message);
}

namespace
{
// The words are cast to signed short because coordinates can be negative, on a monitor left of the
// primary one for instance: the word 0xFFF6 becomes -10, not 65526.
GPoint PointOf(LPARAM lParam)
{
    return GPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}
} // namespace

void SkinForm::SkinWndProc(TMessage& message)
{
    // A case that returns has consumed the message and set any result it needs; a case that breaks
    // only adds to the normal handling and goes on to PassOn at the end.
    switch (message.Msg)
    {
    case WM_MOVE:
        if (Moved(message))
            return;
        break;
    case WM_SIZE:
        ResizeHandling();
        break;
    case WM_KILLFOCUS:
        PointerLeave();
        break;
    case WM_SETTEXT:
        // A null text counts as empty. The message is not passed on, since the default handling
        // could draw the standard caption over the skinned title bar.
        m_caption = GString(message.LParam ? reinterpret_cast<const char*>(message.LParam) : "");
        m_painter->RepaintTitleBar();
        message.Result = 1;
        return;
    case WM_ERASEBKGND:
        if (!m_eraseBackground)
        {
            message.Result = 1;
            return;
        }
        break;
    case WM_ACTIVATEAPP:
        // The window can be brought back without SetSkinWindowState, so a recorded minimized state
        // is matched here with what the VCL reports.
        if (message.WParam && m_skinWindowState == StateMinimized)
        {
            if (GetWindowState() == wsNormal)
                m_skinWindowState = StateNormal;
            else if (GetWindowState() == wsMaximized)
                m_skinWindowState = StateMaximized;
        }
        break;
    case WM_MOUSEACTIVATE:
        SetActive(true);
        break;
    case WM_WINDOWPOSCHANGING:
        // Without SWP_NOSIZE the message announces a new size. The scroll bars are updated for it
        // before the window takes it, so the frame calculation that follows can count on them.
        if (message.LParam && !(reinterpret_cast<WINDOWPOS*>(message.LParam)->flags & SWP_NOSIZE))
        {
            const auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
            m_scrollBars->UpdateState(pos->cx, pos->cy, GetScrollPositions());
        }
        break;
    case WM_NCCALCSIZE:
        NcCalcSize(message);
        message.Result = 0;
        return;
    case WM_NCHITTEST:
        message.Result = m_ncMouse->HitTest(PointOf(message.LParam));
        return;
    case WM_NCPAINT:
        m_painter->NcPaint();
        message.Result = 0;
        return;
    case WM_NCACTIVATE:
        // The flag is set directly, not through SetActive, so Activated and Deactivated do not run
        // from here. Result 1 lets the activation change go on, and returning keeps the default
        // procedure from drawing its own caption.
        if (message.WParam == 1)
        {
            m_active = true;
            BringToFront();
        }
        else
            m_active = false;
        SendMessageA(GetHandle(), WM_NCPAINT, 1, 0);
        message.Result = 1;
        return;
    case WM_NCMOUSEMOVE:
        // A move over the frame means that the pointer is no longer in the client area.
        PointerLeave();
        m_ncMouse->NcMouseMove(PointOf(message.LParam));
        message.Result = 0;
        return;
    case WM_NCLBUTTONDOWN:
        m_ncMouse->NcPress(PointOf(message.LParam));
        message.Result = 0;
        return;
    case WM_NCLBUTTONUP:
        message.Result = 0;
        return;
    case WM_NCLBUTTONDBLCLK:
        m_ncMouse->NcDoubleClick(message);
        return;
    case WM_NCMOUSELEAVE:
        m_ncMouse->NcMouseLeave();
        return;
    case WM_MOUSEMOVE:
    {
        const GPoint client = PointOf(message.LParam);
        // Tracking comes before the drag, which may consume the message; enter and leave calls are
        // thus made during a drag too.
        TrackPointer(client);
        if (m_ncMouse->DragMouseMove(client))
        {
            message.Result = 0;
            return;
        }
        break;
    }
    case WM_LBUTTONUP:
        if (m_ncMouse->DragRelease())
        {
            message.Result = 0;
            return;
        }
        break;
    // For WM_CAPTURECHANGED, LParam is the window gaining the capture, so the form taking it again
    // does not end a drag. WM_CANCELMODE ends it in either case.
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Another window took the mouse: a frame drag cannot go on.
        if (message.Msg == WM_CANCELMODE || reinterpret_cast<HWND>(message.LParam) != GetHandle())
            m_ncMouse->CancelDrag();
        break;
    case WM_KEYUP:
    {
        SkinKeyEvent event;
        event.key = static_cast<int>(message.WParam & 0xFFFF);
        event.shift = GetShiftState();
        if (KeyUp(event))
        {
            message.Result = 0;
            return;
        }
        break;
    }
    case CN_KEYDOWN:
    {
        SkinKeyEvent event;
        event.key = static_cast<int>(message.WParam & 0xFFFF);
        // Bit 30 of LParam tells whether the key was already down, so it is clear on the first
        // press and set on auto-repeat.
        event.firstPress = (message.LParam & (1 << 30)) == 0;
        event.shift = GetShiftState();
        if (KeyDown(event))
        {
            // A non-zero result tells the VCL that the key is dealt with.
            message.Result = 1;
            return;
        }
        break;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off: 0xF032
        // becomes 0xF030, SC_MAXIMIZE.
        switch (message.WParam & 0xFFF0)
        {
        case SC_MINIMIZE:
            SetSkinWindowState(StateMinimized);
            break;
        case SC_MAXIMIZE:
            SetSkinWindowState(StateMaximized);
            break;
        case SC_RESTORE:
            SetSkinWindowState(StateNormal);
            break;
        default:
            break;
        }
        break;
    case CM_MOUSELEAVE:
        // While the form holds the capture it still gets the mouse moves, so leaving is then
        // judged by TrackPointer.
        if (GetCapture() != GetHandle())
            PointerLeave();
        break;
    default:
        break;
    }
    PassOn(message);
}

// ---- Geometry

void SkinForm::SetWindowBounds(int left, int top, int width, int height)
{
    // The scroll-bar part is null while the TForm constructor runs, when bounds may already be
    // set. Without bars the plain VCL call is enough; with them the size and the scroll state must
    // be decided together.
    if (m_scrollBars && m_scrollBars->HasBars())
        SetBoundsRect(GRect(left, top, left + width, top + height));
    else
        TForm::SetBounds(left, top, width, height);
}

void SkinForm::SetBoundsRect(const GRect& rect)
{
    SetBoundsAndScrollState(GPoint(rect.left, rect.top), rect.GetWidth(), rect.GetHeight(), GetScrollRanges(),
                            GetScrollPositions());
}

void SkinForm::SetPosition(const GPoint& position)
{
    SetWindowBounds(position.x, position.y, GetWidth(), GetHeight());
}

void SkinForm::SetSize(int width, int height)
{
    SetBoundsAndScrollState(GPoint(GetLeft(), GetTop()), width, height, GetScrollRanges(),
                            GetScrollPositions());
}

GPoint SkinForm::ClientToScreen(const GPoint& point)
{
    POINT p{point.x, point.y};
    ::ClientToScreen(GetHandle(), &p);
    return GPoint(p.x, p.y);
}

GPoint SkinForm::ScreenToClient(const GPoint& point)
{
    POINT p{point.x, point.y};
    ::ScreenToClient(GetHandle(), &p);
    return GPoint(p.x, p.y);
}

// ---- Window state

void SkinForm::SetSkinWindowState(uint8_t state)
{
    // A request for the current state ends here, which also stops the nested call made when
    // minimizing sends WM_SYSCOMMAND.
    if (state == m_skinWindowState)
        return;
    switch (state)
    {
    case StateNormal:
        m_skinWindowState = StateNormal;
        if (m_formKind == KindPicture)
        {
            // Picture windows are not maximized by the VCL, so the bounds saved on maximizing are
            // put back by hand.
            SetBoundsAndScrollState(GPoint(m_normalLeft, m_normalTop), m_normalRight - m_normalLeft,
                                    m_normalBottom - m_normalTop, GetScrollRanges(), GetScrollPositions());
            if (NcGcButton* maximize = m_buttons->GetMaximizeButton())
                maximize->visible = true;
            if (m_pictureArea)
                m_pictureArea->OnFrameRestored(this);
        }
        else
            SetWindowState(wsNormal);
        break;
    case StateMaximized:
        // Only a normal window is maximized, so the bounds saved below are those of the normal
        // state; a minimized one stays as it is.
        if (m_skinWindowState != StateNormal)
            return;
        // Kept as edges, not as a size: left 100 and width 400 save right as 500, and restoring
        // takes 500 - 100 = 400 again.
        m_normalLeft = GetLeft();
        m_normalTop = GetTop();
        m_normalRight = GetLeft() + GetWidth();
        m_normalBottom = GetTop() + GetHeight();
        m_skinWindowState = StateMaximized;
        if (m_formKind == KindPicture)
        {
            // Without a picture area the window keeps its size and only moves to the origin.
            const GPoint area = m_pictureArea ? m_pictureArea->GetSize() : GetSize();
            SetBoundsAndScrollState(GPoint(0, 0), area.x, area.y, GetScrollRanges(), GetScrollPositions());
            if (m_pictureArea)
                m_pictureArea->OnFrameMaximized(this);
        }
        else
            SetWindowState(wsMaximized);
        break;
    case StateMinimized:
        // The state is stored before the message is sent: SkinWndProc calls back here for
        // SC_MINIMIZE, finds it unchanged and passes the message on to be carried out. A picture
        // window only records the state.
        m_skinWindowState = StateMinimized;
        if (m_formKind != KindPicture && HandleAllocated())
            SendMessageA(GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    default:
        break;
    }
}

void SkinForm::ToggleMaximize()
{
    // A minimized window matches neither branch and keeps its state.
    if (m_skinWindowState == StateNormal)
        SetSkinWindowState(StateMaximized);
    else if (m_skinWindowState == StateMaximized)
        SetSkinWindowState(StateNormal);
    if (m_formKind == KindPicture && m_buttons->GetMaximizeButton())
        m_buttons->SetButtonState(m_buttons->GetMaximizeButton(), NcButton::StateNormal);
    m_buttons->UpdateMaximizePhases();
}

void SkinForm::SetFrameless(bool frameless)
{
    if (frameless == m_frameless)
        return;
    m_frameless = frameless;
    // In a maximized window only the margins change. From the normal state, either value of the
    // flag maximizes the window.
    if (m_skinWindowState == StateMaximized)
    {
        ComputeMargins();
        FrameChanged();
    }
    else
        SetSkinWindowState(StateMaximized);
}

// ---- Activation, focus

void SkinForm::SetActive(bool active)
{
    if (active == m_active)
        return;
    // Stored before the window is raised and focused, since both can send activation messages that
    // come back to this form; a nested call with the same value then returns at once.
    m_active = active;
    if (active)
    {
        BringToFront();
        FocusWindow();
    }
    if (HandleAllocated())
        SendMessageA(GetHandle(), WM_NCPAINT, 1, 0);
    if (active)
        Activated();
    else
        Deactivated();
}

void SkinForm::BringToFront()
{
    // SWP_NOACTIVATE is not given, so raising the window can also activate it.
    SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void SkinForm::FocusWindow()
{
    ::SetFocus(GetHandle());
}

void SkinForm::InvalidateRect(const GRect& rect)
{
    // FALSE leaves the background unerased before the repaint.
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ::InvalidateRect(GetHandle(), &r, FALSE);
}

// ---- Closing

bool SkinForm::CloseWindow()
{
    // QueryClose can refuse while nothing has changed yet. The picture area drops the window
    // before Close, as closing may lead to the form being freed; for the same reason no member is
    // used after it.
    if (!QueryClose())
        return false;
    BeforeClose();
    if (m_formKind == KindPicture && m_pictureArea)
        m_pictureArea->RemoveFrame(this);
    Close();
    return true;
}

// ---- Mouse capture

bool SkinForm::HasMouseCapture()
{
    return HandleAllocated() && GetCapture() == GetHandle();
}

bool SkinForm::CaptureMouse(bool withoutEnterAndLeave)
{
    // When the form already holds the capture, its mode and flags stay as they were and the answer
    // is false.
    if (HasMouseCapture())
        return false;
    SetCapture(GetHandle());
    m_mouseCaptured = true;
    m_captureWithoutEnterLeave = withoutEnterAndLeave;
    // The pointer is taken to be inside at the start, so the first call made is CaptureLeave, once
    // it goes out.
    m_capturedPointerInside = true;
    return true;
}

bool SkinForm::ReleaseMouse()
{
    if (!HasMouseCapture())
        return false;
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED to this window before it
    // returns.
    m_mouseCaptured = false;
    ReleaseCapture();
    return true;
}

void SkinForm::TrackPointer(const GPoint& client)
{
    // Without capture, a client mouse move can only come from inside, so the first one after a
    // leave is the enter. With capture, moves arrive from anywhere and the position has to be
    // tested.
    if (!m_mouseCaptured)
    {
        if (!m_pointerInside)
        {
            m_pointerInside = true;
            MouseEnter();
        }
        return;
    }
    if (m_captureWithoutEnterLeave)
        return;
    const GRect r = GetSkinClientRect();
    // The right and bottom edges are outside: in a client area 200 wide, x = 199 is inside and x =
    // 200 is not.
    const bool inside = client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom;
    if (inside == m_capturedPointerInside)
        return;
    m_capturedPointerInside = inside;
    if (inside)
        CaptureEnter(TShiftState());
    else
        CaptureLeave(TShiftState());
}

void SkinForm::PointerLeave()
{
    // Several messages lead here for one departure; the flag gives a single MouseLeave for each
    // MouseEnter.
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    MouseLeave();
}

// ---- Drag and drop

bool SkinForm::AddDragSourceHandler(GDropSourceTypeHandler* handler)
{
    return m_dragSource.AddHandler(handler);
}

bool SkinForm::RemoveDragSourceHandler(GDropSourceTypeHandler* handler)
{
    return m_dragSource.RemoveHandler(handler);
}

int SkinForm::DoDragDrop(DWORD* effect)
{
    // The OLE drag loop captures the mouse for itself, so the form gives up its own capture first.
    // A null effect is replaced by a local value.
    ReleaseMouse();
    DWORD dummy = 0;
    return m_dragSource.DoDragDrop(effect ? *effect : dummy);
}

bool SkinForm::AddDropTargetHandler(GDropTargetTypeHandler* handler)
{
    return m_dropTarget.AddHandler(handler);
}

bool SkinForm::RegisterDropTarget()
{
    return m_dropTarget.Register(GetHandle());
}

bool SkinForm::RevokeDropTarget()
{
    return m_dropTarget.Revoke();
}

// ---- Components, placement, flags

bool SkinForm::AttachGcComponent(GcComponent* component)
{
    // The component must not be null; it is used without a test.
    component->SetParentWindow(this);
    return true;
}

void SkinForm::SetCentered(bool centered)
{
    if (centered)
    {
        SetDefaultMonitor(dmActiveForm);
        // The class name is needed, because this class's own SetPosition, which takes a point,
        // hides the VCL placement setter.
        TCustomForm::SetPosition(poScreenCenter);
    }
    else
        TCustomForm::SetPosition(poDefaultSizeOnly);
}

void SkinForm::PlaceOverMainWindow()
{
    const TRect work = Screen->GetWorkAreaRect();
    const int width = GetWidth();
    const int height = GetHeight();
    TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
    int left;
    int top;
    // The main form itself cannot be centred over itself and uses the work area instead.
    if (main && main != this)
    {
        // Half the difference in width, moved by the main window's left edge: a 400 wide dialog
        // over a 1000 wide window at 200 gets 300 + 200 = 500. A wider dialog gives a negative
        // half and sticks out evenly on both sides.
        left = (main->GetWidth() - width) / 2 + main->GetLeft();
        top = (main->GetHeight() - height) / 2 + main->GetTop();
    }
    else
    {
        // Start-up messages come before the main window: the work area stands in for it.
        left = (work.Width() - width) / 2 + work.left;
        top = (work.Height() - height) / 2 + work.top;
    }
    // The upper bound first, so that a dialog larger than the work area keeps its left and top
    // edges (and its title bar) on the screen.
    left = std::max(std::min(left, work.right - width), static_cast<int>(work.left));
    // With a work area from 0 to 1040 and a height of 1200, the upper bound gives at most -160,
    // and the lower bound then lifts it to 0.
    top = std::max(std::min(top, work.bottom - height), static_cast<int>(work.top));
    SetPosition(GPoint(left, top));
}

void SkinForm::SetChildMaximized(bool maximized)
{
    if (maximized == m_childMaximized)
        return;
    m_childMaximized = maximized;
    m_buttons->ShowChildButtons();
}

void SkinForm::SetShowChildButtons(bool show)
{
    if (show == m_showChildButtons)
        return;
    m_showChildButtons = show;
    m_buttons->ShowChildButtons();
}

TShiftState GetShiftState()
{
    TShiftState shift;
    // A negative result means the key's high bit is set, that is, it is down. GetKeyState answers
    // as of the last input message taken from the queue, so the result fits the message being
    // handled.
    if (GetKeyState(VK_SHIFT) < 0)
        shift << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        shift << ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        shift << ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        shift << ssMiddle;
    return shift;
}

GMap<GMouseCursorIcon, GString>& SkinForm::CursorRegistry()
{
    // Made on first use, so constructors of static objects elsewhere can register cursors whatever
    // the order in which they run.
    static GMap<GMouseCursorIcon, GString> registry;
    return registry;
}

bool SkinForm::RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName)
{
    if (id < 0)
        return false;
    // The first registration of an id stands: emplace leaves an existing entry alone and reports
    // false.
    return CursorRegistry().emplace(id, resourceName).second;
}

HCURSOR SkinForm::LoadMouseCursor(GMouseCursorIcon id)
{
    auto& registry = CursorRegistry();
    auto it = registry.find(id);
    if (it == registry.end())
        return nullptr;
    // The resource is looked up in the program's own module. LoadCursor gives a shared cursor,
    // which callers must not destroy.
    return LoadCursorA(GetModuleHandleA(nullptr), it->second.GetData());
}

bool SkinForm::SetMouseCursor(GMouseCursorIcon id)
{
    HCURSOR cursor = nullptr;
    // Ids above 0 are looked up in the registry, the others among the system cursors, so the two
    // ranges cannot clash.
    if (id > 0)
        cursor = LoadMouseCursor(id);
    else if (const char* name = SystemCursor(id))
        cursor = LoadCursorA(nullptr, name);
    if (!cursor)
        return false;
    return ::SetCursor(cursor) != nullptr;
}

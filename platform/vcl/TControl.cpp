/*
 * Gives a control its geometry, inherited look, text, mouse events and drag and drop, with or
 * without a window of its own. Messages go through m_windowProc to WndProc, which offers them to a
 * running drag first, turns mouse input into event calls and leaves what it does not know to
 * DefaultHandler. Property setters mostly store a value and then send a CM_ message, so the
 * reaction sits in WndProc. Hover, capture and drag are kept per thread in Tracking, from which
 * the destructor removes the control. Handlers copy m_alive to notice that an event deleted their
 * control.
 */
#include "TControl.h"

#include "ControlTracking.h"
#include "EInvalidOperation.h"
#include "TPopupMenu.h"
#include "TWinControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vcl_detail
{

// Thread-local, so controls run by different threads do not share hover, capture or drag state.
ControlTracking& Tracking()
{
    thread_local ControlTracking tracking;
    return tracking;
}

} // namespace vcl_detail

using vcl_detail::Tracking;

namespace
{

TPoint PointOf(LPARAM lParam)
{
    // These macros keep the sign: 0xFFFF becomes -1, where LOWORD would give 65535. Captured moves
    // and screens left of the primary one do produce negative positions.
    return TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

} // namespace

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    // The lambda makes a virtual call each time, so a derived WndProc is reached although it is
    // bound here in the base constructor.
    m_windowProc = [this](TMessage& m) { WndProc(m); };
    m_font.OnChange = [this] { FontChanged(); };
    // Setting the present bounds again is enough to apply new limits, because SetBounds constrains
    // whatever it is given.
    m_constraints.OnChange = [this] { SetBounds(m_left, m_top, m_width, m_height); };
}

// The alive flag outlives the control: a message handler further up the stack holds its own
// shared_ptr to it and reads false once the event returns.
TControl::~TControl()
{
    *m_alive = false;
    Destroying();
    auto& tracking = Tracking();
    // Losing the source ends the whole drag, while losing the target only leaves the drag without
    // one until the next move.
    if (tracking.drag.source == this)
        tracking.drag = {};
    if (tracking.drag.target == this)
        tracking.drag.target = nullptr;
    if (tracking.mouseControl == this)
        tracking.mouseControl = nullptr;
    if (tracking.captureControl == this)
        tracking.captureControl = nullptr;
    if (m_parent)
        m_parent->RemoveControl(this);
    // The font and the constraints are destroyed after this body, so their callbacks are cut to
    // keep them from calling into a control that is already half gone.
    m_font.OnChange = nullptr;
    m_constraints.OnChange = nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    // Walks up from the new parent. Meeting this control there would close a loop, and walks up
    // the chain such as GetClientOrigin would not end.
    for (TControl* p = parent; p; p = p->m_parent)
        if (p == this)
            throw EInvalidOperation("A control cannot be its own parent");
    if (m_parent)
        m_parent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::ConstrainSize(int& width, int& height)
{
    // The automatic size is proposed first and the limits then clamp it, so the constraints win
    // over AutoSize. The floor of zero comes last.
    if (m_autoSize)
        CanAutoSize(width, height);
    m_constraints.Constrain(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ConstrainSize(width, height);
    // Unchanged bounds still renew the anchor record, since the parent may have another size than
    // when it was taken. No repaint, layout or OnResize follows.
    if (left == m_left && top == m_top && width == m_width && height == m_height)
    {
        if (!m_anchoring)
            UpdateAnchorRules();
        return;
    }
    const bool resized = width != m_width || height != m_height;
    // Invalidate works from the current bounds, so it is called here for the area being left and
    // again after the assignment for the area taken.
    Invalidate();
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Invalidate();
    // A move made by AnchorTo must not renew the record, or its rounding and clamping would become
    // the basis of the next layout.
    if (!m_anchoring)
        UpdateAnchorRules();
    RequestAlign();
    if (resized)
        Resize();
}

TRect TControl::GetClientRect()
{
    return Rect(0, 0, m_width, m_height);
}

void TControl::SetClientWidth(int value)
{
    // Keeps the difference between outer and client width: 100 outside, 96 inside and a value of
    // 200 give an outer width of 204.
    SetWidth(m_width - GetClientWidth() + value);
}

void TControl::SetClientHeight(int value)
{
    SetHeight(m_height - GetClientHeight() + value);
}

TPoint TControl::GetClientOrigin()
{
    if (!m_parent)
        return TPoint(m_left, m_top);
    // Adds up the offsets along the parents: a parent origin of (100, 50) and a control at (10,
    // 20) give (110, 70).
    TPoint origin = m_parent->GetClientOrigin();
    return TPoint(origin.x + m_left, origin.y + m_top);
}

void TControl::SetAlign(TAlign value)
{
    if (value == m_align)
        return;
    m_align = value;
    // The bounds that the alignment left behind become the basis for anchoring.
    if (value == alNone)
        UpdateAnchorRules();
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetAnchors(TAnchors value)
{
    m_anchors = value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
    // Stays false until a full record is taken. AnchorTo then records the present layout instead
    // of moving the control.
    m_anchorKnown = false;
    if (!m_parent)
        return;
    TRect client = m_parent->GetClientRect();
    if (client.Width() <= 0 && client.Height() <= 0)
        return; // the parent has no size yet: the distances are taken at its first layout
    m_anchorBounds = GetBoundsRect();
    m_anchorParentSize = TSize(client.Width(), client.Height());
    m_anchorKnown = true;
}

void TControl::AnchorTo(const TRect& parentClient)
{
    if (!m_anchorKnown)
    {
        UpdateAnchorRules();
        return;
    }
    // Measured from the recorded size, not the latest one, so rounding does not pile up over many
    // resizes. If the parent was 200 wide and is now 260, dx is 60: akLeft with akRight widens the
    // control by 60, akRight alone moves it by 60, and neither moves it by 30.
    const int dx = parentClient.Width() - m_anchorParentSize.cx;
    const int dy = parentClient.Height() - m_anchorParentSize.cy;
    int left = m_anchorBounds.left;
    int top = m_anchorBounds.top;
    int width = m_anchorBounds.Width();
    int height = m_anchorBounds.Height();
    if (m_anchors.Contains(akRight))
    {
        if (m_anchors.Contains(akLeft))
            width += dx;
        else
            left += dx;
    }
    else if (!m_anchors.Contains(akLeft))
        left += dx / 2; // anchored to neither side: stays centred
    if (m_anchors.Contains(akBottom))
    {
        if (m_anchors.Contains(akTop))
            height += dy;
        else
            top += dy;
    }
    else if (!m_anchors.Contains(akTop))
        top += dy / 2;
    m_anchoring = true;
    // A parent that shrinks by more than the control's width gives 0 here. The record still holds
    // the old width, so it comes back when the parent grows.
    SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    m_anchoring = false;
}

void TControl::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    AdjustSize();
}

void TControl::AdjustSize()
{
    // The unchanged bounds go through ConstrainSize, where CanAutoSize can replace the size.
    if (m_autoSize)
        SetBounds(m_left, m_top, m_width, m_height);
}

bool TControl::CanAutoSize(int&, int&)
{
    // Leaves the proposed size alone; an override can write its own through the references.
    return true;
}

void TControl::RequestAlign()
{
    if (!m_parent)
        return;
    // A change to an aligned control affects the space left for its siblings. An auto-sizing
    // parent has to refit whatever the alignment.
    if (m_align != alNone)
        m_parent->Realign();
    if (m_parent->GetAutoSize())
        m_parent->AdjustSize();
}

void TControl::SetVisible(bool value)
{
    if (value == m_visible)
        return;
    // The area is marked while m_visible is true in both directions: before it falls when hiding,
    // after it rises when showing.
    if (!value)
        Invalidate();
    m_visible = value;
    if (value)
        Invalidate();
    Perform(CM_VISIBLECHANGED, value, 0);
    if (m_parent)
    {
        m_parent->Realign();
        if (m_parent->GetAutoSize())
            m_parent->AdjustSize();
    }
}

bool TControl::Showing() const
{
    // Asks up the chain, so one hidden parent hides the control; without a parent it is not
    // showing.
    return m_visible && m_parent && m_parent->Showing();
}

void TControl::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value)
{
    // Setting the inherited colour explicitly still counts, because it ends the link to the
    // parent.
    if (value == m_color && !m_parentColor)
        return;
    m_color = value;
    m_parentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetColorFromParent(TColor value)
{
    if (value == m_color)
        return;
    // Unlike SetColor this leaves m_parentColor set, so the control goes on following its parent.
    m_color = value;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
    m_parentColor = value;
    if (value)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged()
{
    // The flag is raised only around the copy made for CM_PARENTFONTCHANGED. Any other change is
    // the control's own and stops it following the parent's font.
    if (!m_fontFromParent)
        m_parentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
    m_parentFont = value;
    if (value)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

AnsiString TControl::GetText()
{
    const int length = static_cast<int>(Perform(WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0)
        return AnsiString();
    // One byte more than the length, for the terminating zero that WM_GETTEXT writes.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int got =
        static_cast<int>(Perform(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
    // The count in the reply is not taken on its word: with a length of 5, a reply of 9 is cut to
    // 5 and a negative one to 0.
    return AnsiString(buffer.data(), std::clamp(got, 0, length));
}

void TControl::SetText(const AnsiString& text)
{
    // Equal text sends nothing, so CM_TEXTCHANGED stands for a real change.
    if (GetText() == text)
        return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
    // Cleared before the comparison, so setting the present value also stops the control following
    // its parent.
    m_parentShowHint = false;
    if (value == m_showHint)
        return;
    m_showHint = value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value)
{
    m_parentShowHint = value;
    if (value)
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value)
{
    if (value == m_cursor)
        return;
    m_cursor = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TComponent* menu)
{
    if (menu == m_popupMenu)
        return;
    if (m_popupMenu)
        RemoveFreeNotification(m_popupMenu);
    m_popupMenu = menu;
    // The link brings an opRemove when the menu is destroyed, and Notification then clears
    // m_popupMenu, which would otherwise dangle.
    if (menu)
        FreeNotification(menu);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_popupMenu)
        m_popupMenu = nullptr;
}

void TControl::SetWindowProc(TWndMethod proc)
{
    // An empty function puts the control's own WndProc back, so m_windowProc can be called without
    // a check.
    if (!proc)
        proc = [this](TMessage& m) { WndProc(m); };
    m_windowProc = std::move(proc);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Runs at once, without the message queue; the result is 0 unless a handler sets it.
    TMessage m{msg, wParam, lParam, 0};
    // A copy: a handler may replace WindowProc while this one runs.
    TWndMethod proc = m_windowProc;
    proc(m);
    return m.Result;
}

HWND TControl::WindowHandleForDrawing()
{
    // Without a window of its own a control draws on its parent's, and there is none until the
    // parent's has been created.
    return m_parent && m_parent->HandleAllocated() ? m_parent->GetHandle() : nullptr;
}

void TControl::Invalidate()
{
    HWND window = WindowHandleForDrawing();
    if (!window)
        return;
    RECT r = GetBoundsRect();
    // The bounds are already in the parent's client coordinates. The last argument asks for the
    // background to be erased, which a csOpaque control goes without.
    InvalidateRect(window, &r, (m_controlStyle & csOpaque) == 0);
}

void TControl::Update()
{
    if (m_parent)
        m_parent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (!m_parent)
        return;
    // The list runs from back to front, so the last entry is the topmost.
    auto& list = m_parent->m_controls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    // The list does not move real windows, so one that exists is raised through the system as
    // well; otherwise a repaint shows the new order.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated())
        SetWindowPos(self->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
}

void TControl::SendToBack()
{
    if (!m_parent)
        return;
    auto& list = m_parent->m_controls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated())
        SetWindowPos(self->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(this, mousePos, handled);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    // Only a control that says so takes a drop.
    accept = false;
    if (OnDragOver)
    {
        // With a handler the answer starts as yes and the handler clears it to refuse; without one
        // it stays no.
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}

void TControl::DoStartDrag(TObject*& dragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, dragObject);
}

void TControl::SetMouseCapture(bool value)
{
    auto& tracking = Tracking();
    HWND window = WindowHandleForDrawing();
    if (value)
    {
        // Controls without a window share their parent's, so the system's capture alone cannot say
        // which one holds the mouse; this pointer does.
        tracking.captureControl = this;
        if (window)
            SetCapture(window);
    }
    else
    {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns.
        if (tracking.captureControl == this)
            tracking.captureControl = nullptr;
        // Released only if this window still holds it, so a capture taken since by another window
        // stays.
        if (window && GetCapture() == window)
            ReleaseCapture();
    }
}

bool TControl::GetMouseCapture() const
{
    return Tracking().captureControl == this;
}

// Drag and drop runs on the mouse capture of the source: every move finds the control under
// the pointer and asks it (OnDragOver) whether it takes the drop.
bool TControl::Dragging() const
{
    return Tracking().drag.source == this;
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    auto& drag = Tracking().drag;
    // One drag at a time per thread: a second request is ignored, even from another control.
    if (drag.source || m_dragKind != dkDrag)
        return;
    drag = {};
    drag.source = this;
    // A negative threshold means the default of 5 pixels.
    drag.threshold = threshold < 0 ? 5 : threshold;
    // Where the pointer was at the message being handled (the press), not where it is by now.
    const DWORD at = GetMessagePos();
    drag.start = TPoint(GET_X_LPARAM(at), GET_Y_LPARAM(at));
    // The capture keeps the moves coming after the pointer has left the control.
    SetMouseCapture(true);
    if (immediate)
        StartDragging();
}

void TControl::StartDragging()
{
    auto& drag = Tracking().drag;
    drag.started = true;
    // A handler may supply an object to stand for the source. If it leaves null, DragTo and
    // FinishDrag pass the control itself.
    TObject* object = nullptr;
    DoStartDrag(object);
    drag.dragObject = object;
    // Asks the control under the starting point right away, so target and cursor are set before
    // the next move.
    DragTo(drag.start);
}

void TControl::EndDrag(bool drop)
{
    if (Dragging())
        FinishDrag(drop);
}

namespace
{

// The control under a screen point: the library's window there, then its windowless child.
TControl* ControlAtScreen(TPoint screen)
{
    HWND window = WindowFromPoint(screen);
    TWinControl* control = nullptr;
    // The window hit may be one the library does not know, so the search climbs to the nearest
    // parent that it does.
    for (; window && !control; window = GetParent(window))
        control = TWinControl::FindControl(window);
    if (!control)
        return nullptr;
    TPoint p = control->ScreenToClient(screen);
    TControl* child = control->ControlAtPos(p);
    return child ? child : control;
}

} // namespace

void TControl::DragTo(TPoint screen)
{
    auto& drag = Tracking().drag;
    TObject* source = drag.dragObject ? drag.dragObject : drag.source;
    TControl* target = ControlAtScreen(screen);
    // The old target hears dsDragLeave before the new one hears dsDragEnter, each in its own
    // client coordinates.
    if (target != drag.target && drag.target)
    {
        TPoint p = drag.target->ScreenToClient(screen);
        bool ignored = false;
        drag.target->DragOver(source, p.x, p.y, dsDragLeave, ignored);
    }
    // Taken before drag.target is overwritten, because it chooses between dsDragEnter and
    // dsDragMove.
    const bool entering = target != drag.target;
    drag.target = target;
    drag.accepted = false;
    // The leave handler may have ended the drag, so the source is looked up again before the new
    // target is asked.
    if (target && Tracking().drag.source)
    {
        TPoint p = target->ScreenToClient(screen);
        bool accept = false;
        target->DragOver(source, p.x, p.y, entering ? dsDragEnter : dsDragMove, accept);
        drag.accepted = accept;
    }
    ::SetCursor(CursorHandle(drag.accepted ? crDrag : crNoDrop));
}

void TControl::FinishDrag(bool drop)
{
    // Works on a copy and clears the shared record first. Releasing the capture sends
    // WM_CAPTURECHANGED, which HandleDragMessage would otherwise take as a cancel of this same
    // drag, finishing it twice.
    auto drag = Tracking().drag;
    Tracking().drag = {};
    SetMouseCapture(false);
    POINT screen{};
    GetCursorPos(&screen);
    TObject* source = drag.dragObject ? drag.dragObject : static_cast<TObject*>(this);
    TControl* dropTarget = nullptr;
    if (drag.started && drag.target)
    {
        TPoint p = drag.target->ScreenToClient(screen);
        // A drop needs the target's last answer to have been yes; otherwise the target is told
        // that the drag has left.
        if (drop && drag.accepted)
        {
            dropTarget = drag.target;
            drag.target->DragDrop(source, p.x, p.y);
        }
        else
        {
            bool ignored = false;
            drag.target->DragOver(source, p.x, p.y, dsDragLeave, ignored);
        }
    }
    // A drag that never passed its threshold sent no start event, so it gets no end event.
    if (!drag.started)
        return;
    // A null target at (0, 0) tells OnEndDrag that nothing was dropped.
    TPoint p = dropTarget ? dropTarget->ScreenToClient(screen) : TPoint(0, 0);
    DoEndDrag(dropTarget, p.x, p.y);
}

bool TControl::HandleDragMessage(TMessage& message)
{
    auto& drag = Tracking().drag;
    // Returning false sends the message on to the normal handling; true means the drag has used it
    // up.
    if (drag.source != this)
        return false;
    switch (message.Msg)
    {
    case WM_MOUSEMOVE:
    {
        TPoint screen = ClientToScreen(PointOf(message.LParam));
        // Either axis is enough, and the distance must exceed the threshold: with 5, a move of 5
        // pixels is still a click and 6 starts the drag.
        if (!drag.started && (std::abs(screen.x - drag.start.x) > drag.threshold ||
                              std::abs(screen.y - drag.start.y) > drag.threshold))
        {
            drag.start = screen;
            StartDragging();
        }
        else if (drag.started)
            DragTo(screen);
        // Also true below the threshold, so OnMouseMove stays quiet from the press on.
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (drag.started)
        {
            FinishDrag(true);
            // Used up here, so a drop produces neither OnClick nor OnMouseUp.
            return true;
        }
        // Released before the pointer moved far enough: no drag, a plain click.
        Tracking().drag = {};
        return false;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Losing the capture cancels the drag without a drop.
        FinishDrag(false);
        return false;
    default:
        return false;
    }
}

void TControl::UpdateMouseOver()
{
    auto& tracking = Tracking();
    if (tracking.mouseControl != this)
    {
        TControl* old = tracking.mouseControl;
        // Changed before the two messages go out, so a handler that leads back here does not send
        // them again.
        tracking.mouseControl = this;
        if (old)
            old->Perform(CM_MOUSELEAVE, 0, 0);
        Perform(CM_MOUSEENTER, 0, 0);
    }
    // The window the pointer is over reports when the pointer leaves it.
    if (HWND window = WindowHandleForDrawing())
    {
        // The system forgets this request once it has reported the leave, so it is renewed on each
        // move.
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, window, 0};
        TrackMouseEvent(&t);
    }
}

void TControl::HandleMouseButton(TMessage& message)
{
    TPoint p = PointOf(message.LParam);
    TShiftState shift = KeysToShiftState(message.WParam);
    TMouseButton button = mbLeft;
    bool down = false;
    bool dbl = false;
    switch (message.Msg)
    {
    // A double click arrives in place of the second press, so it counts as a press too.
    case WM_LBUTTONDBLCLK:
        dbl = true;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        down = true;
        break;
    case WM_RBUTTONDBLCLK:
        dbl = true;
        [[fallthrough]];
    case WM_RBUTTONDOWN:
        down = true;
        button = mbRight;
        break;
    case WM_MBUTTONDBLCLK:
        dbl = true;
        [[fallthrough]];
    case WM_MBUTTONDOWN:
        down = true;
        button = mbMiddle;
        break;
    case WM_RBUTTONUP:
        button = mbRight;
        break;
    case WM_MBUTTONUP:
        button = mbMiddle;
        break;
    default:
        break;
    }
    // The default handling and the event handlers may delete the control. This copy survives it
    // and is tested before members are used again.
    const std::shared_ptr<bool> alive = m_alive;
    DefaultHandler(message);
    if (!*alive)
        return;
    if (down)
    {
        if (dbl && !(m_controlStyle & csDoubleClicks))
            dbl = false; // a second press, as any other
        if (m_controlStyle & csCaptureMouse)
            SetMouseCapture(true);
        // Arms the click that the release will fire. The second press of a double click arms it
        // too, so the order is Click, DblClick, Click.
        if (button == mbLeft && (m_controlStyle & csClickEvents))
            m_controlState |= csClicked;
        if (dbl)
        {
            shift << ssDouble;
            DblClick();
            if (!*alive)
                return;
        }
        MouseDown(button, shift, p.x, p.y);
        // Comes after MouseDown and is not immediate, so the press can still end as a plain click.
        if (*alive && button == mbLeft && !dbl && m_dragMode == dmAutomatic)
            BeginDrag(false);
        return;
    }
    // Given up before Click and MouseUp, so their handlers run without the capture.
    if (GetMouseCapture())
        SetMouseCapture(false);
    if (button == mbLeft && (m_controlState & csClicked))
    {
        // Disarmed before Click, so a handler that processes further messages cannot fire the same
        // click again.
        m_controlState &= ~TControlState(csClicked);
        TRect client = GetClientRect();
        // Releasing outside abandons the click. Right and bottom edges are outside: at a client
        // width of 97, x = 96 counts and 97 does not.
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
            Click();
        if (!*alive)
            return;
    }
    MouseUp(button, shift, p.x, p.y);
}

void TControl::WndProc(TMessage& message)
{
    if (HandleDragMessage(message))
        return;
    switch (message.Msg)
    {
    case WM_MOUSEMOVE:
    {
        UpdateMouseOver();
        const std::shared_ptr<bool> alive = m_alive;
        DefaultHandler(message);
        if (!*alive)
            return;
        TPoint p = PointOf(message.LParam);
        MouseMove(KeysToShiftState(message.WParam), p.x, p.y);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        HandleMouseButton(message);
        return;
    case WM_MOUSEWHEEL:
    {
        TShiftState shift = KeysToShiftState(LOWORD(message.WParam));
        // The cast restores the sign: a notch towards the user is -120, which HIWORD alone would
        // give as 65416.
        int delta = static_cast<short>(HIWORD(message.WParam));
        if (DoMouseWheel(shift, delta, PointOf(message.LParam)))
            message.Result = 1;
        else
            DefaultHandler(message);
        return;
    }
    case WM_CONTEXTMENU:
    {
        TPoint screen = PointOf(message.LParam);
        // From the keyboard (-1, -1): the middle of the control.
        TPoint p =
            screen.x == -1 && screen.y == -1 ? TPoint(m_width / 2, m_height / 2) : ScreenToClient(screen);
        bool handled = false;
        // The event comes first; a handler that sets handled keeps the popup menu from opening.
        DoContextPopup(p, handled);
        if (!handled)
        {
            // Null both when no menu is set and when the component is not a TPopupMenu.
            auto* menu = dynamic_cast<TPopupMenu*>(m_popupMenu);
            if (menu && menu->GetAutoPopup())
            {
                TPoint at = ClientToScreen(p);
                menu->SetPopupComponent(this);
                menu->Popup(at.x, at.y);
                handled = true;
            }
        }
        if (handled)
            message.Result = 1;
        else
            DefaultHandler(message);
        return;
    }
    case CM_PARENTFONTCHANGED:
        if (m_parentFont && m_parent)
        {
            m_fontFromParent = true;
            m_font.Assign(*m_parent->GetFont());
            m_fontFromParent = false;
        }
        return;
    case CM_PARENTCOLORCHANGED:
        if (m_parentColor && m_parent)
            SetColorFromParent(m_parent->GetColor());
        return;
    case CM_PARENTSHOWHINTCHANGED:
        // Passed on only when the value differs, so an unchanged hint setting causes no further
        // messages.
        if (m_parentShowHint && m_parent && m_parent->GetShowHint() != m_showHint)
        {
            m_showHint = m_parent->GetShowHint();
            Perform(CM_SHOWHINTCHANGED, 0, 0);
        }
        return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        return;
    case CM_TEXTCHANGED:
    case CM_VISIBLECHANGED:
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
    case CM_SHOWHINTCHANGED:
    case CM_CURSORCHANGED:
    case CM_HINTSHOW:
        // Notices that need no action at this level; the result is left as it came.
        return;
    default:
        DefaultHandler(message);
        return;
    }
}

// Answers the text messages from m_text, as a window would; for other messages the result stays
// untouched.
void TControl::DefaultHandler(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_GETTEXTLENGTH:
        message.Result = m_text.Length();
        break;
    case WM_GETTEXT:
    {
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        const int room = static_cast<int>(message.WParam);
        if (!buffer || room <= 0)
        {
            message.Result = 0;
            break;
        }
        // One byte is kept for the terminator: a text of 5 characters in a buffer of 4 copies 3
        // and returns 3.
        const int n = std::min(room - 1, m_text.Length());
        std::memcpy(buffer, m_text.c_str(), static_cast<size_t>(n));
        buffer[n] = '\0';
        message.Result = n;
        break;
    }
    case WM_SETTEXT:
        m_text = reinterpret_cast<const char*>(message.LParam);
        message.Result = TRUE;
        break;
    default:
        break;
    }
}

/*
 * Gives a control its window, routes the window's messages and lays out, paints and hit-tests its
 * children. StandardWndProc finds the control through a window property and calls its replaceable
 * window procedure; WndProc then passes mouse messages to windowless children, hands notifications
 * back to the child that sent them, and leaves the rest to TControl and DefaultHandler. m_controls
 * runs from back to front, and painting, hit tests and window order all rely on that. Windows are
 * made on demand, parent before child, and the bounds held in members are refreshed from the
 * window while there is one.
 */
#include "TWinControl.h"

#include "ControlTracking.h"
#include "EInvalidOperation.h"
#include "TCustomForm.h"

#include <algorithm>
#include <string>

using vcl_detail::Tracking;

namespace
{

// The window property that leads from a window to its control.
constexpr const char* kControlProperty = "BrovistaVclControl";

// The control whose window is being made: it takes the window at the window's first message,
// so that WM_NCCREATE and WM_CREATE already reach it.
thread_local TWinControl* t_creating = nullptr;

// The coordinates are taken as signed: with the mouse captured they can lie left of or above the
// window.
TPoint PointOf(LPARAM lParam)
{
    return TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// The range ends before the wheel messages.
bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK;
}

// The parts of a window class that a control's CreateParams may change.
bool SameLook(const WNDCLASSA& a, const WNDCLASSA& b)
{
    return a.style == b.style && a.hCursor == b.hCursor && a.hbrBackground == b.hbrBackground &&
           a.hIcon == b.hIcon;
}

// Mixes the same four fields that SameLook compares, so controls with equal looks get the same
// class name. A field added to one belongs in the other too.
size_t LookKey(const WNDCLASSA& wc)
{
    size_t key = wc.style;
    for (const void* p : {static_cast<const void*>(wc.hCursor), static_cast<const void*>(wc.hbrBackground),
                          static_cast<const void*>(wc.hIcon)})
        key = key * 1000003u ^ reinterpret_cast<uintptr_t>(p);
    return key;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so two
// touching controls never both claim a point.
bool Contains(const TRect& r, TPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
    // Later colours reach the brush through CM_COLORCHANGED; the first one has to be set here.
    m_brush.SetColor(GetColor());
}

TWinControl::~TWinControl()
{
    Destroying();
    // The derived parts are gone: no replacement WindowProc may see what follows.
    m_windowProc = [this](TMessage& m) { TWinControl::WndProc(m); };
    // The children go with their parent, each once; those that are also owned leave their
    // owner's list as they go.
    while (!m_controls.empty())
    {
        TControl* child = m_controls.back();
        // Unlinked before it is deleted, so the child's destructor finds no parent and does not
        // come back to a list that is being emptied.
        RemoveControl(child);
        delete child;
    }
    DestroyHandle();
    if (m_parent)
        m_parent->RemoveControl(this);
}

// Null for a window that has no control, such as an inner window of a platform control; callers
// then climb to the window's parent.
TWinControl* TWinControl::FindControl(HWND window)
{
    if (!window)
        return nullptr;
    return static_cast<TWinControl*>(GetPropA(window, kControlProperty));
}

LRESULT CALLBACK TWinControl::StandardWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = FindControl(hwnd);
    if (!control && t_creating)
    {
        control = t_creating;
        // Cleared at once, so that a window made while this one handles its first messages is not
        // taken for the same control.
        t_creating = nullptr;
        control->m_handle = hwnd;
        SetPropA(hwnd, kControlProperty, control);
    }
    if (!control)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC defProc = control->m_defWndProc ? control->m_defWndProc : DefWindowProcA;
    // The last message a window gets: the property and the handle go first, so nothing can reach
    // the control through a dead window.
    if (msg == WM_NCDESTROY)
    {
        RemovePropA(hwnd, kControlProperty);
        if (control->m_handle == hwnd)
            control->m_handle = nullptr;
        return CallWindowProcA(defProc, hwnd, msg, wParam, lParam);
    }
    // A control being destroyed gets no more events; the window's own procedure finishes the work.
    if (control->GetComponentState() & csDestroying)
        return CallWindowProcA(defProc, hwnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // Called through a copy, as a handler may replace m_windowProc or free the control while it
    // runs.
    TWndMethod proc = control->m_windowProc;
    proc(m);
    return m.Result;
}

// Asking for the handle makes the window, and the parents' windows too, if they do not exist yet.
HWND TWinControl::GetHandle()
{
    HandleNeeded();
    return m_handle;
}

void TWinControl::HandleNeeded()
{
    if (m_handle)
        return;
    if (m_parent)
        m_parent->HandleNeeded();
    // Making the parent's window also makes those of its children, so this one may already exist
    // by now; CreateHandle then returns at once.
    CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& params)
{
    // Everything is reset here, so an override calls this method before it adds its own styles.
    params = TCreateParams{};
    // m_text also holds what DestroyWnd saved, which is how the text survives a recreated window.
    params.Caption = m_text;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // A container leaves its children's areas out of its own drawing and lets dialog navigation go
    // into them.
    if (m_controlStyle & csAcceptsControls)
    {
        params.Style |= WS_CLIPCHILDREN;
        params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (m_visible)
        params.Style |= WS_VISIBLE;
    if (!m_enabled)
        params.Style |= WS_DISABLED;
    if (m_tabStop)
        params.Style |= WS_TABSTOP;
    params.X = m_left;
    params.Y = m_top;
    params.Width = m_width;
    params.Height = m_height;
    // A parent control takes precedence over a plain parent window.
    params.WndParent = m_parent ? m_parent->GetHandle() : m_parentWindow;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    params.WindowClass.lpfnWndProc = DefWindowProcA;
    params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    params.WindowClass.hInstance = GetModuleHandleA(nullptr);
    params.WinClassName = ClassName();
}

// Takes over a platform window class. A name the platform does not know leaves params as they
// were, and the control then gets a class of its own.
void TWinControl::CreateSubClass(TCreateParams& params, const char* className)
{
    WNDCLASSA wc{};
    if (!className || !GetClassInfoA(nullptr, className, &wc))
        return;
    params.WindowClass = wc;
    params.WinClassName = className;
}

void TWinControl::CreateHandle()
{
    if (m_handle)
        return;
    CreateWnd();
    if (!m_handle)
        return;
    PlaceInZOrder();
    TMessage font{WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetHandle()), 0, 0};
    // Sent straight to the window's own procedure, so no font-change handling runs in the control
    // or its children.
    DefaultHandler(font);
    // The children's windows, bottom of the Z order first (each new window goes on top).
    std::vector<TControl*> children = m_controls;
    for (TControl* child : children)
        if (auto* w = dynamic_cast<TWinControl*>(child))
            w->CreateHandle();
    // Done last, when the children have windows that can be moved.
    Realign();
}

void TWinControl::PlaceInZOrder()
{
    // The window system puts a new child window at the bottom; the control list has it above
    // the controls before it and below those after it.
    if (!m_parent || !m_handle)
        return;
    const auto& list = m_parent->m_controls;
    auto at = std::find(list.begin(), list.end(), static_cast<TControl*>(this));
    HWND above = HWND_TOP;
    // Looks for the nearest later sibling with a window and goes right below it. With A, B and C
    // in the list and windows for A and C, B lands below C and above A. Windowless siblings are
    // passed over; with no later window this one goes on top.
    for (auto it = at == list.end() ? list.end() : at + 1; it != list.end(); ++it)
    {
        auto* w = dynamic_cast<TWinControl*>(*it);
        if (w && w->m_handle)
        {
            above = w->m_handle;
            break;
        }
    }
    SetWindowPos(m_handle, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Picks the window class before making the window: a platform class is used as it stands and
// subclassed afterwards, any other is registered here on first use with StandardWndProc as its
// procedure.
void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // A child window cannot exist without a parent window, so this is reported before the platform
    // is asked.
    if (!params.WndParent && (params.Style & WS_CHILD))
        throw EInvalidOperation("Control '" + GetName() + "' has no parent window");
    WNDCLASSA existing{};
    bool known = GetClassInfoA(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing) ||
                 GetClassInfoA(nullptr, params.WinClassName.c_str(), &existing);
    // A class registered below carries StandardWndProc; another procedure means that the class
    // came from elsewhere.
    if (known && existing.lpfnWndProc != StandardWndProc)
    {
        // A class of the platform's: its window is made as it is and subclassed.
        m_subclassed = true;
        m_defWndProc = existing.lpfnWndProc;
    }
    else
    {
        m_subclassed = false;
        // The procedure asked for in params becomes the default one, since the class itself is
        // registered with StandardWndProc.
        m_defWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProcA;
        if (known && !SameLook(existing, params.WindowClass))
        {
            // A class of the same name made with another style, cursor or background (a derived
            // control that kept the name): the window gets a class of its own.
            params.WinClassName = params.WinClassName + "." + std::to_string(LookKey(params.WindowClass));
            // Looked up again under the new name: an earlier control with the same look may have
            // registered it.
            known = GetClassInfoA(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing);
        }
        if (!known)
        {
            WNDCLASSA wc = params.WindowClass;
            wc.lpfnWndProc = StandardWndProc;
            wc.lpszClassName = params.WinClassName.c_str();
            RegisterClassA(&wc);
        }
    }
    CreateWindowHandle(params);
    if (!m_handle)
        throw EInvalidOperation("Cannot create a window for '" + GetName() + "'");
}

void TWinControl::CreateWindowHandle(const TCreateParams& params)
{
    // Only windows of our own classes start out in StandardWndProc and can claim their control
    // there. A platform class runs its own procedure during creation, so its control sees no
    // WM_NCCREATE or WM_CREATE.
    if (!m_subclassed)
        t_creating = this;
    HWND window = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                                  params.Style, params.X, params.Y, params.Width, params.Height,
                                  params.WndParent, nullptr, params.WindowClass.hInstance, params.Param);
    // Creation can fail before the first message; the next window must not pick up a leftover
    // control.
    t_creating = nullptr;
    if (!window)
    {
        // The handle may have been taken at the first message and creation refused later.
        m_handle = nullptr;
        return;
    }
    if (m_subclassed)
    {
        // Handle and property are in place before the procedure is swapped, so the first message
        // through StandardWndProc already finds the control.
        m_handle = window;
        SetPropA(window, kControlProperty, this);
        m_defWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWndProc)));
    }
}

// Children go first, one by one. Destroying the parent's window alone would take theirs along
// without DestroyWnd having saved their text.
void TWinControl::DestroyHandle()
{
    if (!m_handle)
        return;
    for (TControl* child : m_controls)
        if (auto* w = dynamic_cast<TWinControl*>(child))
            w->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    if (!m_handle)
        return;
    // The window's text (an edit's typing) outlives the window.
    if (!(GetComponentState() & csDestroying))
        m_text = GetText();
    HWND window = m_handle;
    DestroyWindow(window);
    // For a window that reached StandardWndProc this was already cleared at WM_NCDESTROY.
    m_handle = nullptr;
}

// For settings the platform reads only at creation. Without a window there is nothing to do, as
// the first one will use the new values. The text is carried over; other state that lives only in
// the window has to be put back by an override of CreateWnd.
void TWinControl::RecreateWnd()
{
    if (!m_handle)
        return;
    DestroyHandle();
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND window)
{
    if (window == m_parentWindow)
        return;
    m_parentWindow = window;
    // While there is a parent control the window is only remembered, because the control's window
    // belongs inside the parent's.
    if (m_parent)
        return;
    if (m_handle)
    {
        if (window)
            ::SetParent(m_handle, window);
        else
            DestroyHandle();
    }
    else if (window && m_visible)
        CreateHandle();
}

// Links the control as the topmost child and last in the tab order, lets it take over the parent's
// font, colour and hint setting, then brings its window in line with this one.
void TWinControl::InsertControl(TControl* control)
{
    m_controls.push_back(control);
    control->m_parent = this;
    auto* w = dynamic_cast<TWinControl*>(control);
    if (w)
        m_tabList.push_back(w);
    control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (w)
    {
        // The child's window follows the state of this one: moved over or made when this control
        // has a window, destroyed when it has none and made again later together with the
        // parent's.
        if (m_handle)
        {
            if (w->m_handle)
                ::SetParent(w->m_handle, m_handle);
            else
                w->CreateHandle();
        }
        else if (w->m_handle)
            w->DestroyHandle();
    }
    else
        control->Invalidate();
    // The anchors are taken for the new parent before Realign, which moves anchored children by
    // them.
    control->UpdateAnchorRules();
    Realign();
    if (GetAutoSize())
        AdjustSize();
}

// Unlinks the control without freeing it; the caller decides what becomes of it.
void TWinControl::RemoveControl(TControl* control)
{
    auto* w = dynamic_cast<TWinControl*>(control);
    // A windowless control is drawn on this window, so its area is invalidated while it still has
    // a parent.
    if (!w)
        control->Invalidate();
    else if (w->m_handle)
        w->DestroyHandle();
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    m_tabList.erase(std::remove_if(m_tabList.begin(), m_tabList.end(),
                                   [control](TWinControl* x)
                                   { return static_cast<TControl*>(x) == control; }),
                    m_tabList.end());
    control->m_parent = nullptr;
    auto& tracking = Tracking();
    // The shared mouse state must not keep pointing at a control that may be freed next.
    if (tracking.mouseControl == control)
        tracking.mouseControl = nullptr;
    // A parent on its way out does not lay out the children it still has.
    if (!(GetComponentState() & csDestroying))
    {
        Realign();
        if (GetAutoSize())
            AdjustSize();
    }
}

// Index 0 is the rearmost child; an index outside the list gives null.
TControl* TWinControl::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount())
        return nullptr;
    return m_controls[static_cast<size_t>(index)];
}

// Searches from the front backwards, in one pass for windowed children and one for windowless
// ones; without allowWindowed only the second pass runs. Hidden children, and disabled ones unless
// allowed, are passed over, so a control behind them can be found. The point is in this control's
// client coordinates.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWindowed)
{
    // Windowed children lie above the windowless ones.
    for (int pass = allowWindowed ? 0 : 1; pass < 2; ++pass)
    {
        for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        {
            TControl* c = *it;
            const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
            if (windowed != (pass == 0))
                continue;
            if (c->m_visible && (allowDisabled || c->m_enabled) && Contains(c->GetBoundsRect(), p))
                return c;
        }
    }
    return nullptr;
}

// A control contains itself; null is contained nowhere.
bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->m_parent)
        if (c == this)
            return true;
    return false;
}

namespace
{

// Rounds to the nearest whole number, halves away from zero: 5 scaled by 3/2 is (15 + 1) / 2 = 8,
// and -5 gives -8. The product is formed in long long so that it does not overflow an int.
int Scaled(int value, int multiplier, int divider)
{
    return static_cast<int>(
        (static_cast<long long>(value) * multiplier + (value < 0 ? -divider : divider) / 2) / divider);
}

} // namespace

// Scales the children and everything below them, but not this control's own bounds. A ratio of
// one, or one with a zero or negative part, changes nothing.
void TWinControl::ScaleControls(int multiplier, int divider)
{
    if (multiplier <= 0 || divider <= 0 || multiplier == divider)
        return;
    const std::vector<TControl*> controls = m_controls;
    for (TControl* c : controls)
    {
        auto* windowed = dynamic_cast<TWinControl*>(c);
        if (windowed)
        {
            // Holds back the child's layout while its children and then its own size change;
            // EnableAlign below lays it out once.
            windowed->DisableAlign();
            windowed->ScaleControls(multiplier, divider);
        }
        // A control that follows its parent's font is left to take the size from there.
        if (!c->GetParentFont())
            c->GetFont()->SetHeight(Scaled(c->GetFont()->GetHeight(), multiplier, divider));
        c->SetBounds(Scaled(c->GetLeft(), multiplier, divider), Scaled(c->GetTop(), multiplier, divider),
                     Scaled(c->GetWidth(), multiplier, divider), Scaled(c->GetHeight(), multiplier, divider));
        if (windowed)
            windowed->EnableAlign();
    }
}

void TWinControl::DisableAlign()
{
    ++m_alignDisabled;
}

void TWinControl::EnableAlign()
{
    // An extra call without a matching DisableAlign does nothing. The layout runs only if one was
    // asked for while it was held back.
    if (m_alignDisabled > 0 && --m_alignDisabled == 0 && (m_controlState & csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    if (m_alignDisabled > 0)
    {
        m_controlState |= csAlignmentNeeded;
        return;
    }
    // Placing the children can lead back here; the nested call is dropped, or the layout would
    // start over inside itself.
    if (m_aligning || (GetComponentState() & csDestroying))
        return;
    m_aligning = true;
    TRect r = GetClientRect();
    AlignControls(nullptr, r);
    m_aligning = false;
    m_controlState &= ~TControlState(csAlignmentNeeded);
}

// Deals out rect by alignment: each control takes its strip and the next gets what is left. In a
// 200x100 area a top control 20 high leaves rect.top at 20, a left one 50 wide then gets 0,20 with
// a height of 80, and a client control ends up at 50,20 with 150x80.
void TWinControl::AlignControls(TControl*, TRect& rect)
{
    AdjustClientRect(rect);
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient})
    {
        std::vector<TControl*> list;
        for (TControl* c : m_controls)
            if (c->m_align == kind && c->m_visible)
                list.push_back(c);
        // Controls of one kind keep the order of their positions (ties: the order they came in).
        auto key = [kind](const TControl* c)
        {
            switch (kind)
            {
            case alTop:
                return c->m_top;
            case alBottom:
                // The far edge negated, so that the control nearest the bottom sorts first and
                // stays outermost; alRight does the same with the right edge.
                return -(c->m_top + c->m_height);
            case alLeft:
                return c->m_left;
            case alRight:
                return -(c->m_left + c->m_width);
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
                         [&key](const TControl* a, const TControl* b) { return key(a) < key(b); });
        for (TControl* c : list)
        {
            auto place = [c](int l, int t, int w, int h)
            {
                // Tells SetBounds that the layout is moving the control, so its anchors are not
                // recorded anew.
                c->m_anchoring = true;
                c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
                c->m_anchoring = false;
            };
            switch (kind)
            {
            case alTop:
                place(rect.left, rect.top, rect.Width(), c->m_height);
                // Uses the height after placing, which the control's constraints may have changed.
                rect.top += c->m_height;
                break;
            case alBottom:
                place(rect.left, rect.bottom - c->m_height, rect.Width(), c->m_height);
                if (c->m_top != rect.bottom - c->m_height) // the constraints changed the height
                    place(rect.left, rect.bottom - c->m_height, c->m_width, c->m_height);
                rect.bottom -= c->m_height;
                break;
            case alLeft:
                place(rect.left, rect.top, c->m_width, rect.Height());
                rect.left += c->m_width;
                break;
            case alRight:
                place(rect.right - c->m_width, rect.top, c->m_width, rect.Height());
                // When the constraints changed the width, the right edge no longer meets the
                // border, so the control is placed again with its actual width.
                if (c->m_left != rect.right - c->m_width)
                    place(rect.right - c->m_width, rect.top, c->m_width, c->m_height);
                rect.right -= c->m_width;
                break;
            default:
                // The rectangle is not reduced here, so several client controls all get the same
                // area.
                place(rect.left, rect.top, rect.Width(), rect.Height());
                break;
            }
        }
    }
    // Anchored controls are placed against the whole client area, not the part the aligned ones
    // left over.
    const TRect client = GetClientRect();
    std::vector<TControl*> anchored;
    for (TControl* c : m_controls)
        if (c->m_align == alNone && c->m_anchors != DefaultAnchors())
            anchored.push_back(c);
    for (TControl* c : anchored)
        c->AnchorTo(client);
}

// Fits the size to the furthest right and bottom edges of the visible children, plus what the
// frame takes. At width 110 with a client width of 100 and a rightmost edge at 80, the new width
// is 90. With no visible child the size passed in stays.
bool TWinControl::CanAutoSize(int& newWidth, int& newHeight)
{
    int right = 0;
    int bottom = 0;
    bool any = false;
    for (TControl* c : m_controls)
    {
        if (!c->m_visible)
            continue;
        any = true;
        right = std::max(right, c->m_left + c->m_width);
        bottom = std::max(bottom, c->m_top + c->m_height);
    }
    if (!any)
        return true;
    TRect client = GetClientRect();
    newWidth = right + (m_width - client.Width());
    newHeight = bottom + (m_height - client.Height());
    return true;
}

void TWinControl::SetBorderWidth(int value)
{
    value = std::max(value, 0);
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    // SWP_FRAMECHANGED makes the window send WM_NCCALCSIZE, where the border is cut out of the
    // client area; without it the old client area would remain.
    if (m_handle)
        SetWindowPos(m_handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
}

TRect TWinControl::GetClientRect()
{
    if (m_handle)
    {
        RECT r{};
        ::GetClientRect(m_handle, &r);
        return r;
    }
    // Without a window only the border is taken off: a width of 100 with a border of 3 gives 94.
    return Rect(0, 0, std::max(m_width - 2 * m_borderWidth, 0), std::max(m_height - 2 * m_borderWidth, 0));
}

TPoint TWinControl::GetClientOrigin()
{
    if (m_handle)
    {
        POINT p{0, 0};
        ::ClientToScreen(m_handle, &p);
        return p;
    }
    TPoint p = TControl::GetClientOrigin();
    return TPoint(p.x + m_borderWidth, p.y + m_borderWidth);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // Constrained first, so the comparison below sees the size the control would really get.
    ConstrainSize(width, height);
    if (left != m_left || top != m_top || width != m_width || height != m_height)
    {
        if (m_handle)
        {
            SetWindowPos(m_handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            // The window may have settled on other bounds than those asked for, so the members are
            // read back from it.
            UpdateBoundsFromWindow();
        }
        else
        {
            const bool resized = width != m_width || height != m_height;
            m_left = left;
            m_top = top;
            m_width = width;
            m_height = height;
            // There is no window to send WM_SIZE, which otherwise starts the layout.
            if (resized)
                Realign();
        }
        // Only a move from outside the layout sets new anchor distances; the layout's own moves
        // must leave them alone.
        if (!m_anchoring)
            UpdateAnchorRules();
        RequestAlign();
    }
    else if (!m_anchoring)
        UpdateAnchorRules();
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (!m_handle)
        return;
    RECT r{};
    GetWindowRect(m_handle, &r);
    // Child windows are measured in their parent's client area and others in screen coordinates.
    // The style is checked because GetParent also returns the owner of a popup window.
    if (HWND parent = ::GetParent(m_handle); parent && (GetWindowLongA(m_handle, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    m_left = r.left;
    m_top = r.top;
    m_width = r.right - r.left;
    m_height = r.bottom - r.top;
}

bool TWinControl::Showing() const
{
    return m_handle && IsWindowVisible(m_handle);
}

void TWinControl::SetEnabled(bool value)
{
    TControl::SetEnabled(value);
}

void TWinControl::Invalidate()
{
    // An opaque control covers its whole area itself, so the background is not erased first.
    if (m_handle)
        InvalidateRect(m_handle, nullptr, (m_controlStyle & csOpaque) == 0);
}

void TWinControl::Update()
{
    if (m_handle)
        UpdateWindow(m_handle);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

int TWinControl::GetTabOrder() const
{
    if (!m_parent)
        return -1;
    const auto& list = m_parent->m_tabList;
    auto at = std::find(list.begin(), list.end(), this);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (!m_parent)
        return;
    auto& list = m_parent->m_tabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The control is already out of the list, so the position counts the others only. In A, B, C a
    // value of 5 for B is limited to 2 and puts it last; a negative value puts it first.
    value = std::clamp(value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value)
{
    if (value == m_tabStop)
        return;
    m_tabStop = value;
    if (m_handle)
    {
        LONG style = GetWindowLongA(m_handle, GWL_STYLE);
        SetWindowLongA(m_handle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~LONG(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Each child is followed by everything inside it, so tabbing goes through a container before it
// moves on to the next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list)
{
    for (TWinControl* c : m_tabList)
    {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Walks once round the flattened tab list and returns the first control that passes the tests, or
// null when it comes back to current.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int n = static_cast<int>(list.size());
    auto at = std::find(list.begin(), list.end(), current);
    // For a control outside the list the start is chosen so that the first step lands on the first
    // entry going forward and the last going back.
    int start = at == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(at - list.begin());
    for (int step = 1; step <= n; ++step)
    {
        // The remainder is made positive: with n = 5 and start = 1, the third step back is (-2 +
        // 5) % 5 = 3.
        int i = goForward ? (start + step) % n : ((start - step) % n + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == current)
            break;
        if ((!checkTabStop || c->m_tabStop) && (!checkParent || c->m_parent == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false))
        next->SetFocus();
}

bool TWinControl::Focused() const
{
    return m_handle && GetFocus() == m_handle;
}

// Each parent up the chain must be visible and enabled as well. No window is needed for the
// answer, as SetFocus makes one.
bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->m_parent)
        if (!c->m_visible || !c->m_enabled)
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    HandleNeeded();
    if (m_handle)
        ::SetFocus(m_handle);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// The handler gets the key by reference and sets it to 0 to swallow it; true tells KeyMessage not
// to pass it on. DoKeyPress and DoKeyUp work the same way.
bool TWinControl::DoKeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    return key == 0;
}

bool TWinControl::DoKeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
    return key == 0;
}

// A platform window normally paints itself, but it knows nothing of windowless children, so one
// visible child of that kind brings in PaintHandler.
bool TWinControl::PaintsItself() const
{
    if (!m_subclassed)
        return true;
    for (TControl* c : m_controls)
        if (c->m_visible && !dynamic_cast<TWinControl*>(c))
            return true;
    return false;
}

void TWinControl::PaintHandler(TMessage& message)
{
    PAINTSTRUCT ps{};
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    // With a device context in WParam the caller wants the drawing there; BeginPaint and EndPaint
    // belong only to a paint of the window itself.
    const bool own = dc == nullptr;
    if (own)
        dc = BeginPaint(m_handle, &ps);
    if (!dc)
        return;
    if (own && m_doubleBuffered)
    {
        // Everything drawn off screen first, then put on the screen in one go.
        RECT r{};
        ::GetClientRect(m_handle, &r);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
        HGDIOBJ old = SelectObject(memory, bitmap);
        EraseBackground(memory);
        // Whatever PaintWindow changes in the context is undone before the children draw.
        const int saved = SaveDC(memory);
        PaintWindow(memory);
        RestoreDC(memory, saved);
        PaintControls(memory, nullptr);
        BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected, so the old one goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    else
    {
        const int saved = SaveDC(dc);
        PaintWindow(dc);
        RestoreDC(dc, saved);
        PaintControls(dc, nullptr);
    }
    if (own)
        EndPaint(m_handle, &ps);
    message.Result = 0;
}

void TWinControl::EraseBackground(HDC dc)
{
    RECT r{};
    ::GetClientRect(m_handle, &r);
    FillRect(dc, &r, m_brush.GetHandle());
}

void TWinControl::PaintWindow(HDC dc)
{
    if (m_subclassed)
    {
        // The platform's procedure gets the context in WParam, so that it draws there, off screen
        // when double buffered. A window of our own class draws nothing at this level.
        TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
        DefaultHandler(m);
    }
}

// Draws the windowless children from back to front, beginning at first; when first is null or not
// a child, all are considered. Windowed children paint themselves.
void TWinControl::PaintControls(HDC dc, TControl* first)
{
    auto from = first ? std::find(m_controls.begin(), m_controls.end(), first) : m_controls.begin();
    if (from == m_controls.end())
        from = m_controls.begin();
    std::vector<TControl*> list(from, m_controls.end());
    for (TControl* c : list)
    {
        if (!c->m_visible || dynamic_cast<TWinControl*>(c))
            continue;
        RECT bounds = c->GetBoundsRect();
        if (!RectVisible(dc, &bounds))
            continue;
        const int saved = SaveDC(dc);
        // The child draws as if its corner were 0,0 and cannot draw outside its bounds; RestoreDC
        // takes both back before the next child.
        OffsetViewportOrgEx(dc, c->m_left, c->m_top, nullptr);
        IntersectClipRect(dc, 0, 0, c->m_width, c->m_height);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
}

void TWinControl::NotifyChildren(UINT msg)
{
    // A copy, as a child's handler may change the list.
    std::vector<TControl*> list = m_controls;
    for (TControl* c : list)
        c->Perform(msg, 0, 0);
}

bool TWinControl::ForwardMouseToChild(TMessage& message)
{
    auto& tracking = Tracking();
    TControl* target = nullptr;
    // A windowless child with the capture gets the message wherever the mouse is. If the capture
    // lies with a windowed control or another parent's child, this window handles the message
    // itself.
    if (TControl* captured = tracking.captureControl)
    {
        if (captured->m_parent != this || dynamic_cast<TWinControl*>(captured))
            return false;
        target = captured;
    }
    else
        target = ControlAtPos(PointOf(message.LParam));
    if (!target)
        return false;
    TPoint p = PointOf(message.LParam);
    // The position is made relative to the child: x = 42 over a child at left = 30 arrives as 12.
    // A negative result survives as a 16-bit value, which PointOf reads back as signed.
    message.Result = target->Perform(message.Msg, message.WParam,
                                     MAKELPARAM(WORD(p.x - target->m_left), WORD(p.y - target->m_top)));
    return true;
}

// The platform sends a control's notifications to its parent window. This finds the sender by the
// kind of message and gives the message back to it with CN_BASE added, so a child meets its own
// WM_NOTIFY as CN_NOTIFY.
bool TWinControl::ReflectToChild(TMessage& message)
{
    HWND child = nullptr;
    switch (message.Msg)
    {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
        child = reinterpret_cast<HWND>(message.LParam);
        break;
    case WM_NOTIFY:
        if (message.LParam)
            child = reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        // For a menu the item field holds a menu handle, not a window.
        if (message.LParam && reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam)->CtlType != ODT_MENU)
            child = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        if (message.LParam)
            child = reinterpret_cast<DELETEITEMSTRUCT*>(message.LParam)->hwndItem;
        break;
    case WM_COMPAREITEM:
        if (message.LParam)
            child = reinterpret_cast<COMPAREITEMSTRUCT*>(message.LParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (message.LParam && m_handle &&
            reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam)->CtlType != ODT_MENU)
            child = GetDlgItem(m_handle,
                               static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam)->CtlID));
        break;
    default:
        return false;
    }
    TWinControl* control = FindControl(child);
    // Menu and accelerator commands have no sender window and end here; the caller then takes the
    // default way.
    if (!control || control == this)
        return false;
    message.Result = control->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
    return true;
}

void TWinControl::CtlColor(TMessage& message)
{
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    SetTextColor(dc, ColorToRGB(m_font.GetColor()));
    SetBkColor(dc, ColorToRGB(GetColor()));
    message.Result = reinterpret_cast<LRESULT>(m_brush.GetHandle());
}

void TWinControl::SetCursorFor(TMessage& message)
{
    // Only for the client area of this very window, and not during a drag.
    if (LOWORD(message.LParam) == HTCLIENT && reinterpret_cast<HWND>(message.WParam) == m_handle &&
        !Tracking().drag.source)
    {
        POINT screen{};
        GetCursorPos(&screen);
        TControl* child = ControlAtPos(ScreenToClient(screen));
        // A windowless child without a cursor of its own shows this control's; if that is the
        // default too, the window's procedure chooses.
        TCursor cursor = child && child->m_cursor != crDefault ? child->m_cursor : m_cursor;
        if (cursor != crDefault)
        {
            ::SetCursor(CursorHandle(cursor));
            message.Result = TRUE;
            return;
        }
    }
    DefaultHandler(message);
}

void TWinControl::FocusChange(TMessage& message, bool gaining)
{
    // CM_EXIT goes to the control losing the focus and its parents up to the one that also holds
    // the control gaining it (inner first); CM_ENTER to the gaining side (outer first).
    TWinControl* other = nullptr;
    // The other window may be an inner part of a control, so the search climbs to the nearest
    // window that has one. It stays null when the focus moves to or from another program.
    for (HWND h = reinterpret_cast<HWND>(message.WParam); h && !other; h = ::GetParent(h))
        other = FindControl(h);
    std::vector<TWinControl*> chain;
    for (TWinControl* c = this; c; c = c->m_parent)
    {
        // Moving from an edit in panel A to one in panel B, the first edit and A get CM_EXIT, then
        // B and the second edit CM_ENTER; the form holds both and gets neither.
        if (other && c->ContainsControl(other))
            break;
        chain.push_back(c);
    }
    if (gaining)
        std::reverse(chain.begin(), chain.end());
    for (TWinControl* c : chain)
        c->Perform(gaining ? CM_ENTER : CM_EXIT, 0, 0);
}

void TWinControl::KeyMessage(TMessage& message)
{
    // The flag is shared and outlives the control, so a key handler that frees the control can be
    // noticed below.
    const std::shared_ptr<bool> alive = m_alive;
    bool consumed = false;
    switch (message.Msg)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    {
        WORD key = static_cast<WORD>(message.WParam);
        // During a drag Escape cancels it, and the control's key handler does not see the key.
        if (key == VK_ESCAPE && Tracking().drag.source)
        {
            Tracking().drag.source->EndDrag(false);
            consumed = true;
            break;
        }
        consumed = DoKeyDown(key, KeyDataToShiftState(message.LParam));
        // A handler may have put another key in place; the default handling goes on with that one.
        message.WParam = key;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        WORD key = static_cast<WORD>(message.WParam);
        consumed = DoKeyUp(key, KeyDataToShiftState(message.LParam));
        message.WParam = key;
        break;
    }
    case WM_CHAR:
    {
        char c = static_cast<char>(message.WParam);
        consumed = DoKeyPress(c);
        // Through unsigned char, or a character such as 0xE9 would be sign-extended into a wrong
        // code.
        message.WParam = static_cast<unsigned char>(c);
        break;
    }
    default:
        break;
    }
    if (consumed || !*alive)
        message.Result = 0;
    else
        DefaultHandler(message);
}

void TWinControl::ChildKey(TMessage& message)
{
    // Tab moves the focus and Enter and Escape go to the default and cancel buttons, unless the
    // control wants the key itself.
    message.Result = 0;
    const WPARAM key = message.WParam;
    // Keys pressed together with Alt are left to the normal dispatch.
    if ((key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) || GetKeyState(VK_MENU) < 0)
        return;
    if (key == VK_TAB)
    {
        // Ctrl+Tab is not used for moving the focus, and a control may keep Tab for itself.
        if (GetKeyState(VK_CONTROL) < 0 || (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB))
            return;
    }
    else
    {
        MSG msg{m_handle, WM_KEYDOWN, key, message.LParam, 0, {0, 0}};
        // The whole message goes along, so the control can answer for this key alone.
        const LRESULT code = Perform(WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&msg));
        if (code & DLGC_WANTALLKEYS)
            return;
        // Enter on a push button with the focus presses that button, not the default one.
        if (key == VK_RETURN && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        {
            Perform(BM_CLICK, 0, 0);
            message.Result = 1;
            return;
        }
    }
    TWinControl* top = this;
    while (top->m_parent)
        top = top->m_parent;
    // Asked at the outermost parent, which offers the key down its tree. A result of 1 tells
    // IsKeyMsg that the key is used up.
    if (top->Perform(CM_DIALOGKEY, key, message.LParam))
        message.Result = 1;
}

// Meant to see a key message before it is dispatched: the nearest control around the target window
// gets it with CN_BASE added, which leads to ChildKey or the mnemonic search. True means it was
// used.
bool TWinControl::IsKeyMsg(MSG& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST)
        return false;
    TWinControl* control = nullptr;
    for (HWND h = msg.hwnd; h && !control; h = ::GetParent(h))
        control = FindControl(h);
    if (!control)
        return false;
    return control->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

// A case that returns has finished with the message; one that breaks goes on to TControl::WndProc.
// Some cases run the default handling first and others last, and that order matters.
void TWinControl::WndProc(TMessage& message)
{
    auto& tracking = Tracking();
    switch (message.Msg)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        if (IsMouseMessage(message.Msg) && ForwardMouseToChild(message))
            return;
        break;
    case WM_MOUSELEAVE:
    {
        TControl* over = tracking.mouseControl;
        // Leaving the window also means leaving the windowless child under the mouse. A control of
        // another window is left alone.
        if (over && (over == this || (over->m_parent == this && !dynamic_cast<TWinControl*>(over))))
        {
            tracking.mouseControl = nullptr;
            over->Perform(CM_MOUSELEAVE, 0, 0);
        }
        DefaultHandler(message);
        return;
    }
    case WM_CAPTURECHANGED:
    {
        TControl* captured = tracking.captureControl;
        // The capture belongs to this window on the child's behalf, so when another window takes
        // it the child loses it and its drag is cancelled.
        if (captured && captured != this && captured->m_parent == this &&
            reinterpret_cast<HWND>(message.LParam) != m_handle)
        {
            tracking.captureControl = nullptr;
            if (captured->Dragging())
                captured->EndDrag(false);
        }
        break;
    }
    case WM_SETCURSOR:
        SetCursorFor(message);
        return;
    case WM_SETFOCUS:
    {
        DefaultHandler(message);
        // Every form around the control (a form may sit inside another) remembers it.
        const std::shared_ptr<bool> alive = m_alive;
        for (TWinControl* c = m_parent; c; c = c->m_parent)
            if (auto* form = dynamic_cast<TCustomForm*>(c))
                form->SetFocusedControl(this);
        // A form's handling of the new focus may have freed this control.
        if (*alive)
            FocusChange(message, true);
        return;
    }
    case WM_KILLFOCUS:
        FocusChange(message, false);
        DefaultHandler(message);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        KeyMessage(message);
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        ChildKey(message);
        return;
    case CN_CHAR:
    case CN_SYSCHAR:
    {
        // A mnemonic: Alt and a letter, or the letter alone where the focus takes no typing.
        message.Result = 0;
        // Control characters and the space are never mnemonics.
        if (static_cast<unsigned char>(message.WParam) <= ' ')
            return;
        if (message.Msg == CN_CHAR && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS))
            return;
        TWinControl* top = this;
        while (top->m_parent)
            top = top->m_parent;
        if (top->Perform(CM_DIALOGCHAR, message.WParam, message.LParam))
            message.Result = 1;
        return;
    }
    case CN_KEYUP:
    case CN_BASE + WM_SYSKEYUP:
        // Zero lets IsKeyMsg pass the key on to normal dispatch.
        message.Result = 0;
        return;
    case CM_DIALOGKEY:
        if (message.WParam == VK_TAB)
        {
            TWinControl* focused = nullptr;
            for (HWND h = GetFocus(); h && !focused; h = ::GetParent(h))
                focused = FindControl(h);
            if (focused && ContainsControl(focused))
            {
                // Shift held down turns the direction round.
                SelectNext(focused, GetKeyState(VK_SHIFT) >= 0, true);
                message.Result = 1;
                return;
            }
        }
        // With no focused control inside, Tab is offered to the children like other keys.
        [[fallthrough]];
    case CM_DIALOGCHAR:
    {
        // Offered to each control in turn until one takes it; a copy, as a handler may add or
        // free controls.
        const std::vector<TControl*> controls = m_controls;
        const std::shared_ptr<bool> alive = m_alive;
        message.Result = 0;
        for (TControl* child : controls)
        {
            if (!*alive)
                return;
            // An earlier child's handler may have removed this one; only a control still in the
            // list may be called.
            if (std::find(m_controls.begin(), m_controls.end(), child) == m_controls.end())
                continue;
            if (child->Perform(message.Msg, message.WParam, message.LParam))
            {
                if (*alive)
                    message.Result = 1;
                return;
            }
        }
        return;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
        if (!ReflectToChild(message))
            DefaultHandler(message);
        return;
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC:
        CtlColor(message);
        return;
    case WM_PAINT:
        if (PaintsItself())
        {
            PaintHandler(message);
            return;
        }
        DefaultHandler(message);
        return;
    case WM_ERASEBKGND:
        if (!m_subclassed)
        {
            // Double buffered, the paint handler erases off screen.
            if (!m_doubleBuffered)
                EraseBackground(reinterpret_cast<HDC>(message.WParam));
            message.Result = 1;
            return;
        }
        DefaultHandler(message);
        return;
    case WM_WINDOWPOSCHANGED:
        UpdateBoundsFromWindow();
        DefaultHandler(message);
        return;
    case WM_SIZE:
        DefaultHandler(message);
        // The new bounds come before the layout and the layout before Resize, so Resize sees the
        // children in their places.
        UpdateBoundsFromWindow();
        Realign();
        Resize();
        return;
    case WM_NCCALCSIZE:
    {
        DefaultHandler(message);
        // With WParam set the message carries three rectangles, the first being the new window
        // area; otherwise it is a single one.
        RECT* r = message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0]
                                 : reinterpret_cast<RECT*>(message.LParam);
        if (r && m_borderWidth > 0)
        {
            r->left += m_borderWidth;
            r->top += m_borderWidth;
            // Keeps a small window from turning inside out: 0 to 4 with a border of 3 gives 3 to
            // 3, an empty client area.
            r->right = std::max(r->left, r->right - m_borderWidth);
            r->bottom = std::max(r->top, r->bottom - m_borderWidth);
        }
        return;
    }
    case CM_FONTCHANGED:
        if (m_handle)
        {
            TMessage font{WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetHandle()), TRUE, 0};
            DefaultHandler(font);
        }
        Invalidate();
        NotifyChildren(CM_PARENTFONTCHANGED);
        return;
    case CM_COLORCHANGED:
        // The brush changes before the repaint is asked for, so the background is erased in the
        // new colour.
        m_brush.SetColor(GetColor());
        Invalidate();
        NotifyChildren(CM_PARENTCOLORCHANGED);
        return;
    case CM_SHOWHINTCHANGED:
        NotifyChildren(CM_PARENTSHOWHINTCHANGED);
        return;
    case CM_ENABLEDCHANGED:
        if (m_handle)
            EnableWindow(m_handle, m_enabled);
        Invalidate();
        return;
    case CM_VISIBLECHANGED:
        // A control that was hidden so far may have no window yet; it gets one now if there is a
        // parent window to put it in.
        if (m_visible && !m_handle && ((m_parent && m_parent->m_handle) || (!m_parent && m_parentWindow)))
            CreateHandle();
        else if (m_handle)
            SetWindowPos(m_handle, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                             (m_visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        return;
    case CM_RECREATEWND:
        RecreateWnd();
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    default:
        break;
    }
    TControl::WndProc(message);
}

// The end of the line for a message: the procedure the window had before StandardWndProc, so the
// call does not loop back into the control. Without a window TControl answers.
void TWinControl::DefaultHandler(TMessage& message)
{
    if (!m_handle)
    {
        TControl::DefaultHandler(message);
        return;
    }
    // The member follows the window's text.
    if (message.Msg == WM_SETTEXT)
        m_text = reinterpret_cast<const char*>(message.LParam);
    message.Result = CallWindowProcA(m_defWndProc ? m_defWndProc : DefWindowProcA, m_handle, message.Msg,
                                     message.WParam, message.LParam);
}

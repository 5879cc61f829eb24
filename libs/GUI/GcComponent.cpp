#include "GcComponent.h"

#include "GBitmap.h"
#include "GCanvas.h"
#include "GDropTarget.h"
#include "GcContainer.h"
#include "RStr.h"
#include "ShortCut.h"
#include "SkinForm.h"
#include "TBitmap.h"
#include "TCustomGroupBox.h"
#include "XCustomControl.h"
#include "XCustomFrame.h"
#include "XmlAttributes.h"

#include <tinyxml.h>

namespace
{
constexpr int kNoLimit = 65536;
}

GcComponent::GcComponent(GcComponent* owner, int kind)
    : m_name("Unnamed"), m_constraints(0, 0, kNoLimit, kNoLimit), m_owner(owner), m_visible(kind == 0),
      m_kind(static_cast<uint8_t>(kind)), m_backgroundColor(255, 255, 255, 255)
{
    if (m_owner)
        m_owner->m_owned.Insert(this);
    if (m_kind == 1)
    {
        auto frame = std::make_unique<XCustomFrame>(this);
        m_framePeer = frame.get();
        m_peer = std::move(frame);
    }
    else
    {
        auto control = std::make_unique<XCustomControl>(this);
        m_controlPeer = control.get();
        m_peer = std::move(control);
    }
    m_left = m_peer->GetLeft();
    m_top = m_peer->GetTop();
    m_width = m_peer->GetWidth();
    m_height = m_peer->GetHeight();
    m_previousWindowProc = m_peer->GetWindowProc();
    m_peer->SetWindowProc([this](TMessage& message) { PeerWindowProc(message); });
}

GcComponent::~GcComponent()
{
    if (m_owner)
        m_owner->m_owned.Erase(this);
    m_backBuffer.reset();
    if (m_parent)
        m_parent->Remove(this);
    if (m_hostWindow)
        m_peer->SetParent(nullptr);
    m_canvas.reset();
    m_peer->SetWindowProc(m_previousWindowProc);
    m_peer.reset();
    m_owned.DeleteAll();
}

// ---- virtual operations

void GcComponent::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_peer->SetEnabled(enabled);
    m_enabled = m_peer->GetEnabled();
    EnabledChanged();
}

void GcComponent::SetCaption(const GString& caption)
{
    if (m_framePeer)
        m_framePeer->SetText(caption);
    else
        m_controlPeer->SetText(caption);
    m_caption = caption;
    m_peer->Invalidate();
}

bool GcComponent::Accept(void* /*arg*/)
{
    return true;
}

bool GcComponent::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!element)
        return false;
    if (const char* name = element->Attribute("name"))
    {
        m_name = name;
        if (names.count(m_name))
        {
            DebugTrace("[GUIDialog] Doubled component name: " + m_name, __FILE__, __LINE__);
            return false;
        }
        names[m_name] = this;
    }
    if (const char* caption = element->Attribute("caption"))
        SetCaption(caption);
    if (const char* hint = element->Attribute("hint"))
        SetHint(hint);
    int left = m_left, top = m_top, width = m_width, height = m_height;
    ReadIntAttribute(element, "left", left);
    ReadIntAttribute(element, "top", top);
    ReadIntAttribute(element, "width", width);
    ReadIntAttribute(element, "height", height);
    SetBounds(left, top, width, height);
    ReadBoolAttribute(element, "ParentColor", m_parentColor);
    int prefWidth = 0, prefHeight = 0;
    ReadIntAttribute(element, "PrefWidth", prefWidth);
    ReadIntAttribute(element, "PrefHeight", prefHeight);
    if (prefWidth * prefHeight != 0)
        SetPreferredSize(GPoint(prefWidth, prefHeight));
    return true;
}

void GcComponent::SetPreferredSize(const GPoint& size)
{
    if (size == m_preferredSize)
        return;
    m_preferredSize = size;
    InvalidateLayout();
}

void GcComponent::SetSizeConstraints(const GcSizeConstraints& constraints)
{
    if (constraints == m_constraints)
        return;
    TSizeConstraints* vcl = m_peer->GetConstraints();
    vcl->SetMinWidth(constraints.minWidth);
    vcl->SetMinHeight(constraints.minHeight);
    vcl->SetMaxWidth(constraints.maxWidth);
    vcl->SetMaxHeight(constraints.maxHeight);
    m_constraints = constraints;
    InvalidateLayout();
}

void GcComponent::SetFixedSize(const GPoint& size)
{
    const GcSizeConstraints fixed(size.x, size.y, size.x, size.y);
    const bool changed = size != m_preferredSize || fixed != m_constraints;
    m_preferredSize = size;
    m_constraints = fixed;
    if (changed)
        InvalidateLayout();
}

void GcComponent::SetBackgroundColor(const GColor& color)
{
    m_backgroundColor = color;
    m_parentColor = false;
}

void GcComponent::Paint(GCanvas* canvas)
{
    canvas->FillRect(GetClientRect(), GetBackgroundColor());
}

void GcComponent::MouseDown(TShiftState /*shift*/, const GPoint& /*point*/)
{
    if (m_autoCapture)
        CaptureMouse();
}

// ---- geometry

void GcComponent::SetBounds(int left, int top, int width, int height)
{
    width = m_constraints.ClampWidth(width);
    height = m_constraints.ClampHeight(height);
    if (left == m_peer->GetLeft() && top == m_peer->GetTop() && width == m_peer->GetWidth() &&
        height == m_peer->GetHeight())
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_peer->SetBounds(left, top, width, height);
}

void GcComponent::SetPosition(int x, int y)
{
    m_peer->SetBounds(x, y, m_width, m_height);
    m_left = m_peer->GetLeft();
    m_top = m_peer->GetTop();
}

void GcComponent::SetSize(int width, int height)
{
    m_peer->SetBounds(m_left, m_top, m_constraints.ClampWidth(width), m_constraints.ClampHeight(height));
    m_width = m_peer->GetWidth();
    m_height = m_peer->GetHeight();
}

GPoint GcComponent::GetSize() const
{
    return GPoint(m_peer->GetWidth(), m_peer->GetHeight());
}

int GcComponent::GetLeft() const
{
    return m_peer->GetLeft();
}

int GcComponent::GetTop() const
{
    return m_peer->GetTop();
}

int GcComponent::GetWidth() const
{
    return m_peer->GetWidth();
}

int GcComponent::GetHeight() const
{
    return m_peer->GetHeight();
}

GPoint GcComponent::ClientToScreen(const GPoint& p) const
{
    POINT pt{p.x, p.y};
    ::ClientToScreen(PeerHandle(), &pt);
    return GPoint(pt.x, pt.y);
}

void GcComponent::MoveUp(int pixels)
{
    m_peer->SetTop(m_peer->GetTop() - pixels);
    m_top = m_peer->GetTop();
}

// ---- visibility, enabling, focus, repaint

void GcComponent::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_peer->SetVisible(visible);
    m_visible = m_peer->GetVisible();
    VisibleChanged();
    InvalidateLayout();
}

bool GcComponent::IsFocused() const
{
    return m_peer->Focused();
}

void GcComponent::SetFocus()
{
    m_peer->SetFocus();
}

void GcComponent::Invalidate()
{
    m_peer->Invalidate();
}

void GcComponent::Update()
{
    m_peer->Update();
}

void GcComponent::Repaint()
{
    m_peer->Repaint();
}

// ---- placement

void GcComponent::SetParent(GcContainer* parent)
{
    if (parent == m_parent)
        return;
    if (parent)
    {
        // A component sits in one container at a time.
        if (m_parent)
            m_parent->Remove(this);
        m_parent = parent;
        parent->Add(this);
        m_peer->SetParent(parent->GetPeer());
    }
    else
    {
        m_parent = nullptr;
        m_peer->Hide();
        m_visible = m_peer->GetVisible();
        m_peer->SetParent(nullptr);
    }
}

void GcComponent::SetParentWindow(TWinControl* window)
{
    if (window == m_hostWindow)
        return;
    m_hostWindow = window;
    if (!window)
    {
        m_peer->Hide();
        m_visible = m_peer->GetVisible();
    }
    m_peer->SetParent(window);
}

void GcComponent::SetOwner(GcComponent* owner)
{
    if (owner == m_owner)
        return;
    if (m_owner)
        m_owner->m_owned.Erase(this);
    m_owner = owner;
    if (m_owner)
        m_owner->m_owned.Insert(this);
}

void GcComponent::SetLayoutPosition(uint8_t position)
{
    if (position == m_layoutPosition)
        return;
    m_layoutPosition = position;
    InvalidateLayout();
}

// ---- painting

GCanvas* GcComponent::GetCanvas()
{
    HDC dc = GetVclCanvas()->GetHandle();
    if (!m_canvas)
        m_canvas = std::make_unique<GCanvas>(dc);
    else if (m_canvas->GetDC() != dc)
        m_canvas->SetDC(dc);
    return m_canvas.get();
}

void GcComponent::SetDoubleBuffered(bool doubleBuffered)
{
    m_doubleBuffered = doubleBuffered;
    // A new buffer gets its size at the next resize.
    if (doubleBuffered)
        m_backBuffer = std::make_unique<TBitmap>();
    else
        m_backBuffer.reset();
}

GColor GcComponent::GetBackgroundColor() const
{
    if (!m_parentColor)
        return m_backgroundColor;
    if (m_parent)
        return m_parent->GetBackgroundColor();
    if (m_hostWindow)
    {
        if (dynamic_cast<TCustomGroupBox*>(m_hostWindow))
        {
            GColor color(static_cast<uint32_t>(ColorToRGB(m_hostWindow->GetColor())));
            color.alpha = 0xFFFF;
            return color;
        }
        return GColor(0, 0, 0, 0);
    }
    return m_backgroundColor;
}

void GcComponent::PaintColorStrip(bool horizontal, const GBitmap& bitmap, int from, int to, int start)
{
    GCanvas* canvas = GetCanvas();
    const unsigned char* pixels = bitmap.GetPixels();
    const int count = horizontal ? bitmap.GetWidth() : bitmap.GetHeight();
    const int step = horizontal ? 4 : bitmap.GetWidth() * 4;
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* p = pixels + static_cast<size_t>(i) * step;
        const GColor color(p[2], p[1], p[0], 255);
        if (horizontal)
            canvas->FillRect(GRect(start + i, from, start + i + 1, to), color);
        else
            canvas->FillRect(GRect(from, start + i, to, start + i + 1), color);
    }
}

// ---- mouse

HWND GcComponent::PeerHandle() const
{
    return m_peer->GetHandle();
}

bool GcComponent::CaptureMouse()
{
    if (m_captured)
        return false;
    ::SetCapture(PeerHandle());
    m_captured = true;
    return true;
}

bool GcComponent::ReleaseMouse()
{
    if (!m_captured)
        return true;
    if (::GetCapture() == PeerHandle())
        ::ReleaseCapture();
    m_captured = false;
    RequestLeaveNotification();
    return true;
}

void GcComponent::RequestLeaveNotification()
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, PeerHandle(), 0};
    m_leaveTrackingArmed = TrackMouseEvent(&track) != 0;
}

bool GcComponent::SetHoverTime(uint32_t milliseconds)
{
    m_hoverTime = milliseconds;
    if (milliseconds == 0)
        return true;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER, PeerHandle(), milliseconds};
    return TrackMouseEvent(&track) != 0;
}

void GcComponent::CancelHover()
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_CANCEL, PeerHandle(), 0};
    TrackMouseEvent(&track);
}

bool GcComponent::IsClickPending()
{
    if (!GetInputState())
        return false;
    MSG msg;
    return PeekMessageA(&msg, PeerHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) != 0;
}

bool GcComponent::SetCursor(GMouseCursorIcon id)
{
    m_cursorId = id;
    if (!SkinForm::SetMouseCursor(id))
        return false;
    m_cursorActive = true;
    return true;
}

void GcComponent::PeerMouseDown(TShiftState shift, int x, int y)
{
    MouseDown(shift, GPoint(x, y));
}

void GcComponent::PeerMouseUp(TShiftState shift, int x, int y)
{
    const GPoint point(x, y);
    if (m_autoCapture)
        ReleaseMouse();
    if (m_mouseInside)
        Click(shift, point);
    MouseUp(shift, point);
}

void GcComponent::PeerMouseMove(TShiftState shift, int x, int y)
{
    const GPoint point(x, y);
    if (m_captured)
    {
        if (m_leaveTrackingArmed)
        {
            m_leaveTrackingArmed = false;
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, PeerHandle(), 0};
            TrackMouseEvent(&track);
        }
        const bool inside = GetBoundsRect().Contains(GPoint(x + m_left, y + m_top));
        if (inside != m_mouseInside)
        {
            m_mouseInside = inside;
            if (inside)
                MouseEnter();
            else
                MouseLeave();
        }
    }
    else if (!m_leaveTrackingArmed)
    {
        m_leaveTrackingArmed = true;
        m_mouseInside = true;
        MouseEnter();
        RequestLeaveNotification();
    }
    if (m_cursorActive)
        SkinForm::SetMouseCursor(m_cursorId);
    MouseMove(shift, point);
}

// ---- texts and keys

void GcComponent::SetHint(const GString& hint)
{
    m_hint = hint;
    UpdatePeerHint();
}

void GcComponent::SetShortCut(uint16_t shortCut)
{
    m_shortCut = shortCut;
    UpdatePeerHint();
}

void GcComponent::UpdatePeerHint()
{
    GString text = m_hint;
    if (m_shortCut != 0)
        text += GString(" (") + ShortCutToText(m_shortCut).c_str() + ")";
    m_peer->SetHint(AnsiString(text.GetData()));
    m_peer->SetShowHint(true);
}

// ---- peer entry points

void GcComponent::PaintPeer(TCanvas* canvas)
{
    if (m_doubleBuffered && m_backBuffer)
    {
        GCanvas buffered(m_backBuffer->GetCanvas()->GetHandle());
        Paint(&buffered);
        canvas->Draw(0, 0, m_backBuffer.get());
        return;
    }
    GCanvas direct(canvas->GetHandle());
    Paint(&direct);
}

void GcComponent::PeerResized()
{
    if (m_backBuffer)
        m_backBuffer->SetSize(m_peer->GetWidth(), m_peer->GetHeight());
    Resized();
}

TCanvas* GcComponent::GetVclCanvas()
{
    if (m_framePeer)
        return m_framePeer->GetCanvas();
    if (m_doubleBuffered && m_backBuffer)
        return m_backBuffer->GetCanvas();
    return m_controlPeer->GetCanvas();
}

void GcComponent::PeerWindowProc(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_ACTIVATE:
        if (message.WParam == 0)
            Deactivated();
        else if (message.WParam == 1)
            Activated();
        message.Result = 1;
        return;
    case WM_ERASEBKGND:
        // The component paints all of its area itself.
        message.Result = 1;
        return;
    case WM_MOUSEHOVER:
        m_leaveTrackingArmed = false;
        MouseHover();
        message.Result = 1;
        return;
    case WM_MOUSELEAVE:
        m_leaveTrackingArmed = false;
        m_mouseInside = false;
        MouseLeave();
        message.Result = 1;
        return;
    default:
        if (!HandleMessage(message) && m_previousWindowProc)
            m_previousWindowProc(message);
    }
}

// ---- other

bool GcComponent::RegisterDropTarget(GDropTarget* target)
{
    return target && target->Register(PeerHandle());
}

int GcComponent::ShowModal()
{
    if (!m_framePeer)
        return -1;
    return m_framePeer->ShowModal();
}

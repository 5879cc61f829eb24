/*
 * Keeps a component's state in step with its VCL peer window: setters pass a change to the peer,
 * hold a copy in the members and, where others depend on it, call a hook or ask for a new layout.
 * GetSize and the single-coordinate getters read the live peer, whereas GetPosition and
 * GetBoundsRect use the copies. Ownership and placement are separate links: the owner deletes the
 * component, while the parent container or host window gives its peer a place and may supply the
 * background colour.
 */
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

// A component of kind 0 starts as visible, any other as hidden, and the first bounds are those the
// new peer reports.
GcComponent::GcComponent(GcComponent* owner, int kind)
    : m_name("Unnamed"), m_constraints(0, 0, kNoLimit, kNoLimit), m_owner(owner), m_visible(kind == 0),
      m_kind(static_cast<uint8_t>(kind)), m_backgroundColor(255, 255, 255, 255)
{
    if (m_owner)
        m_owner->m_owned.Insert(this);
    m_componentPeer = std::make_unique<GcComponentPeer>(*this, kind);
    m_left = GetPeer()->GetLeft();
    m_top = GetPeer()->GetTop();
    m_width = GetPeer()->GetWidth();
    m_height = GetPeer()->GetHeight();
}

GcComponent::~GcComponent()
{
    // Leaving the owner's set first keeps the owner from deleting this component a second time.
    // The parent and host window are left while the peer still exists.
    if (m_owner)
        m_owner->m_owned.Erase(this);
    m_componentPeer->DropBackBuffer();
    if (m_parent)
        m_parent->Remove(this);
    if (m_hostWindow)
        GetPeer()->SetParent(nullptr);
    m_componentPeer.reset();
    // Each owned component erases itself from m_owned as it dies, which works because members
    // outlive the destructor's body.
    m_owned.DeleteAll();
}

// ---- virtual operations

void GcComponent::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    GetPeer()->SetEnabled(enabled);
    // Read back from the peer, so m_enabled holds what the window accepted, and EnabledChanged
    // sees the new state.
    m_enabled = GetPeer()->GetEnabled();
    EnabledChanged();
}

void GcComponent::SetCaption(const GString& caption)
{
    if (XCustomFrame* frame = m_componentPeer->GetFrame())
        frame->SetText(caption);
    else
        m_componentPeer->GetControl()->SetText(caption);
    m_caption = caption;
    GetPeer()->Invalidate();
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
        // The first holder keeps a doubled name; this load then fails before caption, hint and
        // bounds are read.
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
    // Both sizes must be non-zero: 120 by 0 gives a product of 0 and leaves the preferred size
    // alone.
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
    // The limits go to the VCL window as well as to m_constraints, against which SetBounds and
    // SetSize clamp.
    TSizeConstraints* vcl = GetPeer()->GetConstraints();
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
    // Compared before the members are overwritten, since afterwards no difference could show.
    const bool changed = size != m_preferredSize || fixed != m_constraints;
    m_preferredSize = size;
    m_constraints = fixed;
    if (changed)
        InvalidateLayout();
}

void GcComponent::SetBackgroundColor(const GColor& color)
{
    m_backgroundColor = color;
    // With the flag still set, GetBackgroundColor would go on preferring the parent's colour.
    m_parentColor = false;
}

void GcComponent::Paint(GCanvas* canvas)
{
    canvas->FillRect(GetClientRect(), GetBackgroundColor());
}

void GcComponent::MouseDown(TShiftState /*shift*/, const GPoint& /*point*/)
{
    if (m_componentPeer->IsAutoCapture())
        CaptureMouse();
}

// ---- geometry

void GcComponent::SetBounds(int left, int top, int width, int height)
{
    // Clamping comes before the comparison, so a request that the limits turn back into the
    // present bounds does nothing: at maximum width 100, asking for 300 again yields 100.
    width = m_constraints.ClampWidth(width);
    height = m_constraints.ClampHeight(height);
    if (left == GetPeer()->GetLeft() && top == GetPeer()->GetTop() && width == GetPeer()->GetWidth() &&
        height == GetPeer()->GetHeight())
        return;
    // Set before the peer moves, so code run by the move finds the new bounds; SetPosition and
    // SetSize instead store what the peer reports afterwards.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    GetPeer()->SetBounds(left, top, width, height);
}

void GcComponent::SetPosition(int x, int y)
{
    GetPeer()->SetBounds(x, y, m_width, m_height);
    m_left = GetPeer()->GetLeft();
    m_top = GetPeer()->GetTop();
}

void GcComponent::SetSize(int width, int height)
{
    GetPeer()->SetBounds(m_left, m_top, m_constraints.ClampWidth(width), m_constraints.ClampHeight(height));
    m_width = GetPeer()->GetWidth();
    m_height = GetPeer()->GetHeight();
}

GPoint GcComponent::GetSize() const
{
    return GPoint(GetPeer()->GetWidth(), GetPeer()->GetHeight());
}

int GcComponent::GetLeft() const
{
    return GetPeer()->GetLeft();
}

int GcComponent::GetTop() const
{
    return GetPeer()->GetTop();
}

int GcComponent::GetWidth() const
{
    return GetPeer()->GetWidth();
}

int GcComponent::GetHeight() const
{
    return GetPeer()->GetHeight();
}

GPoint GcComponent::ClientToScreen(const GPoint& p) const
{
    POINT pt{p.x, p.y};
    ::ClientToScreen(GetPeer()->GetHandle(), &pt);
    return GPoint(pt.x, pt.y);
}

void GcComponent::MoveUp(int pixels)
{
    GetPeer()->SetTop(GetPeer()->GetTop() - pixels);
    m_top = GetPeer()->GetTop();
}

// ---- visibility, enabling, focus, repaint

void GcComponent::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    GetPeer()->SetVisible(visible);
    m_visible = GetPeer()->GetVisible();
    VisibleChanged();
    InvalidateLayout();
}

bool GcComponent::IsFocused() const
{
    return GetPeer()->Focused();
}

void GcComponent::SetFocus()
{
    GetPeer()->SetFocus();
}

void GcComponent::Invalidate()
{
    GetPeer()->Invalidate();
}

void GcComponent::Update()
{
    GetPeer()->Update();
}

bool GcComponent::IsClickPending() const
{
    TWinControl* window = GetPeer();
    // Asking a VCL control for its handle would create the window, so its existence is tested
    // first.
    if (!window || !window->HandleAllocated())
        return false;
    MSG msg;
    // Both filter ends are WM_LBUTTONDOWN, so moves, releases and double-click messages do not
    // count.
    return PeekMessageA(&msg, window->GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) != FALSE;
}

void GcComponent::Repaint()
{
    GetPeer()->Repaint();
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
        // Stored before Add, so that a call back to SetParent from there would meet the equality
        // test and stop.
        m_parent = parent;
        parent->Add(this);
        GetPeer()->SetParent(parent->GetPeer());
    }
    else
    {
        m_parent = nullptr;
        // Detaching also hides the component, but through the peer, so neither VisibleChanged nor
        // InvalidateLayout is called from here.
        GetPeer()->Hide();
        m_visible = GetPeer()->GetVisible();
        GetPeer()->SetParent(nullptr);
    }
}

void GcComponent::SetParentWindow(TWinControl* window)
{
    if (window == m_hostWindow)
        return;
    m_hostWindow = window;
    if (!window)
    {
        GetPeer()->Hide();
        m_visible = GetPeer()->GetVisible();
    }
    GetPeer()->SetParent(window);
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

GColor GcComponent::GetBackgroundColor() const
{
    // The component's own colour comes first, then the parent's, which may ask its own parent in
    // turn, then one derived from the host window.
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
    // Pixels take four bytes in the order blue, green, red: a row advances by 4, a column by a
    // whole row. With width 10 the fourth pixel down starts at byte 3 * 40 = 120.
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
    // Built from m_hint each time, so changing the shortcut replaces the suffix: Save with Ctrl+S
    // reads Save (Ctrl+S), and with 0 just Save.
    GString text = m_hint;
    if (m_shortCut != 0)
        text += GString(" (") + ShortCutToText(m_shortCut).c_str() + ")";
    GetPeer()->SetHint(AnsiString(text.GetData()));
    GetPeer()->SetShowHint(true);
}

// ---- peer entry points

// ---- other

bool GcComponent::RegisterDropTarget(GDropTarget* target)
{
    return target && target->Register(GetPeer()->GetHandle());
}

int GcComponent::ShowModal()
{
    XCustomFrame* frame = m_componentPeer->GetFrame();
    // A child control has no frame to run modally, so -1 is returned instead of a modal result.
    if (!frame)
        return -1;
    return frame->ShowModal();
}

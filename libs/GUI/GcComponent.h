// The base of every skinned component. A component is not a window: it owns one VCL window, its
// peer (a child control for kind 0, a borderless frame for kind 1), draws on it and gets its
// painting, resizing, left-button and move events. Components are owned by an owner component
// and placed by a parent container, or docked directly into a VCL window (their host window).
#pragma once
#include "Controls.h"
#include "GColor.h"
#include "GDlgCompPtrMap.h"
#include "GMouseCursorIcon.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GcComponentPeer.h"
#include "GcComponentSet.h"
#include "GcSizeConstraints.h"
#include "ShortCutVector.h"

#include <cstdint>
#include <memory>

class GBitmap;
class GCanvas;
class GDropTarget;
class GcContainer;
class TBitmap;
class TCanvas;
class TiXmlElement;
class TWinControl;
class XCustomControl;
class XCustomFrame;

class GcComponent
{
  public:
    GcComponent(GcComponent* owner, int kind);
    GcComponent(const GcComponent&) = delete;
    GcComponent& operator=(const GcComponent&) = delete;
    virtual ~GcComponent();

    virtual void SetEnabled(bool enabled);
    virtual void Disable() { SetEnabled(false); }
    virtual void SetCaption(const GString& caption);
    virtual bool Accept(void* arg);
    virtual bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names);
    virtual GPoint GetPreferredSize() { return m_preferredSize; }
    virtual void SetPreferredSize(const GPoint& size);
    virtual bool HasHeightForWidth() { return false; }
    virtual int GetWidthForHeight(int /*height*/) { return 0; }
    virtual int GetHeightForWidth(int /*width*/) { return 0; }
    virtual GcSizeConstraints GetSizeConstraints() { return m_constraints; }
    virtual void SetSizeConstraints(const GcSizeConstraints& constraints);
    virtual void SetFixedSize(const GPoint& size);
    virtual void InvalidateLayout() {}
    virtual ShortCutVector GetShortCuts() { return ShortCutVector(); }
    virtual bool HandleShortCut(uint16_t /*shortCut*/) { return false; }
    virtual void SetBackgroundColor(const GColor& color);
    virtual bool HandleMessage(TMessage& /*message*/) { return false; }
    virtual void Paint(GCanvas* canvas);
    virtual void Resized() {}
    virtual void MouseDown(TShiftState shift, const GPoint& point);
    virtual void MouseUp(TShiftState /*shift*/, const GPoint& /*point*/) {}
    virtual void DoubleClick() {}
    virtual void MouseMove(TShiftState /*shift*/, const GPoint& /*point*/) {}
    virtual void Click(TShiftState /*shift*/, const GPoint& /*point*/) {}
    virtual void Activated() {}
    virtual void Deactivated() {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() { m_componentPeer->SetMouseInside(false); }
    virtual void MouseHover() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}

    // Geometry, in the parent window's coordinates.
    void SetBounds(int left, int top, int width, int height);
    void SetBoundsRect(const GRect& rect)
    {
        SetBounds(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
    }
    void SetPosition(int x, int y);
    void SetPosition(const GPoint& p) { SetPosition(p.x, p.y); }
    void SetSize(int width, int height);
    void SetSize(const GPoint& size) { SetSize(size.x, size.y); }
    GPoint GetSize() const;
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    GPoint GetPosition() const { return GPoint(m_left, m_top); }
    GRect GetBoundsRect() const { return GRect(m_left, m_top, m_left + m_width, m_top + m_height); }
    GRect GetClientRect() const { return GRect(0, 0, GetWidth(), GetHeight()); }
    GPoint ClientToScreen(const GPoint& p) const;
    void MoveUp(int pixels);

    bool IsVisible() const { return m_visible; }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetVisible(bool visible);
    bool IsEnabled() const { return m_enabled; }
    bool IsFocused() const;
    void SetFocus();
    void Invalidate();
    void Update();
    void Repaint();
    // Whether a press of the left button on the component waits in the queue; the message stays.
    // Long work that processes no messages looks here for its Stop button.
    bool IsClickPending() const;

    GcComponent* GetOwner() const { return m_owner; }
    GcContainer* GetParent() const { return m_parent; }
    TWinControl* GetParentWindow() const { return m_hostWindow; }
    void SetParent(GcContainer* parent);
    void SetParentWindow(TWinControl* window);
    void SetOwner(GcComponent* owner);
    uint8_t GetLayoutPosition() const { return m_layoutPosition; }
    void SetLayoutPosition(uint8_t position);
    const GcSizeConstraints& GetConstraints() const { return m_constraints; }

    GCanvas* GetCanvas() { return m_componentPeer->GetCanvas(); }
    void SetDoubleBuffered(bool doubleBuffered) { m_componentPeer->SetDoubleBuffered(doubleBuffered); }
    GColor GetBackgroundColor() const;
    void SetParentColor(bool parentColor) { m_parentColor = parentColor; }
    bool GetParentColor() const { return m_parentColor; }
    // Draws the first row (horizontal) or column of the bitmap as one-pixel rectangles from `from`
    // to `to` across, beginning at `start` along.
    void PaintColorStrip(bool horizontal, const GBitmap& bitmap, int from, int to, int start);

    bool CaptureMouse() { return m_componentPeer->CaptureMouse(); }
    bool ReleaseMouse() { return m_componentPeer->ReleaseMouse(); }
    void SetAutoCapture(bool autoCapture) { m_componentPeer->SetAutoCapture(autoCapture); }
    bool IsMouseInside() const { return m_componentPeer->IsMouseInside(); }
    bool SetHoverTime(uint32_t milliseconds) { return m_componentPeer->SetHoverTime(milliseconds); }
    void CancelHover() { m_componentPeer->CancelHover(); }
    bool SetCursor(GMouseCursorIcon id) { return m_componentPeer->SetCursor(id); }

    GString GetCaption() const { return m_caption; }
    GString GetName() const { return m_name; }
    void SetHint(const GString& hint);
    uint16_t GetShortCut() const { return m_shortCut; }
    void SetShortCut(uint16_t shortCut);
    // A number the toolkit never reads, 0 when made: dialogs keep a command number in it.
    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    int GetKind() const { return m_kind; }

    // The peer window and the component's dealings with it.
    GcComponentPeer& GetComponentPeer() const { return *m_componentPeer; }
    TCanvas* GetVclCanvas() { return m_componentPeer->GetVclCanvas(); }

    bool RegisterDropTarget(GDropTarget* target);
    int ShowModal();
    TWinControl* GetPeer() const { return m_componentPeer->GetWindow(); }

  protected:
    uint32_t m_flags = 0;
    GString m_name;
    GPoint m_preferredSize;
    GcSizeConstraints m_constraints;

  private:
    void UpdatePeerHint();

    GcComponent* m_owner;
    GcContainer* m_parent = nullptr;
    TWinControl* m_hostWindow = nullptr;
    uint8_t m_layoutPosition = 1;
    std::unique_ptr<GcComponentPeer> m_componentPeer;
    bool m_enabled = true;
    bool m_visible;
    GString m_caption;
    GString m_hint;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    uint8_t m_kind;
    GcComponentSet m_owned;
    GColor m_backgroundColor;
    bool m_parentColor = true;
    uint16_t m_shortCut = 0;
    int m_tag = 0;
};

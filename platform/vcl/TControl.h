// The base of the visual controls: a rectangle in a parent TWinControl with the properties every
// control shares (bounds, alignment and anchors, visibility, colour, font, text, hint, cursor,
// dragging) and the message path every message takes: WindowProc (replaceable; a replacement
// keeps the one it replaces and calls it) -> WndProc (the handlers by message number) ->
// DefaultHandler. A TControl has no window of its own: TGraphicControl children are painted by
// their parent and get their mouse messages from it.
#pragma once
#include "Controls.h"
#include "TComponent.h"
#include "TFont.h"
#include "TSizeConstraints.h"

#include <memory>

class TWinControl;

class TControl : public TComponent
{
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    AnsiString ClassName() const override { return "TControl"; }

    TWinControl* GetParent() const { return m_parent; }
    // Moves the control into the parent's control list (out of the old one's); null takes it out.
    // A parent that is the control itself or one of its children raises EInvalidOperation.
    virtual void SetParent(TWinControl* parent);

    // Bounds in the parent's client coordinates.
    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetLeft(int value) { SetBounds(value, m_top, m_width, m_height); }
    void SetTop(int value) { SetBounds(m_left, value, m_width, m_height); }
    void SetWidth(int value) { SetBounds(m_left, m_top, value, m_height); }
    void SetHeight(int value) { SetBounds(m_left, m_top, m_width, value); }
    TRect GetBoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
    // Sets all four at once, within the Constraints (and the AutoSize size when it is on).
    virtual void SetBounds(int left, int top, int width, int height);

    // The client area in the control's own coordinates.
    virtual TRect GetClientRect();
    int GetClientWidth() { return GetClientRect().Width(); }
    int GetClientHeight() { return GetClientRect().Height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    // The screen position of the client area's top left corner.
    virtual TPoint GetClientOrigin();
    TPoint ClientToScreen(const TPoint& p)
    {
        return TPoint(p.x + GetClientOrigin().x, p.y + GetClientOrigin().y);
    }
    TPoint ScreenToClient(const TPoint& p)
    {
        return TPoint(p.x - GetClientOrigin().x, p.y - GetClientOrigin().y);
    }

    TAlign GetAlign() const { return m_align; }
    void SetAlign(TAlign value);
    TAnchors GetAnchors() const { return m_anchors; }
    void SetAnchors(TAnchors value);
    TSizeConstraints* GetConstraints() { return &m_constraints; }

    bool GetAutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    // Resizes the control to the size CanAutoSize proposes, when AutoSize is on.
    void AdjustSize();

    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so is every parent up to one with a window handle that shows.
    virtual bool Showing() const;

    bool GetEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool value);

    TColor GetColor() const { return m_color; }
    void SetColor(TColor value);
    bool GetParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);

    TFont* GetFont() { return &m_font; }
    void SetFont(const TFont* font) { m_font.Assign(*font); }
    bool GetParentFont() const { return m_parentFont; }
    void SetParentFont(bool value);

    // The text; Caption and Text are the same. Setting it sends CM_TEXTCHANGED.
    AnsiString GetText();
    void SetText(const AnsiString& text);
    AnsiString GetCaption() { return GetText(); }
    void SetCaption(const AnsiString& text) { SetText(text); }

    AnsiString GetHint() const { return m_hint; }
    void SetHint(const AnsiString& hint) { m_hint = hint; }
    bool GetShowHint() const { return m_showHint; }
    void SetShowHint(bool value);
    bool GetParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool value);

    TCursor GetCursor() const { return m_cursor; }
    void SetCursor(TCursor value);

    // The menu of the context-menu key and right click (a TPopupMenu when there is one).
    TComponent* GetPopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TComponent* menu);

    TDragMode GetDragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode value) { m_dragMode = value; }
    TDragKind GetDragKind() const { return m_dragKind; }
    void SetDragKind(TDragKind value) { m_dragKind = value; }
    // Starts dragging this control: at once, or once the pointer has moved more than the
    // threshold (pixels; negative: 5) with the button down.
    void BeginDrag(bool immediate, int threshold = -1);
    // Ends the drag of this control: dropping where the pointer is when `drop`, else cancelling.
    void EndDrag(bool drop);
    bool Dragging() const;

    TControlStyle GetControlStyle() const { return m_controlStyle; }
    void SetControlStyle(TControlStyle value) { m_controlStyle = value; }
    TControlState GetControlState() const { return m_controlState; }
    void SetControlState(TControlState value) { m_controlState = value; }

    // The procedure every message of the control goes through.
    TWndMethod GetWindowProc() const { return m_windowProc; }
    void SetWindowProc(TWndMethod proc);
    // Sends the message through WindowProc and gives its Result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // Hands the message to its handler by number (past WindowProc).
    void Dispatch(TMessage& message) { WndProc(message); }

    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // Top or bottom of the parent's Z order (among the windowless or the windowed controls).
    void BringToFront();
    void SendToBack();

    // What the control's own click does: calls OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;

  protected:
    friend class TWinControl;

    // The message handlers; unhandled messages go to DefaultHandler.
    virtual void WndProc(TMessage& message);
    // What a control does with a message no handler took: windowless controls keep their text.
    virtual void DefaultHandler(TMessage& message);

    // Proposes the size AutoSize gives; false keeps the size asked for.
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Resize();
    virtual void DoContextPopup(TPoint mousePos, bool& handled);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DoEndDrag(TObject* target, int x, int y);
    virtual void DoStartDrag(TObject*& dragObject);

    void Notification(TComponent* component, TOperation operation) override;

    // Takes or gives up the mouse capture (a windowless control through its parent's window).
    void SetMouseCapture(bool value);
    bool GetMouseCapture() const;
    // Asks the parent to lay its children out again.
    void RequestAlign();
    // The window the control draws into: its own, or its parent's for a windowless control.
    virtual HWND WindowHandleForDrawing();
    // The size limits applied to a proposed size.
    void ConstrainSize(int& width, int& height);

  private:
    void FontChanged();
    void SetColorFromParent(TColor value);
    void UpdateAnchorRules();
    void AnchorTo(const TRect& parentClient);
    void HandleMouseButton(TMessage& message);
    void UpdateMouseOver();
    bool HandleDragMessage(TMessage& message);
    void DragTo(TPoint screen);
    void FinishDrag(bool drop);
    void StartDragging();

    TWinControl* m_parent = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    TAlign m_align = alNone;
    TAnchors m_anchors = DefaultAnchors();
    TSizeConstraints m_constraints;
    bool m_autoSize = false;
    bool m_visible = true;
    bool m_enabled = true;
    TColor m_color = clWindow;
    bool m_parentColor = true;
    TFont m_font;
    bool m_parentFont = true;
    bool m_fontFromParent = false;
    AnsiString m_text;
    AnsiString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TCursor m_cursor = crDefault;
    TComponent* m_popupMenu = nullptr;
    TDragMode m_dragMode = dmManual;
    TDragKind m_dragKind = dkDrag;
    TControlStyle m_controlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState m_controlState = 0;
    TWndMethod m_windowProc;

    // Anchoring: the bounds last set other than by the parent's layout, and the parent's client
    // size then; unknown while the parent had no size.
    TRect m_anchorBounds;
    TSize m_anchorParentSize;
    bool m_anchorKnown = false;
    bool m_anchoring = false;

  protected:
    // False once the control is destroyed: a handler that ran an event checks it before it
    // touches the control again (an OnClick may free the control it belongs to).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

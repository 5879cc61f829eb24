// A control with a window of its own, made on demand (HandleNeeded) from CreateParams. A class
// may build on a window class of the platform (CreateSubClass with "BUTTON", "EDIT" ...): the
// window is made of that class and subclassed, so that its own procedure is the DefaultHandler.
// A TWinControl holds child controls, lays out the aligned and anchored ones, paints its
// windowless children over itself in Z order and hands them their mouse messages, passes
// WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR* and the like on to the child control they are about as
// CN_ messages, and keeps the tab order of its windowed children.
#pragma once
#include "TBrush.h"
#include "TControl.h"

#include <vector>

class TWinControl : public TControl
{
  public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    AnsiString ClassName() const override { return "TWinControl"; }

    // The window, made now when there is none yet.
    HWND GetHandle();
    bool HandleAllocated() const { return m_handle != nullptr; }
    void HandleNeeded();
    // Destroys the window (and those of the children); the control keeps its state.
    void DestroyHandle();
    // Makes the window anew, as after a change CreateParams depends on.
    void RecreateWnd();

    // A platform window to be the child of when there is no Parent.
    HWND GetParentWindow() const { return m_parentWindow; }
    void SetParentWindow(HWND window);

    // The control of a window this library made; null for others.
    static TWinControl* FindControl(HWND window);
    // Offers a key message to the control it is for as CN_KEYDOWN, CN_CHAR ... before the
    // message loop translates and dispatches it; true when the control took it, and the loop
    // must then leave the message alone.
    static bool IsKeyMsg(MSG& msg);

    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    // Children in Z order, bottom first; null outside the list.
    TControl* GetControl(int index) const;
    // The visible, enabled windowless child at the client point (topmost first), or with
    // `allowWindowed` a windowed one too; null for none.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false, bool allowWindowed = false);
    bool ContainsControl(const TControl* control) const;

    // Layout of the aligned children: alTop, alBottom, alLeft, alRight, then alClient, each kind
    // in the order of their positions, then the anchored ones keeping their distances.
    void DisableAlign();
    void EnableAlign();
    void Realign();

    int GetBorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    // Paints through an off-screen bitmap, so that nothing half-drawn ever shows.
    bool GetDoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool value) { m_doubleBuffered = value; }

    int GetTabOrder() const;
    void SetTabOrder(int value);
    bool GetTabStop() const { return m_tabStop; }
    // Docking is not built: the flag is kept for the code that sets it.
    bool GetUseDockManager() const { return m_useDockManager; }
    void SetUseDockManager(bool value) { m_useDockManager = value; }
    void SetTabStop(bool value);
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list);
    // The next (or previous) control after `current` in the tab order that can take the focus
    // (with a tab stop when `checkTabStop`); null for none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    // Gives the focus to that control.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    virtual bool Focused() const;
    // Visible and enabled with every parent.
    virtual bool CanFocus() const;
    virtual void SetFocus();

    TRect GetClientRect() override;
    TPoint GetClientOrigin() override;
    void SetBounds(int left, int top, int width, int height) override;
    bool Showing() const override;
    void SetEnabled(bool value) override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

  protected:
    // Scales the children's places and sizes and the fonts not taken from a parent by
    // multiplier / divider, down through the windowed ones (a form laid out for another resolution).
    void ScaleControls(int multiplier, int divider);
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    virtual void CreateParams(TCreateParams& params);
    // Makes params build on the platform's window class of that name.
    void CreateSubClass(TCreateParams& params, const char* className);
    // Makes the window (CreateWnd) and the children's windows.
    virtual void CreateHandle();
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();

    virtual void AlignControls(TControl* control, TRect& rect);
    // The part of the client area the aligned children share.
    virtual void AdjustClientRect(TRect& /*rect*/) {}
    bool CanAutoSize(int& newWidth, int& newHeight) override;

    // Painting: the window's own content (PaintWindow), then the windowless children.
    void PaintHandler(TMessage& message);
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc, TControl* first);
    // Fills the client area with the control's colour.
    void EraseBackground(HDC dc);
    // True when WM_PAINT must go through PaintHandler rather than the window's own procedure.
    virtual bool PaintsItself() const;

    virtual void DoEnter();
    virtual void DoExit();
    virtual bool DoKeyDown(WORD& key, TShiftState shift);
    virtual bool DoKeyPress(char& key);
    virtual bool DoKeyUp(WORD& key, TShiftState shift);

    TBrush* GetBrush() { return &m_brush; }
    HWND WindowHandleForDrawing() override { return m_handle; }

  private:
    friend class TControl;
    static LRESULT CALLBACK StandardWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateBoundsFromWindow();
    void PlaceInZOrder();
    bool ForwardMouseToChild(TMessage& message);
    bool ReflectToChild(TMessage& message);
    void CtlColor(TMessage& message);
    void SetCursorFor(TMessage& message);
    void FocusChange(TMessage& message, bool gaining);
    void KeyMessage(TMessage& message);
    void ChildKey(TMessage& message);
    void NotifyChildren(UINT msg);

    HWND m_handle = nullptr;
    WNDPROC m_defWndProc = nullptr;
    bool m_subclassed = false;
    HWND m_parentWindow = nullptr;
    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabList;
    int m_alignDisabled = 0;
    bool m_aligning = false;
    int m_borderWidth = 0;
    bool m_doubleBuffered = false;
    bool m_tabStop = false;
    bool m_useDockManager = false;
    TBrush m_brush;
};

// The skinned form, base of every window of the program: a VCL form whose whole non-client area
// (border, title bar with its buttons, menu bar, scroll bars) is laid out, painted and hit-tested
// from a form skin through a hook on its own window procedure. Also the program-wide registry of
// cursor resources by id.
#pragma once
#include "GDropSource.h"
#include "GDropTarget.h"
#include "GMap.h"
#include "GMouseCursorIcon.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GcSizeConstraints.h"
#include "NcButtonVector.h"
#include "SkinFormButtons.h"
#include "SkinFormMenuBar.h"
#include "SkinFormNcMouse.h"
#include "SkinFormPainter.h"
#include "SkinFormScrollBars.h"
#include "SkinKeyEvent.h"
#include "TForm.h"

#include <cstdint>
#include <memory>

class GCanvas;
class GFormSkin;
class GTimer;
class GcComponent;
class GcPictureFramePanel;
class NcGcButton;
class SkinScrollBar;
class TBitmap;
class TCanvas;
class TMainMenu;
class TMenuItem;
class TPopupMenu;

class SkinForm : public TForm
{
  public:
    enum FormKind : uint8_t
    {
        KindOrdinary = 0,
        KindMain = 1,
        KindPicture = 2
    };
    enum WindowState : uint8_t
    {
        StateNormal = 0,
        StateMaximized = 1,
        StateMinimized = 2
    };
    enum HitZone : uint8_t
    {
        ZoneNone = 0,
        ZoneTopLeft = 1,
        ZoneLeft = 2,
        ZoneTop = 3,
        ZoneTopRight = 4,
        ZoneRight = 5,
        ZoneBottomRight = 6,
        ZoneBottom = 7,
        ZoneBottomLeft = 8,
        ZoneClient = 9,
        ZoneHorzBefore = 10,
        ZoneHorzThumb = 11,
        ZoneHorzAfter = 12,
        ZoneVertBefore = 13,
        ZoneVertThumb = 14,
        ZoneVertAfter = 15,
        ZoneScrollCorner = 17,
        ZoneTitleBar = 18,
        ZoneMenuBar = 19
    };
    enum DragMode : uint8_t
    {
        DragNone = 0,
        DragMove = 1,
        DragSize = 2,
        DragButton = 3,
        DragHorzThumb = 4,
        DragVertThumb = 5,
        DragPageLeft = 6,
        DragPageRight = 7,
        DragPageUp = 8,
        DragPageDown = 9
    };

    explicit SkinForm(TComponent* owner);
    // A new empty form: no stored properties are read.
    SkinForm(TComponent* owner, int dummy);
    ~SkinForm() override;
    AnsiString ClassName() const override { return "SkinForm"; }

    void SetBounds(int left, int top, int width, int height) override;

    // ---- Operations derived forms override
    virtual void SetEnabled(bool enabled);
    virtual void Disable();
    // Stores the text painted in the title bar and repaints the title bar once a skin is applied.
    virtual void SetCaption(const GString& caption);
    virtual GcSizeConstraints GetMinimumSize();
    // Sees every message the form passes on to the previous window procedure.
    virtual void MessageHook(TMessage& message);
    virtual void Paint(GCanvas* canvas);
    virtual bool CaptionDoubleClick(TMessage& message);
    virtual bool Moved(TMessage& message);
    virtual bool KeyDown(SkinKeyEvent& event);
    virtual bool KeyUp(SkinKeyEvent& event);
    virtual bool HandleShortCut(uint16_t shortCut);
    // True when the key (shortcut code: key and shift state) is the form's own while it has the
    // focus, so that no shortcut of its own or of the main window takes it: a form in which text
    // is being typed. None by default.
    virtual bool KeepsKey(uint16_t shortCut);
    virtual bool ScrollWindowContents(int dx, int dy);
    virtual void Scrolled();
    virtual void Activated();
    virtual void Deactivated();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void CaptureEnter(TShiftState shift);
    virtual void CaptureLeave(TShiftState shift);
    virtual bool QueryClose();
    virtual void BeforeClose();
    virtual void MinimizeChild();
    virtual void RestoreChild();
    virtual void CloseChild();
    // True: the window class has no cursor and the form sets the pointer shape itself.
    virtual bool OwnsCursor();

    // ---- Skin and frame
    // False with no skin: the form stays unskinned.
    bool SetFormSkin(GFormSkin* skin);
    GFormSkin* GetFormSkin() const { return m_formSkin; }
    bool IsSkinApplied() const { return m_skinApplied; }
    int GetFrameWidth(bool countScrollBar) const;
    int GetFrameHeight(bool countScrollBar) const;
    int GetSkinClientWidth() const { return GetWidth() - GetFrameWidth(true); }
    int GetSkinClientHeight() const { return GetHeight() - GetFrameHeight(true); }
    GPoint GetSkinClientSize() const { return GPoint(GetSkinClientWidth(), GetSkinClientHeight()); }
    GRect GetSkinClientRect() const { return GRect(0, 0, GetSkinClientWidth(), GetSkinClientHeight()); }
    // Left, top, right, bottom.
    GRect GetFrameMargins() const { return GRect(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom); }
    bool IsFrameless() const;

    // ---- Geometry (screen pixels, frame included)
    GPoint GetPosition() const { return GPoint(GetLeft(), GetTop()); }
    GPoint GetSize() const { return GPoint(GetWidth(), GetHeight()); }
    GRect GetBoundsRect() const
    {
        return GRect(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    }
    GRect GetLocalRect() const { return GRect(0, 0, GetWidth(), GetHeight()); }
    void SetWindowBounds(int left, int top, int width, int height);
    void SetBoundsRect(const GRect& rect);
    void SetPosition(const GPoint& position);
    void SetSize(const GPoint& size) { SetSize(size.x, size.y); }
    void SetSize(int width, int height);
    // The single bounds entry: the size clamped to the size constraints, then the scroll bars'
    // visibility and positions decided for it. Ranges and positions: horizontal in x, vertical in y.
    void SetBoundsAndScrollState(const GPoint& position, int width, int height, const GPoint& ranges,
                                 const GPoint& positions);
    void SetSizeAndScrollState(const GPoint& size, const GPoint& ranges, const GPoint& positions);
    void SetScrollState(const GPoint& ranges, const GPoint& positions);
    GPoint GetScrollRanges() const { return m_scrollBars->GetRanges(); }
    // Each 0 while its bar is not allowed.
    GPoint GetScrollPositions() const { return m_scrollBars->GetPositions(); }
    void ScrollBy(int dx, int dy) { m_scrollBars->ScrollBy(dx, dy); }
    void ScrollTo(const GPoint& position) { m_scrollBars->ScrollTo(position); }
    GPoint ClientToScreen(const GPoint& point);
    GPoint ScreenToClient(const GPoint& point);
    SkinScrollBar* GetHorzScrollBar() const { return m_scrollBars->GetHorz(); }
    SkinScrollBar* GetVertScrollBar() const { return m_scrollBars->GetVert(); }

    // ---- Window state
    uint8_t GetSkinWindowState() const { return m_skinWindowState; }
    void SetSkinWindowState(uint8_t state);
    bool IsMaximized() const { return m_skinWindowState == StateMaximized; }
    bool IsMinimized() const { return m_skinWindowState == StateMinimized; }
    bool IsRestored() const { return m_skinWindowState == StateNormal; }
    void Maximize() { SetSkinWindowState(StateMaximized); }
    void Minimize() { SetSkinWindowState(StateMinimized); }
    void Restore() { SetSkinWindowState(StateNormal); }
    void ToggleMaximize();
    void SetFrameless(bool frameless);

    // ---- Visibility, focus and painting
    bool IsVisible() const { return GetVisible(); }
    void SetVisible(bool visible) { TControl::SetVisible(visible); }
    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    void BringToFront();
    void FocusWindow();
    void InvalidateWindow() { Invalidate(); }
    void UpdateWindow() { Update(); }
    void RepaintWindow() { Repaint(); }
    void InvalidateRect(const GRect& rect);
    GString GetCaption() const { return m_caption; }

    // ---- Closing and modal run
    bool CloseWindow();
    int RunModal() { return ShowModal(); }

    // ---- Mouse
    bool CaptureMouse() { return CaptureMouse(false); }
    bool CaptureMouse(bool withoutEnterAndLeave);
    bool ReleaseMouse();
    bool HasMouseCapture();
    // False for a negative id or one registered already.
    static bool RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName);
    // The cursor resource registered for the id, loaded anew; null when there is none.
    static HCURSOR LoadMouseCursor(GMouseCursorIcon id);
    // Registered cursors above 0, system cursors from 0 down to -14; true when a cursor was loaded
    // and set.
    static bool SetMouseCursor(GMouseCursorIcon id);

    // ---- Drag and drop
    bool AddDragSourceHandler(GDropSourceTypeHandler* handler);
    bool RemoveDragSourceHandler(GDropSourceTypeHandler* handler);
    int DoDragDrop(DWORD* effect);
    bool AddDropTargetHandler(GDropTargetTypeHandler* handler);
    bool RegisterDropTarget();
    bool RevokeDropTarget();

    // ---- Components, placement and flags
    bool AttachGcComponent(GcComponent* component);
    void SetCentered(bool centered);
    // Over the main window, or centred on the work area without one; kept on the work area.
    void PlaceOverMainWindow();
    void SetShortCutsEnabled(bool enabled) { m_menuBar->SetShortCutsEnabled(enabled); }

    // ---- Menu bar and shortcuts
    SkinFormMenuBar& GetMenuBar() const { return *m_menuBar; }
    bool SetMenu(TMainMenu* menu) { return m_menuBar->SetMenu(menu); }
    TMenuItem* GetMenuButtonItems(size_t index) const { return m_menuBar->GetMenuButtonItems(index); }
    const NcButtonRefVector& GetMenuButtons() const { return m_menuBar->GetMenuButtons(); }
    void RegisterShortCuts(GcComponent* component) { m_menuBar->RegisterShortCuts(component); }
    void SetChildMaximized(bool maximized);
    void SetShowChildButtons(bool show);
    bool IsChildMaximized() const { return m_childMaximized; }
    uint8_t GetFormKind() const { return m_formKind; }
    GcPictureFramePanel* GetPictureArea() const { return m_pictureArea; }

    // ---- Non-client buttons
    SkinFormButtons& GetButtons() const { return *m_buttons; }
    NcGcButton* GetCloseButton() const { return m_buttons->GetCloseButton(); }
    // Deletes one of the form's buttons; no reference to it is kept.
    void DeleteButton(NcButton* button);
    uint8_t GetDragMode() const { return m_ncMouse->GetDragMode(); }
    uint8_t GetHitZone() const { return m_ncMouse->GetHitZone(); }

  protected:
    void CreateParams(TCreateParams& params) override;

    // Settings of the derived constructors.
    uint8_t m_formKind = KindOrdinary;
    bool m_hasBorder = false;
    bool m_hasTitleBar = false;
    bool m_hasMenuBar = false;
    bool m_resizable = false;
    bool m_eraseBackground = false;
    bool m_frameless = false;
    bool m_showIconButton = false;
    bool m_showMinimizeButton = false;
    bool m_showMaximizeButton = false;
    bool m_showCloseButton = true;
    bool m_alwaysDrawnActive = false;
    bool m_movableByTitleBar = true;
    bool m_titleDoubleClickMaximizes = false;
    bool m_scrollWithScrollWindow = true;
    GcPictureFramePanel* m_pictureArea = nullptr;
    // The OnShortCut handler the form had before its own dispatch took the place; called last.
    TShortCutEvent m_previousOnShortCut;

  private:
    friend class SkinFormButtons;
    friend class SkinFormMenuBar;
    friend class SkinFormNcMouse;
    friend class SkinFormPainter;
    friend class SkinFormScrollBars;

    void Init();
    void HookWindowProc();
    void SkinWndProc(TMessage& message);
    void PassOn(TMessage& message);
    void OnPaintHandler(TObject* sender);

    // Frame (SkinFormFrame.cpp)
    bool ComputeMargins();
    void FrameChanged();
    void NcCalcSize(TMessage& message);
    void ResizeHandling();
    void RepaintMenuBar() { m_painter->RepaintMenuBar(); }
    bool DrawnActive() const { return m_active || m_alwaysDrawnActive; }
    void PointerLeave();
    void TrackPointer(const GPoint& client);

    static GMap<GMouseCursorIcon, GString>& CursorRegistry();

    // Made first and released first of the form's parts: the bounds setters check for its bars.
    std::unique_ptr<SkinFormScrollBars> m_scrollBars;
    std::unique_ptr<SkinFormButtons> m_buttons;
    std::unique_ptr<SkinFormMenuBar> m_menuBar;
    std::unique_ptr<SkinFormPainter> m_painter;
    std::unique_ptr<SkinFormNcMouse> m_ncMouse;
    GDropSource m_dragSource;
    GDropTarget m_dropTarget;
    bool m_active = false;
    GFormSkin* m_formSkin = nullptr;
    GString m_caption;
    HRGN m_windowRegion = nullptr;
    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    TWndMethod m_previousWndProc;
    bool m_hooked = false;
    uint8_t m_skinWindowState = StateNormal;
    int m_normalLeft = 0;
    int m_normalTop = 0;
    int m_normalRight = 0;
    int m_normalBottom = 0;
    bool m_skinApplied = false;
    bool m_childMaximized = false;
    bool m_showChildButtons = true;
    bool m_mouseCaptured = false;
    bool m_captureWithoutEnterLeave = false;
    bool m_pointerInside = false;
    bool m_capturedPointerInside = false;
    bool m_destroying = false;
};

// The modifier keys and mouse buttons held now.
TShiftState GetShiftState();

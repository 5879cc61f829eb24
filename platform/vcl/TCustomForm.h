// A top-level window built in code (or a child window when it is given a parent): its frame (border style and
// icons, stay on top, alpha blending), where it first shows (Position), closing with OnCloseQuery/OnClose and
// the close actions, and ShowModal, whose loop runs until ModalResult is set with the other forms disabled. A
// form with KeyPreview sees the keys of its controls before they do (through TApplication's message loop).
// Alt with a letter of its menu bar opens that menu before any control's mnemonic is tried. Its own scroll
// bars (HorzScrollBar, VertScrollBar) show with AutoScroll (off at first) for children past its edges.
#pragma once
#include "Forms.h"
#include "TControlCanvas.h"
#include "TScrollingWinControl.h"

class TMainMenu;

class TCustomForm : public TScrollingWinControl
{
  public:
    explicit TCustomForm(TComponent* owner);
    // A form with no stored properties to read (the dummy tells it from the other constructor).
    TCustomForm(TComponent* owner, int dummy);
    ~TCustomForm() override;
    AnsiString ClassName() const override { return "TCustomForm"; }

    TBorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TBorderIcons GetBorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle GetFormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle value);
    TPosition GetPosition() const { return m_position; }
    void SetPosition(TPosition value) { m_position = value; }
    TDefaultMonitor GetDefaultMonitor() const { return m_defaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor value) { m_defaultMonitor = value; }
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState value);
    bool GetAlphaBlend() const { return m_alphaBlend; }
    void SetAlphaBlend(bool value);
    int GetAlphaBlendValue() const { return m_alphaBlendValue; }
    void SetAlphaBlendValue(int value);
    bool GetKeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool value) { m_keyPreview = value; }
    bool GetScaled() const { return m_scaled; }
    void SetScaled(bool value) { m_scaled = value; }
    // The resolution the form was laid out for (the screen's unless set). A Scaled form made for
    // another one scales its contents to the screen's once, when it first shows.
    int GetPixelsPerInch() const;
    void SetPixelsPerInch(int value) { m_pixelsPerInch = value; }
    // The menu bar: the platform menu a TMainMenu holds (null for none).
    HMENU GetMenuHandle() const { return m_menu; }
    void SetMenuHandle(HMENU menu);
    // The bar as a TMainMenu: shown in the window whenever it exists, and handed the menu's
    // commands and owner-drawn items the window gets.
    TMainMenu* GetMenu() const { return m_mainMenu; }
    void SetMenu(TMainMenu* menu);
    // The control with the focus while the form has it, else the one that gets it when the form
    // is activated.
    TWinControl* GetActiveControl();
    void SetActiveControl(TWinControl* control);
    // A control inside the form got the focus: it becomes the active control without being focused
    // again, so that the form gives it the focus back when it is activated next (after a dialog,
    // or when the user comes back from another program).
    void SetFocusedControl(TWinControl* control);
    TCanvas* GetCanvas() { return &m_canvas; }
    // Before the window exists, the client area of the frame it will have.
    TRect GetClientRect() override;

    TModalResult GetModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult value) { m_modalResult = value; }
    // Shows the form, disables the other forms and runs the messages until ModalResult is set
    // (Close sets mrCancel) and OnCloseQuery allows it; the result.
    virtual int ShowModal();
    bool IsModal() const { return m_modal; }
    // OnCloseQuery, then OnClose and its action (caHide unless the handler picks another).
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages already posted to it are handled.
    void Release();
    // Makes the form visible and brings it to the front.
    void Show();
    void BringToFront();

    // Offers a key down to OnShortCut; true when taken.
    virtual bool IsShortCut(TWMKey& message);
    // What KeyPreview gives the form of a key meant for one of its controls: true when the
    // form's handlers took it (cleared the key).
    bool PreviewKey(MSG& msg);

    // Runs OnCreate; the application calls it once the form is built.
    virtual void DoCreate();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;
    TNotifyEvent OnPaint;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC dc) override;
    // Draws on Canvas over the form's colour: OnPaint.
    virtual void Paint();
    void Notification(TComponent* component, TOperation operation) override;
    void WndProc(TMessage& message) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();

  private:
    void Init();
    // In a parent control or window: a child window rather than a top-level one.
    bool Embedded() const;
    void FrameStyles(DWORD& style, DWORD& exStyle) const;
    void RecreateFrame();
    void ShowingChanged();
    void PlaceOnShow();
    void ApplyAlpha();
    void DoClose(TCloseAction& action);
    // OnCloseQuery and OnClose of a modal form whose ModalResult was set; false keeps it open.
    // When the application is quitting the form closes whatever the handlers say.
    bool CloseModal(bool quitting);

    TBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons;
    TFormStyle m_formStyle = fsNormal;
    TPosition m_position = poDesigned;
    TDefaultMonitor m_defaultMonitor = dmActiveForm;
    TWindowState m_windowState = wsNormal;
    bool m_alphaBlend = false;
    int m_alphaBlendValue = 255;
    bool m_keyPreview = false;
    bool m_scaled = true;
    int m_pixelsPerInch = 0; // 0: the screen's
    HMENU m_menu = nullptr;
    TWinControl* m_activeControl = nullptr;
    TMainMenu* m_mainMenu = nullptr;
    TControlCanvas m_canvas;
    TModalResult m_modalResult = mrNone;
    bool m_modal = false;
    bool m_placed = false;
};

// The form a control lies on: the nearest form among its parents (the control itself when it is
// one), or null.
TCustomForm* GetParentForm(TControl* control);

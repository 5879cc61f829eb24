// The main window's panels: the tool-window toggles, the object manager, full-screen view and
// the tool forms embedded in place of the picture area.
#pragma once

class GcForm;
class GPoint;
class TForm;
class TMainForm;
class TObject;
namespace BV
{
class Session;
} // namespace BV

class PanelCommands
{
  public:
    // Works on the form's container tree and its frame.
    explicit PanelCommands(TMainForm& form);
    PanelCommands(const PanelCommands&) = delete;
    PanelCommands& operator=(const PanelCommands&) = delete;

    // Toggle the tool-parameter bar (36) and the brush panel (37) and store the new state in the
    // default session. The effect window's item is not shown and does nothing.
    void ToolParamsMIClick(TObject* sender);
    void BrushTwMIClick(TObject* sender);
    void EffectTwMIClick(TObject* sender);
    // The tabbed browser panel (40): shows it on the effect (or picture) browser's tab, and hides
    // it when it shows that tab already; the panel's toggle keeps its tab. Each stores the state.
    void EffectBrowserTwMIClick(TObject* sender);
    void PicBrowserTwMIClick(TObject* sender);
    void ToggleBrowserWindow();
    // Shows the object manager (38) and stores it as visible.
    void ShowObjectManager();
    // Makes the object manager, hidden, at the end of the right-hand column; it is the panel.
    GcForm* CreateObjectManager();
    // Whether the object manager shows by itself once a picture has objects.
    bool AutoShowObjectManager = true;

    // Full-screen view: a full-screen session kept while it is on the session stack.
    void EnterFullScreen();
    void LeaveFullScreen();
    // The window side of the full-screen session: frameless and maximised while on; nothing when
    // unchanged.
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return m_fullScreen; }

    // Puts a tool form into the centre of the main container in place of the picture area, with
    // the zoom bar disabled, until ReleaseEmbeddedForm; the form stays the caller's. Nothing for
    // none or while another form is embedded.
    void EmbedForm(TForm* form);
    void ReleaseEmbeddedForm();
    GcForm* GetEmbeddedForm() const { return m_embeddedForm; }

    // The picture area's size, for fitting pictures and windows.
    GPoint GetPictureAreaSize() const;
    // Lays the tool-parameter bar out again after its content changed, and repaints it.
    void RelayoutToolParams();

  private:
    // Hides the panel when it is visible on the tab, else shows it; then selects the tab.
    void ShowBrowserTab(unsigned char tab);
    // Stores the flag in the default session; nothing without one.
    static void StoreControlVisible(unsigned char control, bool visible);

    TMainForm& m_form;
    BV::Session* m_fullScreenSession = nullptr;
    bool m_fullScreen = false;
    GcForm* m_embeddedForm = nullptr;
};

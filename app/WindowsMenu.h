// The main window's Windows menu: the list of picture windows, and the items that show and hide
// the tool bars and panels, with their check marks.
#pragma once

class GcComponent;
class TMainForm;
class TObject;

class WindowsMenu
{
  public:
    // Works on the form's menu, its picture area, its bars and its panels.
    explicit WindowsMenu(TMainForm& form);
    WindowsMenu(const WindowsMenu&) = delete;
    WindowsMenu& operator=(const WindowsMenu&) = delete;

    // The picture list and the check marks of the Windows menu, for when it opens: one item per
    // picture window in the picture area's order, the active one checked; each bar and panel
    // item checked while its bar or panel shows.
    void UpdateWindowsMenu();
    // An item of the picture list: makes the window in its tag the active one.
    void PicWinsItemClick(TObject* sender);
    // Show the bar or panel when hidden, else hide it, and keep the choice in the default session.
    void StandardToolBarMIClick(TObject* sender);
    void ZoomToolBarMIClick(TObject* sender);
    void PanelsToolBarOnMIClick(TObject* sender);
    void OneClickTooBarMIClick(TObject* sender);
    void EffectsToolBarMIClick(TObject* sender);
    void ToolsToolBarMIClick(TObject* sender);
    void StatusBarMIClick(TObject* sender);
    // Hidden this way, the object manager no longer shows by itself for the rest of the run.
    void ObjectManagerTwMIClick(TObject* sender);
    // Shows or hides the picture browser window, made on first use.
    void BrowserItemClick(TObject* sender);
    // Shows the picture browser (made on first use) and starts its picture search.
    void SearchImageItemClick(TObject* sender);

    // Shows the control when hidden, else hides it, and stores the state it ends up in under
    // its id in the default session; false for none.
    bool ToggleControl(GcComponent* control, unsigned char controlId);

  private:
    TMainForm& m_form;
};

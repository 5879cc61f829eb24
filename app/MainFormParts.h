// The parts of the main window that its command objects work on: the components of its container
// tree, its menu and dialogs, which the form (TMainForm) makes and lays out, and the picture window
// that is active. The form is made of them; its command objects reach them through the form.
#pragma once
class TImageBrowser;
#include "GHtmlHelp.h"

class Clipboard;
class FXBrowser;
class GcForm;
class GcMainToolBarPanel;
class GcNFC;
class GcPanel;
class GcPictureFramePanel;
class GcStatusBar;
class GcToolBarPanel;
class GcToolWinPanel;
class GcUniBrowser;
class PicBrowser;
class TCustomForm;
class TEffectParameterDlg;
class TForm;
class TMainMenu;
class TMenuItem;
class TObjectManager;
class TOpenDialog;
class TPicFrame;
class TSaveDialog;
class ToolParamsTb;
class Tutor;
namespace BV
{
class Picture;
} // namespace BV

class MainFormParts
{
  public:
    MainFormParts() = default;
    MainFormParts(const MainFormParts&) = delete;
    MainFormParts& operator=(const MainFormParts&) = delete;

    // ---- The container tree
    GcPanel* RootPanel = nullptr;
    GcPictureFramePanel* FramePanel = nullptr;
    GcPanel* TopColumn = nullptr;
    GcPanel* BottomColumn = nullptr;
    GcMainToolBarPanel* MainToolBarPanel = nullptr;
    GcStatusBar* StatusBar = nullptr;
    GcToolBarPanel* LeftPanel = nullptr;
    Tutor* TutorPanel = nullptr;
    GcToolWinPanel* RightPanel = nullptr;
    ToolParamsTb* ToolParamsBar = nullptr;
    GcForm* ObjectManagerPanel = nullptr;
    // The same window as ObjectManagerPanel, with its own operations.
    TObjectManager* ObjectManager = nullptr;
    GcForm* BrushPanel = nullptr;
    TEffectParameterDlg* EffectParamsPanel = nullptr;
    // The news centre at the right end of the tool-bar panel; none until it is made.
    GcNFC* NewsCenter = nullptr;
    // The tabbed browser panel under the picture area (control 40) and the two browsers it holds,
    // the effect browser and the picture browser; none until the layout is restored.
    GcUniBrowser* UniBrowser = nullptr;
    FXBrowser* EffectBrowserForm = nullptr;
    PicBrowser* PicBrowserForm = nullptr;
    // The separate picture browser window, shown and hidden by control 43; none until it is made.
    TForm* PictureBrowserWindow = nullptr;
    // The separate picture browser window; none until the browser makes it.
    TImageBrowser* ImageBrowser = nullptr;

    // ---- The menu, its dialogs and the services the window holds
    // The form resource's menu tree and mask dialogs.
    TMainMenu* MainMenu1 = nullptr;
    TOpenDialog* MaskLoadDlg = nullptr;
    TSaveDialog* MaskSaveDlg = nullptr;
    // The effects menu's items of effect categories, from EffectsMenuFirst up to EffectsMenuEnd,
    // and its plug-in submenu.
    int EffectsMenuFirst = 0;
    int EffectsMenuEnd = 0;
    TMenuItem* PluginMenuItem = nullptr;
    Clipboard* ClipboardService = nullptr;
    GHtmlHelp Help;

    // ---- The active picture window
    // The active picture window; none while no picture window is open.
    TPicFrame* GetActiveFrame() const { return m_activeFrame; }
    // The picture of the active picture window; none when there is none.
    BV::Picture* GetActivePicture() const { return m_activePicture; }
    // Called when a picture window is activated (null when the last one closed). The window must
    // call it with null before its picture goes.
    void SetActivePicture(BV::Picture* picture, TPicFrame* frame = nullptr)
    {
        m_activePicture = picture;
        m_activeFrame = frame;
    }

    // The tool-parameter bar.
    ToolParamsTb* GetToolParamsTb() const { return ToolParamsBar; }
    void SetToolParamsTb(ToolParamsTb* bar) { ToolParamsBar = bar; }

  private:
    TPicFrame* m_activeFrame = nullptr;
    BV::Picture* m_activePicture = nullptr;
};

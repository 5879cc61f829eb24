// The program's main window: a skinned form holding the menu bar, the six tool bars, the tool
// option bar, the side panels, the picture area with the picture windows, the browser and the
// status bar. The constructor builds all of it in code; RestoreToolBarLayout finishes it once every
// main form exists. Its parts live in files of their own:
//   TMainForm.cpp          construction, container tree, window procedure, session state
//   TMainFormMenu.cpp      the menu tree and its texts
//   BuildEffectsMenu.cpp   the effects menu
//   TMainFormToolBars.cpp  the tool bars, their buttons and the current tool's button
//   TMainFormFiles.cpp     opening files into picture windows
//   TMainFormNews.cpp      the news centre at the right of the tool-bar panel
#pragma once
#include "GHtmlHelp.h"
#include "GTimer.h"
#include "HandOverReceiver.h"
#include "MainSkinForm.h"
#include "NFCListener.h"

#include <bitset>
#include <memory>

class Clipboard;
class CtColorChooser;
class GcButton;
class GcButtonGroup;
class GcComboBox;
class GcForm;
class GcIconPopupButton;
class GcMainToolBarPanel;
class GcNFC;
class GcPanel;
class GcPictureFramePanel;
class GcStatusBar;
class GcToolBar;
class GcToolBarPanel;
class GcToolPopupButton;
class GcToolWinPanel;
class GcTrackBar;
class GFileName;
class Gradients;
class TEffectParameterDlg;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPicFrame;
class TSaveDialog;
class ToolParamsTb;
class Tutor;
namespace BV
{
class Picture;
}

class TMainForm : public MainSkinForm, public HandOverTarget
{
  public:
    // Builds the whole window, invisible; RestoreToolBarLayout completes it.
    explicit TMainForm(TComponent* owner);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    ~TMainForm() override;
    AnsiString ClassName() const override { return "TMainForm"; }

    // The number for the next untitled picture; every call counts it up by one.
    int NextUntitledNumber();

    // ---- Construction and layout (TMainForm.cpp)

    // Finishes the window once every main form exists: the panels made late, the layout switched
    // on and the default session started. False when the session does not start.
    bool RestoreToolBarLayout();
    // True once RestoreToolBarLayout has run; the refresh does nothing before.
    bool IsLayoutReady() const { return LayoutReady; }
    // The gradients of the user's "gradients" folder, made at construction.
    Gradients* GetGradients() const { return m_gradients.get(); }
    // Whether picture windows open maximised ([Frames] "Maximize"); set by RestoreToolBarLayout.
    bool GetMaximizeFrames() const { return m_maximizeFrames; }

    GcPanel* RootPanel = nullptr;
    GcPictureFramePanel* FramePanel = nullptr;
    GHtmlHelp Help;
    int EffectsMenuFirst = 0;
    int EffectsMenuEnd = 0;
    TMenuItem* PluginMenuItem = nullptr;
    GcPanel* TopColumn = nullptr;
    GcPanel* BottomColumn = nullptr;
    GcMainToolBarPanel* MainToolBarPanel = nullptr;
    GcStatusBar* StatusBar = nullptr;
    GcToolBarPanel* LeftPanel = nullptr;
    Tutor* TutorPanel = nullptr;
    GcToolWinPanel* RightPanel = nullptr;
    Clipboard* ClipboardService = nullptr;
    ToolParamsTb* ToolParamsBar = nullptr;
    GcForm* ObjectManagerPanel = nullptr;
    GcForm* BrushPanel = nullptr;
    TEffectParameterDlg* EffectParamsPanel = nullptr;
    GTimer CloseTimer;
    bool AutoShowObjectManager = true;
    bool LayoutReady = false;

    // The form resource's menu tree and mask dialogs.
    TMainMenu* MainMenu1 = nullptr;
    TOpenDialog* MaskLoadDlg = nullptr;
    TSaveDialog* MaskSaveDlg = nullptr;

    // ---- Menu (TMainFormMenu.cpp)

    // Makes MainMenu1 with every item of the menu tree, named, with its shortcut and state, and the
    // mask dialogs.
    void CreateMainMenu();
    // The menu tree alone: the menu and its items owned by owner, where they are found by name;
    // the items' commands go to this form. CreateMainMenu makes it with the form as owner.
    TMainMenu* CreateMenuTree(TComponent& owner);
    // Gives the items and the mask dialogs their texts from the string table.
    void SetMenuTexts();
    // The texts of the menu tree's items owned by owner alone.
    void SetMenuTexts(TComponent& owner);
    // The task-assistant items get their page numbers as tags.
    void SetTutorMenuTags();
    // The services submenu stays hidden; the weblog item shows in this build.
    void SetServiceMenuItems();
    // Enables the scanning items when scanning is available.
    void EnableScanMenuItems(bool available);
    // Asks on a thread of its own whether scanning is available, so that the start does not wait;
    // EnableScanMenuItems gets the answer on this thread when it arrives. The question is ask, or
    // the process's one answer (twain::HasLocalScanDevice) without one, asked after delayMs.
    void StartScanQuery(bool (*ask)() = nullptr, int delayMs = 0);
    // SANE loads every backend it knows when asked: the start-up asks once the window is up.
    static constexpr int kScanQueryDelayMs = 1500;
    // The menu item of the component name; none when there is none.
    TMenuItem* FindMenuItem(const AnsiString& name) const;

    // ---- Effects menu (BuildEffectsMenu.cpp)

    void EffectMIClicked(TObject* sender);
    void RepeatEffectClick(TObject* sender);

    // ---- Tool bars (TMainFormToolBars.cpp)

    // Makes the six bars without buttons.
    void CreateToolBars();
    // Makes the buttons of every bar, the tool button group and the tools' shortcuts.
    void CreateToolButtons();
    // Shows the tool's button pressed; any other id releases every tool button.
    void SetToolButtonDown(unsigned char tool);
    // Deletes the six bars with their buttons (the bars have no owner); the destructor's to call.
    void DestroyToolBars();
    // The zoom factor of a track-bar position: 0.1 at the minimum, 1 in the middle, 10 at the
    // maximum.
    static double TrackBarZoomFactor(int position, int minimum, int maximum);
    // The zoom factor of a zoom text in percent ("150%" gives 1.5); false, factor untouched, when
    // the text does not start with a positive number.
    static bool ZoomTextFactor(const GString& text, double& factor);

    GcToolBar* ToolsToolBar = nullptr;
    GcToolBar* StandardToolBar = nullptr;
    GcToolBar* ZoomToolBar = nullptr;
    GcToolBar* PanelsToolBar = nullptr;
    GcToolBar* OneClickToolBar = nullptr;
    GcToolBar* EffectsToolBar = nullptr;

    GcButton* ZoomOutButton = nullptr;
    GcTrackBar* ZoomTrackBar = nullptr;
    GcButton* ZoomInButton = nullptr;
    GcComboBox* ZoomComboBox = nullptr;
    GcButton* Zoom100Button = nullptr;
    GcButton* ZoomFitButton = nullptr;
    GcIconPopupButton* NewButton = nullptr;
    GcIconPopupButton* OpenButton = nullptr;
    GcIconPopupButton* SaveButton = nullptr;
    GcIconPopupButton* PrintButton = nullptr;
    GcIconPopupButton* UndoButton = nullptr;
    GcIconPopupButton* RedoButton = nullptr;
    GcButton* UniBrowserButton = nullptr;
    GcButton* TaskAssistantButton = nullptr;
    GcButton* LayerWinButton = nullptr;
    GcIconPopupButton* OneClickButton = nullptr;
    GcIconPopupButton* FxButton = nullptr;
    GcIconPopupButton* ProjectsButton = nullptr;
    GcIconPopupButton* ServicesButton = nullptr;
    GcButton* MoverButton = nullptr;
    GcButton* ZoomToolButton = nullptr;
    GcToolPopupButton* SelectionButton = nullptr;
    GcButton* MagicWandButton = nullptr;
    GcButton* CropButton = nullptr;
    GcButton* HorizonButton = nullptr;
    GcButton* TextButton = nullptr;
    GcButton* RedEyesButton = nullptr;
    GcToolPopupButton* SmoothButton = nullptr;
    GcToolPopupButton* LightenButton = nullptr;
    GcButton* CloneButton = nullptr;
    GcButton* FloodFillButton = nullptr;
    GcButton* GradientButton = nullptr;
    GcToolPopupButton* PaintButton = nullptr;
    GcButton* PipetteButton = nullptr;
    CtColorChooser* ColorChooser = nullptr;
    GcButtonGroup* ToolButtonGroup = nullptr;

  private:
    void CreateStandardButtons();
    void CreateZoomControls();
    void CreatePanelsButtons();
    void CreateOneClickButton();
    void CreateEffectsButtons();
    void CreateToolsButtons();
    void ZoomTrackBarChanged(GcTrackBar* trackBar, bool dragging);
    void ZoomComboBoxChanged(GcComboBox* comboBox);
    void ZoomActiveFrame(double factor);
    void FillUndoPopup(GcIconPopupButton* button);
    void FillRedoPopup(GcIconPopupButton* button);
    void FillStepsPopup(GcIconPopupButton* button, bool redo);
    // Undoes (redoes) up to count steps of the active picture, stopping at the first that fails.
    void UndoSteps(int count, bool redo);
    void PaintColorChanged(CtColorChooser* chooser);

  public:
    // ---- Picture windows (TMainFormFiles.cpp)

    // The window of the file, compared exactly; none when it is not open.
    TPicFrame* FindFrameByFileName(const GFileName& fileName) const;
    // Opens the file into a picture window (or brings its open window to the front); none with
    // the error shown when it cannot be loaded.
    TPicFrame* OpenFile(const GFileName& fileName);
    // A picture window for a picture in memory, which the window takes over; none when refused
    // (the picture is then deleted).
    TPicFrame* OpenPictureWindow(BV::Picture* picture);
    // Names the picture "Screenshot<n>", marks it modified and opens a window for it.
    void OpenUntitledPicture(BV::Picture* picture, bool bringToFront);

    // The active picture window; none while no picture window is open.
    TPicFrame* GetActiveFrame() const { return m_activeFrame; }
    // The picture of the active picture window; none when there is none.
    BV::Picture* GetActivePicture() const { return m_activePicture; }
    // Called when a picture window is activated (null when the last one closed). The window must
    // call it with null before its picture goes.
    void SetActivePicture(BV::Picture* picture, TPicFrame* frame = nullptr);
    // The caption buttons of a maximized picture window: restore all windows, close the active one.
    void RestoreChild() override;
    void CloseChild() override;

    // ---- News centre (TMainFormNews.cpp)

    // Creates the news centre at the right end of the tool-bar panel; always 0.
    int CreateNewsFeedCenter();
    GcNFC* NewsCenter = nullptr;
    NFCListener NewsListener{Help, this};

    // ---- Requests of other instances and dropped files (TMainForm.cpp)

    HandOverReceiver& GetHandOverReceiver() { return m_handOver; }
    bool IsHandOverBlocked() override;
    void HandleHandOverRequest(const HandOverRequest& request) override;

    // ---- Commands built so far

    void HelpAbout1Execute(TObject* sender);
    void HistogramItemClick(TObject* sender);
    void FileOpen1Execute(TObject* sender);
    void FileExit1Execute(TObject* sender);

    // ---- Called by the picture windows' input; filled in by edit (TMainFormEdit.cpp), view
    // (TMainFormView.cpp), reactions (TMainFormReactions.cpp) and toolbars (TMainFormToolBars.cpp)

    void CutItemClick(TObject* sender);
    void EditCopy1Execute(TObject* sender);
    void EditPaste1Execute(TObject* sender);
    void PastePicItemClick(TObject* sender);
    void PastePicObjItemClick(TObject* sender);
    void ViewAllItemClick(TObject* sender);
    void Zoom100ButtonClick(TObject* sender);
    void ZoomInItemClick(TObject* sender);
    void ZoomOutItemClick(TObject* sender);
    // Places dropped data (format key 1 a layer block, -3 a bitmap) as a new object centred on the
    // picture point; true when it was placed.
    bool DropLayerOnWindow(TPicFrame* frame, int kind, const void* data, size_t length, const GPoint& point);
    void SelectMoverTool();

    // ---- Session state

    // Re-reads from the Core's session service whether each tool-bar button and tool bar is
    // enabled (commands 0 to 40, 121, 122, 129, 130) and each tool bar and window visible
    // (controls 30 to 43, 128); does nothing until the layout is ready.
    void RefreshSessionState(TPicFrame* frame, bool flag);
    // The states read by the last refresh; everything enabled and visible before the first.
    bool IsCommandButtonEnabled(unsigned char command) const { return m_commandEnabled.test(command); }
    bool IsControlShown(unsigned char control) const { return m_controlVisible.test(control); }
    int GetSessionRefreshCount() const { return m_refreshCount; }

    // ---- Window state

    // Nothing when unchanged.
    void SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    bool IsFullScreen() const { return m_fullScreen; }

    // ---- Tools

    // Presses the tool-bar button of the tool.
    void SelectToolButton(unsigned char tool);
    unsigned char GetSelectedToolButton() const { return m_selectedTool; }
    // The tool-parameter bar.
    ToolParamsTb* GetToolParamsTb() const { return ToolParamsBar; }
    void SetToolParamsTb(ToolParamsTb* bar) { ToolParamsBar = bar; }

    // The window procedure put in place at construction: requests of other instances, the
    // queue's drain message and dropped files; everything else goes on to the procedure it
    // replaced (the skinned form's).
    void SubClassWndProc(TMessage& message);

  private:
    void OnCloseTimer(GTimer* timer);
    void BuildContainerTree();
    void RegisterCursors();
    void LoadGradients(int selected);
    // Has the waiting requests of other instances handed on once the window handles messages.
    void ResumeHandOver();
    // Opens every file of a drop, then lets the drop go.
    void OpenDroppedFiles(WPARAM drop);
    // Shows and hides the members by their control ids as the last refresh read them.
    void ApplyControlVisibility();

    // Starts at 1.
    int m_untitledCounter = 1;
    TPicFrame* m_activeFrame = nullptr;
    BV::Picture* m_activePicture = nullptr;
    std::bitset<256> m_commandEnabled;
    std::bitset<256> m_controlVisible;
    int m_refreshCount = 0;
    bool m_fullScreen = false;
    unsigned char m_selectedTool = 0;
    bool m_maximizeFrames = true;
    std::unique_ptr<Gradients> m_gradients;
    // The window procedure before SubClassWndProc, and the window while it lives. The skinned
    // form's hook keeps calling through this link while the form is taken down, after this part
    // of it is gone.
    struct WndProcLink
    {
        TMainForm* form = nullptr;
        TWndMethod saved;
    };
    std::shared_ptr<WndProcLink> m_wndProcLink;
    HandOverReceiver m_handOver{*this};
};

// The program's main window; null until the shell has made it and again after it is gone.
extern TMainForm* MainForm;

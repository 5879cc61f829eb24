// The program's main window: a skinned form holding the menu bar, the six tool bars, the tool
// option bar, the side panels, the picture area with the picture windows, the browser and the
// status bar. The constructor builds all of it in code; RestoreToolBarLayout finishes it once every
// main form exists. Its parts live in files of their own:
//   TMainForm.cpp          construction, container tree, window procedure
//   TMainFormStates.cpp    command states of the menus, tool bars and panels
//   TMainFormPanels.cpp    tool-window toggles, full screen, embedded forms, window hooks
//   TMainFormMenu.cpp      the menu tree and its texts
//   BuildEffectsMenu.cpp   the effects menu
//   EffectCommands.cpp     the effect commands, the quick preview, the plug-in items (an
//                          object of its own, owned by the window)
//   TMainFormToolBars.cpp  the tool bars, their buttons and the current tool's button
//   TMainFormWindows.cpp   the Windows menu: the picture list, the bars' and panels' toggles
//   TMainFormFiles.cpp     new pictures, opening and saving files, the recent files
//   TMainFormReactions.cpp reactions to picture changes, window activation, closing and drops
//   TMainFormNews.cpp      the news centre at the right of the tool-bar panel
//   TMainFormView.cpp      the view commands, the zoom display, window fitting and tiling
//   TMainFormEdit.cpp      the Edit and Selection menus' commands, undo and redo captions
//   TMainFormPicture.cpp   the Picture and Object menus' commands, the desktop wallpaper
#pragma once
#include "Effect.h"
#include "GHtmlHelp.h"
#include "GTimer.h"
#include "HandOverReceiver.h"
#include "MainSkinForm.h"
#include "NFCListener.h"
#include "ToolModeId.h"

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

class Clipboard;
class CtColorChooser;
class EffectCommands;
class GcButton;
class GcButtonGroup;
class GcComponent;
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
class GRect;
class GPoint;
class Gradients;
class PictureAction;
class TEffectParameterDlg;
class TObjectManager;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TCustomForm;
class TPicFrame;
class TSaveDialog;
class TTimer;
class ToolParamsTb;
class Tutor;
namespace BV
{
class Layer;
class Picture;
class Session;
} // namespace BV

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
    // The same window as ObjectManagerPanel, with its own operations.
    TObjectManager* ObjectManager = nullptr;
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

    // ---- Effect commands (EffectCommands.cpp)

    // The effect commands, made with the window; the effects menu, the tool bars and the effect
    // parameter panel are bound to them.
    EffectCommands& GetEffectCommands() const { return *m_effectCommands; }

  private:
    std::unique_ptr<EffectCommands> m_effectCommands;

  public:
    // ---- Tool bars (TMainFormToolBars.cpp)

    // Makes the six bars without buttons.
    void CreateToolBars();
    // Makes the buttons of every bar, the tool button group and the tools' shortcuts.
    void CreateToolButtons();
    // Shows the tool's button pressed; any other id releases every tool button.
    void SetToolButtonDown(unsigned char tool);
    // Deletes the six bars with their buttons (the bars have no owner); the destructor's to call.
    void DestroyToolBars();
    // Makes the mover (tool 1) the current tool, as its button does.
    void SelectMoverTool();
    // The tool chosen in the selection tools' popup button; 0 before the buttons exist.
    ToolModeId GetSelectedSelectionTool() const;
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
    void OnZoomTrackChange(GcTrackBar* trackBar, bool dragging);
    void OnZoomComboChange(GcComboBox* comboBox);
    void ZoomActiveFrame(double factor);
    // Steps count times through the active picture's history, stopping at the first step that
    // takes nothing; the window's caption and scroll ranges follow when a step was taken.
    void TakeSteps(int count, bool redo);

  public:
    // The undo (redo) button's list, just before it opens: the names of the active picture's 10
    // newest undoable (redoable) actions, newest first. Without a picture the list stays as it was.
    void FillUndoHistory(GcIconPopupButton* button);
    void FillRedoHistory(GcIconPopupButton* button);
    // A chosen history entry (0 = the newest): undoes (redoes) entry + 1 steps, fewer when the
    // history runs out first.
    void UndoSteps(int entry);
    void RedoSteps(int entry);
    // The save-a-copy button: the active picture saved as its copy, without a question.
    void SaveCopyButtonClick();
    // The tools bar's colour chooser: its colour becomes the paint colour.
    void OnPaintColorChosen(CtColorChooser* chooser);

    // ---- Windows menu (TMainFormWindows.cpp)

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
    // Shows or hides the picture browser window; nothing while there is none.
    void BrowserItemClick(TObject* sender);

    // The separate picture browser window; none until the browser makes it.
    TCustomForm* ImageBrowser = nullptr;

  private:
    // Shows the control when hidden, else hides it, and stores the state it ends up in under
    // its id in the default session; false for none.
    bool ToggleControl(GcComponent* control, unsigned char controlId);

  public:
    // ---- View and zoom (TMainFormView.cpp)

    // The next zoom of the zoom-in and zoom-out commands: 0.1, 0.25, 0.5, 1, 2, 3 and on in whole
    // steps; zooming out stays at 0.1.
    static double ZoomInStep(double zoom);
    static double ZoomOutStep(double zoom);
    // The menu commands; each works on the active picture window and does nothing without one.
    void ZoomInItemClick(TObject* sender);
    void ZoomOutItemClick(TObject* sender);
    void Zoom100ButtonClick(TObject* sender);
    void ViewAllItemClick(TObject* sender);
    void FullScreenItemClick(TObject* sender);
    void AdaptWindowSizeMIClick(TObject* sender);
    void HQRenderingMIClick(TObject* sender);
    void ZoomToSelectionClick(TObject* sender);
    void ZoomToObjectClick(TObject* sender);
    void CascadeFramesMIClick(TObject* sender);
    void TileFramesMatrixMIClick(TObject* sender);
    void TileFramesHorzMIClick(TObject* sender);
    void TileFramesVertMIClick(TObject* sender);
    // The automatic fixes of the active picture's current layer, one undo step each.
    void AutoContrastMIClick(TObject* sender);
    void OnAutoColorMIClick(TObject* sender);
    // The active window shows the selection's bounds, or the current layer's.
    void ZoomToSelection();
    void ZoomToObject();
    // Zooms the window so that the picture rectangle fills four fifths of it, centred; nothing for
    // an empty rectangle.
    void ZoomToRect(TPicFrame* frame, const GRect& rect);
    // The zoom listener of every picture window: the zoom bar's list box and slider show its zoom.
    void OnZoomChanged(TPicFrame* frame);
    // A new window is fitted to the picture area when [Misc] AutoSize is on, else sized to its picture.
    void FitNewPictureWindow(TPicFrame* frame);
    // Zooms the picture to the picture area from its top-left corner; unless forced, a picture that
    // fits at 100 % is shown so in a window just large enough.
    void FitPictureToWindow(TPicFrame* frame, bool forced);
    // A restored window takes the size of its zoomed picture, as far as the picture area allows.
    void FitWindowToPicture(TPicFrame* frame);
    // Keypad plus and minus zoom the active window; Esc and F9 leave full-screen view.
    bool FormShortCut(uint16_t shortCut);
    // At least 800 x 600 (640 x 480 while a template is edited), at most the whole virtual screen.
    GcSizeConstraints GetMinimumSize() override;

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

    // New picture: "Unnamed<n>" (the number is used up even when the dialog is cancelled) of the
    // size, resolution and paper colour chosen in the new-picture dialog.
    void FileNew1Execute(TObject* sender);
    // Closes the active picture window; the window asks about its changes itself.
    void FileClose1Execute(TObject* sender);
    // Saves the active picture under its name, asking whether to overwrite or create a copy; a
    // layout picture is not saved by name: its window closes instead.
    void FileSaveItemClick(TObject* sender);
    void FileSaveAsItemClick(TObject* sender);
    // Save for web: the JPEG wizard, then a copy written under a name the user chooses.
    void JPEGWizardItemClick(TObject* sender);
    // Asks every picture window to close, in the panel's order; false as soon as one refuses.
    bool QueryClose() override;

    // Puts the path at the top of the recent files, or with remove takes it out; the submenu follows.
    void AddRecentFile(const GFileName& path, bool remove);
    // Rebuilds the recent-files submenu from the user settings; hidden when the list is empty.
    void UpdateRecentMenu();
    // The list's new length clamped to what the preferences offer; the slots beyond a lowered length
    // are deleted. The result is the length from now on.
    int updateRecentFiles(int newCount, int oldCount);
    // Opens the file of the recent-files item.
    void RecentFileClick(TObject* sender);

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

    // ---- Reactions to picture changes (TMainFormReactions.cpp)

    // An action done, undone or redone on the picture: its windows repaint what it touched, the
    // undo buttons, menus and captions follow, and the object manager shows once there are objects.
    void OnPictureAction(BV::Picture* picture, PictureAction* action);
    // The picture's current layer changed: the active window redraws its overlays.
    void OnCurrentLayerChanged(BV::Picture* picture);
    // The window became active (the picture area's listener, and the window itself): its picture
    // becomes the active one and the command states follow.
    void OnFrameActivated(TPicFrame* frame);
    // The title names the active picture window's caption after the program's name, so that the
    // name of a maximised picture, whose own title bar is hidden, stays in view.
    void UpdateTitle();
    // The window lost the activation: its picture's modal sessions end, down to the default one,
    // unless a task-assistant page is open on it.
    void EndPictureSessions(TPicFrame* frame);
    // Whether the window may close: a running effect may be applied or dropped, a modified picture
    // saved; false when the user cancels or the save fails.
    bool QueryClosePictureWindow(TPicFrame* frame);
    // True, with the error shown, while the active picture is in a mode that must end before more
    // pictures are opened.
    bool IsPictureInMode();
    // The active picture's top modal session is the task assistant's.
    bool IsTaskPageActive() const;
    // Activates every window of the picture in the order they were added; the last stays active.
    void ShowPictureWindow(BV::Picture* picture);
    // The owner window of the first open template-editor picture that has one; none otherwise.
    HWND FindTemplateEditorCaller() const;
    // Kinds 1 and 2; false for none.
    static bool IsLayoutPicture(const BV::Picture* picture);
    // A layout picture, or the active picture was handed over by the sibling program.
    bool IsLayoutOrSiblingPicture(const BV::Picture* picture) const;
    // Shows or hides the layer and repaints the active window.
    void SetLayerVisible(BV::Layer* layer, bool visible);
    // Data kinds of the drops.
    static constexpr int kDropLayerBlock = 1;
    static constexpr int kDropDib = -3;
    // A dropped layer block or bitmap of `length` bytes becomes a new object on top of the window's
    // picture, centred on the point (picture coordinates) and kept inside the picture. A layer block
    // dropped onto the active window is its own layer coming back and is ignored. True when placed.
    bool DropLayerOnWindow(TPicFrame* frame, int kind, const void* data, size_t length, const GPoint& point);
    // The same for the window of the picture, the object centred in the picture; nothing when no
    // window shows it.
    void DropLayerOnPicture(BV::Picture* picture, int kind, const void* data, size_t length);

    // ---- News centre (TMainFormNews.cpp)

    // Creates the news centre at the right end of the tool-bar panel; always 0.
    int CreateNewsFeedCenter();
    GcNFC* NewsCenter = nullptr;
    NFCListener NewsListener{Help, this};

    // ---- Free rotation and object shadow (TMainFormObjects.cpp)

    // Asks for the angle and turns the active picture by it; an angle of 0 does nothing.
    void PicRotateItemClick(TObject* sender);
    // Runs the shadow dialog for the active window's current object, which the dialog applies.
    void ObjShadowItemClick(TObject* sender);

    // ---- Edit, selection and undo commands (TMainFormEdit.cpp)

    // Each works on the active picture window's picture; without one they do nothing, except the
    // paste commands, which make a new picture of the clipboard's size.
    void UndoItemClick(TObject* sender);
    void RedoItemClick(TObject* sender);
    void CutItemClick(TObject* sender);
    void EditCopy1Execute(TObject* sender);
    // Pastes as an object: where it was copied from in the same picture, else centred on the mouse
    // over the picture, else centred in the window; then the mover tool.
    void EditPaste1Execute(TObject* sender);
    // Pastes into a new picture of one layer.
    void PastePicItemClick(TObject* sender);
    // Pastes as an object into a new picture.
    void PastePicObjItemClick(TObject* sender);
    void SelectAllMIClick(TObject* sender);
    void DelMaskMIClick(TObject* sender);
    void InvertMaskMIClick(TObject* sender);
    void MaskOfObjItemClick(TObject* sender);
    // Grow, reduce and vignette ask for the pixels; nothing without a selection.
    void MaskMaxItemClick(TObject* sender);
    void MaskMinItemClick(TObject* sender);
    void MaskVignetteItemClick(TObject* sender);
    void MaskLoadItemClick(TObject* sender);
    void MaskSaveItemClick(TObject* sender);
    // "Undo" ("Redo"), followed by ": " and the name of the action it would take when there is one.
    static GString GetUndoCaption(const BV::Picture* picture);
    static GString GetRedoCaption(const BV::Picture* picture);
    // The command followed by ": " and the action's name, lower-cased unless keepCase.
    static GString FormatUndoCaption(const GString& command, const GString& actionName, bool keepCase);
    // The undo and redo buttons' states and hints for the active picture.
    void UpdateUndoRedoButtons();
    // The Edit menu's undo and redo items' states and captions for the active picture.
    void UpdateUndoRedoMenuItems();
    // "Unnamed" followed by the number of open picture windows plus one.
    GString ClipboardPictureName() const;
    // Whether the window point lies on the picture within the window.
    static bool PointOverPicture(const TPicFrame& frame, const GPoint& window);

  private:
    // A white picture of the clipboard's size in a new window; none when it cannot be shown.
    TPicFrame* OpenClipboardPicture();
    // Runs the pixel dialog with the captions (title 0 keeps "Vignette"); false on Cancel.
    bool AskSelectionPixels(int groupCaption, int title, int maximum, int& pixels);

  public:
    // ---- Requests of other instances and dropped files (TMainForm.cpp)

    HandOverReceiver& GetHandOverReceiver() { return m_handOver; }
    bool IsHandOverBlocked() override;
    void HandleHandOverRequest(const HandOverRequest& request) override;

    // ---- Commands built so far

    void HelpAbout1Execute(TObject* sender);
    // Opens the help on its start page.
    void Hilfethemen1Click(TObject* sender);
    void HistogramItemClick(TObject* sender);
    void FileOpen1Execute(TObject* sender);
    void FileExit1Execute(TObject* sender);

    // ---- Picture and Object menus (TMainFormPicture.cpp)

    void Pic90LeftItemClick(TObject* sender);
    void Pic90RightItemClick(TObject* sender);
    void Pic180ItemClick(TObject* sender);
    void PicFlipHorzItemClick(TObject* sender);
    void PicFlipVertItemClick(TObject* sender);
    void CropToMaskItemClick(TObject* sender);
    void PicResizeItemClick(TObject* sender);
    void PageSizeItemClick(TObject* sender);
    // The three wallpaper items; the sender tells centred, tiled or stretched.
    void PicWallpaperCenterClick(TObject* sender);
    void PicInfoItemClick(TObject* sender);
    void MaskToObjItemClick(TObject* sender);
    void PicToObjItemClick(TObject* sender);
    void DuplObjItemClick(TObject* sender);
    void DelObjItemClick(TObject* sender);
    void ObjUpItemClick(TObject* sender);
    void ObjDownItemClick(TObject* sender);
    void ObjOneUpItemClick(TObject* sender);
    void ObjOneDownItemClick(TObject* sender);
    void MergeObjItemClick(TObject* sender);
    void MergeAllObjItemClick(TObject* sender);
    void Obj90LeftItemClick(TObject* sender);
    void Obj90RightItemClick(TObject* sender);
    void Obj180RotItemClick(TObject* sender);
    void ObjFlipHorzItemClick(TObject* sender);
    void ObjFlipVertItemClick(TObject* sender);
    // The mover tool with its skew or its rotation; nothing without a current object.
    void ObjSkewItemClick(TObject* sender);
    void ObjRotFreeItemClick(TObject* sender);
    void ObjVignetteItemClick(TObject* sender);
    // Crops the active picture to its selection's bounds; false without a selection.
    bool CropToSelection();
    // Crops the active picture to the rectangle (picture coordinates), under a wait cursor.
    bool CropPictureToRect(const GRect& rect);
    // The BMP file the wallpaper commands write: in the program's Windows folder, named after the
    // product and "Background".
    static GFileName GetWallpaperFileName();

  private:
    // The active window's caption and scroll ranges after the picture's size changed.
    void RefreshPictureSize();
    // The current object's layer index; -1 without an active picture or current object.
    int CurrentObjectIndex() const;
    void MoveCurrentLayer(unsigned char how);
    void SelectDeformKind(unsigned char kind);
    // Runs the object command on the current object; the mover tool follows its success.
    void TurnCurrentObject(bool (*command)(BV::Picture&, int));

  public:
    // ---- Command states (TMainFormStates.cpp)

    // Re-reads from the session service which commands and controls the sessions allow and applies
    // the answers to the menus, the tool bars, their buttons and the panels. frame: the picture
    // window the refresh is for, none for no window; closing: that window is about to close. Does
    // nothing until the layout is ready.
    void UpdateCommandStates(TPicFrame* frame, bool closing);
    // Runs the ten top-level menus' handlers, File to Help.
    void UpdateMenuStates();
    // The top-level menus' OnClick: each enables its items by their commands as it opens.
    void FileMIClick(TObject* sender);
    void EditMIClick(TObject* sender);
    void PictureMIClick(TObject* sender);
    void LayerMIClick(TObject* sender);
    void SelectionMIClick(TObject* sender);
    void EffectsMIClick(TObject* sender);
    void ViewMIClick(TObject* sender);
    void WindowsMIClick(TObject* sender);
    void TasksMIClick(TObject* sender);
    void HelpMIClick(TObject* sender);
    // Whether the item's command is built (UnbuiltCommands); a submenu is when any of its items is.
    static bool IsMenuItemBuilt(const TMenuItem* item);
    // The states read by the last refresh; everything enabled and visible before the first.
    bool IsCommandButtonEnabled(unsigned char command) const { return m_commandEnabled.test(command); }
    bool IsControlShown(unsigned char control) const { return m_controlVisible.test(control); }
    int GetSessionRefreshCount() const { return m_refreshCount; }

    // The separate picture browser window, shown and hidden by control 43; none until it is made.
    TForm* PictureBrowserWindow = nullptr;

  private:
    // Whether the sessions allow the command; true without a session service.
    static bool IsCommandAllowed(int command);
    // The item that holds the menu's items: the menu itself, or its popup once the menu bar took
    // them over.
    TMenuItem* SubItems(TMenuItem* menu) const;
    // Enables each named menu item by its command.
    void EnableMenuItems(std::initializer_list<std::pair<const char*, int>> items);
    // Checks every item below item, at any depth, that has no items of its own and carries the
    // effect's id in its tag, and unchecks the others.
    static void CheckEffectMenuItems(TMenuItem* item, EffectId effect);
    // Enables the tool bars and buttons by their commands as the last refresh read them.
    void ApplyCommandStates();
    // Shows and hides the members by their control ids as the last refresh read them.
    void ApplyControlVisibility();

    std::bitset<256> m_commandEnabled;
    std::bitset<256> m_controlVisible;
    int m_refreshCount = 0;

  public:
    // ---- Panels, window sessions and embedded forms (TMainFormPanels.cpp)

    // Toggle the tool-parameter bar (36) and the brush panel (37) and store the new state in the
    // default session. The effect window's item is not shown and does nothing.
    void ToolParamsMIClick(TObject* sender);
    void BrushTwMIClick(TObject* sender);
    void EffectTwMIClick(TObject* sender);
    // Shows the object manager (38) and stores it as visible.
    void ShowObjectManager();
    // Makes the object manager, hidden, at the end of the right-hand column; it is the panel.
    GcForm* CreateObjectManager();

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
    // The view's keys (FormShortCut) first; then Ctrl+Tab and Ctrl+Shift+Tab step through the
    // picture windows, handled even with none open; then the skinned form's own.
    bool HandleShortCut(uint16_t shortCut) override;
    // The main container fills the skinned client area.
    void AlignControls(TControl* control, TRect& rect) override;

  private:
    // The main window's 500 ms timer: closes the main window once.
    void OnCloseTimer(GTimer* timer);
    // Stores the flag in the default session; nothing without one.
    static void StoreControlVisible(unsigned char control, bool visible);

    BV::Session* m_fullScreenSession = nullptr;
    bool m_fullScreen = false;
    GcForm* m_embeddedForm = nullptr;

  public:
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
    void BuildContainerTree();
    void RegisterCursors();
    void LoadGradients(int selected);
    // Has the waiting requests of other instances handed on once the window handles messages.
    void ResumeHandOver();
    // Requests that wait for the active picture's mode to end: the user is told once why their
    // files do not open yet.
    void TellWhyHandOverWaits();
    // Opens every file of a drop, then lets the drop go. While the active picture is in a mode the
    // drop is refused with a message: a new window would take the activation and end the mode,
    // and the user's unfinished work with it.
    void OpenDroppedFiles(WPARAM drop);

    // Starts at 1.
    int m_untitledCounter = 1;
    TPicFrame* m_activeFrame = nullptr;
    BV::Picture* m_activePicture = nullptr;
    unsigned char m_selectedTool = 0;
    bool m_maximizeFrames = true;
    // While the main window closes: first every picture window's questions are asked and nothing
    // is closed, then the windows close without asking again.
    enum class CloseStep
    {
        None,
        Asking,
        Answered
    };
    CloseStep m_closeStep = CloseStep::None;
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
    // The user was told that the waiting requests wait for a mode; cleared once none waits.
    bool m_handOverWaitTold = false;
};

// The program's main window; null until the shell has made it and again after it is gone.
extern TMainForm* MainForm;

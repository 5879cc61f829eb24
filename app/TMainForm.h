// The program's main window: a skinned form holding the menu bar, the six tool bars, the tool
// option bar, the side panels, the picture area with the picture windows, the browser and the
// status bar. The constructor builds all of it in code; RestoreToolBarLayout finishes it once every
// main form exists. The form keeps the layout and the wiring; the commands live in objects of
// their own, which the form owns and binds its menu items to (the tool bars bind their buttons):
//   TMainForm.cpp          construction, container tree, window procedure, the Help menu
//   TMainFormMenu.cpp      the menu tree, its texts and the items' bindings
//   BuildEffectsMenu.cpp   the effects menu
//   TMainFormNews.cpp      the news centre at the right of the tool-bar panel
//   TMainFormPrefs.cpp     the preferences command and applying changed preferences
//   EffectCommands         the effect commands, the quick preview of a parameter change, the
//                          filter plug-in items
//   FileCommands           new pictures, opening and saving files, the recent files, the files
//                          other instances hand over and dropped files
//   ViewCommands           the view commands, the zoom display, window fitting and tiling
//   WindowsMenu            the Windows menu: the picture list, the bars' and panels' toggles
//   ToolBarCommands        the tool bars, their buttons and the current tool's button
//   PanelCommands          tool-window toggles, full screen, embedded forms
//   EditCommands           the Edit and Selection menus' commands, undo and redo
//   PictureMenuCommands    the Picture and Object menus' commands, the desktop wallpaper
//   CommandStates          command states of the menus, tool bars and panels
//   PictureReactions       reactions to picture changes, window activation, closing and drops
//   ImportCommands         the screen capture and scanning
//   TutorCommands          the task assistant: its menu session, its pages and their commands
#pragma once
#include "Effect.h"
#include "GTimer.h"
#include "MainFormParts.h"
#include "MainFormServices.h"
#include "MainSkinForm.h"
#include "NFCListener.h"
#include "ToolModeId.h"

#include <cstddef>
#include <memory>
#include <vector>

class CommandStates;
class EditCommands;
class EffectCommands;
class FileCommands;
class GIniFile;
class ImportCommands;
class Gradients;
class PanelCommands;
class PictureMenuCommands;
class PictureReactions;
class TComponent;
class TMainMenu;
class TMenuItem;
class TTimer;
class ToolBarCommands;
class TutorCommands;
class ViewCommands;
class WindowsMenu;
class ZoomToolModeDlg;

class TMainForm : public MainSkinForm, public MainFormParts
{
  public:
    // Builds the whole window, invisible, with the services it and its windows use;
    // RestoreToolBarLayout completes it.
    TMainForm(TComponent* owner, const MainFormServices& services);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    ~TMainForm() override;
    AnsiString ClassName() const override { return "TMainForm"; }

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
    // Lays the tool-option bar out again and repaints it (a panel's controls changed size).
    void RelayoutToolParamsTb();
    // Shows the drawing colour in the colour field (through the monitor's gamma curves).
    void ShowDrawingColor();
    // Shows the "Brush" side panel when hidden, hides it when shown: the paint panels' brush
    // button runs the Windows menu's toggle.
    void ToggleBrushForm();
    ZoomToolModeDlg* GetZoomPanel() const { return m_zoomPanel.get(); }

    GTimer CloseTimer;
    bool LayoutReady = false;

    // The services handed in at construction, for the window and its command objects.
    const MainFormServices& GetServices() const { return m_services; }

    // ---- The command objects, made with the window and gone with it

    FileCommands& Files() const { return *m_files; }
    ViewCommands& View() const { return *m_view; }
    WindowsMenu& Windows() const { return *m_windows; }
    ToolBarCommands& ToolBars() const { return *m_toolBars; }
    PanelCommands& Panels() const { return *m_panels; }
    EditCommands& Edit() const { return *m_edit; }
    PictureMenuCommands& PictureMenu() const { return *m_pictureMenu; }
    CommandStates& States() const { return *m_states; }
    PictureReactions& Reactions() const { return *m_reactions; }
    EffectCommands& Effects() const { return *m_effects; }
    ImportCommands& Imports() const { return *m_imports; }
    TutorCommands& TaskAssistant() const { return *m_tutorCommands; }

    // ---- Menu (TMainFormMenu.cpp)

    // Makes MainMenu1 with every item of the menu tree, named, with its shortcut and state, and the
    // mask dialogs.
    void CreateMainMenu();
    // The menu tree alone: the menu and its items owned by owner, where they are found by name;
    // the items' commands go to this form and its command objects. CreateMainMenu makes it with
    // the form as owner.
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

    // ---- Tools

    // The tool chosen in the selection tools' popup button of the tool bars, for the effects that
    // run under it; 0 before the buttons exist.
    ToolModeId GetSelectedSelectionTool() const;

    // ---- The Help menu (TMainForm.cpp)

    void HelpAbout1Execute(TObject* sender);
    // Opens the help on its start page.
    void Hilfethemen1Click(TObject* sender);

    // ---- The skinned form's hooks (TMainForm.cpp)

    // Asks every picture window to close, the most recently used first; false as soon as one
    // refuses.
    bool QueryClose() override;
    // The window closes: the news centre shows what is pending, then every setting of the window
    // and the program-wide ones go to the user settings file.
    void FormClose(TObject* sender, TCloseAction& action);
    // Writes those settings as they stand now.
    void WriteSettings(GIniFile& ini) const;
    // The code of the message that tells the template editor the program closes (no data).
    static constexpr unsigned kTemplateEditorProgramClosing = 3;
    // Tells the editor of the first open template editor picture that the program closes.
    void NotifyTemplateEditor();
    // The caption buttons of a maximized picture window: restore all windows, close the active one.
    void RestoreChild() override;
    void CloseChild() override;
    // The view's keys (FormShortCut) first; then Ctrl+Tab and Ctrl+Shift+Tab step through the
    // picture windows, handled even with none open; then the skinned form's own.
    bool HandleShortCut(uint16_t shortCut) override;
    // The main container fills the skinned client area.
    void AlignControls(TControl* control, TRect& rect) override;
    // At least 800 x 600 (640 x 480 while a template is edited), at most the whole virtual screen.
    GcSizeConstraints GetMinimumSize() override;
    // The window procedure put in place at construction: requests of other instances, the
    // queue's drain message, dropped files, the capture hot key, the scanner's images and (while a
    // scan runs) its events; key messages sent to the window itself are dropped (keys come through
    // the short-cut handling); everything else goes on to the procedure it replaced (the skinned
    // form's).
    void SubClassWndProc(TMessage& message);

    // ---- Preferences (TMainFormPrefs.cpp)

    void PrefsItemClick(TObject* sender);
    // File > Batch processing: the batch converter dialog, modally.
    void BatchItemClick(TObject* sender);
    // The items of the Effects menu, wherever the menu bar keeps them.
    TMenuItem* GetEffectsMenuItems() const;
    // Shows the preferences dialog, on its slideshow page with slideshow; after OK applies what
    // changed: the recent-files length, the undo limits, the monitor gamma, the news centre.
    void ShowPreferences(bool slideshow);
    // Every open picture takes the program's undo settings.
    void ApplyUndoSettingsToPictures();
    // The paint colour, through the gamma curves, in the tool bar's colour chooser.
    void UpdatePaintColorButton();
    // The pictures of all picture windows in the picture area's order; the caller owns the vector.
    std::vector<BV::Picture*>* GetOpenPictures() const;

    // ---- News centre (TMainFormNews.cpp)

    // Creates the news centre at the right end of the tool-bar panel from "Install.cfg"; always 0.
    int CreateNewsFeedCenter();
    // The same from these installation settings; without them the centre gets empty texts.
    int CreateNewsFeedCenter(const GIniFile* install);
    NFCListener NewsListener{Help, this};

  private:
    void BuildContainerTree();
    void RegisterCursors();
    void LoadGradients(int selected);
    // The main window's 500 ms timer: closes the main window once.
    void OnCloseTimer(GTimer* timer);

    MainFormServices m_services;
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
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<ViewCommands> m_view;
    std::unique_ptr<WindowsMenu> m_windows;
    std::unique_ptr<ToolBarCommands> m_toolBars;
    std::unique_ptr<PanelCommands> m_panels;
    std::unique_ptr<EditCommands> m_edit;
    std::unique_ptr<PictureMenuCommands> m_pictureMenu;
    std::unique_ptr<CommandStates> m_states;
    std::unique_ptr<PictureReactions> m_reactions;
    std::unique_ptr<EffectCommands> m_effects;
    std::unique_ptr<ImportCommands> m_imports;
    std::unique_ptr<TutorCommands> m_tutorCommands;
    // The zoom tool's panel, shown by the tool-option bar for tool 3: the tool sits below the
    // panels and cannot make it.
    std::unique_ptr<ZoomToolModeDlg> m_zoomPanel;
};

// The program's main window; null until the shell has made it and again after it is gone.
extern TMainForm* MainForm;

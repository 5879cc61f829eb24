/*
 * Connects the picture model, the editing core, the tools and the browser to the running program
 * by storing functions in their global host structures and static hooks. The functions capture
 * nothing: each call looks up MainForm, Console, g_config or a service afresh, so they can be set
 * before the main window is made, and calls that need the window do nothing or give a neutral
 * answer without it. InstallHosts sets the groups in one go and RemoveHosts empties them. The one
 * state kept here is s_progress, shared by the three progress hooks.
 */
#include "InstallHosts.h"

#include "BrowserHost.h"
#include "Brush.h"
#include "BrushOutlineOvOb.h"
#include "CloneToolMode.h"
#include "CommandStates.h"
#include "Core.h"
#include "CoreHost.h"
#include "CorePictureHost.h"
#include "DefaultSession.h"
#include "EffectCommands.h"
#include "FileCommands.h"
#include "FillToolHosts.h"
#include "FxClone.h"
#include "GFileName.h"
#include "GIniFile.h"
#include "GcStatusBar.h"
#include "GuiHost.h"
#include "HorizonToolHosts.h"
#include "ImportHosts.h"
#include "JpegWizardPreviewBox.h"
#include "MainFormSettings.h"
#include "ObjectToolHosts.h"
#include "PaintToolModeDlg.h"
#include "PanelCommands.h"
#include "PickToolHosts.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PictureReactions.h"
#include "ProgramFolders.h"
#include "SelectionToolHosts.h"
#include "ServiceLinks.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "SkinColors.h"
#include "SmartEraseHost.h"
#include "TBrushDialog.h"
#include "TConsole.h"
#include "TLayoutPrint.h"
#include "TMainForm.h"
#include "TNotFixedDialog.h"
#include "TPicFrame.h"
#include "TProgressDialog.h"
#include "TSlideshowWindow.h"
#include "TStringList.h"
#include "TWarpForm.h"
#include "TextToolHosts.h"
#include "ToolBarCommands.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolParamsDlg.h"
#include "ToolParamsTb.h"
#include "ViewCommands.h"
#include "ZoomToolMode.h"
#include "ZoomToolModeDlg.h"
#include "shell/fileoperationui.h"

#include <memory>

namespace
{

// The progress window of the long picture operation that runs; one at a time.
std::unique_ptr<TProgressDialog> s_progress;

// Null without a main window, and also while the window has no bar yet, so callers test the result
// only.
ToolParamsTb* ToolParams()
{
    return MainForm ? MainForm->GetToolParamsTb() : nullptr;
}

void InstallPictureHost()
{
    // The core's own answers go in first, then the program's answers are added below.
    InstallCorePictureHost();
    g_pictureHost.paintColor = [] { return g_config.paintColor; };
    g_pictureHost.askYesNoCancel = [](const GString& question)
    {
        // The model knows its own answer codes only, so the message box's are translated. Anything
        // but Yes or No, such as a box closed without a choice, counts as Cancel.
        switch (ShowMessageBox(question, MsgButtonsYesNoCancel, MsgIconWarning, false, GString()))
        {
        case MsgAnswerYes:
            return int(PictureHost::AnswerYes);
        case MsgAnswerNo:
            return int(PictureHost::AnswerNo);
        default:
            return int(PictureHost::AnswerCancel);
        }
    };
    g_pictureHost.showError = [](const GString& text)
    { ShowMessageBox(text, MsgButtonsOk, MsgIconError, false, GString()); };
    // No number without a main window (batch use).
    g_pictureHost.nextUntitledNumber = [] { return MainForm ? MainForm->Files().NextUntitledNumber() : 0; };
    g_pictureHost.mainWindow = []() -> HWND
    { return MainForm && MainForm->HandleAllocated() ? MainForm->GetHandle() : nullptr; };
    g_pictureHost.progressBegin = [](const GString& status, int maximum)
    {
        // A second begin without an end replaces the dialog: the new one is constructed first,
        // then the assignment destroys the old one.
        s_progress = std::make_unique<TProgressDialog>(nullptr, false);
        s_progress->SetStatusText(status);
        s_progress->SetMax(maximum);
        s_progress->Show();
    };
    g_pictureHost.progressStep = [](int amount)
    {
        // Steps that come before a begin or after an end are dropped.
        if (s_progress)
            s_progress->StepBy(amount);
    };
    g_pictureHost.progressEnd = []
    {
        // Closing and then resetting leaves s_progress null, so a repeated end does nothing and
        // the next begin starts with a fresh dialog.
        if (s_progress)
            s_progress->Close();
        s_progress.reset();
    };
}

// The tools' side: the active picture window and the status bar. The brush library's copies come
// from the program's services, which own the library.
void InstallToolModeHost()
{
    g_toolModeHost.activeView = []() -> ToolView* { return MainForm ? MainForm->GetActiveFrame() : nullptr; };
    g_toolModeHost.statusText = [](const GString& text)
    {
        // The status bar is a part made by the form, so it is tested apart from the form itself;
        // without it the text is dropped.
        if (MainForm && MainForm->StatusBar)
            MainForm->StatusBar->SetCaption(text);
    };
}

void InstallCoreHost()
{
    g_coreHost.activePicture = []() -> BV::Picture*
    { return MainForm ? MainForm->GetActivePicture() : nullptr; };
    g_coreHost.toolSelected = [](ToolModeId tool)
    {
        if (!MainForm)
            return;
        // The tool button follows the id that was passed, while the parameter bar gets the mode
        // object that the tool service holds as current. The service must therefore have switched
        // already when this hook is called, or the bar would show the former tool's parameters.
        MainForm->ToolBars().SelectToolButton(tool);
        if (ToolParamsTb* bar = ToolParams())
        {
            const ToolModeSrv* tools = MainForm->GetServices().tools;
            // Without a tool service the bar is given null, that is, no tool mode.
            bar->SetToolMode(tools ? tools->GetCurrentMode(false) : nullptr);
        }
    };
    g_coreHost.showWholePicture = []()
    {
        if (MainForm)
            MainForm->View().ViewAllItemClick(nullptr);
    };
    // The editor is docked into the main window's "Brush" panel when the panel is made.
    g_coreHost.createBrushDialog = []() -> std::unique_ptr<BrushDialog>
    {
        if (!MainForm)
            return nullptr;
        // The caller owns the editor through the returned pointer. It works on the brush library
        // of the program's services, which therefore has to outlive it.
        auto editor = std::make_unique<TBrushDialog>(nullptr, MainForm->GetServices().brushes);
        // Hidden at first, so that it does not appear as a window of its own before it is docked.
        editor->Hide();
        return editor;
    };
    // The active window shows the new brush's outline.
    g_coreHost.refreshBrushDialog = []
    {
        // The condition covers both cases at once: no main window and no active picture window.
        if (TPicFrame* frame = MainForm ? MainForm->GetActiveFrame() : nullptr)
        {
            frame->InvalidateAll();
            frame->DrawOverlays();
        }
    };
    g_coreHost.showOkCancel =
        [](ModalSession* session, const GString& confirmCaption, const GString& cancelCaption)
    {
        // The session is passed along with the captions, and again to HideOkCancel, so the bar can
        // tell whose buttons are meant.
        if (ToolParamsTb* bar = ToolParams())
            bar->ShowOkCancel(session, confirmCaption, cancelCaption);
    };
    g_coreHost.hideOkCancel = [](ModalSession* session)
    {
        if (ToolParamsTb* bar = ToolParams())
            bar->HideOkCancel(session);
    };
    g_coreHost.refreshSessionState = []
    {
        // The active window may be null here, when no picture is open; the states are updated in
        // that case too.
        if (MainForm)
            MainForm->States().UpdateCommandStates(MainForm->GetActiveFrame(), false);
    };
    g_coreHost.getWindowState = []() -> unsigned char
    { return MainForm ? MainForm->GetSkinWindowState() : 0; };
    g_coreHost.setWindowState = [](unsigned char state)
    {
        if (MainForm)
            MainForm->SetSkinWindowState(state);
    };
    g_coreHost.setFullScreen = [](bool fullScreen)
    {
        if (MainForm)
            MainForm->Panels().SetFullScreen(fullScreen);
    };
    g_coreHost.consoleLine = [](const GString& text)
    {
        if (Console)
            Console->AddLine(text);
    };
    g_coreHost.keepPaintLayerAtEffectSwitch = [] { return g_config.keepPaintLayerAtEffectSwitch; };
    // Each call makes a new form that belongs to the caller. The outside colour is read from the
    // skin at that moment, so a form made earlier keeps the colour it was given.
    g_coreHost.createWarpForm = []() -> std::unique_ptr<WarpForm>
    { return std::make_unique<TWarpForm>(nullptr, 0, 0, g_skinColors[kPicFrameOutsideColor]); };
    g_coreHost.dockWarpForm = [](WarpForm* form, bool dock)
    {
        if (!MainForm)
            return;
        // Releasing does not look at the form passed in: whatever the panels hold embedded is let
        // go.
        if (!dock)
            MainForm->Panels().ReleaseEmbeddedForm();
        else if (auto* window = dynamic_cast<TForm*>(form))
            MainForm->Panels().EmbedForm(window);
    };
    g_coreHost.askApplyEffect = [](const GString& effectName, bool painted, bool offerKeepPaintLayer)
    {
        TNotFixedDialog dialog(MainForm, effectName, painted, offerKeepPaintLayer);
        // The dialog is modal, so the core waits here for the answer. Any result other than the
        // two named ones keeps the effect session, so closing the dialog neither applies nor
        // discards the effect.
        switch (dialog.RunModal())
        {
        case TNotFixedDialog::ResultApply:
            return int(CoreHost::ApplyEffect);
        case TNotFixedDialog::ResultDoNotApply:
            return int(CoreHost::DoNotApplyEffect);
        default:
            return int(CoreHost::KeepEffectSession);
        }
    };
}

// Overlay objects without a window of their own draw in the active picture window; the brush
// outline draws the current tool's tip.
void InstallOverlayHosts()
{
    // Asked at each use and not stored as a window, so overlays follow the user from one picture
    // window to the next.
    OverlayObject::SetActiveViewHook([]() -> OverlayView*
                                     { return MainForm ? MainForm->GetActiveFrame() : nullptr; });
    BrushOutlineOvOb::SetToolTipHook(
        []
        {
            // Each step passes null on to the next: no window, no service, no current tool, or a
            // tool whose brush is not a Brush all end in the empty Tip. Since the tip is read at
            // every call, a changed brush size needs no new hook.
            const ToolModeSrv* tools = MainForm ? MainForm->GetServices().tools : nullptr;
            const ToolMode* tool = tools ? tools->GetCurrentMode(false) : nullptr;
            // The tools hold the program's brushes through the picture's brush interface.
            const Brush* brush = tool ? dynamic_cast<const Brush*>(tool->GetToolBrush()) : nullptr;
            return brush ? BrushOutlineOvOb::Tip{brush->GetTipSize(), brush->GetWorkTip()}
                         : BrushOutlineOvOb::Tip{};
        });
}

// The zoom tool's panel buttons: the main window's view commands on the active picture window.
void InstallZoomToolCommands()
{
    // The commands are collected in a local object and handed over together at the end; filling
    // the object alone has no effect on the tool.
    ZoomToolMode::Commands commands;
    commands.zoom100 = []
    {
        if (MainForm)
            MainForm->View().Zoom100ButtonClick(MainForm);
    };
    commands.zoomWholePic = []
    {
        if (MainForm)
            MainForm->View().ViewAllItemClick(MainForm);
    };
    commands.zoomToSelection = []
    {
        if (MainForm)
            MainForm->View().ZoomToSelection();
    };
    commands.zoomToObject = []
    {
        if (MainForm)
            MainForm->View().ZoomToObject();
    };
    ZoomToolMode::SetCommands(commands);
}

// The browser's lists of open pictures read the main window's picture windows; its file
// commands open pictures in them; the thumbnail browsers start effects, activate pictures and take
// drops through the main window; the slideshow window is the program's.
void InstallBrowserHost()
{
    g_browserHost.applyBrowserEffect = [](int item)
    {
        if (MainForm)
            MainForm->Effects().StartEffectFromBrowserItem(item);
    };
    g_browserHost.activateFramesOfPicture = [](BV::Picture* picture)
    {
        if (MainForm)
            MainForm->Reactions().ShowPictureWindow(picture);
    };
    // The && makes the answer false without a main window, and the drop is not tried then.
    g_browserHost.dropObjectOnPicture = [](BV::Picture* picture, int format, const void* data, size_t length)
    { return MainForm && MainForm->Reactions().DropLayerOnPicture(picture, format, data, length); };
    g_browserHost.showSlideshow = [](TComponent* owner, const std::vector<GString>& paths)
    {
        // The window lives on the stack for the length of this call. Its files and options are set
        // before ShowModal, which returns only when the show is closed.
        TSlideshowWindow window(owner);
        for (const GString& path : paths)
            window.Files->Add(AnsiString(path.GetData()));
        window.DisplayFlags = g_config.slideshowDisplay;
        // The setting is multiplied by 1000 for the window: 5 becomes 5000.
        window.Interval = g_config.slideshowInterval * 1000;
        window.Loop = g_config.slideshowLoop;
        window.ShowModal();
    };
    g_browserHost.openPictures = []
    {
        std::vector<BV::Picture*> pictures;
        if (MainForm)
        {
            // GetOpenPictures hands over a list that has to be deleted, which the unique_ptr does.
            // Only the list goes: the pictures stay with their owners, and the caller gets a copy
            // of the pointers, valid only as long as those pictures are open.
            std::unique_ptr<std::vector<BV::Picture*>> open(MainForm->GetOpenPictures());
            pictures = *open;
        }
        return pictures;
    };
    g_browserHost.openPictureWindow = [](BV::Picture* picture)
    {
        // As the picture is handed over with the call, it is deleted when there is no window to
        // take it.
        if (MainForm)
            MainForm->Files().OpenPictureWindow(picture);
        else
            delete picture;
    };
    g_browserHost.nextUntitledNumber = [] { return MainForm ? MainForm->Files().NextUntitledNumber() : 0; };
    g_browserHost.getMergeDialogSize = [] { return GPoint(g_config.mergeDlgWidth, g_config.mergeDlgHeight); };
    g_browserHost.setMergeDialogSize = [](const GPoint& size)
    {
        // The size goes into the settings, where getMergeDialogSize finds it the next time.
        g_config.mergeDlgWidth = size.x;
        g_config.mergeDlgHeight = size.y;
    };
    // The browser names a link by its key; the default address for that key is looked up here and
    // passed along with it.
    g_browserHost.openWebLink = [](const char* key) { OpenWebLink(key, DefaultServiceAddress(key)); };
    // The shell's file operations ask their questions and show their progress in windows.
    win32::InstallFileOperationUi();
    g_browserHost.openFile = [](const GString& path)
    {
        if (MainForm)
            MainForm->Files().OpenFile(GFileName(path));
    };
    g_browserHost.bringMainToFront = []
    {
        if (MainForm)
            MainForm->BringToFront();
    };
    g_browserHost.showPreferences = [](bool slideshowPage)
    {
        if (MainForm)
            MainForm->ShowPreferences(slideshowPage);
    };
    g_browserHost.browserVisibilityChanged = [](bool visible)
    {
        // The picture browser's control id, as the sessions know it.
        constexpr unsigned char kPictureBrowser = 43;
        // Both a missing session service and a default session of another type end in null, and
        // the change of visibility is then not recorded.
        const BV::SessionSrv* sessions = Core::GetSessionSrv();
        if (auto* session =
                sessions ? dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()) : nullptr)
            session->SetControlVisible(kPictureBrowser, visible);
    };
    // The browser's Print: the selected files in a layout window of their own, without the open
    // pictures.
    g_browserHost.hasPrinter = [] { return TLayoutPrint::HasPrinter(); };
    g_browserHost.printPictures = [](TComponent* owner, const std::vector<GString>& paths)
    {
        TLayoutPrint window(owner);
        // Set before the files are added, so that the list holds only the chosen paths when the
        // window opens.
        window.SetAddOpenPictures(false);
        window.AddFilesToList(paths);
        window.RunModal();
    };
}

} // namespace

// None of these three functions needs the main window or a service, which is why this part can
// also be installed alone.
void InstallGuiHost()
{
    g_guiHost.skinsFolder = [] { return GetSkinsFolder(); };
    g_guiHost.productTitle = [] { return GetProductTitle(true); };
    g_guiHost.openUserSettings = []() -> GIniFile* { return OpenUserIni(); };
}

// A hook added here or in one of the groups that reaches the main window or a service belongs in
// RemoveHosts as well, or it stays set after the others are emptied.
void InstallHosts()
{
    InstallGuiHost();
    InstallPictureHost();
    InstallCoreHost();
    InstallOverlayHosts();
    InstallZoomToolCommands();
    InstallToolModeHost();
    InstallPickToolHosts();
    InstallObjectToolHosts();
    InstallSelectionToolHosts();
    InstallFillToolHosts();
    InstallHorizonToolHosts();
    InstallTextToolHosts();
    InstallSmartEraseHost();
    InstallImportHost();
    InstallBrowserHost();
    // A tool panel whose controls change size asks for the bar to be laid out again.
    ToolParamsDlg::SetRelayoutHandler(
        []
        {
            if (MainForm)
                MainForm->RelayoutToolParamsTb();
        });
    // The zoom panel's buttons run the main window's zoom commands on the active picture window.
    ZoomToolModeDlg::SetDefaultCommands({[]
                                         {
                                             if (MainForm)
                                                 MainForm->View().Zoom100ButtonClick(nullptr);
                                         },
                                         []
                                         {
                                             if (MainForm)
                                                 MainForm->View().ViewAllItemClick(nullptr);
                                         },
                                         []
                                         {
                                             if (MainForm)
                                                 MainForm->View().ZoomToSelection();
                                         },
                                         []
                                         {
                                             if (MainForm)
                                                 MainForm->View().ZoomToObject();
                                         }});
    PaintToolModeDlg::SetBrushFormToggle(
        []
        {
            if (MainForm)
                MainForm->ToggleBrushForm();
        });
    // The clone brush hands its source to the clone effect it paints with.
    CloneToolMode::SetSourceWriter(
        [](Effect* effect, BV::Layer* source, const GPoint& offset)
        {
            // Only the clone effect has a source to set. For another effect, or null, the cast
            // gives null and the false answer tells the brush that nothing was written.
            auto* clone = dynamic_cast<FxClone*>(effect);
            if (!clone)
                return false;
            clone->SourceLayer = source;
            clone->OffsetX = offset.x;
            clone->OffsetY = offset.y;
            return true;
        });
    JpegWizardPreviewBox::Install();
}

void RemoveHosts()
{
    // A progress window still open goes now; as a static object it would otherwise live until the
    // program's exit, after the main window.
    s_progress.reset();
    // Assigning a fresh structure brings back the defaults of all its members, so hooks added to
    // it later are covered too.
    g_pictureHost = PictureHost{};
    g_coreHost = CoreHost{};
    // Only the two hooks set by InstallToolModeHost are cleared; any other member of this
    // structure is left as it is.
    g_toolModeHost.activeView = nullptr;
    g_toolModeHost.statusText = nullptr;
    ToolParamsDlg::SetRelayoutHandler(nullptr);
    ZoomToolModeDlg::SetDefaultCommands({});
    PaintToolModeDlg::SetBrushFormToggle(nullptr);
    CloneToolMode::SetSourceWriter(nullptr);
    // The counterpart of JpegWizardPreviewBox::Install, which set the maker through the same base
    // class.
    JpegWizardPreview::SetMaker(nullptr);
    OverlayObject::SetActiveViewHook(nullptr);
    BrushOutlineOvOb::SetToolTipHook(nullptr);
    ZoomToolMode::SetCommands(ZoomToolMode::Commands());
    RemoveImportHost();
    RemovePickToolHosts();
    RemoveObjectToolHosts();
    RemoveSelectionToolHosts();
    RemoveFillToolHosts();
    RemoveHorizonToolHosts();
    RemoveTextToolHosts();
    RemoveSmartEraseHost();
    g_browserHost = BrowserHost{};
}

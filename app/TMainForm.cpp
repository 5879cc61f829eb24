#include "TMainForm.h"

#include "BuildEffectsMenu.h"
#include "CommandStates.h"
#include "EditCommands.h"
#include "EffectCommands.h"
#include "FileCommands.h"
#include "GcNFC.h"
#include "ImportCommands.h"
#include "PanelCommands.h"
#include "PictureMenuCommands.h"
#include "PictureReactions.h"
#include "ProgramGradients.h"
#include "ToolBarCommands.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"

#include "BorderLayout.h"
#include "BrushDialog.h"
#include "Clipboard.h"
#include "ColorVCL.h"
#include "Core.h"
#include "CtColorChooser.h"
#include "DefaultSession.h"
#include "FXBrowser.h"
#include "FlowLayout.h"
#include "GIniFile.h"
#include "GcForm.h"
#include "GcMainToolBarPanel.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "GcToolBarPanel.h"
#include "GcToolWinPanel.h"
#include "GcUniBrowser.h"
#include "Gradients.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "PicBrowser.h"
#include "Picture.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "ShortCut.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "StartupTool.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "TMyColorDialog.h"
#include "TPicFrame.h"
#include "TPreviewBoxEx3.h"
#include "TTimer.h"
#include "TemplateEditorPicture.h"
#include "ToolParamsTb.h"
#include "ToolService.h"
#include "Tutor.h"
#include "TutorCommands.h"
#include "ZoomToolModeDlg.h"
#include "profile.h"

#include <memory>
#include <unistd.h>
#include <vector>

TMainForm* MainForm = nullptr;

namespace
{

// Regions of the root panel's border layout.
enum : uint8_t
{
    kWest = 0,
    kNorth = 1,
    kEast = 2,
    kSouth = 3,
    kCentre = 4
};

// The zoom tool, whose panel the main window makes.
constexpr ToolModeId kZoomToolId = 3;

struct CursorResource
{
    GMouseCursorIcon id;
    const char* name;
};

// In the order of registration: by id, the push hand last.
constexpr CursorResource kCursors[] = {
    {1, "CUR_MAGNIFY"},
    {3, "CUR_SKEWHORZ"},
    {4, "CUR_SKEWVERT"},
    {5, "CUR_COLORPICKER"},
    {6, "CUR_TEXT"},
    {7, "CUR_GRADIENTFILL"},
    {8, "CUR_CROP"},
    {9, "CUR_FILL"},
    {10, "CUR_HORIZON"},
    {11, "CUR_WHITEBALANCE"},
    {12, "CUR_ROTATE_N"},
    {13, "CUR_ROTATE_NE"},
    {14, "CUR_ROTATE_E"},
    {15, "CUR_ROTATE_SE"},
    {16, "CUR_ROTATE_S"},
    {17, "CUR_ROTATE_SW"},
    {18, "CUR_ROTATE_W"},
    {19, "CUR_ROTATE_NW"},
    {20, "CUR_ALTERNATE_CURSOR"},
    {21, "CUR_ALTERNATE_CURSOR_REFPOINT"},
    {23, "CUR_LC_DRAW"},
    {24, "CUR_LC_GROW"},
    {25, "CUR_LC_SHRINK"},
    {26, "CUR_LC_ROTATE_RIGHT"},
    {27, "CUR_LC_ROTATE_LEFT"},
    {28, "CUR_LC_DENT"},
    {29, "CUR_LC_BUMP"},
    {30, "CUR_LC_WAVE"},
    {31, "CUR_LC_EXPLODE"},
    {32, "CUR_LC_REMOVE"},
    {22, "CUR_PUSHHAND"},
};

// The picture area's activation listener: the main window's reaction to the newly active window.
class FrameActivation : public GcPictureFramePanel::CbPicFrame
{
  public:
    explicit FrameActivation(TMainForm* form) : m_form(form) {}
    void Invoke(SkinForm* frame) override
    {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame); picFrame && picFrame->GetPicture())
            m_form->Reactions().OnFrameActivated(picFrame);
    }
    bool IsEqual(const GcPictureFramePanel::CbPicFrame& other) const override
    {
        auto* o = dynamic_cast<const FrameActivation*>(&other);
        return o && o->m_form == m_form;
    }

  private:
    TMainForm* m_form;
};

} // namespace

TMainForm::TMainForm(TComponent* owner, const MainFormServices& services)
    : MainSkinForm(owner),
      CloseTimer(new GFunctor1_void<TMainForm, GTimer*>(this, &TMainForm::OnCloseTimer), 500),
      m_services(services)
{
    // The command objects only keep what they are given until the window calls on them.
    m_files = std::make_unique<FileCommands>(*this);
    m_view = std::make_unique<ViewCommands>(*this);
    m_windows = std::make_unique<WindowsMenu>(*this);
    m_toolBars = std::make_unique<ToolBarCommands>(*this);
    m_panels = std::make_unique<PanelCommands>(*this);
    m_edit = std::make_unique<EditCommands>(*this);
    m_pictureMenu = std::make_unique<PictureMenuCommands>(*this);
    m_states = std::make_unique<CommandStates>(*this);
    m_reactions = std::make_unique<PictureReactions>(*this);
    m_effects = std::make_unique<EffectCommands>(*this);
    m_imports = std::make_unique<ImportCommands>(*this);
    m_tutorCommands = std::make_unique<TutorCommands>(*this);

    BuildContainerTree();
    SetCaption(Application ? GString(Application->GetTitle().c_str()) : GString());
    SetText(GetCaption().GetData());
    CreateMainMenu();
    SetMenuTexts();

    FramePanel = new GcPictureFramePanel(RootPanel, this);
    FramePanel->SetLayoutPosition(kCentre);
    FramePanel->SetActivationListener(new FrameActivation(this));
    RootPanel->Add(FramePanel);
    Help.SetHelpFile("hn.chm");
    RegisterCursors();

    // The settings are read before the gradients so that the remembered one can be selected.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    MainFormSettings& settings = g_config;
    if (ini)
        settings.Read(*ini);
    LoadGradients(settings.gradient);
    m_files->UpdateRecentMenu();

    DragAcceptFiles(GetHandle(), TRUE);
    m_wndProcLink = std::make_shared<WndProcLink>(WndProcLink{this, GetWindowProc()});
    SetWindowProc(
        [link = m_wndProcLink](TMessage& message)
        {
            if (link->form)
                link->form->SubClassWndProc(message);
            else if (link->saved)
                link->saved(message);
        });
    ClipboardService = new Clipboard();
    // File names of the command line were made absolute by the sender, so this changes nothing
    // they name; a folder that cannot be entered leaves the current one.
    if (const GFileName programFolder = GetProgramFolder(); !programFolder.IsEmpty())
    {
        [[maybe_unused]] const int entered = chdir(programFolder.GetData());
    }
    BuildColorSwatchPalette();

    BuildEffectsMenu(*this, FindMenuItem("EffectsMI"));
    m_effects->BuildFilterPluginMenu();

    ToolBarCommands& bars = *m_toolBars;
    bars.CreateToolBars();
    if (SkinSrv* skins = SkinSrv::GetInstance())
        SetFormSkin(skins->GetMainSkin());
    if (!settings.bounds.IsEmpty())
        SetBounds(settings.bounds.left, settings.bounds.top, settings.bounds.GetWidth(),
                  settings.bounds.GetHeight());
    if (settings.maximized)
        Maximize();
    // Whether a scanner is there is asked off this thread; the items follow the answer.
    EnableScanMenuItems(false);
    StartScanQuery(nullptr, kScanQueryDelayMs);
    SetServiceMenuItems();
    if (MainMenu1)
        SetMenu(MainMenu1);
    bars.CreateToolButtons();

    for (GcToolBar* bar : {bars.StandardToolBar, bars.ZoomToolBar, bars.PanelsToolBar, bars.OneClickToolBar,
                           bars.EffectsToolBar})
        if (bar)
            MainToolBarPanel->Add(bar);
    if (bars.ToolsToolBar)
        LeftPanel->Add(bars.ToolsToolBar);
    LeftPanel->Add(TutorPanel);

    if (Core::GetToolModeSrv())
        Core::SetToolMode(ChooseStartupTool(settings.startupTool, m_services.tools), true);
    SetTutorMenuTags();
    NewsCenter = nullptr;
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
    CloseTimer.Stop();
    // The scan closes its source and the capture writes its settings while the window still lives.
    m_imports.reset();
    // The effect parameter panel outlives this part of the window: it asks nothing of it any more.
    if (EffectParamsPanel)
        EffectParamsPanel->SetListener(nullptr);
    m_effects.reset();
    m_wndProcLink->form = nullptr;
    RemoveGradientHooks();
    if (Gradients::GetCurrentGradient() && m_gradients &&
        m_gradients->IndexOf(Gradients::GetCurrentGradient()) < m_gradients->GetCount())
        Gradients::SetCurrentGradient(nullptr);
    // The picture windows go first: they leave the picture area and let go of their pictures,
    // which the picture browser's items must not outlive.
    if (FramePanel)
        while (!FramePanel->GetFrames().empty())
        {
            SkinForm* frame = FramePanel->GetFrames().back();
            if (auto* picFrame = dynamic_cast<TPicFrame*>(frame); picFrame && PicBrowserForm)
                PicBrowserForm->RemovePicture(picFrame->GetPicture());
            delete frame;
        }
    // The bars and the news centre have no owner; the rest of the component tree goes with its
    // root (the parameter bar may have been replaced).
    m_toolBars->DestroyToolBars();
    // The brush editor is the core's: its panel goes without it.
    if (auto* editor = dynamic_cast<TForm*>(Core::GetBrushDialog()); editor && BrushPanel)
        if (TForm* holder = BrushPanel->GetForm(); holder && editor->GetParent() == holder)
        {
            editor->Hide();
            editor->SetParent(nullptr);
        }
    delete NewsCenter;
    NewsCenter = nullptr;
    delete RootPanel;
    RootPanel = nullptr;
    // The browsers went with their panel.
    UniBrowser = nullptr;
    EffectBrowserForm = nullptr;
    PicBrowserForm = nullptr;
    delete ClipboardService;
}

void TMainForm::BuildContainerTree()
{
    auto* border = new BorderLayout();
    RootPanel = new GcPanel(nullptr, border);
    RootPanel->SetLayoutEnabled(false);
    RootPanel->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    RootPanel->GetPeer()->SetAlign(alClient);
    RootPanel->SetParentWindow(this);

    TopColumn = new GcPanel(RootPanel, new FlowLayout(1, 0, 0, 0, 0));
    TopColumn->SetLayoutPosition(kNorth);
    RootPanel->Add(TopColumn);
    BottomColumn = new GcPanel(RootPanel, new FlowLayout(1, 0, 0, 0, 0));
    BottomColumn->SetLayoutPosition(kSouth);
    RootPanel->Add(BottomColumn);

    MainToolBarPanel = new GcMainToolBarPanel(TopColumn);
    MainToolBarPanel->SetBackgroundColor(g_skinColors[kMainTbBgColor]);
    TopColumn->Add(MainToolBarPanel);
    ToolParamsBar = new ToolParamsTb(TopColumn);
    ToolParamsBar->SetCaption(LoadRStrGString(50296));
    TopColumn->Add(ToolParamsBar);
    // Its buttons run the view commands installed for every zoom panel.
    m_zoomPanel = std::make_unique<ZoomToolModeDlg>();
    ToolParamsBar->SetToolPanel(kZoomToolId, m_zoomPanel.get());

    LeftPanel = new GcToolBarPanel(RootPanel);
    LeftPanel->SetLayoutPosition(kWest);
    RootPanel->Add(LeftPanel);
    RightPanel = new GcToolWinPanel(RootPanel);
    RightPanel->SetLayoutPosition(kEast);
    RightPanel->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    RootPanel->Add(RightPanel);

    // Restoring the layout puts the status bar into the bottom column.
    StatusBar = new GcStatusBar(BottomColumn);
    EffectParamsPanel = new TEffectParameterDlg(RightPanel, m_services.effects);
    EffectParamsPanel->SetListener(m_effects.get());
    RightPanel->Add(EffectParamsPanel);
    EffectParamsPanel->Hide();
    // Its category templates are part of the program: one that cannot be built ends the start.
    TutorPanel = new Tutor(LeftPanel, m_tutorCommands.get());
    TutorPanel->SetLayoutPosition(kWest);
    TutorPanel->Hide();
}

void TMainForm::RegisterCursors()
{
    for (const CursorResource& cursor : kCursors)
        RegisterMouseCursor(cursor.id, cursor.name);
}

void TMainForm::ToggleBrushForm()
{
    Panels().BrushTwMIClick(nullptr);
}

void TMainForm::RelayoutToolParamsTb()
{
    m_panels->RelayoutToolParams();
}

void TMainForm::ShowDrawingColor()
{
    if (m_toolBars && m_toolBars->ColorChooser)
        m_toolBars->ColorChooser->SetColor(
            ApplyChannelTables(g_config.paintColor.GetRGB(), MonitorGammaTable.data()));
}

void TMainForm::LoadGradients(int selected)
{
    GFileName folder = GetUserDataFolder();
    folder.AppendDirectory("gradients");
    m_gradients = std::make_unique<Gradients>(folder);
    InstallGradientHooks(&m_gradients, this);
    MainFormSettings choice;
    choice.gradient = selected;
    Gradients::SetCurrentGradient(m_gradients->GetGradient(choice.SelectGradient(m_gradients->GetCount())));
}

namespace
{
// A panel of the east column around a form that holds the content (not owned: it stays its
// maker's), or that its window fills later; hidden.
GcForm* MakeSidePanel(GcContainer* column, int caption, TForm* content = nullptr)
{
    auto* form = new TForm(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    if (content)
    {
        form->SetClientWidth(content->GetWidth());
        form->SetClientHeight(content->GetHeight());
    }
    auto* panel = new GcForm(column, form);
    panel->SetCaption(LoadRStrGString(caption));
    panel->Hide();
    column->Add(panel);
    // Placed once the holder has its place, so that its window is not made again under the content.
    if (content)
    {
        content->Hide();
        content->SetParent(form);
        content->SetAlign(alClient);
        content->Show();
    }
    return panel;
}
} // namespace

bool TMainForm::RestoreToolBarLayout()
{
    // Chosen while the window was being made, the tool could not reach its button and options yet.
    if (const ToolService* tools = Core::GetToolModeSrv())
        Core::SetToolMode(tools->GetCurrentModeId(), true);
    // Their windows, the object manager and the brush dialog, come with their own parts.
    ObjectManagerPanel = m_panels->CreateObjectManager();
    BrushPanel = MakeSidePanel(RightPanel, 49891, dynamic_cast<TForm*>(Core::GetBrushDialog()));
    // The effect browser first, then the picture browser; the tabbed panel above the status bar
    // takes both.
    EffectBrowserForm = new FXBrowser(this);
    PicBrowserForm = new PicBrowser(this);
    UniBrowser = new GcUniBrowser(BottomColumn, PicBrowserForm, EffectBrowserForm);
    BottomColumn->Add(UniBrowser);
    BottomColumn->Add(StatusBar);
    // Its bars need a window to live in.
    StatusBar->CreateBars();
    StatusBar->Show();
    if (g_config.showNewsCenter)
        CreateNewsFeedCenter();
    RootPanel->SetLayoutEnabled(true);
    LayoutReady = true;

    auto session = std::make_unique<BV::DefaultSession>();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    for (const auto& [control, shown] : MainFormSettings::StoredControls())
        session->SetControlVisible(
            control,
            ini ? ini->ReadBool(MainFormSettings::VisibilitySection(control), "Visible", shown) : shown);
    m_maximizeFrames = ini ? ini->ReadBool("Frames", "Maximize", true) : true;
    UniBrowser->SetActiveTab(ini && !ini->ReadBool("UniBrowser", "Tab", true) ? GcUniBrowser::kEffectsTab
                                                                              : GcUniBrowser::kPicturesTab);
    if (FramePanel)
        FramePanel->SetMaximizedMode(m_maximizeFrames);
    ini.reset();
    RootPanel->InvalidateLayout();

    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return false;
    // The service owns the session from here on, whether it starts or not.
    return sessions->StartSession(session.release());
}

void TMainForm::RestoreChild()
{
    if (FramePanel)
        FramePanel->RestoreAllFrames();
}

void TMainForm::CloseChild()
{
    if (FramePanel)
        FramePanel->CloseActiveFrame();
}

void TMainForm::SubClassWndProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA)
    {
        message.Result = m_files->GetHandOverReceiver().OnCopyData(GetHandle(), message.LParam);
        return;
    }
    if (message.Msg == HandOverReceiver::DrainMessage())
    {
        m_files->GetHandOverReceiver().Drain();
        m_files->TellWhyHandOverWaits();
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_DROPFILES)
    {
        m_files->OpenDroppedFiles(message.WParam);
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_KEYDOWN)
    {
        message.Result = 0;
        return;
    }
    if (m_imports && m_imports->HandleMessage(message))
        return;
    if (m_wndProcLink->saved)
        m_wndProcLink->saved(message);
    // A modal dialog that closes enables the window again: the requests that waited go on.
    if (message.Msg == WM_ENABLE && message.WParam)
        m_files->ResumeHandOver();
}

void TMainForm::HelpAbout1Execute(TObject*)
{
    std::unique_ptr<TAboutBox> box(new TAboutBox(this));
    box->RunModal();
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    if (NewsCenter)
        NewsCenter->ShowPendingNews();
    if (std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
    {
        // Some sixty keys: the file is replaced once, from the old settings to the new.
        win32::ProfileWriteBatch batch;
        WriteSettings(*ini);
    }
    NotifyTemplateEditor();
    // The close action stays as it is: closing the application's main form ends the program, and
    // the start-up frees the window after its message loop (FreeMainForms).
}

void TMainForm::NotifyTemplateEditor()
{
    if (!FramePanel)
        return;
    for (SkinForm* frame : FramePanel->GetFrames())
    {
        auto* picFrame = dynamic_cast<TPicFrame*>(frame);
        auto* edited = picFrame ? dynamic_cast<TemplateEditorPicture*>(picFrame->GetPicture()) : nullptr;
        if (!edited)
            continue;
        // The first one only; an editor that hangs must not hold the program's end.
        if (HWND editor = edited->GetOwnerWindow())
        {
            COPYDATASTRUCT data{};
            data.dwData = kTemplateEditorProgramClosing;
            DWORD_PTR result = 0;
            SendMessageTimeoutA(editor, WM_COPYDATA, reinterpret_cast<WPARAM>(GetHandle()),
                                reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                                TemplateEditorPicture::ReplyTimeoutMs, &result);
        }
        return;
    }
}

void TMainForm::WriteSettings(GIniFile& ini) const
{
    MainFormSettings::WindowState window;
    window.maximized = IsMaximized();
    window.bounds = GRect(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    window.hasNewsCenter = NewsCenter != nullptr && NewsCenter->IsHostLoaded();
    if (window.hasNewsCenter)
        window.newsItemStates = NewsCenter->GetItemStatesText();
    if (const ToolService* tools = Core::GetToolModeSrv())
        window.startupTool = tools->GetCurrentModeId();
    else
        window.startupTool = g_config.startupTool;
    window.gradient = g_config.gradient;
    if (m_gradients && Gradients::GetCurrentGradient())
        if (const int index = m_gradients->IndexOf(Gradients::GetCurrentGradient());
            index < m_gradients->GetCount())
            window.gradient = index;
    window.singlePreview = TPreviewBoxEx3::GetSinglePreview();
    if (m_services.loader)
    {
        const LoaderSettings& loading = m_services.loader->GetSettings();
        window.applyJPX = loading.applyJPX;
        window.jpxImportDescription = loading.jpxImportDescription;
        window.readExif = loading.readExif;
    }
    // The user's choice, not what a session above hides for the moment (full-screen view).
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (const auto* bottom =
            sessions ? dynamic_cast<const BV::DefaultSession*>(sessions->GetDefaultSession()) : nullptr)
        for (const auto& [control, shown] : MainFormSettings::StoredControls())
            window.controlsVisible.emplace_back(control, !bottom->HidesControl(control));
    window.browserShowsPictures = !UniBrowser || UniBrowser->GetActiveTab() == GcUniBrowser::kPicturesTab;
    window.maximizeFrames = m_maximizeFrames;
    g_config.Write(ini, window);
}

bool TMainForm::QueryClose()
{
    return m_reactions->QueryCloseEveryWindow() && MainSkinForm::QueryClose();
}

GcSizeConstraints TMainForm::GetMinimumSize()
{
    return m_view->GetMinimumSize();
}

ToolModeId TMainForm::GetSelectedSelectionTool() const
{
    return m_toolBars->GetSelectedSelectionTool();
}

bool TMainForm::HandleShortCut(uint16_t shortCut)
{
    if (m_view->FormShortCut(shortCut))
        return true;
    TShiftState ctrl;
    ctrl << ssCtrl;
    TShiftState ctrlShift = ctrl;
    ctrlShift << ssShift;
    if (shortCut == ShortCut(VK_TAB, ctrl))
    {
        if (FramePanel)
            FramePanel->ActivateNextFrame();
        return true;
    }
    if (shortCut == ShortCut(VK_TAB, ctrlShift))
    {
        if (FramePanel)
            FramePanel->ActivatePreviousFrame();
        return true;
    }
    return MainSkinForm::HandleShortCut(shortCut);
}

void TMainForm::AlignControls(TControl* control, TRect& rect)
{
    MainSkinForm::AlignControls(control, rect);
    // Without a skin the window's own client area is the one the alignment used.
    if (IsSkinApplied() && RootPanel && RootPanel->GetPeer())
        RootPanel->GetPeer()->SetBounds(0, 0, GetSkinClientWidth(), GetSkinClientHeight());
}

void TMainForm::OnCloseTimer(GTimer* timer)
{
    timer->Stop();
    CloseWindow();
}

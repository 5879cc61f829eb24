#include "TMainForm.h"

#include "BuildEffectsMenu.h"
#include "GcNFC.h"

#include "BorderLayout.h"
#include "Clipboard.h"
#include "ColorVCL.h"
#include "Config.h"
#include "Core.h"
#include "DefaultSession.h"
#include "EffectCommands.h"
#include "FlowLayout.h"
#include "GIniFile.h"
#include "GcForm.h"
#include "GcMainToolBarPanel.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "GcToolBarPanel.h"
#include "GcToolWinPanel.h"
#include "Gradients.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "ModalSession.h"
#include "OpenDialogEx.h"
#include "OpenFileDlgFilter.h"
#include "Picture.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "SkinSrv.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "THistogrammDialog.h"
#include "TMyColorDialog.h"
#include "TPicFrame.h"
#include "TScreen.h"
#include "TTimer.h"
#include "ToolParamsTb.h"
#include "ToolService.h"
#include "Tutor.h"
#include "dropfiles.h"
#include "folders.h"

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

// The keys of section "Visible" of the user settings: control id, key, default.
struct VisibleKey
{
    BV::ControlID control;
    const char* key;
    bool shown;
};

constexpr VisibleKey kVisibleKeys[] = {
    {35, "ToolsTb", true},   {36, "ToolParameterTb", true}, {30, "StandardTb", true},
    {31, "ZoomTb", true},    {32, "PanelsTb", true},        {33, "1ClickTb", true},
    {34, "EffectTb", true},  {40, "UniBrowser", true},      {41, "StatusBar", true},
    {38, "ObjectTw", false}, {37, "BrushTw", false},
};

// The picture area's activation listener: the main window's reaction to the newly active window.
class FrameActivation : public GcPictureFramePanel::CbPicFrame
{
  public:
    explicit FrameActivation(TMainForm* form) : m_form(form) {}
    void Invoke(SkinForm* frame) override
    {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame); picFrame && picFrame->GetPicture())
            m_form->OnFrameActivated(picFrame);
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

TMainForm::TMainForm(TComponent* owner)
    : MainSkinForm(owner),
      CloseTimer(new GFunctor1_void<TMainForm, GTimer*>(this, &TMainForm::OnCloseTimer), 500)
{
    m_commandEnabled.set();
    m_controlVisible.set();
    m_effectCommands = std::make_unique<EffectCommands>(*this);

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
    MainFormSettings settings;
    if (ini)
        settings.Read(*ini, g_config);
    LoadGradients(settings.gradient);
    UpdateRecentMenu();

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

    CreateToolBars();
    if (SkinSrv* skins = Core::GetSkinSrv())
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
    CreateToolButtons();

    for (GcToolBar* bar : {StandardToolBar, ZoomToolBar, PanelsToolBar, OneClickToolBar, EffectsToolBar})
        if (bar)
            MainToolBarPanel->Add(bar);
    if (ToolsToolBar)
        LeftPanel->Add(ToolsToolBar);
    LeftPanel->Add(TutorPanel);

    if (Core::GetToolModeSrv())
        Core::SetToolMode(static_cast<ToolModeId>(settings.startupTool), true);
    SetTutorMenuTags();
    NewsCenter = nullptr;
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
    CloseTimer.Stop();
    // The effect parameter panel outlives this part of the window: it asks nothing of it any more.
    if (EffectParamsPanel)
        EffectParamsPanel->SetListener(nullptr);
    m_effectCommands.reset();
    m_wndProcLink->form = nullptr;
    if (Gradients::GetCurrentGradient() && m_gradients &&
        m_gradients->IndexOf(Gradients::GetCurrentGradient()) < m_gradients->GetCount())
        Gradients::SetCurrentGradient(nullptr);
    // The picture windows go first: they leave the picture area and let go of their pictures.
    if (FramePanel)
        while (!FramePanel->GetFrames().empty())
            delete FramePanel->GetFrames().back();
    // The bars and the news centre have no owner; the rest of the component tree goes with its
    // root (the parameter bar may have been replaced).
    DestroyToolBars();
    delete NewsCenter;
    NewsCenter = nullptr;
    delete RootPanel;
    RootPanel = nullptr;
    delete ClipboardService;
}

void TMainForm::BuildContainerTree()
{
    auto* border = new BorderLayout();
    RootPanel = new GcPanel(nullptr, border);
    RootPanel->SetLayoutEnabled(false);
    RootPanel->SetBackgroundColor(g_config.colors[kDialogBgColor]);
    RootPanel->GetPeer()->SetAlign(alClient);
    RootPanel->SetParentWindow(this);

    TopColumn = new GcPanel(RootPanel, new FlowLayout(1, 0, 0, 0, 0));
    TopColumn->SetLayoutPosition(kNorth);
    RootPanel->Add(TopColumn);
    BottomColumn = new GcPanel(RootPanel, new FlowLayout(1, 0, 0, 0, 0));
    BottomColumn->SetLayoutPosition(kSouth);
    RootPanel->Add(BottomColumn);

    MainToolBarPanel = new GcMainToolBarPanel(TopColumn);
    MainToolBarPanel->SetBackgroundColor(g_config.colors[kMainTbBgColor]);
    TopColumn->Add(MainToolBarPanel);
    ToolParamsBar = new ToolParamsTb(TopColumn);
    ToolParamsBar->SetCaption(LoadRStrGString(50296));
    TopColumn->Add(ToolParamsBar);

    LeftPanel = new GcToolBarPanel(RootPanel);
    LeftPanel->SetLayoutPosition(kWest);
    RootPanel->Add(LeftPanel);
    RightPanel = new GcToolWinPanel(RootPanel);
    RightPanel->SetLayoutPosition(kEast);
    RightPanel->SetBackgroundColor(g_config.colors[kDialogBgColor]);
    RootPanel->Add(RightPanel);

    // Restoring the layout puts the status bar into the bottom column.
    StatusBar = new GcStatusBar(BottomColumn);
    EffectParamsPanel = new TEffectParameterDlg(RightPanel);
    EffectParamsPanel->SetListener(m_effectCommands.get());
    RightPanel->Add(EffectParamsPanel);
    EffectParamsPanel->Hide();
    TutorPanel = new Tutor(LeftPanel);
    TutorPanel->SetLayoutPosition(kWest);
    TutorPanel->Hide();
}

void TMainForm::RegisterCursors()
{
    for (const CursorResource& cursor : kCursors)
        RegisterMouseCursor(cursor.id, cursor.name);
}

void TMainForm::LoadGradients(int selected)
{
    // The set starts with the files of the user's folder; none can be read yet, so it is empty.
    m_gradients = std::make_unique<Gradients>();
    MainFormSettings choice;
    choice.gradient = selected;
    Gradients::SetCurrentGradient(m_gradients->GetGradient(choice.SelectGradient(m_gradients->GetCount())));
}

int TMainForm::NextUntitledNumber()
{
    return m_untitledCounter++;
}

namespace
{
// A panel of the east column around a form that its window fills later; hidden.
GcForm* MakeSidePanel(GcContainer* column, int caption)
{
    auto* form = new TForm(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetColor(ColorVCL::ToTColor(g_config.colors[kDialogBgColor]));
    auto* panel = new GcForm(column, form);
    panel->SetCaption(LoadRStrGString(caption));
    panel->Hide();
    column->Add(panel);
    return panel;
}
} // namespace

bool TMainForm::RestoreToolBarLayout()
{
    // Chosen while the window was being made, the tool could not reach its button and options yet.
    if (const ToolService* tools = Core::GetToolModeSrv())
        Core::SetToolMode(tools->GetCurrentModeId(), true);
    // Their windows, the object manager and the brush dialog, come with their own parts.
    ObjectManagerPanel = CreateObjectManager();
    BrushPanel = MakeSidePanel(RightPanel, 49891);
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
    for (const VisibleKey& key : kVisibleKeys)
        session->SetControlVisible(key.control,
                                   ini ? ini->ReadBool("Visible", key.key, key.shown) : key.shown);
    m_maximizeFrames = ini ? ini->ReadBool("Frames", "Maximize", true) : true;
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

void TMainForm::SetActivePicture(BV::Picture* picture, TPicFrame* frame)
{
    m_activePicture = picture;
    m_activeFrame = frame;
}

void TMainForm::SelectToolButton(unsigned char tool)
{
    m_selectedTool = tool;
    SetToolButtonDown(tool);
}

bool TMainForm::IsHandOverBlocked()
{
    // A modal dialog or a message box disables the main window; a modal form says so itself.
    if (HandleAllocated() && !IsWindowEnabled(GetHandle()))
        return true;
    if (Screen)
        for (int i = 0; i < Screen->GetFormCount(); ++i)
            if (TCustomForm* form = Screen->GetForm(i); form && form != this && form->IsModal())
                return true;
    if (BV::Picture* picture = GetActivePicture())
        if (ModalSession* top = picture->GetTopModalSession())
            return top->GetType() != BV::Session::TypeDefaultModal;
    return false;
}

void TMainForm::HandleHandOverRequest(const HandOverRequest& request)
{
    if (IsMinimized())
        Restore();
    switch (request.code)
    {
    case kHandOverOpen:
        OpenFile(GFileName(request.file));
        break;
    default:
        // Print layouts, the task assistant's pages, DVD layouts and the editors come with their
        // windows; their requests are taken and dropped until then.
        break;
    }
}

void TMainForm::SubClassWndProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA)
    {
        message.Result = m_handOver.OnCopyData(GetHandle(), message.LParam);
        return;
    }
    if (message.Msg == HandOverReceiver::DrainMessage())
    {
        m_handOver.Drain();
        TellWhyHandOverWaits();
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_DROPFILES)
    {
        OpenDroppedFiles(message.WParam);
        message.Result = 0;
        return;
    }
    if (m_wndProcLink->saved)
        m_wndProcLink->saved(message);
    // A modal dialog that closes enables the window again: the requests that waited go on.
    if (message.Msg == WM_ENABLE && message.WParam)
        ResumeHandOver();
}

void TMainForm::ResumeHandOver()
{
    if (m_handOver.Pending() != 0 && HandleAllocated())
        PostMessageA(GetHandle(), HandOverReceiver::DrainMessage(), 0, 0);
}

void TMainForm::TellWhyHandOverWaits()
{
    if (m_handOver.Pending() == 0)
    {
        m_handOverWaitTold = false;
        return;
    }
    // Not over an open dialog; the requests go on by themselves once the mode ends.
    if (!m_handOverWaitTold && HandleAllocated() && IsWindowEnabled(GetHandle()))
        m_handOverWaitTold = IsPictureInMode();
}

void TMainForm::OpenDroppedFiles(WPARAM wParam)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    if (IsPictureInMode())
    {
        DragFinish(drop);
        return;
    }
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<GFileName> files;
    for (UINT i = 0; i < count; ++i)
    {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::vector<char> name(length + 1, '\0');
        DragQueryFileA(drop, i, name.data(), length + 1);
        files.emplace_back(name.data());
    }
    DragFinish(drop);
    for (const GFileName& file : files)
        OpenFile(file);
}

void TMainForm::HelpAbout1Execute(TObject*)
{
    std::unique_ptr<TAboutBox> box(new TAboutBox(this));
    box->RunModal();
}

void TMainForm::HistogramItemClick(TObject*)
{
    std::unique_ptr<THistogrammDialog> dialog(new THistogrammDialog(this));
    dialog->RunModal();
}

void TMainForm::FileOpen1Execute(TObject*)
{
    auto* loader = dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv());
    if (!loader)
        return;
    // The dialog starts in the current folder: the folder of the last Open while it runs; before
    // the first, or when that folder is gone, the user's pictures folder (else home), not the
    // program's own folder, which the window made the current one.
    const GFileName previous = GetCurrentDir();
    if (g_config.loadDir.IsEmpty() || !g_config.loadDir.SetCurrentDir())
        for (const int folder : {CSIDL_MYPICTURES, CSIDL_PROFILE})
        {
            char path[MAX_PATH] = {};
            if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK &&
                GFileName(path).SetCurrentDir())
                break;
        }
    OpenDialogEx dialog(*loader, true, true);
    const OpenFileDlgFilter filter(*loader, true);
    dialog.SetFilter(filter.GetFilterText());
    // "All supported graphic formats".
    dialog.SetFilterIndex(2);
    bool browserPressed = false;
    const bool chosen = dialog.Execute(browserPressed);
    if (!previous.IsEmpty())
        previous.SetCurrentDir();
    if (!chosen)
        return;
    const std::vector<GFileName> files = dialog.GetFileNames();
    if (!files.empty())
        g_config.loadDir = files.front().GetDirectory();
    for (const GFileName& file : files)
        OpenFile(file);
}

void TMainForm::FileExit1Execute(TObject*)
{
    CloseWindow();
}

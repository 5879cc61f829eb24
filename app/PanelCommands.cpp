// The main window's tool-window toggles, full-screen view and embedded tool forms.
#include "PanelCommands.h"

#include "CommandStates.h"
#include "Core.h"
#include "DefaultSession.h"
#include "FullScreenSession.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "GcToolBar.h"
#include "GcToolWinPanel.h"
#include "GcUniBrowser.h"
#include "SessionSrv.h"
#include "TForm.h"
#include "TMainForm.h"
#include "TObjectManager.h"
#include "ToolBarCommands.h"
#include "ToolParamsTb.h"
#include "WindowsMenu.h"

namespace
{

constexpr unsigned char kToolParamsControl = 36;
constexpr unsigned char kBrushControl = 37;
constexpr unsigned char kObjectManagerControl = 38;
constexpr unsigned char kBrowserPanelControl = 40;
// The centre of the main container's border layout.
constexpr uint8_t kCentre = 4;

} // namespace

PanelCommands::PanelCommands(TMainForm& form) : m_form(form) {}

void PanelCommands::StoreControlVisible(unsigned char control, bool visible)
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions ? sessions->GetDefaultSession() : nullptr))
        session->SetControlVisible(control, visible);
}

void PanelCommands::ToolParamsMIClick(TObject*)
{
    m_form.Windows().ToggleControl(m_form.ToolParamsBar, kToolParamsControl);
}

void PanelCommands::BrushTwMIClick(TObject*)
{
    m_form.Windows().ToggleControl(m_form.BrushPanel, kBrushControl);
}

void PanelCommands::EffectTwMIClick(TObject*)
{
    // The effect window shows with its effect session; its menu item is not shown.
}

void PanelCommands::ShowBrowserTab(unsigned char tab)
{
    GcUniBrowser* panel = m_form.UniBrowser;
    if (!panel)
        return;
    panel->SetVisible(!(panel->IsVisible() && panel->GetActiveTab() == tab));
    // What the panel took, which is what the session keeps.
    StoreControlVisible(kBrowserPanelControl, panel->IsVisible());
    if (m_form.RootPanel)
        m_form.RootPanel->InvalidateLayout();
    panel->SetActiveTab(tab);
}

void PanelCommands::EffectBrowserTwMIClick(TObject*)
{
    ShowBrowserTab(GcUniBrowser::kEffectsTab);
}

void PanelCommands::PicBrowserTwMIClick(TObject*)
{
    ShowBrowserTab(GcUniBrowser::kPicturesTab);
}

void PanelCommands::ToggleBrowserWindow()
{
    m_form.Windows().ToggleControl(m_form.UniBrowser, kBrowserPanelControl);
}

void PanelCommands::ShowObjectManager()
{
    if (!m_form.ObjectManagerPanel)
        return;
    m_form.ObjectManagerPanel->Show();
    StoreControlVisible(kObjectManagerControl, true);
    if (m_form.RootPanel)
        m_form.RootPanel->InvalidateLayout();
}

GcForm* PanelCommands::CreateObjectManager()
{
    m_form.ObjectManager = new TObjectManager(m_form.RightPanel, &m_form);
    m_form.ObjectManager->Hide();
    m_form.RightPanel->Add(m_form.ObjectManager);
    return m_form.ObjectManager;
}

void PanelCommands::EnterFullScreen()
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions || m_fullScreenSession)
        return;
    auto* session = new BV::FullScreenSession();
    if (sessions->StartSession(session))
        m_fullScreenSession = session;
    else
        delete session;
}

void PanelCommands::LeaveFullScreen()
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    BV::Session* session = m_fullScreenSession;
    m_fullScreenSession = nullptr;
    if (sessions && session)
        sessions->EndSession(session);
}

void PanelCommands::SetFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    // Without its frame the window is maximised over the whole screen.
    m_form.SetFrameless(fullScreen);
}

void PanelCommands::EmbedForm(TForm* form)
{
    if (!form || m_embeddedForm || !m_form.RootPanel)
        return;
    if (m_form.ToolBars().ZoomToolBar)
        m_form.ToolBars().ZoomToolBar->Disable();
    if (m_form.FramePanel)
        m_form.FramePanel->Hide();
    // The wrapper deletes what it wraps; a host of its own between keeps the caller's form out of that.
    auto* host = new TForm(nullptr, 0);
    host->SetBorderStyle(bsNone);
    m_embeddedForm = new GcForm(m_form.RootPanel, host);
    m_embeddedForm->SetLayoutPosition(kCentre);
    m_form.RootPanel->Add(m_embeddedForm);
    // Placed once the host has its place, so that its window is not made again under the form.
    form->Hide();
    form->SetParent(host);
    form->SetAlign(alClient);
    form->Show();
    m_form.RootPanel->InvalidateLayout();
}

void PanelCommands::ReleaseEmbeddedForm()
{
    if (!m_embeddedForm)
        return;
    GcForm* embedded = m_embeddedForm;
    m_embeddedForm = nullptr;
    // The caller's form leaves the host before the host goes.
    if (TForm* host = embedded->GetForm())
        while (host->GetControlCount() > 0)
        {
            TControl* control = host->GetControl(0);
            control->Hide();
            control->SetParent(nullptr);
        }
    if (m_form.RootPanel)
        m_form.RootPanel->Remove(embedded);
    delete embedded;
    if (m_form.FramePanel)
        m_form.FramePanel->Show();
    if (m_form.ToolBars().ZoomToolBar)
        m_form.ToolBars().ZoomToolBar->SetEnabled(m_form.States().IsCommandButtonEnabled(31));
    if (m_form.RootPanel)
        m_form.RootPanel->InvalidateLayout();
}

GPoint PanelCommands::GetPictureAreaSize() const
{
    return m_form.FramePanel ? GPoint(m_form.FramePanel->GetWidth(), m_form.FramePanel->GetHeight())
                             : GPoint(0, 0);
}

void PanelCommands::RelayoutToolParams()
{
    if (!m_form.ToolParamsBar)
        return;
    m_form.ToolParamsBar->Relayout();
}

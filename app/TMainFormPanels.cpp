// The main window's tool-window toggles, full-screen view, embedded tool forms and the small
// hooks of its frame: layout of the main container, stepping through the picture windows.
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "FullScreenSession.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "GcToolBar.h"
#include "GcToolWinPanel.h"
#include "SessionSrv.h"
#include "ShortCut.h"
#include "TForm.h"
#include "TObjectManager.h"
#include "ToolParamsTb.h"

namespace
{

constexpr unsigned char kToolParamsControl = 36;
constexpr unsigned char kBrushControl = 37;
constexpr unsigned char kObjectManagerControl = 38;
// The centre of the main container's border layout.
constexpr uint8_t kCentre = 4;

} // namespace

void TMainForm::StoreControlVisible(unsigned char control, bool visible)
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions ? sessions->GetDefaultSession() : nullptr))
        session->SetControlVisible(control, visible);
}

void TMainForm::ToolParamsMIClick(TObject*)
{
    ToggleControl(ToolParamsBar, kToolParamsControl);
}

void TMainForm::BrushTwMIClick(TObject*)
{
    ToggleControl(BrushPanel, kBrushControl);
}

void TMainForm::EffectTwMIClick(TObject*)
{
    // The effect window shows with its effect session; its menu item is not shown.
}

void TMainForm::ShowObjectManager()
{
    if (!ObjectManagerPanel)
        return;
    ObjectManagerPanel->Show();
    StoreControlVisible(kObjectManagerControl, true);
    if (RootPanel)
        RootPanel->InvalidateLayout();
}

GcForm* TMainForm::CreateObjectManager()
{
    ObjectManager = new TObjectManager(RightPanel, this);
    ObjectManager->Hide();
    RightPanel->Add(ObjectManager);
    return ObjectManager;
}

void TMainForm::EnterFullScreen()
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

void TMainForm::LeaveFullScreen()
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    BV::Session* session = m_fullScreenSession;
    m_fullScreenSession = nullptr;
    if (sessions && session)
        sessions->EndSession(session);
}

void TMainForm::SetFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    // Without its frame the window is maximised over the whole screen.
    SetFrameless(fullScreen);
}

void TMainForm::EmbedForm(TForm* form)
{
    if (!form || m_embeddedForm || !RootPanel)
        return;
    if (ZoomToolBar)
        ZoomToolBar->Disable();
    if (FramePanel)
        FramePanel->Hide();
    // The wrapper deletes what it wraps; a host of its own between keeps the caller's form out of that.
    auto* host = new TForm(nullptr, 0);
    host->SetBorderStyle(bsNone);
    m_embeddedForm = new GcForm(RootPanel, host);
    m_embeddedForm->SetLayoutPosition(kCentre);
    RootPanel->Add(m_embeddedForm);
    // Placed once the host has its place, so that its window is not made again under the form.
    form->Hide();
    form->SetParent(host);
    form->SetAlign(alClient);
    form->Show();
    RootPanel->InvalidateLayout();
}

void TMainForm::ReleaseEmbeddedForm()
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
    if (RootPanel)
        RootPanel->Remove(embedded);
    delete embedded;
    if (FramePanel)
        FramePanel->Show();
    if (ZoomToolBar)
        ZoomToolBar->SetEnabled(IsCommandButtonEnabled(31));
    if (RootPanel)
        RootPanel->InvalidateLayout();
}

GPoint TMainForm::GetPictureAreaSize() const
{
    return FramePanel ? GPoint(FramePanel->GetWidth(), FramePanel->GetHeight()) : GPoint(0, 0);
}

void TMainForm::RelayoutToolParams()
{
    if (!ToolParamsBar)
        return;
    ToolParamsBar->InvalidateLayout();
    ToolParamsBar->Repaint();
}

bool TMainForm::HandleShortCut(uint16_t shortCut)
{
    if (FormShortCut(shortCut))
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

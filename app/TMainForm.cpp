#include "TMainForm.h"

#include "Core.h"
#include "SessionSrv.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* owner)
    : MainSkinForm(owner),
      CloseTimer(new GFunctor1_void<TMainForm, GTimer*>(this, &TMainForm::OnCloseTimer), 500)
{
    m_commandEnabled.set();
    m_controlVisible.set();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

int TMainForm::NextUntitledNumber()
{
    return m_untitledCounter++;
}

bool TMainForm::RestoreToolBarLayout()
{
    LayoutReady = true;
    return true;
}

void TMainForm::OnCloseTimer(GTimer* timer)
{
    timer->Stop();
    CloseWindow();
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
    return false;
}

void TMainForm::HandleHandOverRequest(const HandOverRequest&) {}

void TMainForm::MessageHook(TMessage& message)
{
    MainSkinForm::MessageHook(message);
}

void TMainForm::HelpAbout1Execute(TObject*) {}

void TMainForm::HistogramItemClick(TObject*) {}

void TMainForm::FileOpen1Execute(TObject*) {}

void TMainForm::FileExit1Execute(TObject*)
{
    CloseWindow();
}

void TMainForm::RefreshSessionState(TPicFrame*, bool)
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return;
    ++m_refreshCount;
    const auto readCommand = [&](int id)
    { m_commandEnabled.set(id, sessions->IsCommandEnabled(static_cast<BV::CommandID>(id))); };
    for (int id = 0; id <= 40; ++id)
        readCommand(id);
    for (int id : {121, 122, 129, 130})
        readCommand(id);
    const auto readControl = [&](int id)
    { m_controlVisible.set(id, sessions->IsControlVisible(static_cast<BV::ControlID>(id))); };
    for (int id = 30; id <= 43; ++id)
        readControl(id);
    readControl(128);
}

#include "FullScreenSession.h"

#include "TMainForm.h"

namespace BV
{

bool FullScreenSession::Start()
{
    if (MainForm)
    {
        m_savedWindowState = MainForm->GetSkinWindowState();
        MainForm->SetFullScreen(true);
    }
    return true;
}

void FullScreenSession::End()
{
    if (MainForm)
    {
        MainForm->SetFullScreen(false);
        MainForm->SetSkinWindowState(m_savedWindowState);
    }
}

} // namespace BV

// Main-window panels and window sessions.
#include "TMainForm.h"

#include "Core.h"
#include "FullScreenSession.h"
#include "SessionSrv.h"

// filled in by states
void TMainForm::EnterFullScreen()
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return;
    auto* session = new BV::FullScreenSession;
    if (!sessions->StartSession(session))
        delete session;
}

// filled in by states
void TMainForm::LeaveFullScreen()
{
    if (BV::SessionSrv* sessions = Core::GetSessionSrv())
        sessions->EndSession(sessions->FindSession(BV::Session::TypeFullScreen));
}

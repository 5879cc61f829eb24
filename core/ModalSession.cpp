#include "ModalSession.h"

#include "Core.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"

ModalSession::~ModalSession()
{
    // The service must never keep a session that is gone, whoever deletes it.
    if (BV::SessionSrv* sessions = Core::GetSessionSrv())
        sessions->RemoveSession(this);
}

void ModalSession::ReportResultNotKept()
{
    ShowMessageBox(LoadRStrGString(50381), MsgButtonsOk, MsgIconError, false, GString());
}

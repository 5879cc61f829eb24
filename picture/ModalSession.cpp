#include "ModalSession.h"

#include "PictureHost.h"
#include "RStr.h"

ModalSession::~ModalSession()
{
    // The session stack must never keep a session that is gone, whoever deletes it.
    g_pictureHost.SessionEnded(this);
}

void ModalSession::ReportResultNotKept()
{
    g_pictureHost.ShowError(LoadRStrGString(50381));
}

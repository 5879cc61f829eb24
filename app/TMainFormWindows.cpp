// Tool bars, panels and the Windows menu.
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GcForm.h"
#include "SessionSrv.h"

// Filled in by toolbars.
void TMainForm::ObjectManagerTwMIClick(TObject*)
{
    if (!ObjectManagerPanel)
        return;
    const bool shown = !ObjectManagerPanel->IsVisible();
    ObjectManagerPanel->SetVisible(shown);
    if (!shown)
        AutoShowObjectManager = false;
    if (const BV::SessionSrv* sessions = Core::GetSessionSrv())
        if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()))
            session->SetControlVisible(38, shown);
}

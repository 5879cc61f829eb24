// The news centre at the right end of the main tool-bar panel.
#include "NFCListener.h"
#include "TMainForm.h"

#include "GHtmlHelp.h"

int TMainForm::CreateNewsFeedCenter()
{
    return 0;
}

void NFCListener::ShowHelp()
{
    m_help.ShowTopic(m_owner ? m_owner->GetHandle() : nullptr, "8949.htm");
}

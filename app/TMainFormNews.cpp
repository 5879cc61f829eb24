// The news centre at the right end of the main tool-bar panel.
#include "NFCListener.h"
#include "TMainForm.h"

#include "GHtmlHelp.h"
#include "GIniFile.h"
#include "GcMainToolBarPanel.h"
#include "GcNFC.h"
#include "MainFormSettings.h"
#include "ProgramFolders.h"

#include <memory>

int TMainForm::CreateNewsFeedCenter()
{
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    return CreateNewsFeedCenter(install.get());
}

int TMainForm::CreateNewsFeedCenter(const GIniFile* install)
{
    // The keys' defaults are empty: unreadable settings still make the centre.
    const GString feedUrl = install ? install->ReadString("Web", "NewsFeedURL", "") : GString();
    const GString installDate = install ? install->ReadString("Install", "InstallDate", "") : GString();
    // Switched on again later: the one made before goes first.
    delete NewsCenter;
    NewsCenter = new GcNFC(nullptr, feedUrl, installDate, &NewsListener);
    NewsCenter->SetVisible(g_config.showNewsCenter);
    if (MainToolBarPanel)
        MainToolBarPanel->Add(NewsCenter);
    if (MainToolBarPanel)
        MainToolBarPanel->SetRightItem(NewsCenter);
    const std::unique_ptr<GIniFile> user(OpenUserIni());
    // Whatever the start reports, the centre stays; without its library it is idle. Placed first,
    // its window is the one the host's indicator lives in.
    NewsCenter->Init(user ? user->ReadString("NFC", "ItemStates", "") : GString());
    return 0;
}

void NFCListener::OnShowHelp()
{
    m_help.ShowTopic(m_owner ? m_owner->GetHandle() : nullptr, "8949.htm");
}

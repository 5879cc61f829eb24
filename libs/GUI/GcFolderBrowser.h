// Lets the user pick a folder of the file system with the shell's folder-browsing dialog.
#pragma once
#include "GString.h"

#include "dialogs/folderbrowser.h"
#include "wintypes.h"

class GcFolderBrowser
{
  public:
    // The title shows above the folder tree; the tree starts at the desktop.
    GcFolderBrowser(HWND owner, const GString& title);
    GcFolderBrowser(const GcFolderBrowser&) = delete;
    GcFolderBrowser& operator=(const GcFolderBrowser&) = delete;

    // True with the chosen folder, ending in the separator, in out when the user confirmed one;
    // false with out unchanged when the user cancelled.
    bool Execute(GString& out);

  private:
    HWND m_owner;
    GString m_title;
    BROWSEINFOA m_info{};
    char m_displayName[MAX_PATH] = {};
};

/*
 * Runs the shell's folder-browsing dialog and turns the item list it returns into a path. The
 * constructor prepares one request structure, and each Execute call shows the dialog with it.
 */
#include "GcFolderBrowser.h"

#include "Exception.h"
#include "GFileName.h"
#include "shell/desktopfolder.h"
#include "shell/taskallocator.h"

GcFolderBrowser::GcFolderBrowser(HWND owner, const GString& title) : m_owner(owner), m_title(title)
{
    m_info.hwndOwner = m_owner;
    m_info.pidlRoot = nullptr;
    m_info.pszDisplayName = m_displayName;
    // The request only points at m_title and m_displayName, so both must stay in place as long as
    // the object lives.
    m_info.lpszTitle = m_title.GetData();
    m_info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    m_info.lpfn = nullptr;
    m_info.lParam = 0;
    m_info.iImage = 0;
}

bool GcFolderBrowser::Execute(GString& out)
{
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&m_info);
    if (!chosen)
        return false;
    char path[MAX_PATH] = "";
    const bool hasPath = SHGetPathFromIDListA(chosen, path);
    LPMALLOC allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        throw Exception("The shell's allocator is not available.");
    // The item list is the caller's to free with the shell's allocator. Freeing it before the path
    // test covers the return without a path too.
    allocator->Free(chosen);
    allocator->Release();
    // Only file-system folders can be confirmed; one without a path counts as no choice.
    if (!hasPath || !path[0])
        return false;
    GFileName folder(path);
    folder.AppendSeparator();
    out = folder;
    return true;
}

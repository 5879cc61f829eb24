// The file dialog's list of the folder's entries: icon and name per row, one or several
// selected. It reads the entries from the dialog's list and draws them itself.
#pragma once
#include "filedialogfolder.h"
#include "wintypes.h"

#include <vector>

struct DRAWITEMSTRUCT;

namespace win32::dialogs
{

class FileListPane
{
  public:
    HWND Create(HWND parent, int id, bool multiple);
    HWND Window() const { return m_list; }

    // Shows the entries (the pane keeps a pointer: they must outlive the next call).
    void SetEntries(const std::vector<FolderEntry>* entries);
    std::vector<int> Selected() const;
    int Focused() const;
    void Select(int index, bool only);

    // The dialog's WM_DRAWITEM for the pane.
    void Draw(const DRAWITEMSTRUCT& item) const;

  private:
    HWND m_list = nullptr;
    bool m_multiple = false;
    const std::vector<FolderEntry>* m_entries = nullptr;
};

} // namespace win32::dialogs

// The file dialog's list of the folder's entries: a report list view (name, size, type, date)
// whose rows the dialog's entries supply on request, so that a folder of thousands of files only
// sets the count. One or several rows may be selected.
#pragma once
#include "filedialogfolder.h"
#include "wintypes.h"

#include <vector>

struct NMHDR;

namespace win32::dialogs
{

class FileListPane
{
  public:
    enum class Event
    {
        None,
        SelectionChanged,
        Activated,
    };

    HWND Create(HWND parent, int id, bool multiple);
    HWND Window() const { return m_list; }

    // Shows the entries (the pane keeps a pointer: they must outlive the next call).
    void SetEntries(const std::vector<FolderEntry>* entries);
    std::vector<int> Selected() const;
    int Focused() const;

    // The dialog's WM_NOTIFY from the list: supplies texts and icons, and says what happened.
    Event Notify(NMHDR* header) const;

  private:
    HWND m_list = nullptr;
    const std::vector<FolderEntry>* m_entries = nullptr;
};

} // namespace win32::dialogs

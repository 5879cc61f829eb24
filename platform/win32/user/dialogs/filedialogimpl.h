// The state of one running file dialog, shared by its files (the dialog procedure, the layout,
// the list).
#pragma once
#include "filedialog.h"
#include "filedialogfolder.h"
#include "filefilter.h"
#include "filelistpane.h"

#include <string>
#include <vector>

namespace win32::dialogs
{

// A control of the child template and where it was put first, to move it with the dialog.
struct TemplateControl
{
    HWND hwnd = nullptr;
    RECT placed{};
    bool right = false; // right of the standard area: moves with its width
    bool below = false; // below it: moves with its height
};

struct FileDialogState
{
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    DWORD error = 0;

    HWND dlg = nullptr;
    HWND child = nullptr; // the hook's window (the child template, or an empty one for a bare hook)
    FileListPane list;

    FileFilter filter;
    std::size_t type = 0;           // 0-based entry of the filter
    std::vector<std::string> typed; // patterns typed into the name box, until the type changes
    std::string defExt;
    std::string folder;
    std::vector<std::string> lookIn; // the folders of the "Look in" combo, root first
    std::vector<FolderEntry> entries;

    // Layout: the standard area's place and size in the client area, the client size it was made
    // for, and the child template's controls.
    RECT area{};
    SIZE base{};
    SIZE minTrack{};
    std::vector<TemplateControl> templateControls;

    // The name box: its text before the last change (completion appends only while typing on),
    // and whether the dialog itself is changing it.
    std::size_t lastTyped = 0;
    bool settingName = false;
    bool selectionPending = false;
};

FileDialogState* StateOf(HWND dlg);

} // namespace win32::dialogs

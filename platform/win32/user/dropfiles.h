// Files dropped from other programs: the display's DropFiles event becomes WM_DROPFILES, posted
// to the window under the drop point that accepts files (DragAcceptFiles), or the nearest
// ancestor that does. Its wParam is an HDROP, a global memory block that the receiver reads with
// DragQueryFileA and frees with DragFinish.
#pragma once
#include "Display.h"
#include "wintypes.h"

#include <string>
#include <vector>

DECLARE_BROVISTA_HANDLE(HDROP);

// The layout of the block behind an HDROP: the names follow at pFiles, each zero-terminated,
// the list ended by an empty name.
struct DROPFILES
{
    DWORD pFiles;
    POINT pt; // the drop point in the client coordinates of the receiving window
    BOOL fNC; // the point lies in the non-client area
    BOOL fWide;
};

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. lpszFile null: the length of that name without its
// terminator. Otherwise copies the name, cut to cch - 1 characters, and returns the characters
// copied. 0 for an unknown handle or index.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
#define DragQueryFile DragQueryFileA
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt);
// Frees the block.
void DragFinish(HDROP hDrop);

namespace win32::dropfiles
{
// Builds the block of a drop on the window at the screen point: null when it cannot be made.
HDROP MakeDrop(HWND hwnd, POINT screen, const std::vector<std::string>& files);
// The display's DropFiles events.
void HandleDisplayEvent(const display::Event& e);
} // namespace win32::dropfiles

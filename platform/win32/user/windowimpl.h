// The helpers that the window files (window, windowpos, windowlookup, windowdata) share: the
// native window of a top-level window, unlinking and Z order, and argument checks. Not for the
// program's code. All but EnsureSystem, SendSizeAndMove and MissingArg are called with the lock held.
#pragma once
#include "wndtree.h"

#include <vector>

namespace win32::wnd
{

// window: once per process, the desktop window and the hand-over from our other processes.
void EnsureSystem();
// window: the native window of a top-level window: its place, whether it shows, its shape;
// making and dropping it.
display::Rect NativeRect(const Window* w);
bool ShowsNatively(const Window* w);
void SendShapeToNative(Window* w);
void MakeNative(Window* w);
void DropNative(Window* w);
// window: the descendants of a window, parents before children.
void CollectDescendants(const Window* w, std::vector<HWND>& out);
// window: a handle of a window of another of our processes.
bool IsForeign(HWND hwnd);
// window: sets ERROR_INVALID_PARAMETER where a required pointer argument is missing.
bool MissingArg(const void* p);

// windowpos: takes a window out of its parent's list of children.
void Unlink(Window* w);
bool IsTopmost(const Window* w);
// windowpos: inserts a top-level window at the front of its band (topmost windows first).
void InsertTopLevelFront(Window* w);
// windowpos: gives the display the Z order of the native windows.
void SyncNativeZOrder();
// windowpos: sends WM_SIZE and WM_MOVE for the client area's size and place.
void SendSizeAndMove(HWND hwnd);

} // namespace win32::wnd

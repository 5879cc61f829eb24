// Cursors and the pointer: the system's shapes, cursors of modules' CURSOR resources, the
// calling thread's current cursor, the show count, the pointer position and its confinement.
// The display driver knows only a fixed set of shapes: a cursor of a resource is shown as the
// nearest of them and keeps its image for a driver that can show it.
#pragma once
#include "Display.h"
#include "message.h"
#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

DECLARE_BROVISTA_HANDLE(HICON);
typedef HICON HCURSOR;

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZE MAKEINTRESOURCEA(32640)
#define IDC_ICON MAKEINTRESOURCEA(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif

// With a null instance, one of the IDC_ shapes. With a module, its CURSOR resource of that name
// or id (the bytes of a .cur file, or a hot spot followed by an image as Windows stores it).
// Either way the handle is shared: the same one on every call, never to be destroyed.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return LoadCursorA(hInstance, lpCursorName);
}
// A monochrome cursor of AND and XOR planes (rows padded to 16 bits), owned by the caller.
HCURSOR CreateCursor(HINSTANCE hInst, int xHotSpot, int yHotSpot, int nWidth, int nHeight,
                     const void* pvANDPlane, const void* pvXORPlane);
// Frees a cursor made by CreateCursor; shared cursors stay (TRUE all the same).
BOOL DestroyCursor(HCURSOR hCursor);

// Makes the cursor the calling thread's current one (null: no cursor shown) and returns the one
// before. A thread starts with the arrow.
HCURSOR SetCursor(HCURSOR hCursor);
// The calling thread's current cursor. While the thread is attached to the other programs'
// thread (AttachThreadInput), the pointer the screen shows, as a cursor with its picture (valid,
// also after detaching, until the next such call; null when the display cannot tell).
HCURSOR GetCursor();
// Joins (or leaves) the input state of another thread. Here the calling thread may join the
// thread of the other programs' windows (win32::screenwindow::kThreadId), whose current cursor
// is the pointer the screen shows; FALSE (ERROR_INVALID_PARAMETER) for any other pair.
BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach);
// Raises (TRUE) or lowers the display count and returns the new count; the cursor shows while
// the count is 0 or more. It starts at 0.
int ShowCursor(BOOL bShow);

// The pointer position in screen coordinates.
BOOL GetCursorPos(LPPOINT lpPoint);
// Moves the pointer, kept inside the virtual screen and the confining rectangle; the windows
// see the move as the user's.
BOOL SetCursorPos(int X, int Y);
// Confines the pointer to the rectangle (null frees it); the rectangle is kept inside the
// virtual screen.
BOOL ClipCursor(const RECT* lpRect);
// The confining rectangle, or the virtual screen when the pointer is free.
BOOL GetClipCursor(LPRECT lpRect);

namespace win32
{

// The IDC_ number of a system cursor handle, 0 for null and for any other handle.
int SystemCursorId(HCURSOR cursor);

// The shape the display shows for the cursor; Hidden for null or an unknown handle.
display::Cursor DisplayShapeOf(HCURSOR cursor);

// The image of a cursor: its hot spot and size and, for cursors of resources and CreateCursor,
// the raw bytes (the .cur file or resource, or the AND plane followed by the XOR plane). False
// for an unknown handle.
struct CursorImage
{
    int hotX = 0, hotY = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    bool planes = false; // bytes are CreateCursor's AND and XOR planes
    // A cursor of a picture (another program's pointer): straight-alpha 0xAARRGGBB words, rows
    // from the top.
    std::vector<std::uint32_t> argb;
};
bool GetCursorImage(HCURSOR cursor, CursorImage& image);
// A cursor of the picture in image.argb (width x height words) with its hot spot, owned by the
// caller (DestroyCursor); null when the picture is empty or larger than 256 pixels a side.
HCURSOR CreateCursorFromImage(const CursorImage& image);

// The shape that should be on the screen now: the current cursor of the thread that last set
// one, or Hidden while the display count is below 0.
display::Cursor VisibleCursorShape();

} // namespace win32

namespace win32::pointer
{

// The pointer position as the window system knows it; Set keeps it inside the virtual screen
// and the confining rectangle and tells whether that moved it from where it was asked to be.
POINT Position();
bool SetPosition(POINT& pt);
// Keeps a point inside the confining rectangle and the virtual screen.
POINT Confine(POINT pt);
// Forgets the confining rectangle, the show count and the threads' cursors (tests).
void Reset();

} // namespace win32::pointer

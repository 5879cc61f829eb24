// Icons: made from a colour bitmap and a mask, the system's stock icons, icons of modules' ICON
// resources (the bytes of a .ico file), and drawing them. Icon handles live in a table of their
// own whose values can never be cursor handles; DestroyIcon and DestroyCursor each refuse the
// other's.
#pragma once
#include "cursor.h"
#include "wintypes.h"

#include <cstddef>
#include <cstdint>

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_SHIELD MAKEINTRESOURCEA(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

// An icon of the mask (1 = keep the background) and the colour bitmap, both copied. A 32-bit
// colour bitmap with any non-zero fourth byte is drawn by that byte as per-pixel alpha (straight,
// not premultiplied) and its mask is then ignored. Without a colour bitmap the mask is twice the
// height: the AND plane above the XOR plane. Owned by the caller.
HICON CreateIconIndirect(PICONINFO piconinfo);
// New bitmaps the caller deletes: the mask (monochrome) and the colour (32-bit, its fourth byte
// the alpha when the icon has one), or the double-height mask alone for a monochrome icon. A
// cursor with a picture (of a resource, of CreateCursor, of another program's pointer) answers
// too, with fIcon FALSE and its hot spot; the system shapes have no picture here.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// A new icon of the same image, owned by the caller.
HICON CopyIcon(HICON hIcon);
// Frees an icon the caller owns; shared icons stay (TRUE all the same). FALSE with
// ERROR_INVALID_ICON_HANDLE for anything that is not an icon (cursors included).
BOOL DestroyIcon(HICON hIcon);

// With a null instance, one of the IDI_ stock icons (32 x 32). With a module, its ICON resource
// of that name or id (the bytes of a .ico file; the image nearest 32 x 32 is taken). Shared:
// the same handle on every call, never to be destroyed.
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
inline HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName)
{
    return LoadIconA(hInstance, lpIconName);
}

// Draws the icon's mask (DI_MASK, with SRCAND), image (DI_IMAGE, with SRCCOPY alone or SRCINVERT
// after the mask), or both (DI_NORMAL) stretched to cx x cy at the logical point. A zero cx or cy
// is the icon's own size, or the system icon size with DI_DEFAULTSIZE. Icons with alpha are
// blended under DI_NORMAL. With a brush the drawing is made off screen on that brush and copied
// in one step. istepIfAniCur is ignored: no icon here has frames. Cursors with a picture are drawn
// as icons (GetIconInfo).
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// DrawIconEx at the icon's own size with DI_NORMAL.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

namespace win32
{

// An icon made from the bytes of a .ico file, taking the image nearest cx x cy (0 for the system
// icon size). BMP images of 1, 4, 8, 24 and 32 bits are read; PNG images are passed over. Null
// with ERROR_INVALID_DATA for damaged or truncated bytes or when no image can be read. Owned by
// the caller.
HICON CreateIconFromIcoBytes(const std::uint8_t* data, std::size_t size, int cx, int cy);

// True for a handle of a live icon.
bool IsIconHandle(HICON icon);

} // namespace win32

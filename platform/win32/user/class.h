// Window classes: registration, look-up and the class data. A class is known by its name (ASCII
// case ignored) together with the module that registered it; CS_GLOBALCLASS classes and the
// system's own classes are found from every module.
#pragma once
#include "cursor.h"
#include "message.h"
#include "wintypes.h"

typedef WORD ATOM;

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// Class data (GetClassLong)
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCL_HICONSM (-34)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCLP_HICONSM (-34)

#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif

struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA* LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA* LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

// Returns the class atom (0xC000 and above), 0 when the name is taken for the module or the
// record is invalid (no procedure or name, negative extra sizes, more than 40 extra bytes each).
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
// lpClassName may be a name or an atom. The record's name pointer is the caller's own string.
BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// Class data of the window's class: the GCL_ values and the cbClsExtra bytes at offsets from 0.
// Pointer-sized values are kept whole (see GetWindowLongA).
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
inline ULONG_PTR GetClassLongA(HWND hWnd, int nIndex)
{
    return GetClassLongPtrA(hWnd, nIndex);
}
inline ULONG_PTR SetClassLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return SetClassLongPtrA(hWnd, nIndex, dwNewLong);
}
WORD GetClassWord(HWND hWnd, int nIndex);

// Calls a window procedure (a subclassing window's saved one, say) with the message.
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

inline ATOM RegisterClass(const WNDCLASSA* lpWndClass)
{
    return RegisterClassA(lpWndClass);
}
inline ATOM RegisterClassEx(const WNDCLASSEXA* lpwcx)
{
    return RegisterClassExA(lpwcx);
}
inline BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance)
{
    return UnregisterClassA(lpClassName, hInstance);
}
inline BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
    return GetClassInfoA(hInstance, lpClassName, lpWndClass);
}
inline BOOL GetClassInfoEx(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx)
{
    return GetClassInfoExA(hInstance, lpszClass, lpwcx);
}
inline int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    return GetClassNameA(hWnd, lpClassName, nMaxCount);
}
inline LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

namespace win32
{

// Registers one of the system's own classes (the dialog class, the standard controls): found
// from every module, never unregistered by the program. The record's hInstance is ignored.
ATOM RegisterSystemClass(const WNDCLASSEXA& wc);

} // namespace win32

// Message boxes: real modal dialogs made in memory, sized to their text. A handler put in place
// with SetMessageBoxHandler answers instead of the box; without a person to ask (the headless
// display) and without a scripted answer hook (scripted.h), the box writes "caption: text" to
// stderr and answers with its default button at once.
#pragma once
#include "wintypes.h"

#include <functional>

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu

#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

#define MB_USERICON 0x00000080u

#ifndef HELPINFO_WINDOW
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;
#endif

typedef void(CALLBACK* MSGBOXCALLBACK)(LPHELPINFO lpHelpInfo);

struct MSGBOXPARAMSA
{
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpszText;
    LPCSTR lpszCaption;
    DWORD dwStyle;
    LPCSTR lpszIcon; // with MB_USERICON: an icon of hInstance
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback; // called instead of WM_HELP to the owner
    DWORD dwLanguageId;
};
typedef const MSGBOXPARAMSA* LPCMSGBOXPARAMSA;

// Shows a box and returns the id of the button chosen. A null caption is "Error", a null text
// the empty text.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);
// 0 for a null or wrongly sized record.
int MessageBoxIndirectA(LPCMSGBOXPARAMSA lpmbp);
#define MessageBoxEx MessageBoxExA
#define MessageBoxIndirect MessageBoxIndirectA

inline int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

namespace win32
{

// What a message box does: gets the owner, the text and caption (never null) and the type, and
// returns the button id.
using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

// Puts a handler in place; an empty one restores the default. Returns the handler in place before
// (empty for the default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The id of the default button of a box of the type (MB_DEFBUTTONn among the type's buttons).
int DefaultMessageBoxButton(UINT type);

} // namespace win32

// Dialogs: their controls by id (text, numbers, check states, messages) and the order of the
// controls for the tab and arrow keys.
#include "dialog.h"
#include "dialogimpl.h"

#include "error.h"
#include "wndtree.h"

#include <climits>
#include <cstdio>

using namespace win32::dlg;

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    // Looks at direct children, and the first match wins when ids repeat. The id is compared both
    // as given and cut to 16 bits, so -1 finds a control stored as -1 or as 65535.
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongPtrA(c, GWLP_ID) == static_cast<LONG_PTR>(static_cast<WORD>(nIDDlgItem)) ||
            GetWindowLongPtrA(c, GWLP_ID) == static_cast<LONG_PTR>(nIDDlgItem))
            return c;
    SetLastError(IsWindow(hDlg) ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // For a window that is no child, Win32 keeps a menu handle in the id's place, so there is no
    // id to return.
    if (!(Style(hWnd) & WS_CHILD))
        return 0;
    return static_cast<int>(GetWindowLongPtrA(hWnd, GWLP_ID));
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    return ctl ? SetWindowTextA(ctl, lpString) : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
    // Emptied first, so a missing control still leaves a proper string.
    if (lpString && cchMax > 0)
        lpString[0] = '\0';
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    if (!ctl)
        return 0;
    return static_cast<UINT>(std::max(0, GetWindowTextA(ctl, lpString, cchMax)));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // The longest text is "-2147483648", 11 characters and the zero.
    char text[16];
    if (bSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
    else
        std::snprintf(text, sizeof text, "%u", uValue);
    return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

// Accepts spaces, a sign if bSigned, digits, then spaces again: " 42 " gives 42, while "12a", an
// empty text or an unsigned "-5" fail. Failure returns 0, so a caller needs lpTranslated to tell
// it from an entered 0.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    if (lpTranslated)
        *lpTranslated = FALSE;
    char text[64];
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    if (!ctl)
        return 0;
    const int n = GetWindowTextA(ctl, text, sizeof text);
    const char* p = text;
    const char* end = text + std::max(0, n);
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (bSigned && p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9')
        return 0;
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9')
    {
        v = v * 10 + (*p++ - '0');
        // Tested after each digit, so v cannot overflow however many follow; 4294967296 stops
        // here.
        if (v > 0xFFFFFFFFll)
            return 0;
    }
    while (p < end && *p == ' ')
        ++p;
    if (p != end)
        return 0;
    if (negative)
        v = -v;
    // The loop lets 3000000000 through, which fits an unsigned result but not a signed one.
    if (bSigned ? (v < INT_MIN || v > INT_MAX) : v > 0xFFFFFFFFll)
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    // A missing control gives 0, the value of BST_UNCHECKED, so IsDlgButtonChecked reports it as
    // not checked.
    return ctl ? SendMessageA(ctl, Msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND ctl = GetDlgItem(hDlg, nIDButton);
    if (!ctl)
        return FALSE;
    SendMessageA(ctl, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow(hDlg))
        return FALSE;
    // Goes by the id range, not the window order; ids without a control are skipped.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND ctl = GetDlgItem(hDlg, id))
            SendMessageA(ctl, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    if (controls.empty())
        return nullptr;
    const auto n = static_cast<long>(controls.size());
    long at = -1;
    for (long i = 0; i < n; ++i)
        if (controls[i] == hCtl)
            at = i;
    const long step = bPrevious ? -1 : 1;
    // When hCtl is not in the list, the start lies just outside it, so the first step lands on the
    // first control, or on the last when going back.
    long i = at < 0 ? (bPrevious ? n : -1) : at;
    for (long k = 0; k < n; ++k)
    {
        // The added n keeps the index from going negative: one back from 0 among 5 controls, -1 %
        // 5 is -1, which becomes 4.
        i = ((i + step) % n + n) % n;
        HWND c = controls[i];
        if ((Style(c) & WS_TABSTOP) && IsUsable(c))
            return c;
    }
    return hCtl && IsWindow(hCtl) ? hCtl : nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    const auto n = static_cast<long>(controls.size());
    long at = -1;
    for (long i = 0; i < n; ++i)
        if (controls[i] == hCtl)
            at = i;
    if (at < 0)
        return GetNextDlgTabItem(hDlg, nullptr, bPrevious);
    // The group: from the last WS_GROUP control at or before it to the next WS_GROUP control.
    long start = at;
    while (start > 0 && !(Style(controls[start]) & WS_GROUP))
        --start;
    // In the print dialog, Portrait opens a group that the next WS_GROUP control ends after two
    // buttons, so an arrow key from Landscape wraps to Portrait.
    long end = at + 1;
    while (end < n && !(Style(controls[end]) & WS_GROUP))
        ++end;
    const long size = end - start;
    const long step = bPrevious ? -1 : 1;
    long i = at - start;
    for (long k = 0; k < size; ++k)
    {
        i = ((i + step) % size + size) % size;
        HWND c = controls[start + i];
        // WS_TABSTOP is not asked for, since radio buttons after the first may lack it, as
        // Landscape does.
        if (IsUsable(c))
            return c;
    }
    return hCtl;
}

// The records of owner-drawn controls and menu items (WM_MEASUREITEM, WM_DRAWITEM).
#pragma once
#include "wintypes.h"

// CtlType holds one of these kinds. They are plain numbers, not bits: ODT_COMBOBOX is 3, which
// equals 1 | 2, so compare with == and never mask.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

// Bits that combine in itemAction, so test each with &.
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u

// Bits that combine in itemState: a selected item with the focus has 0x0001 | 0x0010 = 0x0011.
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u
#define ODS_COMBOBOXEDIT 0x1000u
#define ODS_HOTLIGHT 0x0040u
#define ODS_INACTIVE 0x0080u
#define ODS_NOACCEL 0x0100u
#define ODS_NOFOCUSRECT 0x0200u


// The owner answers WM_MEASUREITEM by writing itemWidth and itemHeight here.
struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// hwndItem is the menu handle for ODT_MENU.
struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
typedef DRAWITEMSTRUCT* PDRAWITEMSTRUCT;

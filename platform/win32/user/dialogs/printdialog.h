// The print dialog (PrintDlg): choose a printer, its paper and orientation, what to print and how
// many copies; with PD_PRINTSETUP only printer, paper and orientation ("Print Setup"). With
// PD_RETURNDEFAULT it shows nothing and hands back the default printer. The chosen printer comes
// back as new DEVMODE and DEVNAMES blocks (the caller's old ones are freed) and, with PD_RETURNDC
// or PD_RETURNIC, as a printer DC.
//
// Hooks and custom templates are not offered: flags asking for them fail with
// CDERR_INITIALIZATION. When nobody can answer the dialog (no display a person sees, no scripted
// answers), it ends as if cancelled.
#pragma once
#include "devmode.h"
#include "wintypes.h"

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000

struct PRINTDLGA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA PRINTDLG;
typedef PRINTDLGA* LPPRINTDLGA;
typedef PRINTDLGA* LPPRINTDLG;

// TRUE on OK (or PD_RETURNDEFAULT); FALSE on Cancel (CommDlgExtendedError 0) or on an error
// (its code there).
BOOL PrintDlgA(LPPRINTDLGA lppd);
inline BOOL PrintDlg(LPPRINTDLGA lppd)
{
    return PrintDlgA(lppd);
}

namespace win32
{
// The controls of the print dialog, for scripted answers and tests.
enum PrintDialogControl : int
{
    kPrintPrinter = 1139, // printer combo box
    kPrintType = 1093,
    kPrintWhere = 1094,
    kPrintComment = 1095,
    kPrintPaper = 1137,    // paper size combo box
    kPrintPortrait = 1072, // orientation radio buttons
    kPrintLandscape = 1073,
    kPrintAll = 1056, // range radio buttons
    kPrintSelection = 1057,
    kPrintPages = 1058,
    kPrintFrom = 1152, // page edits
    kPrintTo = 1153,
    kPrintCopies = 1154,
    kPrintCollate = 1041,
};
} // namespace win32

// The page setup dialog (PageSetupDlg): paper size, orientation and margins, with a picture of
// the page, and a "Printer..." button that opens the print set-up. Sizes and margins are in
// thousandths of an inch (PSD_INTHOUSANDTHSOFINCHES) or hundredths of a millimetre
// (PSD_INHUNDREDTHSOFMILLIMETERS); without either flag in the unit of the user's locale, and the
// flag of the unit used is set on return. With PSD_RETURNDEFAULT nothing is shown: the default
// printer's blocks, paper size and margins come back.
//
// Hooks and custom templates are not offered: flags asking for them fail with
// CDERR_INITIALIZATION. When nobody can answer the dialog, it ends as if cancelled.
#pragma once
#include "devmode.h"
#include "wintypes.h"

typedef UINT_PTR(CALLBACK* LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INWININIINTLMEASURE 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEMARGINS 0x00000010
#define PSD_DISABLEPRINTER 0x00000020
#define PSD_NOWARNING 0x00000080
#define PSD_DISABLEORIENTATION 0x00000100
#define PSD_DISABLEPAPER 0x00000200
#define PSD_RETURNDEFAULT 0x00000400
#define PSD_SHOWHELP 0x00000800
#define PSD_ENABLEPAGESETUPHOOK 0x00002000
#define PSD_ENABLEPAGESETUPTEMPLATE 0x00008000
#define PSD_ENABLEPAGESETUPTEMPLATEHANDLE 0x00020000
#define PSD_ENABLEPAGEPAINTHOOK 0x00040000
#define PSD_DISABLEPAGEPAINTING 0x00080000
#define PSD_NONETWORKBUTTON 0x00200000

struct PAGESETUPDLGA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPAGESETUPHOOK lpfnPageSetupHook;
    LPPAGEPAINTHOOK lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
};
typedef PAGESETUPDLGA PAGESETUPDLG;
typedef PAGESETUPDLGA* LPPAGESETUPDLGA;
typedef PAGESETUPDLGA* LPPAGESETUPDLG;

// TRUE on OK (or PSD_RETURNDEFAULT); FALSE on Cancel (CommDlgExtendedError 0) or an error.
BOOL PageSetupDlgA(LPPAGESETUPDLGA lppsd);
inline BOOL PageSetupDlg(LPPAGESETUPDLGA lppsd)
{
    return PageSetupDlgA(lppsd);
}

namespace win32
{
// The controls of the page setup dialog, for scripted answers and tests.
enum PageSetupControl : int
{
    kSetupPaper = 1137,
    kSetupPortrait = 1056,
    kSetupLandscape = 1057,
    kSetupLeft = 1155,
    kSetupTop = 1156,
    kSetupRight = 1157,
    kSetupBottom = 1158,
    kSetupPreview = 1080,
    kSetupPrinter = 1026, // the "Printer..." button
};
// Whether the user's locale measures in inches (its territory is the US, Liberia or Myanmar).
bool LocaleUsesInches();
} // namespace win32

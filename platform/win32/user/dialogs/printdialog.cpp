/*
 * Runs the print and print setup dialogs from a template built in memory. PrintDlgA checks the
 * record, turns the caller's blocks into a PrinterChoice and hands a PrintDialog on its stack to
 * PrintDialogProc through the init parameter. Init copies that state into the controls; changes of
 * printer, paper and orientation then go straight into the working choice, while Accept reads
 * range and copies on OK. The dialog's choice reaches the caller's blocks after OK, so a cancel
 * drops it. ReturnDC comes last, since it needs the final printer and settings.
 */
#include "printdialog.h"

#include "commdlgerror.h"
#include "dialog.h"
#include "msgbox.h"
#include "papercombo.h"
#include "printdc.h"
#include "printdialogtemplate.h"
#include "printerchoice.h"
#include "scripted.h"
#include "windows.h"

#include <string>
#include <vector>

namespace
{

using namespace win32;

// Features the dialog cannot honour; PrintDlgA refuses a record that sets one of them rather than
// ignore it.
constexpr DWORD kUnsupported = PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_ENABLEPRINTTEMPLATE |
                               PD_ENABLESETUPTEMPLATE | PD_ENABLEPRINTTEMPLATEHANDLE |
                               PD_ENABLESETUPTEMPLATEHANDLE;
// Must stay within a WORD (65535), as Accept narrows the count to one for nCopies.
constexpr int kMaxCopies = 9999;

// State of one dialog run, reached from the dialog procedure through DWLP_USER.
struct PrintDialog
{
    PRINTDLGA* pd = nullptr;
    // When true, Build makes no range or copies controls, so Init and Accept leave those fields
    // alone.
    bool setup = false;
    std::vector<PrinterInfo> printers;
    // The working copy, edited while the dialog runs.
    PrinterChoice choice;
};

// Null until WM_INITDIALOG has stored the pointer, so the message handlers must allow for that.
PrintDialog* StateOf(HWND hDlg)
{
    return reinterpret_cast<PrintDialog*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// Called from Init as well as on a selection change, because CB_SETCURSEL sends no CBN_SELCHANGE.
void ShowPrinter(HWND hDlg, const PrinterInfo& p)
{
    SetDlgItemTextA(hDlg, kPrintType, p.model.c_str());
    SetDlgItemTextA(hDlg, kPrintWhere, p.isFile ? "Documents folder" : p.location.c_str());
    SetDlgItemTextA(hDlg, kPrintComment, p.comment.c_str());
}

void EnablePageEdits(HWND hDlg, bool enable)
{
    EnableWindow(GetDlgItem(hDlg, kPrintFrom), enable);
    EnableWindow(GetDlgItem(hDlg, kPrintTo), enable);
}

void Init(HWND hDlg, PrintDialog& d)
{
    const PRINTDLGA& pd = *d.pd;
    HWND printers = GetDlgItem(hDlg, kPrintPrinter);
    for (size_t i = 0; i < d.printers.size(); ++i)
    {
        // Items go in by vector order and Build sets no CBS_SORT, so combo index i is printers[i];
        // the selection handler relies on that.
        SendMessageA(printers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.printers[i].name.c_str()));
        if (d.printers[i].name == d.choice.printer.name)
            SendMessageA(printers, CB_SETCURSEL, i, 0);
    }
    ShowPrinter(hDlg, d.choice.printer);
    FillPaperCombo(GetDlgItem(hDlg, kPrintPaper), d.choice.settings);
    CheckRadioButton(hDlg, kPrintPortrait, kPrintLandscape,
                     d.choice.settings.landscape ? kPrintLandscape : kPrintPortrait);
    if (d.setup)
        return;
    // Pages win over a selection when both flags are set, and a flag whose range is disabled does
    // not count: PD_PAGENUMS with PD_NOPAGENUMS falls through to the selection test, then to All.
    const int range = (pd.Flags & PD_PAGENUMS) && !(pd.Flags & PD_NOPAGENUMS)     ? kPrintPages
                      : (pd.Flags & PD_SELECTION) && !(pd.Flags & PD_NOSELECTION) ? kPrintSelection
                                                                                  : kPrintAll;
    // Relies on the three range ids being consecutive, 1056 to 1058; Pages has the last id though
    // it stands before Selection on the dialog.
    CheckRadioButton(hDlg, kPrintAll, kPrintPages, range);
    EnableWindow(GetDlgItem(hDlg, kPrintSelection), !(pd.Flags & PD_NOSELECTION));
    EnableWindow(GetDlgItem(hDlg, kPrintPages), !(pd.Flags & PD_NOPAGENUMS));
    if (!(pd.Flags & PD_NOPAGENUMS))
    {
        SetDlgItemInt(hDlg, kPrintFrom, pd.nFromPage, FALSE);
        SetDlgItemInt(hDlg, kPrintTo, pd.nToPage, FALSE);
    }
    EnablePageEdits(hDlg, range == kPrintPages);
    // With the flag the count comes from the DEVMODE settings, without it from nCopies, where 0
    // shows as 1.
    const bool devModeCopies = (pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE) != 0;
    const int copies = devModeCopies ? d.choice.settings.copies : (pd.nCopies ? pd.nCopies : 1);
    SetDlgItemInt(hDlg, kPrintCopies, UINT(copies), FALSE);
    CheckDlgButton(hDlg, kPrintCollate,
                   (devModeCopies ? d.choice.settings.collate : (pd.Flags & PD_COLLATE) != 0)
                       ? BST_CHECKED
                       : BST_UNCHECKED);
}

// A number from an edit in [low, high]; otherwise the user is told and the edit gets the focus.
bool ReadNumber(HWND hDlg, int id, UINT low, UINT high, UINT& value, const std::string& complaint)
{
    BOOL ok = FALSE;
    // An entered 0 and a text that is no number both return 0; ok tells them apart.
    value = GetDlgItemInt(hDlg, id, &ok, FALSE);
    if (ok && value >= low && value <= high)
        return true;
    char caption[64] = {};
    GetWindowTextA(hDlg, caption, sizeof caption);
    MessageBoxA(hDlg, complaint.c_str(), caption, MB_OK | MB_ICONWARNING);
    HWND edit = GetDlgItem(hDlg, id);
    SetFocus(edit);
    // Selects the whole text, so typing replaces the wrong entry.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return false;
}

// Reads the controls into the caller's record; false (the dialog stays) when an entry is wrong.
bool Accept(HWND hDlg, PrintDialog& d)
{
    PRINTDLGA& pd = *d.pd;
    if (!d.setup)
    {
        // Works on a copy of the flags, and pd stays untouched until the last check has passed, so
        // a refused entry leaves the record as it was. The old choice must be cleared: flags 0x102
        // (PD_RETURNDC and PD_PAGENUMS) with All checked come out as 0x100.
        DWORD flags = pd.Flags & ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE);
        // Unless Pages is checked, these keep the caller's numbers.
        UINT from = pd.nFromPage, to = pd.nToPage;
        if (IsDlgButtonChecked(hDlg, kPrintPages) == BST_CHECKED)
        {
            const std::string range = "Enter page numbers between " + std::to_string(pd.nMinPage) + " and " +
                                      std::to_string(pd.nMaxPage) + ".";
            // The second read takes the first one's result as its lower bound, so the order
            // matters: with pages 1 to 10 and a start of 5, an end of 3 is refused and 5 to 10
            // pass.
            if (!ReadNumber(hDlg, kPrintFrom, pd.nMinPage, pd.nMaxPage, from, range) ||
                !ReadNumber(hDlg, kPrintTo, from, pd.nMaxPage, to, range))
                return false;
            flags |= PD_PAGENUMS;
        }
        else if (IsDlgButtonChecked(hDlg, kPrintSelection) == BST_CHECKED)
            flags |= PD_SELECTION;
        UINT copies = 1;
        if (!ReadNumber(hDlg, kPrintCopies, 1, kMaxCopies, copies,
                        "Enter a number of copies between 1 and " + std::to_string(kMaxCopies) + "."))
            return false;
        const bool collate = IsDlgButtonChecked(hDlg, kPrintCollate) == BST_CHECKED;
        // Either the printer makes the copies (the DEVMODE says how many) or the program does.
        if (pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE)
        {
            // Three copies become 3 in the settings and 1 in nCopies, or the reverse in the other
            // branch; a program that honours both counts would print nine if both said 3.
            d.choice.settings.copies = int(copies);
            d.choice.settings.collate = collate;
            pd.nCopies = 1;
        }
        else
        {
            d.choice.settings.copies = 1;
            d.choice.settings.collate = false;
            pd.nCopies = WORD(copies);
            if (collate)
                flags |= PD_COLLATE;
        }
        // The casts lose nothing: the numbers are the record's own WORDs or were held to nMaxPage.
        pd.nFromPage = WORD(from);
        pd.nToPage = WORD(to);
        pd.Flags = flags;
    }
    return true;
}

INT_PTR CALLBACK PrintDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PrintDialog* d = StateOf(hDlg);
    switch (msg)
    {
    case WM_INITDIALOG:
        d = reinterpret_cast<PrintDialog*>(lParam);
        // Stored before Init runs, because filling the edits can send WM_COMMAND back to this
        // procedure.
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        Init(hDlg, *d);
        // TRUE lets the dialog manager give the focus to the first tab stop.
        return TRUE;
    case WM_COMMAND:
    {
        if (!d)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kPrintPrinter && code == CBN_SELCHANGE)
        {
            const LRESULT i = SendDlgItemMessageA(hDlg, kPrintPrinter, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
            if (i >= 0 && size_t(i) < d->printers.size())
            {
                // Paper and orientation stay as chosen; resolution is the new printer's.
                PageSettings s = d->printers[size_t(i)].defaults;
                s.paper = d->choice.settings.paper;
                s.width = d->choice.settings.width;
                s.height = d->choice.settings.height;
                s.landscape = d->choice.settings.landscape;
                d->choice = PrinterChoice{d->printers[size_t(i)], s};
                ShowPrinter(hDlg, d->choice.printer);
            }
            return TRUE;
        }
        if (id == kPrintPaper && code == CBN_SELCHANGE)
        {
            TakeSelectedPaper(GetDlgItem(hDlg, kPrintPaper), d->choice.settings);
            return TRUE;
        }
        if ((id == kPrintPortrait || id == kPrintLandscape) && code == BN_CLICKED)
        {
            // An auto radio button has changed its check by the time BN_CLICKED arrives, so this
            // reads the new state.
            d->choice.settings.landscape = IsDlgButtonChecked(hDlg, kPrintLandscape) == BST_CHECKED;
            return TRUE;
        }
        if ((id == kPrintAll || id == kPrintSelection || id == kPrintPages) && code == BN_CLICKED)
        {
            EnablePageEdits(hDlg, IsDlgButtonChecked(hDlg, kPrintPages) == BST_CHECKED);
            return TRUE;
        }
        // The notification code is not tested here or for IDCANCEL, as the Enter and Escape keys
        // also arrive under these ids.
        if (id == IDOK)
        {
            if (Accept(hDlg, *d))
                EndDialog(hDlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL)
        {
            EndDialog(hDlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// The dialog's controls in dialog units.
void Build(PrintDialogTemplate& t, bool setup)
{
    constexpr DWORD tab = WS_TABSTOP;
    const DWORD drop = tab | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // A label comes just before its control, so that its mnemonic moves the focus there: Alt+N on
    // "&Name:" reaches the printer combo.
    t.Add("Static", "&Name:", -1, SS_LEFT, 14, 18, 40, 8);
    t.Add("ComboBox", "", kPrintPrinter, drop, 56, 16, 210, 100);
    t.Add("Static", "Type:", -1, SS_LEFT, 14, 34, 40, 8);
    // SS_NOPREFIX keeps an ampersand in the printer's text from turning into an underline.
    t.Add("Static", "", kPrintType, SS_LEFT | SS_NOPREFIX, 56, 34, 210, 8);
    t.Add("Static", "Where:", -1, SS_LEFT, 14, 44, 40, 8);
    t.Add("Static", "", kPrintWhere, SS_LEFT | SS_NOPREFIX, 56, 44, 210, 8);
    t.Add("Static", "Comment:", -1, SS_LEFT, 14, 54, 40, 8);
    t.Add("Static", "", kPrintComment, SS_LEFT | SS_NOPREFIX, 56, 54, 210, 8);
    t.Add("Static", "Si&ze:", -1, SS_LEFT, 14, 85, 28, 8);
    t.Add("ComboBox", "", kPrintPaper, drop, 44, 83, 92, 100);
    // WS_GROUP opens a group that runs until the next control with that style, so the arrow keys
    // stay within the two orientation buttons; the first one is the tab stop for both.
    t.Add("Button", "P&ortrait", kPrintPortrait, tab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 104, 56, 10);
    t.Add("Button", "L&andscape", kPrintLandscape, BS_AUTORADIOBUTTON, 72, 104, 64, 10);
    if (!setup)
    {
        t.Add("Button", "&All", kPrintAll, tab | WS_GROUP | BS_AUTORADIOBUTTON, 156, 82, 60, 10);
        t.Add("Button", "Pa&ges", kPrintPages, BS_AUTORADIOBUTTON, 156, 96, 38, 10);
        t.Add("Button", "&Selection", kPrintSelection, BS_AUTORADIOBUTTON, 156, 110, 60, 10);
        // WS_GROUP here ends the group of the range buttons.
        t.Add("Edit", "", kPrintFrom, tab | WS_GROUP | WS_BORDER | ES_NUMBER, 196, 95, 28, 12);
        t.Add("Static", "to", -1, SS_CENTER, 226, 97, 12, 8);
        t.Add("Edit", "", kPrintTo, tab | WS_BORDER | ES_NUMBER, 240, 95, 28, 12);
        t.Add("Static", "Number of &copies:", -1, SS_LEFT, 14, 143, 72, 8);
        t.Add("Edit", "", kPrintCopies, tab | WS_GROUP | WS_BORDER | ES_NUMBER, 88, 141, 32, 12);
        t.Add("Button", "C&ollate", kPrintCollate, tab | BS_AUTOCHECKBOX, 136, 142, 60, 10);
    }
    // Both layouts leave 6 units below the 14-unit buttons: 132 + 14 in a height of 152, 164 + 14
    // in one of 184.
    const int buttons = setup ? 132 : 164;
    t.Add("Button", "OK", IDOK, tab | WS_GROUP | BS_DEFPUSHBUTTON, 169, buttons, 50, 14);
    t.Add("Button", "Cancel", IDCANCEL, tab | BS_PUSHBUTTON, 223, buttons, 50, 14);
    // The frames come last, below the controls they hold, so clicks reach those.
    t.Add("Button", "Printer", -1, WS_GROUP | BS_GROUPBOX, 7, 4, 266, 62);
    t.Add("Button", "Paper", -1, WS_GROUP | BS_GROUPBOX, 7, 70, 136, 56);
    if (!setup)
    {
        t.Add("Button", "Print range", -1, WS_GROUP | BS_GROUPBOX, 149, 70, 124, 56);
        t.Add("Button", "Copies", -1, WS_GROUP | BS_GROUPBOX, 7, 130, 266, 28);
    }
}

BOOL Fail(DWORD code)
{
    SetCommDlgError(code);
    return FALSE;
}

// The DC the flags ask for; false (PDERR_CREATEICFAILURE) when it cannot be made.
bool ReturnDC(PRINTDLGA& pd, const PrinterChoice& choice)
{
    // Cleared first, so no old handle stays in the record when no DC is asked for or creation
    // fails.
    pd.hDC = nullptr;
    if (!(pd.Flags & (PD_RETURNDC | PD_RETURNIC)))
        return true;
    const DEVMODEA dm = MakeDevMode(choice.printer.name, choice.settings);
    pd.hDC = CreateDCA("winspool", choice.printer.name.c_str(), nullptr, &dm);
    return pd.hDC != nullptr;
}

} // namespace

BOOL PrintDlgA(LPPRINTDLGA lppd)
{
    // A cancel returns FALSE with no code, so a code left from an earlier call would make it look
    // like an error.
    SetCommDlgError(0);
    if (!lppd)
        return Fail(CDERR_INITIALIZATION);
    PRINTDLGA& pd = *lppd;
    if (pd.lStructSize != sizeof(PRINTDLGA))
        return Fail(CDERR_STRUCTSIZE);
    if (pd.Flags & kUnsupported)
        return Fail(CDERR_INITIALIZATION);
    if (pd.Flags & PD_RETURNDEFAULT)
    {
        // Only for a caller that holds no printer yet.
        if (pd.hDevMode || pd.hDevNames)
            return Fail(PDERR_RETDEFFAILURE);
        const PrinterChoice choice = DefaultChoice();
        if (!WritePrinterChoice(choice, pd.hDevMode, pd.hDevNames))
            return Fail(CDERR_MEMALLOCFAILURE);
        // By now the new blocks are in the record, and they stay there when the DC fails.
        if (!ReturnDC(pd, choice))
            return Fail(PDERR_CREATEICFAILURE);
        return TRUE;
    }
    const bool setup = (pd.Flags & PD_PRINTSETUP) != 0;
    // A minimum of 5 with a maximum of 3 would leave no page number to accept; equal bounds pass.
    if (!setup && !(pd.Flags & PD_NOPAGENUMS) && pd.nMinPage > pd.nMaxPage)
        return Fail(CDERR_INITIALIZATION);
    if (pd.hwndOwner && !IsWindow(pd.hwndOwner))
        return Fail(CDERR_DIALOGFAILURE);

    PrintDialog d;
    d.pd = &pd;
    d.setup = setup;
    DWORD error = 0;
    std::optional<PrinterChoice> choice = ReadPrinterChoice(pd.hDevMode, pd.hDevNames, error);
    if (!choice)
    {
        // A missing printer can be made good with the default one, which brings its own settings
        // instead of the old DEVMODE's; the other codes mean blocks that could not be used.
        if (error != PDERR_PRINTERNOTFOUND)
            return Fail(error);
        // A printer that has gone: the default one instead, said unless the caller asks for quiet.
        choice = DefaultChoice();
        if (!(pd.Flags & PD_NOWARNING))
            MessageBoxA(pd.hwndOwner,
                        ("The printer chosen before is not available; \"" + choice->printer.name +
                         "\" is chosen instead.")
                            .c_str(),
                        setup ? "Print Setup" : "Print", MB_OK | MB_ICONWARNING);
    }
    d.choice = std::move(*choice);
    d.printers = ListPrinters();
    // Comes after the blocks are read, so bad ones report their error even with nobody to ask.
    if (!CanAskUser() && !HasScriptedAnswers())
        return FALSE; // nobody to ask: as if cancelled

    PrintDialogTemplate t(setup ? "Print Setup" : "Print", 280, setup ? 152 : 184);
    Build(t, setup);
    // Returns when the dialog has ended, so d and t outlive each use the dialog makes of them.
    const INT_PTR r = DialogBoxIndirectParamA(nullptr, t.Get(), pd.hwndOwner, PrintDialogProc,
                                              reinterpret_cast<LPARAM>(&d));
    if (r == -1)
        return Fail(CDERR_DIALOGFAILURE);
    if (r != IDOK)
        return FALSE;
    if (!WritePrinterChoice(d.choice, pd.hDevMode, pd.hDevNames))
        return Fail(CDERR_MEMALLOCFAILURE);
    if (!ReturnDC(pd, d.choice))
        return Fail(PDERR_CREATEICFAILURE);
    return TRUE;
}

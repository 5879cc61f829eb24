/*
 * Runs the page setup dialog and hands the paper, margins and printer back through the caller's
 * record. PageSetupDlgA checks the record, loads a PageSetupDialog from it and, unless only
 * defaults are wanted, shows a modal dialog whose procedure works on that state. Paper,
 * orientation and printer changes go into the state at once, while typed margins stay in the edit
 * fields until Accept has checked them on OK. Return then copies the state to the caller's record;
 * after Cancel the state is simply dropped.
 */
#include "pagesetupdialog.h"

#include "commdlgerror.h"
#include "dialog.h"
#include "msgbox.h"
#include "ownerdraw.h"
#include "papercombo.h"
#include "printdialog.h"
#include "printdialogtemplate.h"
#include "printerchoice.h"
#include "scripted.h"
#include "windows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{

using namespace win32;

constexpr DWORD kUnsupported = PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGESETUPTEMPLATE |
                               PSD_ENABLEPAGESETUPTEMPLATEHANDLE | PSD_ENABLEPAGEPAINTHOOK;
// Parse holds typed margins to this limit too, so the sum of two of them, at most 200000, fits a
// LONG.
constexpr LONG kLargest = 100000; // units; no paper here is larger

struct Units
{
    bool inches;
    // Tenths of a millimetre in the dialog's unit.
    LONG FromTenths(int tenths) const
    {
        // Adding 127, half of 254, rounds to the nearest thousandth of an inch: 2100 tenths (210
        // mm) give 2100127 / 254 = 8268. In metric units the same width is exactly 21000. The
        // 64-bit product cannot overflow.
        return inches ? LONG((int64_t(tenths) * 1000 + 127) / 254) : LONG(tenths) * 10;
    }
    LONG OneInch() const { return inches ? 1000 : 2540; }
    int Decimals() const { return inches ? 3 : 2; }
};

// The dialog's working state. It lives on the stack of PageSetupDlgA, which is enough because the
// modal call does not return before the dialog has ended.
struct PageSetupDialog
{
    // The caller's record. While the dialog is open only its Flags are read; Return does the
    // writing.
    PAGESETUPDLGA* psd = nullptr;
    Units units{};
    PrinterChoice choice;
    RECT minMargin{};
    // The last accepted margins, in the dialog's unit. What the user is typing gets here only
    // through Accept.
    RECT margin{};
    // True while ShowMargins fills the fields, so that the program's own changes are not taken for
    // typing.
    bool changingText = false;
};

// Gives null until WM_INITDIALOG has stored the pointer. Some messages arrive before that, so the
// dialog procedure must test the result.
PageSetupDialog* StateOf(HWND hDlg)
{
    return reinterpret_cast<PageSetupDialog*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// The settings keep width and height as for portrait, and landscape swaps them here: 2100 by 2970
// tenths become 29700 by 21000 in hundredths of a millimetre. Code that needs the sheet as it lies
// should call this and not read the settings directly.
POINT SheetSize(const PageSetupDialog& d)
{
    const LONG w = d.units.FromTenths(d.choice.settings.width);
    const LONG h = d.units.FromTenths(d.choice.settings.height);
    return d.choice.settings.landscape ? POINT{h, w} : POINT{w, h};
}

// "25", "12.5", "0.75": the value without trailing zeros.
std::string Format(LONG value, int decimals)
{
    LONG scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::string s = std::to_string(value / scale);
    // Adding the scale keeps the leading zeros of the fraction: for 1050 with three decimals, 50 +
    // 1000 gives "1050", cut to "050" and then trimmed to "05", so the result is "1.05".
    std::string frac = std::to_string(value % scale + scale).substr(1);
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return frac.empty() ? s : s + "." + frac;
}

// A non-negative decimal number ("." or "," before the fraction) in units; nothing for anything
// else or for more decimals than the unit has.
std::optional<LONG> Parse(const std::string& text, int decimals)
{
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    int64_t whole = 0;
    bool digits = false;
    // Testing the limit after each digit stops a long run of digits before it can overflow the
    // 64-bit value.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, digits = true)
        if ((whole = whole * 10 + (text[i] - '0')) > kLargest)
            return std::nullopt;
    int64_t frac = 0;
    int places = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ','))
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, digits = true)
        {
            if (++places > decimals)
                return std::nullopt;
            frac = frac * 10 + (text[i] - '0');
        }
    while (i < text.size() && text[i] == ' ')
        ++i;
    // At least one digit must have been seen on either side of the point, so ".5" and "5." pass
    // but "." alone does not. Anything left after the trailing spaces is refused.
    if (!digits || i != text.size())
        return std::nullopt;
    // Pads the fraction to the full number of places before the two parts are added: "12.5" with
    // two decimals gives 50 and 1200, so 1250. The limit is tested once more below because whole
    // was checked before scaling.
    for (; places < decimals; ++places)
        frac *= 10;
    for (int k = 0; k < decimals; ++k)
        whole *= 10;
    const int64_t v = whole + frac;
    return v <= kLargest ? std::optional<LONG>(LONG(v)) : std::nullopt;
}

// The order must match the indexes of Side, since loops use one index for both the field and the
// rectangle's member.
constexpr int kMarginIds[4] = {kSetupLeft, kSetupTop, kSetupRight, kSetupBottom};

// Returns a reference, so the same call serves to read a side and to set it. Any index other than
// 0, 1 or 2 means the bottom.
LONG& Side(RECT& r, int index)
{
    return index == 0 ? r.left : index == 1 ? r.top : index == 2 ? r.right : r.bottom;
}

void ShowMargins(HWND hDlg, PageSetupDialog& d)
{
    // Setting an edit's text sends EN_CHANGE before the call returns, so the flag has to be up
    // around the whole loop.
    d.changingText = true;
    for (int i = 0; i < 4; ++i)
        SetDlgItemTextA(hDlg, kMarginIds[i], Format(Side(d.margin, i), d.units.Decimals()).c_str());
    d.changingText = false;
}

// Brings the paper list, the radio buttons and the preview in line with the choice, both at the
// start and after another printer was picked. The margin fields are left alone, so typed text
// survives a change of printer.
void ShowChoice(HWND hDlg, PageSetupDialog& d)
{
    FillPaperCombo(GetDlgItem(hDlg, kSetupPaper), d.choice.settings);
    CheckRadioButton(hDlg, kSetupPortrait, kSetupLandscape,
                     d.choice.settings.landscape ? kSetupLandscape : kSetupPortrait);
    InvalidateRect(GetDlgItem(hDlg, kSetupPreview), nullptr, TRUE);
}

void Init(HWND hDlg, PageSetupDialog& d)
{
    const DWORD f = d.psd->Flags;
    ShowChoice(hDlg, d);
    ShowMargins(hDlg, d);
    // This id, one below the preview's, is the one Build gives to the frame around the margins;
    // the two must stay in step.
    SetDlgItemTextA(hDlg, kSetupPreview - 1, d.units.inches ? "Margins (inches)" : "Margins (millimetres)");
    EnableWindow(GetDlgItem(hDlg, kSetupPaper), !(f & PSD_DISABLEPAPER));
    EnableWindow(GetDlgItem(hDlg, kSetupPortrait), !(f & PSD_DISABLEORIENTATION));
    EnableWindow(GetDlgItem(hDlg, kSetupLandscape), !(f & PSD_DISABLEORIENTATION));
    for (int id : kMarginIds)
        EnableWindow(GetDlgItem(hDlg, id), !(f & PSD_DISABLEMARGINS));
    EnableWindow(GetDlgItem(hDlg, kSetupPrinter), !(f & PSD_DISABLEPRINTER));
}

// The margins as typed; nothing when one of them is no number.
std::optional<RECT> TypedMargins(HWND hDlg, const PageSetupDialog& d, int* wrong = nullptr)
{
    // Reads the fields in the order left, top, right, bottom and stops at the first bad one, whose
    // id goes to wrong if the caller asked for it. Minimums and paper size are not looked at here;
    // Accept does that.
    RECT r{};
    for (int i = 0; i < 4; ++i)
    {
        char text[32] = {};
        GetDlgItemTextA(hDlg, kMarginIds[i], text, sizeof text);
        const std::optional<LONG> v = Parse(text, d.units.Decimals());
        if (!v)
        {
            if (wrong)
                *wrong = kMarginIds[i];
            return std::nullopt;
        }
        Side(r, i) = *v;
    }
    return r;
}

void Complain(HWND hDlg, int id, const std::string& text)
{
    // The message box is modal, so the focus is set only after it has closed. Selecting the whole
    // text lets the next key replace the rejected value.
    MessageBoxA(hDlg, text.c_str(), "Page Setup", MB_OK | MB_ICONWARNING);
    HWND edit = GetDlgItem(hDlg, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// Decides whether OK may close the dialog. The checks run from number to minimum to room on the
// paper, and the first failure is reported and keeps the dialog open. The margins are stored only
// when all checks pass, so a refused entry leaves the old ones in place.
bool Accept(HWND hDlg, PageSetupDialog& d)
{
    // The fields are disabled then, and the margins the dialog started with go back without these
    // checks.
    if (d.psd->Flags & PSD_DISABLEMARGINS)
        return true;
    int wrong = 0;
    const std::optional<RECT> typed = TypedMargins(hDlg, d, &wrong);
    if (!typed)
    {
        Complain(hDlg, wrong,
                 "Enter a margin as a number, such as " + Format(d.units.OneInch(), d.units.Decimals()) +
                     ".");
        return false;
    }
    RECT m = *typed;
    for (int i = 0; i < 4; ++i)
        if (Side(m, i) < Side(d.minMargin, i))
        {
            Complain(hDlg, kMarginIds[i],
                     "The printer cannot print this close to the edge; enter a margin of at least " +
                         Format(Side(d.minMargin, i), d.units.Decimals()) + ".");
            return false;
        }
    const POINT paper = SheetSize(d);
    // Equal counts as too much, as nothing would be left to print on: on a sheet 21000 wide, 10500
    // and 10500 are refused, while 10500 and 10499 pass.
    if (m.left + m.right >= paper.x || m.top + m.bottom >= paper.y)
    {
        Complain(hDlg, m.left + m.right >= paper.x ? kSetupLeft : kSetupTop,
                 "The margins leave no room on the paper; enter smaller margins.");
        return false;
    }
    d.margin = m;
    return true;
}

// The page as it will come out: the paper, its shadow, the margins dotted and lines of text.
void DrawPreview(const DRAWITEMSTRUCT& dis, HWND hDlg, const PageSetupDialog& d)
{
    HDC dc = dis.hDC;
    const RECT box = dis.rcItem;
    // The background is cleared first, so every early return below still leaves a clean box.
    FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
    if (d.psd->Flags & PSD_DISABLEPAGEPAINTING)
        return;
    const POINT paper = SheetSize(d);
    // Leaves 8 pixels on each side of the page, enough for the shadow, which reaches 3 pixels
    // beyond it.
    const int availW = box.right - box.left - 16, availH = box.bottom - box.top - 16;
    // The paper's sides are divisors below, so zero must not get past this point.
    if (paper.x <= 0 || paper.y <= 0 || availW <= 0 || availH <= 0)
        return;
    // Fits the page to the width first and switches to the height if it comes out too tall. With
    // 200 by 200 pixels for a 21000 by 29700 sheet, the height would be 282, so it becomes 200 and
    // the width 141.
    int w = availW, h = int(int64_t(availW) * paper.y / paper.x);
    if (h > availH)
    {
        h = availH;
        w = int(int64_t(availH) * paper.x / paper.y);
    }
    const int x = box.left + (box.right - box.left - w) / 2, y = box.top + (box.bottom - box.top - h) / 2;
    const RECT shadow{x + 3, y + 3, x + w + 3, y + h + 3};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_3DSHADOW));
    const RECT page{x, y, x + w, y + h};
    FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The picture follows the typing, but falls back to the stored margins while a field is empty
    // or half typed.
    RECT m = d.margin;
    if (const std::optional<RECT> typed = TypedMargins(hDlg, d))
        m = *typed;
    const RECT inner{x + int(int64_t(m.left) * w / paper.x), y + int(int64_t(m.top) * h / paper.y),
                     x + w - int(int64_t(m.right) * w / paper.x),
                     y + h - int(int64_t(m.bottom) * h / paper.y)};
    // Typed margins are not yet checked against the paper, so the inner rectangle can be tiny or
    // even inverted here.
    if (inner.right - inner.left < 2 || inner.bottom - inner.top < 2)
        return;
    HBRUSH text = CreateSolidBrush(RGB(160, 160, 160));
    // Lines are 2 pixels high and 4 apart. The offsets 2, 6, 10, 14 and 18 divided by 4 give 0 to
    // 4, and the one that gives 4 is cut to half the width.
    for (int ty = inner.top + 2; ty + 2 <= inner.bottom - 1; ty += 4)
    {
        // Every fifth line ends early, as a paragraph would.
        const int right =
            ((ty - inner.top) / 4) % 5 == 4 ? inner.left + (inner.right - inner.left) / 2 : inner.right - 2;
        const RECT line{inner.left + 2, ty, std::max(inner.left + 2, right), ty + 2};
        FillRect(dc, &line, text);
    }
    DeleteObject(text);
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, dotted);
    // The null brush keeps Rectangle from painting over the text lines. The old brush and pen go
    // back before the pen is deleted, because an object must not be deleted while it is selected.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dotted);
}

// The print set-up over the dialog's printer; its choice replaces the dialog's on OK.
void ChoosePrinter(HWND hDlg, PageSetupDialog& d)
{
    // Hands the current choice to the print set-up in blocks of its own, so the caller's handles
    // in psd are not touched while the dialog is open.
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hDlg;
    pd.Flags = PD_PRINTSETUP;
    if (!WritePrinterChoice(d.choice, pd.hDevMode, pd.hDevNames))
        return;
    if (PrintDlgA(&pd))
    {
        DWORD error = 0;
        // If the blocks cannot be read back, the earlier choice simply stays, and error is not
        // passed on.
        if (std::optional<PrinterChoice> chosen = ReadPrinterChoice(pd.hDevMode, pd.hDevNames, error))
        {
            d.choice = std::move(*chosen);
            ShowChoice(hDlg, d);
        }
    }
    // Freed after OK and Cancel alike, through pd, so that whatever handles the record holds after
    // the call are the ones released.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

INT_PTR CALLBACK PageSetupProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PageSetupDialog* d = StateOf(hDlg);
    switch (msg)
    {
    case WM_INITDIALOG:
        d = reinterpret_cast<PageSetupDialog*>(lParam);
        // Stored before Init runs, because filling the controls sends messages back to this
        // procedure, which finds its state through this pointer.
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        Init(hDlg, *d);
        return TRUE;
    case WM_DRAWITEM:
        if (d && wParam == kSetupPreview)
        {
            DrawPreview(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), hDlg, *d);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
    {
        if (!d)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kSetupPaper && code == CBN_SELCHANGE)
        {
            TakeSelectedPaper(GetDlgItem(hDlg, kSetupPaper), d->choice.settings);
            InvalidateRect(GetDlgItem(hDlg, kSetupPreview), nullptr, TRUE);
            return TRUE;
        }
        if ((id == kSetupPortrait || id == kSetupLandscape) && code == BN_CLICKED)
        {
            // An automatic radio button has already changed the checks when BN_CLICKED arrives, so
            // looking at the landscape button answers for a click on either.
            d->choice.settings.landscape = IsDlgButtonChecked(hDlg, kSetupLandscape) == BST_CHECKED;
            InvalidateRect(GetDlgItem(hDlg, kSetupPreview), nullptr, TRUE);
            return TRUE;
        }
        // Each change to a margin field repaints the preview, which reads the fields itself;
        // nothing is stored here.
        if (std::find(std::begin(kMarginIds), std::end(kMarginIds), id) != std::end(kMarginIds) &&
            code == EN_CHANGE && !d->changingText)
        {
            InvalidateRect(GetDlgItem(hDlg, kSetupPreview), nullptr, TRUE);
            return TRUE;
        }
        if (id == kSetupPrinter && code == BN_CLICKED)
        {
            ChoosePrinter(hDlg, *d);
            return TRUE;
        }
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

// The order of the calls is the tab order, and a label must come right before its field so that
// its Alt key leads there. WS_GROUP on the portrait button opens the radio group, and the next
// control with that style, the left margin field, ends it.
void Build(PrintDialogTemplate& t)
{
    constexpr DWORD tab = WS_TABSTOP;
    t.Add("Static", "", kSetupPreview, SS_OWNERDRAW, 160, 8, 112, 112);
    t.Add("Static", "Si&ze:", -1, SS_LEFT, 14, 20, 28, 8);
    t.Add("ComboBox", "", kSetupPaper, tab | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 44, 18, 100, 100);
    t.Add("Button", "P&ortrait", kSetupPortrait, tab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 56, 60, 10);
    t.Add("Button", "L&andscape", kSetupLandscape, BS_AUTORADIOBUTTON, 76, 56, 64, 10);
    t.Add("Static", "&Left:", -1, SS_LEFT, 14, 92, 22, 8);
    t.Add("Edit", "", kSetupLeft, tab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 38, 90, 32, 12);
    t.Add("Static", "&Right:", -1, SS_LEFT, 78, 92, 30, 8);
    t.Add("Edit", "", kSetupRight, tab | WS_BORDER | ES_AUTOHSCROLL, 110, 90, 32, 12);
    t.Add("Static", "&Top:", -1, SS_LEFT, 14, 108, 22, 8);
    t.Add("Edit", "", kSetupTop, tab | WS_BORDER | ES_AUTOHSCROLL, 38, 106, 32, 12);
    t.Add("Static", "&Bottom:", -1, SS_LEFT, 78, 108, 30, 8);
    t.Add("Edit", "", kSetupBottom, tab | WS_BORDER | ES_AUTOHSCROLL, 110, 106, 32, 12);
    t.Add("Button", "OK", IDOK, tab | WS_GROUP | BS_DEFPUSHBUTTON, 114, 130, 50, 14);
    t.Add("Button", "Cancel", IDCANCEL, tab | BS_PUSHBUTTON, 168, 130, 50, 14);
    t.Add("Button", "&Printer...", kSetupPrinter, tab | BS_PUSHBUTTON, 222, 130, 50, 14);
    // The frames come last, below the controls they hold, so clicks reach those.
    t.Add("Button", "Paper", -1, WS_GROUP | BS_GROUPBOX, 7, 4, 144, 34);
    t.Add("Button", "Orientation", -1, WS_GROUP | BS_GROUPBOX, 7, 42, 144, 30);
    t.Add("Button", "Margins", kSetupPreview - 1, WS_GROUP | BS_GROUPBOX, 7, 76, 144, 48);
}

BOOL Fail(DWORD code)
{
    SetCommDlgError(code);
    return FALSE;
}

// The caller's record after OK or PSD_RETURNDEFAULT.
bool Return(PAGESETUPDLGA& psd, PageSetupDialog& d)
{
    // Written first, so that on failure the sizes, margins and flags in the caller's record are
    // still as they were.
    if (!WritePrinterChoice(d.choice, psd.hDevMode, psd.hDevNames))
        return false;
    psd.ptPaperSize = SheetSize(d);
    psd.rtMinMargin = d.minMargin;
    psd.rtMargin = d.margin;
    // Both unit flags are cleared before one is set, so exactly one of them is on afterwards.
    psd.Flags &= ~DWORD(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
    psd.Flags |= d.units.inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    return true;
}

} // namespace

namespace win32
{

bool LocaleUsesInches()
{
    std::string locale;
    // The first variable that is set and not empty decides, even if it names no territory.
    // "en_US.UTF-8" gives "US" and so inches; "C" has no underscore and gives millimetres.
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"})
        if (const char* v = std::getenv(name); v && *v)
        {
            locale = v;
            break;
        }
    const size_t under = locale.find('_');
    if (under == std::string::npos)
        return false;
    const std::string territory = locale.substr(under + 1, 2);
    return territory == "US" || territory == "LR" || territory == "MM";
}

} // namespace win32

BOOL PageSetupDlgA(LPPAGESETUPDLGA lppsd)
{
    // Clears the code of an earlier call, so that a plain Cancel can be told from an error.
    SetCommDlgError(0);
    if (!lppsd)
        return Fail(CDERR_INITIALIZATION);
    PAGESETUPDLGA& psd = *lppsd;
    // Checked before the other fields are used, as a different size means the caller's record is
    // laid out differently.
    if (psd.lStructSize != sizeof(PAGESETUPDLGA))
        return Fail(CDERR_STRUCTSIZE);
    const DWORD unitFlags = psd.Flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
    if ((psd.Flags & kUnsupported) ||
        unitFlags == (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS))
        return Fail(CDERR_INITIALIZATION);
    if (psd.hwndOwner && !IsWindow(psd.hwndOwner))
        return Fail(CDERR_DIALOGFAILURE);

    PageSetupDialog d;
    d.psd = &psd;
    d.units.inches = unitFlags ? unitFlags == PSD_INTHOUSANDTHSOFINCHES : LocaleUsesInches();
    if (psd.Flags & PSD_RETURNDEFAULT)
    {
        // Asking for the defaults requires both handles to be null; a caller that passes its own
        // blocks gets an error.
        if (psd.hDevMode || psd.hDevNames)
            return Fail(PDERR_RETDEFFAILURE);
        d.choice = DefaultChoice();
    }
    else
    {
        DWORD error = 0;
        std::optional<PrinterChoice> choice = ReadPrinterChoice(psd.hDevMode, psd.hDevNames, error);
        // A printer that no longer exists is not fatal: the default choice takes its place. Other
        // errors end the call.
        if (!choice && error != PDERR_PRINTERNOTFOUND)
            return Fail(error);
        d.choice = choice ? std::move(*choice) : DefaultChoice();
    }
    // Our printers print to the paper's edge, so the least margins are the caller's or none.
    const bool callerMin = (psd.Flags & PSD_MINMARGINS) != 0;
    d.minMargin = callerMin ? psd.rtMinMargin : RECT{0, 0, 0, 0};
    const LONG inch = d.units.OneInch();
    // Without PSD_MARGINS each side starts at one inch, which is 1000 or 2540 depending on the
    // unit.
    d.margin = (psd.Flags & PSD_MARGINS) ? psd.rtMargin : RECT{inch, inch, inch, inch};
    for (int i = 0; i < 4; ++i)
        Side(d.margin, i) = std::clamp<LONG>(Side(d.margin, i), Side(d.minMargin, i), kLargest);

    // Comes before the test for somebody to ask, so the defaults can be fetched without a display.
    if (psd.Flags & PSD_RETURNDEFAULT)
        return Return(psd, d) ? TRUE : Fail(CDERR_MEMALLOCFAILURE);
    if (!CanAskUser() && !HasScriptedAnswers())
        return FALSE; // nobody to ask: as if cancelled

    PrintDialogTemplate t("Page Setup", 280, 152);
    Build(t);
    // The address of d reaches the procedure as the lParam of WM_INITDIALOG. A result of -1 means
    // the dialog could not be created, unlike Cancel, which sets no error here.
    const INT_PTR r =
        DialogBoxIndirectParamA(nullptr, t.Get(), psd.hwndOwner, PageSetupProc, reinterpret_cast<LPARAM>(&d));
    if (r == -1)
        return Fail(CDERR_DIALOGFAILURE);
    if (r != IDOK)
        return FALSE;
    return Return(psd, d) ? TRUE : Fail(CDERR_MEMALLOCFAILURE);
}

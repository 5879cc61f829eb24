// ChooseFont: the font dialog. The faces of the font list (scalable only with CF_SCALABLEONLY), the
// styles of the face chosen, the sizes, and with CF_EFFECTS strikeout, underline and a colour; a
// sample shows the font as chosen. It starts from the caller's LOGFONT with CF_INITTOLOGFONTSTRUCT
// and writes the choice back into it.
#include "dialogs/colorfontdialogs.h"
#include "dialogs/dlgtemplatebuilder.h"

#include "fontenum.h"
#include "scripted.h"
#include "windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace
{

using win32::dlg::ItemClass;

// These identifiers serve only the template and the hiding of the effects when CF_EFFECTS is
// absent, so they live here and not with the shared ones in the header.
constexpr int kEffectsGroup = 0x0430; // grp1
constexpr int kSampleGroup = 0x0431;  // grp2
constexpr int kColourLabel = 0x0443;  // stc4
// The property under which the dialog window holds its FontDialog; setting, reading and removing
// must use the same name.
constexpr const char* kProp = "BrovistaFontDialog";
// Whole points offered in the list. The edit box also takes sizes that are not here, such as 10.5.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct NamedColour
{
    COLORREF colour;
    const char* name;
};
constexpr NamedColour kColours[] = {
    {RGB(0, 0, 0), "Black"},       {RGB(128, 0, 0), "Maroon"},    {RGB(0, 128, 0), "Green"},
    {RGB(128, 128, 0), "Olive"},   {RGB(0, 0, 128), "Navy"},      {RGB(128, 0, 128), "Purple"},
    {RGB(0, 128, 128), "Teal"},    {RGB(128, 128, 128), "Gray"},  {RGB(192, 192, 192), "Silver"},
    {RGB(255, 0, 0), "Red"},       {RGB(0, 255, 0), "Lime"},      {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 0, 255), "Blue"},      {RGB(255, 0, 255), "Fuchsia"}, {RGB(0, 255, 255), "Aqua"},
    {RGB(255, 255, 255), "White"},
};

// One entry per face name. The charset and pitch come from the first record enumerated under that
// name and go into the LOGFONT when the face is chosen.
struct Face
{
    std::string name;
    BYTE charset = ANSI_CHARSET;
    BYTE pitch = 0;
};

// Styles are told apart by two things, bold (a weight of FW_SEMIBOLD or more) and italic, so a
// list holds at most one style for each of the four pairs.
struct Style
{
    std::string name;
    LONG weight = FW_NORMAL;
    bool italic = false;
    // True for a style the font list did not report; it ends up as SIMULATED_FONTTYPE in the
    // caller's nFontType.
    bool simulated = false;
};

// The state of one dialog. It lives on the stack of ChooseFontA during the modal call, and the
// caller's record gets nothing from it until OK is accepted.
struct FontDialog
{
    CHOOSEFONTA* cf = nullptr;
    std::vector<Face> faces;
    // Kept in the same order as the entries of cmb2, because ReadChoice uses the combo's selection
    // as an index into it.
    std::vector<Style> styles; // of the face shown
    LOGFONTA font{};           // the choice as it stands
    COLORREF colour = 0;
    // 105 stands for 10.5 points.
    int points = 0; // tenths
    bool simulated = false;
    std::string styleName;
    // Set while the controls are being refilled, so that Redraw does not read them half done.
    bool updating = false;
};

// Null before WM_INITDIALOG has set the property and after WM_DESTROY has removed it.
FontDialog* StateOf(HWND dlg)
{
    return reinterpret_cast<FontDialog*>(GetPropA(dlg, kProp));
}

// The resolution that ties points to LOGFONT heights: the printer's when the caller asks for
// printer fonts and gives a DC, otherwise the screen's. It is at least 1, since ChooseFontA
// divides by it.
int Dpi(const CHOOSEFONTA& cf)
{
    HDC dc = (cf.Flags & CF_PRINTERFONTS) && cf.hDC ? cf.hDC : GetDC(nullptr);
    const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    // Only the DC obtained here is released; the caller's own stays untouched.
    if (dc != cf.hDC)
        ReleaseDC(nullptr, dc);
    return dpi;
}

// Enumerates every charset with an empty face name, filters by the caller's flags and returns the
// names sorted without regard to case. The callback captures nothing, as it must convert to a
// plain function pointer, so its state travels through the LPARAM.
std::vector<Face> ListFaces(const CHOOSEFONTA& cf)
{
    struct Walk
    {
        DWORD flags;
        std::vector<Face> faces;
    } walk{cf.Flags, {}};
    LOGFONTA want{};
    want.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(
        dc, &want,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) -> int
        {
            Walk* w = reinterpret_cast<Walk*>(data);
            // Returning 1 skips this font and goes on with the enumeration; 0 would stop it.
            if ((w->flags & (CF_SCALABLEONLY | CF_TTONLY)) && !(type & TRUETYPE_FONTTYPE))
                return 1;
            // The low two bits hold the pitch; the rest of the byte is the family.
            if ((w->flags & CF_FIXEDPITCHONLY) && (lf->lfPitchAndFamily & 3) != FIXED_PITCH)
                return 1;
            const std::string name(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
            // A leading @ marks the variant of a face meant for vertical writing.
            if (name.empty() || name[0] == '@')
                return 1;
            // A face is reported once for each charset it supports, and only the first report is
            // kept.
            for (const Face& f : w->faces)
                if (f.name == name)
                    return 1;
            w->faces.push_back({name, lf->lfCharSet, lf->lfPitchAndFamily});
            return 1;
        },
        reinterpret_cast<LPARAM>(&walk), 0);
    ReleaseDC(nullptr, dc);
    std::sort(walk.faces.begin(), walk.faces.end(),
              [](const Face& a, const Face& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    return walk.faces;
}

// The face's own styles from the font list, and the four usual ones drawn by the renderer where
// the face lacks them (unless the caller refuses simulations).
std::vector<Style> ListStyles(const CHOOSEFONTA& cf, const std::string& face)
{
    std::vector<Style> styles;
    LOGFONTA want{};
    want.lfCharSet = DEFAULT_CHARSET;
    // The record starts zeroed and the last byte is never written, so a long name is cut but still
    // terminated.
    std::strncpy(want.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(
        dc, &want,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int
        {
            auto* out = reinterpret_cast<std::vector<Style>*>(data);
            // The LOGFONT passed in is the first member of an ENUMLOGFONTEX, which is how the
            // style name can be reached.
            const ENUMLOGFONTEXA* e = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
            const char* style = reinterpret_cast<const char*>(e->elfStyle);
            Style s{std::string(style, strnlen(style, LF_FACESIZE)), lf->lfWeight, lf->lfItalic != 0, false};
            // The first style reported for a pair of bold and italic wins. With a weight of 400
            // already listed, an upright 300 is dropped, as both count as not bold.
            for (const Style& o : *out)
                if ((o.weight >= FW_SEMIBOLD) == (s.weight >= FW_SEMIBOLD) && o.italic == s.italic)
                    return 1;
            out->push_back(s);
            return 1;
        },
        reinterpret_cast<LPARAM>(&styles), 0);
    ReleaseDC(nullptr, dc);
    const Style usual[] = {{"Regular", FW_NORMAL, false, true},
                           {"Italic", FW_NORMAL, true, true},
                           {"Bold", FW_BOLD, false, true},
                           {"Bold Italic", FW_BOLD, true, true}};
    if (!(cf.Flags & CF_NOSIMULATIONS))
        for (const Style& u : usual)
        {
            // A heavy face's own "Regular" is already as bold as a bold one would be.
            const bool have = std::any_of(
                styles.begin(), styles.end(),
                [&](const Style& s)
                {
                    // Either the name or the pair is enough. For a face whose only style is a
                    // "Regular" of weight 900, the name rules out a drawn Regular and the weight a
                    // drawn Bold, so only the two italic ones are added.
                    return s.name == u.name ||
                           ((s.weight >= FW_SEMIBOLD) == (u.weight >= FW_SEMIBOLD) && s.italic == u.italic);
                });
            if (!have)
                styles.push_back(u);
        }
    for (Style& s : styles)
        if (s.name.empty())
            s.name = s.weight >= FW_SEMIBOLD ? (s.italic ? "Bold Italic" : "Bold")
                                             : (s.italic ? "Italic" : "Regular");
    // Regular first, then italic, bold and bold italic.
    std::stable_sort(
        styles.begin(), styles.end(),
        [](const Style& a, const Style& b)
        { return (a.weight >= FW_SEMIBOLD) * 2 + a.italic < (b.weight >= FW_SEMIBOLD) * 2 + b.italic; });
    return styles;
}

// Text of a list entry. An index of CB_ERR, meaning no selection, makes the length negative and
// gives an empty string, so callers can pass CB_GETCURSEL's answer straight in.
std::string ItemText(HWND combo, LRESULT index)
{
    const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len < 0)
        return {};
    // One more than the length, for the terminator that CB_GETLBTEXT writes; the resize below
    // drops it again.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

// Text beyond 255 characters is cut.
std::string WindowText(HWND hwnd)
{
    char buffer[256] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// Rebuilds the style list for a face and selects the style matching the weight and slant in
// d.font, so d.font must be up to date before the call.
void FillStyles(HWND dlg, FontDialog& d, const std::string& face)
{
    HWND combo = GetDlgItem(dlg, cmb2);
    // The style chosen stays chosen when the new face has it too.
    const bool bold = d.font.lfWeight >= FW_SEMIBOLD;
    const bool italic = d.font.lfItalic != 0;
    d.styles = ListStyles(*d.cf, face);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // The first entry is the fallback when the new face has no style of that kind.
    int pick = 0;
    for (size_t i = 0; i < d.styles.size(); ++i)
    {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.styles[i].name.c_str()));
        if ((d.styles[i].weight >= FW_SEMIBOLD) == bold && d.styles[i].italic == italic)
            pick = static_cast<int>(i);
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
}

// Lists the sizes within the caller's limits and shows the current one.
void FillSizes(HWND dlg, FontDialog& d)
{
    HWND combo = GetDlgItem(dlg, cmb3);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int size : kSizes)
    {
        if ((d.cf->Flags & CF_LIMITSIZE) && (size < d.cf->nSizeMin || size > d.cf->nSizeMax))
            continue;
        const std::string text = std::to_string(size);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Tenths are written only when there are some: 105 gives "10.5" and 100 gives "10".
    const std::string shown = d.points % 10
                                  ? std::to_string(d.points / 10) + "." + std::to_string(d.points % 10)
                                  : std::to_string(d.points / 10);
    // A start of -1 searches the list from its top.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(shown.c_str()));
    if (at >= 0)
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // Set even when no entry matches, so that a size such as 10.5 still shows in the edit box.
    SetWindowTextA(combo, shown.c_str());
}

// Reads the controls into the choice; false (with the box to correct focused) when the size is
// not a size or a face must exist and does not.
bool ReadChoice(HWND dlg, FontDialog& d, bool strict)
{
    HWND faceBox = GetDlgItem(dlg, cmb1);
    HWND styleBox = GetDlgItem(dlg, cmb2);
    HWND sizeBox = GetDlgItem(dlg, cmb3);
    std::string face = WindowText(faceBox);
    // The edit text comes first; the list selection counts only when that text is empty.
    const LRESULT faceSel = SendMessageA(faceBox, CB_GETCURSEL, 0, 0);
    if (face.empty() && faceSel >= 0)
        face = ItemText(faceBox, faceSel);
    // Case is ignored here, and the listed spelling is what later goes into the LOGFONT, not the
    // one typed.
    const auto listed =
        std::find_if(d.faces.begin(), d.faces.end(),
                     [&](const Face& f) { return strcasecmp(f.name.c_str(), face.c_str()) == 0; });
    // This check and the one on the size both return before anything in d changes, so a refused OK
    // leaves the choice as it was.
    if (strict && (d.cf->Flags & CF_FORCEFONTEXIST) && listed == d.faces.end())
    {
        MessageBoxA(dlg, "There is no font with that name.\nChoose a font from the list of fonts.", "Font",
                    MB_OK | MB_ICONEXCLAMATION);
        SetFocus(faceBox);
        return false;
    }
    std::string size = WindowText(sizeBox);
    if (size.empty())
        size = ItemText(sizeBox, SendMessageA(sizeBox, CB_GETCURSEL, 0, 0));
    char* end = nullptr;
    // The whole text must be a number: "12pt" fails because parsing stops at the p.
    const double points = std::strtod(size.c_str(), &end);
    const bool number = !size.empty() && end && *end == '\0' && points >= 1 && points <= 1638;
    const bool inLimits =
        !(d.cf->Flags & CF_LIMITSIZE) || (points >= d.cf->nSizeMin && points <= d.cf->nSizeMax);
    // When not strict, a bad size simply leaves d.points at its last good value, so the sample
    // holds still while the user is typing. A good one is rounded to tenths: 10.26 becomes 103.
    if (!number || !inLimits)
    {
        if (strict)
        {
            std::string text = "Size must be a number";
            if (d.cf->Flags & CF_LIMITSIZE)
                text = "Size must be between " + std::to_string(d.cf->nSizeMin) + " and " +
                       std::to_string(d.cf->nSizeMax) + " points";
            MessageBoxA(dlg, (text + ".").c_str(), "Font", MB_OK | MB_ICONEXCLAMATION);
            SetFocus(sizeBox);
            return false;
        }
    }
    else
        d.points = static_cast<int>(points * 10 + 0.5);
    // The index is valid only while d.styles still belongs to what cmb2 shows. With nothing
    // selected, the earlier weight and slant stay.
    const LRESULT styleSel = SendMessageA(styleBox, CB_GETCURSEL, 0, 0);
    if (styleSel >= 0 && styleSel < static_cast<LRESULT>(d.styles.size()))
    {
        const Style& s = d.styles[static_cast<size_t>(styleSel)];
        d.font.lfWeight = s.weight;
        d.font.lfItalic = s.italic ? 1 : 0;
        d.simulated = s.simulated;
        d.styleName = s.name;
    }
    // Clearing the whole array first leaves no remains of a longer name and keeps the last byte as
    // the terminator.
    std::memset(d.font.lfFaceName, 0, sizeof d.font.lfFaceName);
    std::strncpy(d.font.lfFaceName, listed != d.faces.end() ? listed->name.c_str() : face.c_str(),
                 LF_FACESIZE - 1);
    // A name that is not listed keeps the charset and pitch already in the LOGFONT.
    if (listed != d.faces.end())
    {
        d.font.lfCharSet = listed->charset;
        d.font.lfPitchAndFamily = listed->pitch;
    }
    // A negative height asks for the character height without internal leading. 720 is 72 points
    // to the inch times ten, and 360 rounds to the nearest: 10 points at 96 dpi give (9600 + 360)
    // / 720 = 13, so -13.
    d.font.lfHeight = -static_cast<LONG>((static_cast<long long>(d.points) * Dpi(*d.cf) + 360) / 720);
    // Zero lets the font mapper pick the width that suits the height; a width from the caller's
    // LOGFONT would distort another face.
    d.font.lfWidth = 0;
    // Without CF_EFFECTS these controls are hidden, and strikeout and underline keep the values
    // d.font started with.
    if (d.cf->Flags & CF_EFFECTS)
    {
        d.font.lfStrikeOut = IsDlgButtonChecked(dlg, chx1) == BST_CHECKED ? 1 : 0;
        d.font.lfUnderline = IsDlgButtonChecked(dlg, chx2) == BST_CHECKED ? 1 : 0;
        HWND colours = GetDlgItem(dlg, cmb4);
        const LRESULT sel = SendMessageA(colours, CB_GETCURSEL, 0, 0);
        if (sel >= 0)
            d.colour =
                static_cast<COLORREF>(SendMessageA(colours, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    }
    return true;
}

// Takes in the controls without complaint and marks the sample for repainting; the drawing itself
// follows when WM_DRAWITEM reaches DrawSample.
void Redraw(HWND dlg, FontDialog& d)
{
    if (d.updating)
        return;
    ReadChoice(dlg, d, false);
    if (HWND sample = GetDlgItem(dlg, stc5))
        InvalidateRect(sample, nullptr, TRUE);
}

void DrawSample(const DRAWITEMSTRUCT& dis, const FontDialog& d)
{
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // Works on a copy, as the height in d.font is meant for the target device. At 10 points a 600
    // dpi printer needs -83, while a 96 dpi screen needs -13.
    LOGFONTA lf = d.font;
    // Shown at the screen's size whatever the device the font is meant for.
    const int dpi = std::max(1, GetDeviceCaps(dis.hDC, LOGPIXELSY));
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(d.points) * dpi + 360) / 720);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dis.hDC, font);
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, (d.cf->Flags & CF_EFFECTS) ? d.colour : GetSysColor(COLOR_WINDOWTEXT));
    RECT r = dis.rcItem;
    DrawTextA(dis.hDC, "AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font has to be out of the DC before it is deleted.
    SelectObject(dis.hDC, old);
    DeleteObject(font);
}

// Draws one colour entry as a swatch and its name. The colour is the item data that Init attached
// to the entry.
void DrawColourItem(const DRAWITEMSTRUCT& dis)
{
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An itemID of -1 means there is no entry to draw, so only the background is painted.
    if (static_cast<int>(dis.itemID) < 0)
        return;
    RECT swatch{dis.rcItem.left + 2, dis.rcItem.top + 2, dis.rcItem.left + 24, dis.rcItem.bottom - 2};
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(dis.itemData));
    FillRect(dis.hDC, &swatch, brush);
    DeleteObject(brush);
    // The outline keeps a swatch visible when its colour equals the background, as white does on a
    // white window.
    FrameRect(dis.hDC, &swatch, GetSysColorBrush(COLOR_WINDOWTEXT));
    const std::string name = ItemText(dis.hwndItem, dis.itemID);
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = dis.rcItem;
    text.left = swatch.right + 4;
    DrawTextA(dis.hDC, name.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Fills the controls from the starting choice. The face is settled first because the style list
// depends on it.
void Init(HWND dlg, FontDialog& d)
{
    d.updating = true;
    HWND faceBox = GetDlgItem(dlg, cmb1);
    for (const Face& f : d.faces)
        SendMessageA(faceBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
    std::string face(d.font.lfFaceName, strnlen(d.font.lfFaceName, LF_FACESIZE));
    LRESULT at = face.empty() ? CB_ERR
                              : SendMessageA(faceBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(face.c_str()));
    // With no face named by the caller, the first in the list is selected.
    if (at < 0 && face.empty())
        at = 0;
    if (at >= 0)
    {
        SendMessageA(faceBox, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        face = ItemText(faceBox, at);
    }
    else
        SetWindowTextA(faceBox, face.c_str()); // a face not in the list stays as the caller named it
    FillStyles(dlg, d, face);
    FillSizes(dlg, d);
    if (d.cf->Flags & CF_EFFECTS)
    {
        CheckDlgButton(dlg, chx1, d.font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, chx2, d.font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        HWND colours = GetDlgItem(dlg, cmb4);
        int pick = -1;
        for (const NamedColour& c : kColours)
        {
            const LRESULT i = SendMessageA(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
            SendMessageA(colours, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(c.colour));
            // The top byte of a COLORREF is not part of the colour, so it is left out of the
            // comparison.
            if (c.colour == (d.colour & 0xFFFFFF))
                pick = static_cast<int>(i);
        }
        if (pick < 0)
        {
            // A colour of the caller's outside the sixteen keeps an entry of its own.
            pick =
                static_cast<int>(SendMessageA(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Custom")));
            SendMessageA(colours, CB_SETITEMDATA, static_cast<WPARAM>(pick), static_cast<LPARAM>(d.colour));
        }
        SendMessageA(colours, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
    }
    else
        for (int id : {kEffectsGroup, chx1, chx2, kColourLabel, cmb4})
            if (HWND item = GetDlgItem(dlg, id))
                ShowWindow(item, SW_HIDE);
    // Must be cleared before Redraw, which does nothing while it is set. That call also brings d
    // into line with what the controls now show.
    d.updating = false;
    Redraw(dlg, d);
}

INT_PTR CALLBACK FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FontDialog* d = StateOf(dlg);
    if (msg == WM_INITDIALOG)
    {
        // The FontDialog that ChooseFontA passed as the dialog's parameter. It is stored as a
        // property so that later messages find it through StateOf.
        d = reinterpret_cast<FontDialog*>(lParam);
        SetPropA(dlg, kProp, d);
        Init(dlg, *d);
        // The hook sees WM_INITDIALOG after the controls are filled, with the CHOOSEFONT in
        // lParam, and its answer decides whether the dialog manager sets the default focus.
        if ((d->cf->Flags & CF_ENABLEHOOK) && d->cf->lpfnHook)
            return d->cf->lpfnHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(d->cf)) ? TRUE : FALSE;
        return TRUE;
    }
    if (!d)
        return FALSE;
    // For later messages the hook comes first, and a nonzero answer keeps the message from the
    // code below, IDOK included.
    if ((d->cf->Flags & CF_ENABLEHOOK) && d->cf->lpfnHook && d->cf->lpfnHook(dlg, msg, wParam, lParam))
        return TRUE;
    switch (msg)
    {
    case WM_MEASUREITEM:
        if (MEASUREITEMSTRUCT* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); mis && mis->CtlID == cmb4)
        {
            mis->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
    {
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!dis)
            return FALSE;
        if (dis->CtlID == stc5)
            DrawSample(*dis, *d);
        else if (dis->CtlID == cmb4)
            DrawColourItem(*dis);
        else
            return FALSE;
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
            // A strict read that fails has already told the user and moved the focus, so the
            // dialog just stays open.
            if (ReadChoice(dlg, *d, true))
                EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
            // Whatever d holds by now is dropped, since ChooseFontA copies it out only after IDOK.
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case cmb1:
            if (HIWORD(wParam) == CBN_SELCHANGE)
            {
                HWND faceBox = GetDlgItem(dlg, cmb1);
                // The edit box may still hold the old name when CBN_SELCHANGE arrives. The
                // selected entry is copied into it because ReadChoice prefers the edit text.
                const std::string face = ItemText(faceBox, SendMessageA(faceBox, CB_GETCURSEL, 0, 0));
                // Holds off Redraw until the style list fits the new face. ReadChoice must run
                // before FillStyles, while d.styles still matches the selection in cmb2.
                d->updating = true;
                SetWindowTextA(faceBox, face.c_str());
                ReadChoice(dlg, *d, false); // the style to keep
                FillStyles(dlg, *d, face);
                d->updating = false;
                Redraw(dlg, *d);
            }
            else if (HIWORD(wParam) == CBN_EDITCHANGE)
                Redraw(dlg, *d);
            return TRUE;
        case cmb2:
        case cmb3:
        case cmb4:
            // As with the face, the picked size goes into the edit box before ReadChoice looks
            // there.
            if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == cmb3)
            {
                HWND sizeBox = GetDlgItem(dlg, cmb3);
                SetWindowTextA(sizeBox, ItemText(sizeBox, SendMessageA(sizeBox, CB_GETCURSEL, 0, 0)).c_str());
            }
            if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_EDITCHANGE)
                Redraw(dlg, *d);
            return TRUE;
        case chx1:
        case chx2:
            Redraw(dlg, *d);
            return FALSE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        RemovePropA(dlg, kProp);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Checks the record, works out a starting choice, runs the dialog and, only after OK, writes the
// result back. FALSE covers a refused record and an empty font list as well as Cancel.
BOOL ChooseFontA(LPCHOOSEFONTA cf)
{
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA) || !cf->lpLogFont)
        return FALSE;
    // The clamp further down also relies on the minimum not exceeding the maximum.
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin)
        return FALSE;
    if (!win32::CanAskUser() && !win32::HasScriptedAnswers())
        return FALSE;
    FontDialog d;
    d.cf = cf;
    d.faces = ListFaces(*cf);
    // The caller's filters may leave no face at all, and then no dialog is shown.
    if (d.faces.empty())
        return FALSE;
    // The starting choice without CF_INITTOLOGFONTSTRUCT: normal weight at 10 points.
    d.font.lfWeight = FW_NORMAL;
    d.font.lfCharSet = DEFAULT_CHARSET;
    d.points = 100;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT)
    {
        d.font = *cf->lpLogFont;
        // The sign is ignored, so cell heights and character heights are treated alike. A height
        // of -13 at 96 dpi gives (9360 + 48) / 96 = 98 tenths, which the rounding below turns back
        // into 100, the 10 points that ReadChoice makes -13 from.
        const LONG h = std::abs(d.font.lfHeight);
        // A height of zero means no particular size and keeps the 10 points; any other gives at
        // least 1 point.
        if (h > 0)
            d.points =
                std::max(10, static_cast<int>((static_cast<long long>(h) * 720 + Dpi(*cf) / 2) / Dpi(*cf)));
        // The size shown is a whole point or half of one.
        d.points = (d.points + 2) / 5 * 5;
    }
    // The limits are in whole points and d.points in tenths. Clamping comes after the rounding so
    // that the limits have the last word.
    if (cf->Flags & CF_LIMITSIZE)
        d.points = std::clamp(d.points, cf->nSizeMin * 10, cf->nSizeMax * 10);
    d.colour = (cf->Flags & CF_EFFECTS) ? (cf->rgbColors & 0xFFFFFF) : 0;

    using win32::dlg::DialogTemplateBuilder;
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 290, 178, "Font");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // CBS_SIMPLE keeps the list open below its edit box. CBS_SORT is left out on purpose of the
    // indexes: entries must stay in the order added for cmb2 to match d.styles.
    const DWORD list =
        child | WS_TABSTOP | WS_VSCROLL | CBS_SIMPLE | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_DISABLENOSCROLL;
    // Each label goes just before its box, because the label's mnemonic moves the focus to the
    // next control that can take it.
    t.Add(ItemClass::Static, child | SS_LEFT, 7, 7, 98, 9, 0x0440, "&Font:");
    t.Add(ItemClass::ComboBox, list | WS_GROUP, 7, 17, 98, 76, cmb1);
    t.Add(ItemClass::Static, child | SS_LEFT, 110, 7, 74, 9, 0x0441, "Font st&yle:");
    t.Add(ItemClass::ComboBox, list | WS_GROUP, 110, 17, 74, 76, cmb2);
    t.Add(ItemClass::Static, child | SS_LEFT, 189, 7, 36, 9, 0x0442, "&Size:");
    t.Add(ItemClass::ComboBox, list | WS_GROUP, 189, 17, 36, 76, cmb3);
    t.Add(ItemClass::Button, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 232, 17, 50, 14, IDOK, "OK");
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_PUSHBUTTON, 232, 34, 50, 14, IDCANCEL, "Cancel");
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_AUTOCHECKBOX, 13, 110, 80, 10, chx1, "Stri&keout");
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_AUTOCHECKBOX, 13, 123, 80, 10, chx2, "&Underline");
    t.Add(ItemClass::Static, child | SS_LEFT, 13, 136, 80, 9, kColourLabel, "&Color:");
    // Owner-drawn, yet with CBS_HASSTRINGS the combo still stores the names, which leaves the item
    // data free for the colour.
    t.Add(ItemClass::ComboBox,
          child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 13, 146,
          82, 100, cmb4);
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 116, 108, 160, 56, stc5);
    // The frames come last, behind what they frame, so that clicks reach the boxes inside.
    t.Add(ItemClass::Button, child | BS_GROUPBOX | WS_GROUP, 7, 97, 98, 72, kEffectsGroup, "Effects");
    t.Add(ItemClass::Button, child | BS_GROUPBOX | WS_GROUP, 110, 97, 172, 72, kSampleGroup, "Sample");

    // A handle that is no longer a window is replaced by no owner.
    HWND owner = cf->hwndOwner && IsWindow(cf->hwndOwner) ? cf->hwndOwner : nullptr;
    // The call returns only once the dialog has ended, so passing the address of the local d is
    // sound.
    const INT_PTR result =
        DialogBoxIndirectParamA(nullptr, t.Get(), owner, FontProc, reinterpret_cast<LPARAM>(&d));
    // Covers a dialog that could not be created as well as Cancel; the caller's record is
    // unchanged in both cases.
    if (result != IDOK)
        return FALSE;
    *cf->lpLogFont = d.font;
    cf->iPointSize = d.points;
    if (cf->Flags & CF_EFFECTS)
        cf->rgbColors = d.colour;
    const bool bold = d.font.lfWeight >= FW_SEMIBOLD;
    // Bold and regular exclude each other, while italic and simulated are added on top. A
    // simulated bold for the screen gives 0x2000 + 0x0100 + 0x8000 = 0xA100.
    cf->nFontType =
        static_cast<WORD>(((cf->Flags & CF_PRINTERFONTS) && cf->hDC ? PRINTER_FONTTYPE : SCREEN_FONTTYPE) |
                          (bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                          (d.font.lfItalic ? ITALIC_FONTTYPE : 0) | (d.simulated ? SIMULATED_FONTTYPE : 0));
    // The caller's buffer must have room for LF_FACESIZE characters, as all of them are written.
    if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle)
    {
        std::memset(cf->lpszStyle, 0, LF_FACESIZE);
        std::strncpy(cf->lpszStyle, d.styleName.c_str(), LF_FACESIZE - 1);
    }
    return TRUE;
}

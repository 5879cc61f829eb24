// Dialogs: making them from templates, the dialog procedure, modal loops and the keyboard
// interface (IsDialogMessage).
#include "dialog.h"
#include "dialogimpl.h"

#include "dc.h"
#include "defwnd.h"
#include "error.h"
#include "input.h"
#include "menu.h"
#include "msgbox.h"
#include "resource.h"
#include "scripted.h"
#include "sysinfo.h"
#include "sysmetrics.h"
#include "text.h"
#include "utf8.h"
#include "wndtree.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace win32::dlg;

namespace
{
// What the dialog manager keeps for each dialog besides its window data.
struct DialogState
{
    // 0 stands for no default set. DM_GETDEFID then searches the controls for a button that
    // reports itself as the default.
    WORD defId = 0;
    // The control that gets the focus back when the dialog is activated again. It may have been
    // destroyed, hidden or disabled meanwhile, so the WM_ACTIVATE and WM_SETFOCUS code checks it
    // before use.
    HWND savedFocus = nullptr;
    bool modal = false;
    bool messageBox = false;
    // Set by EndDialog and polled by RunModal, whose loop stops on it. The window itself still
    // exists at that point.
    bool ended = false;
    INT_PTR result = 0;
    HWND owner = nullptr;
    HFONT font = nullptr;
    // True while this entry must delete the font: it was made from the template and no other font
    // has replaced it through WM_SETFONT.
    bool ownsFont = false;
    int baseX = 0; // set from the template's font, or the system font's
    int baseY = 0;
};

// Guards the map of Dialogs(). It is not recursive, so code that holds it must not send messages
// or call WithState again, since a window procedure run that way would lock it a second time.
std::mutex g_lock;

// Call with g_lock held. The map is allocated once and not freed, so windows destroyed late in the
// process can still look up their entry.
std::unordered_map<HWND, DialogState>& Dialogs()
{
    static auto* dialogs = new std::unordered_map<HWND, DialogState>;
    return *dialogs;
}

// The procedure and state of a dialog being made, taken by DefDlgProc at WM_NCCREATE.
thread_local DLGPROC t_pendingProc = nullptr;
// Points at a local of CreateFromTemplate and is valid just during its CreateWindowExA call.
// DefDlgProcA copies the state, so later changes to that local do not reach the map entry.
thread_local const DialogState* t_pendingState = nullptr;

// Runs f on the dialog's entry under g_lock and hands back its result. A window without an entry
// gets a temporary default state: reads give the defaults and writes are lost. f must return a
// value, not a reference into the state, and must not send messages.
template <class F> auto WithState(HWND hDlg, F f) -> decltype(f(std::declval<DialogState&>()))
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Dialogs().find(hDlg);
    if (it == Dialogs().end())
    {
        DialogState none;
        return f(none);
    }
    return f(it->second);
}

// Registers the class on the first dialog made. DLGWINDOWEXTRA reserves the window bytes in which
// DefDlgProcA keeps the dialog procedure and its message result (DWLP_DLGPROC and DWLP_MSGRESULT).
void EnsureDialogClass()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSEXA wc{};
                       wc.cbSize = sizeof wc;
                       wc.style = CS_DBLCLKS | CS_SAVEBITS;
                       wc.lpfnWndProc = DefDlgProcA;
                       wc.cbWndExtra = DLGWINDOWEXTRA;
                       wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
                       wc.lpszClassName = "#32770";
                       win32::RegisterSystemClass(wc);
                   });
}

// Computes units * base / div, rounded to nearest with halves away from zero, for negative values
// too. 50 units with base 7 and div 4 give (350 + 2) / 4 = 88, and -50 give -88. The product is
// formed in long long so that it cannot overflow int.
int Scale(int units, int base, int div)
{
    return static_cast<int>((static_cast<long long>(units) * base + (units >= 0 ? div / 2 : -div / 2)) / div);
}

// A font's dialog base units: the average width of the Latin letters, rounded to the nearest
// pixel, and the font's height. Null measures the system font.
POINT MeasureBaseUnits(HFONT font)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // These values stand for whatever cannot be measured, so callers get usable units even without
    // a device context.
    POINT units{8, 16};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return units;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    TEXTMETRICA tm{};
    // The string has 52 letters. Dividing by 26 gives twice the average width, and adding 1 before
    // halving rounds it: 338 pixels give 13, then 14 / 2 = 7, for a true average of 6.5.
    if (GetTextExtentPoint32A(dc, kLetters, 52, &size) && size.cx > 0)
        units.x = (size.cx / 26 + 1) / 2;
    if (GetTextMetricsA(dc, &tm) && tm.tmHeight > 0)
        units.y = tm.tmHeight;
    // The old font goes back before the context is deleted, so the caller's font is no longer
    // selected and can be deleted later.
    SelectObject(dc, old);
    DeleteDC(dc);
    return units;
}

// Measured on the first call and kept for the rest of the process.
POINT SystemBaseUnits()
{
    static const POINT units = MeasureBaseUnits(nullptr);
    return units;
}
} // namespace

namespace win32::dlg
{
DWORD Style(HWND h)
{
    return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE));
}

// A control the keyboard can reach: shown and enabled by its own style (the dialog itself may
// still be hidden).
bool IsUsable(HWND h)
{
    const DWORD style = Style(h);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in Z order, going into the controls of WS_EX_CONTROLPARENT children.
void CollectControls(HWND parent, std::vector<HWND>& out)
{
    // A usable WS_EX_CONTROLPARENT child that has children is replaced in the list by its
    // controls. A hidden or disabled one is listed itself, which keeps the controls inside it out
    // of reach of the mnemonics.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    {
        if ((GetWindowLongPtrA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(c, GW_CHILD) &&
            IsUsable(c))
            CollectControls(c, out);
        else
            out.push_back(c);
    }
}
// Needs the dialog's entry, which exists from WM_NCCREATE on. RunModal reads the flag once before
// its loop to choose the kind of scripted answer, so a later call has no effect there.
void MarkMessageBox(HWND hDlg)
{
    WithState(hDlg,
              [](DialogState& s)
              {
                  s.messageBox = true;
                  return 0;
              });
}
} // namespace win32::dlg

namespace
{
// Passing the message lets a control decide by the key at hand, for example by answering
// DLGC_WANTMESSAGE for that key alone. With a null msg the control is asked in general. No control
// gives 0, as if it wanted nothing.
LRESULT DialogCode(HWND ctl, const MSG* msg)
{
    return ctl ? SendMessageA(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

HWND FocusInside(HWND hDlg)
{
    HWND focus = GetFocus();
    return focus && IsChild(hDlg, focus) ? focus : nullptr;
}

// The control of the dialog that holds the focus window (the focus may sit in a part of it).
HWND ControlOf(HWND hDlg, HWND focus)
{
    // Climbs from the focus window towards the dialog until it meets a listed control. With the
    // focus in the edit field of a combo box, the result is the combo box, so Tab moves on from
    // the whole control. If nothing matches, the focus window itself is returned.
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    for (HWND h = focus; h && h != hDlg; h = GetParent(h))
        if (std::find(controls.begin(), controls.end(), h) != controls.end())
            return h;
    return focus;
}

// Moves the focus as the keyboard does: a control that reports DLGC_HASSETSEL, such as an edit
// field, has its whole text selected first, so typing replaces it.
void FocusControl(HWND hDlg, HWND ctl)
{
    if (!ctl)
        return;
    if (DialogCode(ctl, nullptr) & DLGC_HASSETSEL)
        SendMessageA(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
    (void)hDlg;
}

// Looks for the first single '&' and compares the character after it, ignoring ASCII case. A
// double '&' is a literal ampersand and is skipped: "Save && &Quit" matches 'q'. Any later '&' is
// not considered, and a trailing one marks nothing.
bool HasMnemonic(const std::string& text, char c)
{
    auto lower = [](char x) { return x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x; };
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        return lower(text[i + 1]) == lower(c);
    }
    return false;
}

std::string TextOf(HWND h)
{
    // Holds 511 characters and the terminator; longer text is cut, and a mnemonic beyond that is
    // not found.
    char buf[512];
    const int n = GetWindowTextA(h, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(std::max(0, n)));
}

// Acts on the first usable control, in Z order, whose text has the mnemonic, and returns whether
// there was one. A label counts as found even when no control after it can take the focus.
bool Mnemonic(HWND hDlg, char c)
{
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        HWND ctl = controls[i];
        if (!IsUsable(ctl) || !HasMnemonic(TextOf(ctl), c))
            continue;
        const LRESULT code = DialogCode(ctl, nullptr);
        if (code & DLGC_STATIC)
        {
            // A label gives the focus to the control that follows it.
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (IsUsable(controls[j]) && !(DialogCode(controls[j], nullptr) & DLGC_STATIC))
                {
                    FocusControl(hDlg, controls[j]);
                    return true;
                }
            return true;
        }
        // A push button is clicked without taking the focus. The other buttons, such as check
        // boxes and radio buttons, get the focus first and then the click.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            SendMessageA(ctl, BM_CLICK, 0, 0);
        else
        {
            FocusControl(hDlg, ctl);
            if (code & DLGC_BUTTON)
                SendMessageA(ctl, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Enter and Escape: the command of the focused push button, the default button or IDOK, or
// IDCANCEL.
void Command(HWND hDlg, WORD id)
{
    // Without such a control the command is still sent, with a null lParam, so Escape works in a
    // dialog that has no Cancel button. A disabled control blocks the command.
    HWND ctl = GetDlgItem(hDlg, id);
    if (ctl && !IsWindowEnabled(ctl))
        return;
    SendMessageA(hDlg, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
}
} // namespace

// ---- Creation -----------------------------------------------------------------------------------

namespace
{
HWND CreateFromTemplate(HINSTANCE hInstance, const void* data, size_t size, HWND hWndParent, DLGPROC proc,
                        LPARAM param, bool modal)
{
    std::optional<DialogTemplate> parsed = Parse(data, size);
    if (!parsed)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    DialogTemplate& t = *parsed;
    EnsureDialogClass();

    DialogState state;
    state.modal = modal;
    if (t.hasFont)
    {
        const int points = t.pointSize > 0 ? t.pointSize : 8;
        const char* face = (t.style & DS_FIXEDSYS) || t.face.empty() || t.face == "MS Shell Dlg" ||
                                   t.face == "MS Shell Dlg 2"
                               ? "MS Sans Serif"
                               : t.face.c_str();
        // The negative height asks for the character height without internal leading. 8 points at
        // 96 dots per inch give (768 + 36) / 72 = 11, so -11 is passed.
        state.font = CreateFontA(-Scale(points, 96, 72), 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset,
                                 0, 0, 0, 0, face);
        state.ownsFont = state.font != nullptr;
    }
    // The units must come from the font the controls will use, because template sizes are counted
    // in it. A font that could not be made falls back to the system font's units.
    const POINT units = state.font ? MeasureBaseUnits(state.font) : SystemBaseUnits();
    state.baseX = std::max<int>(1, units.x);
    state.baseY = std::max<int>(1, units.y);

    // The dialog is made hidden and shown at the end, after its controls exist and WM_INITDIALOG
    // has run. t.style keeps the flag for that test.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL)
    {
        // WS_CAPTION includes the bits of WS_BORDER and WS_DLGFRAME, so these frames go as well,
        // and the page sits flat in its parent.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool child = (style & WS_CHILD) != 0;
    // The template gives the size of the client area, a quarter of the base width and an eighth of
    // the base height to the unit. With base units 7 by 13, 200 by 100 become 350 by 163 pixels;
    // the frame is then added around them.
    RECT r{0, 0, Scale(t.cx, state.baseX, 4), Scale(t.cy, state.baseY, 8)};
    AdjustWindowRectEx(&r, style, t.menu.present, exStyle);
    int x = Scale(t.x, state.baseX, 4), y = Scale(t.y, state.baseY, 8);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (!child)
    {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        if (style & DS_CENTER)
        {
            // Centred on the parent when it is visible and not minimized, otherwise on the work
            // area. A 400 pixel wide dialog on a 1920 pixel wide area starts at (1920 - 400) / 2 =
            // 760.
            RECT around = work;
            if (hWndParent && IsWindowVisible(hWndParent) && !IsIconic(hWndParent))
                GetWindowRect(hWndParent, &around);
            x = around.left + ((around.right - around.left) - w) / 2;
            y = around.top + ((around.bottom - around.top) - h) / 2;
        }
        else if (!(style & DS_ABSALIGN) && hWndParent)
        {
            // Template positions count from the parent's client area, unless DS_ABSALIGN makes
            // them screen positions.
            POINT origin{0, 0};
            ClientToScreen(hWndParent, &origin);
            x += origin.x;
            y += origin.y;
        }
        // A dialog is kept on the work area.
        x = std::max<int>(work.left, std::min<int>(x, work.right - w));
        // The outer max wins when the dialog is larger than the work area, so the top left corner
        // with the title stays in view and the excess runs off the right and bottom.
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    }

    std::string cls = "#32770";
    if (t.cls.present && !t.cls.isId)
        cls = t.cls.name;
    // The template's menu becomes the dialog's bar; one that does not load leaves the dialog without.
    HMENU menu = nullptr;
    // For a child window the menu argument of CreateWindowExA is the control's id, so no menu is
    // loaded for one.
    if (t.menu.present && !child)
        menu = LoadMenuA(hInstance, t.menu.isId ? MAKEINTRESOURCEA(t.menu.id) : t.menu.name.c_str());
    // WM_NCCREATE arrives inside CreateWindowExA, before the handle is known here, so DefDlgProcA
    // picks up the procedure and state through these thread variables.
    t_pendingProc = proc;
    t_pendingState = &state;
    HWND hDlg = CreateWindowExA(exStyle, cls.c_str(), t.title.c_str(), style, x, y, w, h, hWndParent, menu,
                                hInstance, nullptr);
    t_pendingProc = nullptr;
    t_pendingState = nullptr;
    if (!hDlg)
    {
        if (state.ownsFont)
            DeleteObject(state.font);
        return nullptr;
    }
    WithState(hDlg,
              [&](DialogState& s)
              {
                  // Asked from the window rather than taken from hWndParent, because the system
                  // may own the dialog by the top-level window above it. It is stored before
                  // WM_INITDIALOG, where the procedure may already call EndDialog.
                  s.owner = GetWindow(hDlg, GW_OWNER);
                  return 0;
              });
    // The handle equals the one in the entry, so the WM_SETFONT code keeps the dialog's ownership
    // of the font.
    if (state.font)
        SendMessageA(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

    for (const ItemTemplate& item : t.items)
    {
        std::string itemClass;
        if (item.cls.isId)
        {
            const char* name = PredefinedClass(item.cls.id);
            itemClass = name ? name : "";
        }
        else
            itemClass = item.cls.name;
        std::string text;
        LPCSTR textArg = "";
        if (item.title.isId)
            textArg = MAKEINTRESOURCEA(item.title.id);
        else
        {
            text = item.title.name;
            textArg = text.c_str();
        }
        HWND ctl = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), textArg, item.style | WS_CHILD,
            Scale(item.x, state.baseX, 4), Scale(item.y, state.baseY, 8), Scale(item.cx, state.baseX, 4),
            Scale(item.cy, state.baseY, 8), hDlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
            hInstance, const_cast<BYTE*>(item.creationData));
        if (!ctl)
        {
            // With DS_NOFAILCREATE a control that cannot be made, for instance one of an
            // unregistered class, is left out and the rest are still created.
            if (t.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(hDlg);
            return nullptr;
        }
        if (state.font)
            SendMessageA(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }

    // Controls must all exist before this point: the first tab stop is handed to WM_INITDIALOG,
    // and the procedure expects to find its controls there.
    HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    const LRESULT focusIt = SendMessageA(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while initializing it; the caller then sees the
    // same null as for a failed creation.
    if (!IsWindow(hDlg))
        return nullptr;
    // A zero answer means the procedure has placed the focus itself, so it is left alone. The
    // control is checked again because the procedure may have destroyed it.
    if (focusIt && first && IsWindow(first))
    {
        // Kept for the dialog's activation; given at once when the dialog shows already.
        WithState(hDlg,
                  [&](DialogState& s)
                  {
                      s.savedFocus = first;
                      return 0;
                  });
        if (IsWindowVisible(hDlg))
            FocusControl(hDlg, first);
    }
    if (t.style & WS_VISIBLE)
        ShowWindow(hDlg, SW_SHOWNORMAL);
    return hDlg;
}

// A dialog template of a module's resources: its bytes and size.
bool FindTemplate(HINSTANCE hInstance, LPCSTR name, const void*& data, size_t& size)
{
    HRSRC res = FindResourceA(hInstance, name, RT_DIALOG);
    if (!res)
        return false;
    HGLOBAL loaded = LoadResource(hInstance, res);
    data = loaded ? LockResource(loaded) : nullptr;
    size = SizeofResource(hInstance, res);
    return data != nullptr;
}

// Messages whose answer is the dialog procedure's own return value, such as the brush for
// WM_CTLCOLORDLG. For the others the return value just says that the message was handled, and the
// result comes from DWLP_MSGRESULT.
bool IsSpecialResult(UINT msg)
{
    switch (msg)
    {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

// Handles what the dialog procedure left unhandled, that is, answered with 0, and passes the rest
// to DefWindowProcA.
LRESULT DefaultDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_ERASEBKGND:
    {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush, so its procedure can choose the background by
        // answering WM_CTLCOLORDLG.
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        RECT rc;
        GetClientRect(hDlg, &rc);
        FillRect(hdc, &rc, brush ? brush : reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
        return 1;
    }
    case WM_CLOSE:
        // Closing is turned into the Cancel command and destroys nothing here. The dialog
        // procedure decides what follows, and a disabled Cancel button keeps the dialog open.
        Command(hDlg, IDCANCEL);
        return 0;
    case WM_NEXTDLGCTL:
    {
        HWND target = nullptr;
        // A nonzero low word of lParam means wParam is the control's handle. Otherwise wParam is a
        // direction: 0 goes to the next tab stop, other values to the previous one.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(hDlg, ControlOf(hDlg, GetFocus()), wParam != 0);
        if (target && IsChild(hDlg, target))
            FocusControl(hDlg, target);
        return 0;
    }
    case DM_GETDEFID:
    {
        WORD id = WithState(hDlg, [](DialogState& s) { return s.defId; });
        if (!id)
        {
            // No default set: the push button that calls itself the default.
            std::vector<HWND> controls;
            CollectControls(hDlg, controls);
            for (HWND c : controls)
                if (DialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON)
                {
                    id = static_cast<WORD>(GetDlgCtrlID(c));
                    break;
                }
        }
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
    {
        const WORD old = WithState(hDlg,
                                   [&](DialogState& s)
                                   {
                                       const WORD o = s.defId;
                                       s.defId = static_cast<WORD>(wParam);
                                       return o;
                                   });
        // The old button is made plain before the new one becomes the default. When both are the
        // same button, this order leaves it as the default.
        if (HWND was = old ? GetDlgItem(hDlg, old) : nullptr)
            SendMessageA(was, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND now = GetDlgItem(hDlg, static_cast<int>(wParam)))
            SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
        {
            HWND focus = FocusInside(hDlg);
            WithState(hDlg,
                      [&](DialogState& s)
                      {
                          // If the focus has already left the dialog, the control saved earlier is
                          // kept.
                          if (focus)
                              s.savedFocus = focus;
                          return 0;
                      });
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS:
    {
        HWND saved = WithState(hDlg, [](DialogState& s) { return s.savedFocus; });
        // A saved control that is gone, moved elsewhere, hidden or disabled is replaced by the
        // first tab stop. A focus already inside the dialog is not moved.
        if (!saved || !IsWindow(saved) || !IsChild(hDlg, saved) || !IsUsable(saved))
            saved = GetNextDlgTabItem(hDlg, nullptr, FALSE);
        if (saved && !FocusInside(hDlg))
            FocusControl(hDlg, saved);
        return 0;
    }
    case WM_SETFONT:
        WithState(hDlg,
                  [&](DialogState& s)
                  {
                      // A font made from the template is deleted once another replaces it. The new
                      // one belongs to the sender, so ownership ends here and WM_NCDESTROY will
                      // not delete it.
                      if (s.ownsFont && s.font != reinterpret_cast<HFONT>(wParam))
                      {
                          DeleteObject(s.font);
                          s.ownsFont = false;
                      }
                      s.font = reinterpret_cast<HFONT>(wParam);
                      return 0;
                  });
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(WithState(hDlg, [](DialogState& s) { return s.font; }));
    case WM_NCDESTROY:
    {
        // The entry is erased under the lock, and the font is deleted after the lock is released.
        HFONT owned = nullptr;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            auto it = Dialogs().find(hDlg);
            if (it != Dialogs().end())
            {
                if (it->second.ownsFont)
                    owned = it->second.font;
                Dialogs().erase(it);
            }
        }
        if (owned)
            DeleteObject(owned);
        return DefWindowProcA(hDlg, msg, wParam, lParam);
    }
    case WM_INITDIALOG:
        return 0;
    default:
        return DefWindowProcA(hDlg, msg, wParam, lParam);
    }
}
} // namespace

// The window procedure of dialogs. The dialog procedure sees each message first once its pointer
// is stored; a 0 from it leads to DefaultDialog. WM_NCCREATE is where the map entry and the
// pointer are set up, so even that message reaches the dialog procedure.
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_NCCREATE)
    {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (!Dialogs().count(hDlg))
                Dialogs()[hDlg] = t_pendingState ? *t_pendingState : DialogState{};
        }
        if (t_pendingProc && !GetWindowLongPtrA(hDlg, DWLP_DLGPROC))
            SetWindowLongPtrA(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(t_pendingProc));
        t_pendingProc = nullptr;
    }
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWLP_DLGPROC));
    if (proc)
    {
        // Cleared beforehand, so a procedure that returns TRUE without setting a result yields 0
        // and not the value left by an earlier message.
        SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR r = proc(hDlg, Msg, wParam, lParam);
        // The procedure may have destroyed the dialog, and then neither its window data nor the
        // defaults can be used.
        if (!IsWindow(hDlg))
            return 0;
        if (r)
            return IsSpecialResult(Msg) ? r : GetWindowLongPtrA(hDlg, DWLP_MSGRESULT);
    }
    return DefaultDialog(hDlg, Msg, wParam, lParam);
}

HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    // The caller's memory has no stated size: it is read as far as the template reaches.
    return CreateFromTemplate(hInstance, lpTemplate, SIZE_MAX / 2, hWndParent, lpDialogFunc, dwInitParam,
                              false);
}

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindTemplate(hInstance, lpTemplateName, data, size))
        return nullptr;
    return CreateFromTemplate(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, false);
}

namespace
{
// Disables the owner, runs a message loop until EndDialog or the window's end, then restores the
// owner and destroys the dialog. An owner that was disabled beforehand is not enabled here.
INT_PTR RunModal(HWND hDlg)
{
    HWND owner = GetWindow(hDlg, GW_OWNER);
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    WithState(hDlg,
              [&](DialogState& s)
              {
                  s.modal = true;
                  s.owner = owner;
                  return 0;
              });
    if (owner && ownerWasEnabled)
        EnableWindow(owner, FALSE);
    // The procedure may have called EndDialog during WM_INITDIALOG. Then the dialog is not shown
    // from here, no answer is asked for, and the loop below does not start.
    const bool endedEarly = WithState(hDlg, [](DialogState& s) { return s.ended; });
    if (!endedEarly && !IsWindowVisible(hDlg))
        ShowWindow(hDlg, SW_SHOWNORMAL);
    if (!endedEarly)
    {
        const bool isBox = WithState(hDlg, [](DialogState& s) { return s.messageBox; });
        // An answer supplied here ends the dialog as EndDialog would, so the loop finds it ended
        // and reads no input.
        if (std::optional<INT_PTR> answer = win32::AskScriptedAnswer(
                hDlg, isBox ? win32::ModalKind::MessageBox : win32::ModalKind::Dialog))
            if (IsWindow(hDlg))
                EndDialog(hDlg, *answer);
    }
    MSG msg;
    while (IsWindow(hDlg) && !WithState(hDlg, [](DialogState& s) { return s.ended; }))
    {
        // Takes messages for all windows of the thread. Those outside the dialog are dispatched
        // below, so the thread's other windows keep working and painting.
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            // WM_QUIT has been taken from the queue by this loop; without posting it again the
            // program's main loop would not end.
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop outside
            break;
        }
        if (got < 0)
            break;
        if (!IsDialogMessageA(hDlg, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Must be read before DestroyWindow, since WM_NCDESTROY erases the entry. If the window is
    // already gone, the default 0 is returned.
    const INT_PTR result = WithState(hDlg, [](DialogState& s) { return s.result; });
    // The owner is enabled before the dialog is destroyed. Otherwise the system could not activate
    // it and might bring another program's window to the front.
    if (owner && ownerWasEnabled && IsWindow(owner) && !IsWindowEnabled(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(hDlg))
        DestroyWindow(hDlg);
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        SetActiveWindow(owner);
    return result;
}
} // namespace

INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    HWND hDlg = CreateFromTemplate(hInstance, hDialogTemplate, SIZE_MAX / 2, hWndParent, lpDialogFunc,
                                   dwInitParam, true);
    // -1 reports that no dialog came about, which includes one destroyed during WM_INITDIALOG.
    return hDlg ? RunModal(hDlg) : -1;
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindTemplate(hInstance, lpTemplateName, data, size))
        return -1;
    HWND hDlg = CreateFromTemplate(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, true);
    return hDlg ? RunModal(hDlg) : -1;
}

// Records the result and, for a modal dialog, hides it; RunModal destroys the window later, so the
// dialog procedure can go on using it after the call. A modeless dialog is merely marked and stays
// open. A second call overwrites the result.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    if (!IsWindow(hDlg))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool modal = false;
    HWND owner = nullptr;
    WithState(hDlg,
              [&](DialogState& s)
              {
                  s.ended = true;
                  s.result = nResult;
                  modal = s.modal;
                  owner = s.owner;
                  return 0;
              });
    if (modal)
    {
        // The owner comes back at once, before the dialog goes, so it can take the activation.
        if (owner && IsWindow(owner) && !IsWindowEnabled(owner))
            EnableWindow(owner, TRUE);
        ShowWindow(hDlg, SW_HIDE);
        // EndDialog may run inside a sent message, during which GetMessageA does not return. The
        // posted message makes it return, so the loop tests the ended flag again.
        PostMessageA(hDlg, WM_NULL, 0, 0); // wakes the dialog's loop
    }
    return TRUE;
}

// Returns TRUE when the message has been dealt with, either as a dialog key or by translating and
// dispatching it here, so the caller must not dispatch it again. FALSE means it belongs to neither
// the dialog nor a window inside it.
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg))
        return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;
    switch (lpMsg->message)
    {
    case WM_KEYDOWN:
    {
        HWND focus = FocusInside(hDlg);
        const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
        // A control that wants the key gets it as ordinary input, through the dispatch at the end.
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        switch (lpMsg->wParam)
        {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            {
                const bool back = GetKeyState(VK_SHIFT) < 0;
                if (HWND next = GetNextDlgTabItem(hDlg, focus ? ControlOf(hDlg, focus) : nullptr, back))
                    FocusControl(hDlg, next);
            }
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            {
                const bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                HWND from = focus ? ControlOf(hDlg, focus) : nullptr;
                // Arrows move within the control's group. SetFocus is used directly, so no text is
                // selected, and a radio button reached this way is also clicked, which makes the
                // choice follow the focus.
                HWND next = GetNextDlgGroupItem(hDlg, from, back);
                if (next && next != from)
                {
                    SetFocus(next);
                    if (DialogCode(next, nullptr) & DLGC_RADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
            }
            return TRUE;
        case VK_RETURN:
        {
            WORD id = IDOK;
            HWND ctl = focus ? ControlOf(hDlg, focus) : nullptr;
            const LRESULT ctlCode = DialogCode(ctl, nullptr);
            // A focused push button wins over the default one. Otherwise DM_GETDEFID is sent to
            // the dialog, so its procedure can answer, and IDOK serves when no default is
            // reported.
            if (ctl && (ctlCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                id = static_cast<WORD>(GetDlgCtrlID(ctl));
            else
            {
                const LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
                if (HIWORD(def) == DC_HASDEFID)
                    id = LOWORD(def);
            }
            Command(hDlg, id);
            return TRUE;
        }
        case VK_ESCAPE:
            Command(hDlg, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR:
    {
        // Tab, Enter and Escape were handled as keys; a control that takes no characters lets
        // its letters choose controls by their mnemonics.
        const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
        if (lpMsg->wParam == '\t' || lpMsg->wParam == '\r' || lpMsg->wParam == 0x1B)
        {
            if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB | DLGC_WANTCHARS)))
                return TRUE;
            break;
        }
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
            Mnemonic(hDlg, static_cast<char>(lpMsg->wParam)))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // The control's dialog code is not asked here, so Alt with a letter works even while an
        // edit field has the focus. Without a match the message is dispatched and can still reach
        // the menu.
        if (Mnemonic(hDlg, static_cast<char>(lpMsg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(lpMsg);
    DispatchMessageA(lpMsg);
    return TRUE;
}

// Converts dialog units to pixels in place, with the base units stored when the dialog was made.
// With base units 6 by 13, left 7 becomes (42 + 2) / 4 = 11 and top 7 becomes (91 + 4) / 8 = 11.
// On failure the rectangle is left unchanged.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    if (!lpRect || !IsWindow(hDlg))
        return FALSE;
    int bx = 0, by = 0;
    WithState(hDlg,
              [&](DialogState& s)
              {
                  bx = s.baseX;
                  by = s.baseY;
                  return 0;
              });
    if (bx <= 0 || by <= 0) // a window of the dialog class not made from a template
    {
        const LONG units = GetDialogBaseUnits();
        bx = LOWORD(units);
        by = HIWORD(units);
    }
    lpRect->left = Scale(lpRect->left, bx, 4);
    lpRect->right = Scale(lpRect->right, bx, 4);
    lpRect->top = Scale(lpRect->top, by, 8);
    lpRect->bottom = Scale(lpRect->bottom, by, 8);
    return TRUE;
}

// Packs the system font's width in the low word and its height in the high word, the order in
// which MapDialogRect unpacks them.
LONG GetDialogBaseUnits()
{
    const POINT units = SystemBaseUnits();
    return MAKELONG(units.x, units.y);
}

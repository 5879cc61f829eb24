// Message boxes: a modal dialog made in memory, laid out for its text when it starts.
#include "msgbox.h"

#include "dc.h"
#include "dialog.h"
#include "dialogimpl.h"
#include "dialogs/dlgtemplatebuilder.h"
#include "error.h"
#include "icon.h"
#include "paint.h"
#include "scripted.h"
#include "sysinfo.h"
#include "sysmetrics.h"
#include "windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// The lock covers only the pointer, not a run of the handler. Shared ownership lets ShowBox copy
// the pointer and go on using its handler while another thread puts a different one in place.
struct HandlerState
{
    std::mutex lock;
    std::shared_ptr<win32::MessageBoxHandler> handler;
};

// Made on first use and not deleted, so a box shown while static objects are being destroyed still
// finds a working lock.
HandlerState& State()
{
    static HandlerState* state = new HandlerState;
    return *state;
}

// The text points at string literals, so copies of the record stay valid. An ampersand marks the
// letter that becomes the button's Alt key.
struct ButtonDef
{
    int id;
    const char* text;
};

// The buttons of a type, left to right (Help is added after them).
std::vector<ButtonDef> ButtonsOf(UINT type)
{
    // Only the low four bits choose the set: 0x24 (MB_YESNO with MB_ICONQUESTION) masks to 4 and
    // gives Yes and No. The order matters, because the MB_DEFBUTTON number indexes this list.
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// What the box's procedure works with; lives on the stack of the call that shows it.
struct Box
{
    std::string text;
    UINT type = 0;
    HWND owner = nullptr;
    HICON icon = nullptr;
    std::vector<ButtonDef> buttons; // Help included
    int defaultIndex = 0;
    DWORD_PTR helpContext = 0;
    MSGBOXCALLBACK helpCallback = nullptr;
    RECT iconRect{};
    RECT textRect{};
};

constexpr int kMargin = 11;
constexpr int kGap = 10;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonSpacing = 6;
// Used both to measure and to paint the text. If the two differed, lines could break elsewhere
// than the measured rectangle expects. DT_NOPREFIX shows an ampersand in the text as it is.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

HICON IconOf(UINT type, HINSTANCE instance, LPCSTR userIcon)
{
    // The icon bits are one number, not separate flags: 0x30 is the exclamation mark, not hand and
    // question together. A null instance in LoadIconA names the system's own icons.
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return LoadIconA(nullptr, IDI_HAND);
    case MB_ICONQUESTION:
        return LoadIconA(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION:
        return LoadIconA(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK:
        return LoadIconA(nullptr, IDI_ASTERISK);
    case MB_USERICON:
        return userIcon ? LoadIconA(instance, userIcon) : nullptr;
    default:
        return nullptr;
    }
}

// Places the icon, the text and the buttons, and sizes and centres the box.
void Layout(HWND hDlg, Box& box)
{
    HDC dc = GetDC(hDlg);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0));
    // The measuring below needs the font that WM_PAINT will use, or the text would not fit its
    // rectangle.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;

    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int iconSize = box.icon ? GetSystemMetrics(SM_CXICON) : 0;
    const int textLeft = kMargin + (box.icon ? iconSize + kGap : 0);
    // Lines break at three quarters of the screen, as wide a box as that allows.
    const int maxText = std::max(100, (work.right - work.left) * 3 / 4 - textLeft - kMargin);
    // The width goes in as the limit and DT_CALCRECT replaces it with the size needed. With a work
    // area 1920 wide and no icon the limit is 1440 - 11 - 11 = 1418. Empty text leaves the full
    // width in the rectangle.
    RECT text{0, 0, maxText, 0};
    if (!box.text.empty())
        DrawTextA(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, kTextFormat | DT_CALCRECT);
    const int textW = text.right - text.left, textH = text.bottom - text.top;

    // All buttons share one width: that of the widest label plus 16, but at least 75.
    int buttonW = kButtonMinWidth;
    for (const ButtonDef& b : box.buttons)
    {
        RECT r{0, 0, 0, 0};
        DrawTextA(dc, b.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        buttonW = std::max<int>(buttonW, r.right - r.left + 16);
    }
    char caption[256];
    const int captionLen = GetWindowTextA(hDlg, caption, sizeof caption);
    SIZE captionSize{0, 0};
    GetTextExtentPoint32A(dc, caption, std::max(0, captionLen), &captionSize);
    if (oldFont)
        SelectObject(dc, oldFont);
    ReleaseDC(hDlg, dc);

    const int count = static_cast<int>(box.buttons.size());
    // Three buttons of 75 take 225 + 2 * 6 = 237, so the client area is at least 237 + 22 = 259
    // wide. A long text or caption can make it wider.
    const int rowW = count * buttonW + (count - 1) * kButtonSpacing;
    const int contentH = std::max(iconSize, textH);
    const int clientW =
        std::max({textLeft + textW + kMargin, rowW + 2 * kMargin,
                  static_cast<int>(captionSize.cx) + 3 * GetSystemMetrics(SM_CXSIZE) + kMargin});
    // With an icon of 32 and a single line of text this is 11 + 32 + 22 + 23 + 11 = 99.
    const int clientH = kMargin + contentH + 2 * kMargin + kButtonHeight + kMargin;

    box.iconRect = {kMargin, kMargin, kMargin + iconSize, kMargin + iconSize};
    // Text lower than the icon is centred beside it: 13 high next to 32 starts at 11 + 9 = 20.
    // Taller text starts at the margin, level with the icon's top.
    const int textTop = kMargin + (textH < iconSize ? (iconSize - textH) / 2 : 0);
    box.textRect = {textLeft, textTop, textLeft + textW, textTop + textH};

    const int rowLeft = (clientW - rowW) / 2;
    const int rowTop = clientH - kMargin - kButtonHeight;
    for (int i = 0; i < count; ++i)
        if (HWND b = GetDlgItem(hDlg, box.buttons[i].id))
            MoveWindow(b, rowLeft + i * (buttonW + kButtonSpacing), rowTop, buttonW, kButtonHeight, FALSE);

    // The sizes so far are for the client area; this adds the frame and caption. The left and top
    // can become negative, so the width and height are taken as differences.
    RECT frame{0, 0, clientW, clientH};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(hDlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hDlg, GWL_EXSTYLE)));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // A hidden or minimised owner has no useful place on the screen, so the box is then centred in
    // the work area.
    RECT around = work;
    if (box.owner && IsWindowVisible(box.owner) && !IsIconic(box.owner))
        GetWindowRect(box.owner, &around);
    int x = around.left + ((around.right - around.left) - w) / 2;
    int y = around.top + ((around.bottom - around.top) - h) / 2;
    // Keeps the box inside the work area: at 0 to 1920, a box 400 wide wanted at 1700 moves to
    // 1520. The left and top limits are applied last, so a box too large for the area keeps its
    // top left corner in view.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    SetWindowPos(hDlg, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Help(HWND hDlg, Box& box)
{
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 0;
    info.hItemHandle = hDlg;
    info.dwContextId = box.helpContext;
    GetCursorPos(&info.MousePos);
    // The callback takes precedence over the owner. The owner is checked again since it may have
    // been destroyed while the box was up. The message must be sent, not posted, because the
    // record lives on this stack.
    if (box.helpCallback)
        box.helpCallback(&info);
    else if (box.owner && IsWindow(box.owner))
        SendMessageA(box.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// The Box arrives with WM_INITDIALOG and is kept in DWLP_USER for later messages. Messages that
// come before it find null, hence the checks. The pointer stays good because ShowBox waits in the
// modal call that owns it.
INT_PTR CALLBACK BoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        box = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        win32::dlg::MarkMessageBox(hDlg);
        Layout(hDlg, *box);
        // Relies on ShowBox having brought defaultIndex into the range of the buttons, Help
        // included.
        const int def = box->buttons[static_cast<size_t>(box->defaultIndex)].id;
        SendMessageA(hDlg, DM_SETDEFID, static_cast<WPARAM>(def), 0);
        if (HWND b = GetDlgItem(hDlg, def))
            SetFocus(b);
        return FALSE; // the focus is set
    }
    case WM_PAINT:
    {
        if (!box)
            return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hDlg, &ps);
        if (box->icon)
            DrawIcon(dc, box->iconRect.left, box->iconRect.top, box->icon);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // A copy, so that DrawTextA cannot alter the stored layout.
        RECT r = box->textRect;
        DrawTextA(dc, box->text.c_str(), static_cast<int>(box->text.size()), &r, kTextFormat);
        if (oldFont)
            SelectObject(dc, oldFont);
        EndPaint(hDlg, &ps);
        return TRUE;
    }
    case WM_COMMAND:
    {
        // Escape and the close command reach here as IDCANCEL with a zero high word, which equals
        // BN_CLICKED, so they pass this test.
        if (!box || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDHELP && (box->type & MB_HELP))
        {
            Help(hDlg, *box);
            return TRUE;
        }
        // Only an id among the buttons ends the box. In a Yes/No box IDCANCEL matches nothing, so
        // Escape leaves it open.
        const bool known = std::any_of(box->buttons.begin(), box->buttons.end(),
                                       [id](const ButtonDef& b) { return b.id == id && b.id != IDHELP; });
        if (known)
            EndDialog(hDlg, id);
        else if (id == IDCANCEL && (box->type & MB_TYPEMASK) == MB_OK)
            EndDialog(hDlg, IDOK); // Escape closes a box that has only OK
        return TRUE;
    }
    case WM_HELP:
        if (box)
            Help(hDlg, *box);
        return TRUE;
    default:
        return FALSE;
    }
}

// A DLGTEMPLATE with the box's buttons; the layout comes at WM_INITDIALOG.
win32::dlg::DialogTemplateBuilder MakeTemplate(const char* caption, const std::vector<ButtonDef>& buttons,
                                               int defaultIndex, UINT type)
{
    using win32::dlg::ItemClass;
    win32::dlg::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOFAILCREATE,
                                        (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0, 0, 0,
                                        caption ? caption : "");
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The first button alone starts a group, so the arrow keys move through the whole row.
        const DWORD kind = static_cast<int>(i) == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Placed when laid out.
        t.Add(ItemClass::Button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | kind, 0, 0, 0,
              0, buttons[i].id, buttons[i].text ? buttons[i].text : "");
    }
    return t;
}

// Tries the answers in order: the handler in place, then the default button when nobody can be
// asked, and last the real dialog.
int ShowBox(HWND owner, const char* text, const char* caption, UINT type, HINSTANCE instance, LPCSTR userIcon,
            DWORD_PTR helpContext, MSGBOXCALLBACK helpCallback)
{
    text = text ? text : "";
    caption = caption ? caption : "Error";
    std::shared_ptr<win32::MessageBoxHandler> handler;
    {
        // Copying the shared pointer keeps the handler alive during the call below even if it is
        // replaced meanwhile.
        HandlerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        handler = s.handler;
    }
    // Called outside the lock: a handler may show a box itself.
    if (handler)
        return (*handler)(owner, text, caption, type);
    if (!win32::CanAskUser() && !win32::HasScriptedAnswers())
    {
        // Nobody to ask: never wait.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return win32::DefaultMessageBoxButton(type);
    }

    Box box;
    box.text = text;
    box.type = type;
    // A child window is replaced by its top-level window, the one a modal dialog has to disable. A
    // handle that is no longer a window gives a box without an owner.
    box.owner = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    box.icon = IconOf(type, instance, userIcon);
    box.buttons = ButtonsOf(type);
    if (type & MB_HELP)
        box.buttons.push_back({IDHELP, "Help"});
    // MB_DEFBUTTON3 is 0x200, which shifts to index 2. Help was added before this, so with
    // MB_OKCANCEL it can be the default; an index past the end falls back to the first button.
    box.defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (box.defaultIndex >= static_cast<int>(box.buttons.size()))
        box.defaultIndex = 0;
    box.helpContext = helpContext;
    box.helpCallback = helpCallback;
    win32::dlg::DialogTemplateBuilder tmpl = MakeTemplate(caption, box.buttons, box.defaultIndex, type);
    const INT_PTR r =
        DialogBoxIndirectParamA(instance, tmpl.Get(), box.owner, BoxProc, reinterpret_cast<LPARAM>(&box));
    // A dialog that could not be shown gives a negative result, turned into 0, which is no
    // button's id.
    return r < 0 ? 0 : static_cast<int>(r);
}

} // namespace

namespace win32
{

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    HandlerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The earlier handler is copied out rather than moved, since a box on another thread may be
    // running it. The caller can pass the copy back to restore it.
    MessageBoxHandler previous = s.handler ? *s.handler : MessageBoxHandler();
    s.handler = handler ? std::make_shared<MessageBoxHandler>(std::move(handler)) : nullptr;
    return previous;
}

int DefaultMessageBoxButton(UINT type)
{
    std::vector<ButtonDef> buttons = ButtonsOf(type);
    if (type & MB_HELP)
        buttons.push_back({IDHELP, "Help"});
    size_t def = (type & MB_DEFMASK) >> 8;
    // Unlike in the real box, Help cannot be the default here: MB_YESNO with MB_HELP and
    // MB_DEFBUTTON3 points at Help and so gives IDYES.
    if (def >= buttons.size() || buttons[def].id == IDHELP)
        def = 0; // Help gives no answer
    return buttons[def].id;
}

} // namespace win32

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return ShowBox(hWnd, lpText, lpCaption, uType, nullptr, nullptr, 0, nullptr);
}

// The language is ignored; the labels are the same English ones as in MessageBoxA.
int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD)
{
    return ShowBox(hWnd, lpText, lpCaption, uType, nullptr, nullptr, 0, nullptr);
}

int MessageBoxIndirectA(LPCMSGBOXPARAMSA p)
{
    // The size must match exactly, and it is checked before another field is read. The record's
    // dwLanguageId is not used.
    if (!p || p->cbSize != sizeof(MSGBOXPARAMSA))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return ShowBox(p->hwndOwner, p->lpszText, p->lpszCaption, p->dwStyle, p->hInstance, p->lpszIcon,
                   p->dwContextHelpId, p->lpfnMsgBoxCallback);
}

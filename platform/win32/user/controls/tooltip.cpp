// The "tooltips_class32" class: tools are rectangles of a window or whole windows; mouse messages
// reach the control relayed by the program or through a subclass of the tool's window, and timers on
// the platform clock show the tip after the initial delay and take it away after the autopop delay.
#include "controls/tooltip.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// Timer ids on the tip window itself. Setting a timer under an id already in use restarts it
// instead of adding a second one, which is how Relay keeps pushing the show time back.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kReshowTimer = 3;
constexpr int kPadding = 3;

// One registered tool. Its text comes from one source at most: text, a string resource, or a
// callback to hwnd; SetText resets all three together. With TTF_IDISHWND the id is itself a window
// handle and rect plays no part in hit tests.
struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::string text;
    bool callback = false;
    UINT resource = 0; // a string id of hinst, else 0
    LPARAM lParam = 0;
};

// State of one tip window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. The current field
// is an index into tools, so removing a tool must correct it, as DeleteTool does.
struct TipState
{
    std::vector<Tool> tools;
    bool active = true;
    int current = -1; // the tool under the mouse
    bool shown = false;
    bool tracking = false;
    bool reshowing = false; // a tip was just up: the next shows after the shorter delay
    bool pressed = false;   // a button went down on the tool: no tip until it is left
    POINT trackPos{};
    // Screen position at which the show timer was last armed by a move; Show places an ordinary
    // tip below it, and Relay compares against it to ignore moves that go nowhere.
    POINT lastScreen{};
    int delays[4] = {}; // indexed by TTDT_
    bool delaysSet[4] = {};
    // Negative means a single line without wrapping; zero or more turns on word breaking at that
    // width.
    int maxWidth = -1;
    COLORREF back = CLR_INVALID;
    COLORREF fore = CLR_INVALID;
    HFONT font = nullptr;
    // The text as fetched by Show, kept so that repainting does not ask the tool's window again.
    std::string shownText;
};

TipState* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<TipState>(hwnd);
}

// An explicitly set delay wins; otherwise it is derived from the automatic value, or from the
// double-click time if that is not set either. With a base of 500 ms, autopop is 5000, reshow 100
// and initial 500.
int Delay(const TipState& s, int which)
{
    const int base = s.delaysSet[TTDT_AUTOMATIC] ? s.delays[TTDT_AUTOMATIC] : int(GetDoubleClickTime());
    if (s.delaysSet[which])
        return s.delays[which];
    switch (which)
    {
    case TTDT_AUTOPOP:
        return base * 10;
    case TTDT_RESHOW:
        return base / 5;
    default:
        return base;
    }
}

bool SameTool(const Tool& t, HWND hwnd, UINT_PTR id)
{
    return t.hwnd == hwnd && t.id == id;
}

// Finds a tool by its window and id together, or returns -1, also for a null or too short record.
// The index holds only until the tool list changes.
int FindTool(const TipState& s, const TOOLINFOA* ti)
{
    if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE)
        return -1;
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (SameTool(s.tools[i], ti->hwnd, ti->uId))
            return int(i);
    return -1;
}

// The tool under a point of a window (client coordinates of that window).
int ToolAt(const TipState& s, HWND hwnd, POINT pt)
{
    // The first match in the order of adding wins where rectangles overlap. Tracking tools are
    // skipped because the program shows them itself through TTM_TRACKACTIVATE. PtInRect leaves out
    // the right and bottom edges, so a rectangle from 0 to 10 contains 9 but not 10.
    for (size_t i = 0; i < s.tools.size(); ++i)
    {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK)
            continue;
        if (t.flags & TTF_IDISHWND)
        {
            if (reinterpret_cast<HWND>(t.id) == hwnd)
                return int(i);
        }
        else if (t.hwnd == hwnd && PtInRect(&t.rect, pt))
            return int(i);
    }
    return -1;
}

void SetText(Tool& t, const TOOLINFOA& ti)
{
    // The callback mark is a special pointer value, not an address, so it must be recognised
    // before anything reads through the pointer.
    t.callback = ti.lpszText == LPSTR_TEXTCALLBACKA;
    t.resource = 0;
    t.text.clear();
    // Null has to be caught before the resource test, which it would also pass. The tool then has
    // empty text, and Show puts up nothing for it.
    if (t.callback || !ti.lpszText)
        return;
    // A pointer whose upper bits are all zero carries a string id: the value 101 means string 101
    // of hinst. Anything else is a real string and is copied, so the caller may release its
    // buffer.
    if (IS_INTRESOURCE(ti.lpszText))
        t.resource = UINT(reinterpret_cast<uintptr_t>(ti.lpszText));
    else
        t.text = ti.lpszText;
}

void FillInfo(const Tool& t, TOOLINFOA& ti)
{
    ti.uFlags = t.flags;
    ti.hwnd = t.hwnd;
    ti.uId = t.id;
    ti.rect = t.rect;
    ti.hinst = t.hinst;
    // lParam exists only in the longer record; writing it into a V1 record would run past the
    // caller's memory. lpszText is left untouched by this function.
    if (ti.cbSize >= TTTOOLINFOA_V2_SIZE)
        ti.lParam = t.lParam;
}

// The text to show: stored, a string resource, or asked of the tool's window.
std::string TextOf(HWND tip, const Tool& t)
{
    if (t.resource)
    {
        char buffer[512] = {};
        LoadStringA(t.hinst, t.resource, buffer, int(sizeof buffer));
        return buffer;
    }
    if (!t.callback)
        return t.text;
    // The record starts zeroed, so a handler that answers nothing leaves both lpszText and szText
    // empty, and the result is an empty string.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFOA;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    if (!IsWindow(t.hwnd))
        return {};
    SendMessageA(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    // The handler may have filled the buffer to the last byte, so the end is forced before it is
    // read as a string.
    info.szText[sizeof info.szText - 1] = '\0';
    // A handler may write into szText with or without pointing lpszText at it; both count as the
    // same answer.
    if (info.lpszText == info.szText || !info.lpszText)
        return info.szText[0] ? std::string(info.szText) : std::string();
    // Answering a callback with the callback mark gives no text; it must not be followed as a
    // pointer.
    if (info.lpszText == LPSTR_TEXTCALLBACKA)
        return {};
    if (IS_INTRESOURCE(info.lpszText))
    {
        char buffer[512] = {};
        LoadStringA(info.hinst, UINT(reinterpret_cast<uintptr_t>(info.lpszText)), buffer, int(sizeof buffer));
        return buffer;
    }
    return info.lpszText;
}

// A notification of the tip itself goes to the tool's window with the tool's id.
void NotifyTool(HWND tip, const Tool& t, UINT code)
{
    if (!IsWindow(t.hwnd))
        return;
    // SendMessageA returns only after the handler has run, so the header can live on the stack.
    // The handler may meanwhile change the tools or destroy the tip, which is why Hide and Show
    // pass a copy of the tool.
    NMHDR hdr{tip, t.id, code};
    SendMessageA(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
}

HFONT FontOf(const TipState& s)
{
    return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measure and Paint both take their flags from here, so the text is drawn with the same line
// breaking and prefix handling it was measured with.
UINT TextFormat(HWND hwnd, const TipState& s)
{
    UINT format = DT_LEFT | DT_EXPANDTABS;
    format |= s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
    if (GetWindowLongA(hwnd, GWL_STYLE) & TTS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

SIZE Measure(HWND hwnd, const TipState& s, const std::string& text)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    // The wrapping width excludes the padding: a maximum of 200 leaves 194 for the text, and tiny
    // values are raised to 1. Without wrapping, 10000 is only a starting width, which DT_CALCRECT
    // reduces to what the text needs.
    RECT rc{0, 0, s.maxWidth >= 0 ? std::max(1, s.maxWidth - 2 * kPadding) : 10000, 0};
    DrawTextA(dc, text.c_str(), int(text.size()), &rc, TextFormat(hwnd, s) | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return SIZE{rc.right - rc.left + 2 * kPadding + 2, rc.bottom - rc.top + 2 * kPadding};
}

// Stops the show and autopop timers even when no tip is up, so a pending tip is cancelled as well.
// TTN_POP goes to the current tool, so callers change or remove that tool only after this call.
void Hide(HWND hwnd, TipState& s)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    if (!s.shown)
        return;
    // Cleared before the notification goes out, so a handler that hides the tip again returns
    // early and gets no second TTN_POP.
    s.shown = false;
    ShowWindow(hwnd, SW_HIDE);
    if (s.current >= 0 && s.current < int(s.tools.size()))
    {
        const Tool tool = s.tools[size_t(s.current)];
        NotifyTool(hwnd, tool, TTN_POP);
    }
}

// Asks for the text, measures, places and shows the tip of the current tool. With track set the
// position comes from the program and no autopop timer is started, so the tip stays until it is
// hidden.
void Show(HWND hwnd, TipState& s, bool track)
{
    if (s.current < 0 || s.current >= int(s.tools.size()))
        return;
    // A copy, because the messages sent below can make the program add or delete tools, and a
    // reference into the vector would then dangle.
    const Tool tool = s.tools[size_t(s.current)];
    const std::string text = TextOf(hwnd, tool);
    // Fetching the text may have run program code that destroyed this window. The state is looked
    // up again and compared before s is touched.
    TipState* now = IsWindow(hwnd) ? StateOf(hwnd) : nullptr;
    if (!now || now != &s || text.empty())
        return; // nothing to say, or gone while asked
    s.shownText = text;
    const SIZE size = Measure(hwnd, s, text);
    POINT at{};
    if (track)
    {
        at = s.trackPos;
        if (!(tool.flags & TTF_ABSOLUTE))
            at.y += 2;
    }
    else if (tool.flags & TTF_CENTERTIP)
    {
        RECT rc = tool.rect;
        if (tool.flags & TTF_IDISHWND)
            GetWindowRect(reinterpret_cast<HWND>(tool.id), &rc);
        else
            MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
        // Centred under the tool: with edges at 100 and 200 and a tip 60 wide, the left side is
        // (300 - 60) / 2 = 120, so it covers 120 to 180.
        at = POINT{(rc.left + rc.right - size.cx) / 2, rc.bottom + 2};
    }
    else
        at = POINT{s.lastScreen.x, s.lastScreen.y + GetSystemMetrics(SM_CYCURSOR) * 3 / 4};
    // Kept on the screen.
    at.x = std::clamp(int(at.x), 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - int(size.cx)));
    // On a screen 1080 high a tip of 40 can start at 1040 at the lowest. The inner max keeps the
    // upper bound from going negative for a tip larger than the screen, since clamp needs its
    // bounds in order.
    at.y = std::clamp(int(at.y), 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - int(size.cy)));
    NotifyTool(hwnd, tool, TTN_SHOW);
    // TTN_SHOW ran program code too, so the window and its state are checked once more before the
    // tip appears.
    if (!IsWindow(hwnd) || StateOf(hwnd) != &s)
        return;
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    s.shown = true;
    if (!track)
        SetTimer(hwnd, kPopTimer, UINT(Delay(s, TTDT_AUTOPOP)), nullptr);
}

// A mouse message of a tool's window (client coordinates of that window).
void Relay(HWND tip, TipState& s, HWND hwnd, UINT msg, POINT pt)
{
    if (!s.active || s.tracking)
        return;
    const bool button = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                        msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
    if (msg != WM_MOUSEMOVE && !button)
        return;
    const int tool = ToolAt(s, hwnd, pt);
    POINT screen = pt;
    if (hwnd)
        ClientToScreen(hwnd, &screen);
    if (button)
    {
        if (s.shown)
            Hide(tip, s);
        KillTimer(tip, kShowTimer);
        // Pressed holds only if the button fell on a tool. Moves within that tool then arm no
        // timer; it is reset when a move reaches another tool or none.
        s.pressed = tool >= 0;
        s.current = tool;
        return;
    }
    if (tool == s.current)
    {
        // Each real move within the tool restarts the delay, so the tip comes up once the mouse
        // rests. Move messages at an unchanged position are ignored, or they could put the tip off
        // again and again.
        if (!s.shown && !s.pressed && tool >= 0 && (screen.x != s.lastScreen.x || screen.y != s.lastScreen.y))
        {
            s.lastScreen = screen;
            SetTimer(tip, kShowTimer, UINT(Delay(s, s.reshowing ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
        }
        return;
    }
    // Must be read before Hide clears it; it decides whether the next tool gets the shorter delay.
    const bool wasShown = s.shown;
    Hide(tip, s);
    if (!IsWindow(tip) || StateOf(tip) != &s)
        return;
    // Changed only after Hide, so that TTN_POP reached the tool being left and not the new one.
    s.current = tool;
    s.pressed = false;
    s.lastScreen = screen;
    s.reshowing = wasShown;
    if (wasShown)
        SetTimer(tip, kReshowTimer, UINT(Delay(s, TTDT_RESHOW)), nullptr);
    if (tool >= 0)
        SetTimer(tip, kShowTimer, UINT(Delay(s, s.reshowing ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
}

// Tools with TTF_SUBCLASS: their windows' mouse messages reach the tips without the program relaying.
struct Subclass
{
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
};

std::map<HWND, Subclass>& Subclasses()
{
    static std::map<HWND, Subclass> subclasses;
    return subclasses;
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Subclasses().find(hwnd);
    if (it == Subclasses().end())
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Copied out now, because the handlers run below, or the erase on WM_NCDESTROY, can remove the
    // entry and leave the iterator invalid.
    const WNDPROC previous = it->second.previous;
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE)
    {
        // Iterates over a copy, since relaying can send notifications whose handlers add or delete
        // tools and so change the list.
        const std::vector<HWND> tips = it->second.tips;
        for (HWND tip : tips)
            if (TipState* s = IsWindow(tip) ? StateOf(tip) : nullptr)
                Relay(tip, *s, msg == WM_MOUSELEAVE ? nullptr : hwnd,
                      msg == WM_MOUSELEAVE ? WM_MOUSEMOVE : msg,
                      msg == WM_MOUSELEAVE ? POINT{-100000, -100000}
                                           : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Windows reports leaving once per request, so each move asks again. The leave message is
        // relayed above as a move with no window at a far-off point, which ends the current tool.
        if (msg == WM_MOUSEMOVE)
        {
            TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&tme);
        }
    }
    if (msg == WM_NCDESTROY)
    {
        // This is the last message a window receives. Dropping the entry keeps a later window with
        // the same handle value from being taken for this one; the previous procedure still gets
        // the message below.
        Subclasses().erase(hwnd);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

HWND SubclassTarget(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

void Hook(HWND tip, const Tool& t)
{
    HWND target = SubclassTarget(t);
    if (!(t.flags & TTF_SUBCLASS) || !IsWindow(target))
        return;
    auto it = Subclasses().find(target);
    if (it == Subclasses().end())
    {
        Subclass sub;
        sub.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(target, GWLP_WNDPROC));
        // The entry must be in the map before the procedure is replaced, since SubclassProc looks
        // up the previous procedure there.
        it = Subclasses().emplace(target, sub).first;
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
    }
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
        it->second.tips.push_back(tip);
}

// The subclass stays while any tip uses it; otherwise the window gets its own procedure back when
// no one has subclassed it after us.
void Unhook(HWND tip, HWND target)
{
    auto it = Subclasses().find(target);
    if (it == Subclasses().end())
        return;
    // Another tool of the same tip may still need this window. DeleteTool therefore erases its
    // tool before calling here, otherwise the tool would keep its own hook alive.
    if (TipState* s = StateOf(tip))
        for (const Tool& t : s->tools)
            if ((t.flags & TTF_SUBCLASS) && SubclassTarget(t) == target)
                return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // If someone else subclassed the window later, putting the old procedure back would cut them
    // out of the chain. The entry then stays without tips, SubclassProc goes on forwarding, and a
    // later Hook reuses it.
    if (tips.empty() && IsWindow(target) &&
        GetWindowLongPtrA(target, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(SubclassProc))
    {
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        Subclasses().erase(it);
    }
}

void Paint(HWND hwnd, HDC dc)
{
    TipState* s = StateOf(hwnd);
    if (!s)
        return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // CLR_INVALID stands for the system colour, which is looked up at each paint and so follows a
    // change of the system colours.
    const COLORREF back = s->back != CLR_INVALID ? s->back : GetSysColor(COLOR_INFOBK);
    const COLORREF fore = s->fore != CLR_INVALID ? s->fore : GetSysColor(COLOR_INFOTEXT);
    HBRUSH fill = CreateSolidBrush(back);
    FillRect(dc, &rc, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush(fore);
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    HGDIOBJ old = SelectObject(dc, FontOf(*s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    // One extra pixel on the left clears the frame, which is drawn in the text colour.
    RECT text{rc.left + kPadding + 1, rc.top + kPadding, rc.right - kPadding, rc.bottom - kPadding};
    DrawTextA(dc, s->shownText.c_str(), int(s->shownText.size()), &text, TextFormat(hwnd, *s));
    SelectObject(dc, old);
}

bool ValidInfo(const TOOLINFOA* ti)
{
    return ti && ti->cbSize >= TTTOOLINFOA_V1_SIZE;
}

LRESULT AddTool(HWND hwnd, TipState& s, const TOOLINFOA* ti)
{
    // A window and id pair may be registered only once; a second attempt fails and leaves the
    // existing tool as it was.
    if (!ValidInfo(ti) || FindTool(s, ti) >= 0)
        return FALSE;
    Tool t;
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    t.hinst = ti->hinst;
    if (ti->cbSize >= TTTOOLINFOA_V2_SIZE)
        t.lParam = ti->lParam;
    SetText(t, *ti);
    s.tools.push_back(t);
    Hook(hwnd, t);
    return TRUE;
}

void DeleteTool(HWND hwnd, TipState& s, int index)
{
    // The current tool is hidden while it is still in the list, so it gets its TTN_POP. For a tool
    // before the current one the index moves down: with current 3, deleting 1 makes it 2.
    if (index == s.current)
    {
        Hide(hwnd, s);
        s.current = -1;
        s.tracking = false;
    }
    else if (index < s.current)
        --s.current;
    const Tool t = s.tools[size_t(index)];
    s.tools.erase(s.tools.begin() + index);
    if (t.flags & TTF_SUBCLASS)
        Unhook(hwnd, SubclassTarget(t));
}

LRESULT CALLBACK TipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has attached the state and again after WM_NCDESTROY; messages outside
    // that span go to the default procedure.
    TipState* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new TipState);
        // Always a topmost popup of its own, whatever the creator asked for.
        SetWindowLongA(
            hwnd, GWL_STYLE,
            LONG((GetWindowLongA(hwnd, GWL_STYLE) & ~(WS_CHILD | WS_CAPTION | WS_THICKFRAME)) | WS_POPUP));
        SetWindowLongA(hwnd, GWL_EXSTYLE,
                       GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        if (s)
        {
            // Detached before the unhooking, because Unhook keeps a hook as long as the tip's
            // state still lists a tool for it.
            SetWindowLongPtrA(hwnd, 0, 0);
            // The windows are collected first, since Unhook may erase entries from the map this
            // loop walks over.
            std::vector<HWND> targets;
            for (const auto& [target, sub] : Subclasses())
                if (std::find(sub.tips.begin(), sub.tips.end(), hwnd) != sub.tips.end())
                    targets.push_back(target);
            for (HWND target : targets)
                Unhook(hwnd, target);
            delete s;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // Lets the mouse through to the window underneath, so a tip that appears under the cursor does
    // not take the moves away from its tool.
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, dc); });
        return 0;
    // Reported as done, because Paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
        // Window timers repeat, so the show and reshow timers are stopped here to act once; Hide
        // stops the autopop timer.
        if (wParam == kShowTimer)
        {
            KillTimer(hwnd, kShowTimer);
            if (!s->shown && s->active && !s->tracking)
                Show(hwnd, *s, false);
        }
        else if (wParam == kPopTimer)
            Hide(hwnd, *s);
        else if (wParam == kReshowTimer)
        {
            KillTimer(hwnd, kReshowTimer);
            s->reshowing = false;
        }
        return 0;
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active)
            Hide(hwnd, *s);
        return 0;
    case TTM_SETDELAYTIME:
    {
        if (wParam > TTDT_INITIAL)
            return 0;
        const int value = int(short(LOWORD(lParam)));
        // Setting the automatic time drops the individual delays, so they follow it again: 300
        // gives 3000 for autopop, 60 for reshow and 300 for initial.
        if (wParam == TTDT_AUTOMATIC)
            for (bool& set : s->delaysSet)
                set = false;
        s->delays[wParam] = value < 0 ? int(GetDoubleClickTime()) : value;
        // A negative value for a single delay returns it to the derived one; for the automatic
        // time it stores the double-click time.
        s->delaysSet[wParam] = value >= 0 || wParam == TTDT_AUTOMATIC;
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam <= TTDT_INITIAL ? Delay(*s, int(wParam)) : 0;
    case TTM_ADDTOOLA:
        return AddTool(hwnd, *s, reinterpret_cast<const TOOLINFOA*>(lParam));
    case TTM_DELTOOLA:
        if (int i = FindTool(*s, reinterpret_cast<const TOOLINFOA*>(lParam)); i >= 0)
            DeleteTool(hwnd, *s, i);
        return 0;
    case TTM_NEWTOOLRECTA:
        if (int i = FindTool(*s, reinterpret_cast<const TOOLINFOA*>(lParam)); i >= 0)
            s->tools[size_t(i)].rect = reinterpret_cast<const TOOLINFOA*>(lParam)->rect;
        return 0;
    case TTM_GETTOOLINFOA:
    {
        auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
        const int i = FindTool(*s, ti);
        if (i < 0)
            return FALSE;
        FillInfo(s->tools[size_t(i)], *ti);
        return TRUE;
    }
    case TTM_SETTOOLINFOA:
    {
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        const int i = FindTool(*s, ti);
        if (i < 0)
            return 0;
        Tool& t = s->tools[size_t(i)];
        const bool hooked = (t.flags & TTF_SUBCLASS) != 0;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.hinst = ti->hinst;
        if (ti->cbSize >= TTTOOLINFOA_V2_SIZE)
            t.lParam = ti->lParam;
        SetText(t, *ti);
        // Hook checks the flag itself, so this adds a subclass only if the new flags ask for one.
        if (!hooked)
            Hook(hwnd, t);
        return 0;
    }
    case TTM_UPDATETIPTEXTA:
    {
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        const int i = FindTool(*s, ti);
        if (i < 0)
            return 0;
        SetText(s->tools[size_t(i)], *ti);
        if (s->shown && i == s->current)
        {
            s->shownText = TextOf(hwnd, s->tools[size_t(i)]);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case TTM_GETTEXTA:
    {
        // Without a length the buffer is taken to hold 80 characters, as the record's own buffer.
        auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
        const int i = FindTool(*s, ti);
        if (i < 0 || !ti->lpszText)
            return 0;
        // The room includes the terminator: with wParam 0 a text of 100 characters is cut to 79.
        // The result is the number of characters copied, without the terminator.
        const size_t room = wParam ? size_t(wParam) : 80;
        const Tool& t = s->tools[size_t(i)];
        // A callback tool reports empty text here, so this query does not send a request to the
        // program.
        const std::string text = t.callback ? std::string() : TextOf(hwnd, t);
        const size_t n = std::min(text.size(), room - 1);
        std::memcpy(ti->lpszText, text.data(), n);
        ti->lpszText[n] = '\0';
        return LRESULT(n);
    }
    case TTM_GETTOOLCOUNT:
        return LRESULT(s->tools.size());
    case TTM_GETCURRENTTOOLA:
    {
        auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
        if (!s->shown || s->current < 0)
            return FALSE;
        // The record is optional: without a valid one the caller still learns whether a tip is up.
        if (ValidInfo(ti))
            FillInfo(s->tools[size_t(s->current)], *ti);
        return TRUE;
    }
    case TTM_HITTESTA:
    {
        auto* hit = reinterpret_cast<TTHITTESTINFOA*>(lParam);
        if (!hit)
            return FALSE;
        const int i = ToolAt(*s, hit->hwnd, hit->pt);
        if (i < 0)
            return FALSE;
        // Filled only if the caller set cbSize in the embedded record; the hit itself is reported
        // either way.
        if (ValidInfo(&hit->ti))
            FillInfo(s->tools[size_t(i)], hit->ti);
        return TRUE;
    }
    case TTM_RELAYEVENT:
    {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m && IsWindow(m->hwnd))
            Relay(hwnd, *s, m->hwnd, m->message, POINT{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)});
        return 0;
    }
    case TTM_TRACKACTIVATE:
    {
        const int i = FindTool(*s, reinterpret_cast<const TOOLINFOA*>(lParam));
        if (wParam)
        {
            if (i < 0 || !(s->tools[size_t(i)].flags & TTF_TRACK))
                return 0;
            // Hides any tip that is up before current changes, so the old tool gets the TTN_POP.
            // Tracking is noted even while the control is inactive, though nothing is shown then.
            Hide(hwnd, *s);
            s->current = i;
            s->tracking = true;
            if (s->active)
                Show(hwnd, *s, true);
        }
        else if (s->tracking && (i < 0 || i == s->current))
        {
            Hide(hwnd, *s);
            s->tracking = false;
            s->current = -1;
        }
        return 0;
    }
    case TTM_TRACKPOSITION:
        // Signed coordinates, so positions on a monitor left of or above the main one work. The
        // point is kept even when nothing is shown and serves the next tracking Show.
        s->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->tracking && s->shown)
        {
            RECT rc{};
            GetWindowRect(hwnd, &rc);
            const bool absolute = s->current >= 0 && (s->tools[size_t(s->current)].flags & TTF_ABSOLUTE);
            SetWindowPos(hwnd, HWND_TOPMOST, s->trackPos.x, s->trackPos.y + (absolute ? 0 : 2), 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    case TTM_SETTIPBKCOLOR:
        // Passing CLR_INVALID returns to the system colour.
        s->back = COLORREF(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s->fore = COLORREF(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return s->back != CLR_INVALID ? s->back : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR:
        return s->fore != CLR_INVALID ? s->fore : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMAXTIPWIDTH:
    {
        const int old = s->maxWidth;
        s->maxWidth = int(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_POP:
        Hide(hwnd, *s);
        return 0;
    case TTM_UPDATE:
        if (s->shown)
        {
            // Showing again fetches the text anew and recomputes size and position; the mode is
            // kept so that a tracking tip does not turn into a timed one at the mouse.
            const bool track = s->tracking;
            Hide(hwnd, *s);
            Show(hwnd, *s, track);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

namespace win32::controls
{

// Has to succeed before a tip window can be created. CS_GLOBALCLASS makes the class available to
// every module of the process, and CS_SAVEBITS suits small windows that cover others only briefly.
bool RegisterToolTipClass()
{
    return RegisterControlClass(TOOLTIPS_CLASSA, TipProc, CS_SAVEBITS | CS_GLOBALCLASS);
}

} // namespace win32::controls

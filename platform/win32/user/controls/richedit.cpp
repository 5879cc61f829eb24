// The rich edit control: characters with formats of their own laid out in lines (wrapped at the
// client width in a multi-line control that does not scroll sideways), a selection from an anchor
// to the caret, one level of undo, links found in the text, and the notifications the parent asks
// for with its event mask. This file: its messages, its class and its modules.
#include "controls/richedit.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/editreplies.h"
#include "controls/paintclient.h"
#include "controls/richeditcontrol.h"
#include "windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace win32::controls
{

using namespace richedit;

// Each case either returns its answer or breaks out to DefWindowProcA at the end. Cases that
// change the text, the selection or the focus send notifications before they return, and the
// parent may destroy the window while it handles one. Code after such a call therefore uses only
// locals until Alive, or a true result from the method called, shows that the object still exists.
LRESULT RichEditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A copy on the stack stays usable after a nested call has destroyed the control; m_hwnd would
    // then be read from a dead object.
    const HWND hwnd = m_hwnd;
    switch (msg)
    {
    case WM_CREATE:
    {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs)
        {
            // SyncScrollBars goes by these two flags from creation and does not look at the
            // window's current scroll bar styles.
            m_hbar = (cs->style & WS_HSCROLL) != 0;
            m_vbar = (cs->style & WS_VSCROLL) != 0;
        }
        // The name can be a resource ordinal instead of a pointer, so it is tested with
        // IS_INTRESOURCE before its first character is read.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && *cs->lpszName)
        {
            std::u32string text = RichFromUtf8(cs->lpszName);
            // A single-line control keeps what stands before the first break: "ab\rcd" becomes
            // "ab".
            if (!Multi() && text.find(U'\r') != std::u32string::npos)
                text.resize(text.find(U'\r'));
            // The first text goes straight into m_text and not through Replace, so creation leaves
            // no undo step, does not mark the text as modified and sends no change notifications.
            m_text.Replace(0, 0, text, m_default);
            DetectLinks();
        }
        Layout();
        SyncScrollBars();
        return 0;
    }
    case WM_SIZE:
        Layout();
        // Scrolling to the present offsets clamps them to the new view. With content 500 high, a
        // view that grows from 100 to 300 brings an offset of 400 down to 200.
        ScrollTo(m_scrollX, m_scrollY);
        SyncScrollBars();
        // The parent may destroy the window in answer to this, so what follows uses only the local
        // handle.
        RequestResize(false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        m_undo.reset();
        m_typing = false;
        m_scrollX = m_scrollY = 0;
        // Neither typed nor undoable: the length limit is not applied and no snapshot is taken. A
        // null pointer counts as empty text.
        if (Replace(0, Length(), RichFromUtf8(text ? text : ""), m_default, false, false))
        {
            // Replace marks the text as modified and leaves the caret behind it; both are put
            // right here, but only if the control outlived the notifications.
            m_modified = false;
            SetSel(0, 0);
        }
        return TRUE;
    }
    case WM_GETTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        std::string all;
        // A line break is one '\r' in the text and goes out as "\r\n", so the result can have more
        // bytes than the text has characters.
        for (int i = 0; i < Length(); ++i)
            all += m_text.At(i) == U'\r' ? std::string("\r\n") : m_text.Utf8(i, i + 1);
        // wParam counts the terminator, hence one byte less for the text.
        size_t n = std::min(static_cast<size_t>(wParam) - 1, all.size());
        // Steps back while the first byte left out is a UTF-8 continuation byte. With "a€b" (61 E2
        // 82 AC 62) and wParam 4, n goes from 3 over 2 to 1, and only "a" is copied.
        while (n > 0 && n < all.size() && (static_cast<unsigned char>(all[n]) & 0xC0) == 0x80)
            --n; // never half a character
        std::memcpy(buffer, all.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    {
        size_t bytes = 0;
        // Counts a break as two bytes, as WM_GETTEXT writes it, and leaves out the terminator.
        for (int i = 0; i < Length(); ++i)
            bytes += m_text.At(i) == U'\r' ? 2 : RichToUtf8(std::u32string_view(&m_text.Text()[i], 1)).size();
        return static_cast<LRESULT>(bytes);
    }
    case WM_SETFONT:
    {
        // The handle is kept as it came, null included, for WM_GETFONT; only the format below
        // falls back to the default GUI font.
        m_font = reinterpret_cast<HFONT>(wParam);
        CHARFORMAT2A cf{};
        cf.cbSize = sizeof cf;
        FormatFromFont(m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))
            .Write(cf, true);
        // Replaces the mask after Write has filled the record, so that only what a font determines
        // is applied. Text colour, background and offset of the characters stay as they are.
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
        SetCharFormat(SCF_ALL, &cf);
        // SetCharFormat can send EN_UPDATE and EN_REQUESTRESIZE, so the control may be gone here.
        if (!Alive(hwnd))
            return 0;
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
    {
        // A multi-line control asks for all keys, except when the query is about Escape, Tab, or
        // Return without ES_WANTRETURN: those are left to the dialog. lParam is null when no
        // particular key is asked about.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi())
        {
            code |= DLGC_WANTALLKEYS;
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN &&
                (key->wParam == VK_ESCAPE || key->wParam == VK_TAB ||
                 (key->wParam == VK_RETURN && !(Style() & ES_WANTRETURN))))
                code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        }
        return code;
    }
    case WM_ERASEBKGND:
        // Says the background is erased, so DefWindowProcA does not fill it before WM_PAINT draws.
        return 1;
    case WM_PAINT:
        PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(dc); });
        return 0;
    case WM_TIMER:
        // KillTimer does not take back a tick already in the queue, so the focus is tested as
        // well.
        if (wParam == kBlinkTimer && m_focused)
        {
            m_caretOn = !m_caretOn;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        m_caretOn = true;
        SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Sent whatever the event mask says, and as the last step, because the parent may destroy
        // the control in its handler.
        Command(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        // Ends the run of typing, so the next character typed takes a new undo snapshot.
        m_typing = false;
        KillTimer(hwnd, kBlinkTimer);
        InvalidateRect(hwnd, nullptr, TRUE);
        Command(EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_SETCURSOR:
    {
        bool gone = false;
        // Only for the cursor over this window's own client area. A true answer means the cursor
        // is set, by the parent or as the hand over a link; otherwise DefWindowProcA picks it.
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT &&
            LinkMessage(msg, wParam, lParam, gone))
            return TRUE;
        if (gone)
            return TRUE;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        bool gone = false;
        // The parent hears of a click on a link first; with a nonzero answer neither focus nor
        // caret moves.
        if (LinkMessage(msg, wParam, lParam, gone) || gone)
            return 0;
        if (GetFocus() != hwnd)
        {
            // Moving the focus sends messages to both windows and EN_SETFOCUS to the parent, any
            // of which can end the control.
            SetFocus(hwnd);
            if (!Alive(hwnd))
                return 0;
        }
        const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // MoveCaret carries the wanted column over, so a click has to forget it here, or the next
        // Up or Down would aim at the old column.
        m_wantX = -1;
        if (msg == WM_LBUTTONDBLCLK)
        {
            // A double click selects the run without spaces around the position. In "one two" with
            // pos 5, from goes back to 4 and to goes on to 7. Between two spaces both stay at pos
            // and the selection is empty.
            int from = pos;
            int to = pos;
            while (from > 0 && !IsSpace(m_text.At(from - 1)))
                --from;
            while (to < Length() && !IsSpace(m_text.At(to)))
                ++to;
            SetSel(from, to);
            return 0;
        }
        if (!MoveCaret(pos, (wParam & MK_SHIFT) != 0))
            return 0;
        SetCapture(hwnd);
        // Set after SetCapture, so that a WM_CAPTURECHANGED arriving during the call cannot clear
        // it.
        m_dragging = true;
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        // While dragging, only the caret end of the selection follows the mouse and links are not
        // reported.
        if (m_dragging && GetCapture() == hwnd)
        {
            MoveCaret(PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
            return 0;
        }
        bool gone = false;
        LinkMessage(msg, wParam, lParam, gone);
        return 0;
    }
    case WM_LBUTTONUP:
    {
        // Remembered first, because ReleaseCapture brings WM_CAPTURECHANGED, which clears
        // m_dragging.
        const bool wasDragging = m_dragging;
        if (m_dragging)
        {
            m_dragging = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            if (!Alive(hwnd))
                return 0;
        }
        bool gone = false;
        // A link is clicked when the button goes up on it without a selection made by dragging.
        if (!wasDragging || SelMin() == SelMax())
            LinkMessage(msg, wParam, lParam, gone);
        return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    {
        bool gone = false;
        if (LinkMessage(msg, wParam, lParam, gone) || gone)
            return 0;
        // Goes on to DefWindowProcA, which makes WM_CONTEXTMENU out of the button's release.
        break;
    }
    case WM_CAPTURECHANGED:
        m_dragging = false;
        return 0;
    case WM_MOUSEWHEEL:
    {
        // Three lines for each full notch; turning the wheel forward gives a positive delta and
        // scrolls up. A delta of 120 gives -3 lines, one of 40 gives -1.
        const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA;
        const int step = m_lines.empty() ? 16 : m_lines[0].height;
        if (ScrollTo(m_scrollX, m_scrollY + lines * step))
        {
            SyncScrollBars();
            if (m_eventMask & ENM_SCROLL)
                Command(EN_VSCROLL);
        }
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    {
        // The thumb's 16-bit position is read whole from the bar when the bar has one.
        int thumb = static_cast<int>(static_cast<short>(HIWORD(wParam)));
        const WORD code = LOWORD(wParam);
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            // A nonzero lParam means the message comes from a scroll bar control, and then the
            // window's own bar has nothing to tell. The 16-bit value is signed: position 40000
            // would read as -25536.
            if (!lParam && GetScrollInfo(hwnd, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &si))
                thumb = si.nTrackPos;
        }
        OnScroll(msg == WM_VSCROLL, code, thumb);
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly() && SelMin() != SelMax())
        {
            // Copied before the replacement, which removes the selection.
            Copy();
            ReplaceSel({}, true, true);
        }
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        if (!ReadOnly() && SelMin() != SelMax())
            ReplaceSel({}, true, true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo() ? TRUE : FALSE;
    case EM_CANUNDO:
        // Agrees with Undo, which refuses in a read-only control even when a snapshot exists.
        return m_undo && !ReadOnly() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m_undo.reset();
        m_typing = false;
        return 0;
    case EM_CANPASTE:
    {
        if (ReadOnly())
            return FALSE;
        return IsClipboardFormatAvailable(CF_TEXT) ? TRUE : FALSE;
    }
    case EM_GETSEL:
        return AnswerGetSel(static_cast<DWORD>(SelMin()), static_cast<DWORD>(SelMax()), wParam, lParam);
    case EM_SETSEL:
    {
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        // A start of -1 collapses the selection to the caret. A negative end stands for the end of
        // the text, so 0 and -1 select everything. The start becomes the anchor and the end the
        // caret.
        if (start == -1)
            SetSel(m_caret, m_caret);
        else
            SetSel(start, end < 0 ? Length() : end);
        return 0;
    }
    case EM_EXGETSEL:
        if (CHARRANGE* range = reinterpret_cast<CHARRANGE*>(lParam))
            *range = {SelMin(), SelMax()};
        return 0;
    case EM_EXSETSEL:
    {
        const CHARRANGE* range = reinterpret_cast<const CHARRANGE*>(lParam);
        if (!range)
            return SelMax();
        if (range->cpMin == -1)
            SetSel(m_caret, m_caret);
        else if (range->cpMin == 0 && range->cpMax == -1)
            SetSel(0, Length());
        else
            SetSel(range->cpMin, range->cpMax < 0 ? Length() : range->cpMax);
        // SetSel may have sent EN_SELCHANGE, so the selection is read only if the control still
        // exists.
        return Alive(hwnd) ? SelMax() : 0;
    }
    case EM_SELECTIONTYPE:
        return SelMin() == SelMax() ? SEL_EMPTY
                                    : (SelMax() - SelMin() > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    case EM_HIDESELECTION:
        m_hideSel = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        // Counts as the program's change, not the user's: the length limit does not apply, and
        // wParam decides whether it can be undone.
        ReplaceSel(RichFromUtf8(text ? text : ""), false, wParam != 0);
        return 0;
    }
    case EM_GETSELTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        const std::string text = m_text.Utf8(SelMin(), SelMax());
        // The message carries no buffer size: the caller must provide room for the selection's
        // UTF-8 bytes and the terminator.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return SelMax() - SelMin();
    }
    case EM_GETTEXTRANGE:
    {
        TEXTRANGEA* range = reinterpret_cast<TEXTRANGEA*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        const int from = std::clamp<int>(range->chrg.cpMin, 0, Length());
        // The start is the lower bound for the end, so a reversed range is empty: {8, 3} in a text
        // of 10 gives 8 to 8, an empty string and the answer 0.
        const int to = range->chrg.cpMax < 0 ? Length() : std::clamp<int>(range->chrg.cpMax, from, Length());
        const std::string text = m_text.Utf8(from, to);
        std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return to - from;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(m_lines.size());
    case EM_LINEINDEX:
    {
        // -1 asks for the caret's line; the cast to int makes it recognisable in the unsigned
        // wParam.
        const int line = static_cast<int>(wParam) == -1 ? LineOf(m_caret) : static_cast<int>(wParam);
        if (line < 0 || line >= static_cast<int>(m_lines.size()))
            return -1;
        return m_lines[line].start;
    }
    case EM_LINELENGTH:
    {
        // The parameter is a character position, not a line number: the answer is the length of
        // the line that holds it, or of the caret's line when it is negative.
        const int pos = static_cast<int>(wParam);
        const Line& line = m_lines[LineOf(pos < 0 ? m_caret : std::clamp(pos, 0, Length()))];
        return line.end - line.start;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR:
    {
        // The two messages carry the position in different parameters. A negative one asks for the
        // line where the selection starts.
        const int pos = static_cast<int>(msg == EM_EXLINEFROMCHAR ? lParam : static_cast<LPARAM>(wParam));
        return LineOf(pos < 0 ? SelMin() : std::clamp(pos, 0, Length()));
    }
    case EM_GETFIRSTVISIBLELINE:
        // The first visible line is the one under the top left corner of the format rectangle.
        return LineOf(PosFromPoint(FormatRect().left, FormatRect().top));
    case EM_POSFROMCHAR:
    {
        // The rich edit's form: the point goes into the record of wParam.
        POINTL* point = reinterpret_cast<POINTL*>(wParam);
        if (!point)
            return 0;
        const POINT p = PointOf(static_cast<int>(lParam));
        *point = {p.x, p.y};
        return 0;
    }
    case EM_CHARFROMPOS:
    {
        const POINTL* point = reinterpret_cast<const POINTL*>(lParam);
        if (!point)
            return 0;
        return PosFromPoint(point->x, point->y);
    }
    case EM_SCROLLCARET:
        if (ScrollToCaret())
            SyncScrollBars();
        return 0;
    case EM_LINESCROLL:
        // A column counts as 8 pixels, as in OnScroll, and a line as the height of the first line.
        if (ScrollTo(m_scrollX + static_cast<int>(wParam) * 8,
                     m_scrollY + static_cast<int>(lParam) * (m_lines.empty() ? 16 : m_lines[0].height)))
            SyncScrollBars();
        return TRUE;
    case EM_GETMODIFY:
        return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT:
    {
        const LPARAM limit = msg == EM_LIMITTEXT ? static_cast<LPARAM>(wParam) : lParam;
        // Zero or less restores the default limit. The upper cap keeps the limit within int, the
        // type of text positions. Text that is already longer is not cut.
        m_limit = limit <= 0 ? kDefaultLimit : static_cast<UINT>(std::min<LPARAM>(limit, 0x7FFFFFFE));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_SETREADONLY:
        return SetReadOnlyStyle(hwnd, wParam != 0);
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect();
        return 0;
    case EM_SETCHARFORMAT:
        return SetCharFormat(wParam, reinterpret_cast<const void*>(lParam));
    case EM_GETCHARFORMAT:
        return GetCharFormat(wParam, reinterpret_cast<void*>(lParam));
    case EM_SETEVENTMASK:
    {
        const DWORD old = m_eventMask;
        m_eventMask = static_cast<DWORD>(lParam);
        return old;
    }
    case EM_GETEVENTMASK:
        return m_eventMask;
    case EM_SETBKGNDCOLOR:
    {
        // The answer is the colour in use until now, which is the system's window colour while
        // m_sysBack is set, whatever m_back holds.
        const COLORREF old = m_sysBack ? GetSysColor(COLOR_WINDOW) : m_back;
        m_sysBack = wParam != 0;
        m_back = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case EM_AUTOURLDETECT:
        m_autoUrl = wParam != 0;
        DetectLinks();
        Layout();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETAUTOURLDETECT:
        return m_autoUrl ? TRUE : FALSE;
    case EM_REQUESTRESIZE:
        // Asks even if the size is the one last requested, but still only when the event mask has
        // ENM_REQUESTRESIZE.
        RequestResize(true);
        return 0;
    case EM_STREAMIN:
        return StreamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT:
        return StreamOut(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace
{

LRESULT CALLBACK RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The lambda makes the control's object when the window needs one. A message for which there
    // is no object gets the default handling.
    RichEditControl* edit =
        StateForMessage<RichEditControl>(hwnd, msg, [hwnd] { return new RichEditControl(hwnd); });
    if (!edit)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return edit->Handle(msg, wParam, lParam);
}

// Whether the environment says the module is not installed.
bool Missing(const char* module)
{
    // Read anew at each call, so a change to the variable counts from the next load on. Without it
    // no module is missing.
    const char* list = std::getenv("BROVISTA_MISSING_MODULES");
    if (!list)
        return false;
    const std::string_view all(list);
    const size_t len = std::strlen(module);
    // Takes the names one by one between commas or semicolons. "riched20.dll; riched32.dll" gives
    // end 12, then start 13 and a name whose leading blank is trimmed. The last name ends at
    // all.size(), so start becomes size + 1 and the loop stops.
    for (size_t start = 0; start <= all.size();)
    {
        size_t end = all.find_first_of(",;", start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view name = all.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        // The lengths must agree, so "riched20" does not match "riched20.dll". The view has no
        // terminator of its own, hence the comparison bounded by len.
        if (name.size() == len && strncasecmp(name.data(), module, len) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool RegisterRichEditClass()
{
    // The static makes the registration run once, at the first call; later calls get the same
    // result, a failure included. CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK that selects a
    // word.
    static const bool registered = RegisterControlClass(RICHEDIT_CLASSA, RichEditProc, CS_DBLCLKS, IDC_IBEAM);
    return registered;
}

bool LoadRichEdit20()
{
    // The order matters: when the module is named as missing, the class is not registered either.
    return !Missing("riched20.dll") && RegisterRichEditClass();
}

bool LoadRichEdit32()
{
    // Only tells whether the module counts as installed; the class is registered by
    // LoadRichEdit20.
    return !Missing("riched32.dll");
}

} // namespace win32::controls

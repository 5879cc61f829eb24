// The "Edit" control: one line or many (lines end with CR LF), a selection from an anchor to the
// caret, one level of undo, the clipboard, and the notifications to the parent. Text is kept in
// the program's code page (UTF-8): the caret never stops inside a character.
#include "controls/edit.h"

#include "controls/builtin.h"
#include "controls/cliptext.h"
#include "controls/controlstate.h"
#include "controls/editcontrol.h"
#include "controls/editreplies.h"
#include "controls/scrollcode.h"
#include "windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace win32::controls
{

namespace edit
{

// The parent handles the message before this returns and may destroy the edit meanwhile, hence the
// local copy of the handle. False means the object is gone and the caller must not touch a member;
// with no parent there is nobody to tell and the answer is true.
bool EditControl::Notify(WORD code)
{
    const HWND hwnd = m_hwnd;
    HWND parent = GetParent(hwnd);
    if (!parent)
        return true;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return StillThere(hwnd, this);
}

// Answers the edit's messages, leaving the work on text and caret to the other methods. Where a
// case ends with Notify, nothing of the object is used afterwards, so its answer can be ignored.
// EditProc brings the scroll bars up to date once this returns.
LRESULT EditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_CREATE:
    {
        SelectFont();
        // A multi-line edit never hides its text; EM_SETPASSWORDCHAR refuses it as well.
        if (Style() & ES_PASSWORD && Multi())
            m_passwordChar = 0;
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The name may be a resource number in place of a pointer, and must not be read as text
        // then.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        {
            m_text = cs->lpszName;
            // One line ends at the first break: "ab\r\ncd" is cut to min(6, 2) = 2 characters.
            // With no break the search gives npos, and the minimum keeps the full size.
            if (!Multi())
                m_text.resize(std::min(m_text.size(), m_text.find_first_of("\r\n")));
            RebuildLines();
        }
        return 0;
    }
    case WM_SETTEXT:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        // The old undo and scroll positions refer to text that is about to vanish, so they are
        // reset before it is replaced.
        m_canUndo = false;
        m_typing = false;
        m_xOffset = 0;
        m_firstLine = 0;
        // A multi-line edit given its text says nothing of the change, as on Windows. The text
        // given is no user's change: the flag is clear already when the change is told.
        m_settingText = true;
        const bool alive = Replace(0, Length(), text ? text : "", false, false, !Multi());
        // The control was destroyed while the parent was being told; even m_settingText may no
        // longer be written.
        if (!alive)
            return TRUE;
        m_settingText = false;
        m_modified = false;
        SetSel(0, 0);
        return TRUE;
    }
    case WM_GETTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // The size given counts the terminator: for "hello" and a size of 5, four characters are
        // copied and 4 is returned. Zero was turned away above, since taking one from it would
        // wrap to a huge number.
        const size_t n = std::min(static_cast<size_t>(wParam) - 1, m_text.size());
        memcpy(buffer, m_text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return Length();
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        m_mark.start = -1;
        // The new font has to be in place before Relayout, because where lines wrap depends on the
        // width of the characters.
        SelectFont();
        if (Wraps())
            Relayout();
        ScrollToCaret();
        if (LOWORD(lParam))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        // Only wrapped lines depend on the width of the window.
        if (Wraps())
        {
            Relayout();
            ScrollToCaret();
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
    {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi())
        {
            code |= DLGC_WANTALLKEYS;
            // Escape ends the dialog, and Enter presses its default button unless the edit wants it.
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            // lParam is null when the dialog asks in general and not about one key; the edit then
            // claims them all.
            if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR))
            {
                // WM_KEYDOWN carries a virtual key and WM_CHAR a character code, so each is
                // compared with its own constant.
                const bool isEscape =
                    key->message == WM_KEYDOWN ? key->wParam == VK_ESCAPE : key->wParam == 0x1B;
                const bool isEnter =
                    key->message == WM_KEYDOWN ? key->wParam == VK_RETURN : key->wParam == '\r';
                if (isEscape || (isEnter && !(Style() & ES_WANTRETURN)))
                    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
            }
        }
        return code;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole with WM_PAINT
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        const HWND hwnd = m_hwnd;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kBlinkTimer && m_focused)
        {
            m_caretOn = !m_caretOn;
            // Just the caret's own rectangle is redrawn, not the text around it.
            const RECT caret = CaretRect();
            InvalidateRect(m_hwnd, &caret, FALSE);
            return 0;
        }
        break;
    case WM_ENABLE:
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        // Shown at once, without waiting for the first tick of the timer.
        m_caretOn = true;
        SetTimer(m_hwnd, kBlinkTimer, kBlinkMs, nullptr);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        KillTimer(m_hwnd, kBlinkTimer);
        m_typing = false;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    {
        // Moving the focus sends messages to the parent, which may destroy the edit before the
        // click is dealt with.
        if (GetFocus() != m_hwnd)
        {
            const HWND hwnd = m_hwnd;
            SetFocus(hwnd);
            if (!StillThere(hwnd, this))
                return 0;
        }
        bool atEnd = false;
        const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &atEnd);
        m_wantX = -1;
        // A plain press starts a new selection and Shift extends the present one; the moves that
        // follow always extend, which is what makes dragging select.
        MoveCaret(pos, (wParam & MK_SHIFT) != 0, atEnd);
        SetCapture(m_hwnd);
        m_dragging = true;
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    {
        int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int start = pos;
        int end = pos;
        // Grows both ways from the click while word characters last: in "foo bar" a click at 5
        // gives 4 to 7. Each bound is tested before the character is read.
        while (start > 0 && IsWordChar(m_text[start - 1]))
            --start;
        while (end < Length() && IsWordChar(m_text[end]))
            ++end;
        SetSel(start, end);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging && GetCapture() == m_hwnd)
        {
            bool atEnd = false;
            const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &atEnd);
            MoveCaret(pos, true, atEnd);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_dragging)
        {
            // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED
            // straight back here and must find nothing left to do.
            m_dragging = false;
            if (msg == WM_LBUTTONUP && GetCapture() == m_hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (Multi())
        {
            // Multiplied before dividing so that fine wheels still count: a delta of 40 gives -120
            // / 120 = -1 line, where dividing first would give 0. A turn away from the user is
            // positive and scrolls up.
            const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA;
            if (ScrollBy(0, lines))
                Notify(EN_VSCROLL);
        }
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
    {
        const bool vertical = msg == WM_VSCROLL;
        const RECT rc = FormatRect();
        // Vertical scrolling counts in lines, horizontal in pixels. A sideways page is two thirds
        // of the width, 200 of 300, so part of the old view stays in sight.
        const int page =
            vertical ? VisibleLines() : std::max(1, static_cast<int>(rc.right - rc.left) * 2 / 3);
        const int line = vertical ? 1 : m_avgChar;
        // The edit scrolls by a distance: the target is taken from where it stands now.
        const int from = vertical ? m_firstLine : m_xOffset;
        // The thumb comes as a signed 16-bit number, in average characters when horizontal: 5 at 7
        // pixels each means 35.
        const int thumb = static_cast<int>(static_cast<short>(HIWORD(wParam))) * (vertical ? 1 : m_avgChar);
        const std::optional<int> to = ScrollTarget(
            LOWORD(wParam), from, {line, page, thumb, thumb, vertical ? from + LineCount() : from});
        if (!to)
            return 0;
        const int by = *to - from;
        // The parent is told only when ScrollBy answers true.
        if (vertical ? ScrollBy(0, by) : ScrollBy(by, 0))
            Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
        return 0;
    }
    case WM_CUT:
        // A password cannot be cut, as that would put it on the clipboard; WM_CLEAR may still
        // delete it.
        if (!ReadOnly() && !Password() && m_anchor != m_caret)
        {
            // Copied first, since ReplaceSel removes the text.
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
        if (!ReadOnly() && m_anchor != m_caret)
            ReplaceSel({}, true, true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return DoUndo() ? TRUE : FALSE;
    case EM_CANUNDO:
        return m_canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m_canUndo = false;
        m_typing = false;
        return 0;
    case EM_GETSEL:
        // The caret may stand before the anchor, so the two are put in order for the answer.
        return AnswerGetSel(static_cast<DWORD>(std::min(m_anchor, m_caret)),
                            static_cast<DWORD>(std::max(m_anchor, m_caret)), wParam, lParam);
    case EM_SETSEL:
    {
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        // A start of -1 drops the selection where the caret stands. A negative end means the end
        // of the text, so 0 and -1 select everything.
        if (start == -1)
            SetSel(m_caret, m_caret);
        else
            SetSel(start, end < 0 ? Length() : end);
        return 0;
    }
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text counts as empty and deletes the selection. wParam says whether this can be
        // undone. Unlike WM_CUT and WM_CLEAR, this case makes no read-only test of its own.
        ReplaceSel(text ? text : "", true, wParam != 0);
        return 0;
    }
    case EM_GETLINECOUNT:
        return LineCount();
    case EM_LINEINDEX:
    {
        // -1 asks for the line with the caret; a line that does not exist answers -1.
        const int line = static_cast<int>(wParam) == -1 ? CaretLine() : static_cast<int>(wParam);
        if (line < 0 || line >= LineCount())
            return -1;
        return m_lineStart[line];
    }
    case EM_LINEFROMCHAR:
    {
        int pos = static_cast<int>(wParam);
        if (pos == -1)
            pos = std::min(m_anchor, m_caret);
        // Positions outside the text are brought to its nearest end, so there is always a line to
        // answer.
        return LineOf(std::clamp(pos, 0, Length()));
    }
    case EM_LINELENGTH:
    {
        if (static_cast<int>(wParam) == -1)
        {
            // The unselected characters of the lines the selection touches.
            const int from = std::min(m_anchor, m_caret);
            const int to = std::max(m_anchor, m_caret);
            const int a = LineOf(from);
            const int b = LineOf(to);
            // With 2 to 5 selected in "hello world", that is (2 - 0) + (11 - 5) = 8.
            return (from - m_lineStart[a]) + (LineEnd(b) - to);
        }
        // Here wParam is a character position, not a line number.
        const int line = LineOf(std::clamp(static_cast<int>(wParam), 0, Length()));
        return LineEnd(line) - m_lineStart[line];
    }
    case EM_GETLINE:
    {
        // The first word of the buffer holds its size; the line is copied without a terminator.
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        WORD size = 0;
        // Read before the copy overwrites it, and with memcpy because a text buffer need not be
        // aligned for a WORD.
        memcpy(&size, buffer, sizeof(size));
        // A single-line edit ignores the line asked for.
        const int line = Multi() ? static_cast<int>(wParam) : 0;
        if (line < 0 || line >= LineCount())
            return 0;
        const int n = std::min<int>(size, LineEnd(line) - m_lineStart[line]);
        memcpy(buffer, m_text.data() + m_lineStart[line], n);
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        // A single line has no first line to speak of and answers the first character in view
        // instead.
        return Multi() ? m_firstLine : PosAt(0, m_xOffset);
    case EM_LINESCROLL:
        if (!Multi())
            return FALSE;
        // wParam is cut to int first so that a negative count stays negative, then widened so that
        // the product cannot overflow.
        ScrollBy(static_cast<long long>(static_cast<int>(wParam)) * m_avgChar, static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLLCARET:
        ScrollToCaret();
        return TRUE;
    case EM_GETMODIFY:
        return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, and greater values are held to it. Text already in the
        // edit is not shortened here.
        m_limit = wParam == 0 ? 0x7FFFFFFE : static_cast<UINT>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_SETREADONLY:
        return SetReadOnlyStyle(m_hwnd, wParam != 0);
    case EM_SETPASSWORDCHAR:
    {
        if (Multi())
            return 0;
        m_passwordChar = static_cast<char>(wParam);
        m_mark.start = -1;
        m_widest = -1;
        DWORD style = Style();
        // Style and character change together: a character of zero takes ES_PASSWORD away and
        // shows the text again.
        style = wParam ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD));
        SetWindowLongPtrA(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        // Read as unsigned, or a character above 127 would come back negative.
        return Password() ? static_cast<unsigned char>(m_passwordChar) : 0;
    case EM_SETMARGINS:
    {
        const int fontMargin = std::max(1, m_avgChar / 2);
        // A side whose flag is missing keeps its margin. EC_USEFONTINFO means half an average
        // character, at least 1: 3 for a width of 7.
        if (wParam & EC_LEFTMARGIN)
            m_leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? fontMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            m_rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? fontMargin : HIWORD(lParam);
        if (Wraps())
            Relayout();
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELONG(m_leftMargin, m_rightMargin);
    case EM_POSFROMCHAR:
    {
        // As on Windows, there is no position past the last character.
        const int pos = static_cast<int>(wParam);
        if (pos < 0 || pos >= Length())
            return -1;
        const RECT rc = FormatRect();
        const int line = LineOf(pos);
        const int x = static_cast<int>(rc.left) - m_xOffset + XOf(pos);
        const int y = static_cast<int>(rc.top) + (line - m_firstLine) * LineHeight();
        // A character scrolled out of view has negative coordinates; going through short keeps the
        // sign in each half, so -5 is packed as 0xFFFB.
        return MAKELONG(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
    }
    case EM_CHARFROMPOS:
    {
        const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int line = LineOf(pos);
        if (Multi())
        {
            // A point past the end of a wrapped line answers that line, not the next.
            const RECT rc = FormatRect();
            const int dy = GET_Y_LPARAM(lParam) - static_cast<int>(rc.top);
            const int row = m_firstLine + (dy < 0 ? -1 - (-dy - 1) / LineHeight() : dy / LineHeight());
            line = std::clamp(row, 0, LineCount() - 1);
        }
        // Each half holds 16 bits, so larger numbers stop at 65535 instead of wrapping to small
        // ones.
        return MAKELONG(std::min(pos, 0xFFFF), std::min(line, 0xFFFF));
    }
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(m_hwnd, msg, wParam, lParam);
}

namespace
{

// Finds or makes the edit behind the window and passes the message on. The pointer may be stale
// once Handle returns, so StillThere has to agree before SyncScrollBars is called; painting
// changes neither text nor view and is left out.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    EditControl* edit = StateForMessage<EditControl>(hwnd, msg, [hwnd] { return new EditControl(hwnd); });
    if (!edit)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Told from the creation record before Handle sees the message.
    if (msg == WM_NCCREATE && lParam)
        edit->WantBars(reinterpret_cast<const CREATESTRUCTA*>(lParam)->style);
    const LRESULT result = edit->Handle(msg, wParam, lParam);
    // The text or the view may have changed: the bars follow (unless the control went with it).
    if (msg != WM_PAINT && msg != WM_NCPAINT && StillThere(hwnd, edit))
        edit->SyncScrollBars();
    return result;
}

} // namespace

} // namespace edit

namespace
{

constexpr const char* kClassName = "Edit";

} // namespace

bool RegisterEditClass()
{
    // Registered on the first call, with that answer kept for later ones. CS_DBLCLKS is needed for
    // WM_LBUTTONDBLCLK to arrive, on which selecting a word depends.
    static const bool registered = RegisterControlClass(kClassName, edit::EditProc, CS_DBLCLKS, IDC_IBEAM);
    return registered;
}

} // namespace win32::controls

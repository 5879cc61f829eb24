// The "Edit" control's keys: typed characters and the keys that move, select and delete.
#include "controls/editcontrol.h"

#include <algorithm>
#include <cctype>

namespace win32::controls::edit
{

// The switch deals with control codes. A character that breaks out of it is to be typed and must
// still pass the read-only and ES_NUMBER checks below. A swallowed key returns true; an edit
// returns the result of the call that made it.
bool EditControl::OnChar(WPARAM wParam)
{
    // Unsigned, so that bytes from 0x80 up count as text and don't fall under the "< 0x20" test as
    // negative numbers.
    const unsigned char ch = static_cast<unsigned char>(wParam);
    switch (ch)
    {
    case 0x03: // Ctrl+C
        Copy();
        return true;
    case 0x16: // Ctrl+V
        return Paste();
    case 0x18: // Ctrl+X
        if (ReadOnly() || Password() || m_anchor == m_caret)
            return true;
        Copy();
        return ReplaceSel({}, true, true);
    case 0x1A: // Ctrl+Z
        return DoUndo();
    case '\b':
        if (ReadOnly())
            return true;
        if (m_anchor != m_caret)
            return ReplaceSel({}, true, true);
        if (m_caret == 0)
            return true;
        // Prev steps over a whole CR LF pair or multi-byte character: in "ab\r\n" with the caret
        // at 4 it gives 2, so both bytes go at once.
        return Replace(Prev(m_caret), m_caret, {}, true, true);
    case '\r':
    case '\n':
        if (!Multi() || ReadOnly())
            return true;
        // Either key types the full pair, because the line layout counts a break as two bytes.
        return ReplaceSel("\r\n", true, true);
    case '\t':
        if (!Multi() || ReadOnly())
            return true;
        // In a dialog, Tab moves on to the next control rather than typing a tab.
        if (HWND parent = GetParent(m_hwnd); parent && GetWindowLongPtrA(parent, DWLP_DLGPROC))
        {
            SendMessageA(parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return true;
        }
        break;
    default:
        if (ch < 0x20 || ch == 0x7F)
            return true;
        break;
    }
    if (ReadOnly())
        return true;
    if ((Style() & ES_NUMBER) && !(ch >= '0' && ch <= '9'))
        return true;
    return ReplaceSel(std::string(1, static_cast<char>(ch)), true, true);
}

bool EditControl::OnKeyDown(WPARAM vk)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int from = std::min(m_anchor, m_caret);
    const int to = std::max(m_anchor, m_caret);
    const bool multi = Multi();
    switch (vk)
    {
    case VK_LEFT:
    case VK_UP:
        // In a single-line edit Up and Down act as Left and Right; in a multi-line one they leave
        // the switch for the code at the end.
        if (vk == VK_UP && multi)
            break;
        // Forgets the remembered column, so the next vertical move measures it afresh.
        m_wantX = -1;
        // A plain arrow collapses a selection to its edge: with 3 to 7 selected, Left lands on 3
        // and Right on 7.
        if (ctrl)
            MoveCaret(WordLeft(m_caret), shift);
        else if (!shift && from != to)
            MoveCaret(from, false);
        else
            MoveCaret(Prev(m_caret), shift);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        if (vk == VK_DOWN && multi)
            break;
        m_wantX = -1;
        if (ctrl)
            MoveCaret(WordRight(m_caret), shift);
        else if (!shift && from != to)
            MoveCaret(to, false);
        else
            MoveCaret(Next(m_caret), shift);
        return true;
    case VK_HOME:
        m_wantX = -1;
        MoveCaret(ctrl ? 0 : m_lineStart[CaretLine()], shift);
        return true;
    case VK_END:
    {
        m_wantX = -1;
        const int line = CaretLine();
        // The end of a wrapped line is the same offset as the start of the next; the last argument
        // keeps the caret on this line.
        MoveCaret(ctrl ? Length() : LineEnd(line), shift, !ctrl && WrappedAfter(line));
        return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
        if (!multi)
            return true;
        break;
    case VK_DELETE:
        if (ReadOnly())
            return true;
        // Shift+Delete cuts, under the same conditions as Ctrl+X.
        if (shift)
        {
            if (from == to || Password())
                return true;
            Copy();
            return ReplaceSel({}, true, true);
        }
        if (from != to)
            return ReplaceSel({}, true, true);
        if (m_caret < Length())
            return Replace(m_caret, Next(m_caret), {}, true, true);
        return true;
    case VK_INSERT:
        if (ctrl)
            Copy();
        else if (shift)
            return Paste();
        return true;
    default:
        return true;
    }
    // Up, Down, Page Up and Page Down of a multi-line edit keep the caret's column.
    if (m_wantX < 0)
        m_wantX = CaretX();
    int step = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -VisibleLines() : VisibleLines();
    // The target line is clamped to the text, while paging scrolls by the full step.
    const int line = std::clamp(CaretLine() + step, 0, LineCount() - 1);
    if (vk == VK_PRIOR || vk == VK_NEXT)
        ScrollBy(0, step);
    bool atEnd = false;
    const int pos = PosAt(line, m_wantX, &atEnd);
    MoveCaret(pos, shift, atEnd);
    return true;
}

} // namespace win32::controls::edit

// The "Edit" control's changes with their one level of undo, the clipboard, the selection, the
// scroll bars and scrolling.
#include "controls/editcontrol.h"

#include "controls/cliptext.h"

#include <algorithm>
#include <cstring>

namespace win32::controls::edit
{

// Paste reaches this through ReplaceSel, and DoUndo calls it directly. The bytes from `from` up to
// `to` give way to the text, so 0 <= from <= to <= Length() must hold. The text is first brought
// into the form the style allows, then put in and the lines laid out, then the caret, the drawing
// and the notifications follow. Only fromUser applies the length limit, the fit to the box and the
// line count check. False means the window went away during a notification or the painting, and
// the caller must not touch the object again.
bool EditControl::Replace(int from, int to, std::string text, bool fromUser, bool canUndo, bool sendChange)
{
    const DWORD style = Style();
    // The cast to unsigned char is needed because bytes above 127 may be negative as char, which
    // toupper and tolower do not accept.
    if (style & ES_UPPERCASE)
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (style & ES_LOWERCASE)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!Multi())
    {
        // One line: the text stops at the first line break.
        const size_t stop = text.find_first_of("\r\n");
        if (stop != std::string::npos)
            text.resize(stop);
    }
    bool maxed = false;
    if (fromUser)
    {
        // The selected bytes are about to go, so they do not count against the limit: with a limit
        // of 10, 9 bytes of text and 3 of them selected, 6 are kept and there is room for 4. The
        // test for kept >= m_limit keeps the unsigned subtraction from wrapping when the text is
        // already over the limit.
        const size_t kept = m_text.size() - static_cast<size_t>(to - from);
        const size_t room = kept >= m_limit ? 0 : m_limit - kept;
        if (text.size() > room)
        {
            // The cut backs up to the start of a character: with room for 1 byte, a two-byte
            // character is dropped whole, since text[1] is a continuation byte. A CR LF pair is
            // not split either. Reading text[cut] is valid because cut is at most room, which is
            // below text.size() here.
            size_t cut = room;
            while (cut > 0 && IsContinuation(text[cut]))
                --cut;
            if (cut > 0 && text[cut - 1] == '\r' && text[cut] == '\n')
                --cut;
            text.resize(cut);
            maxed = true;
        }
        if (!Multi() && !(style & ES_AUTOHSCROLL) && !text.empty())
        {
            // A line that does not scroll takes only what fits in the box.
            const RECT rc = FormatRect();
            const int room = static_cast<int>(rc.right - rc.left);
            // Measures what stays on both sides of the selection; whole characters are then added
            // until the next one would pass the box's width. For a password each character counts
            // as one mask character, however many bytes it has.
            const int kept = RawWidth(0, from) + RawWidth(to, Length());
            std::string shown = Password() ? std::string(1, m_passwordChar) : std::string();
            size_t fit = 0;
            int width = kept;
            for (size_t i = 0; i < text.size();)
            {
                size_t next = i + 1;
                while (next < text.size() && IsContinuation(text[next]))
                    ++next;
                SIZE size{};
                const std::string one = Password() ? shown : text.substr(i, next - i);
                GetTextExtentPoint32A(m_measure, one.data(), static_cast<int>(one.size()), &size);
                width += size.cx;
                if (width > room)
                    break;
                fit = next;
                i = next;
            }
            if (fit < text.size())
            {
                text.resize(fit);
                maxed = true;
                MessageBeep(0);
            }
        }
        // Nothing to put in and nothing to remove. With a selection the change goes on even if the
        // text was cut to nothing, and the selection is deleted.
        if (text.empty() && from == to)
            return maxed ? Notify(EN_MAXTEXT) : true;
    }

    const bool tallFixed = fromUser && Multi() && !(style & ES_AUTOVSCROLL);
    std::vector<int> oldLines;
    if (tallFixed)
        oldLines = m_lineStart;
    const int oldLineCount = LineCount();
    const std::string oldText = tallFixed ? m_text.substr(from, to - from) : std::string();
    // A change is plain when it can neither make nor break a line break. The neighbours count too:
    // putting a character between CR and LF splits a break, and removing what stands between them
    // joins one.
    const bool plain = text.find_first_of("\r\n") == std::string::npos &&
                       m_text.substr(from, to - from).find_first_of("\r\n") == std::string::npos &&
                       !(from > 0 && m_text[from - 1] == '\r') && !(to < Length() && m_text[to] == '\n');
    // Must be asked before the text changes, while the line starts still match it.
    const int changedLine = LineOf(from);
    m_text.replace(from, to - from, text);
    const int newTo = from + static_cast<int>(text.size());
    std::pair<int, int> relaid{changedLine, changedLine};
    if (Wraps())
        relaid = Rewrap(from, to, newTo);
    else if (plain && Multi())
    {
        // Inside one line: only the later lines move.
        const int delta = static_cast<int>(text.size()) - (to - from);
        // Replacing 2 bytes by 5 moves each later line start by 3; the changed line's own start
        // stays.
        for (int i = changedLine + 1; i < LineCount(); ++i)
            m_lineStart[i] += delta;
    }
    else
        RebuildLines();
    // Both tests are needed: in a box that shows 5 lines, going from 5 to 6 is refused, but a
    // change that leaves 6 lines at 6 is taken. This comes before the undo record, the caret and
    // the selection are updated here, so only the text and the line starts are put back.
    if (tallFixed && LineCount() > oldLineCount && LineCount() > VisibleLines())
    {
        // A box that does not scroll down takes no more lines than it shows.
        m_text.replace(from, newTo - from, oldText);
        m_lineStart = std::move(oldLines);
        MessageBeep(0);
        return Notify(EN_MAXTEXT);
    }

    // The kept width covers the text before m_mark.pos, so a change at or after that position
    // leaves it valid.
    if (from < m_mark.pos)
        m_mark.start = -1;
    const bool typed = fromUser && canUndo && text.size() == 1 && from == to;
    if (canUndo)
    {
        // Single typed bytes that follow each other share one undo record. Typing three letters at
        // 5 records position 5 with 1 inserted; the next ones arrive at 6 and 7, each equal to
        // m_undoPos + m_undoInserted, and the count grows to 3. Text of more than one byte starts
        // a record of its own.
        if (typed && m_typing && m_canUndo && from == m_undoPos + m_undoInserted)
            m_undoInserted += 1;
        else
        {
            m_undoPos = from;
            m_undoRemoved = m_text.substr(from, to - from);
            m_undoInserted = static_cast<int>(text.size());
            m_canUndo = true;
        }
    }
    m_typing = typed;

    // The old caret and selection lie on the changed line, which alone is redrawn then.
    const bool local = std::min(m_anchor, m_caret) >= from && std::max(m_anchor, m_caret) <= to;
    m_widest = -1;
    m_modified = !m_settingText;
    m_anchor = m_caret = newTo;
    m_caretEnd = false;
    m_wantX = -1;
    ShowCaretNow();
    // ScrollToCaret stands first so that it runs whatever the other two tests say. Once it has
    // scrolled, all rows have moved and a single strip would not do.
    if (ScrollToCaret() || !plain || !local)
        InvalidateRect(m_hwnd, nullptr, TRUE);
    else
    {
        // Only the changed lines are drawn again; all below them when their number changed.
        RECT row{};
        GetClientRect(m_hwnd, &row);
        const int top = static_cast<int>(FormatRect().top);
        row.top = top + (relaid.first - m_firstLine) * LineHeight();
        if (LineCount() == oldLineCount)
            row.bottom = top + (relaid.second + 1 - m_firstLine) * LineHeight();
        InvalidateRect(m_hwnd, &row, TRUE);
    }
    if (maxed && !Notify(EN_MAXTEXT))
        return false;
    // EN_UPDATE goes out before the new text is drawn and EN_CHANGE after it, which is why
    // UpdateWindow stands between them.
    if (!Notify(EN_UPDATE))
        return false;
    // The handle is copied because painting may destroy the control, and m_hwnd could then no
    // longer be read.
    const HWND hwnd = m_hwnd;
    UpdateWindow(hwnd);
    if (!StillThere(hwnd, this))
        return false;
    return sendChange ? Notify(EN_CHANGE) : true;
}

bool EditControl::ReplaceSel(std::string text, bool fromUser, bool canUndo)
{
    // The caret may stand before the anchor, so the two are put in order first.
    const int from = std::min(m_anchor, m_caret);
    const int to = std::max(m_anchor, m_caret);
    return Replace(from, to, std::move(text), fromUser, canUndo);
}

bool EditControl::DoUndo()
{
    if (!m_canUndo || ReadOnly())
        return false;
    // Changes made without canUndo leave the record as it is, so its positions may lie past the
    // end of a text that has since become shorter.
    const int pos = std::min(m_undoPos, Length());
    const int end = std::min(pos + m_undoInserted, Length());
    std::string removed = m_undoRemoved;
    // The undo turns into its own reverse, so a second undo redoes.
    const int restored = static_cast<int>(removed.size());
    // The bytes must be saved before Replace removes them. With a record of 3 bytes inserted at 5
    // and nothing removed, those 3 bytes move into m_undoRemoved and m_undoInserted becomes 0, so
    // the next undo puts them back at 5. Replace is then called without canUndo, or it would
    // overwrite this record.
    m_undoRemoved = m_text.substr(pos, end - pos);
    m_undoPos = pos;
    m_undoInserted = restored;
    m_typing = false;
    if (!Replace(pos, end, std::move(removed), false, false))
        return false;
    SetSel(pos, pos + restored);
    return true;
}

void EditControl::Copy()
{
    const int from = std::min(m_anchor, m_caret);
    const int to = std::max(m_anchor, m_caret);
    // A password's text never reaches the clipboard from here, and an empty selection leaves the
    // clipboard's content alone.
    if (from == to || Password())
        return;
    PutClipboardText(m_hwnd, std::string_view(m_text).substr(from, to - from));
}

bool EditControl::Paste()
{
    // True only says that the control still exists, not that something was pasted.
    if (ReadOnly())
        return true;
    std::string text = ClipboardText(m_hwnd).value_or(std::string());
    // Without this, an empty clipboard would delete the selection.
    if (text.empty())
        return true;
    return ReplaceSel(std::move(text), true, true);
}

void EditControl::SetSel(int anchor, int caret, bool scroll, bool atEnd)
{
    anchor = std::clamp(anchor, 0, Length());
    caret = std::clamp(caret, 0, Length());
    // Never between CR and LF, nor inside a character.
    auto fix = [this](int p)
    {
        if (p > 0 && p < Length() && m_text[p - 1] == '\r' && m_text[p] == '\n')
            --p;
        while (p > 0 && p < Length() && IsContinuation(m_text[p]))
            --p;
        return p;
    };
    anchor = fix(anchor);
    caret = fix(caret);
    // Only a wrapped line has an end that is also the start of the next line, so the flag means
    // nothing elsewhere.
    atEnd = atEnd && Wraps();
    // Stopping here when nothing changes also leaves m_typing alone, so a run of typing is not
    // broken up.
    if (anchor == m_anchor && caret == m_caret && atEnd == m_caretEnd)
        return;
    m_anchor = anchor;
    m_caret = caret;
    m_caretEnd = atEnd;
    // The next typed character starts a new undo record, even if the caret has come back to where
    // the run ended.
    m_typing = false;
    if (scroll)
        ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ShowCaretNow();
}

void EditControl::MoveCaret(int pos, bool extend, bool atEnd)
{
    const int keepX = m_wantX;
    // Without extend the anchor goes along with the caret, which clears the selection.
    SetSel(extend ? m_anchor : pos, pos, true, atEnd);
    m_wantX = keepX;
}

int EditControl::Widest() const
{
    // Measuring every line is costly, so the result is kept until Replace sets it back to -1.
    if (m_widest < 0)
    {
        m_widest = 0;
        for (int line = 0; line < LineCount(); ++line)
            m_widest = std::max(m_widest, RawWidth(m_lineStart[line], LineEnd(line)));
    }
    return m_widest;
}

void EditControl::SyncBar(int bar, int max, int page, int pos)
{
    // The values last given to the bar, row 1 for the vertical and row 0 for the horizontal one;
    // equal values save the call and its redrawing.
    int* last = m_barState[bar == SB_VERT ? 1 : 0];
    if (last[0] == max && last[1] == page && last[2] == pos)
        return;
    last[0] = max;
    last[1] = page;
    last[2] = pos;
    // The bar stays, disabled, while everything is in view: the text does not jump as it comes and goes.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    si.nPos = pos;
    // SetScrollInfo may show the bar and resize the window, which leads back to SyncScrollBars;
    // the flag makes that inner call return at once.
    m_syncing = true;
    SetScrollInfo(m_hwnd, bar, &si, TRUE);
    m_syncing = false;
}

void EditControl::SyncScrollBars()
{
    if (m_syncing || (!m_vbar && !m_hbar))
        return;
    // Showing the bar narrows the box, which may wrap the text to more lines: follow it.
    for (int round = 0; m_vbar && round < 3; ++round)
    {
        const int lines = LineCount();
        SyncBar(SB_VERT, lines - 1, VisibleLines(), m_firstLine);
        // The same number of lines as before means the bar's range is right. The limit of three
        // rounds ends the loop even if the count keeps changing.
        if (LineCount() == lines)
            break;
    }
    if (m_hbar)
    {
        const RECT rc = FormatRect();
        const int unit = std::max(1, m_avgChar);
        const int width = static_cast<int>(rc.right - rc.left);
        // The text's width is rounded up so that a partly filled unit still counts: 705 pixels at
        // 7 per unit give 101, not 100. The page is at least 1 even in a very narrow box.
        SyncBar(SB_HORZ, (Widest() + unit - 1) / unit, std::max(1, width / unit), m_xOffset / unit);
    }
}

bool EditControl::ScrollToCaret()
{
    const DWORD style = Style();
    RECT rc = FormatRect();
    const int width = static_cast<int>(rc.right - rc.left);
    int dx = 0;
    int dLines = 0;
    if (Wraps())
        dx = -m_xOffset;
    else if (Multi() || (style & ES_AUTOHSCROLL))
    {
        // The caret is brought a third of the width inside the box, so that the next few
        // characters need no scrolling. At width 300 and offset 500, a caret at 450 gives offset
        // 350, and one at 900 gives 700. The minimum of 1 keeps the caret off the right edge in a
        // tiny box.
        const int x = XOf(m_caret);
        if (x < m_xOffset)
            dx = std::max(0, x - width / 3) - m_xOffset;
        else if (x >= m_xOffset + width)
            dx = x - width + std::max(1, width / 3) - m_xOffset;
    }
    if (Multi())
    {
        const int line = CaretLine();
        const int visible = VisibleLines();
        if (line < m_firstLine)
            dLines = line - m_firstLine;
        else if (line >= m_firstLine + visible)
            dLines = line - visible + 1 - m_firstLine;
    }
    if (dx == 0 && dLines == 0)
        return false;
    m_xOffset += dx;
    m_firstLine += dLines;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return true;
}

bool EditControl::ScrollBy(long long dx, long long lines)
{
    const int oldX = m_xOffset;
    const int oldLine = m_firstLine;
    // The sum is made and clamped as long long, so a large distance cannot overflow before it is
    // cut to the range. Wrapped text has no sideways offset at all.
    m_xOffset = Wraps() ? 0 : static_cast<int>(std::clamp<long long>(m_xOffset + dx, 0, kMaxOffset));
    // The last line may be scrolled up to the top of the box, but not beyond it.
    if (Multi())
        m_firstLine = static_cast<int>(std::clamp<long long>(m_firstLine + lines, 0, LineCount() - 1));
    if (oldX == m_xOffset && oldLine == m_firstLine)
        return false;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return true;
}

} // namespace win32::controls::edit

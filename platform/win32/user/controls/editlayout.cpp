// The "Edit" control's lines (breaks and wrapping), the geometry of its text and its drawing.
#include "controls/editcontrol.h"

#include <algorithm>
#include <cstring>

namespace win32::controls::edit
{

int EditControl::LineOf(int pos) const
{
    auto it = std::upper_bound(m_lineStart.begin(), m_lineStart.end(), pos);
    return static_cast<int>(it - m_lineStart.begin()) - 1;
}

int EditControl::LineEnd(int line) const
{
    if (line + 1 < LineCount())
    {
        const int next = m_lineStart[line + 1];
        return WrappedAfter(line) ? next : next - 2;
    }
    return Length();
}

bool EditControl::WrappedAfter(int line) const
{
    if (line + 1 >= LineCount())
        return false;
    const int next = m_lineStart[line + 1];
    return !(next >= 2 && IsBreak(m_text, next - 2));
}

void EditControl::RebuildLines()
{
    m_widest = -1;
    m_lineStart.assign(1, 0);
    if (!Multi())
        return;
    if (Wraps())
    {
        for (int pos = NextLineStart(0); pos >= 0; pos = NextLineStart(pos))
            m_lineStart.push_back(pos);
        return;
    }
    for (size_t i = 0; i + 1 < m_text.size(); ++i)
        if (IsBreak(m_text, i))
            m_lineStart.push_back(static_cast<int>(++i) + 1);
}

// Where the line after the one starting here starts, or -1 when this line runs to the end of the
// text. A line breaks after the last space that fits; spaces at the break stay on the line even
// past the edge; a word wider than the box breaks where it stops fitting.
int EditControl::NextLineStart(int start) const
{
    const RECT rc = FormatRect();
    const int width = static_cast<int>(rc.right - rc.left);
    // No character is narrower than a pixel: what fits lies within this many bytes.
    const long long window = 4LL * (width + 2);
    int limit = static_cast<int>(std::min<long long>(Length(), start + window));
    limit = SnapBack(limit, start);
    int cr = -1;
    for (int i = start; i < limit; ++i)
        if (IsBreak(m_text, i))
        {
            cr = i;
            break;
        }
    const int end = cr >= 0 ? cr : limit;
    int fit = 0;
    SIZE size{};
    if (end > start)
        GetTextExtentExPointA(m_measure, m_text.data() + start, end - start, width, &fit, nullptr, &size);
    int stop = start + fit;
    if (stop >= end)
    {
        if (cr >= 0)
            return cr + 2;
        if (end == Length())
            return -1;
        return end; // only reached by characters without width
    }
    if (IsBlank(m_text[stop]))
    {
        while (stop < end && IsBlank(m_text[stop]))
            ++stop;
        if (stop == end && cr >= 0)
            return cr + 2;
        if (stop == Length())
            return -1;
        return stop;
    }
    for (int i = stop; i > start; --i)
        if (IsBlank(m_text[i - 1]))
            return i;
    // One word wider than the box: it breaks inside, with at least one character on the line.
    return stop > start ? stop : Next(start);
}

// Lays out the lines again after the text from `from` to `oldTo` became the text from `from` to
// `newTo`, until a line starts where an old one did. A line's break looks at the character after
// what fits, which may start the line after next: the layout starts two lines before the change.
std::pair<int, int> EditControl::Rewrap(int from, int oldTo, int newTo)
{
    m_widest = -1;
    const int delta = newTo - oldTo;
    const int changed = LineOf(from);
    const int first = std::max(0, changed - 2);
    std::vector<int> fresh;
    int resume = LineCount(); // the first old line kept, shifted
    for (int pos = m_lineStart[first];;)
    {
        pos = NextLineStart(pos);
        if (pos < 0)
            break;
        if (pos >= newTo)
        {
            auto it = std::lower_bound(m_lineStart.begin() + changed, m_lineStart.end(), pos - delta);
            if (it != m_lineStart.end() && *it == pos - delta)
            {
                resume = static_cast<int>(it - m_lineStart.begin());
                break;
            }
        }
        fresh.push_back(pos);
    }
    std::vector<int> tail(m_lineStart.begin() + resume, m_lineStart.end());
    for (int& p : tail)
        p += delta;
    m_lineStart.resize(first + 1);
    m_lineStart.insert(m_lineStart.end(), fresh.begin(), fresh.end());
    m_lineStart.insert(m_lineStart.end(), tail.begin(), tail.end());
    return {first, first + static_cast<int>(fresh.size())};
}

void EditControl::Relayout()
{
    m_mark.start = -1;
    m_xOffset = 0;
    RebuildLines();
    m_firstLine = std::clamp(m_firstLine, 0, LineCount() - 1);
}

int EditControl::CaretLine() const
{
    const int line = LineOf(m_caret);
    if (m_caretEnd && line > 0 && m_lineStart[line] == m_caret && WrappedAfter(line - 1))
        return line - 1;
    return line;
}

int EditControl::Next(int pos) const
{
    if (pos >= Length())
        return Length();
    if (IsBreak(m_text, pos))
        return pos + 2;
    ++pos;
    while (pos < Length() && IsContinuation(m_text[pos]))
        ++pos;
    return pos;
}

int EditControl::Prev(int pos) const
{
    if (pos <= 0)
        return 0;
    if (pos >= 2 && IsBreak(m_text, pos - 2))
        return pos - 2;
    --pos;
    while (pos > 0 && IsContinuation(m_text[pos]))
        --pos;
    return pos;
}

int EditControl::WordRight(int pos) const
{
    while (pos < Length() && IsWordChar(m_text[pos]))
        ++pos;
    while (pos < Length() && !IsWordChar(m_text[pos]))
        ++pos;
    return pos;
}

int EditControl::WordLeft(int pos) const
{
    while (pos > 0 && !IsWordChar(m_text[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(m_text[pos - 1]))
        --pos;
    return pos;
}

void EditControl::SelectFont()
{
    m_widest = -1;
    HFONT font = m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(m_measure, font);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(m_measure, &tm))
    {
        m_lineHeight = tm.tmHeight;
        m_avgChar = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    }
}

RECT EditControl::FormatRect() const
{
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    rc.left += m_leftMargin;
    rc.right -= m_rightMargin;
    if (rc.right < rc.left)
        rc.right = rc.left;
    return rc;
}

int EditControl::VisibleLines() const
{
    RECT rc = FormatRect();
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / LineHeight());
}

std::string EditControl::Shown(int from, int to) const
{
    if (!Password())
        return m_text.substr(from, to - from);
    int chars = 0;
    for (int i = from; i < to; ++i)
        chars += IsContinuation(m_text[i]) ? 0 : 1;
    return std::string(chars, m_passwordChar);
}

int EditControl::RawWidth(int from, int to) const
{
    if (to <= from)
        return 0;
    const std::string s = Shown(from, to);
    SIZE size{};
    GetTextExtentPoint32A(m_measure, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
}

int EditControl::Width(int from, int to) const
{
    if (to <= from)
        return 0;
    int x = 0;
    if (from == m_mark.start && to >= m_mark.pos)
        x = m_mark.x + RawWidth(m_mark.pos, to);
    else
    {
        x = RawWidth(from, to);
        if (m_lineStart[LineOf(from)] != from)
            return x;
    }
    m_mark = {from, to, x};
    return x;
}

int EditControl::SnapBack(int pos, int floor) const
{
    while (pos > floor && pos < Length() && IsContinuation(m_text[pos]))
        --pos;
    return pos;
}

// The first character of the line not wholly left of x (text coordinates without the alignment)
// and where it starts; found near the width mark when there is one, so a long line is not measured
// from its start on every redraw.
std::pair<int, int> EditControl::VisibleFrom(int line, int x) const
{
    const int start = m_lineStart[line];
    const int end = LineEnd(line);
    if (x <= 0 || end == start)
        return {start, 0};
    int pos = start;
    int px = 0;
    if (m_mark.start == start && m_mark.pos <= end)
    {
        if (m_mark.x <= x)
        {
            pos = m_mark.pos;
            px = m_mark.x;
        }
        else
        {
            for (int back = m_mark.pos; back > start;)
            {
                back = SnapBack(std::max(start, back - 256), start);
                const int bx = m_mark.x - RawWidth(back, m_mark.pos);
                if (bx <= x)
                {
                    pos = back;
                    px = bx;
                    break;
                }
            }
        }
    }
    while (pos < end)
    {
        const int chunk = SnapBack(std::min(end, pos + 4096), pos);
        const std::string s = Shown(pos, chunk);
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointA(m_measure, s.data(), static_cast<int>(s.size()), x - px, &fit, nullptr, &size);
        if (fit < static_cast<int>(s.size()) || chunk == end)
        {
            if (Password())
            {
                // Fit counts password characters: step over as many characters of the text.
                int next = pos;
                for (int i = 0; i < fit && next < chunk; ++i)
                    next = Next(next);
                fit = next - pos;
            }
            const int vis = pos + fit;
            return {vis, px + RawWidth(pos, vis)};
        }
        px += size.cx;
        pos = chunk;
    }
    return {end, px};
}

int EditControl::AlignOffset(int line) const
{
    const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
    // A single line that scrolls sideways keeps to the left.
    if (align == ES_LEFT || (!Multi() && (Style() & ES_AUTOHSCROLL)))
        return 0;
    RECT rc = FormatRect();
    // The blanks a line wrapped after hang past the edge rather than push its words aside.
    int end = LineEnd(line);
    if (WrappedAfter(line))
        while (end > m_lineStart[line] && IsBlank(m_text[end - 1]))
            --end;
    const int room = static_cast<int>(rc.right - rc.left) - Width(m_lineStart[line], end);
    if (room <= 0)
        return 0;
    return align == ES_RIGHT ? room : room / 2;
}

int EditControl::XOf(int pos) const
{
    const int line = LineOf(pos);
    return AlignOffset(line) + Width(m_lineStart[line], pos);
}

int EditControl::CaretX() const
{
    const int line = CaretLine();
    return AlignOffset(line) + Width(m_lineStart[line], m_caret);
}

int EditControl::PosAt(int line, int x, bool* atEnd) const
{
    line = std::clamp(line, 0, LineCount() - 1);
    if (atEnd)
        *atEnd = WrappedAfter(line);
    const int start = m_lineStart[line];
    const int end = LineEnd(line);
    x -= AlignOffset(line);
    int best = start;
    int prevX = 0;
    for (int pos = start; pos < end;)
    {
        const int next = Next(pos);
        const int nextX = Width(start, next);
        if (x < (prevX + nextX + 1) / 2)
        {
            if (atEnd)
                *atEnd = false;
            return pos;
        }
        best = next;
        prevX = nextX;
        pos = next;
    }
    return best;
}

int EditControl::PosFromPoint(int x, int y, bool* atEnd) const
{
    RECT rc = FormatRect();
    int line = 0;
    if (Multi())
    {
        const int dy = y - static_cast<int>(rc.top);
        line = m_firstLine + (dy < 0 ? -1 - (-dy - 1) / LineHeight() : dy / LineHeight());
    }
    return PosAt(line, x - static_cast<int>(rc.left) + m_xOffset, atEnd);
}

void EditControl::Paint(HDC dc, const RECT& dirty)
{
    HFONT font = m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(dc, font);
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    const bool grey = ReadOnly() || !enabled;
    SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH brush = nullptr;
    const HWND hwnd = m_hwnd;
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    if (!StillThere(hwnd, this))
        return;
    if (!brush)
        brush = GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, brush);

    const RECT rc = FormatRect();
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    SetBkMode(dc, TRANSPARENT);
    const COLORREF text = GetTextColor(dc);
    const int from = std::min(m_anchor, m_caret);
    const int to = std::max(m_anchor, m_caret);
    const bool showSel = from != to && (m_focused || (Style() & ES_NOHIDESEL));
    const int last = std::min(LineCount(), m_firstLine + VisibleLines() + 1);
    for (int line = std::max(0, m_firstLine); line < last; ++line)
    {
        const int start = m_lineStart[line];
        const int end = LineEnd(line);
        const int y = static_cast<int>(rc.top) + (line - m_firstLine) * LineHeight();
        if (y >= dirty.bottom || y + LineHeight() <= dirty.top)
            continue;
        const int align = AlignOffset(line);
        const int x0 = static_cast<int>(rc.left) - m_xOffset + align;
        // Only the part of the line in view is drawn; no character is narrower than a pixel.
        const auto [vis, visX] = VisibleFrom(line, m_xOffset - align);
        const int visEnd = vis + std::min(end - vis, 4 * static_cast<int>(rc.right - rc.left + 2));
        const int stop = visEnd == end ? end : SnapBack(visEnd, vis);
        const std::string shown = Shown(vis, stop);
        TextOutA(dc, x0 + visX, y, shown.data(), static_cast<int>(shown.size()));
        if (showSel && from <= end && to > start && (from < end || to > end) && from <= stop && to >= vis)
        {
            // The selected part over a highlight; a selected line break shows as a little highlight.
            const int a = std::clamp(from, vis, stop);
            const int b = std::clamp(to, vis, stop);
            const int xa = x0 + visX + RawWidth(vis, a);
            const int xb =
                x0 + visX + RawWidth(vis, b) +
                (to > end && stop == end && line + 1 < LineCount() && !WrappedAfter(line) ? m_avgChar / 2
                                                                                          : 0);
            RECT hl{xa, y, xb, y + LineHeight()};
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            const std::string sel = Shown(a, b);
            TextOutA(dc, xa, y, sel.data(), static_cast<int>(sel.size()));
            SetTextColor(dc, text);
        }
    }
    if (m_focused && m_caretOn)
    {
        // The caret: a line as tall as the text, drawn here since the window system has none.
        const RECT caret = CaretRect();
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectObject(dc, oldFont);
}

RECT EditControl::CaretRect() const
{
    const RECT rc = FormatRect();
    const int x = static_cast<int>(rc.left) - m_xOffset + CaretX();
    const int y = static_cast<int>(rc.top) + (CaretLine() - m_firstLine) * LineHeight();
    return RECT{x, y, x + 1, y + LineHeight()};
}

// The caret shows at once after a move or a change, and the blink starts over.
void EditControl::ShowCaretNow()
{
    if (!m_focused)
        return;
    if (!m_caretOn)
    {
        m_caretOn = true;
        const RECT caret = CaretRect();
        InvalidateRect(m_hwnd, &caret, FALSE);
    }
    SetTimer(m_hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

} // namespace win32::controls::edit

// The rich edit control's layout and drawing: the fonts of its formats, lines wrapped at spaces
// with each character's place, links found in the text, hit tests, and painting the runs.
#include "controls/richeditcontrol.h"

#include "windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace win32::controls
{

using namespace richedit;

// Returns the cached font for this format slot, making it on first use. The key gives each format
// two entries, plain and link, as a link is drawn underlined: format 3 maps to 6 and 7. The caller
// gets a copy of the record, so growth of the table can't invalidate it, but the handle still
// belongs to the table and the caller must not delete it.
RichEditControl::Font RichEditControl::FontOf(int format, bool link)
{
    const int key = format * 2 + (link ? 1 : 0);
    const RichFormat& f = m_text.Format(format);
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it)
        if (it->first == key)
        {
            // The same slot number may now hold another format, so a key match alone is not
            // enough. A stale entry is deleted and made anew below.
            if (it->second.format == f)
                return it->second;
            DeleteObject(it->second.font);
            m_fonts.erase(it);
            break;
        }
    LOGFONTA lf{};
    const int dpi = std::max(1, GetDeviceCaps(m_measure, LOGPIXELSY));
    // Format heights are in 1/1440 inch, rounded here to the nearest pixel: 240 at 96 dots an inch
    // gives 16. The negative sign asks for a character height rather than a cell height.
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(f.height) * dpi + 720) / 1440);
    lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (f.effects & CFE_UNDERLINE) || link ? 1 : 0;
    lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = f.charset;
    lf.lfPitchAndFamily = f.pitch;
    // At most 31 bytes are copied into the zeroed structure, so a longer face name is cut and
    // still ends with a null.
    std::strncpy(lf.lfFaceName, f.face.c_str(), sizeof lf.lfFaceName - 1);
    Font font;
    font.font = CreateFontIndirectA(&lf);
    // The font is selected only long enough to read its metrics. Putting the old one back matters,
    // since a font still selected in a device context can't be deleted properly later.
    HGDIOBJ old = SelectObject(m_measure, font.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_measure, &tm);
    SelectObject(m_measure, old);
    font.ascent = tm.tmAscent;
    font.height = std::max<int>(1, tm.tmHeight);
    font.format = f;
    m_fonts.emplace_back(key, font);
    return m_fonts.back().second;
}

// The reverse of FontOf's conversion: pixels back to 1/1440 inch, so a height of -16 at 96 dots an
// inch gives 240. A null or unreadable font gives a default RichFormat, and a zero height keeps
// that default's height.
RichFormat RichEditControl::FormatFromFont(HFONT font) const
{
    RichFormat f;
    LOGFONTA lf{};
    if (!font || !GetObjectA(font, sizeof lf, &lf))
        return f;
    const int dpi = std::max(1, GetDeviceCaps(m_measure, LOGPIXELSY));
    if (lf.lfHeight != 0)
        f.height = static_cast<LONG>((std::abs(static_cast<long long>(lf.lfHeight)) * 1440 + dpi / 2) / dpi);
    f.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    f.charset = lf.lfCharSet;
    f.pitch = lf.lfPitchAndFamily;
    f.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    // Formats know only bold or not, so semibold and heavier weights count as bold, and FontOf
    // will make them FW_BOLD.
    if (lf.lfWeight >= FW_SEMIBOLD)
        f.effects |= CFE_BOLD;
    if (lf.lfItalic)
        f.effects |= CFE_ITALIC;
    if (lf.lfUnderline)
        f.effects |= CFE_UNDERLINE;
    if (lf.lfStrikeOut)
        f.effects |= CFE_STRIKEOUT;
    return f;
}

// Rebuilds the flag of each character from the whole text. IsLink indexes these flags by position,
// so this has to run after a change of the text and before Layout or Paint asks about links.
void RichEditControl::DetectLinks()
{
    const std::u32string& t = m_text.Text();
    // Sized to the text even when detection is off, because IsLink still reads it.
    m_autoLink.assign(t.size(), false);
    if (!m_autoUrl)
        return;
    for (size_t i = 0; i < t.size(); ++i)
    {
        // A link starts only at the start of the text, after a space or after an opening mark, so
        // "xwww.a" has none.
        if (i > 0 && !IsSpace(t[i - 1]) && t[i - 1] != U'(' && t[i - 1] != U'<' && t[i - 1] != U'"')
            continue;
        for (const char32_t* start : kUrlStarts)
        {
            const std::u32string_view s(start);
            // At least one character must follow the prefix. This also keeps the comparison below
            // within the text.
            if (t.size() - i <= s.size())
                continue;
            bool match = true;
            for (size_t k = 0; k < s.size() && match; ++k)
            {
                char32_t c = t[i + k];
                if (c >= U'A' && c <= U'Z')
                    c += 32;
                match = c == s[k];
            }
            if (!match)
                continue;
            size_t end = i + s.size();
            while (end < t.size() && !IsSpace(t[end]) && t[end] != U'<' && t[end] != U'>' && t[end] != U'"')
                ++end;
            // Closing punctuation after a link belongs to the sentence.
            while (end > i + s.size() &&
                   std::u32string_view(U".,;:!?)'").find(t[end - 1]) != std::u32string::npos)
                --end;
            if (end == i + s.size())
                break;
            for (size_t k = i; k < end; ++k)
                m_autoLink[k] = true;
            // The loop's own increment then steps over the character at end, which is a space, a
            // delimiter or dropped punctuation and so can't begin a link itself.
            i = end;
            break;
        }
    }
}

RECT RichEditControl::FormatRect() const
{
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    InflateRect(&rc, -kMargin, -kMargin);
    // A client area narrower than both margins would come out inverted; it is made empty instead.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

// Rebuilds the lines and the x of each position in three steps: measure the characters, break
// paragraphs into lines, then fill in the widths of wrapped lines. Even an empty text yields one
// line, which LineOf, PosAt and Paint's caret rely on. It must run again after anything that
// changes text, formats, links or the wrapping width, as the hit tests and Paint read its results
// unchecked.
void RichEditControl::Layout()
{
    const std::u32string& t = m_text.Text();
    const int n = Length();
    const RECT fr = FormatRect();
    // Zero means no wrapping; otherwise the width is at least 1.
    const int wrapWidth = Wraps() ? std::max(1, static_cast<int>(fr.right - fr.left)) : 0;
    m_lines.clear();
    // One entry more than there are characters, so that the caret after the last one has an x too.
    m_x.assign(static_cast<size_t>(n) + 1, 0);
    std::vector<int> adv(static_cast<size_t>(n), 0);
    // Each run of one format measured at once: the advances add up to what drawing gives.
    for (int from = 0; from < n;)
    {
        int to = from + 1;
        const int format = m_text.FormatIndexAt(from);
        const bool link = IsLink(from);
        // A paragraph mark or tab forms a run of its own and is skipped with an advance of 0: a
        // mark has no width, and a tab's width depends on where it lands, known only while
        // breaking lines.
        while (to < n && m_text.FormatIndexAt(to) == format && IsLink(to) == link && t[to] != U'\r' &&
               t[to] != U'\t' && t[from] != U'\r' && t[from] != U'\t')
            ++to;
        if (t[from] == U'\r' || t[from] == U'\t')
        {
            from = to;
            continue;
        }
        // The extents come back one per byte, so the end of each character in the UTF-8 text is
        // kept. For "a" and a two-byte letter the ends are 1 and 3, and the letter's advance is
        // dx[2] less dx[0].
        std::vector<int> byteEnd;
        std::string utf8;
        for (int i = from; i < to; ++i)
        {
            utf8 += RichToUtf8(std::u32string_view(&t[i], 1));
            byteEnd.push_back(static_cast<int>(utf8.size()));
        }
        std::vector<INT> dx(utf8.size() + 1, 0);
        HGDIOBJ old = SelectObject(m_measure, FontOf(format, link).font);
        SIZE size{};
        GetTextExtentExPointA(m_measure, utf8.data(), static_cast<int>(utf8.size()), 0, nullptr, dx.data(),
                              &size);
        SelectObject(m_measure, old);
        int prev = 0;
        for (int i = from; i < to; ++i)
        {
            const int cum = dx[byteEnd[i - from] - 1];
            adv[i] = std::max(0, cum - prev);
            prev = cum;
        }
        from = to;
    }

    int y = 0;
    int widest = 0;
    // Adds a line under the previous one and moves y down by its height, so lines stack without
    // gaps in the order of the text.
    auto finish = [&](int start, int end, int next, int width, bool wrapped)
    {
        Line line;
        line.wrapped = wrapped;
        line.start = start;
        line.end = end;
        line.next = next;
        line.y = y;
        line.width = width;
        // The line is as tall as its tallest character; an empty line as its mark's format.
        const int probe = end > start ? -1 : (end < n ? end : (n > 0 ? n - 1 : -1));
        for (int i = start; i < std::max(end, start + 1); ++i)
        {
            const int at = end > start ? i : probe;
            const int format = at >= 0 ? m_text.FormatIndexAt(at) : (m_insert >= 0 ? m_insert : m_default);
            const Font font = FontOf(format, at >= 0 && IsLink(at));
            line.ascent = std::max(line.ascent, font.ascent);
            line.height = std::max(line.height, font.height);
        }
        // A second pass, since the line's ascent is known only after the first. Fonts share one
        // baseline, so a small font can reach lower than the tallest: with ascent 20 and height
        // 25, a font of ascent 10 and height 16 needs 20 - 10 + 16 = 26.
        for (int i = start; i < end; ++i)
        {
            const int format = m_text.FormatIndexAt(i);
            const Font font = FontOf(format, IsLink(i));
            line.height = std::max(line.height, line.ascent - font.ascent + font.height);
        }
        y += line.height;
        widest = std::max(widest, width);
        m_lines.push_back(line);
    };
    // One paragraph a turn: p is its first character and e its mark or the end of the text.
    for (int p = 0;;)
    {
        int e = p;
        while (e < n && t[e] != U'\r')
            ++e;
        int start = p;
        int x = 0;
        int lastBreak = -1;
        for (int i = p; i < e;)
        {
            // A tab runs to the next multiple of 48 from the line's start: at x 50 it is 46 wide
            // and ends at 96.
            int a = t[i] == U'\t' ? kTabStop - x % kTabStop : adv[i];
            // The test on i keeps at least one character on each line, so the loop moves on even
            // when the width is tiny. Plain spaces don't wrap but hang past the edge.
            if (wrapWidth > 0 && x + a > wrapWidth && i > start && t[i] != U' ')
            {
                // Break after the last space, or inside a word longer than the line.
                const int cut = lastBreak > start ? lastBreak : i;
                // With 10 pixel characters and a width of 50, "abc defg" overflows at "e", so the
                // cut is 4, after the space, and "d" is placed again at x 0. The width is passed
                // as 0 because x here already counts characters that move down.
                finish(start, cut, cut, 0, true);
                start = cut;
                i = cut;
                x = 0;
                lastBreak = -1;
                continue;
            }
            m_x[i] = x;
            x += a;
            if (IsSpace(t[i]))
                lastBreak = i + 1;
            ++i;
        }
        // The mark's x is the end of its line, where the caret stands before the mark.
        m_x[e] = x;
        finish(start, e, e < n ? e + 1 : e, x, false);
        if (e >= n)
            break;
        p = e + 1;
        if (p == n)
        {
            // The text ends with a paragraph mark: an empty last line after it.
            m_x[n] = 0;
            finish(n, n, n, 0, false);
            break;
        }
    }
    // The widths of wrapped lines' ends: recompute from the characters (the cut kept its old x).
    for (Line& line : m_lines)
        if (line.wrapped)
        {
            const int last = line.end - 1;
            line.width = m_x[last] + (t[last] == U'\t' ? kTabStop - m_x[last] % kTabStop : adv[last]);
        }
    m_contentWidth = widest;
    for (const Line& line : m_lines)
        m_contentWidth = std::max(m_contentWidth, line.width);
    m_contentHeight = y;
}

// Binary search for the last line starting at or before the position. A position where a wrapped
// line ends therefore belongs to the next line. The middle is rounded up so that setting lo to it
// always shrinks the range.
int RichEditControl::LineOf(int pos) const
{
    int lo = 0;
    int hi = static_cast<int>(m_lines.size()) - 1;
    while (lo < hi)
    {
        const int mid = (lo + hi + 1) / 2;
        if (m_lines[mid].start <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

POINT RichEditControl::PointOf(int pos) const
{
    pos = std::clamp(pos, 0, Length());
    const Line& line = m_lines[LineOf(pos)];
    const RECT fr = FormatRect();
    const int x = pos >= line.start && pos <= line.end ? m_x[pos] : line.width;
    return POINT{static_cast<LONG>(fr.left + x - m_scrollX), static_cast<LONG>(fr.top + line.y - m_scrollY)};
}

// Finds the caret position nearest to x, which is in content coordinates, by comparing with each
// character's middle: for one from 10 to 20, x 14 gives the place before it and 15 the place
// after.
int RichEditControl::PosAt(int index, int x) const
{
    index = std::clamp(index, 0, static_cast<int>(m_lines.size()) - 1);
    const Line& line = m_lines[index];
    for (int pos = line.start; pos < line.end; ++pos)
    {
        // The last character takes its right edge from the line's width, since after a wrap m_x at
        // the end holds the next line's first x, which is 0.
        const int right = pos + 1 < line.end ? m_x[pos + 1] : line.width;
        if (x < (m_x[pos] + right + 1) / 2)
            return pos;
    }
    // Past the end of a wrapped line: before its last character, the end itself being the next line's start.
    return line.wrapped ? line.end - 1 : line.end;
}

// Always gives a position: a point above the text falls to the first line and one below it to the
// last.
int RichEditControl::PosFromPoint(int x, int y) const
{
    const RECT fr = FormatRect();
    const int ty = y - static_cast<int>(fr.top) + m_scrollY;
    int index = 0;
    while (index + 1 < static_cast<int>(m_lines.size()) && m_lines[index].y + m_lines[index].height <= ty)
        ++index;
    return PosAt(index, x - static_cast<int>(fr.left) + m_scrollX);
}

// Unlike PosFromPoint this does not snap to the nearest place: the point must lie within a
// character's box, so margins beside a line and space under the text give -1.
int RichEditControl::CharFromPoint(int x, int y) const
{
    const RECT fr = FormatRect();
    const int tx = x - static_cast<int>(fr.left) + m_scrollX;
    const int ty = y - static_cast<int>(fr.top) + m_scrollY;
    for (const Line& line : m_lines)
    {
        if (ty < line.y || ty >= line.y + line.height)
            continue;
        for (int pos = line.start; pos < line.end; ++pos)
        {
            const int right = pos + 1 < line.end ? m_x[pos + 1] : line.width;
            if (tx >= m_x[pos] && tx < right)
                return pos;
        }
        return -1;
    }
    return -1;
}

// Draws from the last Layout's lines and positions, which must match the current text. The clip
// set here on the caller's device context stays in force on return.
void RichEditControl::Paint(HDC dc)
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const COLORREF back = m_sysBack ? GetSysColor(COLOR_WINDOW) : m_back;
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    const RECT fr = FormatRect();
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    // Without focus the selection shows only under ES_NOHIDESEL, and m_hideSel hides it in either
    // case.
    const bool showSel = SelMin() != SelMax() && !m_hideSel && (m_focused || (Style() & ES_NOHIDESEL));
    const std::u32string& t = m_text.Text();
    for (const Line& line : m_lines)
    {
        const int top = static_cast<int>(fr.top) + line.y - m_scrollY;
        if (top >= fr.bottom || top + line.height <= fr.top)
            continue;
        for (int from = line.start; from < line.end;)
        {
            const int format = m_text.FormatIndexAt(from);
            const bool link = IsLink(from);
            const bool selected = showSel && from >= SelMin() && from < SelMax();
            int to = from + 1;
            // A run also ends where the selection starts or stops, so each run has one font, one
            // ink and one background.
            while (to < line.end && m_text.FormatIndexAt(to) == format && IsLink(to) == link &&
                   (showSel && to >= SelMin() && to < SelMax()) == selected)
                ++to;
            const RichFormat& f = m_text.Format(format);
            const Font font = FontOf(format, link);
            const int x0 = static_cast<int>(fr.left) + m_x[from] - m_scrollX;
            const int x1 = static_cast<int>(fr.left) + (to < line.end ? m_x[to] : line.width) - m_scrollX;
            RECT box{x0, top, x1, top + line.height};
            // Later choices win: the format's colour or the window's, the link colour if the
            // format sets none, grey when disabled, and the highlight's text colour when selected.
            COLORREF ink = (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color;
            if (link && (f.effects & CFE_AUTOCOLOR))
                ink = GetSysColor(COLOR_HOTLIGHT);
            if (!enabled)
                ink = GetSysColor(COLOR_GRAYTEXT);
            if (selected)
            {
                FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
                ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            else if (!(f.effects & CFE_AUTOBACKCOLOR))
            {
                HBRUSH b = CreateSolidBrush(f.back);
                FillRect(dc, &box, b);
                DeleteObject(b);
            }
            // Drawn with the advances the layout measured, so the caret and the glyphs agree.
            std::string utf8;
            // One advance per byte, as the text is passed in bytes: a two-byte character 9 pixels
            // wide gives 0 and 9. A tab is drawn as a space stretched to its laid out width.
            std::vector<INT> dx;
            for (int i = from; i < to; ++i)
            {
                if (t[i] == U'\t')
                {
                    utf8 += ' ';
                    dx.push_back((i + 1 < line.end ? m_x[i + 1] : line.width) - m_x[i]);
                    continue;
                }
                const std::string one = RichToUtf8(std::u32string_view(&t[i], 1));
                utf8 += one;
                dx.insert(dx.end(), one.size() - 1, 0);
                dx.push_back((i + 1 < line.end ? m_x[i + 1] : line.width) - m_x[i]);
            }
            HGDIOBJ old = SelectObject(dc, font.font);
            SetTextColor(dc, ink);
            // The offset is in 1/1440 inch and positive raises the text: 60 at 96 dots an inch
            // moves it up 4 pixels.
            const int offset =
                -static_cast<int>(f.offset * std::max(1, GetDeviceCaps(dc, LOGPIXELSY)) / 1440);
            // The difference of ascents puts every run on the line's common baseline.
            ExtTextOutA(dc, x0, top + line.ascent - font.ascent + offset, 0, nullptr, utf8.data(),
                        static_cast<UINT>(utf8.size()), dx.data());
            SelectObject(dc, old);
            from = to;
        }
        // Only lines ending in a mark have next beyond end. For "ab" and its mark, selecting 0 to
        // 3 shows this, while 0 to 2 does not.
        if (showSel && SelMax() > line.end && SelMin() <= line.end && line.next > line.end)
        {
            // A selected paragraph mark shows as a little highlight after the line.
            const int x = static_cast<int>(fr.left) + line.width - m_scrollX;
            RECT mark{x, top, x + 4, top + line.height};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    // Drawn last, over the text, and only when nothing is selected. It is as tall as the whole
    // line, not the character beside it.
    if (m_focused && m_caretOn && SelMin() == SelMax())
    {
        const POINT p = PointOf(m_caret);
        const Line& line = m_lines[LineOf(m_caret)];
        RECT caret{p.x, p.y, p.x + 1, p.y + line.height};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

} // namespace win32::controls

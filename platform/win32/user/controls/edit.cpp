// The "Edit" control: one line or many (lines end with CR LF), a selection from an anchor to the
// caret, one level of undo, the clipboard, and the notifications to the parent. Text is kept in
// the program's code page (UTF-8): the caret never stops inside a character.
#include "controls/edit.h"

#include "controls/builtin.h"
#include "controls/cliptext.h"
#include "controls/controlstate.h"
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

namespace
{

constexpr const char* kClassName = "Edit";
constexpr UINT kDefaultLimit = 32767;
// The caret blinks on this timer of the control while it has the focus.
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkMs = 530;
// How far the text may be scrolled sideways, in pixels.
constexpr long long kMaxOffset = 1 << 24;

bool IsBreak(const std::string& s, size_t i)
{
    return i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n';
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a line may wrap: after the blanks between words.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsWordChar(char c)
{
    return !(c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

class EditControl
{
  public:
    explicit EditControl(HWND hwnd) : m_hwnd(hwnd)
    {
        m_measure = CreateCompatibleDC(nullptr);
        m_lineStart.push_back(0);
    }
    ~EditControl()
    {
        if (m_measure)
            DeleteDC(m_measure);
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    // Brings the bars the control was created with up to date with the text and the view.
    void SyncScrollBars();
    void WantBars(DWORD style)
    {
        m_vbar = (style & WS_VSCROLL) && (style & ES_MULTILINE);
        m_hbar = (style & WS_HSCROLL) != 0;
    }

  private:
    int Widest() const;
    void SyncBar(int bar, int max, int page, int pos);

    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hwnd, GWL_STYLE)); }
    bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Password() const { return !Multi() && m_passwordChar != 0 && (Style() & ES_PASSWORD) != 0; }
    // A multi-line edit that does not scroll sideways breaks its lines at the width of the box.
    bool Wraps() const
    {
        const DWORD style = Style();
        return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
    }

    // False once the window is gone: nothing of this object may be touched then.
    bool Notify(WORD code);

    // Text and lines.
    int Length() const { return static_cast<int>(m_text.size()); }
    int LineCount() const { return static_cast<int>(m_lineStart.size()); }
    int LineOf(int pos) const;
    int LineEnd(int line) const;
    // Whether the line ends where the text was wrapped rather than at a line break.
    bool WrappedAfter(int line) const;
    void RebuildLines();
    // The lines laid out anew for a new width or font, the view kept in range.
    void Relayout();
    int NextLineStart(int start) const;
    // Answers the first and the last line laid out anew.
    std::pair<int, int> Rewrap(int from, int oldTo, int newTo);
    // The line the caret shows on: the end of a wrapped line is also the start of the next one.
    int CaretLine() const;
    int Next(int pos) const;
    int Prev(int pos) const;
    int WordRight(int pos) const;
    int WordLeft(int pos) const;

    // Geometry.
    void SelectFont();
    RECT FormatRect() const;
    int LineHeight() const { return m_lineHeight > 0 ? m_lineHeight : 1; }
    int VisibleLines() const;
    std::string Shown(int from, int to) const;
    int RawWidth(int from, int to) const;
    int Width(int from, int to) const;
    std::pair<int, int> VisibleFrom(int line, int x) const;
    int SnapBack(int pos, int floor) const;
    int AlignOffset(int line) const;
    int XOf(int pos) const; // text x of the position, before scrolling
    int PosAt(int line, int x, bool* atEnd = nullptr) const;
    int PosFromPoint(int x, int y, bool* atEnd = nullptr) const;
    int CaretX() const;

    // Changes.
    bool Replace(int from, int to, std::string text, bool fromUser, bool canUndo, bool sendChange = true);
    bool ReplaceSel(std::string text, bool fromUser, bool canUndo);
    bool DoUndo();
    void Copy();
    bool Paste();
    void SetSel(int anchor, int caret, bool scroll = true, bool atEnd = false);
    void MoveCaret(int pos, bool extend, bool atEnd = false);
    bool ScrollToCaret();
    bool ScrollBy(long long dx, long long lines);

    bool OnChar(WPARAM ch);
    bool OnKeyDown(WPARAM vk);
    void Paint(HDC dc, const RECT& dirty);
    RECT CaretRect() const;
    void ShowCaretNow();

    HWND m_hwnd;
    HDC m_measure = nullptr;
    HFONT m_font = nullptr;
    int m_lineHeight = 16;
    int m_avgChar = 7;
    std::string m_text;
    std::vector<int> m_lineStart;
    int m_anchor = 0;
    int m_caret = 0;
    int m_wantX = -1;        // the column kept by Up and Down
    bool m_caretEnd = false; // the caret shows at the end of a wrapped line, not at the next one's start
    // The width of a line's text up to a position, kept so that typing at the end of a long line
    // measures one character, not the whole line (advances add up exactly).
    struct WidthMark
    {
        int start = -1;
        int pos = 0;
        int x = 0;
    };
    mutable WidthMark m_mark;
    int m_xOffset = 0;
    int m_firstLine = 0;
    int m_leftMargin = 1;
    int m_rightMargin = 1;
    UINT m_limit = kDefaultLimit;
    char m_passwordChar = '*';
    bool m_modified = false;
    // True while WM_SETTEXT replaces the text: no user's change, so the modified flag stays clear.
    bool m_settingText = false;
    bool m_focused = false;
    bool m_caretOn = true;
    bool m_dragging = false;
    // The one level of undo: what was removed at m_undoPos and how much was put in its place.
    bool m_canUndo = false;
    bool m_typing = false;
    int m_undoPos = 0;
    std::string m_undoRemoved;
    int m_undoInserted = 0;
    // The scroll bars: vertical in lines, horizontal in average characters (as the bars scroll).
    bool m_vbar = false;
    bool m_hbar = false;
    bool m_syncing = false; // showing a bar resizes the window, which comes back here
    int m_barState[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    mutable int m_widest = -1; // pixels; -1 once the text or the font changed
};

EditControl* StateOf(HWND hwnd)
{
    return ControlState<EditControl>(hwnd);
}

// Whether the control survived a call that may have destroyed it: only the handle and the old
// address are compared, the object itself may be gone.
bool StillThere(HWND hwnd, const EditControl* self)
{
    return IsWindow(hwnd) && StateOf(hwnd) == self;
}

bool EditControl::Notify(WORD code)
{
    const HWND hwnd = m_hwnd;
    HWND parent = GetParent(hwnd);
    if (!parent)
        return true;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return StillThere(hwnd, this);
}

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

bool EditControl::Replace(int from, int to, std::string text, bool fromUser, bool canUndo, bool sendChange)
{
    const DWORD style = Style();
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
        const size_t kept = m_text.size() - static_cast<size_t>(to - from);
        const size_t room = kept >= m_limit ? 0 : m_limit - kept;
        if (text.size() > room)
        {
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
        if (text.empty() && from == to)
            return maxed ? Notify(EN_MAXTEXT) : true;
    }

    const bool tallFixed = fromUser && Multi() && !(style & ES_AUTOVSCROLL);
    std::vector<int> oldLines;
    if (tallFixed)
        oldLines = m_lineStart;
    const int oldLineCount = LineCount();
    const std::string oldText = tallFixed ? m_text.substr(from, to - from) : std::string();
    const bool plain = text.find_first_of("\r\n") == std::string::npos &&
                       m_text.substr(from, to - from).find_first_of("\r\n") == std::string::npos &&
                       !(from > 0 && m_text[from - 1] == '\r') && !(to < Length() && m_text[to] == '\n');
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
        for (int i = changedLine + 1; i < LineCount(); ++i)
            m_lineStart[i] += delta;
    }
    else
        RebuildLines();
    if (tallFixed && LineCount() > oldLineCount && LineCount() > VisibleLines())
    {
        // A box that does not scroll down takes no more lines than it shows.
        m_text.replace(from, newTo - from, oldText);
        m_lineStart = std::move(oldLines);
        MessageBeep(0);
        return Notify(EN_MAXTEXT);
    }

    if (from < m_mark.pos)
        m_mark.start = -1;
    const bool typed = fromUser && canUndo && text.size() == 1 && from == to;
    if (canUndo)
    {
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
    if (!Notify(EN_UPDATE))
        return false;
    const HWND hwnd = m_hwnd;
    UpdateWindow(hwnd);
    if (!StillThere(hwnd, this))
        return false;
    return sendChange ? Notify(EN_CHANGE) : true;
}

bool EditControl::ReplaceSel(std::string text, bool fromUser, bool canUndo)
{
    const int from = std::min(m_anchor, m_caret);
    const int to = std::max(m_anchor, m_caret);
    return Replace(from, to, std::move(text), fromUser, canUndo);
}

bool EditControl::DoUndo()
{
    if (!m_canUndo || ReadOnly())
        return false;
    const int pos = std::min(m_undoPos, Length());
    const int end = std::min(pos + m_undoInserted, Length());
    std::string removed = m_undoRemoved;
    // The undo turns into its own reverse, so a second undo redoes.
    const int restored = static_cast<int>(removed.size());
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
    if (from == to || Password())
        return;
    PutClipboardText(m_hwnd, std::string_view(m_text).substr(from, to - from));
}

bool EditControl::Paste()
{
    if (ReadOnly())
        return true;
    std::string text = ClipboardText(m_hwnd).value_or(std::string());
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
    atEnd = atEnd && Wraps();
    if (anchor == m_anchor && caret == m_caret && atEnd == m_caretEnd)
        return;
    m_anchor = anchor;
    m_caret = caret;
    m_caretEnd = atEnd;
    m_typing = false;
    if (scroll)
        ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ShowCaretNow();
}

void EditControl::MoveCaret(int pos, bool extend, bool atEnd)
{
    const int keepX = m_wantX;
    SetSel(extend ? m_anchor : pos, pos, true, atEnd);
    m_wantX = keepX;
}

int EditControl::Widest() const
{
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
        if (LineCount() == lines)
            break;
    }
    if (m_hbar)
    {
        const RECT rc = FormatRect();
        const int unit = std::max(1, m_avgChar);
        const int width = static_cast<int>(rc.right - rc.left);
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
    m_xOffset = Wraps() ? 0 : static_cast<int>(std::clamp<long long>(m_xOffset + dx, 0, kMaxOffset));
    if (Multi())
        m_firstLine = static_cast<int>(std::clamp<long long>(m_firstLine + lines, 0, LineCount() - 1));
    if (oldX == m_xOffset && oldLine == m_firstLine)
        return false;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return true;
}

bool EditControl::OnChar(WPARAM wParam)
{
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
        return Replace(Prev(m_caret), m_caret, {}, true, true);
    case '\r':
    case '\n':
        if (!Multi() || ReadOnly())
            return true;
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
        if (vk == VK_UP && multi)
            break;
        m_wantX = -1;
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
    const int line = std::clamp(CaretLine() + step, 0, LineCount() - 1);
    if (vk == VK_PRIOR || vk == VK_NEXT)
        ScrollBy(0, step);
    bool atEnd = false;
    const int pos = PosAt(line, m_wantX, &atEnd);
    MoveCaret(pos, shift, atEnd);
    return true;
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

LRESULT EditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_CREATE:
    {
        SelectFont();
        if (Style() & ES_PASSWORD && Multi())
            m_passwordChar = 0;
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        {
            m_text = cs->lpszName;
            if (!Multi())
                m_text.resize(std::min(m_text.size(), m_text.find_first_of("\r\n")));
            RebuildLines();
        }
        return 0;
    }
    case WM_SETTEXT:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        m_canUndo = false;
        m_typing = false;
        m_xOffset = 0;
        m_firstLine = 0;
        // A multi-line edit given its text says nothing of the change, as on Windows. The text
        // given is no user's change: the flag is clear already when the change is told.
        m_settingText = true;
        const bool alive = Replace(0, Length(), text ? text : "", false, false, !Multi());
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
        SelectFont();
        if (Wraps())
            Relayout();
        ScrollToCaret();
        if (LOWORD(lParam))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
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
            if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR))
            {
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
            m_dragging = false;
            if (msg == WM_LBUTTONUP && GetCapture() == m_hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (Multi())
        {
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
        const int page =
            vertical ? VisibleLines() : std::max(1, static_cast<int>(rc.right - rc.left) * 2 / 3);
        const int line = vertical ? 1 : m_avgChar;
        // The edit scrolls by a distance: the target is taken from where it stands now.
        const int from = vertical ? m_firstLine : m_xOffset;
        const int thumb = static_cast<int>(static_cast<short>(HIWORD(wParam))) * (vertical ? 1 : m_avgChar);
        const std::optional<int> to = ScrollTarget(
            LOWORD(wParam), from, {line, page, thumb, thumb, vertical ? from + LineCount() : from});
        if (!to)
            return 0;
        const int by = *to - from;
        if (vertical ? ScrollBy(0, by) : ScrollBy(by, 0))
            Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly() && !Password() && m_anchor != m_caret)
        {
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
        return AnswerGetSel(static_cast<DWORD>(std::min(m_anchor, m_caret)),
                            static_cast<DWORD>(std::max(m_anchor, m_caret)), wParam, lParam);
    case EM_SETSEL:
    {
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        if (start == -1)
            SetSel(m_caret, m_caret);
        else
            SetSel(start, end < 0 ? Length() : end);
        return 0;
    }
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSel(text ? text : "", true, wParam != 0);
        return 0;
    }
    case EM_GETLINECOUNT:
        return LineCount();
    case EM_LINEINDEX:
    {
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
            return (from - m_lineStart[a]) + (LineEnd(b) - to);
        }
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
        memcpy(&size, buffer, sizeof(size));
        const int line = Multi() ? static_cast<int>(wParam) : 0;
        if (line < 0 || line >= LineCount())
            return 0;
        const int n = std::min<int>(size, LineEnd(line) - m_lineStart[line]);
        memcpy(buffer, m_text.data() + m_lineStart[line], n);
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        return Multi() ? m_firstLine : PosAt(0, m_xOffset);
    case EM_LINESCROLL:
        if (!Multi())
            return FALSE;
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
        style = wParam ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD));
        SetWindowLongPtrA(m_hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return Password() ? static_cast<unsigned char>(m_passwordChar) : 0;
    case EM_SETMARGINS:
    {
        const int fontMargin = std::max(1, m_avgChar / 2);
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

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    EditControl* edit = StateForMessage<EditControl>(hwnd, msg, [hwnd] { return new EditControl(hwnd); });
    if (!edit)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCCREATE && lParam)
        edit->WantBars(reinterpret_cast<const CREATESTRUCTA*>(lParam)->style);
    const LRESULT result = edit->Handle(msg, wParam, lParam);
    // The text or the view may have changed: the bars follow (unless the control went with it).
    if (msg != WM_PAINT && msg != WM_NCPAINT && StillThere(hwnd, edit))
        edit->SyncScrollBars();
    return result;
}

} // namespace

bool RegisterEditClass()
{
    static const bool registered = RegisterControlClass(kClassName, EditProc, CS_DBLCLKS, IDC_IBEAM);
    return registered;
}

} // namespace win32::controls

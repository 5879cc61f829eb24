// The rich edit control: characters with formats of their own laid out in lines (wrapped at the
// client width in a multi-line control that does not scroll sideways), a selection from an anchor
// to the caret, one level of undo, links found in the text, and the notifications the parent asks
// for with its event mask.
#include "controls/richedit.h"

#include "controls/builtin.h"
#include "controls/cliptext.h"
#include "controls/notify.h"
#include "controls/richtext.h"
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

namespace
{

constexpr UINT kDefaultLimit = 32767;
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkMs = 530;
constexpr int kTabStop = 48; // half an inch at 96 dots an inch
constexpr int kMargin = 1;
constexpr LONG kStreamChunk = 4096;
// What a stream may bring in at most: a hostile callback that never ends is stopped here.
constexpr size_t kMaxStreamBytes = size_t(64) << 20;

// Words that start a link when links are detected in the text.
constexpr const char32_t* kUrlStarts[] = {U"http://", U"https://", U"ftp://", U"file:", U"mailto:", U"www."};

bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == 0xA0;
}

class RichEditControl
{
  public:
    explicit RichEditControl(HWND hwnd);
    ~RichEditControl();
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    struct Line
    {
        int start = 0;
        int end = 0;  // the drawn characters end here (the paragraph mark is not drawn)
        int next = 0; // where the next line starts
        int y = 0;
        int height = 0;
        int ascent = 0;
        int width = 0;
        bool wrapped = false; // ends where the next line starts, with no mark between
    };
    struct Font
    {
        HFONT font = nullptr;
        int ascent = 0;
        int height = 0;
        RichFormat format; // what it was made for: a slot of the table may be given to another
    };
    struct Snapshot
    {
        RichText text;
        int anchor = 0;
        int caret = 0;
    };

    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hwnd, GWL_STYLE)); }
    bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Wraps() const { return Multi() && !(Style() & ES_AUTOHSCROLL) && !m_hbar; }
    bool Alive(HWND hwnd) const;
    int Length() const { return m_text.Length(); }
    int SelMin() const { return std::min(m_anchor, m_caret); }
    int SelMax() const { return std::max(m_anchor, m_caret); }

    // Notifications; false once the control is gone.
    bool Command(WORD code);
    bool NotifyChange();
    bool NotifySelChange();
    bool RequestResize(bool always);
    // EN_LINK for a mouse message over a link; true when the parent took it.
    bool LinkMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& gone);

    // Fonts and layout.
    Font FontOf(int format, bool link);
    RichFormat FormatFromFont(HFONT font) const;
    bool IsLink(int pos) const { return (m_text.FormatAt(pos).effects & CFE_LINK) || m_autoLink[pos]; }
    void DetectLinks();
    void Layout();
    RECT FormatRect() const;
    int LineOf(int pos) const;
    POINT PointOf(int pos) const; // client coordinates of the position's top left
    int PosAt(int line, int x) const;
    int PosFromPoint(int x, int y) const;
    int CharFromPoint(int x, int y) const; // the character under the point, or -1
    int InsertFormat(int pos);

    // Changes.
    bool Replace(int from, int to, std::u32string text, int format, bool fromUser, bool canUndo);
    bool ReplaceSel(const std::u32string& text, bool fromUser, bool canUndo);
    bool Undo();
    bool Copy();
    bool Paste();
    bool SetSel(int anchor, int caret, bool scroll = true);
    bool MoveCaret(int pos, bool extend);
    bool ScrollToCaret();
    bool ScrollTo(int x, int y);
    void SyncScrollBars();
    void ShowCaretNow();
    LRESULT SetCharFormat(WPARAM which, const void* record);
    LRESULT GetCharFormat(WPARAM which, void* record);
    LRESULT StreamIn(WPARAM flags, EDITSTREAM* stream);
    LRESULT StreamOut(WPARAM flags, EDITSTREAM* stream);

    bool OnChar(WPARAM ch);
    bool OnKeyDown(WPARAM vk);
    bool OnScroll(bool vertical, WORD code, int thumb);
    void Paint(HDC dc);

    HWND m_hwnd;
    HDC m_measure = nullptr;
    HFONT m_font = nullptr;
    RichText m_text;
    std::vector<bool> m_autoLink;
    int m_default = 0;
    int m_insert = -1; // the format typing takes, set on an empty selection; -1 follows the text
    std::vector<std::pair<int, Font>> m_fonts;
    std::vector<Line> m_lines;
    std::vector<int> m_x; // each position's x within its line
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    SIZE m_requested{-1, -1};
    int m_anchor = 0;
    int m_caret = 0;
    int m_wantX = -1;
    int m_scrollX = 0;
    int m_scrollY = 0;
    UINT m_limit = kDefaultLimit;
    DWORD m_eventMask = 0;
    bool m_autoUrl = false;
    bool m_sysBack = true;
    COLORREF m_back = 0;
    bool m_focused = false;
    bool m_caretOn = true;
    bool m_dragging = false;
    bool m_syncing = false;
    bool m_modified = false;
    bool m_hideSel = false;
    // The bars asked for at creation: the styles themselves come and go as the bars show and hide.
    bool m_hbar = false;
    bool m_vbar = false;
    std::string m_pendingUtf8; // a character typed byte by byte
    std::unique_ptr<Snapshot> m_undo;
    bool m_typing = false;
};

RichEditControl* StateOf(HWND hwnd)
{
    return reinterpret_cast<RichEditControl*>(GetWindowLongPtrA(hwnd, 0));
}

RichEditControl::RichEditControl(HWND hwnd) : m_hwnd(hwnd)
{
    m_measure = CreateCompatibleDC(nullptr);
    m_default = m_text.Intern(FormatFromFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    m_x.assign(1, 0);
    Layout();
}

RichEditControl::~RichEditControl()
{
    for (auto& [format, font] : m_fonts)
        DeleteObject(font.font);
    if (m_measure)
        DeleteDC(m_measure);
}

bool RichEditControl::Alive(HWND hwnd) const
{
    return IsWindow(hwnd) && StateOf(hwnd) == this;
}

bool RichEditControl::Command(WORD code)
{
    const HWND hwnd = m_hwnd;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return Alive(hwnd);
}

bool RichEditControl::NotifyChange()
{
    const HWND hwnd = m_hwnd;
    if ((m_eventMask & ENM_UPDATE) && !Command(EN_UPDATE))
        return false;
    UpdateWindow(hwnd);
    if (!Alive(hwnd))
        return false;
    if ((m_eventMask & ENM_CHANGE) && !Command(EN_CHANGE))
        return false;
    return RequestResize(false);
}

bool RichEditControl::NotifySelChange()
{
    if (!(m_eventMask & ENM_SELCHANGE))
        return true;
    const HWND hwnd = m_hwnd;
    SELCHANGE sc{};
    sc.chrg = {SelMin(), SelMax()};
    sc.seltyp = SelMin() == SelMax() ? SEL_EMPTY : (SelMax() - SelMin() > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    SendNotify(hwnd, EN_SELCHANGE, &sc.nmhdr);
    return Alive(hwnd);
}

bool RichEditControl::RequestResize(bool always)
{
    if (!(m_eventMask & ENM_REQUESTRESIZE))
        return true;
    const RECT fr = FormatRect();
    // The room the text asks for: its height, and its width when lines are not wrapped.
    const int width = Wraps() ? static_cast<int>(fr.right - fr.left) : m_contentWidth;
    const SIZE want{width, m_contentHeight};
    if (!always && want.cx == m_requested.cx && want.cy == m_requested.cy)
        return true;
    m_requested = want;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    REQRESIZE rr{};
    rr.rc = {client.left, client.top, client.left + want.cx + 2 * kMargin, client.top + want.cy + 2 * kMargin};
    const HWND hwnd = m_hwnd;
    SendNotify(hwnd, EN_REQUESTRESIZE, &rr.nmhdr);
    return Alive(hwnd);
}

bool RichEditControl::LinkMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& gone)
{
    gone = false;
    if (!(m_eventMask & ENM_LINK))
        return false;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_SETCURSOR)
    {
        GetCursorPos(&pt);
        ScreenToClient(m_hwnd, &pt);
    }
    const int at = CharFromPoint(pt.x, pt.y);
    if (at < 0 || !IsLink(at))
        return false;
    int from = at;
    int to = at + 1;
    while (from > 0 && IsLink(from - 1))
        --from;
    while (to < Length() && IsLink(to))
        ++to;
    ENLINK link{};
    link.msg = msg;
    link.wParam = wParam;
    link.lParam = lParam;
    link.chrg = {from, to};
    const HWND hwnd = m_hwnd;
    const LRESULT answer = SendNotify(hwnd, EN_LINK, &link.nmhdr);
    gone = !Alive(hwnd);
    if (msg == WM_SETCURSOR && !gone && !answer)
    {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return true;
    }
    return gone || answer != 0;
}

RichEditControl::Font RichEditControl::FontOf(int format, bool link)
{
    const int key = format * 2 + (link ? 1 : 0);
    const RichFormat& f = m_text.Format(format);
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it)
        if (it->first == key)
        {
            if (it->second.format == f)
                return it->second;
            DeleteObject(it->second.font);
            m_fonts.erase(it);
            break;
        }
    LOGFONTA lf{};
    const int dpi = std::max(1, GetDeviceCaps(m_measure, LOGPIXELSY));
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(f.height) * dpi + 720) / 1440);
    lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (f.effects & CFE_UNDERLINE) || link ? 1 : 0;
    lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = f.charset;
    lf.lfPitchAndFamily = f.pitch;
    std::strncpy(lf.lfFaceName, f.face.c_str(), sizeof lf.lfFaceName - 1);
    Font font;
    font.font = CreateFontIndirectA(&lf);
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

void RichEditControl::DetectLinks()
{
    const std::u32string& t = m_text.Text();
    m_autoLink.assign(t.size(), false);
    if (!m_autoUrl)
        return;
    for (size_t i = 0; i < t.size(); ++i)
    {
        if (i > 0 && !IsSpace(t[i - 1]) && t[i - 1] != U'(' && t[i - 1] != U'<' && t[i - 1] != U'"')
            continue;
        for (const char32_t* start : kUrlStarts)
        {
            const std::u32string_view s(start);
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
            while (end > i + s.size() && std::u32string_view(U".,;:!?)'").find(t[end - 1]) != std::u32string::npos)
                --end;
            if (end == i + s.size())
                break;
            for (size_t k = i; k < end; ++k)
                m_autoLink[k] = true;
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
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

void RichEditControl::Layout()
{
    const std::u32string& t = m_text.Text();
    const int n = Length();
    const RECT fr = FormatRect();
    const int wrapWidth = Wraps() ? std::max(1, static_cast<int>(fr.right - fr.left)) : 0;
    m_lines.clear();
    m_x.assign(static_cast<size_t>(n) + 1, 0);
    std::vector<int> adv(static_cast<size_t>(n), 0);
    // Each run of one format measured at once: the advances add up to what drawing gives.
    for (int from = 0; from < n;)
    {
        int to = from + 1;
        const int format = m_text.FormatIndexAt(from);
        const bool link = IsLink(from);
        while (to < n && m_text.FormatIndexAt(to) == format && IsLink(to) == link && t[to] != U'\r' &&
               t[to] != U'\t' && t[from] != U'\r' && t[from] != U'\t')
            ++to;
        if (t[from] == U'\r' || t[from] == U'\t')
        {
            from = to;
            continue;
        }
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
        GetTextExtentExPointA(m_measure, utf8.data(), static_cast<int>(utf8.size()), 0, nullptr, dx.data(), &size);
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
            int a = t[i] == U'\t' ? kTabStop - x % kTabStop : adv[i];
            if (wrapWidth > 0 && x + a > wrapWidth && i > start && t[i] != U' ')
            {
                // Break after the last space, or inside a word longer than the line.
                const int cut = lastBreak > start ? lastBreak : i;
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

int RichEditControl::PosAt(int index, int x) const
{
    index = std::clamp(index, 0, static_cast<int>(m_lines.size()) - 1);
    const Line& line = m_lines[index];
    for (int pos = line.start; pos < line.end; ++pos)
    {
        const int right = pos + 1 < line.end ? m_x[pos + 1] : line.width;
        if (x < (m_x[pos] + right + 1) / 2)
            return pos;
    }
    // Past the end of a wrapped line: before its last character, the end itself being the next line's start.
    return line.wrapped ? line.end - 1 : line.end;
}

int RichEditControl::PosFromPoint(int x, int y) const
{
    const RECT fr = FormatRect();
    const int ty = y - static_cast<int>(fr.top) + m_scrollY;
    int index = 0;
    while (index + 1 < static_cast<int>(m_lines.size()) && m_lines[index].y + m_lines[index].height <= ty)
        ++index;
    return PosAt(index, x - static_cast<int>(fr.left) + m_scrollX);
}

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

int RichEditControl::InsertFormat(int pos)
{
    if (m_insert >= 0)
        return m_insert;
    int from = -1;
    if (pos > 0 && m_text.At(pos - 1) != U'\r')
        from = pos - 1;
    else if (pos < Length())
        from = pos;
    else if (pos > 0)
        from = pos - 1;
    if (from < 0)
        return m_default;
    // Typing next to a link does not lengthen it.
    const RichFormat& f = m_text.FormatAt(from);
    if (!(f.effects & CFE_LINK))
        return m_text.FormatIndexAt(from);
    RichFormat plain = f;
    plain.effects &= ~static_cast<DWORD>(CFE_LINK);
    return m_text.Intern(plain);
}

bool RichEditControl::Replace(int from, int to, std::u32string text, int format, bool fromUser, bool canUndo)
{
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    if (!Multi())
    {
        const size_t stop = text.find(U'\r');
        if (stop != std::u32string::npos)
            text.resize(stop);
    }
    if (fromUser)
    {
        const size_t kept = static_cast<size_t>(Length() - (to - from));
        const size_t room = kept >= m_limit ? 0 : m_limit - kept;
        if (text.size() > room)
            text.resize(room);
        if (text.empty() && from == to)
            return true;
    }
    const bool typed = fromUser && canUndo && text.size() == 1 && from == to;
    if (canUndo && !(typed && m_typing && m_undo))
        m_undo = std::make_unique<Snapshot>(Snapshot{m_text, m_anchor, m_caret});
    m_typing = typed;
    m_text.Replace(from, to, text, format);
    m_insert = -1;
    m_modified = true;
    DetectLinks();
    Layout();
    const int caret = from + static_cast<int>(text.size());
    const bool selMoved = m_anchor != caret || m_caret != caret;
    m_anchor = m_caret = caret;
    m_wantX = -1;
    ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ShowCaretNow();
    SyncScrollBars();
    const HWND hwnd = m_hwnd;
    if (!NotifyChange())
        return false;
    if (selMoved && !NotifySelChange())
        return false;
    return Alive(hwnd);
}

bool RichEditControl::ReplaceSel(const std::u32string& text, bool fromUser, bool canUndo)
{
    return Replace(SelMin(), SelMax(), text, InsertFormat(SelMin()), fromUser, canUndo);
}

bool RichEditControl::Undo()
{
    if (!m_undo || ReadOnly())
        return false;
    // The undo turns into its own reverse, so a second undo redoes.
    Snapshot now{m_text, m_anchor, m_caret};
    m_text = m_undo->text;
    m_anchor = std::clamp(m_undo->anchor, 0, Length());
    m_caret = std::clamp(m_undo->caret, 0, Length());
    *m_undo = std::move(now);
    m_typing = false;
    m_insert = -1;
    DetectLinks();
    Layout();
    ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    SyncScrollBars();
    return NotifyChange() && NotifySelChange();
}

bool RichEditControl::Copy()
{
    if (SelMin() == SelMax())
        return true;
    std::string text;
    for (int i = SelMin(); i < SelMax(); ++i)
        text += m_text.At(i) == U'\r' ? std::string("\r\n") : m_text.Utf8(i, i + 1);
    PutClipboardText(m_hwnd, text);
    return true;
}

bool RichEditControl::Paste()
{
    if (ReadOnly())
        return true;
    const std::optional<std::string> text = ClipboardText(m_hwnd);
    if (!text || text->empty())
        return true;
    return ReplaceSel(RichFromUtf8(*text), true, true);
}

bool RichEditControl::SetSel(int anchor, int caret, bool scroll)
{
    anchor = std::clamp(anchor, 0, Length());
    caret = std::clamp(caret, 0, Length());
    if (anchor == m_anchor && caret == m_caret)
        return true;
    m_anchor = anchor;
    m_caret = caret;
    m_typing = false;
    m_insert = -1;
    m_pendingUtf8.clear();
    if (scroll)
        ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ShowCaretNow();
    return NotifySelChange();
}

bool RichEditControl::MoveCaret(int pos, bool extend)
{
    const int keepX = m_wantX;
    const bool alive = SetSel(extend ? m_anchor : pos, pos);
    if (alive)
        m_wantX = keepX;
    return alive;
}

bool RichEditControl::ScrollTo(int x, int y)
{
    const RECT fr = FormatRect();
    const int viewW = static_cast<int>(fr.right - fr.left);
    const int viewH = static_cast<int>(fr.bottom - fr.top);
    x = std::clamp(x, 0, std::max(0, m_contentWidth + 1 - viewW));
    y = std::clamp(y, 0, std::max(0, m_contentHeight - viewH));
    if (x == m_scrollX && y == m_scrollY)
        return false;
    m_scrollX = x;
    m_scrollY = y;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return true;
}

bool RichEditControl::ScrollToCaret()
{
    const RECT fr = FormatRect();
    const int viewW = static_cast<int>(fr.right - fr.left);
    const int viewH = static_cast<int>(fr.bottom - fr.top);
    const Line& line = m_lines[LineOf(m_caret)];
    const int x = m_caret <= line.end ? m_x[m_caret] : line.width;
    int sx = m_scrollX;
    int sy = m_scrollY;
    if (x < sx)
        sx = std::max(0, x - viewW / 3);
    else if (x >= sx + viewW)
        sx = x - viewW + std::max(1, viewW / 3);
    if (line.y < sy)
        sy = line.y;
    else if (line.y + line.height > sy + viewH)
        sy = line.y + line.height - viewH;
    const int oldX = m_scrollX;
    const int oldY = m_scrollY;
    // The caret's own position may lie past what the content alone lets scroll to.
    m_scrollX = std::max(0, sx);
    m_scrollY = std::max(0, sy);
    if (oldX == m_scrollX && oldY == m_scrollY)
        return false;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return true;
}

void RichEditControl::SyncScrollBars()
{
    const DWORD style = Style();
    if (m_syncing || !(m_vbar || m_hbar))
        return;
    m_syncing = true;
    const RECT fr = FormatRect();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    if (m_vbar)
    {
        si.nMin = 0;
        si.nMax = std::max(0, m_contentHeight - 1);
        si.nPage = static_cast<UINT>(std::max<LONG>(1, fr.bottom - fr.top));
        si.nPos = m_scrollY;
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }
    if (m_hbar)
    {
        si.nMin = 0;
        si.nMax = std::max(0, m_contentWidth);
        si.nPage = static_cast<UINT>(std::max<LONG>(1, fr.right - fr.left));
        si.nPos = m_scrollX;
        SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
    }
    m_syncing = false;
}

void RichEditControl::ShowCaretNow()
{
    if (!m_focused)
        return;
    m_caretOn = true;
    SetTimer(m_hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

LRESULT RichEditControl::SetCharFormat(WPARAM which, const void* record)
{
    CHARFORMAT2A cf{};
    bool second = false;
    if (!ReadCharFormat(record, cf, second))
        return 0;
    if (!second)
        cf.dwMask &= CFM_ALL;
    if (which & SCF_ALL)
    {
        m_text.Apply(0, Length(), cf, second);
        RichFormat f = m_text.Format(m_default);
        f.Apply(cf, second);
        m_default = m_text.Intern(f);
        m_insert = -1;
    }
    else if (which & SCF_SELECTION)
    {
        int from = SelMin();
        int to = SelMax();
        if ((which & SCF_WORD) && from == to)
        {
            while (from > 0 && !IsSpace(m_text.At(from - 1)))
                --from;
            while (to < Length() && !IsSpace(m_text.At(to)))
                ++to;
        }
        if (from == to)
        {
            // An empty selection: the format is kept for what is typed next there.
            RichFormat f = m_text.Format(InsertFormat(from));
            f.Apply(cf, second);
            m_insert = m_text.Intern(f);
            return 1;
        }
        m_text.Apply(from, to, cf, second);
    }
    else
    {
        RichFormat f = m_text.Format(m_default);
        f.Apply(cf, second);
        m_default = m_text.Intern(f);
        if (Length() == 0)
            m_insert = -1;
    }
    Layout();
    ScrollToCaret();
    SyncScrollBars();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    const HWND hwnd = m_hwnd;
    if ((m_eventMask & ENM_UPDATE) && !Command(EN_UPDATE))
        return 1;
    if (Alive(hwnd))
        RequestResize(false);
    return 1;
}

LRESULT RichEditControl::GetCharFormat(WPARAM which, void* record)
{
    CHARFORMAT2A cf{};
    bool second = false;
    if (!ReadCharFormat(record, cf, second))
        return 0;
    RichFormat f;
    DWORD mask = CFM_ALL2;
    if (which & SCF_SELECTION)
    {
        if (SelMin() == SelMax())
            f = m_text.Format(InsertFormat(SelMin()));
        else
        {
            mask = m_text.Common(SelMin(), SelMax(), f);
            // Links found in the text count as the effect too.
            bool anyLink = false;
            bool allLink = true;
            for (int i = SelMin(); i < SelMax(); ++i)
            {
                anyLink = anyLink || IsLink(i);
                allLink = allLink && IsLink(i);
            }
            if (allLink)
                f.effects |= CFE_LINK;
            if (anyLink != allLink)
                mask &= ~static_cast<DWORD>(CFM_LINK);
            else if (allLink)
                mask |= CFM_LINK;
        }
    }
    else
        f = m_text.Format(m_default);
    f.Write(cf, second);
    cf.dwMask = second ? mask : (mask & CFM_ALL);
    std::memcpy(record, &cf, cf.cbSize);
    return cf.dwMask;
}

LRESULT RichEditControl::StreamIn(WPARAM flags, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    if ((flags & 0xFF) != SF_TEXT)
    {
        // Only plain text is read; the caller learns that nothing came in.
        stream->dwError = static_cast<DWORD>(-16);
        return 0;
    }
    std::string bytes;
    std::vector<BYTE> chunk(kStreamChunk);
    while (bytes.size() < kMaxStreamBytes)
    {
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie, chunk.data(), kStreamChunk, &got);
        if (error)
        {
            stream->dwError = error;
            break;
        }
        if (got <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(std::min(got, kStreamChunk)));
    }
    std::u32string text = RichFromUtf8(bytes);
    if (text.size() > m_limit)
        text.resize(m_limit);
    const int count = static_cast<int>(text.size());
    if (flags & SFF_SELECTION)
        ReplaceSel(text, false, true);
    else
    {
        m_undo.reset();
        m_scrollX = m_scrollY = 0;
        if (Replace(0, Length(), text, m_default, false, false))
            SetSel(0, 0);
    }
    return count;
}

LRESULT RichEditControl::StreamOut(WPARAM flags, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    if ((flags & 0xFF) != SF_TEXT)
    {
        stream->dwError = static_cast<DWORD>(-16);
        return 0;
    }
    const int from = (flags & SFF_SELECTION) ? SelMin() : 0;
    const int to = (flags & SFF_SELECTION) ? SelMax() : Length();
    std::string out;
    for (int i = from; i < to; ++i)
        out += m_text.At(i) == U'\r' ? std::string("\r\n") : m_text.Utf8(i, i + 1);
    for (size_t done = 0; done < out.size();)
    {
        LONG want = static_cast<LONG>(std::min<size_t>(kStreamChunk, out.size() - done));
        LONG took = 0;
        std::vector<BYTE> chunk(out.begin() + done, out.begin() + done + want);
        const DWORD error = stream->pfnCallback(stream->dwCookie, chunk.data(), want, &took);
        if (error)
        {
            stream->dwError = error;
            break;
        }
        if (took <= 0)
            break;
        done += static_cast<size_t>(std::min(took, want));
    }
    return to - from;
}

bool RichEditControl::OnChar(WPARAM wParam)
{
    const unsigned char ch = static_cast<unsigned char>(wParam);
    switch (ch)
    {
    case 0x01: // Ctrl+A
        return SetSel(0, Length());
    case 0x03: // Ctrl+C
        return Copy();
    case 0x16: // Ctrl+V
        return Paste();
    case 0x18: // Ctrl+X
        if (ReadOnly() || SelMin() == SelMax())
            return true;
        Copy();
        return ReplaceSel({}, true, true);
    case 0x1A: // Ctrl+Z
        return Undo();
    case '\b':
        if (ReadOnly())
            return true;
        if (SelMin() != SelMax())
            return ReplaceSel({}, true, true);
        if (m_caret == 0)
            return true;
        return Replace(m_caret - 1, m_caret, {}, InsertFormat(m_caret - 1), true, true);
    case '\r':
    case '\n':
        if (!Multi() || ReadOnly())
            return true;
        return ReplaceSel(U"\r", true, true);
    case '\t':
        if (ReadOnly())
            return true;
        if (HWND parent = GetParent(m_hwnd); parent && GetWindowLongPtrA(parent, DWLP_DLGPROC))
        {
            SendMessageA(parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return true;
        }
        return ReplaceSel(U"\t", true, true);
    default:
        if (ch < 0x20 || ch == 0x7F)
            return true;
        break;
    }
    if (ReadOnly())
        return true;
    // A character of several bytes comes a byte at a time.
    if (ch >= 0x80)
    {
        if (ch >= 0xC0)
            m_pendingUtf8.assign(1, static_cast<char>(ch));
        else if (!m_pendingUtf8.empty())
            m_pendingUtf8 += static_cast<char>(ch);
        const unsigned char lead = m_pendingUtf8.empty() ? 0 : static_cast<unsigned char>(m_pendingUtf8[0]);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (m_pendingUtf8.size() < need)
            return true;
        const std::u32string text = RichFromUtf8(m_pendingUtf8);
        m_pendingUtf8.clear();
        return ReplaceSel(text, true, true);
    }
    m_pendingUtf8.clear();
    return ReplaceSel(std::u32string(1, ch), true, true);
}

bool RichEditControl::OnKeyDown(WPARAM vk)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int from = SelMin();
    const int to = SelMax();
    const int line = LineOf(m_caret);
    switch (vk)
    {
    case VK_LEFT:
        m_wantX = -1;
        if (!shift && from != to)
            return MoveCaret(from, false);
        if (ctrl)
        {
            int pos = m_caret;
            while (pos > 0 && IsSpace(m_text.At(pos - 1)))
                --pos;
            while (pos > 0 && !IsSpace(m_text.At(pos - 1)))
                --pos;
            return MoveCaret(pos, shift);
        }
        return MoveCaret(std::max(0, m_caret - 1), shift);
    case VK_RIGHT:
        m_wantX = -1;
        if (!shift && from != to)
            return MoveCaret(to, false);
        if (ctrl)
        {
            int pos = m_caret;
            while (pos < Length() && !IsSpace(m_text.At(pos)))
                ++pos;
            while (pos < Length() && IsSpace(m_text.At(pos)))
                ++pos;
            return MoveCaret(pos, shift);
        }
        return MoveCaret(std::min(Length(), m_caret + 1), shift);
    case VK_HOME:
        m_wantX = -1;
        return MoveCaret(ctrl ? 0 : m_lines[line].start, shift);
    case VK_END:
        m_wantX = -1;
        return MoveCaret(ctrl ? Length() : m_lines[line].end, shift);
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    {
        if (m_wantX < 0)
            m_wantX = m_x[std::min(m_caret, m_lines[line].end)];
        int target = line + (vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : 0);
        if (vk == VK_PRIOR || vk == VK_NEXT)
        {
            const RECT fr = FormatRect();
            const int page = std::max<int>(1, fr.bottom - fr.top);
            const int y = m_lines[line].y + (vk == VK_NEXT ? page : -page);
            target = line;
            while (vk == VK_NEXT && target + 1 < static_cast<int>(m_lines.size()) && m_lines[target + 1].y <= y)
                ++target;
            while (vk == VK_PRIOR && target > 0 && m_lines[target].y > y)
                --target;
        }
        if (target < 0 || target >= static_cast<int>(m_lines.size()))
            return true;
        return MoveCaret(PosAt(target, m_wantX), shift);
    }
    case VK_DELETE:
        if (ReadOnly())
            return true;
        if (shift && from != to)
            Copy();
        if (from != to)
            return ReplaceSel({}, true, true);
        if (m_caret < Length())
            return Replace(m_caret, m_caret + 1, {}, InsertFormat(m_caret), true, true);
        return true;
    case VK_INSERT:
        if (ctrl)
            return Copy();
        if (shift)
            return Paste();
        return true;
    default:
        return true;
    }
}

bool RichEditControl::OnScroll(bool vertical, WORD code, int thumb)
{
    const RECT fr = FormatRect();
    const int page = vertical ? std::max<int>(1, fr.bottom - fr.top) : std::max<int>(1, (fr.right - fr.left) * 2 / 3);
    const int line = vertical ? (m_lines.empty() ? 16 : m_lines[LineOf(m_caret)].height) : 8;
    int pos = vertical ? m_scrollY : m_scrollX;
    switch (code)
    {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = vertical ? m_contentHeight : m_contentWidth;
        break;
    default:
        return true;
    }
    if (!(vertical ? ScrollTo(m_scrollX, pos) : ScrollTo(pos, m_scrollY)))
        return true;
    SyncScrollBars();
    const HWND hwnd = m_hwnd;
    if ((m_eventMask & ENM_SCROLL) && !Command(vertical ? EN_VSCROLL : EN_HSCROLL))
        return false;
    // The redraw after a scroll is announced as after a change.
    if ((m_eventMask & ENM_UPDATE) && !Command(EN_UPDATE))
        return false;
    return Alive(hwnd);
}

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
            while (to < line.end && m_text.FormatIndexAt(to) == format && IsLink(to) == link &&
                   (showSel && to >= SelMin() && to < SelMax()) == selected)
                ++to;
            const RichFormat& f = m_text.Format(format);
            const Font font = FontOf(format, link);
            const int x0 = static_cast<int>(fr.left) + m_x[from] - m_scrollX;
            const int x1 = static_cast<int>(fr.left) + (to < line.end ? m_x[to] : line.width) - m_scrollX;
            RECT box{x0, top, x1, top + line.height};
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
            const int offset = -static_cast<int>(f.offset * std::max(1, GetDeviceCaps(dc, LOGPIXELSY)) / 1440);
            ExtTextOutA(dc, x0, top + line.ascent - font.ascent + offset, 0, nullptr, utf8.data(),
                        static_cast<UINT>(utf8.size()), dx.data());
            SelectObject(dc, old);
            from = to;
        }
        if (showSel && SelMax() > line.end && SelMin() <= line.end && line.next > line.end)
        {
            // A selected paragraph mark shows as a little highlight after the line.
            const int x = static_cast<int>(fr.left) + line.width - m_scrollX;
            RECT mark{x, top, x + 4, top + line.height};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    if (m_focused && m_caretOn && SelMin() == SelMax())
    {
        const POINT p = PointOf(m_caret);
        const Line& line = m_lines[LineOf(m_caret)];
        RECT caret{p.x, p.y, p.x + 1, p.y + line.height};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

LRESULT RichEditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = m_hwnd;
    switch (msg)
    {
    case WM_CREATE:
    {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs)
        {
            m_hbar = (cs->style & WS_HSCROLL) != 0;
            m_vbar = (cs->style & WS_VSCROLL) != 0;
        }
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && *cs->lpszName)
        {
            std::u32string text = RichFromUtf8(cs->lpszName);
            if (!Multi() && text.find(U'\r') != std::u32string::npos)
                text.resize(text.find(U'\r'));
            m_text.Replace(0, 0, text, m_default);
            DetectLinks();
        }
        Layout();
        SyncScrollBars();
        return 0;
    }
    case WM_SIZE:
        Layout();
        ScrollTo(m_scrollX, m_scrollY);
        SyncScrollBars();
        RequestResize(false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        m_undo.reset();
        m_typing = false;
        m_scrollX = m_scrollY = 0;
        if (Replace(0, Length(), RichFromUtf8(text ? text : ""), m_default, false, false))
        {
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
        for (int i = 0; i < Length(); ++i)
            all += m_text.At(i) == U'\r' ? std::string("\r\n") : m_text.Utf8(i, i + 1);
        size_t n = std::min(static_cast<size_t>(wParam) - 1, all.size());
        while (n > 0 && n < all.size() && (static_cast<unsigned char>(all[n]) & 0xC0) == 0x80)
            --n; // never half a character
        std::memcpy(buffer, all.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    {
        size_t bytes = 0;
        for (int i = 0; i < Length(); ++i)
            bytes += m_text.At(i) == U'\r' ? 2 : RichToUtf8(std::u32string_view(&m_text.Text()[i], 1)).size();
        return static_cast<LRESULT>(bytes);
    }
    case WM_SETFONT:
    {
        m_font = reinterpret_cast<HFONT>(wParam);
        CHARFORMAT2A cf{};
        cf.cbSize = sizeof cf;
        FormatFromFont(m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))).Write(cf, true);
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
        SetCharFormat(SCF_ALL, &cf);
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
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi())
        {
            code |= DLGC_WANTALLKEYS;
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN && (key->wParam == VK_ESCAPE || key->wParam == VK_TAB ||
                                                      (key->wParam == VK_RETURN && !(Style() & ES_WANTRETURN))))
                code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        }
        return code;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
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
        Command(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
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
        if (LinkMessage(msg, wParam, lParam, gone) || gone)
            return 0;
        if (GetFocus() != hwnd)
        {
            SetFocus(hwnd);
            if (!Alive(hwnd))
                return 0;
        }
        const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        m_wantX = -1;
        if (msg == WM_LBUTTONDBLCLK)
        {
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
        m_dragging = true;
        return 0;
    }
    case WM_MOUSEMOVE:
    {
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
        break;
    }
    case WM_CAPTURECHANGED:
        m_dragging = false;
        return 0;
    case WM_MOUSEWHEEL:
    {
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
            if (!lParam && GetScrollInfo(hwnd, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &si))
                thumb = si.nTrackPos;
        }
        OnScroll(msg == WM_VSCROLL, code, thumb);
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly() && SelMin() != SelMax())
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
        if (!ReadOnly() && SelMin() != SelMax())
            ReplaceSel({}, true, true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo() ? TRUE : FALSE;
    case EM_CANUNDO:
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
    {
        const DWORD from = static_cast<DWORD>(SelMin());
        const DWORD to = static_cast<DWORD>(SelMax());
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = to;
        return MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
    }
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
        return Alive(hwnd) ? SelMax() : 0;
    }
    case EM_SELECTIONTYPE:
        return SelMin() == SelMax() ? SEL_EMPTY : (SelMax() - SelMin() > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    case EM_HIDESELECTION:
        m_hideSel = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSel(RichFromUtf8(text ? text : ""), false, wParam != 0);
        return 0;
    }
    case EM_GETSELTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        const std::string text = m_text.Utf8(SelMin(), SelMax());
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return SelMax() - SelMin();
    }
    case EM_GETTEXTRANGE:
    {
        TEXTRANGEA* range = reinterpret_cast<TEXTRANGEA*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        const int from = std::clamp<int>(range->chrg.cpMin, 0, Length());
        const int to = range->chrg.cpMax < 0 ? Length() : std::clamp<int>(range->chrg.cpMax, from, Length());
        const std::string text = m_text.Utf8(from, to);
        std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return to - from;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(m_lines.size());
    case EM_LINEINDEX:
    {
        const int line = static_cast<int>(wParam) == -1 ? LineOf(m_caret) : static_cast<int>(wParam);
        if (line < 0 || line >= static_cast<int>(m_lines.size()))
            return -1;
        return m_lines[line].start;
    }
    case EM_LINELENGTH:
    {
        const int pos = static_cast<int>(wParam);
        const Line& line = m_lines[LineOf(pos < 0 ? m_caret : std::clamp(pos, 0, Length()))];
        return line.end - line.start;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR:
    {
        const int pos = static_cast<int>(msg == EM_EXLINEFROMCHAR ? lParam : static_cast<LPARAM>(wParam));
        return LineOf(pos < 0 ? SelMin() : std::clamp(pos, 0, Length()));
    }
    case EM_GETFIRSTVISIBLELINE:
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
        m_limit = limit <= 0 ? kDefaultLimit : static_cast<UINT>(std::min<LPARAM>(limit, 0x7FFFFFFE));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_SETREADONLY:
    {
        DWORD style = Style();
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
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

LRESULT CALLBACK RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RichEditControl* edit = StateOf(hwnd);
    if (msg == WM_NCCREATE && !edit)
    {
        edit = new RichEditControl(hwnd);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(edit));
    }
    if (!edit)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrA(hwnd, 0, 0);
        delete edit;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return edit->Handle(msg, wParam, lParam);
}

// Whether the environment says the module is not installed.
bool Missing(const char* module)
{
    const char* list = std::getenv("BROVISTA_MISSING_MODULES");
    if (!list)
        return false;
    const std::string_view all(list);
    const size_t len = std::strlen(module);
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
        if (name.size() == len && strncasecmp(name.data(), module, len) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool RegisterRichEditClass()
{
    static const bool registered =
        RegisterControlClass(RICHEDIT_CLASSA, RichEditProc, CS_DBLCLKS, IDC_IBEAM);
    return registered;
}

bool LoadRichEdit20()
{
    return !Missing("riched20.dll") && RegisterRichEditClass();
}

bool LoadRichEdit32()
{
    return !Missing("riched32.dll");
}

} // namespace win32::controls

// The rich edit control's changes to its text and formats, its selection and scrolling, its
// notifications, its streams and what the keys do.
#include "controls/richeditcontrol.h"

#include "controls/cliptext.h"
#include "controls/controlstate.h"
#include "controls/notify.h"
#include "controls/scrollcode.h"
#include "windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace win32::controls
{

using namespace richedit;

// Looks up the object that belongs to the window; Alive compares the result with its own object
// after every call that can run foreign code.
RichEditControl* RichEditOf(HWND hwnd)
{
    return ControlState<RichEditControl>(hwnd);
}

// ScrollToCaret and OnKeyDown index m_lines and m_x without testing for empty, so a layout of the
// empty text is made here before any message is handled. The default format is interned first,
// since text without a format of its own falls back on it.
RichEditControl::RichEditControl(HWND hwnd) : m_hwnd(hwnd)
{
    m_measure = CreateCompatibleDC(nullptr);
    m_default = m_text.Intern(FormatFromFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    m_x.assign(1, 0);
    Layout();
}

RichEditControl::~RichEditControl()
{
    // Deletes the fonts held in m_fonts. The font received with WM_SETFONT stays the sender's and
    // is not deleted.
    for (auto& [format, font] : m_fonts)
        DeleteObject(font.font);
    if (m_measure)
        DeleteDC(m_measure);
}

// Both tests count: the window must exist and must still belong to this object. No member is read,
// only the address of the object is compared, which is why the caller passes the handle from its
// own copy.
bool RichEditControl::Alive(HWND hwnd) const
{
    return IsWindow(hwnd) && RichEditOf(hwnd) == this;
}

// Sends the code to the parent as WM_COMMAND and waits for its handler. False means the control
// did not survive; the caller must then return without touching a member. Without a parent nothing
// is sent.
bool RichEditControl::Command(WORD code)
{
    const HWND hwnd = m_hwnd;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    return Alive(hwnd);
}

// Keeps the edit control's order: EN_UPDATE before the new text is drawn, EN_CHANGE after it, and
// then the request for another size. Each step can end the control, so each is checked before the
// next. The text, layout and selection must be complete before this is called.
bool RichEditControl::NotifyChange()
{
    const HWND hwnd = m_hwnd;
    if ((m_eventMask & ENM_UPDATE) && !Command(EN_UPDATE))
        return false;
    // Draws the invalid area at once, so the parent sees the new text on screen when EN_CHANGE
    // arrives.
    UpdateWindow(hwnd);
    if (!Alive(hwnd))
        return false;
    if ((m_eventMask & ENM_CHANGE) && !Command(EN_CHANGE))
        return false;
    return RequestResize(false);
}

bool RichEditControl::NotifySelChange()
{
    // True means the control is alive, not that something was sent.
    if (!(m_eventMask & ENM_SELCHANGE))
        return true;
    const HWND hwnd = m_hwnd;
    SELCHANGE sc{};
    // The range is given in text order, whichever end the caret is on.
    sc.chrg = {SelMin(), SelMax()};
    sc.seltyp =
        SelMin() == SelMax() ? SEL_EMPTY : (SelMax() - SelMin() > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    SendNotify(hwnd, EN_SELCHANGE, &sc.nmhdr);
    return Alive(hwnd);
}

// Tells the parent the rectangle the text would need. Unless always is set, it keeps silent while
// the size equals the one last requested. False means the control is gone.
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
    // Stored before sending: a parent that resizes the control in its handler causes WM_SIZE,
    // which calls this again, and the equal size then ends the round.
    m_requested = want;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    REQRESIZE rr{};
    rr.rc = {client.left, client.top, client.left + want.cx + 2 * kMargin,
             client.top + want.cy + 2 * kMargin};
    const HWND hwnd = m_hwnd;
    SendNotify(hwnd, EN_REQUESTRESIZE, &rr.nmhdr);
    return Alive(hwnd);
}

// Offers a mouse message over a link to the parent. True means the message is dealt with and the
// caller should stop; gone tells whether the control was destroyed meanwhile. Without ENM_LINK, or
// away from a link, the answer is false and the caller goes on as usual.
bool RichEditControl::LinkMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& gone)
{
    gone = false;
    if (!(m_eventMask & ENM_LINK))
        return false;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // In WM_SETCURSOR lParam holds the hit test code and the mouse message, not a position, so the
    // position comes from the cursor.
    if (msg == WM_SETCURSOR)
    {
        GetCursorPos(&pt);
        ScreenToClient(m_hwnd, &pt);
    }
    const int at = CharFromPoint(pt.x, pt.y);
    if (at < 0 || !IsLink(at))
        return false;
    // Widens the character hit to the whole run of link characters. With links at 4 to 9 and a hit
    // at 6, the range becomes 4 to 10, its end exclusive.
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
    // A zero answer leaves the cursor to the control, which shows the hand; after a nonzero answer
    // the parent's cursor stays.
    if (msg == WM_SETCURSOR && !gone && !answer)
    {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return true;
    }
    return gone || answer != 0;
}

// Picks the format for text inserted at pos. A format set for an empty selection comes first, then
// the character before, unless that is a line break, then the one after. In "ab\rcd", position 2
// takes that of "b" and position 3 that of "c". At the end of "ab\r" only the break is left, so
// its format is used, and empty text gives the default.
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

// The common path for typing, pasting, deleting and setting text. It changes the text, then links,
// layout, selection and scrolling, and only then notifies, so a handler that calls back finds
// everything consistent. Positions outside the text are clamped. False means the control is gone.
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
        // The limit holds for the user's changes only, and the part being replaced makes room.
        // With a limit of 10, a length of 9 and 2 characters selected, 7 are kept, so 3 of 5
        // pasted characters go in.
        const size_t kept = static_cast<size_t>(Length() - (to - from));
        const size_t room = kept >= m_limit ? 0 : m_limit - kept;
        if (text.size() > room)
            text.resize(room);
        // Nothing would change, so the undo snapshot stays and nobody is notified.
        if (text.empty() && from == to)
            return true;
    }
    // Single characters typed one after another share the snapshot taken before the first: after
    // typing "abc", one undo removes all three. A deletion, a paste of several characters or a
    // moved selection ends the run.
    const bool typed = fromUser && canUndo && text.size() == 1 && from == to;
    if (canUndo && !(typed && m_typing && m_undo))
        m_undo = std::make_unique<Snapshot>(Snapshot{m_text, m_anchor, m_caret});
    m_typing = typed;
    m_text.Replace(from, to, text, format);
    // The pending format was already resolved into the format argument; it serves one change only.
    m_insert = -1;
    m_modified = true;
    DetectLinks();
    Layout();
    const int caret = from + static_cast<int>(text.size());
    // Compared before the assignment below, so EN_SELCHANGE goes out only for a real move.
    const bool selMoved = m_anchor != caret || m_caret != caret;
    m_anchor = m_caret = caret;
    m_wantX = -1;
    // Needs the new layout, because it looks up the caret's line and x position there.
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
    // The format is taken at the start of the selection while the old text is still there, so the
    // new text looks like what surrounds that point.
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
    // The next character typed must take its own snapshot. It replaces the one kept here, and with
    // it the chance to redo.
    m_typing = false;
    m_insert = -1;
    DetectLinks();
    // Lines and x positions belong to the text that was swapped out and must be made again before
    // scrolling to the caret.
    Layout();
    ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    SyncScrollBars();
    return NotifyChange() && NotifySelChange();
}

bool RichEditControl::Copy()
{
    // An empty selection leaves the clipboard as it is.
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
    // Returns before ReplaceSel, which with empty text would delete the selection.
    if (!text || text->empty())
        return true;
    return ReplaceSel(RichFromUtf8(*text), true, true);
}

// Every selection change outside Replace and Undo comes through here. An unchanged selection
// returns early, so the run of typing and a pending format survive and no EN_SELCHANGE is sent.
// The wanted column is left alone; callers that need it forgotten set m_wantX to -1 themselves.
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
    // Bytes of a half received character must not be completed at another place in the text.
    m_pendingUtf8.clear();
    if (scroll)
        ScrollToCaret();
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ShowCaretNow();
    return NotifySelChange();
}

bool RichEditControl::MoveCaret(int pos, bool extend)
{
    // The notification in SetSel can lead back into the control and reset the column. It is put
    // back so that a series of Up and Down keeps its aim.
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
    // The sideways limit lies one pixel past the content: a width of 300 in a view of 100 lets x
    // reach 201. Content smaller than the view gives a limit of 0.
    x = std::clamp(x, 0, std::max(0, m_contentWidth + 1 - viewW));
    y = std::clamp(y, 0, std::max(0, m_contentHeight - viewH));
    // True is returned only for a real move; callers then bring the scroll bars up to date, which
    // this method does not do.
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
    // m_x is indexed by character position. A caret past the end of its line is taken to stand at
    // the line's width.
    const int x = m_caret <= line.end ? m_x[m_caret] : line.width;
    int sx = m_scrollX;
    int sy = m_scrollY;
    // Sideways the view moves a third of its width further than needed, so that typing does not
    // scroll at each character. With a view of 90 at 0 and the caret at 90, sx becomes 30 and the
    // caret shows at 60.
    if (x < sx)
        sx = std::max(0, x - viewW / 3);
    else if (x >= sx + viewW)
        sx = x - viewW + std::max(1, viewW / 3);
    // Up and down the view moves just far enough to show the whole line: one at y 100 and 16 high
    // in a view of 100 gives sy 16.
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
    // SetScrollInfo can show or hide a bar, which changes the client area and sends WM_SIZE, whose
    // handler calls this again. The flag stops that nested call.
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
        // The last position a bar allows is nMax - nPage + 1. Height 500 and page 100 give 499 -
        // 100 + 1 = 400, the same limit as in ScrollTo.
        si.nMax = std::max(0, m_contentHeight - 1);
        si.nPage = static_cast<UINT>(std::max<LONG>(1, fr.bottom - fr.top));
        si.nPos = m_scrollY;
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }
    if (m_hbar)
    {
        si.nMin = 0;
        // Without the -1 of the vertical bar, because ScrollTo lets x go one pixel further.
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
    // Setting a timer that already runs starts its interval again, so the caret stays visible for
    // a full period after each move.
    SetTimer(m_hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

// Applies the record to all text, to the selection or to the default format. The answer is 1 once
// the format is set, even if a handler destroys the control afterwards, and 0 for a record that
// cannot be read.
LRESULT RichEditControl::SetCharFormat(WPARAM which, const void* record)
{
    CHARFORMAT2A cf{};
    bool second = false;
    if (!ReadCharFormat(record, cf, second))
        return 0;
    // The shorter record has no weight or background members, so mask bits for them are dropped.
    if (!second)
        cf.dwMask &= CFM_ALL;
    if (which & SCF_ALL)
    {
        // The default changes along with the characters, so text put in later, or into an empty
        // control, gets the new format too.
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
        // SCF_WORD matters only without a selection: the range then grows to the word around the
        // caret. Between spaces it stays empty and is treated as an empty selection.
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
            // No character has changed, so there is nothing to lay out or announce. The format
            // waits in m_insert until Replace uses it or the selection moves.
            return 1;
        }
        m_text.Apply(from, to, cf, second);
    }
    else
    {
        // Characters already in the text keep their formats.
        RichFormat f = m_text.Format(m_default);
        f.Apply(cf, second);
        m_default = m_text.Intern(f);
        // In empty text a pending format would hide the new default, as InsertFormat looks at
        // m_insert first.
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
        // Without a selection the answer is the format the next typed character would get, a
        // pending one included.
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
            // A mixed selection has no common link state, so the bit leaves the mask: with two
            // link characters of three, anyLink is true and allLink false.
            if (anyLink != allLink)
                mask &= ~static_cast<DWORD>(CFM_LINK);
            else if (allLink)
                mask |= CFM_LINK;
        }
    }
    else
        f = m_text.Format(m_default);
    f.Write(cf, second);
    // Set after Write, so that the mask names only what the whole selection shares, and for the
    // short record only members it has.
    cf.dwMask = second ? mask : (mask & CFM_ALL);
    std::memcpy(record, &cf, cf.cbSize);
    return cf.dwMask;
}

LRESULT RichEditControl::StreamIn(WPARAM flags, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    // The low byte holds the kind of data; SFF_SELECTION lies above it and is looked at further
    // down.
    if ((flags & 0xFF) != SF_TEXT)
    {
        // Only plain text is read; the caller learns that nothing came in.
        stream->dwError = static_cast<DWORD>(-16);
        return 0;
    }
    // The pieces are joined before the conversion, because a character of several bytes can be
    // split between two of them.
    std::string bytes;
    std::vector<BYTE> chunk(kStreamChunk);
    while (bytes.size() < kMaxStreamBytes)
    {
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie, chunk.data(), kStreamChunk, &got);
        if (error)
        {
            // What arrived before the error is kept and still inserted below.
            stream->dwError = error;
            break;
        }
        if (got <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(chunk.data()),
                     static_cast<size_t>(std::min(got, kStreamChunk)));
    }
    std::u32string text = RichFromUtf8(bytes);
    // Cut here, since the calls below count as the program's and Replace applies no limit to
    // those.
    if (text.size() > m_limit)
        text.resize(m_limit);
    const int count = static_cast<int>(text.size());
    if (flags & SFF_SELECTION)
        ReplaceSel(text, false, true);
    else
    {
        m_undo.reset();
        m_scrollX = m_scrollY = 0;
        // Replace leaves the caret after the text, so the selection goes back to the start if the
        // control is still there.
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
    // The whole output is built before the first call, so a callback that changes the text does
    // not alter what is being written.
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
        // A callback that takes nothing would otherwise keep the loop going for ever.
        if (took <= 0)
            break;
        // Goes on after the bytes really taken: if 4 of 10 are accepted, the next call starts at
        // byte 4. The min keeps a larger claim from moving past what was offered.
        done += static_cast<size_t>(std::min(took, want));
    }
    return to - from;
}

// Handles characters, including the control codes that Ctrl with a letter produces; keys without a
// character go to OnKeyDown. False means that a notification ended the control.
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
        // A line break is one character in the text, so a single Backspace joins two lines.
        return Replace(m_caret - 1, m_caret, {}, InsertFormat(m_caret - 1), true, true);
    case '\r':
    case '\n':
        if (!Multi() || ReadOnly())
            return true;
        return ReplaceSel(U"\r", true, true);
    case '\t':
        if (ReadOnly())
            return true;
        // In a dialog Tab moves the focus, backwards with Shift, and leaves the text alone; under
        // another parent it is inserted.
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
        // A lead byte starts afresh and drops an unfinished character. A continuation byte with
        // nothing pending is ignored: lead is then 0, need is 2 and the size 0.
        if (ch >= 0xC0)
            m_pendingUtf8.assign(1, static_cast<char>(ch));
        else if (!m_pendingUtf8.empty())
            m_pendingUtf8 += static_cast<char>(ch);
        const unsigned char lead = m_pendingUtf8.empty() ? 0 : static_cast<unsigned char>(m_pendingUtf8[0]);
        // The lead byte tells the length. For "é" (C3 A9) need is 2, so the first byte waits and
        // the second completes it; E2 would wait for two more.
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (m_pendingUtf8.size() < need)
            return true;
        const std::u32string text = RichFromUtf8(m_pendingUtf8);
        // Emptied before ReplaceSel, after which the control may no longer exist.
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
        // With a selection the plain arrow goes to its near end instead of moving by a character.
        if (!shift && from != to)
            return MoveCaret(from, false);
        if (ctrl)
        {
            int pos = m_caret;
            // Skips the spaces before the caret, then the word: in "one two " it goes from 8 to 7
            // and then to 4.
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
            // The other way round, word first and then spaces, so it stops where the next word
            // starts: in "one two" from 0 over 3 to 4.
            while (pos < Length() && !IsSpace(m_text.At(pos)))
                ++pos;
            while (pos < Length() && IsSpace(m_text.At(pos)))
                ++pos;
            return MoveCaret(pos, shift);
        }
        return MoveCaret(std::min(Length(), m_caret + 1), shift);
    case VK_HOME:
        m_wantX = -1;
        // Home and End go by the lines of the layout, so in wrapped text they stop at the wrapped
        // line's edges.
        return MoveCaret(ctrl ? 0 : m_lines[line].start, shift);
    case VK_END:
        m_wantX = -1;
        return MoveCaret(ctrl ? Length() : m_lines[line].end, shift);
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    {
        // The column is taken from the caret at the first vertical move and then kept, so passing
        // through a short line does not lose it. -1 means none is set.
        if (m_wantX < 0)
            m_wantX = m_x[std::min(m_caret, m_lines[line].end)];
        int target = line + (vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : 0);
        if (vk == VK_PRIOR || vk == VK_NEXT)
        {
            const RECT fr = FormatRect();
            const int page = std::max<int>(1, fr.bottom - fr.top);
            const int y = m_lines[line].y + (vk == VK_NEXT ? page : -page);
            target = line;
            while (vk == VK_NEXT && target + 1 < static_cast<int>(m_lines.size()) &&
                   m_lines[target + 1].y <= y)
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
        // Shift+Delete cuts: the selection is copied first and then removed below.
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
    // A page is the full height of the view, but sideways only two thirds of its width, so part of
    // the old view stays visible.
    const int page =
        vertical ? std::max<int>(1, fr.bottom - fr.top) : std::max<int>(1, (fr.right - fr.left) * 2 / 3);
    const int line = vertical ? (m_lines.empty() ? 16 : m_lines[LineOf(m_caret)].height) : 8;
    const std::optional<int> to =
        ScrollTarget(code, vertical ? m_scrollY : m_scrollX,
                     {line, page, thumb, thumb, vertical ? m_contentHeight : m_contentWidth});
    if (!to)
        return true;
    const int pos = *to;
    // A scroll that moves nothing, such as one beyond the end, neither updates the bars nor
    // notifies the parent.
    if (!(vertical ? ScrollTo(m_scrollX, pos) : ScrollTo(pos, m_scrollY)))
        return true;
    // The bars are set before the notifications, after which the control may be gone.
    SyncScrollBars();
    const HWND hwnd = m_hwnd;
    if ((m_eventMask & ENM_SCROLL) && !Command(vertical ? EN_VSCROLL : EN_HSCROLL))
        return false;
    // The redraw after a scroll is announced as after a change.
    if ((m_eventMask & ENM_UPDATE) && !Command(EN_UPDATE))
        return false;
    return Alive(hwnd);
}

} // namespace win32::controls

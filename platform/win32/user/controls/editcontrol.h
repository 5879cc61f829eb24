// The state and workings of one "Edit" window, shared by its files: the messages (edit.cpp), the
// lines, geometry and drawing (editlayout.cpp), the changes, selection and scrolling (editchange.cpp)
// and the keys (editkeys.cpp). Not for the program's code.
#pragma once
#include "controls/controlstate.h"
#include "controls/edit.h"
#include "windows.h"

#include <string>
#include <utility>
#include <vector>

namespace win32::controls::edit
{

inline constexpr UINT kDefaultLimit = 32767;
// The caret blinks on this timer of the control while it has the focus.
inline constexpr UINT_PTR kBlinkTimer = 1;
inline constexpr UINT kBlinkMs = 530;
// How far the text may be scrolled sideways, in pixels.
inline constexpr long long kMaxOffset = 1 << 24;

inline bool IsBreak(const std::string& s, size_t i)
{
    return i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n';
}

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a line may wrap: after the blanks between words.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool IsWordChar(char c)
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

inline EditControl* StateOf(HWND hwnd)
{
    return ControlState<EditControl>(hwnd);
}

// Whether the control survived a call that may have destroyed it: only the handle and the old
// address are compared, the object itself may be gone.
inline bool StillThere(HWND hwnd, const EditControl* self)
{
    return IsWindow(hwnd) && StateOf(hwnd) == self;
}

} // namespace win32::controls::edit

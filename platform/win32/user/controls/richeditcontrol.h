// The state and workings of one rich edit window, shared by its files: the messages (richedit.cpp),
// the changes, selection and notifications (richeditcontrol.cpp), and the layout and drawing
// (richeditlayout.cpp). Not for the program's code.
#pragma once
#include "controls/richedit.h"
#include "controls/richtext.h"
#include "window.h"

#include <memory>
#include <string>
#include <vector>

namespace win32::controls
{

namespace richedit
{
inline constexpr UINT kDefaultLimit = 32767;
inline constexpr UINT_PTR kBlinkTimer = 1;
inline constexpr UINT kBlinkMs = 530;
inline constexpr int kTabStop = 48; // half an inch at 96 dots an inch
inline constexpr int kMargin = 1;
inline constexpr LONG kStreamChunk = 4096;
// What a stream may bring in at most: a hostile callback that never ends is stopped here.
inline constexpr size_t kMaxStreamBytes = size_t(64) << 20;

// Words that start a link when links are detected in the text.
inline constexpr const char32_t* kUrlStarts[] = {U"http://", U"https://", U"ftp://",
                                                 U"file:",   U"mailto:",  U"www."};

inline bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == 0xA0;
}
} // namespace richedit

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
    UINT m_limit = richedit::kDefaultLimit;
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

// The control of a rich edit window, null for other windows and once it is gone.
RichEditControl* RichEditOf(HWND hwnd);

} // namespace win32::controls

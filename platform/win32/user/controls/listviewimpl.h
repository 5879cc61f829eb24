#pragma once
// The list view's state, shared by its message handling, its layout and its drawing.
#include "controls/listview.h"
#include "scroll.h"

#include <string>
#include <vector>

namespace win32::controls::list
{

// A sub-item whose text was never set is asked of the parent, as one set to LPSTR_TEXTCALLBACK.
struct Cell
{
    std::string text;
    bool textCallback = true;
    int image = I_IMAGENONE;
};

struct Item
{
    std::string text;
    bool textCallback = false;
    int image = 0;
    LPARAM lParam = 0;
    UINT state = 0;
    int indent = 0;
    std::vector<Cell> subs; // sub-item n at subs[n - 1], made on first use
};

struct Column
{
    std::string text;
    int fmt = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
    int image = -1;
};

struct ListView
{
    HWND hwnd = nullptr;
    DWORD style = 0;         // the window's style, kept as it changes
    bool allInvalid = false; // the whole client waits for a paint: item changes need not invalidate
    HWND header = nullptr;
    HWND edit = nullptr;
    int editing = -1;
    bool ending = false;
    std::vector<Item> items; // for LVS_OWNERDATA only the states are used
    std::vector<Column> columns;
    int count = 0; // the number of items (with LVS_OWNERDATA set by LVM_SETITEMCOUNT)
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    HIMAGELIST state = nullptr;
    HFONT font = nullptr;
    int textHeight = 0;    // of the font, measured on first use
    int headerHeight = -1; // of the shown header, measured when the header is laid out
    DWORD exStyle = 0;
    COLORREF bk = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF textBk = CLR_DEFAULT;
    SIZE spacing{0, 0};     // icon view cells; 0 takes the default
    int listWidth = 0;      // list view columns; 0 takes the default
    int ownerRowHeight = 0; // from WM_MEASUREITEM for LVS_OWNERDRAWFIXED
    int focus = -1;
    int mark = -1;    // the selection mark: the anchor of Shift selections
    int selected = 0; // how many items are selected
    int top = 0;      // report: first shown row
    int hpos = 0;     // report: horizontal scroll in pixels; list: first shown column
    int vpos = 0;     // icon views: vertical scroll in pixels
    UINT arrange = LVA_DEFAULT;
    SCROLLINFO bars[2]{}; // what the bars were last given, so unchanged bars are not set again
    bool focused = false;
    // A press on an item: a drag starts when the mouse moves far enough.
    int pressed = -1;
    POINT pressAt{};
    bool pressRight = false;
    bool editOnRelease = false;
    // A press on one of several selected items keeps them selected, so that a drag takes them
    // all; released without a drag, the item is selected alone.
    int selectOnRelease = -1;
    // Type-ahead.
    std::string search;
    DWORD searchTime = 0;
    // Info tips.
    HWND tips = nullptr;
    int tipItem = -1;
    std::string tipText;
    // Notifications in flight: the state outlives a window destroyed in one of them.
    int busy = 0;
    bool dead = false;
};

ListView* Get(HWND hwnd);
void Free(ListView* lv);

// Holds the state alive while a message of the control (or of its edit) is handled: a parent that
// destroys the control in a notification leaves the state to be freed when the outermost message
// returns.
struct Hold
{
    explicit Hold(ListView* lv) : lv(lv)
    {
        if (lv)
            ++lv->busy;
    }
    ~Hold()
    {
        if (lv && --lv->busy == 0 && lv->dead)
            Free(lv);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ListView* lv;
};
DWORD Style(const ListView* lv);
int View(const ListView* lv); // LV_VIEW_
bool OwnerData(const ListView* lv);

// Sends a notification; false when the control did not outlive it.
bool Send(ListView* lv, UINT code, NMHDR* record, LRESULT* answer = nullptr);

// Texts and images, asked of the parent when the item holds a callback.
std::string TextOf(ListView* lv, int index, int sub);
int ImageOf(ListView* lv, int index, int sub);
UINT StateOf(const ListView* lv, int index);

// The timer that starts a label edit once the second click of a double click failed to come.
inline constexpr UINT_PTR kEditTimer = 1;
// Bounds LVM_SETITEMCOUNT and insertions.
inline constexpr int kMaxItems = 1 << 22;

// Items (listviewitems.cpp).
bool Valid(const ListView* lv, int index);
void InvalidateItem(ListView* lv, int index);
void InvalidateAll(ListView* lv);
void SetRawState(ListView* lv, int index, UINT state);
bool ClearAll(ListView* lv, UINT bits, int except);
bool SetState(ListView* lv, int index, UINT state, UINT mask);
bool SelectOnly(ListView* lv, int index);
bool SelectRange(ListView* lv, int index, bool keep);
void CopyText(const std::string& text, LPSTR out, int size);
int Insert(ListView* lv, const LVITEMA* in);
bool DeleteItem(ListView* lv, int index);
bool DeleteAll(ListView* lv);
LRESULT GetItem(ListView* lv, LVITEMA* out);
LRESULT SetItem(ListView* lv, const LVITEMA* in);
int NextItem(ListView* lv, int start, UINT flags);
int FindItem(ListView* lv, int start, const LVFINDINFOA* find);
bool Sort(ListView* lv, PFNLVCOMPARE compare, LPARAM data, bool byIndex);

// Columns (listviewcolumns.cpp).
int StringWidth(ListView* lv, const char* text);
int InsertColumn(ListView* lv, int index, const LVCOLUMNA* in);
bool SetColumnWidth(ListView* lv, int index, int cx);
LRESULT GetColumn(ListView* lv, int index, LVCOLUMNA* out);
LRESULT SetColumn(ListView* lv, int index, const LVCOLUMNA* in);

// Keyboard, mouse and info tips (listviewinput.cpp).
bool SendActivate(ListView* lv, UINT code, const LVHITTESTINFO& hit);
void TypeAhead(ListView* lv, char ch);
void KeyDown(ListView* lv, WPARAM vk);
void Press(ListView* lv, LPARAM lParam, bool right);
void MakeTips(ListView* lv);
LRESULT TipText(ListView* lv, NMTTDISPINFOA* info);
void Move(ListView* lv, LPARAM lParam);
void Release(ListView* lv, bool right, LPARAM lParam);

// Layout (listviewlayout.cpp).
int RowHeight(ListView* lv);
int HeaderHeight(ListView* lv);
SIZE CellSize(ListView* lv);              // icon, small icon and list cells
RECT ViewRect(ListView* lv);              // all items together, in client coordinates
RECT ItemBounds(ListView* lv, int index); // client coordinates
struct Parts
{
    RECT bounds;
    RECT state; // empty without a state image
    RECT icon;
    RECT label;
};
Parts PartsOf(ListView* lv, int index, HDC dc = nullptr);
RECT SubItemRect(ListView* lv, int index, int sub); // report: one column of the row
std::vector<int> ColumnOrder(ListView* lv);
int ColumnX(ListView* lv, int column); // report: left edge in client coordinates
int TotalWidth(ListView* lv);
void HitTest(ListView* lv, LVHITTESTINFO* hit, bool sub);
int PageCount(ListView* lv); // LVM_GETCOUNTPERPAGE
int TopIndex(ListView* lv);
void VisibleRange(ListView* lv, int* first, int* last); // the items that may show, [first, last)
void SetScrollPos(ListView* lv, int top, int hpos, int vpos);
void ScrollBy(ListView* lv, int dx, int dy); // LVM_SCROLL, in pixels
bool EnsureVisible(ListView* lv, int index, bool partialOk);
void SyncScrollBars(ListView* lv);
void LayoutHeader(ListView* lv);
void Scroll(ListView* lv, int bar, WPARAM wParam);
int Neighbour(ListView* lv, int index, UINT direction); // LVNI_ABOVE … or -1

// Drawing (listviewdraw.cpp).
void Paint(ListView* lv, HDC dc, const RECT& clip);

// Label editing (listviewedit.cpp).
HWND BeginEdit(ListView* lv, int index);
bool EndEdit(ListView* lv, bool cancel);

} // namespace win32::controls::list

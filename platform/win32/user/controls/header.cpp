// The "SysHeader32" class: column titles in a display order of their own, dividers the user drags
// to size a column, titles dragged to a new place, and the notifications that let the parent (often
// a list) follow or refuse each step.
#include "controls/header.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/fontmetrics.h"
#include "controls/imagelist.h"
#include "controls/notify.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kGrip = 4;   // half the width of the zone that grabs a divider
constexpr int kMargin = 6; // space left and right of a title

// One column. Its index in HeaderState::items is how messages and notifications name it; where it
// shows on screen is kept apart, in HeaderState::order.
struct HeaderItem
{
    std::string text;
    // Set when the title was given as LPSTR_TEXTCALLBACKA; the text is then kept empty and
    // DrawItem draws no title.
    bool callback = false;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = -1;
    HBITMAP bitmap = nullptr;
};

// What the mouse is doing between button down and button up. Track starts at once on a divider,
// Press on a title, and a Press becomes a Drag when the pointer has moved far enough and the
// parent agrees.
enum class Mode
{
    None,
    Press,
    Track,
    Drag,
};

// One control's data, created at WM_NCCREATE and freed at WM_NCDESTROY. The order is a permutation
// of the item indexes and as long as the items; the drawing and hit-testing loops index one by the
// other without a check, so an insert or a delete has to update both. Font, image list and bitmaps
// are plain handles that nothing here deletes.
struct HeaderState
{
    std::vector<HeaderItem> items;
    std::vector<int> order; // order[position] = item index
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    Mode mode = Mode::None;
    int active = -1; // the item pressed, tracked or dragged
    int startX = 0;  // where the press began
    int startWidth = 0;
    // The last width the parent let through while tracking; without full drag the line is drawn
    // there and the item keeps its old width.
    int trackWidth = 0;
    int dragX = 0;
    // Stays false without HDS_BUTTONS, so a press that may only become a drag doesn't sink the
    // title.
    bool pressedInside = false;
    bool dragRefused = false; // asked once per press
};

// Callers ask again after a notification, because the parent's handler may have destroyed the
// control or changed its items.
HeaderState* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<HeaderState>(hwnd);
}

LONG StyleOf(HWND hwnd)
{
    return LONG(GetWindowLongA(hwnd, GWL_STYLE));
}

// The inverse of the order, by a linear search: with order {2, 0, 1}, item 0 is at position 1.
int PositionOf(const HeaderState& s, int index)
{
    for (size_t i = 0; i < s.order.size(); ++i)
        if (s.order[i] == index)
            return int(i);
    return -1;
}

// The item's rectangle in the client area: its place in display order, the full height.
RECT ItemRect(HWND hwnd, const HeaderState& s, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int x = 0;
    for (int idx : s.order)
    {
        if (idx == index)
            return RECT{x, 0, x + s.items[size_t(idx)].width, client.bottom};
        x += s.items[size_t(idx)].width;
    }
    // An index that isn't in the order, such as -1, gives an empty rectangle.
    return RECT{};
}

HFONT FontOf(const HeaderState& s)
{
    return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int LayoutHeight(HWND hwnd, const HeaderState& s)
{
    return win32::controls::FontMetricsOn(hwnd, FontOf(s)).tmHeight + 8;
}

// Reads info.pt and fills in the flags and the item. Outside the client area the flags can
// combine, above with left for instance, and the item stays -1; inside, exactly one flag is set.
void HitTest(HWND hwnd, const HeaderState& s, HDHITTESTINFO& info)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const POINT pt = info.pt;
    info.flags = 0;
    info.iItem = -1;
    if (pt.y < 0)
        info.flags |= HHT_ABOVE;
    if (pt.y >= client.bottom)
        info.flags |= HHT_BELOW;
    if (pt.x < 0)
        info.flags |= HHT_TOLEFT;
    if (pt.x >= client.right)
        info.flags |= HHT_TORIGHT;
    if (info.flags)
        return;
    // Dividers first: the grab zone reaches a little into both neighbours.
    int x = 0;
    for (size_t pos = 0; pos < s.order.size(); ++pos)
    {
        const int idx = s.order[pos];
        x += s.items[size_t(idx)].width;
        if (s.items[size_t(idx)].width == 0 && pos > 0)
            continue; // a closed item's divider belongs to the open one before it
        // Widths 60, 0 and 40 put a divider at 60 that is grabbed from 56 to 63: x 58 resizes item
        // 0, while x 61 reports the closed item 1 as HHT_ONDIVOPEN.
        if (pt.x < x - kGrip || pt.x >= x + kGrip)
            continue;
        if (pt.x >= x)
        {
            // Right of the divider: the last closed item behind it can be pulled open.
            size_t next = pos + 1;
            int closed = -1;
            while (next < s.order.size() && s.items[size_t(s.order[next])].width == 0)
                closed = s.order[next++];
            if (closed >= 0)
            {
                info.flags = HHT_ONDIVOPEN;
                info.iItem = closed;
                return;
            }
        }
        info.flags = HHT_ONDIVIDER;
        info.iItem = idx;
        return;
    }
    // Titles come second, so the few pixels next to a divider never count as a title. A closed
    // item has no width and can't match here.
    x = 0;
    for (int idx : s.order)
    {
        const int w = s.items[size_t(idx)].width;
        if (pt.x >= x && pt.x < x + w)
        {
            info.flags = HHT_ONHEADER;
            info.iItem = idx;
            return;
        }
        x += w;
    }
    info.flags = HHT_NOWHERE;
}

// Sends a header notification about one item; false when the control is gone afterwards.
LRESULT Notify(HWND hwnd, UINT code, int item, HDITEMA* record, bool& alive, int button = 0)
{
    NMHEADERA nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = record;
    // The parent's handler runs inside this call, so `alive` has to be read after it and before
    // the control's state is touched again.
    const LRESULT answer = win32::controls::SendNotify(hwnd, code, &nm.hdr);
    alive = IsWindow(hwnd) != FALSE;
    return answer;
}

// Fills the caller's buffer with at most cchTextMax - 1 characters and a terminator: "Filename"
// into 5 bytes gives "File". A callback item swaps the pointer for the marker and leaves the
// buffer alone.
bool CopyText(const HeaderItem& item, HDITEMA& out)
{
    if (item.callback)
    {
        out.pszText = LPSTR_TEXTCALLBACKA;
        return true;
    }
    if (!out.pszText || out.pszText == LPSTR_TEXTCALLBACKA || out.cchTextMax <= 0)
        return true;
    const size_t n = std::min(item.text.size(), size_t(out.cchTextMax - 1));
    std::memcpy(out.pszText, item.text.data(), n);
    out.pszText[n] = '\0';
    return true;
}

// Takes over just the fields named in the mask. The index must be valid, and the caller sees to
// the repaint and the notifications.
void Apply(HeaderState& s, int index, const HDITEMA& in)
{
    HeaderItem& item = s.items[size_t(index)];
    if (in.mask & HDI_WIDTH)
        item.width = std::max(0, in.cxy);
    if (in.mask & HDI_TEXT)
    {
        item.callback = in.pszText == LPSTR_TEXTCALLBACKA;
        // The title is copied, so the caller's buffer need not outlive the call.
        item.text = (in.pszText && !item.callback) ? std::string(in.pszText) : std::string();
    }
    if (in.mask & HDI_FORMAT)
        item.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        item.lParam = in.lParam;
    if (in.mask & HDI_IMAGE)
        item.image = in.iImage;
    if (in.mask & HDI_BITMAP)
        item.bitmap = in.hbm;
    if (in.mask & HDI_ORDER)
    {
        const int from = PositionOf(s, index);
        // The wanted position counts in the finished order, after the item has been taken out:
        // moving item 0 to 2 in {0, 1, 2, 3} leaves {1, 2, 3} and then gives {1, 2, 0, 3}.
        const int to = std::clamp(in.iOrder, 0, int(s.order.size()) - 1);
        if (from >= 0 && from != to)
        {
            s.order.erase(s.order.begin() + from);
            s.order.insert(s.order.begin() + to, index);
        }
    }
}

// An index past the end appends. The result is the index actually used, or -1 when there is no
// record or the index is negative.
LRESULT InsertItem(HWND hwnd, HeaderState& s, int index, const HDITEMA* in)
{
    if (!in || index < 0)
        return -1;
    index = std::min(index, int(s.items.size()));
    s.items.insert(s.items.begin() + index, HeaderItem{});
    // The items behind the new one have moved up, so their numbers in the order rise before the
    // new index joins it. Inserting at 1 into {1, 0} makes {2, 0}, then {2, 1, 0} when no position
    // is asked for.
    for (int& idx : s.order)
        if (idx >= index)
            ++idx;
    int pos = (in->mask & HDI_ORDER) ? in->iOrder : index;
    pos = std::clamp(pos, 0, int(s.order.size()));
    s.order.insert(s.order.begin() + pos, index);
    HDITEMA copy = *in;
    // The position is settled above, so Apply has only the other fields to set.
    copy.mask &= ~UINT(HDI_ORDER);
    Apply(s, index, copy);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

BOOL DeleteItem(HWND hwnd, HeaderState& s, int index)
{
    if (index < 0 || index >= int(s.items.size()))
        return FALSE;
    s.items.erase(s.items.begin() + index);
    // The item is looked up under its old number, which is why this comes before the renumbering:
    // deleting item 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
    s.order.erase(s.order.begin() + PositionOf(s, index));
    for (int& idx : s.order)
        if (idx > index)
            --idx;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// A change asked for by a program or the user: the parent may refuse it before it happens.
BOOL SetItem(HWND hwnd, int index, const HDITEMA* in)
{
    HeaderState* s = StateOf(hwnd);
    if (!s || !in || index < 0 || index >= int(s->items.size()))
        return FALSE;
    // The parent sees a copy; what it writes there has no effect, since the change is applied from
    // the caller's record.
    HDITEMA record = *in;
    bool alive = true;
    if (Notify(hwnd, HDN_ITEMCHANGINGA, index, &record, alive) || !alive)
        return FALSE;
    // The handler may have deleted items, so the state and the index are checked a second time.
    s = StateOf(hwnd);
    if (!s || index >= int(s->items.size()))
        return FALSE;
    Apply(*s, index, *in);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Filled again in case the first handler wrote to the copy. The answer to HDN_ITEMCHANGED is
    // ignored, as the change is already made.
    record = *in;
    Notify(hwnd, HDN_ITEMCHANGEDA, index, &record, alive);
    return TRUE;
}

// Fills in just the fields the mask asks for and leaves the others as the caller set them.
BOOL GetItem(const HeaderState& s, int index, HDITEMA* out)
{
    if (!out || index < 0 || index >= int(s.items.size()))
        return FALSE;
    const HeaderItem& item = s.items[size_t(index)];
    if (out->mask & HDI_WIDTH)
        out->cxy = item.width;
    if (out->mask & HDI_TEXT)
        CopyText(item, *out);
    if (out->mask & HDI_FORMAT)
        out->fmt = item.fmt;
    if (out->mask & HDI_LPARAM)
        out->lParam = item.lParam;
    if (out->mask & HDI_IMAGE)
        out->iImage = item.image;
    if (out->mask & HDI_BITMAP)
        out->hbm = item.bitmap;
    if (out->mask & HDI_ORDER)
        out->iOrder = PositionOf(s, index);
    return TRUE;
}

// Draws the image centred in height and moves the left edge of the room past it, with a gap of 2
// pixels, for whatever comes next.
void DrawImage(const HeaderState& s, HDC dc, int image, int x, RECT& room)
{
    if (!s.images || image < 0)
        return;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    ImageList_Draw(s.images, image, dc, x, (room.top + room.bottom - cy) / 2, 0);
    room.left = x + cx + 2;
}

// The item's bitmap (HDF_BITMAP), centred in height: at the left of the title, or with
// HDF_BITMAP_ON_RIGHT just after the text of a left-aligned title and at the right edge of the
// others. The room left for the title shrinks by what the bitmap takes.
void DrawBitmap(HDC dc, const HeaderItem& item, RECT& room)
{
    BITMAP info{};
    if (!item.bitmap || !GetObjectA(item.bitmap, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0)
        return;
    const int bw = info.bmWidth;
    const int bh = info.bmHeight;
    int x = room.left;
    if (item.fmt & HDF_BITMAP_ON_RIGHT)
    {
        x = room.right - bw;
        if ((item.fmt & HDF_JUSTIFYMASK) == HDF_LEFT && !item.callback)
        {
            SIZE text{};
            GetTextExtentPoint32A(dc, item.text.c_str(), int(item.text.size()), &text);
            // With a room from 6 to 194, a bitmap 16 wide would sit at 178; after a left-aligned
            // text 50 wide it moves to 6 + 50 + 6 = 62. A long text leaves it at the right edge.
            x = std::min(x, room.left + int(text.cx) + kMargin);
        }
        x = std::max(x, int(room.left));
    }
    const int y = (room.top + room.bottom - bh) / 2;
    // Cut to the room, so a bitmap wider than its column doesn't spill over the next one.
    const int w = std::min(bw, int(room.right - x));
    if (w > 0)
    {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, item.bitmap);
        BitBlt(dc, x, y, w, bh, source, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before that is deleted, and it can be selected
        // into only one DC at a time.
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (item.fmt & HDF_BITMAP_ON_RIGHT)
        room.right = x - 2;
    else
        room.left = x + bw + 2;
}

// The sort arrow: a small triangle pointing up or down at the right of the title.
void DrawSortArrow(HDC dc, RECT& room, bool up)
{
    const int w = 8, h = 4;
    const int x = room.right - w;
    const int y = (room.top + room.bottom - h) / 2;
    POINT pts[3];
    if (up)
        pts[0] = {x, y + h}, pts[1] = {x + w, y + h}, pts[2] = {x + w / 2, y};
    else
        pts[0] = {x, y}, pts[1] = {x + w, y}, pts[2] = {x + w / 2, y + h};
    // A system colour brush belongs to the system and is not deleted here.
    HBRUSH brush = GetSysColorBrush(COLOR_BTNSHADOW);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    room.right = x - 4;
}

// Draws one title in the rectangle given, which for a dragged title is not its own place. `room`
// starts as the inside of the title, and each part drawn takes its share from it.
void DrawItem(HWND hwnd, HDC dc, const HeaderState& s, int index, RECT rc, bool pressed)
{
    const HeaderItem& item = s.items[size_t(index)];
    // The parent paints an owner-drawn item entirely, background and edge included. It is told the
    // item's index, not its position.
    if (item.fmt & HDF_OWNERDRAW)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_HEADER;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemID = UINT(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = pressed ? ODS_SELECTED : 0;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        dis.itemData = ULONG_PTR(item.lParam);
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    if (pressed)
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    else
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
    RECT room{rc.left + kMargin, rc.top + 2, rc.right - kMargin, rc.bottom - 2};
    if (pressed)
        OffsetRect(&room, 1, 1);
    // The order of these steps sets the layout: the arrow takes the right edge first, then the
    // image and the bitmap use what is left, and the text gets the rest.
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN))
        DrawSortArrow(dc, room, (item.fmt & HDF_SORTUP) != 0);
    if (item.fmt & HDF_IMAGE)
        DrawImage(s, dc, item.image, room.left, room);
    if (item.fmt & HDF_BITMAP)
        DrawBitmap(dc, item, room);
    // A title is drawn for HDF_STRING, for a format of 0, or whenever there is text; a callback
    // item or a column without room shows none.
    if (room.right <= room.left || item.callback ||
        !(item.fmt & HDF_STRING || item.fmt == 0 || !item.text.empty()))
        return;
    // DT_NOPREFIX shows an "&" in a title as it is instead of underlining the next letter.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    switch (item.fmt & HDF_JUSTIFYMASK)
    {
    case HDF_RIGHT:
        format |= DT_RIGHT;
        break;
    case HDF_CENTER:
        format |= DT_CENTER;
        break;
    default:
        break;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, item.text.c_str(), int(item.text.size()), &room, format);
}

void Paint(HWND hwnd, HDC dc)
{
    HeaderState* s = StateOf(hwnd);
    if (!s)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, FontOf(*s));
    int x = 0;
    for (int idx : s->order)
    {
        const int w = s->items[size_t(idx)].width;
        if (w > 0)
        {
            const bool pressed = s->mode == Mode::Press && s->active == idx && s->pressedInside;
            DrawItem(hwnd, dc, *s, idx, RECT{x, 0, x + w, client.bottom}, pressed);
        }
        x += w;
    }
    // The strip behind the last title is drawn like an empty raised one.
    if (x < client.right)
    {
        RECT rest{x, 0, client.right, client.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (s->mode == Mode::Drag && s->active >= 0)
    {
        // The dragged title follows the pointer, sunken, over the others.
        const RECT from = ItemRect(hwnd, *s, s->active);
        RECT moved = from;
        // Shifted by the distance moved since the press, so the pointer stays on the same spot of
        // the title.
        OffsetRect(&moved, s->dragX - s->startX, 0);
        DrawItem(hwnd, dc, *s, s->active, moved, true);
    }
    if (s->mode == Mode::Track && !(StyleOf(hwnd) & HDS_FULLDRAG))
    {
        // Without full drag the width changes at the end; a line shows where the divider would go.
        const RECT rc = ItemRect(hwnd, *s, s->active);
        // Two pixels centred on the new divider: an item starting at 100 with a tracked width of
        // 60 gets its line from 159 to 161.
        RECT line{rc.left + s->trackWidth - 1, 0, rc.left + s->trackWidth + 1, client.bottom};
        InvertRect(dc, &line);
    }
    SelectObject(dc, oldFont);
}

// The display position a dragged title would land at for a client x.
int DropPosition(const HeaderState& s, int x)
{
    // Finds the first title whose middle lies right of x. With three titles 100 wide, x 140 gives
    // position 1 and x 160 gives 2; anything past the last middle gives the last position.
    int left = 0;
    for (size_t pos = 0; pos < s.order.size(); ++pos)
    {
        const int w = s.items[size_t(s.order[pos])].width;
        if (x < left + w / 2)
            return int(pos);
        left += w;
    }
    return std::max(0, int(s.order.size()) - 1);
}

// The mode is reset before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
// at once and that handler must find nothing left to cancel. The active item is lost here, so
// callers that need it copy it first.
void EndMode(HWND hwnd, HeaderState& s)
{
    s.mode = Mode::None;
    s.active = -1;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void OnButtonDown(HWND hwnd, HeaderState& s, POINT pt)
{
    HDHITTESTINFO hit{};
    hit.pt = pt;
    HitTest(hwnd, s, hit);
    const LONG style = StyleOf(hwnd);
    bool alive = true;
    if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
    {
        HDITEMA record{};
        record.mask = HDI_WIDTH;
        record.cxy = s.items[size_t(hit.iItem)].width;
        // A nonzero answer forbids resizing this column.
        if (Notify(hwnd, HDN_BEGINTRACKA, hit.iItem, &record, alive) || !alive)
            return;
        HeaderState* now = StateOf(hwnd);
        if (!now || hit.iItem >= int(now->items.size()))
            return;
        now->mode = Mode::Track;
        now->active = hit.iItem;
        now->startX = pt.x;
        // Read after the notification, in case the parent changed the width while handling it.
        now->startWidth = now->trackWidth = now->items[size_t(hit.iItem)].width;
        // The capture keeps the moves and the release coming here when the pointer leaves the
        // narrow strip.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // Without either style a press on a title starts nothing, and no click is reported on release.
    if ((hit.flags & HHT_ONHEADER) && (style & (HDS_BUTTONS | HDS_DRAGDROP)))
    {
        s.mode = Mode::Press;
        s.active = hit.iItem;
        s.startX = s.dragX = pt.x;
        s.dragRefused = false;
        s.pressedInside = (style & HDS_BUTTONS) != 0;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void OnMouseMove(HWND hwnd, HeaderState& s, POINT pt)
{
    bool alive = true;
    if (s.mode == Mode::Track)
    {
        const int index = s.active;
        // Measured from the press rather than from the last move, so nothing drifts: a width of 80
        // grabbed at 200 is 50 at x 170, and at x 100 it is held at 0 instead of -20.
        const int width = std::max(0, s.startWidth + pt.x - s.startX);
        HDITEMA record{};
        record.mask = HDI_WIDTH;
        record.cxy = width;
        const LRESULT stop = Notify(hwnd, HDN_TRACKA, index, &record, alive);
        HeaderState* now = StateOf(hwnd);
        // The handler may have destroyed the control or ended the tracking itself.
        if (!alive || !now || now->mode != Mode::Track)
            return;
        // A nonzero answer ends the tracking. Without full drag the column keeps its old width;
        // with it, the last width applied stays.
        if (stop)
        {
            EndMode(hwnd, *now);
            return;
        }
        now->trackWidth = width;
        // Under full drag each move is a real change, so SetItem asks the parent again through
        // HDN_ITEMCHANGING.
        if (StyleOf(hwnd) & HDS_FULLDRAG)
            SetItem(hwnd, index, &record);
        else
            InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    if (s.mode == Mode::Press)
    {
        const RECT rc = ItemRect(hwnd, s, s.active);
        const bool inside = PtInRect(&rc, pt) != FALSE;
        // Only sideways movement beyond the system's drag distance starts a drag, so a slightly
        // shaky click remains a click.
        if ((StyleOf(hwnd) & HDS_DRAGDROP) && !s.dragRefused &&
            std::abs(pt.x - s.startX) > GetSystemMetrics(SM_CXDRAG))
        {
            const int index = s.active;
            if (Notify(hwnd, HDN_BEGINDRAG, index, nullptr, alive) || !alive)
            {
                // Remembers the refusal so the parent isn't asked again on every move. The press
                // goes on and can still end as a click.
                if (HeaderState* now = alive ? StateOf(hwnd) : nullptr)
                    if (now->mode == Mode::Press)
                        now->dragRefused = true;
                return;
            }
            HeaderState* now = StateOf(hwnd);
            if (!now || now->mode != Mode::Press)
                return;
            now->mode = Mode::Drag;
            now->dragX = pt.x;
            InvalidateRect(hwnd, nullptr, TRUE);
            return;
        }
        // The title rises when the pointer leaves it and sinks again when it returns, showing
        // whether a release would count as a click.
        if (inside != s.pressedInside && (StyleOf(hwnd) & HDS_BUTTONS))
        {
            s.pressedInside = inside;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return;
    }
    if (s.mode == Mode::Drag)
    {
        s.dragX = pt.x;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Each branch ends the mode before it notifies, so the parent's handler runs with the capture
// released. What is needed from the state is read before that.
void OnButtonUp(HWND hwnd, HeaderState& s, POINT pt)
{
    bool alive = true;
    const int index = s.active;
    if (s.mode == Mode::Track)
    {
        HDITEMA record{};
        record.mask = HDI_WIDTH;
        record.cxy = std::max(0, s.startWidth + pt.x - s.startX);
        EndMode(hwnd, s);
        // The answer is not looked at; the parent can still refuse the new width when SetItem
        // sends HDN_ITEMCHANGING.
        Notify(hwnd, HDN_ENDTRACKA, index, &record, alive);
        if (alive)
            SetItem(hwnd, index, &record);
        return;
    }
    if (s.mode == Mode::Press)
    {
        const RECT rc = ItemRect(hwnd, s, index);
        // Only a release over the title that was pressed counts as a click.
        const bool click = (StyleOf(hwnd) & HDS_BUTTONS) && PtInRect(&rc, pt);
        EndMode(hwnd, s);
        if (click)
            Notify(hwnd, HDN_ITEMCLICKA, index, nullptr, alive);
        return;
    }
    if (s.mode == Mode::Drag)
    {
        const int target = DropPosition(s, pt.x);
        EndMode(hwnd, s);
        HDITEMA record{};
        record.mask = HDI_ORDER;
        record.iOrder = target;
        // A nonzero answer leaves the titles in their old order.
        if (Notify(hwnd, HDN_ENDDRAG, index, &record, alive) || !alive)
            return;
        if (HeaderState* now = StateOf(hwnd); now && index < int(now->items.size()))
        {
            // Applied directly rather than through SetItem, so a drop sends no HDN_ITEMCHANGING or
            // HDN_ITEMCHANGED.
            Apply(*now, index, record);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HeaderState* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new HeaderState);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    // A message that arrives before WM_NCCREATE finds no state and gets the default handling.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Only meaningful for mouse messages. The macros keep the sign, which matters while the mouse
    // is captured and the pointer is left of or above the control.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg)
    {
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
        OnButtonDown(hwnd, *s, pt);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, *s, pt);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, *s, pt);
        return 0;
    // With CS_DBLCLKS the second press arrives as this message instead of WM_LBUTTONDOWN, so it
    // starts neither a press nor a track, and the release after it does nothing.
    case WM_LBUTTONDBLCLK:
    {
        HDHITTESTINFO hit{};
        hit.pt = pt;
        HitTest(hwnd, *s, hit);
        bool alive = true;
        if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
            Notify(hwnd, HDN_DIVIDERDBLCLICKA, hit.iItem, nullptr, alive);
        else if ((hit.flags & HHT_ONHEADER) && (StyleOf(hwnd) & HDS_BUTTONS))
            Notify(hwnd, HDN_ITEMDBLCLICKA, hit.iItem, nullptr, alive);
        return 0;
    }
    case WM_RBUTTONUP:
        win32::controls::SendNotifyCode(hwnd, NM_RCLICK);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture: the action is dropped without a notification. When
        // EndMode released it, the mode is already None.
        if (s->mode != Mode::None && reinterpret_cast<HWND>(lParam) != hwnd)
        {
            s->mode = Mode::None;
            s->active = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        // Escape gives up a press, track or drag without telling the parent; widths already
        // applied under full drag stay.
        if (wParam == VK_ESCAPE && s->mode != Mode::None)
        {
            EndMode(hwnd, *s);
            return 0;
        }
        break;
    case HDM_GETITEMCOUNT:
        return LRESULT(s->items.size());
    case HDM_INSERTITEMA:
        return InsertItem(hwnd, *s, int(wParam), reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        return DeleteItem(hwnd, *s, int(wParam));
    case HDM_GETITEMA:
        return GetItem(*s, int(wParam), reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA:
        return SetItem(hwnd, int(wParam), reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_LAYOUT:
    {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos)
            return FALSE;
        // A hidden header takes no height. Otherwise, with a height of 21, a rectangle from 0 to
        // 200 yields a strip 21 high and then starts at 21. The window isn't moved here; the
        // caller does that with the WINDOWPOS.
        const int height = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : LayoutHeight(hwnd, *s);
        RECT& rc = *layout->prc;
        WINDOWPOS& wp = *layout->pwpos;
        wp = WINDOWPOS{};
        wp.hwnd = hwnd;
        wp.x = rc.left;
        wp.y = rc.top;
        wp.cx = rc.right - rc.left;
        wp.cy = height;
        wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        rc.top += height;
        return TRUE;
    }
    case HDM_HITTEST:
    {
        auto* hit = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!hit)
            return -1;
        HitTest(hwnd, *s, *hit);
        return hit->iItem;
    }
    case HDM_GETITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || int(wParam) < 0 || int(wParam) >= int(s->items.size()))
            return FALSE;
        *rc = ItemRect(hwnd, *s, int(wParam));
        return TRUE;
    }
    case HDM_SETIMAGELIST:
    {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX:
        return int(wParam) >= 0 && int(wParam) < int(s->order.size()) ? s->order[wParam] : -1;
    case HDM_GETORDERARRAY:
    {
        auto* out = reinterpret_cast<int*>(lParam);
        // The count must match exactly, since it tells how many ints the caller's array holds.
        if (!out || wParam != s->order.size())
            return FALSE;
        std::copy(s->order.begin(), s->order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY:
    {
        const auto* in = reinterpret_cast<const int*>(lParam);
        if (!in || wParam != s->order.size())
            return FALSE;
        std::vector<int> order(in, in + wParam);
        std::vector<int> sorted = order;
        // Sorted, a permutation reads 0, 1, 2 and so on; {1, 1, 0} becomes {0, 1, 1} and fails at
        // the third place. The old order stays until the check has passed, as DeleteItem counts on
        // finding each item in it.
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != int(i))
                return FALSE; // not a permutation of the items
        s->order = std::move(order);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

namespace win32::controls
{

// CS_DBLCLKS is what makes the double-click messages arrive, and CS_GLOBALCLASS lets every module
// in the process create the control.
bool RegisterHeaderClass()
{
    return RegisterControlClass(WC_HEADERA, HeaderProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

} // namespace win32::controls

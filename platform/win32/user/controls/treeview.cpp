/*
 * Implements a tree-view window class that answers the TVM_ messages with a tree of heap-allocated
 * Item nodes hanging from a hidden root. TreeViewProc keeps the state alive with Hold, lets
 * Message dispatch to the helpers, and then brings the scroll bars up to date. Handles given to
 * the parent window are Item pointers, and Valid looks them up in the live set before they are
 * used. Many helpers call the parent through Send, and the parent may delete items or destroy the
 * control inside that call, so they check the live set and the window again afterwards. Changes to
 * the tree only mark the flat row list dirty, and Rows rebuilds it when it is next needed.
 */
#include "controls/treeview.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/edit.h"
#include "controls/labeledit.h"
#include "controls/mergesort.h"
#include "controls/notify.h"
#include "controls/scrollcode.h"
#include "controls/treeviewimpl.h"
#include "windows.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win32::controls::tree
{

namespace
{

// Identifies the timer that separates a click on an already selected label, which starts an edit,
// from the first half of a double click.
constexpr UINT_PTR kEditTimer = 1;
// Size in characters, terminator included, of the text buffers offered to the parent, so at most
// 259 characters of a callback text are kept.
constexpr int kDispText = 260;

// Frees everything below the item, depth first and without notifications. The item itself stays
// with the caller, which matters for the root: it is a member of TreeView and must not be deleted.
// The live set is not updated here.
void FreeItems(Item* item)
{
    for (Item* kid : item->kids)
    {
        FreeItems(kid);
        delete kid;
    }
    item->kids.clear();
}

// Releases only what the control made itself: the items, the bold font and the check box images.
// The font and the image lists that the parent has set are left alone.
void Free(TreeView* tv)
{
    FreeItems(&tv->root);
    if (tv->boldFont)
        DeleteObject(tv->boldFont);
    if (tv->checkImages)
        ImageList_Destroy(tv->checkImages);
    delete tv;
}

// Holds the state alive while a message of the control is handled: a parent that destroys the
// control in a notification leaves the state to be freed when the outermost message returns.
struct Hold
{
    // Accepts null, because messages can arrive while the window has no state.
    explicit Hold(TreeView* tv) : tv(tv)
    {
        if (tv)
            ++tv->busy;
    }
    // Nested messages count up and down: a message sent from within a notification raises busy to
    // 2 and lowers it to 1, so even a dead state survives until the outer message brings it to 0.
    ~Hold()
    {
        if (tv && --tv->busy == 0 && tv->dead)
            Free(tv);
    }
    TreeView* tv;
};

// Sends a notification; false when the control did not outlive it. The state itself lives on
// until the outermost message of the control returns (busy), so callers may still read it.
bool Send(TreeView* tv, UINT code, NMHDR* record, LRESULT* answer = nullptr)
{
    HWND hwnd = tv->hwnd;
    const LRESULT r = SendNotify(hwnd, code, record);
    if (tv->dead || !IsWindow(hwnd))
        return false;
    // The answer is written only when the control survived, so callers start it at 0 and test the
    // return value first.
    if (answer)
        *answer = r;
    return true;
}

// Turns a handle from the parent into an item. The pointer is looked up before anything reads
// through it, so null, TVI_ROOT and the handle of a deleted item all give null.
Item* Valid(TreeView* tv, HTREEITEM h)
{
    auto* item = reinterpret_cast<Item*>(h);
    return item && tv->live.count(item) ? item : nullptr;
}

HTREEITEM Handle(Item* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// Describes an item for a notification, without its text. A null item leaves the record zeroed
// with an empty mask, which is how the parent sees a missing old or new selection.
void Fill(TVITEMA& out, Item* item)
{
    out = TVITEMA{};
    if (!item)
        return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = Handle(item);
    out.state = item->state;
    out.stateMask = 0xFFFF;
    out.iImage = item->image;
    out.iSelectedImage = item->selImage;
    out.lParam = item->lParam;
}

// Records that rows or widths may have changed without computing either. A thousand insertions in
// a row therefore cost one rebuild in Rows, not a thousand.
void Dirty(TreeView* tv)
{
    tv->rowsDirty = true;
    tv->widthCache = -1;
    InvalidateRect(tv->hwnd, nullptr, TRUE);
}

// Null and TVI_ROOT both mean the top level. A stale handle gives null, which callers must treat
// as a failure and not as the root.
Item* ParentOrRoot(TreeView* tv, HTREEITEM h)
{
    if (!h || h == TVI_ROOT)
        return &tv->root;
    return Valid(tv, h);
}

// Highest first row that still fills the window: 10 rows with 4 per page give 6. When everything
// fits, the result is 0.
int MaxTop(TreeView* tv)
{
    return std::max(0, int(Rows(tv).size()) - PageRows(tv));
}

// Clamps before comparing, so calling it with the current top is a cheap way to pull the position
// back into range after rows vanished or the window grew.
void SetTop(TreeView* tv, int top)
{
    top = std::clamp(top, 0, MaxTop(tv));
    if (top != tv->top)
    {
        tv->top = top;
        InvalidateRect(tv->hwnd, nullptr, TRUE);
    }
}

// Works in pixels: content 300 wide in a client area of 200 allows positions 0 to 100.
void SetHorz(TreeView* tv, int pos)
{
    RECT rc{};
    GetClientRect(tv->hwnd, &rc);
    pos = std::clamp(pos, 0, std::max(0, ContentWidth(tv) - int(rc.right)));
    if (pos != tv->hpos)
    {
        tv->hpos = pos;
        InvalidateRect(tv->hwnd, nullptr, TRUE);
    }
}

// Scrolls by the least amount that shows the row. With top 5 and a page of 10, row 20 gives top
// 11, making it the last full row. An item under a collapsed ancestor has no row and is ignored.
// The page counts as at least 1, since a page of 0 would scroll the item just past the top edge.
void ScrollTo(TreeView* tv, Item* item)
{
    const int row = RowOf(tv, item);
    if (row < 0)
        return;
    if (row < tv->top)
        SetTop(tv, row);
    else if (row >= tv->top + std::max(1, PageRows(tv)))
        SetTop(tv, row - std::max(1, PageRows(tv)) + 1);
}

// Declared ahead because the calls form a circle: Expand can move the selection through Select,
// Select calls EnsureVisible, and that expands ancestors.
bool Expand(TreeView* tv, Item* item, UINT code, bool byUser);

// Expands every collapsed ancestor, then scrolls the item into view. False when the control died.
bool EnsureVisible(TreeView* tv, Item* item)
{
    // Ancestors are collected from the inside out and expanded from the outside in. Deletion
    // removes children before their parent, so as long as the item is live, the remaining pointers
    // in the chain are valid too.
    std::vector<Item*> chain;
    for (Item* p = item->parent; p && p != &tv->root; p = p->parent)
        chain.push_back(p);
    HWND hwnd = tv->hwnd;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!((*it)->state & TVIS_EXPANDED))
        {
            // The result is ignored on purpose: if the parent refuses, the item simply has no row
            // and ScrollTo does nothing.
            Expand(tv, *it, TVE_EXPAND, false);
            if (!IsWindow(hwnd))
                return false;
            // True only says that the control is alive. The item may be gone, so callers that go
            // on using it have to look it up again.
            if (!tv->live.count(item))
                return true;
        }
    ScrollTo(tv, item);
    return true;
}

// Moves the selection. TVN_SELCHANGING may refuse. False when refused or the control died.
bool Select(TreeView* tv, Item* item, UINT action)
{
    // Selecting the current item again sends no notifications and only scrolls it into view.
    if (item == tv->caret)
    {
        if (item)
            ScrollTo(tv, item);
        return true;
    }
    HWND hwnd = tv->hwnd;
    NMTREEVIEWA nm{};
    nm.action = action;
    Fill(nm.itemOld, tv->caret);
    Fill(nm.itemNew, item);
    // The parent is shown the new item as it will be, already selected, although the item itself
    // has not changed yet.
    if (item)
        nm.itemNew.state |= TVIS_SELECTED;
    LRESULT refuse = 0;
    if (!Send(tv, TVN_SELCHANGING, &nm.hdr, &refuse) || refuse)
        return false;
    // The parent may have deleted the item while handling TVN_SELCHANGING.
    if (item && !tv->live.count(item))
        return false;
    // The old caret needs the lookup as well, because DeleteOne frees items without clearing
    // tv->caret; DeleteItem does that afterwards.
    if (tv->caret && tv->live.count(tv->caret))
        tv->caret->state &= ~UINT(TVIS_SELECTED);
    // Stored before EnsureVisible runs, so that notifications sent while ancestors expand already
    // meet the new selection.
    tv->caret = item;
    if (item)
    {
        item->state |= TVIS_SELECTED;
        if (!EnsureVisible(tv, item))
            return false;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Filled again from tv->caret, since parent code run by EnsureVisible may have moved or
    // cleared the selection.
    Fill(nm.itemNew, tv->caret);
    return Send(tv, TVN_SELCHANGED, &nm.hdr);
}

// Strict test: an item is not its own descendant, and a null item gives false. Walking up the
// parents also reaches the root, so each item in the tree counts as a descendant of it.
bool IsDescendant(const Item* item, const Item* ancestor)
{
    for (const Item* p = item ? item->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

bool DeleteItem(TreeView* tv, Item* item);

// Expands, collapses or toggles an item. True means that the item was already expanded or that the
// change went through; false covers a refusal, nothing to do, and a destroyed control, so callers
// that care about the last case test the window themselves.
bool Expand(TreeView* tv, Item* item, UINT code, bool byUser)
{
    HWND hwnd = tv->hwnd;
    // The low two bits hold the action and the rest are flags. TVE_COLLAPSE with TVE_COLLAPSERESET
    // is 0x8001, and masking with 3 leaves 1, a collapse.
    UINT action = code & TVE_TOGGLE;
    const bool expanded = item->state & TVIS_EXPANDED;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == 0)
        return false;
    if (action == TVE_EXPAND && expanded)
        return true;
    // An item without children cannot be expanded. HasChildren may ask the parent, which is why
    // the window and the item are checked again right after.
    if (action == TVE_EXPAND && !HasChildren(tv, item))
        return false;
    if (!IsWindow(hwnd) || !tv->live.count(item))
        return false;
    // Collapsing an already collapsed item goes on only when a reset is asked for, because its
    // children still have to be deleted then.
    if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET))
        return false;
    // Messages notify only until the item has been expanded once; the user's actions always do.
    const bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
    NMTREEVIEWA nm{};
    nm.action = action;
    Fill(nm.itemNew, item);
    if (notify)
    {
        LRESULT refuse = 0;
        if (!Send(tv, TVN_ITEMEXPANDING, &nm.hdr, &refuse))
            return false;
        // A non-zero answer to TVN_ITEMEXPANDING vetoes the change before any state has been
        // touched.
        if (refuse || !tv->live.count(item))
            return false;
    }
    if (action == TVE_EXPAND)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
    {
        item->state &= ~UINT(TVIS_EXPANDED);
        // A selection inside the collapsing branch would lose its row, so it moves up to the item.
        // The parent may refuse that move and the collapse still continues; only a destroyed
        // window stops it.
        if (tv->caret && IsDescendant(tv->caret, item))
        {
            if (!Select(tv, item, TVC_UNKNOWN) && !IsWindow(hwnd))
                return false;
        }
        // A reset forgets that the item was ever expanded and deletes its children, so the next
        // expansion by message notifies again and the parent can refill the branch.
        if (code & TVE_COLLAPSERESET)
        {
            item->state &= ~UINT(TVIS_EXPANDEDONCE);
            // A copy is walked because DeleteItem removes each child from item->kids. The lookup
            // in the loop skips children that a notification has already deleted.
            std::vector<Item*> kids = item->kids;
            for (Item* kid : kids)
                if (tv->live.count(kid) && !DeleteItem(tv, kid))
                    return false;
        }
    }
    // Marked before TVN_ITEMEXPANDED, so that a parent asking for visible items in its handler
    // gets the new rows.
    Dirty(tv);
    if (notify)
    {
        Fill(nm.itemNew, item);
        if (!Send(tv, TVN_ITEMEXPANDED, &nm.hdr))
            return false;
    }
    if (byUser && action == TVE_EXPAND && tv->live.count(item) && !item->kids.empty())
    {
        // Show as many of the new children as fit, keeping the item itself in view.
        ScrollTo(tv, item->kids.back());
        // The order matters. With the item in row 3, ten children and a page of 5, the last child
        // in row 13 first moves top to 9, and this call then pulls it back to 3.
        ScrollTo(tv, item);
    }
    return true;
}

// Finds a deletion already under way anywhere in the subtree, so that DeleteItem does not start a
// second one from within a notification.
bool AnyDeleting(const Item* item)
{
    if (item->deleting)
        return true;
    for (const Item* kid : item->kids)
        if (AnyDeleting(kid))
            return true;
    return false;
}

// The whole subtree is marked before the first notification goes out. From then on Insert refuses
// these items as parents, and nested DeleteItem calls on them return at once.
void MarkDeleting(Item* item)
{
    item->deleting = true;
    for (Item* kid : item->kids)
        MarkDeleting(kid);
}

// Deletes the children first, then the item, each after its TVN_DELETEITEM. False when the control died.
bool DeleteOne(TreeView* tv, Item* item)
{
    // Each recursive call erases its item from the real list, so the loop needs a copy.
    std::vector<Item*> kids = item->kids;
    for (Item* kid : kids)
        if (tv->live.count(kid) && !DeleteOne(tv, kid))
            return false;
    NMTREEVIEWA nm{};
    nm.action = TVC_UNKNOWN;
    // Only the handle and the parent's value are filled in. The item is still linked and live
    // during TVN_DELETEITEM, so the parent can query it one last time.
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = Handle(item);
    nm.itemOld.lParam = item->lParam;
    if (!Send(tv, TVN_DELETEITEM, &nm.hdr))
        return false;
    Item* parent = item->parent;
    auto& sib = parent->kids;
    sib.erase(std::remove(sib.begin(), sib.end(), item), sib.end());
    tv->live.erase(item);
    // Drop target, pressed item and edited item are cleared here because they are plain pointers
    // to the item about to be freed. The selection is left to DeleteItem, which picks a successor.
    if (tv->drop == item)
        tv->drop = nullptr;
    if (tv->pressed == item)
        tv->pressed = nullptr;
    if (tv->editing == item)
        tv->editing = nullptr;
    FreeItems(item);
    delete item;
    return true;
}

// Entry point for each deletion, with DeleteOne doing the recursion. It returns true without
// acting when the item, something below it or an ancestor is already being deleted; false means
// that the control died.
bool DeleteItem(TreeView* tv, Item* item)
{
    if (AnyDeleting(item))
        return true;
    for (const Item* p = item->parent; p; p = p->parent)
        if (p->deleting)
            return true;
    HWND hwnd = tv->hwnd;
    // Where the selection goes when it is deleted with the item.
    Item* caret = tv->caret;
    const bool caretGoes = caret && (caret == item || IsDescendant(caret, item));
    // Candidates in order are the next sibling, the previous sibling and the parent. Among A, B
    // and C, deleting B selects C and deleting C selects B. A lone child gives its parent, and a
    // lone top-level item gives nothing.
    Item* next = nullptr;
    if (caretGoes && item != &tv->root)
    {
        auto& sib = item->parent->kids;
        auto it = std::find(sib.begin(), sib.end(), item);
        if (it != sib.end() && it + 1 != sib.end())
            next = *(it + 1);
        else if (it != sib.begin() && it != sib.end())
            next = *(it - 1);
        else if (item->parent != &tv->root)
            next = item->parent;
    }
    MarkDeleting(item);
    if (item == &tv->root)
    {
        // The root itself stays, so its mark is lifted at once; left set, it would make Insert
        // refuse new top-level items and DeleteItem ignore later requests.
        tv->root.deleting = false;
        std::vector<Item*> kids = tv->root.kids;
        for (Item* kid : kids)
            if (tv->live.count(kid) && !DeleteOne(tv, kid))
                return false;
    }
    else if (!DeleteOne(tv, item))
        return false;
    Dirty(tv);
    if (caretGoes)
    {
        // Cleared before Select, so that no freed item is read and the parent sees an empty old
        // selection. If the parent refuses the successor, nothing stays selected.
        tv->caret = nullptr;
        if (next && tv->live.count(next))
        {
            Select(tv, next, TVC_UNKNOWN);
            if (!IsWindow(hwnd))
                return false;
        }
    }
    // Fewer rows may remain than before, so the scroll position is clamped again.
    SetTop(tv, tv->top);
    return true;
}

// Creates an item and links it under its parent without any insert notification. Null is returned
// for a missing record, a stale parent handle or a parent that is being deleted.
Item* Insert(TreeView* tv, const TVINSERTSTRUCTA* is)
{
    if (!is)
        return nullptr;
    Item* parent = ParentOrRoot(tv, is->hParent);
    if (!parent || parent->deleting)
        return nullptr;
    const TVITEMEXA& in = is->itemex;
    auto* item = new Item;
    item->parent = parent;
    if (in.mask & TVIF_TEXT)
    {
        // The marker value is not a string: it means that TextOf asks the parent for the text when
        // it is needed.
        if (in.pszText == LPSTR_TEXTCALLBACKA)
            item->textCallback = true;
        else if (in.pszText)
            item->text = in.pszText;
    }
    if (in.mask & TVIF_IMAGE)
        item->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        item->selImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM)
        item->lParam = in.lParam;
    // Selected and drop-highlighted are stripped because tv->caret and tv->drop decide them; a bit
    // set here would have no matching pointer.
    if (in.mask & TVIF_STATE)
        item->state = in.state & in.stateMask & ~UINT(TVIS_SELECTED | TVIS_DROPHILITED);
    if (in.mask & TVIF_CHILDREN)
        item->children = in.cChildren;
    if (in.mask & TVIF_INTEGRAL)
        item->integral = std::max(1, in.iIntegral);
    // State image 1 is the empty box. A caller that supplies its own state image, for example 2
    // for checked, keeps it.
    if ((Style(tv) & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK))
        item->state |= INDEXTOSTATEIMAGEMASK(1); // unchecked
    auto& kids = parent->kids;
    // The end is also the fallback when hInsertAfter names something that is not a child of this
    // parent.
    auto at = kids.end();
    if (is->hInsertAfter == TVI_FIRST)
        at = kids.begin();
    else if (is->hInsertAfter == TVI_SORT)
    {
        // Assumes that the siblings are already in order. The item goes before the first one whose
        // text is greater, ignoring case, so adding "B" to a, b, c places it after b.
        const std::string text = TextOf(tv, item);
        at = std::find_if(kids.begin(), kids.end(),
                          [&](Item* k) { return strcasecmp(TextOf(tv, k).c_str(), text.c_str()) > 0; });
    }
    else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST)
    {
        auto it = std::find(kids.begin(), kids.end(), reinterpret_cast<Item*>(is->hInsertAfter));
        if (it != kids.end())
            at = it + 1;
    }
    kids.insert(at, item);
    // From here on Valid accepts the item's handle. The parent's kids list owns the item, while
    // the live set only serves lookups.
    tv->live.insert(item);
    Dirty(tv);
    return item;
}

// Copies out only the fields named in the mask. A missing text buffer skips the text without
// failing the call.
LRESULT GetItem(TreeView* tv, TVITEMA* out)
{
    if (!out)
        return FALSE;
    Item* item = Valid(tv, out->hItem);
    if (!item)
        return FALSE;
    if (out->mask & TVIF_TEXT)
    {
        if (out->pszText && out->cchTextMax > 0)
        {
            const std::string text = TextOf(tv, item);
            // Fetching a callback text runs parent code, which may have deleted the item.
            if (!tv->live.count(item))
                return FALSE;
            // Leaves room for the terminator: with cchTextMax 5, "Folder" is returned as "Fold".
            const size_t n = std::min(text.size(), size_t(out->cchTextMax - 1));
            std::memcpy(out->pszText, text.data(), n);
            out->pszText[n] = 0;
        }
    }
    if (out->mask & TVIF_IMAGE)
        out->iImage = item->image;
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = item->selImage;
    if (out->mask & TVIF_PARAM)
        out->lParam = item->lParam;
    if (out->mask & TVIF_STATE)
        out->state = item->state & out->stateMask;
    // The callback marker is handed back as it is, without asking the parent. Anything else
    // becomes 1 or 0, and existing children count even if the stored value is 0.
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = item->children == I_CHILDRENCALLBACK
                             ? I_CHILDRENCALLBACK
                             : (item->children || !item->kids.empty() ? 1 : 0);
    return TRUE;
}

LRESULT SetItem(TreeView* tv, const TVITEMA* in)
{
    if (!in)
        return FALSE;
    Item* item = Valid(tv, in->hItem);
    if (!item)
        return FALSE;
    if (in->mask & TVIF_TEXT)
    {
        // New text ends callback mode and the marker starts it. A null pointer clears the text.
        item->textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
        item->text = item->textCallback || !in->pszText ? std::string() : std::string(in->pszText);
    }
    if (in->mask & TVIF_IMAGE)
        item->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE)
        item->selImage = in->iSelectedImage;
    if (in->mask & TVIF_PARAM)
        item->lParam = in->lParam;
    if (in->mask & TVIF_CHILDREN)
        item->children = in->cChildren;
    if (in->mask & TVIF_STATE)
    {
        // The selection and the drop target move only through TVM_SELECTITEM.
        const UINT mask = in->stateMask & ~UINT(TVIS_SELECTED | TVIS_DROPHILITED);
        // Bits outside the mask are kept: state 0x1020 with mask 0xF000 and value 0x2000 becomes
        // 0x2020. The expanded bit can change this way without notifications, which is one reason
        // the rows are marked dirty below.
        item->state = (item->state & ~mask) | (in->state & mask);
    }
    Dirty(tv);
    return TRUE;
}

// Answers the TVGN_ queries. A null item stands for the whole tree, so TVGN_CHILD then gives the
// first top-level item.
Item* NextItem(TreeView* tv, UINT code, Item* item)
{
    const auto& rows = Rows(tv);
    // Top-level items have the root as their parent, so the same lookup serves them. Stepping off
    // either end gives null.
    auto sibling = [&](int step) -> Item*
    {
        if (!item)
            return nullptr;
        auto& sib = item->parent->kids;
        auto it = std::find(sib.begin(), sib.end(), item);
        const auto i = it - sib.begin() + step;
        return i >= 0 && i < std::ptrdiff_t(sib.size()) ? sib[size_t(i)] : nullptr;
    };
    switch (code)
    {
    case TVGN_ROOT:
        return tv->root.kids.empty() ? nullptr : tv->root.kids.front();
    case TVGN_NEXT:
        return sibling(1);
    case TVGN_PREVIOUS:
        return sibling(-1);
    // The hidden root is not shown to the parent: a top-level item reports no parent.
    case TVGN_PARENT:
        return item && item->parent != &tv->root ? item->parent : nullptr;
    case TVGN_CHILD:
    {
        const Item* p = item ? item : &tv->root;
        return p->kids.empty() ? nullptr : p->kids.front();
    }
    case TVGN_FIRSTVISIBLE:
        return tv->top < int(rows.size()) ? rows[size_t(tv->top)] : nullptr;
    // Visible here means having a row, that is, no collapsed ancestor; the item may well be
    // scrolled out of the window. An item without a row gives null in both directions.
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
    {
        const int row = item ? RowOf(tv, item) : -1;
        const int next = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return row >= 0 && next >= 0 && next < int(rows.size()) ? rows[size_t(next)] : nullptr;
    }
    case TVGN_DROPHILITE:
        return tv->drop;
    case TVGN_CARET:
        return tv->caret;
    case TVGN_LASTVISIBLE:
        return rows.empty() ? nullptr : rows.back();
    default:
        return nullptr;
    }
}

// Fills in flags and hItem for the client point in hit->pt. Points outside the client area get
// only direction flags, which can combine, such as above and to the left.
void HitTest(TreeView* tv, TVHITTESTINFO* hit)
{
    RECT rc{};
    GetClientRect(tv->hwnd, &rc);
    hit->flags = 0;
    hit->hItem = nullptr;
    const POINT pt = hit->pt;
    if (pt.x < 0)
        hit->flags |= TVHT_TOLEFT;
    else if (pt.x >= rc.right)
        hit->flags |= TVHT_TORIGHT;
    if (pt.y < 0)
        hit->flags |= TVHT_ABOVE;
    else if (pt.y >= rc.bottom)
        hit->flags |= TVHT_BELOW;
    if (hit->flags)
        return;
    // Rows have one common height, so a division finds the row: top 5, y 50 and height 16 give 5 +
    // 3 = 8.
    const int row = tv->top + pt.y / RowHeight(tv);
    const auto& rows = Rows(tv);
    if (row >= int(rows.size()))
    {
        hit->flags = TVHT_NOWHERE;
        return;
    }
    Item* item = rows[size_t(row)];
    const Layout l = LayoutOf(tv, item, row);
    hit->hItem = Handle(item);
    const DWORD style = Style(tv);
    // Top-level items have a button only with TVS_LINESATROOT. HasChildren may ask the parent when
    // the count is left to a callback.
    const bool button =
        (style & TVS_HASBUTTONS) && (item->level > 0 || (style & TVS_LINESATROOT)) && HasChildren(tv, item);
    // The zones are tested from left to right, and a state image or icon with zero width is
    // skipped. The button's zone is about one indent wide around buttonX: an indent of 19 covers
    // buttonX - 9 up to buttonX + 8.
    if (pt.x < l.state.left && pt.x < l.icon.left)
        hit->flags = button && pt.x >= l.buttonX - tv->indent / 2 && pt.x < l.buttonX + tv->indent / 2
                         ? TVHT_ONITEMBUTTON
                         : TVHT_ONITEMINDENT;
    else if (pt.x < l.state.right && l.state.right > l.state.left)
        hit->flags = TVHT_ONITEMSTATEICON;
    else if (pt.x < l.icon.right && l.icon.right > l.icon.left)
        hit->flags = TVHT_ONITEMICON;
    else if (pt.x < l.label.right)
        hit->flags = TVHT_ONITEMLABEL;
    else
        hit->flags = TVHT_ONITEMRIGHT;
}

// Sorts a copy of the child list, because comparing or fetching texts can run parent code that
// changes the tree. Without a comparison function the order is by text, ignoring case.
void SortKids(TreeView* tv, Item* parent, bool recurse, PFNTVCOMPARE cmp, LPARAM data)
{
    std::vector<Item*> kids = parent->kids;
    if (cmp)
        MergeSort(kids, [&](Item* a, Item* b) { return cmp(a->lParam, b->lParam, data) < 0; });
    else
    {
        // Each text is fetched once in advance, so a callback item costs one request to the parent
        // and not one per comparison. The stable sort keeps equal texts in their present order.
        std::vector<std::pair<std::string, Item*>> keyed;
        for (Item* k : kids)
            keyed.emplace_back(TextOf(tv, k), k);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b)
                         { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
        for (size_t i = 0; i < kids.size(); ++i)
            kids[i] = keyed[i].second;
    }
    // A callback may have deleted items: keep those still there.
    std::vector<Item*> kept;
    // The live lookup has to come first, since k->parent may be read only while the item exists.
    for (Item* k : kids)
        if (tv->live.count(k) && k->parent == parent)
            kept.push_back(k);
    parent->kids = kept;
    if (recurse)
        for (Item* k : kept)
            SortKids(tv, k, true, cmp, data);
    Dirty(tv);
}

// Moves the drop highlight without notifying the parent or touching the selection. A null item
// just removes it.
void SetDrop(TreeView* tv, Item* item)
{
    if (tv->drop && tv->live.count(tv->drop))
        tv->drop->state &= ~UINT(TVIS_DROPHILITED);
    tv->drop = item;
    if (item)
        item->state |= TVIS_DROPHILITED;
    InvalidateRect(tv->hwnd, nullptr, TRUE);
}

// Label editing: an "Edit" child over the label.
bool EndEdit(TreeView* tv, bool cancel);

// Called by the edit child when it finishes by itself. This does not pass through TreeViewProc, so
// it needs its own Hold, and the owner may no longer have any state.
void EndFromEdit(HWND owner, bool cancel)
{
    TreeView* tv = Get(owner);
    Hold hold(tv);
    if (tv && tv->edit)
        EndEdit(tv, cancel);
}

// Opens the edit over the label and returns its window, or null when the parent refused, the item
// vanished or the control died. Each step before the edit is created can run parent code, hence
// the repeated lookups.
HWND BeginEdit(TreeView* tv, Item* item)
{
    HWND hwnd = tv->hwnd;
    // Only one edit exists at a time, and starting another one accepts the text of the first.
    if (tv->edit && !EndEdit(tv, false))
        return nullptr;
    if (!item || !tv->live.count(item))
        return nullptr;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!IsWindow(hwnd) || !tv->live.count(item) || !EnsureVisible(tv, item) || !tv->live.count(item))
        return nullptr;
    std::string text = TextOf(tv, item);
    if (!IsWindow(hwnd) || !tv->live.count(item))
        return nullptr;
    char buffer[kDispText]{};
    // The buffer starts zeroed and its last byte is not written, so a text cut at 259 characters
    // is still terminated.
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    NMTVDISPINFOA nm{};
    Fill(nm.item, item);
    nm.item.mask |= TVIF_TEXT;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kDispText;
    LRESULT refuse = 0;
    if (!Send(tv, TVN_BEGINLABELEDIT, &nm.hdr, &refuse) || refuse || !tv->live.count(item))
        return nullptr;
    UpdateWindow(hwnd);
    // Row and layout are taken after the notifications, because those may have scrolled or
    // reshaped the tree.
    const int row = RowOf(tv, item);
    const Layout l = LayoutOf(tv, item, row);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // The edit is made wider than the label to leave room for typing, but is held to the client
    // area. A label from 50 to 90 in a client 100 wide gives left 49 and a wanted width of 64, cut
    // to 51. At least 20 pixels are kept near the right edge.
    const int left = std::max(0, int(l.label.left) - 1);
    const int width = std::max(60, int(l.label.right - l.label.left) + 24);
    const RECT box{left, l.label.top, left + std::min(width, std::max(20, int(rc.right) - left)),
                   l.label.bottom};
    HWND edit = CreateLabelEdit(hwnd, box, text, tv->font, &EndFromEdit);
    if (!edit)
        return nullptr;
    // Stored before the focus moves, because the focus change runs message handlers that may
    // already end this edit. The return below checks for that.
    tv->edit = edit;
    tv->editing = item;
    SetFocus(edit);
    return IsWindow(hwnd) && tv->edit == edit ? edit : nullptr;
}

// Ends the edit: TVN_ENDLABELEDIT with the text (null when cancelled); a non-zero answer keeps
// the new text. False when the control died.
bool EndEdit(TreeView* tv, bool cancel)
{
    // Moving the focus and destroying the edit can report its end a second time; the flag makes
    // that nested call return without doing anything.
    if (!tv->edit || tv->ending)
        return true;
    HWND hwnd = tv->hwnd;
    HWND edit = tv->edit;
    tv->ending = true;
    std::string text = LabelEditText(edit);
    // An item deleted during the edit clears tv->editing. The edit is then closed without
    // TVN_ENDLABELEDIT.
    Item* item = tv->editing && tv->live.count(tv->editing) ? tv->editing : nullptr;
    if (GetFocus() == edit)
        SetFocus(hwnd);
    ShowWindow(edit, SW_HIDE);
    LRESULT keep = 0;
    if (item)
    {
        NMTVDISPINFOA nm{};
        Fill(nm.item, item);
        nm.item.mask |= TVIF_TEXT;
        nm.item.pszText = cancel ? nullptr : text.data();
        nm.item.cchTextMax = cancel ? 0 : int(text.size()) + 1;
        if (!Send(tv, TVN_ENDLABELEDIT, &nm.hdr, &keep))
        {
            DestroyWindow(edit);
            return false;
        }
        // An item with callback text is not given a stored one: the parent owns that text and is
        // asked again at the next use.
        if (!cancel && keep && tv->live.count(item) && !item->textCallback)
            item->text = text;
    }
    // Both fields are cleared before the window is destroyed, so messages sent during the
    // destruction find no edit, while the flag still blocks a nested end.
    tv->edit = nullptr;
    tv->editing = nullptr;
    DestroyWindow(edit);
    tv->ending = false;
    Dirty(tv);
    return IsWindow(hwnd);
}

// Expands a whole branch as a user action, so the parent is notified for each item that opens. A
// refused item does not stop the walk; only a destroyed control does.
void ExpandAll(TreeView* tv, Item* item)
{
    HWND hwnd = tv->hwnd;
    if (HasChildren(tv, item) && !Expand(tv, item, TVE_EXPAND, true) && !IsWindow(hwnd))
        return;
    if (!IsWindow(hwnd) || !tv->live.count(item))
        return;
    // Read after the expansion, since a parent often adds the children while handling
    // TVN_ITEMEXPANDING.
    std::vector<Item*> kids = item->kids;
    for (Item* k : kids)
    {
        if (!tv->live.count(k))
            continue;
        ExpandAll(tv, k);
        if (!IsWindow(hwnd))
            return;
    }
}

// The state image index sits in bits 12 to 15. Index 2, checked, becomes 1 and anything else
// becomes 2, so 0x2020 turns into 0x1020. The parent is not notified.
void ToggleCheck(TreeView* tv, Item* item)
{
    const UINT image = (item->state & TVIS_STATEIMAGEMASK) >> 12;
    item->state = (item->state & ~UINT(TVIS_STATEIMAGEMASK)) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1U : 2U);
    InvalidateRect(tv->hwnd, nullptr, TRUE);
}

void TypeAhead(TreeView* tv, char ch)
{
    const DWORD now = DWORD(GetMessageTime());
    // More than a second between keys starts a new search. The unsigned difference stays right
    // when the tick count wraps around.
    if (now - tv->searchTime > 1000)
        tv->search.clear();
    tv->searchTime = now;
    tv->search += char(std::tolower(static_cast<unsigned char>(ch)));
    const auto& rows = Rows(tv);
    if (rows.empty())
        return;
    // The same letter again steps through the items starting with it.
    std::string key = tv->search;
    // "aaa" is shortened to "a". A repeated letter therefore steps through items, and a doubled
    // letter at the start of a text is not searched as such.
    if (std::all_of(key.begin(), key.end(), [&](char c) { return c == key[0]; }))
        key = key.substr(0, 1);
    const int caret = tv->caret ? RowOf(tv, tv->caret) : -1;
    // A single letter starts after the selection so that it moves on. A longer key starts at the
    // selection, so typing "do" after "d" can stay on the item that "d" found.
    const int start = key.size() == 1 ? caret + 1 : std::max(caret, 0);
    const int n = int(rows.size());
    // Visits each row once and wraps around: with 6 rows and start 5 the order is 5, 0, 1, 2, 3,
    // 4. A start just past the last row also wraps to 0.
    for (int k = 0; k < n; ++k)
    {
        Item* item = rows[size_t((start + k) % n)];
        std::string text = TextOf(tv, item);
        if (!IsWindow(tv->hwnd) || !tv->live.count(item))
            return;
        if (strncasecmp(text.c_str(), key.c_str(), key.size()) == 0)
        {
            Select(tv, item, TVC_BYKEYBOARD);
            return;
        }
    }
}

void KeyDown(TreeView* tv, WPARAM vk)
{
    HWND hwnd = tv->hwnd;
    NMTVKEYDOWN kd{};
    kd.wVKey = WORD(vk);
    // The parent hears of the key first. Its answer is not read, so the key takes effect as long
    // as the control survives.
    if (!Send(tv, TVN_KEYDOWN, &kd.hdr))
        return;
    const auto& rows = Rows(tv);
    if (rows.empty())
        return;
    const int n = int(rows.size());
    const int row = tv->caret ? RowOf(tv, tv->caret) : -1;
    const int page = std::max(1, PageRows(tv));
    // Clamping lets the keys below compute their targets freely: Up in the first row and Down in
    // the last row stay where they are.
    auto go = [&](int r)
    {
        r = std::clamp(r, 0, n - 1);
        Select(tv, rows[size_t(r)], TVC_BYKEYBOARD);
    };
    Item* caret = tv->caret;
    switch (vk)
    {
    case VK_UP:
        // Without a selection the row is -1. Up then goes to the first row, and so does Down, as
        // -1 + 1 is 0.
        go(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        go(row + 1);
        break;
    case VK_HOME:
        go(0);
        break;
    case VK_END:
        go(n - 1);
        break;
    case VK_PRIOR:
        // A page moves one row less than fits, keeping one row of context: from row 10 with a page
        // of 5, Page Up goes to 6 and Page Down to 14.
        go(row - page + 1);
        break;
    case VK_NEXT:
        go(row + page - 1);
        break;
    case VK_LEFT:
        // Left first collapses an open item and, once it is closed, moves to its parent. On a
        // closed top-level item it does nothing.
        if (!caret)
            go(0);
        else if ((caret->state & TVIS_EXPANDED) && HasChildren(tv, caret))
            Expand(tv, caret, TVE_COLLAPSE, true);
        else if (caret->parent != &tv->root)
            Select(tv, caret->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        // Right first opens a closed item and then moves to its first child. HasChildren may have
        // run parent code, so the last branch checks the item again.
        if (!caret)
            go(0);
        else if (!(caret->state & TVIS_EXPANDED) && HasChildren(tv, caret))
            Expand(tv, caret, TVE_EXPAND, true);
        else if (IsWindow(hwnd) && tv->live.count(caret) && !caret->kids.empty())
            Select(tv, caret->kids.front(), TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (caret)
            Expand(tv, caret, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (caret)
            Expand(tv, caret, TVE_COLLAPSE, true);
        break;
    case VK_MULTIPLY:
        if (caret)
            ExpandAll(tv, caret);
        break;
    case VK_F2:
        if (caret && (Style(tv) & TVS_EDITLABELS))
            BeginEdit(tv, caret);
        break;
    case VK_SPACE:
        if (caret && (Style(tv) & TVS_CHECKBOXES))
            ToggleCheck(tv, caret);
        break;
    default:
        break;
    }
}

void Press(TreeView* tv, LPARAM lParam, bool right)
{
    HWND hwnd = tv->hwnd;
    // A new press cancels an edit that a previous click has scheduled.
    KillTimer(hwnd, kEditTimer);
    if (tv->edit && !EndEdit(tv, false))
        return;
    if (GetFocus() != hwnd)
    {
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return;
    }
    TVHITTESTINFO hit{};
    // The casts to short keep the sign, because with the mouse captured a point can lie left of or
    // above the window.
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HitTest(tv, &hit);
    Item* item = Valid(tv, hit.hItem);
    tv->pressed = nullptr;
    tv->pressRight = right;
    tv->pressAt = hit.pt;
    tv->editOnRelease = false;
    // With the capture held, the button release arrives here even if the pointer has left the
    // window. Release relies on that to recognise its press.
    SetCapture(hwnd);
    if (!item || right)
    {
        // A right press does not select. The item is only remembered so that Move can start a
        // right-button drag.
        tv->pressed = item;
        return;
    }
    if (hit.flags & TVHT_ONITEMBUTTON)
    {
        // A press on the button leaves pressed null, so it cannot turn into a drag or an edit.
        Expand(tv, item, TVE_TOGGLE, true);
        return;
    }
    const bool onItem = (hit.flags & TVHT_ONITEM) || (Style(tv) & TVS_FULLROWSELECT);
    if (!onItem)
        return;
    if ((hit.flags & TVHT_ONITEMSTATEICON) && (Style(tv) & TVS_CHECKBOXES))
    {
        ToggleCheck(tv, item);
        return;
    }
    // Worked out before Select changes the caret: only a press on the label of an item that was
    // already selected may lead to an edit.
    tv->editOnRelease = item == tv->caret && (hit.flags & TVHT_ONITEMLABEL) && (Style(tv) & TVS_EDITLABELS);
    if (!Select(tv, item, TVC_BYMOUSE) && !IsWindow(hwnd))
        return;
    // The notifications from Select may have deleted the item. A refused selection still leaves it
    // pressed, so it can be dragged.
    tv->pressed = Valid(tv, Handle(item));
}

void Move(TreeView* tv, LPARAM lParam)
{
    if (!tv->pressed || GetCapture() != tv->hwnd)
        return;
    const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
    // Small movements within the system's drag distance still count as a click.
    if (std::abs(pt.x - tv->pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - tv->pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    Item* item = tv->pressed;
    // Cleared before the capture is released and the parent is told, so one press starts at most
    // one drag.
    tv->pressed = nullptr;
    tv->editOnRelease = false;
    ReleaseCapture();
    if (Style(tv) & TVS_DISABLEDRAGDROP || !tv->live.count(item))
        return;
    NMTREEVIEWA nm{};
    Fill(nm.itemNew, item);
    nm.itemNew.mask |= TVIF_TEXT;
    // Reports where the button went down, not where the threshold was crossed.
    nm.ptDrag = tv->pressAt;
    Send(tv, tv->pressRight ? TVN_BEGINRDRAG : TVN_BEGINDRAG, &nm.hdr);
}

void Release(TreeView* tv, bool right)
{
    HWND hwnd = tv->hwnd;
    // Once a drag has begun the capture is gone, so the release that ends it is not reported as a
    // click.
    if (GetCapture() != hwnd)
        return;
    // Decided before ReleaseCapture, because the WM_CAPTURECHANGED it causes clears tv->pressed.
    const bool edit = tv->editOnRelease && tv->pressed == tv->caret && tv->caret;
    tv->pressed = nullptr;
    tv->editOnRelease = false;
    ReleaseCapture();
    NMHDR nm{};
    LRESULT answer = 0;
    if (!Send(tv, right ? NM_RCLICK : NM_CLICK, &nm, &answer))
        return;
    // A right click the parent did not take asks for the context menu, at the pointer.
    if (right && answer == 0)
    {
        POINT at{};
        GetCursorPos(&at);
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
        return;
    }
    // Waits for the double-click time before editing; a second click in that time kills the timer.
    if (edit)
        SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
}

// Vertical positions count rows and horizontal ones count pixels, moved 8 at a time. SetTop and
// SetHorz do the final clamping, and the bars themselves are updated when the message returns.
void Scroll(TreeView* tv, int bar, WPARAM wParam)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(tv->hwnd, bar, &si);
    const bool vert = bar == SB_VERT;
    const int line = vert ? 1 : 8;
    const int page = vert ? std::max(1, PageRows(tv)) : std::max(8, int(si.nPage));
    const std::optional<int> to = ScrollTarget(LOWORD(wParam), vert ? tv->top : tv->hpos,
                                               {line, page, si.nTrackPos, short(HIWORD(wParam)), 1 << 24});
    if (!to)
        return;
    const int pos = *to;
    if (vert)
        SetTop(tv, pos);
    else
        SetHorz(tv, pos);
}

} // namespace

void SyncScrollBars(TreeView* tv)
{
    // SetScrollInfo can show or hide a bar, which resizes the client area and sends WM_SIZE back
    // through TreeViewProc into this function. The flag cuts that recursion short.
    static thread_local bool syncing = false;
    if (syncing)
        return;
    const DWORD style = Style(tv);
    if (style & TVS_NOSCROLL)
        return;
    syncing = true;
    // A bar that appears takes space from the other direction, so the first pass can make its own
    // numbers stale. The second pass computes them again with the new client area.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive: 10 rows give a maximum of 9, and with a page of 4 the thumb
        // stops at 9 - 4 + 1 = 6, the same value as MaxTop.
        si.nMax = std::max(0, int(Rows(tv).size()) - 1);
        si.nPage = UINT(std::max(1, PageRows(tv)));
        tv->top = std::clamp(tv->top, 0, MaxTop(tv));
        si.nPos = tv->top;
        SetScrollInfo(tv->hwnd, SB_VERT, &si, TRUE);
        if (!(style & TVS_NOHSCROLL))
        {
            RECT rc{};
            GetClientRect(tv->hwnd, &rc);
            si.nMax = std::max(0, ContentWidth(tv) - 1);
            si.nPage = UINT(std::max(0, int(rc.right)));
            tv->hpos = std::clamp(tv->hpos, 0, std::max(0, ContentWidth(tv) - int(rc.right)));
            si.nPos = tv->hpos;
            SetScrollInfo(tv->hwnd, SB_HORZ, &si, TRUE);
        }
    }
    syncing = false;
}

namespace
{

// The state images of a tree with check boxes: none, unchecked, checked.
HIMAGELIST MakeCheckImages()
{
    constexpr int side = 16;
    // Pixels of this colour become transparent, so it has to be one that the drawn boxes do not
    // contain.
    const COLORREF key = RGB(255, 0, 254);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side * 3, side);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT all{0, 0, side * 3, side};
    HBRUSH brush = CreateSolidBrush(key);
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    for (int i = 1; i <= 2; ++i)
    {
        RECT box{i * side + 1, 1, i * side + 14, 14};
        DrawFrameControl(mem, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i == 2 ? DFCS_CHECKED : 0));
    }
    // The bitmap must be out of the device context before the image list can read it.
    // ImageList_AddMasked copies the pixels, so the bitmap is deleted afterwards.
    SelectObject(mem, old);
    DeleteDC(mem);
    HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 3, 0);
    ImageList_AddMasked(list, bitmap, key);
    DeleteObject(bitmap);
    return list;
}

// Derives the bold font from the current one, so it has to run again whenever tv->font changes.
// The previous bold font belongs to the control and is deleted first.
void MakeBoldFont(TreeView* tv)
{
    if (tv->boldFont)
        DeleteObject(tv->boldFont);
    LOGFONTA lf{};
    HFONT base = tv->font ? tv->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectA(base, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    tv->boldFont = CreateFontIndirectA(&lf);
}

LRESULT Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Empty during WM_NCCREATE, as the state is made inside Message; it is fetched again below for
    // that case. The destructor runs at the return, so the state can still be read while the bars
    // are updated.
    Hold hold(Get(hwnd));
    const LRESULT result = Message(hwnd, msg, wParam, lParam);
    // Item changes leave the bars to the next paint: filling a large tree stays linear.
    TreeView* tv = hold.tv ? hold.tv : Get(hwnd);
    if (tv && !tv->dead && IsWindow(hwnd) && msg != WM_NCDESTROY && msg != WM_DESTROY && msg != WM_NCPAINT &&
        msg != TVM_INSERTITEMA && msg != TVM_DELETEITEM && msg != TVM_SETITEMA)
        SyncScrollBars(tv);
    return result;
}

LRESULT Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TreeView* tv = Get(hwnd);
    if (msg == WM_NCCREATE)
    {
        tv = new TreeView;
        tv->hwnd = hwnd;
        tv->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        MakeBoldFont(tv);
        win32::controls::AttachControlState(hwnd, tv);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Some messages arrive before WM_NCCREATE or after the state has been detached, and they get
    // default handling.
    if (!tv)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_CREATE:
        // checkImages records what the control must free, while stateImages is what is in use and
        // may later be replaced by TVM_SETIMAGELIST.
        if (Style(tv) & TVS_CHECKBOXES)
            tv->stateImages = tv->checkImages = MakeCheckImages();
        return 0;
    case WM_DESTROY:
        // The parent frees what the items carry.
        KillTimer(hwnd, kEditTimer);
        // Done while the window still exists, because Send needs it to deliver a TVN_DELETEITEM
        // for each item.
        DeleteItem(tv, &tv->root);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, 0, 0);
        tv->dead = true; // freed when the outermost message returns
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT:
    {
        PAINTSTRUCT ps{};
        // WM_PRINTCLIENT brings its own device context in wParam and must not go through
        // BeginPaint and EndPaint.
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        if (dc)
            Paint(tv, dc);
        if (msg == WM_PAINT)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash of the class brush before the
        // paint.
        return 1;
    case WM_SETFONT:
        // The font stays the property of the sender. A null font is accepted, and MakeBoldFont
        // then starts from the default GUI font.
        tv->font = reinterpret_cast<HFONT>(wParam);
        MakeBoldFont(tv);
        Dirty(tv);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(tv->font);
    case WM_GETDLGCODE:
        // Without this, a dialog would keep the arrow keys for moving between its controls and
        // drop typed characters.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        tv->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendNotifyCode(hwnd, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        tv->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendNotifyCode(hwnd, NM_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SIZE:
        Dirty(tv);
        // A taller window shows more rows, so the old top may now lie beyond MaxTop.
        SetTop(tv, tv->top);
        return msg == WM_SIZE ? 0 : DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        // The character the keypad's +, - and * keys make is no search.
        tv->skipChar = wParam == VK_ADD || wParam == VK_SUBTRACT || wParam == VK_MULTIPLY;
        KeyDown(tv, wParam);
        return 0;
    case WM_CHAR:
        // Swallows one character only. The next key press sets the flag anew, so ordinary typing
        // is not affected.
        if (tv->skipChar)
        {
            tv->skipChar = false;
            return 0;
        }
        // Control characters such as Enter, Tab and Escape lie below 0x20 and do not start a
        // search.
        if (wParam >= 0x20 && wParam < 0x100)
            TypeAhead(tv, char(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        Press(tv, lParam, msg == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEMOVE:
        Move(tv, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        Release(tv, msg == WM_RBUTTONUP);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the press, so a later movement starts no drag.
        // The control's own ReleaseCapture leads here too.
        tv->pressed = nullptr;
        return 0;
    case WM_LBUTTONDBLCLK:
    {
        KillTimer(hwnd, kEditTimer);
        TVHITTESTINFO hit{};
        hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
        // Tested before NM_DBLCLK goes out, so the item is the one that was clicked. Its handle is
        // checked again afterwards because the parent may have deleted it.
        HitTest(tv, &hit);
        NMHDR nm{};
        LRESULT handled = 0;
        // A non-zero answer means that the parent handled the double click, and the item is not
        // toggled.
        if (!Send(tv, NM_DBLCLK, &nm, &handled) || handled)
            return 0;
        if (Item* item = Valid(tv, hit.hItem); item && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)))
            Expand(tv, item, TVE_TOGGLE, true);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kEditTimer)
        {
            // Window timers repeat, so this one is stopped at its first tick. The edit starts only
            // if the control still has the focus.
            KillTimer(hwnd, kEditTimer);
            if (tv->caret && GetFocus() == hwnd)
                BeginEdit(tv, tv->caret);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // Scrolling would move the label away from under the edit, so an open edit is finished
        // first.
        if (tv->edit && !EndEdit(tv, false))
            return 0;
        Scroll(tv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // One wheel notch is 120 and moves three rows: a delta of 240 scrolls up by 6, and -120
        // scrolls down by 3.
        SetTop(tv, tv->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;

    case TVM_INSERTITEMA:
        return reinterpret_cast<LRESULT>(Insert(tv, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM:
    {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        // Null and TVI_ROOT empty the whole tree, while a stale handle fails.
        Item* item = !h || h == TVI_ROOT ? &tv->root : Valid(tv, h);
        if (!item)
            return FALSE;
        DeleteItem(tv, item);
        return TRUE;
    }
    case TVM_EXPAND:
    {
        Item* item = Valid(tv, reinterpret_cast<HTREEITEM>(lParam));
        return item && Expand(tv, item, UINT(wParam), false);
    }
    case TVM_GETITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc)
            return FALSE;
        // The caller passes the item handle in the first bytes of the rectangle that receives the
        // result, so it has to be read before the rectangle is written.
        Item* item = Valid(tv, *reinterpret_cast<HTREEITEM*>(rc));
        const int row = item ? RowOf(tv, item) : -1;
        // Items under a collapsed ancestor have no row and fail. Items that are merely scrolled
        // out of the window still get a rectangle.
        if (row < 0)
            return FALSE;
        const Layout l = LayoutOf(tv, item, row);
        *rc = wParam ? l.label : l.row;
        return TRUE;
    }
    case TVM_GETCOUNT:
        return LRESULT(tv->live.size());
    case TVM_GETINDENT:
        return tv->indent;
    case TVM_SETINDENT:
        tv->indent = std::clamp(int(wParam), 4, 256);
        Dirty(tv);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? tv->stateImages : tv->images);
    case TVM_SETIMAGELIST:
    {
        HIMAGELIST& slot = wParam == TVSIL_STATE ? tv->stateImages : tv->images;
        if (wParam != TVSIL_STATE && wParam != TVSIL_NORMAL)
            return 0;
        // The previous list goes back to the caller and is not destroyed here, even if it is the
        // control's own check box list, which Free releases.
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Dirty(tv);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
    {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        // The root handle becomes null, which NextItem reads as the whole tree. A stale handle
        // must not be confused with that and fails below.
        Item* item = h == TVI_ROOT ? nullptr : Valid(tv, h);
        if (h && h != TVI_ROOT && !item)
            return 0;
        return reinterpret_cast<LRESULT>(NextItem(tv, UINT(wParam), item));
    }
    case TVM_SELECTITEM:
    {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        Item* item = Valid(tv, h);
        // A null handle is valid here and clears the selection or the drop highlight. Only a
        // non-null handle that is no longer live fails.
        if (h && !item)
            return FALSE;
        // The low byte holds the command; flags in the higher bits are ignored.
        switch (wParam & 0xFF)
        {
        case TVGN_CARET:
            return Select(tv, item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            SetDrop(tv, item);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!item || !EnsureVisible(tv, item))
                return FALSE;
            // Expanding the ancestors first gives the item a row. SetTop still clamps, so an item
            // near the end may not reach the top of the window.
            SetTop(tv, RowOf(tv, item));
            return TRUE;
        default:
            return FALSE;
        }
    }
    case TVM_GETITEMA:
        return GetItem(tv, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
        return SetItem(tv, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_EDITLABELA:
        return reinterpret_cast<LRESULT>(BeginEdit(tv, Valid(tv, reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(tv->edit);
    case TVM_ENDEDITLABELNOW:
        if (!tv->edit)
            return FALSE;
        EndEdit(tv, wParam != 0);
        return TRUE;
    case TVM_GETVISIBLECOUNT:
        return PageRows(tv);
    case TVM_HITTEST:
    {
        auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!hit)
            return 0;
        HitTest(tv, hit);
        return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case TVM_CREATEDRAGIMAGE:
    {
        Item* item = Valid(tv, reinterpret_cast<HTREEITEM>(lParam));
        return item ? reinterpret_cast<LRESULT>(CreateDragImage(tv, item)) : 0;
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB:
    {
        HTREEITEM h = nullptr;
        PFNTVCOMPARE cmp = nullptr;
        LPARAM data = 0;
        if (msg == TVM_SORTCHILDRENCB)
        {
            const auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
            // This message needs a comparison function; without one it fails and does not fall
            // back to sorting by text.
            if (!sort || !sort->lpfnCompare)
                return FALSE;
            h = sort->hParent;
            cmp = sort->lpfnCompare;
            data = sort->lParam;
        }
        else
            h = reinterpret_cast<HTREEITEM>(lParam);
        Item* parent = ParentOrRoot(tv, h);
        if (!parent)
            return FALSE;
        SortKids(tv, parent, wParam != 0, cmp, data);
        return TRUE;
    }
    case TVM_ENSUREVISIBLE:
    {
        Item* item = Valid(tv, reinterpret_cast<HTREEITEM>(lParam));
        return item && EnsureVisible(tv, item);
    }
    case TVM_SETITEMHEIGHT:
    {
        const int old = RowHeight(tv);
        // Read as a signed 16-bit value, so -1 and other heights below 1 are stored as 0.
        tv->itemHeight = int(short(LOWORD(wParam))) > 0 ? int(short(LOWORD(wParam))) : 0;
        Dirty(tv);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return RowHeight(tv);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_SETLINECOLOR:
    {
        COLORREF& slot = msg == TVM_SETBKCOLOR ? tv->bk : msg == TVM_SETTEXTCOLOR ? tv->text : tv->line;
        const COLORREF old = slot;
        slot = COLORREF(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case TVM_GETBKCOLOR:
        return LRESULT(tv->bk);
    case TVM_GETTEXTCOLOR:
        return LRESULT(tv->text);
    case TVM_GETLINECOLOR:
        return LRESULT(tv->line);
    case TVM_GETITEMSTATE:
    {
        Item* item = Valid(tv, reinterpret_cast<HTREEITEM>(wParam));
        return item ? LRESULT(item->state & UINT(lParam)) : 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

TreeView* Get(HWND hwnd)
{
    return hwnd ? win32::controls::ControlState<TreeView>(hwnd) : nullptr;
}

DWORD Style(const TreeView* tv)
{
    return DWORD(GetWindowLongA(tv->hwnd, GWL_STYLE));
}

// Returns the items that have a row, from top to bottom, and sets their levels during a rebuild.
// With A open over A1 and A2, followed by B, the list is A, A1, A2, B. The reference is to the
// shared list, whose contents change at the next rebuild.
const std::vector<Item*>& Rows(TreeView* tv)
{
    if (tv->rowsDirty)
    {
        tv->rows.clear();
        // Each entry holds an item and the index of its next child, so deep trees need no
        // recursion.
        std::vector<std::pair<Item*, size_t>> stack{{&tv->root, 0}};
        // Starting at -1 gives top-level items level 0.
        tv->root.level = -1;
        while (!stack.empty())
        {
            auto& [item, next] = stack.back();
            if (next >= item->kids.size())
            {
                stack.pop_back();
                continue;
            }
            // The index is advanced before emplace_back below, which may move the stack's storage
            // and leave the references item and next dangling.
            Item* kid = item->kids[next++];
            kid->level = item->level + 1;
            tv->rows.push_back(kid);
            if ((kid->state & TVIS_EXPANDED) && !kid->kids.empty())
                stack.emplace_back(kid, 0);
        }
        tv->rowsDirty = false;
    }
    return tv->rows;
}

// A linear search through the rows, with -1 for an item hidden under a collapsed ancestor.
int RowOf(TreeView* tv, Item* item)
{
    const auto& rows = Rows(tv);
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

// Counts whole rows only: a height of 100 with rows of 16 gives 6. The result can be 0 in a very
// low window, so callers that step by pages raise it to 1.
int PageRows(TreeView* tv)
{
    RECT rc{};
    GetClientRect(tv->hwnd, &rc);
    return std::max(0, int(rc.bottom) / RowHeight(tv));
}

// Real children decide first, then the stored count, and only the callback marker leads to a
// question to the parent. That question can delete the item or destroy the control, so callers
// have to check both.
bool HasChildren(TreeView* tv, Item* item)
{
    if (!item->kids.empty())
        return true;
    if (item->children != I_CHILDRENCALLBACK)
        return item->children != 0;
    NMTVDISPINFOA nm{};
    Fill(nm.item, item);
    nm.item.mask = TVIF_CHILDREN | TVIF_HANDLE | TVIF_PARAM;
    if (!Send(tv, TVN_GETDISPINFO, &nm.hdr))
        return false;
    if (!tv->live.count(item))
        return false;
    // With this flag the parent asks for its answer to be kept, and the item is not asked about
    // again.
    if (nm.item.mask & TVIF_DI_SETITEM)
        item->children = nm.item.cChildren;
    return nm.item.cChildren != 0;
}

// For callback items this runs parent code, so the item and the control may be gone when it
// returns. An empty string stands for a control that did not survive.
std::string TextOf(TreeView* tv, Item* item)
{
    if (!item->textCallback)
        return item->text;
    char buffer[kDispText]{};
    NMTVDISPINFOA nm{};
    Fill(nm.item, item);
    nm.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kDispText;
    if (!Send(tv, TVN_GETDISPINFO, &nm.hdr))
        return std::string();
    // The answer may point at the buffer or at the parent's own text; it is read bounded.
    std::string text;
    if (nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKA)
        text.assign(nm.item.pszText, strnlen(nm.item.pszText, kDispText - 1));
    // The answer replaces the callback for good, provided that the item still exists.
    if ((nm.item.mask & TVIF_DI_SETITEM) && tv->live.count(item))
    {
        item->textCallback = false;
        item->text = text;
    }
    return text;
}

// Returns the stored index or asks the parent for it. The normal and the selected image have
// separate callbacks, and -1 means that the control died during the question.
int ImageOf(TreeView* tv, Item* item, bool selected)
{
    const int image = selected ? item->selImage : item->image;
    if (image != I_IMAGECALLBACK)
        return image;
    NMTVDISPINFOA nm{};
    Fill(nm.item, item);
    nm.item.mask = (selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE) | TVIF_HANDLE | TVIF_PARAM;
    if (!Send(tv, TVN_GETDISPINFO, &nm.hdr))
        return -1;
    const int got = selected ? nm.item.iSelectedImage : nm.item.iImage;
    if ((nm.item.mask & TVIF_DI_SETITEM) && tv->live.count(item))
        (selected ? item->selImage : item->image) = got;
    return got;
}

} // namespace win32::controls::tree

namespace win32::controls
{

bool RegisterTreeViewClass()
{
    // The static registers the class on the first call only and remembers the result, a failure
    // included. CS_DBLCLKS is required, since without it no WM_LBUTTONDBLCLK arrives.
    static const bool done = RegisterControlClass(WC_TREEVIEWA, tree::TreeViewProc, CS_DBLCLKS);
    return done;
}

} // namespace win32::controls

/*
 * Ties a tree of node objects to the platform's tree view window. The nodes outlive the window:
 * DestroyWnd saves expansion, selection, drop target and top item, and CreateWnd puts the nodes
 * and that state into the next window, so a change of style can simply make the window anew. What
 * the window reports arrives in WndProc as CN_NOTIFY, and Notify turns it into calls of the
 * virtual methods that fire the events. The flags m_rebuilding and m_destroying keep the window's
 * own upheavals from reaching the program as expansions or selection changes.
 */
#include "TCustomTreeView.h"

#include "TCustomImageList.h"

#include <algorithm>
#include <strings.h>

TCustomTreeView::TCustomTreeView(TComponent* owner) : TWinControl(owner), m_items(this)
{
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks);
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
}

TCustomTreeView::~TCustomTreeView()
{
    // Every node's OnDeletion runs now, while the tree is still whole; the window's selection
    // moving on is no change the program asked for.
    m_destroying = true;
    m_items.Clear();
    // Giving up the lists also takes back the free notices asked of them, so neither list goes on
    // to notify a tree that is gone.
    SetImages(nullptr);
    SetStateImages(nullptr);
}

void TCustomTreeView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TREEVIEW);
    if (m_showButtons)
        params.Style |= TVS_HASBUTTONS;
    if (m_showLines)
        params.Style |= TVS_HASLINES;
    if (m_showRoot)
        params.Style |= TVS_LINESATROOT;
    // The platform hides the selection of an unfocused tree by default, so the style is needed
    // only to keep it visible.
    if (!m_hideSelection)
        params.Style |= TVS_SHOWSELALWAYS;
    if (!m_readOnly)
        params.Style |= TVS_EDITLABELS;
    if (m_rowSelect)
        params.Style |= TVS_FULLROWSELECT;
    if (m_hotTrack)
        params.Style |= TVS_TRACKSELECT;
    if (!m_toolTips)
        params.Style |= TVS_NOTOOLTIPS;
    if (m_autoExpand)
        params.Style |= TVS_SINGLEEXPAND;
    if (m_borderStyle == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!HandleAllocated())
        return;
    HWND window = GetHandle();
    SendMessageA(window, TVM_SETINDENT, WPARAM(m_indent), 0);
    ApplyImageList(m_images, TVSIL_NORMAL);
    ApplyImageList(m_stateImages, TVSIL_STATE);
    // The nodes go back into the new window as they were.
    m_rebuilding = true;
    // The items must exist first: expanding and selecting below go by the item handles this call
    // gives the nodes.
    m_items.CreateItems(m_items.Root());
    for (TTreeNode* n = m_items.GetFirstNode(); n; n = n->GetNext())
        if (n->m_expanded)
            SendMessageA(window, TVM_EXPAND, TVE_EXPAND, LPARAM(n->m_item));
    if (m_savedSelected)
        SendMessageA(window, TVM_SELECTITEM, TVGN_CARET, LPARAM(m_savedSelected->m_item));
    if (m_savedDropTarget)
        SendMessageA(window, TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(m_savedDropTarget->m_item));
    // The top item comes last, because expanding and selecting can scroll the window.
    if (m_savedTop)
        SendMessageA(window, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(m_savedTop->m_item));
    // From here on the window holds these three; the saved pointers serve only while there is
    // none.
    m_savedSelected = m_savedDropTarget = m_savedTop = nullptr;
    m_rebuilding = false;
    // A new window starts with drawing on, so an update still under way has to switch it off
    // again.
    if (m_items.GetUpdateCount() > 0)
        SendMessageA(window, WM_SETREDRAW, FALSE, 0);
}

void TCustomTreeView::DestroyWnd()
{
    if (HandleAllocated())
    {
        // All of this is read while the window still exists. The getters ask the window now, and
        // once it is gone they answer from the saved fields.
        m_indent = GetIndent();
        m_savedSelected = GetSelected();
        m_savedDropTarget = GetDropTarget();
        m_savedTop = GetTopItem();
        for (TTreeNode* n = m_items.GetFirstNode(); n; n = n->GetNext())
            n->m_expanded = n->GetExpanded();
    }
    // The window deletes its items as it goes; the nodes stay.
    m_rebuilding = true;
    m_editing = false;
    TWinControl::DestroyWnd();
    m_rebuilding = false;
    // The item handles died with the window, so the nodes must drop them before another window is
    // made.
    m_items.ForgetItems(m_items.Root());
}

// The flag is one that CreateParams turns into a window style, so the new value takes effect
// through a new window. Setting the same value again costs nothing.
void TCustomTreeView::SetStyleFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    RecreateWnd();
}

void TCustomTreeView::SetBorderStyle(TBorderStyle value)
{
    if (value != bsNone && value != bsSingle)
        return;
    if (m_borderStyle == value)
        return;
    m_borderStyle = value;
    RecreateWnd();
}

int TCustomTreeView::GetIndent()
{
    // The window is asked because it may hold another indent than the one requested: the platform
    // enforces a minimum.
    if (HandleAllocated())
        return int(SendMessageA(GetHandle(), TVM_GETINDENT, 0, 0));
    return m_indent;
}

void TCustomTreeView::SetIndent(int value)
{
    m_indent = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TVM_SETINDENT, WPARAM(value), 0);
}

// Shared by both image slots; field is the member to change and which names the matching slot of
// the window. A list held in both slots keeps its notice when it leaves the first and loses it
// when it leaves the second.
void TCustomTreeView::SetImageList(TCustomImageList*& field, TCustomImageList* value, int which)
{
    if (field == value)
        return;
    // The same list may serve both slots: its notice stays while the other still holds it.
    const TCustomImageList* other = &field == &m_images ? m_stateImages : m_images;
    if (field && field != other)
        field->RemoveFreeNotification(this);
    field = value;
    if (field)
        field->FreeNotification(this);
    ApplyImageList(field, which);
}

void TCustomTreeView::ApplyImageList(TCustomImageList* list, int which)
{
    // The window only refers to the list; whether it is ever destroyed is the list object's business.
    if (HandleAllocated())
        SendMessageA(GetHandle(), TVM_SETIMAGELIST, WPARAM(which),
                     LPARAM(list ? list->GetHandle() : nullptr));
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Both slots are checked, since one list may be in both. Clearing them also stops the window
    // from using a list that is being freed.
    if (component == m_images)
        SetImages(nullptr);
    if (component == m_stateImages)
        SetStateImages(nullptr);
}

void TCustomTreeView::SetSortType(TSortType value)
{
    if (m_sortType == value)
        return;
    m_sortType = value;
    // Sorts the nodes already there at once; stNone leaves them in the order they have.
    if (value != stNone)
        AlphaSort(true);
}

int TCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b, intptr_t data, bool useOnCompare)
{
    if (useOnCompare && OnCompare)
    {
        // A handler that leaves the result alone declares the two nodes equal, and the stable sort
        // then keeps their order.
        int result = 0;
        OnCompare(this, a, b, data, result);
        return result;
    }
    return strcasecmp(a->m_text.c_str(), b->m_text.c_str());
}

namespace
{
// Orders the window's items by the places their nodes already have. Two different nodes never
// share an index under one parent, so there is no equal case.
int CALLBACK ByKey(LPARAM a, LPARAM b, LPARAM)
{
    return reinterpret_cast<TTreeNode*>(a)->GetIndex() < reinterpret_cast<TTreeNode*>(b)->GetIndex() ? -1 : 1;
}
} // namespace

void TCustomTreeView::SortChildren(TTreeNode* parent, const TTVCompare& compare, intptr_t data, bool recurse)
{
    auto& kids = parent->m_children;
    // The node list is sorted first and is the reference for the window. A given compare function
    // decides; without one CompareNodes does, by OnCompare if set and otherwise by text, ignoring
    // case. Either must order nodes consistently, as std::stable_sort requires.
    std::stable_sort(kids.begin(), kids.end(),
                     [&](TTreeNode* a, TTreeNode* b)
                     { return (compare ? compare(a, b, data) : CompareNodes(a, b, data, true)) < 0; });
    if (HandleAllocated() && kids.size() > 1)
    {
        // The window takes the order the nodes now have.
        TVSORTCB sort{};
        // The root node stands for no item of the window; the platform's own root handle takes its
        // place.
        sort.hParent = parent == m_items.Root() ? TVI_ROOT : parent->m_item;
        sort.lpfnCompare = ByKey;
        SendMessageA(GetHandle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    }
    if (recurse)
        for (TTreeNode* child : kids)
            SortChildren(child, compare, data, true);
}

void TCustomTreeView::KeepSorted(TTreeNode* parent)
{
    if (m_sortType == stNone)
        return;
    // stData sorts by OnCompare, and without a handler the order is left as it is. stBoth uses
    // OnCompare when set and falls back to the text. stText goes by the text even when OnCompare
    // is set.
    const bool byData = m_sortType == stData || (m_sortType == stBoth && OnCompare);
    if (byData && !OnCompare)
        return;
    // Only the direct children of this parent are sorted, not the levels below them.
    SortChildren(
        parent,
        [this, byData](TTreeNode* a, TTreeNode* b, intptr_t) { return CompareNodes(a, b, 0, byData); }, 0,
        false);
}

void TCustomTreeView::AlphaSort(bool recurse)
{
    SortChildren(m_items.Root(), nullptr, 0, recurse);
}

void TCustomTreeView::CustomSort(const TTVCompare& compare, intptr_t data, bool recurse)
{
    SortChildren(m_items.Root(), compare, data, recurse);
}

void TCustomTreeView::FullExpand()
{
    // Steps through the top level only; the argument true carries the call down to the nodes
    // below.
    for (TTreeNode* n = m_items.GetFirstNode(); n; n = n->getNextSibling())
        n->Expand(true);
}

void TCustomTreeView::FullCollapse()
{
    for (TTreeNode* n = m_items.GetFirstNode(); n; n = n->getNextSibling())
        n->Collapse(true);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y)
{
    if (!HandleAllocated())
        return nullptr;
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    SendMessageA(GetHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The hit test can report a point outside the tree's items or its client area, and such a
    // point counts as no node.
    if (!hit.hItem || (hit.flags & (TVHT_ABOVE | TVHT_BELOW | TVHT_TOLEFT | TVHT_TORIGHT | TVHT_NOWHERE)))
        return nullptr;
    return m_items.GetNode(hit.hItem);
}

// Several results can come back for one point: the flags are tested one by one and collected.
// Without a window the set is empty.
THitTests TCustomTreeView::GetHitTestInfoAt(int x, int y)
{
    THitTests result;
    if (!HandleAllocated())
        return result;
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    SendMessageA(GetHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    static const struct
    {
        UINT flag;
        THitTest test;
    } kMap[] = {
        {TVHT_ABOVE, htAbove},           {TVHT_BELOW, htBelow},         {TVHT_NOWHERE, htNowhere},
        {TVHT_ONITEMBUTTON, htOnButton}, {TVHT_ONITEMICON, htOnIcon},   {TVHT_ONITEMINDENT, htOnIndent},
        {TVHT_ONITEMLABEL, htOnLabel},   {TVHT_ONITEMRIGHT, htOnRight}, {TVHT_ONITEMSTATEICON, htOnStateIcon},
        {TVHT_TOLEFT, htToLeft},         {TVHT_TORIGHT, htToRight},
    };
    for (const auto& m : kMap)
        if (hit.flags & m.flag)
            result << m.test;
    // TVHT_ONITEM combines the icon, label and state icon flags, so a hit on the label gives both
    // htOnLabel and htOnItem, while one on the button gives no htOnItem.
    if (hit.flags & TVHT_ONITEM)
        result << htOnItem;
    return result;
}

TTreeNode* TCustomTreeView::GetSelected()
{
    if (!HandleAllocated())
        return m_savedSelected;
    return m_items.GetNode(
        reinterpret_cast<HTREEITEM>(SendMessageA(GetHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    // A node of another tree is ignored, since its item handle means nothing to this window.
    if (node && node->m_owner != &m_items)
        return;
    if (!HandleAllocated())
    {
        // Kept until CreateWnd selects the node in the new window; no change event fires here.
        m_savedSelected = node;
        return;
    }
    // A null node clears the selection. The window reports the change back, and OnChanging and
    // OnChange fire from Notify.
    SendMessageA(GetHandle(), TVM_SELECTITEM, TVGN_CARET, LPARAM(node ? node->m_item : nullptr));
}

TTreeNode* TCustomTreeView::GetTopItem()
{
    if (!HandleAllocated())
        return m_savedTop;
    return m_items.GetNode(
        reinterpret_cast<HTREEITEM>(SendMessageA(GetHandle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TCustomTreeView::SetTopItem(TTreeNode* node)
{
    if (node && node->m_owner != &m_items)
        return;
    if (!HandleAllocated())
        m_savedTop = node;
    else if (node)
        SendMessageA(GetHandle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(node->m_item));
}

TTreeNode* TCustomTreeView::GetDropTarget()
{
    if (!HandleAllocated())
        return m_savedDropTarget;
    return m_items.GetNode(
        reinterpret_cast<HTREEITEM>(SendMessageA(GetHandle(), TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)));
}

void TCustomTreeView::SetDropTarget(TTreeNode* node)
{
    if (node && node->m_owner != &m_items)
        return;
    if (!HandleAllocated())
        m_savedDropTarget = node;
    else
        SendMessageA(GetHandle(), TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(node ? node->m_item : nullptr));
}

bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    // Stays true without a handler, so an expansion is refused only when OnExpanding says so.
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* node)
{
    if (OnCollapsed)
        OnCollapsed(this, node);
}

bool TCustomTreeView::CanChange(TTreeNode* node)
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* node)
{
    if (OnChange)
        OnChange(this, node);
}

void TCustomTreeView::Delete(TTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

bool TCustomTreeView::CanEdit(TTreeNode* node)
{
    // A read-only tree refuses without asking OnEditing, so a handler cannot open a label for
    // editing there.
    bool allow = !m_readOnly;
    if (allow && OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

void TCustomTreeView::Edit(TTreeNode* node, AnsiString& text)
{
    if (OnEdited)
        OnEdited(this, node, text);
}

void TCustomTreeView::GetImageIndex(TTreeNode* node)
{
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* node)
{
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(this, node);
}

void TCustomTreeView::WndProc(TMessage& message)
{
    // Notifications end in Notify, which hands the codes it does not know on to the base class.
    if (message.Msg == CN_NOTIFY && message.LParam)
    {
        Notify(message);
        return;
    }
    if (message.Msg == WM_LBUTTONDOWN && GetDragMode() == dmAutomatic)
    {
        // The window tells when the pointer has moved far enough (TVN_BEGINDRAG); a press alone
        // selects and must not start a drag.
        SetDragMode(dmManual);
        const std::shared_ptr<bool> alive = m_alive;
        TWinControl::WndProc(message);
        if (*alive)
            SetDragMode(dmAutomatic);
        return;
    }
    TWinControl::WndProc(message);
}

void TCustomTreeView::Notify(TMessage& message)
{
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    auto* tv = reinterpret_cast<NMTREEVIEWA*>(message.LParam);
    switch (header->code)
    {
    case UINT(TVN_ITEMEXPANDING):
    {
        TTreeNode* node = NodeOf(tv->itemNew.lParam);
        bool allow = true;
        // Neither event is asked for while the window is rebuilt, the tree is destroyed or
        // m_manualNotify is set; the step is then simply allowed.
        if (node && !m_rebuilding && !m_destroying && !m_manualNotify)
            allow = tv->action & TVE_EXPAND ? CanExpand(node) : CanCollapse(node);
        // The platform reads TRUE as a refusal, the reverse of allow.
        message.Result = allow ? FALSE : TRUE;
        return;
    }
    case UINT(TVN_ITEMEXPANDED):
    {
        TTreeNode* node = NodeOf(tv->itemNew.lParam);
        if (!node || m_rebuilding || m_destroying || m_manualNotify)
            return;
        if (tv->action & TVE_EXPAND)
            Expand(node);
        else if (tv->action & TVE_COLLAPSE)
            Collapse(node);
        return;
    }
    case UINT(TVN_SELCHANGING):
    {
        TTreeNode* node = NodeOf(tv->itemNew.lParam);
        // The flags are tested first, so OnChanging is not asked while the tree is rebuilt or
        // destroyed. TRUE refuses the change.
        message.Result = m_rebuilding || m_destroying || CanChange(node) ? FALSE : TRUE;
        return;
    }
    case UINT(TVN_SELCHANGED):
        if (!m_rebuilding && !m_destroying)
            Change(NodeOf(tv->itemNew.lParam));
        return;
    case UINT(TVN_DELETEITEM):
    {
        // Our own deletions clear the node's item before they ask the window; anything else is
        // the window going away on its own, which only happens when it is made anew.
        TTreeNode* node = NodeOf(tv->itemOld.lParam);
        if (node && !m_rebuilding && node->m_item == tv->itemOld.hItem)
            m_items.DeleteNode(node, false);
        return;
    }
    case UINT(TVN_BEGINLABELEDIT):
    {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(message.LParam);
        TTreeNode* node = NodeOf(info->item.lParam);
        const bool allow = node && CanEdit(node);
        // Set only when the edit is allowed, and cleared when it ends or the window goes.
        m_editing = allow;
        message.Result = allow ? FALSE : TRUE;
        return;
    }
    case UINT(TVN_ENDLABELEDIT):
    {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(message.LParam);
        m_editing = false;
        TTreeNode* node = NodeOf(info->item.lParam);
        // The text is null when the user cancelled the edit; OnEdited does not fire then and the
        // node keeps its text.
        if (node && info->item.pszText)
        {
            AnsiString text = info->item.pszText;
            // If this count is the same after the handler, no node was deleted and the node needs
            // no search. If it has changed, Contains looks whether this node is still in the tree
            // before it is used.
            const unsigned deletions = m_items.m_deletions;
            const std::shared_ptr<bool> alive = m_alive;
            Edit(node, text);
            // The handler may have changed the text, or freed the node or the tree.
            if (*alive && (deletions == m_items.m_deletions || m_items.Contains(node)))
                node->SetText(text);
        }
        // FALSE tells the window not to take the typed text itself; what the handler settled on
        // goes in through SetText.
        message.Result = FALSE;
        return;
    }
    case UINT(TVN_GETDISPINFO):
    {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(message.LParam);
        TTreeNode* node = NodeOf(info->item.lParam);
        if (!node)
            return;
        if (info->item.mask & TVIF_IMAGE)
        {
            // The handler is expected to set the index on the node, so the node is read only after
            // the call. Without a handler the index it already has is the answer.
            GetImageIndex(node);
            info->item.iImage = node->m_imageIndex;
        }
        if (info->item.mask & TVIF_SELECTEDIMAGE)
        {
            GetSelectedIndex(node);
            info->item.iSelectedImage = node->m_selectedIndex;
        }
        return;
    }
    case UINT(TVN_BEGINDRAG):
        if (GetDragMode() == dmAutomatic)
            BeginDrag(true);
        return;
    default:
        TWinControl::WndProc(message);
        return;
    }
}

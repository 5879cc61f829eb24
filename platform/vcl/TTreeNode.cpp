/*
 * Keeps a tree node's own state and passes changes on to the window's item whenever Window() finds
 * one. Opening and closing run through ExpandItem, which asks the tree, moves the item and then
 * tells the tree; selection, drop target, sorting and deletion are handed to the tree view or the
 * node list. Moves through the tree use m_parent and m_children alone, where top-level nodes hang
 * under a root node that GetParent hides.
 */
#include "TTreeNode.h"

#include "TCustomTreeView.h"
#include "TTreeNodes.h"

#include <algorithm>
#include <cstring>

HWND TTreeNode::Window() const
{
    TCustomTreeView* tree = m_owner->GetOwner();
    return tree && tree->HandleAllocated() && m_item ? tree->GetHandle() : nullptr;
}

TCustomTreeView* TTreeNode::GetTreeView() const
{
    return m_owner->GetOwner();
}

void TTreeNode::UpdateItem(UINT mask)
{
    HWND window = Window();
    if (!window)
        return;
    TVITEMA item{};
    item.mask = mask | TVIF_HANDLE;
    item.hItem = m_item;
    // The mask decides which of these fields the window takes, so all of them can be filled in;
    // the text pointer is needed only while the message is handled.
    item.pszText = const_cast<char*>(m_text.c_str());
    item.cChildren = m_hasChildren ? 1 : 0;
    // Images are asked for on drawing; setting the callback again redraws the item.
    item.iImage = I_IMAGECALLBACK;
    item.iSelectedImage = I_IMAGECALLBACK;
    SendMessageA(window, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const AnsiString& value)
{
    m_text = value;
    UpdateItem(TVIF_TEXT);
}

void TTreeNode::SetHasChildren(bool value)
{
    m_hasChildren = value;
    UpdateItem(TVIF_CHILDREN);
}

void TTreeNode::SetImageIndex(int value)
{
    m_imageIndex = value;
    UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int value)
{
    m_selectedIndex = value;
    UpdateItem(TVIF_SELECTEDIMAGE);
}

bool TTreeNode::GetExpanded() const
{
    HWND window = Window();
    if (!window)
        return m_expanded;
    return (SendMessageA(window, TVM_GETITEMSTATE, WPARAM(m_item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void TTreeNode::SetExpanded(bool value)
{
    if (value)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::ExpandItem(bool expand)
{
    HWND window = Window();
    if (!window)
    {
        m_expanded = expand;
        return;
    }
    // A node without children or the mark has nothing to open.
    if (GetExpanded() == expand || (expand && !GetHasChildren()))
        return;
    // The window tells of an expansion in code only the first time; the events come from here,
    // every time, as they do for a click.
    TCustomTreeView* tree = GetTreeView();
    if (expand ? !tree->CanExpand(this) : !tree->CanCollapse(this))
        return;
    // Asking the tree can run the program's handlers, so the window and the item are looked at
    // again before use.
    if (!IsWindow(window) || !m_item)
        return;
    tree->m_manualNotify = true;
    SendMessageA(window, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, LPARAM(m_item));
    tree->m_manualNotify = false;
    // A node with nothing to show stays as it was and tells nothing.
    if (!IsWindow(window) || GetExpanded() != expand)
        return;
    if (expand)
        tree->Expand(this);
    else
        tree->Collapse(this);
}

// Opens this node before its children. The loop goes by index and reads GetCount anew each time,
// since an iterator might not survive a handler that adds children.
void TTreeNode::Expand(bool recurse)
{
    ExpandItem(true);
    if (!recurse)
        return;
    // Expanding may fill the children (OnExpanding); walk them as they are then.
    for (int i = 0; i < GetCount(); ++i)
        m_children[size_t(i)]->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    ExpandItem(false);
    if (!recurse)
        return;
    for (TTreeNode* child : m_children)
        child->Collapse(true);
}

bool TTreeNode::GetSelected() const
{
    return GetTreeView() && GetTreeView()->GetSelected() == this;
}

// Clearing acts only on the node that is selected, so SetSelected(false) on another node leaves
// the selection alone.
void TTreeNode::SetSelected(bool value)
{
    if (!GetTreeView())
        return;
    if (value)
        GetTreeView()->SetSelected(this);
    else if (GetSelected())
        GetTreeView()->SetSelected(nullptr);
}

// Reads the window's selected state, so it is false without a window, whereas GetSelected asks the
// tree.
bool TTreeNode::GetFocused() const
{
    HWND window = Window();
    return window && (SendMessageA(window, TVM_GETITEMSTATE, WPARAM(m_item), TVIS_SELECTED) & TVIS_SELECTED);
}

void TTreeNode::SetFocused(bool value)
{
    SetSelected(value);
}

bool TTreeNode::GetDropTarget() const
{
    return GetTreeView() && GetTreeView()->GetDropTarget() == this;
}

void TTreeNode::SetDropTarget(bool value)
{
    if (!GetTreeView())
        return;
    if (value)
        GetTreeView()->SetDropTarget(this);
    else if (GetDropTarget())
        GetTreeView()->SetDropTarget(nullptr);
}

TTreeNode* TTreeNode::GetParent() const
{
    // Top-level nodes hang under the list's root; giving null there ends the upward loops of
    // GetLevel and HasAsParent.
    return m_parent == m_owner->Root() ? nullptr : m_parent;
}

int TTreeNode::GetLevel() const
{
    int level = 0;
    for (const TTreeNode* p = GetParent(); p; p = p->GetParent())
        ++level;
    return level;
}

// Searches the parent's list, so the cost grows with the number of siblings; -1 is for a node with
// no parent, such as the root.
int TTreeNode::GetIndex() const
{
    if (!m_parent)
        return -1;
    const auto& sib = m_parent->m_children;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

TTreeNode* TTreeNode::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_children[size_t(index)] : nullptr;
}

TTreeNode* TTreeNode::getNextSibling() const
{
    if (!m_parent)
        return nullptr;
    return m_parent->GetItem(GetIndex() + 1);
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    if (!m_parent)
        return nullptr;
    return m_parent->GetItem(GetIndex() - 1);
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!m_children.empty())
        return m_children.front();
    // Climbs until some ancestor has a next sibling. With A holding A1 and A2, followed by B, the
    // order is A, A1, A2, B: from A2 the loop steps up to A and finds B.
    for (const TTreeNode* n = this; n && n != m_owner->Root(); n = n->m_parent)
        if (TTreeNode* next = n->getNextSibling())
            return next;
    return nullptr;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const
{
    for (const TTreeNode* p = GetParent(); p; p = p->GetParent())
        if (p == node)
            return true;
    return false;
}

void TTreeNode::AlphaSort(bool recurse)
{
    CustomSort(nullptr, 0, recurse);
}

void TTreeNode::CustomSort(const TTVCompare& compare, intptr_t data, bool recurse)
{
    if (GetTreeView())
        GetTreeView()->SortChildren(this, compare, data, recurse);
}

void TTreeNode::Delete()
{
    // This object is freed inside the call, so nothing may use it afterwards.
    m_owner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    while (!m_children.empty())
        m_owner->Delete(m_children.back());
    m_hasChildren = false;
    UpdateItem(TVIF_CHILDREN);
}

bool TTreeNode::EditText()
{
    HWND window = Window();
    if (!window)
        return false;
    // The control must have the focus before it is asked to edit a label.
    SetFocus(window);
    return SendMessageA(window, TVM_EDITLABEL, 0, LPARAM(m_item)) != 0;
}

void TTreeNode::EndEdit(bool cancel)
{
    if (HWND window = Window())
        SendMessageA(window, TVM_ENDEDITLABELNOW, WPARAM(cancel), 0);
}

void TTreeNode::MakeVisible()
{
    if (HWND window = Window())
        SendMessageA(window, TVM_ENSUREVISIBLE, 0, LPARAM(m_item));
}

TRect TTreeNode::DisplayRect(bool textOnly) const
{
    HWND window = Window();
    if (!window)
        return TRect();
    RECT r{};
    // The item goes in, the rectangle comes out in the same place.
    std::memcpy(&r, &m_item, sizeof m_item);
    // Fails too for an item hidden in a closed parent, which then gives an empty rectangle.
    if (!SendMessageA(window, TVM_GETITEMRECT, WPARAM(textOnly), reinterpret_cast<LPARAM>(&r)))
        return TRect();
    return TRect(r.left, r.top, r.right, r.bottom);
}

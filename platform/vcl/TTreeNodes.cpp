/*
 * Owns the nodes of one tree, hung under m_root, and keeps the window's items in step with them.
 * Insertions meet in InsertNode, which links the node and then has CreateItem make its item;
 * removals meet in DeleteNode, which takes the children first. An item's lParam points to its
 * node, which is how GetNode gets from one to the other. Without a window the nodes exist alone,
 * and CreateItems can make their items later.
 */
#include "TTreeNodes.h"

#include "TCustomTreeView.h"

#include <algorithm>

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : m_owner(owner), m_root(this) {}

TTreeNodes::~TTreeNodes()
{
    // The tree clears the list before it goes; what is left here only needs freeing.
    while (!m_root.m_children.empty())
        DeleteNode(m_root.m_children.back(), false);
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const AnsiString& text, void* data)
{
    // A node of another tree has no place here.
    if (parent->m_owner != this)
        return nullptr;
    auto* node = new TTreeNode(this);
    node->m_text = text;
    node->m_data = data;
    node->m_parent = parent;
    auto& kids = parent->m_children;
    // With three children an index of 9 becomes 3 and appends.
    index = std::clamp(index, 0, int(kids.size()));
    kids.insert(kids.begin() + index, node);
    if (parent != &m_root && parent->GetHasChildren())
        parent->UpdateItem(TVIF_CHILDREN); // the button shows once the first child is there
    // The node must be in its parent's list by now, since CreateItem uses its place there to find
    // the item to insert after.
    CreateItem(node);
    m_owner->KeepSorted(parent);
    return node;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data)
{
    TTreeNode* parent = sibling ? sibling->m_parent : &m_root;
    return InsertNode(parent, int(parent->m_children.size()), text, data);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const AnsiString& text, void* data)
{
    return InsertNode(sibling ? sibling->m_parent : &m_root, 0, text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data)
{
    TTreeNode* p = parent ? parent : &m_root;
    return InsertNode(p, int(p->m_children.size()), text, data);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, void* data)
{
    return InsertNode(parent ? parent : &m_root, 0, text, data);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const AnsiString& text, void* data)
{
    if (!sibling)
        return AddObject(nullptr, text, data);
    if (sibling->m_owner != this)
        return nullptr;
    // The new node goes in at the sibling's index: if that is 2, it gets 2 and the sibling moves
    // to 3.
    return InsertNode(sibling->m_parent, sibling->GetIndex(), text, data);
}

void TTreeNodes::CreateItem(TTreeNode* node)
{
    if (!m_owner->HandleAllocated())
        return;
    HWND window = m_owner->GetHandle();
    TTreeNode* parent = node->m_parent;
    TTreeNode* prev = node->getPrevSibling();
    TVINSERTSTRUCTA is{};
    // The parent's and the previous sibling's items must exist already; CreateItems sees to that
    // by going from parent to child and from first to last.
    is.hParent = parent == &m_root ? TVI_ROOT : parent->m_item;
    is.hInsertAfter = prev ? prev->m_item : TVI_FIRST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    is.item.pszText = const_cast<char*>(node->m_text.c_str());
    is.item.iImage = I_IMAGECALLBACK;
    is.item.iSelectedImage = I_IMAGECALLBACK;
    is.item.cChildren = node->m_hasChildren ? 1 : 0;
    is.item.lParam = reinterpret_cast<LPARAM>(node);
    node->m_item =
        reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    CreateItems(node);
}

void TTreeNodes::CreateItems(TTreeNode* parent)
{
    for (TTreeNode* child : parent->m_children)
        CreateItem(child);
}

// Drops the handles without a message to the window. With m_item null, a node's Window() answers
// null and its UpdateItem sends nothing.
void TTreeNodes::ForgetItems(TTreeNode* parent)
{
    for (TTreeNode* child : parent->m_children)
    {
        child->m_item = nullptr;
        ForgetItems(child);
    }
}

void TTreeNodes::DeleteNode(TTreeNode* node, bool removeItem)
{
    while (!node->m_children.empty())
        DeleteNode(node->m_children.back(), removeItem);
    // The tree is told while the node is still linked to its parent, though its children are gone
    // already.
    m_owner->Delete(node);
    if (removeItem && node->m_item && m_owner->HandleAllocated())
    {
        // The window's own notice of this deletion finds the node gone from the item already.
        HTREEITEM item = node->m_item;
        node->m_item = nullptr;
        SendMessageA(m_owner->GetHandle(), TVM_DELETEITEM, 0, LPARAM(item));
    }
    node->m_item = nullptr;
    auto& sib = node->m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), node), sib.end());
    // The tree's saved pointers must not outlive the node.
    if (m_owner->m_savedSelected == node)
        m_owner->m_savedSelected = nullptr;
    if (m_owner->m_savedDropTarget == node)
        m_owner->m_savedDropTarget = nullptr;
    if (m_owner->m_savedTop == node)
        m_owner->m_savedTop = nullptr;
    ++m_deletions;
    delete node;
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->m_owner != this || node == &m_root)
        return;
    TTreeNode* parent = node->m_parent;
    DeleteNode(node, true);
    // A parent that lost its last child has its button set anew from its own mark.
    if (parent != &m_root && parent->m_children.empty())
        parent->UpdateItem(TVIF_CHILDREN);
}

void TTreeNodes::Clear()
{
    BeginUpdate();
    while (!m_root.m_children.empty())
        DeleteNode(m_root.m_children.back(), true);
    EndUpdate();
}

// Compares addresses only and does not read through node, so it can be asked about a pointer whose
// node may be gone.
bool TTreeNodes::Contains(const TTreeNode* node) const
{
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        if (n == node)
            return true;
    return false;
}

int TTreeNodes::GetCount() const
{
    int count = 0;
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        ++count;
    return count;
}

// Counts in tree order, children included: with A holding A1 and A2, then B, index 3 is B. Each
// call walks from the first node, so GetNext is cheaper for a full pass.
TTreeNode* TTreeNodes::GetItem(int index) const
{
    if (index < 0)
        return nullptr;
    TTreeNode* n = GetFirstNode();
    for (; n && index > 0; --index)
        n = n->GetNext();
    return n;
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM item) const
{
    if (!item || !m_owner->HandleAllocated())
        return nullptr;
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessageA(m_owner->GetHandle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return nullptr;
    return reinterpret_cast<TTreeNode*>(tv.lParam);
}

void TTreeNodes::BeginUpdate()
{
    // Pairs may nest: only the outermost BeginUpdate and its EndUpdate reach the window.
    if (m_updateCount++ == 0 && m_owner->HandleAllocated())
        SendMessageA(m_owner->GetHandle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going below
    // zero.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_owner->HandleAllocated())
    {
        SendMessageA(m_owner->GetHandle(), WM_SETREDRAW, TRUE, 0);
        m_owner->Invalidate();
    }
}

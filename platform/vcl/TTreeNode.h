// One node of a tree view. The node object lives on the library's side and keeps everything it
// shows (text, images, children), so the tree survives its window being made anew; the window's
// item (ItemId) carries the node in its lParam.
#pragma once
#include "AnsiString.h"
#include "ComCtrls.h"
#include "TObject.h"
#include "TRect.h"

#include "controls/treeview.h"

#include <vector>

class TTreeNodes;

class TTreeNode : public TObject
{
  public:
    AnsiString ClassName() const override { return "TTreeNode"; }

    AnsiString GetText() const { return m_text; }
    void SetText(const AnsiString& value);
    void* GetData() const { return m_data; }
    void SetData(void* value) { m_data = value; }
    // The expand button: shown while the node has children or this mark is set.
    bool GetHasChildren() const { return m_hasChildren || !m_children.empty(); }
    void SetHasChildren(bool value);
    int GetImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    int GetSelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int value);

    bool GetExpanded() const;
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool GetSelected() const;
    void SetSelected(bool value);
    bool GetFocused() const;
    void SetFocused(bool value);
    bool GetDropTarget() const;
    void SetDropTarget(bool value);

    // Null for a top-level node.
    TTreeNode* GetParent() const;
    TTreeNodes* GetOwner() const { return m_owner; }
    TCustomTreeView* GetTreeView() const;
    // 0 for a top-level node.
    int GetLevel() const;
    // The place among its siblings.
    int GetIndex() const;
    int GetCount() const { return int(m_children.size()); }
    // Null outside 0 .. Count - 1.
    TTreeNode* GetItem(int index) const;
    TTreeNode* getFirstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    TTreeNode* GetLastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    // The next node in tree order (first child, next sibling, or an ancestor's next sibling).
    TTreeNode* GetNext() const;
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    bool HasAsParent(const TTreeNode* node) const;

    // Sort this node's children only (or, with recurse, their children too): by OnCompare when the
    // tree has one, else by text without regard to case.
    void AlphaSort(bool recurse = false);
    // Sorts the children by compare (null: as AlphaSort); equal nodes keep their order.
    void CustomSort(const TTVCompare& compare, intptr_t data, bool recurse = false);

    // Removes the node and its children (OnDeletion for each) and frees it.
    void Delete();
    void DeleteChildren();
    // Starts editing the label in place; false when the tree refused.
    bool EditText();
    void EndEdit(bool cancel);
    void MakeVisible();
    // The node's row (or only its label) in the tree's client coordinates; empty without a window.
    TRect DisplayRect(bool textOnly) const;
    // The window's item; null while the tree has no window.
    HTREEITEM GetItemId() const { return m_item; }

  private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    explicit TTreeNode(TTreeNodes* owner) : m_owner(owner) {}
    ~TTreeNode() override = default;
    // The tree's window, null when there is none.
    HWND Window() const;
    void UpdateItem(UINT mask);
    void ExpandItem(bool expand);

    TTreeNodes* m_owner;
    TTreeNode* m_parent = nullptr;
    std::vector<TTreeNode*> m_children;
    AnsiString m_text;
    void* m_data = nullptr;
    bool m_hasChildren = false;
    bool m_expanded = false; // kept while there is no window
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    HTREEITEM m_item = nullptr;
    int m_sortKey = 0;
};

// The nodes of a tree view: adds, inserts, deletes and finds them. The nodes belong to this list
// and are freed by it; deleting one fires the tree's OnDeletion for it and each of its children
// before the object goes.
#pragma once
#include "AnsiString.h"
#include "TObject.h"
#include "TTreeNode.h"

class TCustomTreeView;

class TTreeNodes : public TObject
{
  public:
    explicit TTreeNodes(TCustomTreeView* owner);
    ~TTreeNodes() override;
    AnsiString ClassName() const override { return "TTreeNodes"; }

    TCustomTreeView* GetOwner() const { return m_owner; }

    // A top-level node after the last one of sibling's level (at the top level without sibling).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text) { return AddObject(sibling, text, nullptr); }
    TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
    // Before the first node of sibling's level.
    TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text)
    {
        return AddObjectFirst(sibling, text, nullptr);
    }
    TTreeNode* AddObjectFirst(TTreeNode* sibling, const AnsiString& text, void* data);
    // The last (or first) child of parent; a top-level node without parent.
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text)
    {
        return AddChildObject(parent, text, nullptr);
    }
    TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text)
    {
        return AddChildObjectFirst(parent, text, nullptr);
    }
    TTreeNode* AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, void* data);
    // Right before sibling (at the end of the top level without sibling).
    TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text)
    {
        return InsertObject(sibling, text, nullptr);
    }
    TTreeNode* InsertObject(TTreeNode* sibling, const AnsiString& text, void* data);

    void Delete(TTreeNode* node);
    void Clear();

    // Every node, children included.
    int GetCount() const;
    // The node at that place in tree order; null outside the list.
    TTreeNode* GetItem(int index) const;
    TTreeNode* GetFirstNode() const { return m_root.getFirstChild(); }
    // The node of a window item; null for none.
    TTreeNode* GetNode(HTREEITEM item) const;

    // Counted: the window draws again when the last EndUpdate comes.
    void BeginUpdate();
    void EndUpdate();
    int GetUpdateCount() const { return m_updateCount; }

  private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    // Links a new node into parent's children at index and gives it a window item.
    TTreeNode* InsertNode(TTreeNode* parent, int index, const AnsiString& text, void* data);
    // The window item of node (and its children), placed after its previous sibling.
    void CreateItem(TTreeNode* node);
    void CreateItems(TTreeNode* parent);
    void ForgetItems(TTreeNode* parent);
    // OnDeletion for the node's children then the node, the window items removed, the objects freed.
    void DeleteNode(TTreeNode* node, bool removeItem);
    TTreeNode* Root() const { return const_cast<TTreeNode*>(&m_root); }
    bool Contains(const TTreeNode* node) const;

    TCustomTreeView* m_owner;
    TTreeNode m_root;
    int m_updateCount = 0;
    // Grows with every node freed, so that a handler's deletions can be noticed.
    unsigned m_deletions = 0;
};

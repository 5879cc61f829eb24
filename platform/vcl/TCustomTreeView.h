// A tree view on the platform's "SysTreeView32" window. The nodes (Items) live on the library's
// side and are put into the window again whenever it is made anew. The window's notifications come
// back as the events: expanding and collapsing (which may refuse), selection changes, deletions
// (once for every node, also when the control goes, before the node's object is freed), label
// edits, image indexes asked for on drawing, and the start of a drag when DragMode is automatic.
#pragma once
#include "ComCtrls.h"
#include "TBorderStyle.h"
#include "TTreeNodes.h"
#include "TWinControl.h"

class TCustomImageList;

class TCustomTreeView : public TWinControl
{
  public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;
    AnsiString ClassName() const override { return "TCustomTreeView"; }

    void AlphaSort(bool recurse = true);
    // Sorts the top level (and with recurse every level) by compare; null compares as AlphaSort.
    void CustomSort(const TTVCompare& compare, intptr_t data, bool recurse = true);
    void FullExpand();
    void FullCollapse();
    bool IsEditing() const { return m_editing; }
    // The node on the row at the client point; null off the rows.
    TTreeNode* GetNodeAt(int x, int y);
    THitTests GetHitTestInfoAt(int x, int y);

    TTreeNodes* GetItems() { return &m_items; }
    TTreeNode* GetSelected();
    void SetSelected(TTreeNode* node);
    TTreeNode* GetTopItem();
    void SetTopItem(TTreeNode* node);
    TTreeNode* GetDropTarget();
    void SetDropTarget(TTreeNode* node);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    virtual bool CanExpand(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Collapse(TTreeNode* node);
    virtual bool CanChange(TTreeNode* node);
    virtual void Change(TTreeNode* node);
    virtual void Delete(TTreeNode* node);
    virtual bool CanEdit(TTreeNode* node);
    virtual void Edit(TTreeNode* node, AnsiString& text);
    virtual void GetImageIndex(TTreeNode* node);
    virtual void GetSelectedIndex(TTreeNode* node);

    // The properties a tree view publishes.
    TCustomImageList* GetImages() const { return m_images; }
    void SetImages(TCustomImageList* value) { SetImageList(m_images, value, TVSIL_NORMAL); }
    TCustomImageList* GetStateImages() const { return m_stateImages; }
    void SetStateImages(TCustomImageList* value) { SetImageList(m_stateImages, value, TVSIL_STATE); }
    int GetIndent();
    void SetIndent(int value);
    bool GetShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool value) { SetStyleFlag(m_showButtons, value); }
    bool GetShowLines() const { return m_showLines; }
    void SetShowLines(bool value) { SetStyleFlag(m_showLines, value); }
    bool GetShowRoot() const { return m_showRoot; }
    void SetShowRoot(bool value) { SetStyleFlag(m_showRoot, value); }
    bool GetHideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value) { SetStyleFlag(m_hideSelection, value); }
    bool GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { SetStyleFlag(m_readOnly, value); }
    bool GetRowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool value) { SetStyleFlag(m_rowSelect, value); }
    bool GetHotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value) { SetStyleFlag(m_hotTrack, value); }
    bool GetToolTips() const { return m_toolTips; }
    void SetToolTips(bool value) { SetStyleFlag(m_toolTips, value); }
    // Expanding the selected node and collapsing the one left (the window's single-expand mode).
    bool GetAutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool value) { SetStyleFlag(m_autoExpand, value); }
    TBorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TSortType GetSortType() const { return m_sortType; }
    // Sorting types other than stNone sort the whole tree at once and keep new nodes in order.
    void SetSortType(TSortType value);

  private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void SetStyleFlag(bool& flag, bool value);
    void SetImageList(TCustomImageList*& field, TCustomImageList* value, int which);
    void ApplyImageList(TCustomImageList* list, int which);
    void Notify(TMessage& message);
    // The order the tree's sorting gives (OnCompare or text).
    int CompareNodes(TTreeNode* a, TTreeNode* b, intptr_t data, bool useOnCompare);
    void SortChildren(TTreeNode* parent, const TTVCompare& compare, intptr_t data, bool recurse);
    void KeepSorted(TTreeNode* parent);
    TTreeNode* NodeOf(LPARAM param) const { return reinterpret_cast<TTreeNode*>(param); }

    TTreeNodes m_items;
    TCustomImageList* m_images = nullptr;
    TCustomImageList* m_stateImages = nullptr;
    int m_indent = 19;
    bool m_showButtons = true;
    bool m_showLines = true;
    bool m_showRoot = true;
    bool m_hideSelection = true;
    bool m_readOnly = false;
    bool m_rowSelect = false;
    bool m_hotTrack = false;
    bool m_toolTips = true;
    bool m_autoExpand = false;
    TBorderStyle m_borderStyle = bsSingle;
    TSortType m_sortType = stNone;
    bool m_editing = false;
    // While the window is made anew or the control goes: the window's own deletions and
    // expansions are not the user's.
    bool m_rebuilding = false;
    bool m_destroying = false;
    // While a node expands or collapses in code, which fires the events itself.
    bool m_manualNotify = false;
    // Kept over a new window.
    TTreeNode* m_savedSelected = nullptr;
    TTreeNode* m_savedDropTarget = nullptr;
    TTreeNode* m_savedTop = nullptr;
};

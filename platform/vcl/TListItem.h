// One item of a list view: its caption, the texts of its further columns (SubItems), a pointer the
// program keeps with it (Data) and its image. The item lives on this side; the view's window holds
// a copy that each change updates, and the item's state (selected, focused) is the window's while
// there is one.
#pragma once
#include "ComCtrls.h"
#include "TListSubItems.h"
#include "TPersistent.h"
#include "TRect.h"

class TListItems;
class TCustomListView;

class TListItem : public TPersistent
{
  public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    AnsiString ClassName() const override { return "TListItem"; }
    void Assign(TPersistent* source) override;

    const AnsiString& GetCaption() const { return m_caption; }
    void SetCaption(const AnsiString& value);
    TStrings* GetSubItems() { return &m_subItems; }
    void SetSubItems(TStrings* value) { m_subItems.Assign(value); }
    void* GetData() const { return m_data; }
    void SetData(void* value) { m_data = value; }
    int GetImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);

    bool GetSelected() const { return GetState(isSelected); }
    void SetSelected(bool value) { SetState(isSelected, value); }
    bool GetFocused() const { return GetState(isFocused); }
    void SetFocused(bool value) { SetState(isFocused, value); }
    bool GetCut() const { return GetState(isCut); }
    void SetCut(bool value) { SetState(isCut, value); }
    bool GetDropTarget() const { return GetState(isDropHilited); }
    void SetDropTarget(bool value) { SetState(isDropHilited, value); }

    // The item's place in the list, as the view shows it; -1 once it left the list.
    int GetIndex() const;
    TListItems* GetOwner() const { return m_owner; }
    TCustomListView* GetListView() const;
    // The item's top left corner in the view (icon views); (0, 0) without a window.
    TPoint GetPosition() const;

    // Removes the item from its view and frees it.
    void Delete();
    // Scrolls the view so that the item shows, in part only when partialOK.
    void MakeVisible(bool partialOK);
    // A part of the item in the view's client coordinates; empty without a window.
    TRect DisplayRect(TDisplayCode code) const;
    // Redraws the item (and arranges it in an auto-arranged view).
    void Update();
    // Starts editing the label; false when the view refused or has no window.
    bool EditCaption();

    // Called by the sub-items when their texts changed.
    void SubItemsChanged();

  private:
    friend class TListItems;
    bool GetState(TItemState state) const;
    void SetState(TItemState state, bool value);
    HWND Window() const;

    TListItems* m_owner;
    AnsiString m_caption;
    TListSubItems m_subItems;
    void* m_data = nullptr;
    int m_imageIndex = -1;
    // The state while there is no window (kept when the window goes).
    unsigned m_state = 0;
    // How many sub-item texts the window holds, so that removed ones are cleared there.
    int m_shownSubItems = 0;
};

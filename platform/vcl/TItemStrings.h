// The item list of a list box or a combo box as TStrings: the strings and their objects live in
// the platform window, through its messages (LB_ or CB_). While the control has no window they
// are kept here, and go into the window when it is made and back when it is destroyed.
#pragma once
#include "TStrings.h"
#include "windows.h"

#include <utility>
#include <vector>

class TWinControl;

class TItemStrings : public TStrings
{
  public:
    // The messages of one kind of window.
    struct Messages
    {
        UINT addString;
        UINT insertString;
        UINT deleteString;
        UINT resetContent;
        UINT getCount;
        UINT getText;
        UINT getTextLen;
        UINT getItemData;
        UINT setItemData;
        UINT setRedraw;
    };
    static const Messages kListBox;
    static const Messages kComboBox;

    TItemStrings(TWinControl* control, const Messages& messages);
    AnsiString ClassName() const override { return "TItemStrings"; }

    int GetCount() const override;
    AnsiString GetStrings(int index) const override;
    TObject* GetObjects(int index) const override;
    void SetObjects(int index, TObject* object) override;
    void SetStrings(int index, const AnsiString& text) override;
    int Add(const AnsiString& text) override;
    void Insert(int index, const AnsiString& text) override;
    void Delete(int index) override;
    void Clear() override;

    // A sorted window places each added string itself; the kept list follows the same order.
    bool GetSorted() const { return m_sorted; }
    void SetSorted(bool value);

    // Called by the control: the kept items into a new window, and a window's items kept.
    void MoveToWindow(HWND window);
    void KeepFromWindow(HWND window);

  protected:
    void SetUpdateState(bool updating) override;

  private:
    HWND Window() const;
    void CheckIndex(int index) const;
    int SortedPlace(const AnsiString& text) const;

    TWinControl* m_control;
    const Messages& m_messages;
    bool m_sorted = false;
    std::vector<std::pair<AnsiString, TObject*>> m_kept;
};

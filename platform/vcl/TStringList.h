// The string list that keeps its own strings: optionally sorted (then searched by halves), with a
// choice of what a duplicate does, case-sensitive or not, and events around every change.
#pragma once
#include "TStrings.h"

#include <functional>
#include <vector>

// What adding a string that a sorted list already holds does.
enum TDuplicates
{
    dupIgnore, // nothing; Add answers the index of the one there
    dupAccept, // it goes in after the equal ones
    dupError,  // EStringListError
};

class TStringList;
// Negative when the string at index1 goes before the one at index2.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings
{
  public:
    TStringList() = default;
    // Objects are the caller's: the list never frees them.
    ~TStringList() override = default;
    AnsiString ClassName() const override { return "TStringList"; }

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    AnsiString GetStrings(int index) const override;
    // EStringListError on a sorted list.
    void SetStrings(int index, const AnsiString& text) override;
    TObject* GetObjects(int index) const override;
    void SetObjects(int index, TObject* object) override;
    // EStringListError on a sorted list: use Add.
    void Insert(int index, const AnsiString& text) override;
    void Delete(int index) override;
    void Clear() override;
    // A sorted list puts the string in its place (Duplicates decides about equal ones).
    int Add(const AnsiString& text) override { return AddObject(text, nullptr); }
    int AddObject(const AnsiString& text, TObject* object) override;
    void InsertObject(int index, const AnsiString& text, TObject* object) override;
    void Exchange(int index1, int index2) override;
    // EStringListError on a sorted list.
    void Move(int curIndex, int newIndex) override;

    int IndexOf(const AnsiString& text) const override;
    // In a sorted list: true and the first index of the string, or false and the index where it
    // would go. Unsorted lists answer false and 0.
    bool Find(const AnsiString& text, int& index) const;

    bool GetSorted() const { return m_sorted; }
    // Sorting a list sorts it at once; unsorting leaves the order.
    void SetSorted(bool sorted);
    TDuplicates GetDuplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
    bool GetCaseSensitive() const { return m_caseSensitive; }
    // A sorted list sorts again under the new comparison.
    void SetCaseSensitive(bool caseSensitive);

    // Sorts by CompareStrings; a stable sort, so equal strings keep their order.
    virtual void Sort();
    // Sorts by the function, whatever Sorted is; equal strings keep their order.
    void CustomSort(const TStringListSortCompare& compare);

    // OnChanging before and OnChange after every change; inside BeginUpdate … EndUpdate only
    // once, when the outermost pair begins and ends.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

  protected:
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
    void SetUpdateState(bool updating) override;
    virtual void Changed();
    virtual void Changing();

  private:
    struct Item
    {
        AnsiString text;
        TObject* object = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const AnsiString& text, TObject* object);
    void CheckNotSorted() const;

    std::vector<Item> m_items;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
    bool m_caseSensitive = false;
};

/*
 * Keeps pairs of text and object in one vector and puts Changing before and Changed after each
 * edit of it; both stay silent while an update is open. On a sorted list Find searches by halves,
 * and AddObject and IndexOf build on it, so the items must then stand in CompareStrings order.
 * That is why the calls that choose a position or replace a text refuse a sorted list.
 */
#include "TStringList.h"

#include "EStringListError.h"

#include <algorithm>
#include <numeric>
#include <strings.h>

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
}

void TStringList::CheckNotSorted() const
{
    if (m_sorted)
        throw EStringListError("Operation not allowed on sorted list");
}

AnsiString TStringList::GetStrings(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)].text;
}

void TStringList::SetStrings(int index, const AnsiString& text)
{
    CheckNotSorted();
    CheckIndex(index);
    Changing();
    m_items[size_t(index)].text = text;
    Changed();
}

TObject* TStringList::GetObjects(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)].object;
}

// Allowed on a sorted list too, since the order depends on the text alone.
void TStringList::SetObjects(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    m_items[size_t(index)].object = object;
    Changed();
}

// Checks nothing: callers settle the index and the sorted rule first.
void TStringList::InsertItem(int index, const AnsiString& text, TObject* object)
{
    Changing();
    m_items.insert(m_items.begin() + index, Item{text, object});
    Changed();
}

void TStringList::Insert(int index, const AnsiString& text)
{
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, const AnsiString& text, TObject* object)
{
    CheckNotSorted();
    // The count itself is a valid place, the end: with 3 items, 0 to 3 pass.
    if (index < 0 || index > GetCount())
        IndexError(index);
    InsertItem(index, text, object);
}

void TStringList::Move(int curIndex, int newIndex)
{
    // Checked before the base runs, which would delete the item first and only then fail on
    // inserting it.
    CheckNotSorted();
    CheckIndex(curIndex);
    TStrings::Move(curIndex, newIndex);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list raises no events.
    if (m_items.empty())
        return;
    Changing();
    m_items.clear();
    Changed();
}

int TStringList::AddObject(const AnsiString& text, TObject* object)
{
    if (!m_sorted)
    {
        InsertItem(GetCount(), text, object);
        return GetCount() - 1;
    }
    int index = 0;
    if (Find(text, index))
    {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
        // Find gives the first equal string, so step past the rest: another "b" for a, b, b, c
        // moves from 1 to 3.
        while (index < GetCount() && CompareStrings(m_items[size_t(index)].text, text) == 0)
            ++index;
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
    Changed();
}

bool TStringList::Find(const AnsiString& text, int& index) const
{
    if (!m_sorted)
    {
        index = 0;
        return false;
    }
    // The first item not less than the text is either the match or the place to insert: "b" in a,
    // c gives false and 1.
    auto at = std::lower_bound(m_items.begin(), m_items.end(), text,
                               [this](const Item& item, const AnsiString& t)
                               { return CompareStrings(item.text, t) < 0; });
    index = int(at - m_items.begin());
    return at != m_items.end() && CompareStrings(at->text, text) == 0;
}

int TStringList::IndexOf(const AnsiString& text) const
{
    if (!m_sorted)
        return TStrings::IndexOf(text);
    int index = 0;
    return Find(text, index) ? index : -1;
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Sorted before the flag is set, so an exception from Sort leaves the list marked unsorted.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    // Set before sorting, because CompareStrings reads it.
    m_caseSensitive = caseSensitive;
    if (m_sorted)
        Sort();
}

void TStringList::Sort()
{
    CustomSort(
        [](TStringList* list, int a, int b)
        { return list->CompareStrings(list->m_items[size_t(a)].text, list->m_items[size_t(b)].text); });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (GetCount() < 2)
        return;
    // Sorted as indexes into the unchanged list, so the function sees the list as it was.
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    // Only the indexes move here: c, a, b gives 1, 2, 0. A compare function that throws leaves the
    // items as they were, with no event raised.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    for (int i : order)
        sorted.push_back(m_items[size_t(i)]);
    m_items.swap(sorted);
    Changed();
}

// The searches inherited from the base, by name as well, compare through this override and so
// follow the case setting.
int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const
{
    if (m_caseSensitive)
        return a < b ? -1 : a > b ? 1 : 0;
    return strcasecmp(a.c_str(), b.c_str());
}

// Reached with the update count at zero at both ends of the outermost pair, so the events get
// through here.
void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing()
{
    if (GetUpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (GetUpdateCount() == 0 && OnChange)
        OnChange(this);
}

/*
 * Keeps a selection as a sorted map from the first to the last index of each selected range. Set
 * keeps the ranges disjoint and merges neighbours, which lets Contains look at a single range and
 * Count and Collect walk them without meeting an index twice.
 */
#include "controls/listboxselection.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace win32::controls
{

bool ListBoxSelection::Contains(int i) const
{
    // Only the last range starting at or before i can hold it.
    auto it = m_ranges.upper_bound(i);
    if (it == m_ranges.begin())
        return false;
    --it;
    return i <= it->second;
}

bool ListBoxSelection::Set(int first, int last, bool on)
{
    if (first > last)
        return false;
    // The ranges that overlap [first, last] (or touch it, when selecting, so they merge).
    int lo = on && first > INT_MIN ? first - 1 : first;
    // Selecting 5 to 7 beside 2-4 and 8-9 searches 4 to 8, finds both and leaves 2-9.
    int hi = on && last < INT_MAX ? last + 1 : last;
    auto begin = m_ranges.upper_bound(lo);
    if (begin != m_ranges.begin() && std::prev(begin)->second >= lo)
        --begin;
    auto end = m_ranges.upper_bound(hi);
    if (on)
    {
        bool covered = begin != end && begin->first <= first && begin->second >= last;
        if (covered)
            return false;
        int newFirst = first;
        int newLast = last;
        for (auto it = begin; it != end; ++it)
        {
            newFirst = std::min(newFirst, it->first);
            newLast = std::max(newLast, it->second);
        }
        m_ranges.erase(begin, end);
        m_ranges.emplace(newFirst, newLast);
        return true;
    }
    if (begin == end)
        return false;
    // Read before the erase invalidates the iterators. Clearing 4 to 5 from 2-9 puts back 2-3 and
    // 6-9.
    int headFirst = begin->first;
    int tailLast = std::prev(end)->second;
    m_ranges.erase(begin, end);
    if (headFirst < first)
        m_ranges.emplace(headFirst, first - 1);
    if (tailLast > last)
        m_ranges.emplace(last + 1, tailLast);
    return true;
}

long long ListBoxSelection::Count() const
{
    long long n = 0;
    for (const auto& [first, last] : m_ranges)
        n += static_cast<long long>(last) - first + 1;
    return n;
}

int ListBoxSelection::Collect(int* out, int room) const
{
    int n = 0;
    // The long long index can step past a range ending at INT_MAX without overflow.
    for (auto it = m_ranges.begin(); it != m_ranges.end() && n < room; ++it)
        for (long long i = it->first; i <= it->second && n < room; ++i)
            out[n++] = static_cast<int>(i);
    return n;
}

} // namespace win32::controls

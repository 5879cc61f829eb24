#pragma once
// The selected items of a list without per-item storage: a set of disjoint index ranges, so that
// selecting all of a million items costs one range.
#include <cstddef>
#include <map>

namespace win32::controls
{

class ListBoxSelection
{
  public:
    bool Contains(int i) const;
    // Selects or clears [first, last]; true when any item changed.
    bool Set(int first, int last, bool on);
    void Clear() { m_ranges.clear(); }
    long long Count() const;
    // Writes up to `room` selected indexes in order; returns how many were written.
    int Collect(int* out, int room) const;

  private:
    std::map<int, int> m_ranges; // first -> last, inclusive, neither overlapping nor touching
};

} // namespace win32::controls

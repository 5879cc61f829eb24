// Sorting items through a comparison the program supplies (list and tree views).
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace win32::controls
{

// A stable bottom-up merge sort whose every step stays within bounds whatever the comparison
// answers: the library's sorts may run past the ends when a comparison is not consistent.
template <class T, class Less> void MergeSort(std::vector<T>& v, Less less)
{
    const size_t n = v.size();
    std::vector<T> tmp(n);
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t lo = 0; lo < n; lo += 2 * width)
        {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            while (i < mid && j < hi)
                tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid)
                tmp[k++] = v[i++];
            while (j < hi)
                tmp[k++] = v[j++];
        }
        v.swap(tmp);
    }
}

} // namespace win32::controls

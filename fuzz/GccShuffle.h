// GCC's __builtin_shuffle for the clang fuzz build: the pixel code of the picture library
// permutes vector lanes with it, and clang has no such built-in. Forced into every source of a
// fuzz build (FuzzFlags.cmake); the lanes are picked one by one as GCC defines it (the mask taken
// modulo the lane count, or twice the lane count when two vectors are given).
#pragma once
#if defined(__clang__) && defined(__cplusplus)
template <class V, class M> inline V BrovistaGccShuffle(V a, M mask)
{
    constexpr int n = int(sizeof(V) / sizeof(a[0]));
    V r = a;
    for (int i = 0; i < n; ++i)
        r[i] = a[int(mask[i]) & (n - 1)];
    return r;
}

template <class V, class M> inline V BrovistaGccShuffle(V a, V b, M mask)
{
    constexpr int n = int(sizeof(V) / sizeof(a[0]));
    V r = a;
    for (int i = 0; i < n; ++i)
    {
        const int k = int(mask[i]) & (2 * n - 1);
        r[i] = k < n ? a[k] : b[k - n];
    }
    return r;
}
#define __builtin_shuffle BrovistaGccShuffle
#endif

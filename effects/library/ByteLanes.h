// Pixels as small vectors of byte (or wider) lanes, and the sorting network of nine that orders
// every lane at once: the rank filters sort blue, green and red side by side without branches.
#pragma once
#include <algorithm>
#include <cstdint>

namespace bytelanes
{

// Four byte lanes of one pixel, compared lane by lane.
typedef uint8_t Lanes __attribute__((vector_size(4)));

// Blue, green, red and a spare lane of 16 bits: room for values that sort after every byte.
typedef uint16_t WideLanes __attribute__((vector_size(8)));

template <class V> inline void Exchange(V& a, V& b)
{
    const V low = a < b ? a : b;
    b = a < b ? b : a;
    a = low;
}

// Each lane ascending, by a fixed network of 25 exchanges without branches: data-dependent branches
// of a plain sort mispredict on nearly every pixel. Written out so that the values stay in registers.
template <class V> inline void Sort9(V* v)
{
    Exchange(v[0], v[3]), Exchange(v[1], v[7]), Exchange(v[2], v[5]), Exchange(v[4], v[8]);
    Exchange(v[0], v[7]), Exchange(v[2], v[4]), Exchange(v[3], v[8]), Exchange(v[5], v[6]);
    Exchange(v[0], v[2]), Exchange(v[1], v[3]), Exchange(v[4], v[5]), Exchange(v[7], v[8]);
    Exchange(v[1], v[4]), Exchange(v[3], v[6]), Exchange(v[5], v[7]);
    Exchange(v[0], v[1]), Exchange(v[2], v[4]), Exchange(v[3], v[5]), Exchange(v[6], v[8]);
    Exchange(v[2], v[3]), Exchange(v[4], v[5]), Exchange(v[6], v[7]);
    Exchange(v[1], v[2]), Exchange(v[3], v[4]), Exchange(v[5], v[6]);
}

} // namespace bytelanes

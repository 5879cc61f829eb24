// Stretching a run of pixels onto another: for each axis, which source pixels lie under each
// destination pixel, nearest or averaged over the pixels each destination pixel covers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster
{

// How destination pixels take their source pixels: the one under their centre, the average of
// those they cover (weighted by the part covered), or all of those combined by AND or OR.
enum class Sampling
{
    Nearest,
    Average,
    And,
    Or,
};

// How one axis of the destination maps to the source.
struct AxisPlan
{
    int d0 = 0, d1 = 0;       // destination pixels drawn (surface coordinates)
    int s0 = 0, s1 = 0;       // source pixels read (image coordinates)
    bool identity = false;    // source pixel s0 + i under destination pixel d0 + i
    int step = 0;             // when not 0, nearest[i] = nearest[0] + i * step
    bool doubled = false;     // nearest[i] = nearest[0] + i / 2 (enlarging twice)
    std::vector<int> nearest; // source pixel under the centre of each destination pixel
    // Source pixels combined into each destination pixel (Average, And and Or sampling): those
    // of destination pixel i are taps[first[i] .. first[i + 1] - 1].
    bool multi = false;
    std::vector<int> first;
    std::vector<int> taps;
    std::vector<uint64_t> weights;
    uint64_t total = 1; // sum of the weights of one destination pixel
};

// Plans an axis: destination dstPos .. dstPos + dstExt (surface coordinates, clipped to
// clipLo .. clipHi), source srcPos .. srcPos + srcExt in a source of srcSize pixels. False when
// nothing is drawn.
bool PlanAxis(int64_t dstPos, int64_t dstExt, int64_t srcPos, int64_t srcExt, int clipLo, int clipHi,
              int srcSize, Sampling sampling, AxisPlan& p);

} // namespace raster

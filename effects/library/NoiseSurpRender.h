// The renders of the two noise reductions over neighbourhoods whose positions are clamped into the
// picture (border pixels repeated). Sort buffers are local to a render, so that tiles may be
// rendered by several threads at once.
#pragma once
#include "GRect.h"

#include <functional>

class PixChannel;
class PixMapARGB32;

// Row index in the rectangle -> false to cancel.
using NoiseRowStep = std::function<bool(unsigned)>;

// 3 x 3: when any colour byte differs from the sixth smallest of its nine values by more than the
// tolerance, all three bytes take those values.
int RenderNoiseSurp(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask, int tolerance, const NoiseRowStep& step);

// (2 radius + 1)^2: each byte takes the value at (n + 1) >> 1 of the sorted n neighbourhood values
// within the tolerance of its own.
int RenderNoiseSurpSel(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radius, int tolerance, const NoiseRowStep& step);

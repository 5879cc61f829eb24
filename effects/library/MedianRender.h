// The rank filters of the median family over a rectangular window cut off at the picture's borders:
// the histogram filter (median, spot removal) and the min-max filter (local minimum and maximum).
#pragma once
#include "GRect.h"

#include <functional>

class PixChannel;
class PixMapARGB32;

// The row step of a render: row index in the rectangle -> false to cancel.
using RankRowStep = std::function<bool(unsigned)>;

// Radii (and the spot threshold) beyond these are clamped, so that no window outgrows the 16-bit counts.
constexpr int kMedianMaxRadius = 63;

// Median of the opaque pixels of each window (rank max(n / 2, 1), 0 when none votes); with
// `spotThreshold` >= 0 a colour byte keeps its source value while it lies within the threshold of
// that median. The destination's alpha is kept; mask 0 keeps the source colour. kEffectDone or
// kEffectCancelled.
int RenderHistogramFilter(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask, int radiusX, int radiusY, int spotThreshold,
                          const RankRowStep& step);

// Minimum (or maximum) of each colour byte over the window.
int RenderMinMaxFilter(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radiusX, int radiusY, bool maximum,
                       const RankRowStep& step);

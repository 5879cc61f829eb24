// The edge-following search that the lasso session asks for its segments: the cheapest pixel path
// from a seed to a free end along the picture's edges. The tools give the session their search.
#pragma once
#include "GPoint.h"
#include "LiveWireResult.h"

#include <memory>

namespace BV
{
class Picture;
}

class LassoPathSearch
{
  public:
    LassoPathSearch() = default;
    LassoPathSearch(const LassoPathSearch&) = delete;
    LassoPathSearch& operator=(const LassoPathSearch&) = delete;
    virtual ~LassoPathSearch() = default;

    // Binds the picture; false when it cannot be searched (every search then answers none).
    virtual bool SetPicture(BV::Picture* picture) = 0;
    // Ends the search and frees its memory.
    virtual void Reset() = 0;
    // A new search from p that runs while no input waits.
    virtual void StartAt(const GPoint& p) = 0;
    // The path to p; none while input waits before it is found.
    virtual std::unique_ptr<LiveWireResult> PathTo(const GPoint& p) = 0;
    // Goes on while no input waits; the path to the last free end.
    virtual std::unique_ptr<LiveWireResult> Continue() = 0;
    // The path to the last free end, found without giving way.
    virtual std::unique_ptr<LiveWireResult> PathToNow() = 0;
    // A new search from a, run until b is reached; the path.
    virtual std::unique_ptr<LiveWireResult> FindPath(const GPoint& a, const GPoint& b) = 0;
};

// What the preview box renders its "After" view through: a render of one rectangle and the
// environment whose monitor gamma the views are shown with.
#pragma once
#include "GRect.h"

class EffectEnv;
class PixChannel;
class PixMapARGB32;

class EffectCallbackProvider
{
  public:
    EffectCallbackProvider() = default;
    EffectCallbackProvider(const EffectCallbackProvider&) = delete;
    EffectCallbackProvider& operator=(const EffectCallbackProvider&) = delete;
    virtual ~EffectCallbackProvider() = default;

    // Renders the rectangle (right and bottom exclusive) from the source into the destination,
    // limited by the mask when one is given: 0 done, 2 cancelled. Runs on the preview thread.
    virtual int Apply(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                      PixChannel* mask) = 0;
    virtual EffectEnv* GetEnv() = 0;
    // Takes the parameters that the following renders use. Called on the user-interface thread
    // while no render runs, so that a render never reads parameters the user is changing.
    virtual void TakeSnapshot() {}
    // The same for renders of up to `copies` row bands at once, each band on a private copy of its
    // own: returns how many copies took the parameters (at least 1). A provider that cannot render
    // concurrently keeps the default of one.
    virtual int TakeSnapshots(int copies)
    {
        (void)copies;
        TakeSnapshot();
        return 1;
    }
    // Apply on the given copy (below what the last TakeSnapshots returned). Renders on different
    // copies may run at once when their rectangles share no row.
    virtual int ApplyCopy(int copy, const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                          PixChannel* mask)
    {
        (void)copy;
        return Apply(rect, destination, source, mask);
    }
};

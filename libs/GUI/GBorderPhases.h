// The two images of a window-frame piece, of one size: for an active and for an inactive window.
// Each is owned and either may be none.
#pragma once
#include "GBitmap.h"

#include <memory>

class GBorderPhases
{
  public:
    // Takes the images.
    GBorderPhases(GBitmap* active, GBitmap* inactive);
    GBorderPhases(const GBorderPhases&) = delete;
    GBorderPhases& operator=(const GBorderPhases&) = delete;
    ~GBorderPhases();

    GBitmap* GetActive() const { return m_active.get(); }
    GBitmap* GetInactive() const { return m_inactive.get(); }

  private:
    std::unique_ptr<GBitmap> m_active;
    std::unique_ptr<GBitmap> m_inactive;
};

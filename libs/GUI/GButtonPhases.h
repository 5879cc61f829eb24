// The five state images of a skinned button, all of one size: normal, hot (mouse over), pressed,
// disabled and down (latched). Each is owned and any may be none.
#pragma once
#include "GBitmap.h"

#include <memory>

class GButtonPhases
{
  public:
    enum State : int
    {
        Normal = 0,
        Hot = 1,
        Pressed = 2,
        Disabled = 3,
        Down = 4,
        StateCount = 5
    };

    // Takes the images.
    GButtonPhases(GBitmap* normal, GBitmap* hot, GBitmap* pressed, GBitmap* disabled, GBitmap* down);
    // Copies every image of the source; one that is none stays none.
    GButtonPhases(const GButtonPhases& other);
    GButtonPhases& operator=(const GButtonPhases&) = delete;
    ~GButtonPhases();

    GBitmap* Get(int state) const
    {
        return state >= 0 && state < StateCount ? m_images[state].get() : nullptr;
    }
    GBitmap* GetNormal() const { return m_images[Normal].get(); }
    GBitmap* GetHot() const { return m_images[Hot].get(); }
    GBitmap* GetPressed() const { return m_images[Pressed].get(); }
    GBitmap* GetDisabled() const { return m_images[Disabled].get(); }
    GBitmap* GetDown() const { return m_images[Down].get(); }

  private:
    std::unique_ptr<GBitmap> m_images[StateCount];
};

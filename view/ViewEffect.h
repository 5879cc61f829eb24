// An effect laid over a picture rectangle while rendering only: the picture stays as it is (the crop
// tool darkens the area outside its rectangle with four of them).
#pragma once
#include "Effect.h"
#include "GRect.h"

#include <memory>
#include <vector>

class EffectFactory;

class ViewEffect
{
  public:
    // A new effect of the id from the factory (the Core's effect service when none is given), prepared
    // and without a preset; ok tells whether one was made.
    ViewEffect(EffectId id, const GRect& rect, bool& ok, EffectFactory* factory = nullptr);
    ViewEffect(const ViewEffect&) = delete;
    ViewEffect& operator=(const ViewEffect&) = delete;
    virtual ~ViewEffect();

    void SetRect(const GRect& rect) { m_rect = rect; }
    GRect GetRect() const { return m_rect; }
    Effect* GetEffect() const { return m_effect.get(); }

    // Runs the effect on the rectangle cut to the map, in place; true for an empty rectangle, else
    // whether the effect reported success.
    bool Apply(const GRect& rect, PixMapARGB32& map);

  private:
    std::unique_ptr<Effect> m_effect;
    GRect m_rect;
};

// A view's effects in the order they were added; not owned.
class ViewEffectVector : public std::vector<ViewEffect*>
{
};

// The interface of an effect object as layers and sessions hold it. A layer that owns an attached
// effect deletes it through the virtual destructor.
#pragma once
#include "GFunctor.h"
#include "GRect.h"
#include "GString.h"

#include <memory>

class GParamSet;
class PixMapARGB32;
class PixChannel;

// Built-in effects are numbered by one byte.
typedef unsigned char EffectId;

// FxPaint: no rendering of its own; a layer lays the paint colour (or the brush lays its dabs)
// into its effect pixels.
constexpr EffectId kEffectIdPaint = 36;

class Effect
{
  public:
    // Stores the current parameters into the set.
    virtual void SaveParamsToSet(GParamSet& params) = 0;
    // Takes the parameters from the set.
    virtual void LoadParamsFromSet(const GParamSet& params) = 0;
    virtual ~Effect() = default;
    virtual EffectId GetId() = 0;
    // The name shown to the user.
    virtual GString GetDisplayName() = 0;
    // The category that sorts the effect into its submenu of the effects menu; an effect without
    // one goes with the other filters.
    virtual int GetCategory() { return -1; }
    // True for the effects that are reached only through their tools, never through the menu.
    virtual bool IsMenuHidden() { return false; }
    // Pixels by which a layer grows every rectangle it asks the effect to render.
    virtual int GetMargin() { return 0; }
    // Renders the rectangle from the source into the destination, limited by the mask when one
    // is given; 0 when done, 2 when cancelled.
    virtual int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask) = 0;
    // Refreshes the parameter panel from the parameters.
    virtual void UpdatePanel() = 0;
    // True when the parameters would change nothing.
    virtual bool IsNeutral() = 0;
    // Ends the effect's progress display.
    virtual void ProgressEnd() = 0;

    // ---- Made by the effect service (the defaults serve effects without parameters)

    // False when the effect cannot be used; the service then deletes it.
    virtual bool Init() { return true; }
    // Sets the defaults (or, when wanted and possible, neutral parameters), keeps them as both
    // stored sets and lets changes reach the listener; true when neutral parameters were set.
    virtual bool InitParams(bool /*neutralWanted*/) { return false; }
    // Takes over the callback told when the parameters change.
    virtual void SetListener(std::unique_ptr<GFunctorBase1_void<Effect*>> /*listener*/) {}
    // Sets the parameters of the built-in preset and refreshes the panel.
    virtual void SelectPreset(int /*preset*/) {}
};

// A non-client button drawn from skin button phases (caption buttons, scroll arrows): the
// normal, mouse-over and pressed images; its size is the normal image's.
#pragma once
#include "NcButton.h"

class GButtonPhases;

class NcGcButton : public NcButton
{
  public:
    // The phases are not owned.
    explicit NcGcButton(GButtonPhases* phases);

    void Paint(TCanvas* canvas, bool drawnActive, const GPoint& offset) override;
    // Takes the size from the normal image; none changes nothing.
    void SetPhases(GButtonPhases* phases);
    GButtonPhases* GetPhases() const { return m_phases; }

  private:
    GButtonPhases* m_phases = nullptr;
};

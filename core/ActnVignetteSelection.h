// Softens the edges of the selection ("Vignette around mask").
#pragma once
#include "CompoundPictureAction.h"

#include <cstdint>

class ActnVignetteSelection : public CompoundPictureAction
{
  public:
    ActnVignetteSelection(BV::Picture* picture, int width) : CompoundPictureAction(picture), m_width(width) {}
    ~ActnVignetteSelection() override;

    // String 50159.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int32_t m_width;
};

// Grows the selection by a number of pixels, or shrinks it for a negative amount.
#pragma once
#include "CompoundPictureAction.h"

#include <cstdint>

class ActnGrowSelection : public CompoundPictureAction
{
  public:
    ActnGrowSelection(BV::Picture* picture, int amount) : CompoundPictureAction(picture), m_amount(amount) {}
    ~ActnGrowSelection() override;

    // String 49263 ("Grow Selection") for an amount of 1 or more, else 49264 ("Reduce selection").
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int32_t m_amount;
};

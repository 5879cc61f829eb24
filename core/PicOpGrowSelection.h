// Grows the selection by a number of pixels, or shrinks it for a negative amount.
#pragma once
#include "BackupSelectionPicOp.h"

#include <cstdint>

class PicOpGrowSelection : public BackupSelectionPicOp
{
  public:
    PicOpGrowSelection(BV::Picture* picture, int amount) : BackupSelectionPicOp(picture), m_amount(amount) {}

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    bool Execute() override;

  private:
    int32_t m_amount;
};

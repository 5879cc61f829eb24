// Mirrors the whole picture left to right or top to bottom; a mirror is its own reverse.
#pragma once
#include "CalcReversePicOp.h"

class PicOpFlipPicture : public CalcReversePicOp
{
  public:
    // horizontal not 0: left to right; 0: top to bottom.
    PicOpFlipPicture(BV::Picture* picture, unsigned char horizontal)
        : CalcReversePicOp(picture), m_horizontal(horizontal)
    {
    }

    OperationTarget GetTarget() const override { return otPicture; }
    // The picture's rectangle.
    ClipRect GetTargetRect() const override;
    bool Execute(bool reverse) override;

  private:
    unsigned char m_horizontal;
};

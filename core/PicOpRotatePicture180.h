// Turns the whole picture by half a turn; the same turn takes it back.
#pragma once
#include "CalcReversePicOp.h"

class PicOpRotatePicture180 : public CalcReversePicOp
{
  public:
    explicit PicOpRotatePicture180(BV::Picture* picture) : CalcReversePicOp(picture) {}

    OperationTarget GetTarget() const override { return otPicture; }
    // The picture's rectangle.
    ClipRect GetTargetRect() const override;
    // False when the picture could not be turned (it is then unchanged).
    bool Execute(bool reverse) override;
};

// Turns the whole picture by a quarter turn; backwards it turns the other way.
#pragma once
#include "CalcReversePicOp.h"

class PicOpRotatePicture90 : public CalcReversePicOp
{
  public:
    // direction 0 turns right (clockwise) when done, 1 turns left.
    PicOpRotatePicture90(BV::Picture* picture, unsigned char direction)
        : CalcReversePicOp(picture), m_direction(direction)
    {
    }

    OperationTarget GetTarget() const override { return otPicture; }
    // The picture's rectangle at the time of asking.
    ClipRect GetTargetRect() const override;
    bool ChangesSize() const override { return true; }
    bool Execute(bool reverse) override;

  private:
    unsigned char m_direction;
};

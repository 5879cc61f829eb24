// Moves an object to another place in the layer stack; backwards it moves back.
#pragma once
#include "CalcReversePicOp.h"

#include <cstdint>

class PicOpChangeLayerOrder : public CalcReversePicOp
{
  public:
    PicOpChangeLayerOrder(BV::Picture* picture, int from, int to)
        : CalcReversePicOp(picture), m_from(from), m_to(to)
    {
    }

    OperationTarget GetTarget() const override { return otPicture; }
    // The rectangles of the objects at the from and the to index: the moved object is at one of
    // them whichever way the operation last ran. Empty when there are none.
    ClipRect GetTargetRect() const override;
    // False unless both indices name objects.
    bool Execute(bool reverse) override;

  private:
    int32_t m_from;
    int32_t m_to;
};

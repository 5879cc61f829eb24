// Moves an object from one position to another (with its deformation corners when the flag is
// set); backwards it goes back.
#pragma once
#include "CalcReversePicOp.h"
#include "GPoint.h"

#include <cstdint>

class PicOpMoveObject : public CalcReversePicOp
{
  public:
    PicOpMoveObject(BV::Picture* picture, int index, unsigned char moveCorners, const GPoint& from,
                    const GPoint& to);

    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_index; }
    // In picture coordinates: the object's rectangle at both places; empty without the object.
    ClipRect GetTargetRect() const override;
    // False without the object.
    bool Execute(bool reverse) override;

  private:
    int32_t m_index;
    unsigned char m_moveCorners;
    GPoint m_from;
    GPoint m_to;
};

// Fills the area of similar colour around a point of a layer with the paint colour; backed up
// with the whole picture because the fill may reach any part of the background.
#pragma once
#include "BackupAllPicOp.h"
#include "GPoint.h"
#include "MagicWandParams.h"

#include <cstdint>

class PicOpFloodFill : public BackupAllPicOp
{
  public:
    // The point is in the layer's coordinates; fill 0 makes the operation fail without a change.
    PicOpFloodFill(BV::Picture* picture, unsigned char fill, int layerIndex, const GPoint& point,
                   const MagicWandParams& params, signed char mixOp, int transparency)
        : BackupAllPicOp(picture), m_fill(fill), m_layerIndex(layerIndex), m_point(point), m_params(params),
          m_mixOp(mixOp), m_transparency(transparency)
    {
    }

    bool ChangesSize() const override { return false; }
    bool Execute() override;

  private:
    unsigned char m_fill;
    int32_t m_layerIndex;
    GPoint m_point;
    MagicWandParams m_params;
    signed char m_mixOp;
    int32_t m_transparency;
};

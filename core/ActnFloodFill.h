// Fills the area of similar colour around a point of a layer ("Fill tool").
#pragma once
#include "GPoint.h"
#include "LayerAction.h"
#include "MagicWandParams.h"

#include <cstdint>

class ActnFloodFill : public LayerAction
{
  public:
    // The point is in the layer's coordinates; fill 0 makes the fill do nothing (and fail).
    ActnFloodFill(BV::Picture* picture, int layerIndex, unsigned char fill, const GPoint& point,
                  const MagicWandParams& params, signed char mixOp, int transparency)
        : LayerAction(picture, layerIndex), m_fill(fill), m_point(point), m_params(params), m_mixOp(mixOp),
          m_transparency(transparency)
    {
    }
    ~ActnFloodFill() override;

    // String 50353.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_fill;
    GPoint m_point;
    MagicWandParams m_params;
    signed char m_mixOp;
    int32_t m_transparency;
};

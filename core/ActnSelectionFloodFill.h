// Selects the area of similar colour around a point of the background ("Magic wand").
#pragma once
#include "CompoundPictureAction.h"
#include "GPoint.h"
#include "MagicWandParams.h"

class ActnSelectionFloodFill : public CompoundPictureAction
{
  public:
    // Mode 0 makes a new selection; 1 and 2 add to it. The point is in picture coordinates.
    ActnSelectionFloodFill(BV::Picture* picture, unsigned char mode, const GPoint& point,
                           const MagicWandParams& params)
        : CompoundPictureAction(picture), m_mode(mode), m_point(point), m_params(params)
    {
    }
    ~ActnSelectionFloodFill() override;

    // String 50201.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_mode;
    GPoint m_point;
    MagicWandParams m_params;
};

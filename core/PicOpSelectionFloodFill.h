// The magic wand: selects the area of similar colour around a point of the background, as a new
// selection (mode 0) or added to the present one.
#pragma once
#include "BackupSelectionPicOp.h"
#include "GPoint.h"
#include "MagicWandParams.h"

class PicOpSelectionFloodFill : public BackupSelectionPicOp
{
  public:
    PicOpSelectionFloodFill(BV::Picture* picture, unsigned char mode, const GPoint& point,
                            const MagicWandParams& params)
        : BackupSelectionPicOp(picture), m_mode(mode), m_point(point), m_params(params)
    {
    }

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    // A point outside the picture selects nothing (mode 0 still clears).
    bool Execute() override;

  private:
    unsigned char m_mode;
    GPoint m_point;
    MagicWandParams m_params;
};

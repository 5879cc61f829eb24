// Softens the selection's edges by blurring the mask, so that an effect fades out toward them.
#pragma once
#include "BackupSelectionPicOp.h"

#include <cstdint>

class PicOpVignetteSelection : public BackupSelectionPicOp
{
  public:
    // A width of 0 or less leaves the selection as it is.
    PicOpVignetteSelection(BV::Picture* picture, int width) : BackupSelectionPicOp(picture), m_width(width) {}

    // The picture's rectangle: the blur reaches anywhere the mask has an edge.
    ClipRect GetChangedRect() const override;
    bool Execute() override;

  private:
    int32_t m_width;
};

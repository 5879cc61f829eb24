// Draws one layer onto another (the callers merge objects into the background) with the source's
// position, transparency and mix operation; the target's pixels are backed up.
#pragma once
#include "BackupLayerPicOp.h"
#include "GRect.h"

#include <cstdint>

class PicOpMergeLayer : public BackupLayerPicOp
{
  public:
    // Records the source layer's rectangle now: the source may be gone when the change is asked
    // about later.
    PicOpMergeLayer(BV::Picture* picture, int targetIndex, int sourceIndex);

    bool ChangesPixels() const override { return true; }
    // The recorded source rectangle where it covers the target, in the target's coordinates.
    ClipRect GetChangedRect() const override;
    // False when either layer is missing.
    bool Execute() override;

  private:
    int32_t m_sourceIndex;
    GRect m_sourceRect;
};

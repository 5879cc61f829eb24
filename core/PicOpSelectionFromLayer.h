// Makes the selection from an object's alpha, where the object lies.
#pragma once
#include "BackupSelectionPicOp.h"

#include <cstdint>

class PicOpSelectionFromLayer : public BackupSelectionPicOp
{
  public:
    PicOpSelectionFromLayer(BV::Picture* picture, int layerIndex)
        : BackupSelectionPicOp(picture), m_layerIndex(layerIndex)
    {
    }

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    // False, nothing changed, for the background or an index that names no object.
    bool Execute() override;

  private:
    int32_t m_layerIndex;
};

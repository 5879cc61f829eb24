// A layer operation that can neither be reversed nor backed up: the picture runs it on its own
// (a brush line while the mouse drags) and the tool records one undoable action at the end.
#pragma once
#include "BackupPicOp.h"

#include <cstdint>

class NoBackupLayerPicOp : public BackupPicOp
{
  public:
    NoBackupLayerPicOp(BV::Picture* picture, int layerIndex) : BackupPicOp(picture), m_layerIndex(layerIndex)
    {
    }

    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_layerIndex; }
    // The changed rectangle moved by the layer's current position (unmoved without the layer).
    ClipRect GetTargetRect() const override;
    bool Backup(GStream&) override { return false; }
    bool Restore(GStream&) override { return false; }

    // In layer coordinates.
    virtual ClipRect GetChangedRect() const = 0;

  protected:
    int32_t m_layerIndex;
};

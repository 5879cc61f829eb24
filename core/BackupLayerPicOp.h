// An operation on one layer backed up as the pixels of its changed rectangle: the ARGB pixels,
// the attached effect's pixels and its paint mask, as the operation's flags say; with the size
// and the deformation first when the operation changes the layer's size.
#pragma once
#include "BackupPicOp.h"
#include "GPoint.h"

#include <cstdint>

namespace BV
{
class Layer;
}

class BackupLayerPicOp : public BackupPicOp
{
  public:
    // Records the layer's position now; the layer must exist.
    BackupLayerPicOp(BV::Picture* picture, int layerIndex);

    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_layerIndex; }
    // The changed rectangle moved by the recorded layer position.
    ClipRect GetTargetRect() const override;
    bool Backup(GStream& stream) override;
    bool Restore(GStream& stream) override;

    // In layer coordinates.
    virtual ClipRect GetChangedRect() const = 0;

  protected:
    int32_t m_layerIndex;
    GPoint m_layerPosition;

  private:
    // The rectangle the backup covers: the whole layer of the given size, or the changed one.
    GRect BackupRect(const GPoint& size) const;
    // The backup as Backup writes it, to the gathering writer.
    bool WriteBackup(GStream& stream) const;
    // The rectangle's parts, as the flags say.
    bool ReadRows(GStream& stream, BV::Layer& layer, const GRect& rect);
};

// Replaces the selection by the mask of a selection-mask file, read by the loader service.
#pragma once
#include "BackupSelectionPicOp.h"
#include "GFileName.h"

class PicOpLoadSelection : public BackupSelectionPicOp
{
  public:
    PicOpLoadSelection(BV::Picture* picture, const GFileName& fileName)
        : BackupSelectionPicOp(picture), m_fileName(fileName)
    {
    }

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    // False without a loader service or when the service cannot load the mask.
    bool Execute() override;

  private:
    GFileName m_fileName;
};

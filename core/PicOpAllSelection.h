// Selects the whole picture.
#pragma once
#include "BackupSelectionPicOp.h"

class PicOpAllSelection : public BackupSelectionPicOp
{
  public:
    explicit PicOpAllSelection(BV::Picture* picture) : BackupSelectionPicOp(picture) {}

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    bool Execute() override;
};

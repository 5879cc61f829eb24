// Turns the selection around: every mask byte becomes its complement.
#pragma once
#include "BackupSelectionPicOp.h"

class PicOpInvertSelection : public BackupSelectionPicOp
{
  public:
    explicit PicOpInvertSelection(BV::Picture* picture) : BackupSelectionPicOp(picture) {}

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    bool Execute() override;
};

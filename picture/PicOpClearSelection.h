// Empties the selection.
#pragma once
#include "BackupSelectionPicOp.h"

class PicOpClearSelection : public BackupSelectionPicOp
{
  public:
    explicit PicOpClearSelection(BV::Picture* picture) : BackupSelectionPicOp(picture) {}

    // The picture's rectangle.
    ClipRect GetChangedRect() const override;
    // Passes on the result of the selection's Clear, so a false there fails the operation.
    bool Execute() override;
};

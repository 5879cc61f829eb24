// A polygon (lasso) selection that makes a new selection (mode 0), adds to it (1) or takes from
// it (2).
#pragma once
#include "BackupSelectionPicOp.h"

class GPolygon;

class PicOpSelectionPolygon : public BackupSelectionPicOp
{
  public:
    // The point list is the caller's, not copied: the first Do closes it in place (appending its
    // first point) and fills it. Later toggles restore from the backup and never read it, so the
    // operation lets go of it once it is done.
    PicOpSelectionPolygon(BV::Picture* picture, unsigned char mode, GPolygon* points)
        : BackupSelectionPicOp(picture), m_mode(mode), m_points(points)
    {
    }

    // The picture's rectangle, for every mode.
    ClipRect GetChangedRect() const override;
    // Without a point list only mode 0's clearing happens.
    bool Execute() override;

  private:
    unsigned char m_mode;
    GPolygon* m_points;
};

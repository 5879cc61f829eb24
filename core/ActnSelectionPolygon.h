// A polygon selection drawn with the lasso ("Lasso mask").
#pragma once
#include "CompoundPictureAction.h"

class GPolygon;

class ActnSelectionPolygon : public CompoundPictureAction
{
  public:
    // Mode 0 makes a new selection, 1 adds to it, 2 takes from it. The point list is the
    // caller's, not copied: it is read (and closed in place) by the first do only.
    ActnSelectionPolygon(BV::Picture* picture, unsigned char mode, GPolygon* points)
        : CompoundPictureAction(picture), m_mode(mode), m_points(points)
    {
    }
    ~ActnSelectionPolygon() override;

    // String 49669.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_mode;
    GPolygon* m_points;
};

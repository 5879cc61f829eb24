// An ellipse selection inside a bounding rectangle, hard or soft-edged; it reports the area that
// the rectangle selection of the same arguments reports.
#pragma once
#include "PicOpSelectionRectangle.h"

class PicOpSelectionEllipse : public PicOpSelectionRectangle
{
  public:
    PicOpSelectionEllipse(BV::Picture* picture, unsigned char mode, const GRect& rect, int width)
        : PicOpSelectionRectangle(picture, mode, rect, width)
    {
    }

    bool Execute() override;
};

// A rectangle selection, hard or soft-edged, that makes a new selection (mode 0), adds to it (1)
// or takes from it (2).
#pragma once
#include "BackupSelectionPicOp.h"
#include "GRect.h"

#include <cstdint>

class PicOpSelectionRectangle : public BackupSelectionPicOp
{
  public:
    PicOpSelectionRectangle(BV::Picture* picture, unsigned char mode, const GRect& rect, int width);

    // A new selection changes the whole picture; adding and taking change the rectangle grown by
    // the soft edge and two pixels more, inside the picture.
    ClipRect GetChangedRect() const override;
    bool Execute() override;

  protected:
    unsigned char m_mode;
    GRect m_rect;
    int32_t m_width;
};

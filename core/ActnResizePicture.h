// Gives the picture a new canvas size ("Page size").
#pragma once
#include "CompoundPictureAction.h"
#include "GColor.h"
#include "GPoint.h"

// Holds the settings of a canvas resize by value until CreateSubActions passes them to
// PicOpResizePicture, so the caller's size and colour need not outlive the constructor call.
class ActnResizePicture : public CompoundPictureAction
{
  public:
    ActnResizePicture(BV::Picture* picture, const GPoint& size, unsigned char anchor, const GColor& fill)
        : CompoundPictureAction(picture), m_size(size), m_anchor(anchor), m_fill(fill)
    {
    }
    ~ActnResizePicture() override;

    // String 50005.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GPoint m_size;
    unsigned char m_anchor;
    GColor m_fill;
};

// An ellipse selection inside a rectangle, hard or soft-edged ("Round mask").
#pragma once
#include "CompoundPictureAction.h"
#include "GRect.h"

#include <cstdint>

class ActnSelectionEllipse : public CompoundPictureAction
{
  public:
    // Mode 0 makes a new selection, 1 adds to it, 2 takes from it; width is the soft edge of the
    // ellipse inscribed in the rectangle.
    ActnSelectionEllipse(BV::Picture* picture, unsigned char mode, const GRect& rect, int width)
        : CompoundPictureAction(picture), m_mode(mode), m_rect(rect), m_width(width)
    {
    }
    ~ActnSelectionEllipse() override;

    // String 49971.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_mode;
    GRect m_rect;
    int32_t m_width;
};

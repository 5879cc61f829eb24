// A rectangle selection, hard or soft-edged ("Rectangle mask").
#pragma once
#include "CompoundPictureAction.h"
#include "GRect.h"

#include <cstdint>

class ActnSelectionRectangle : public CompoundPictureAction
{
  public:
    // Mode 0 makes a new selection, 1 adds to it, 2 takes from it; width is the soft edge.
    ActnSelectionRectangle(BV::Picture* picture, unsigned char mode, const GRect& rect, int width)
        : CompoundPictureAction(picture), m_mode(mode), m_rect(rect), m_width(width)
    {
    }
    ~ActnSelectionRectangle() override;

    // String 49940.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_mode;
    GRect m_rect;
    int32_t m_width;
};

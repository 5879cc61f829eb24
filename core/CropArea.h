// The crop area that the crop tool pulls over a picture, as the crop session confirms it.
#pragma once
#include "GRect.h"

namespace BV
{
class Picture;
}

class CropArea
{
  public:
    CropArea() = default;
    CropArea(const CropArea&) = delete;
    CropArea& operator=(const CropArea&) = delete;
    virtual ~CropArea() = default;

    // The crop area, in picture coordinates.
    virtual GRect GetCropRect() const = 0;
    // Removes the crop overlay from the picture's windows.
    virtual void RemoveOverlays(BV::Picture* picture) = 0;
};

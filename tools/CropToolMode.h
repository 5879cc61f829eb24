// The crop tool (tool 10): the user pulls a crop area over the picture and confirms it through
// the crop session's buttons.
#pragma once
#include "GRect.h"
#include "ToolMode.h"

namespace BV
{
class Picture;
}

class CropToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 10;

    CropToolMode() : ToolMode(kId, 0) {}

    // The crop area of the tool's overlay, in picture coordinates.
    GRect GetCropRect() const { return m_cropRect; }
    void SetCropRect(const GRect& rect)
    {
        m_cropRect = rect;
        m_hasOverlay = true;
    }
    // Removes the crop overlay from the picture's windows.
    void RemoveOverlays(BV::Picture*) { m_hasOverlay = false; }
    bool HasOverlay() const { return m_hasOverlay; }

  private:
    GRect m_cropRect;
    bool m_hasOverlay = false;
};

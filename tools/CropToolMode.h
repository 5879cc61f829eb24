// The crop tool (tool 10): the user pulls a crop area over the picture and confirms it through
// the crop session's buttons.
#pragma once
#include "CropArea.h"
#include "GRect.h"
#include "ToolMode.h"

#include <new>

namespace BV
{
class Picture;
}

class CropToolMode : public ToolMode, public CropArea
{
  public:
    static constexpr ToolModeId kId = 10;

    CropToolMode() = default;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) CropToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupObject; }
    GString GetToolName() const override { return GString("Crop"); }
    // The panel comes with the crop tool's own work.
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }

    // The crop area of the tool's overlay, in picture coordinates.
    GRect GetCropRect() const override { return m_cropRect; }
    void SetCropRect(const GRect& rect)
    {
        m_cropRect = rect;
        m_hasOverlay = true;
    }
    // Removes the crop overlay from the picture's windows.
    void RemoveOverlays(BV::Picture*) override { m_hasOverlay = false; }
    bool HasOverlay() const { return m_hasOverlay; }

  private:
    GRect m_cropRect;
    bool m_hasOverlay = false;
};

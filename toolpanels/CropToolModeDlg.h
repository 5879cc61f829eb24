// The crop tool's option panel: it lists no controls; while the crop tool is current the bar
// shows only the crop session's confirm and cancel buttons.
#pragma once
#include "CropPanel.h"
#include "ToolParamsDlg.h"

class CropToolModeDlg : public ToolParamsDlg, public CropPanel
{
  public:
    CropToolModeDlg() = default;
    ToolParamsDlg* GetDialog() override { return this; }
};

// The crop tool's confirmation: the crop area waits on the picture until the user confirms it
// (the picture is cropped) or drops it.
#pragma once
#include "ToolModalSession.h"

class CropArea;

class CropModalSession : public ToolModalSession
{
  public:
    // The crop tool's area is not owned.
    CropModalSession(BV::Picture* picture, CropArea* cropTool);

    unsigned char GetType() const override { return TypeCropModal; }
    // Shows the confirmation buttons of the tool-parameter bar; true.
    bool Start() override;
    // Hides the buttons and the crop overlay; with commit crops the picture to the crop area
    // (cut to the picture) and returns the done crop action, none when nothing was cropped.
    PictureAction* Finish(bool commit, bool undoable) override;
    GString GetCloseQuestion() const override;

  private:
    CropArea* m_cropTool;
};

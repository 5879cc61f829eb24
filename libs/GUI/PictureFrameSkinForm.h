// A picture window: a resizable skinned form living inside the main window's picture area, which
// it tells when it is maximized, restored or closed.
#pragma once
#include "ResizeSkinForm.h"

namespace BV
{
class Picture;
}

class PictureFrameSkinForm : public ResizeSkinForm
{
  public:
    PictureFrameSkinForm(TComponent* owner, GcPictureFramePanel* pictureArea);
    AnsiString ClassName() const override { return "PictureFrameSkinForm"; }
    // The picture the window shows, by which the picture area finds it; none here.
    virtual BV::Picture* GetPicture() const { return nullptr; }
};

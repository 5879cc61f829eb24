/*
 * Connects the deformation and crop tool modes to the program through hooks that make their panels
 * and reach the picture window and the picture browser. Each host is filled by position, so the
 * hooks must keep the order in which the host type declares its members. Removal replaces both
 * hosts with empty ones.
 */
#include "ObjectToolHosts.h"

#include "CropToolMode.h"
#include "CropToolModeDlg.h"
#include "DeformationToolMode.h"
#include "DeformationToolModeDlg.h"
#include "PicBrowser.h"
#include "TMainForm.h"
#include "TPicFrame.h"

#include <new>

void InstallObjectToolHosts()
{
    // With nothrow, running out of memory for the panel object gives the tool a null panel instead
    // of an exception.
    DeformationToolMode::SetHost({[](DeformationToolMode* tool) -> DeformationPanel*
                                  { return new (std::nothrow) DeformationToolModeDlg(tool); },
                                  [](ToolView* view, const std::vector<GDropSourceTypeHandler*>& handlers)
                                  {
                                      // Only a picture window can start the drag; any other view,
                                      // or null, ends the hook here.
                                      auto* frame = dynamic_cast<TPicFrame*>(view);
                                      if (!frame)
                                          return;
                                      // The handlers are on the frame for this one drag only. They
                                      // are removed after it so that a later drag does not offer
                                      // them again.
                                      for (GDropSourceTypeHandler* handler : handlers)
                                          frame->AddDragSourceHandler(handler);
                                      DWORD effect = 0;
                                      frame->DoDragDrop(&effect);
                                      for (GDropSourceTypeHandler* handler : handlers)
                                          frame->RemoveDragSourceHandler(handler);
                                  },
                                  [](BV::Picture* picture)
                                  {
                                      if (MainForm && MainForm->PicBrowserForm)
                                          MainForm->PicBrowserForm->UpdatePictureName(picture);
                                  }});
    CropToolMode::SetHost({[](CropToolMode*) -> CropPanel* { return new (std::nothrow) CropToolModeDlg(); },
                           [](BV::Picture* picture) -> PictureView*
                           {
                               // The crop is drawn in the window it was pulled in, the active one.
                               TPicFrame* frame = MainForm ? MainForm->GetActiveFrame() : nullptr;
                               // The active window may show another picture; null then keeps the
                               // crop from being drawn over the wrong one.
                               return frame && frame->GetPicture() == picture ? frame->GetView() : nullptr;
                           },
                           nullptr});
}

void RemoveObjectToolHosts()
{
    DeformationToolMode::SetHost({});
    CropToolMode::SetHost({});
}

// Takes device-independent bitmaps (format key -3) dropped on a picture window.
#pragma once
#include "GDropTargetTypeHandler.h"

class TPicFrame;

class PicFrameDropDIBHandler : public GDropTargetTypeHandler
{
  public:
    explicit PicFrameDropDIBHandler(TPicFrame* frame) : m_frame(frame) {}
    GClipboardFormat GetFormat() override;
    bool Drop(void* data, size_t length, const POINTL* point) override;

  private:
    TPicFrame* m_frame;
};

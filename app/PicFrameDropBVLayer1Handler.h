// Takes layers in the program's own format ("Brovista Layer 1.0", format key 1) dropped on a
// picture window.
#pragma once
#include "GDropTargetTypeHandler.h"

class TPicFrame;

class PicFrameDropBVLayer1Handler : public GDropTargetTypeHandler
{
  public:
    explicit PicFrameDropBVLayer1Handler(TPicFrame* frame) : m_frame(frame) {}
    GClipboardFormat GetFormat() override;
    bool Drop(void* data, size_t length, const POINTL* point) override;

  private:
    TPicFrame* m_frame;
};

// The block-wise rendering view of one picture: the picture windows, the object manager and the
// thumbnails compose the picture through it in square blocks. Every picture makes its own view
// and deletes it with itself.
#pragma once
#include "GPoint.h"

class PictureView
{
  public:
    // Blocks of 256 x 256 pixels.
    PictureView();
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;
    virtual ~PictureView();

    // Block sides are 1 << shift pixels.
    int GetBlockShift() const { return m_blockShift; }
    const GPoint& GetBlockSize() const { return m_blockSize; }

  private:
    int m_blockShift;
    GPoint m_blockSize;
};

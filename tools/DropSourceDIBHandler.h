// The object dragged out of a picture window as a device-independent bitmap: a 40-byte header
// (negative height for top-down rows, 32 bits per pixel) and the pixels with their alpha. The
// handler owns its block; the drag hands out copies.
#pragma once
#include "GDropSourceTypeHandler.h"

namespace BV
{
class Layer;
}

class DropSourceDIBHandler : public GDropSourceTypeHandler
{
  public:
    // The bitmap of the layer; ok tells whether it could be made.
    DropSourceDIBHandler(const BV::Layer* layer, bool& ok);
    ~DropSourceDIBHandler() override;
    DropSourceDIBHandler(const DropSourceDIBHandler&) = delete;
    DropSourceDIBHandler& operator=(const DropSourceDIBHandler&) = delete;

    GClipboardFormat GetFormat() override { return kClipboardDib; }
    HGLOBAL GetData() override { return m_block; }

  private:
    HGLOBAL m_block;
};

// The object dragged out of a picture window in the program's own layer format (key 1): the
// object with its name, mix operation, transparency, deformation and undeformed pixels. The
// handler owns its block; the drag hands out copies.
#pragma once
#include "GDropSourceTypeHandler.h"

namespace BV
{
class Picture;
}

class DropSourceBVLayer1Handler : public GDropSourceTypeHandler
{
  public:
    static constexpr GClipboardFormat kFormat = 1;

    // The block of the picture's current layer; ok tells whether it could be made.
    DropSourceBVLayer1Handler(BV::Picture* picture, bool& ok);
    ~DropSourceBVLayer1Handler() override;
    DropSourceBVLayer1Handler(const DropSourceBVLayer1Handler&) = delete;
    DropSourceBVLayer1Handler& operator=(const DropSourceBVLayer1Handler&) = delete;

    GClipboardFormat GetFormat() override { return kFormat; }
    HGLOBAL GetData() override { return m_block; }

  private:
    HGLOBAL m_block;
};

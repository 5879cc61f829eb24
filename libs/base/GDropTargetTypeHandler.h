// What a drop target does with a block of one format.
#pragma once
#include "GClipboardFormat.h"

#include <cstddef>

class GDropTargetTypeHandler
{
  public:
    virtual GClipboardFormat GetFormat() = 0;
    // data: the locked bytes of the dropped block, length of them (the block may come from
    // another program: nothing beyond them is read); point: the drop point in screen coordinates.
    // True when the handler took the data; false tells the source that nothing was dropped, so
    // that a moving source keeps its original.
    virtual bool Drop(void* data, size_t length, const POINTL* point) = 0;
    virtual ~GDropTargetTypeHandler() = default;
};

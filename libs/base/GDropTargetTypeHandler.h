// What a drop target does with a block of one format.
#pragma once
#include "GClipboardFormat.h"

class GDropTargetTypeHandler
{
  public:
    virtual GClipboardFormat GetFormat() = 0;
    // data: the locked bytes of the dropped block; point: the drop point in screen coordinates.
    virtual void Drop(void* data, const POINTL* point) = 0;
    virtual ~GDropTargetTypeHandler() = default;
};

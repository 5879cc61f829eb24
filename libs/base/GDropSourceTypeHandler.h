// What a drag source offers in one format.
#pragma once
#include "GClipboardFormat.h"

class GDropSourceTypeHandler
{
  public:
    virtual GClipboardFormat GetFormat() = 0;
    // The data in that format; the handler keeps the block, the drag hands out copies.
    virtual HGLOBAL GetData() = 0;
    virtual ~GDropSourceTypeHandler() = default;
};

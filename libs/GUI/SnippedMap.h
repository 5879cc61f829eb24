// The named snippets of a skin; the map owns the bitmaps. Names compare byte-wise.
#pragma once
#include "GBitmap.h"
#include "GMap.h"
#include "GString.h"

class SnippedMap : public GPtrOwnerMap<GString, GBitmap*>
{
  public:
    ~SnippedMap() override = default;
};

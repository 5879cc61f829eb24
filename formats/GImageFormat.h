// Format ids of the picture formats the program reads and writes. The ids are fixed: they are
// stored in settings and order every list of formats the program shows.
#pragma once
#include "GVector.h"

typedef unsigned char GImageFormat;

// The ids of the formats are given by their loaders (GImageLoader::GetFormat) and listed in the
// format table (GImageFormatTable.h); 0 is no format.
inline constexpr GImageFormat ImageFormatNone = 0;

// An ordered list of format ids.
class ImageFormatVector : public GVector<GImageFormat>
{
  public:
    using GVector<GImageFormat>::GVector;
};

// The filter record's displayPixels procedure: draws a rectangle of a plug-in's pixel map into a
// device context through the monitor gamma tables, over a checkerboard where the map's masks
// leave it uncovered.
#pragma once
#include "PIFilter.h"

extern "C" OSErr PSDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                 int32_t dstCol, void* platformContext);

// The same with the gamma tables given (768 bytes: red, green, blue), for callers outside a run.
OSErr DisplayPixelMap(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                      void* platformContext, const unsigned char* gammaTables);

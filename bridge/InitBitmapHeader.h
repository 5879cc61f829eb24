// Fills the header of a bottom-up, uncompressed bitmap.
#pragma once
#include "dib.h"

void InitBitmapHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bitCount);

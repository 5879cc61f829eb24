#include "InitBitmapHeader.h"

#include <cstring>

void InitBitmapHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bitCount)
{
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = WORD(bitCount);
    header->biCompression = BI_RGB;
    // Rows padded to 4 bytes; computed wide and narrowed, callers keep sizes within the limits.
    const int64_t rowBytes = ((int64_t(width) * bitCount + 31) / 32) * 4;
    header->biSizeImage = DWORD(rowBytes * (height < 0 ? -int64_t(height) : int64_t(height)));
    header->biXPelsPerMeter = 180;
    header->biYPelsPerMeter = 180;
}

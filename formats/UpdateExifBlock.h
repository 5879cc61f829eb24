// Rewrites of a raw EXIF block (the layout of ExifTags::GetRawBlock: the 2-byte big-endian length
// L that counts itself, "Exif", two zero bytes, then the TIFF data; one malloc'ed allocation) for
// a picture of a new size: the image size of the Exif directory and the embedded JPEG thumbnail.
#pragma once
#include <cstdint>

// Turns a whole JPEG held in memory by a transform code (1 to 7 as the lossless JPEG transforms
// number them) without loss. Gives a new malloc'ed JPEG with its length in length, or none.
using JpegMemoryTransform = unsigned char* (*)(const unsigned char* data, unsigned long& length,
                                               unsigned char code);

// Brings the block up to date for a picture of width x height:
// - ExifImageWidth and ExifImageHeight (40962, 40963) of the Exif directory become the new size,
//   written as LONG;
// - code 0 with makeThumbnail: a new thumbnail of at most 160 x 120 is made from the pixels
//   (width x height, bytes blue, green, red, alpha, rows top first) and replaces the old one;
// - code 1 to 7: the old thumbnail is turned by transformThumbnail with the same code (the
//   lossless JPEG transforms pass their in-memory transform; without one the thumbnail stays).
// A block with a new thumbnail is a new allocation that ends with it (whatever followed the old
// thumbnail is dropped); the old block is freed and JpegIFByteCount (514) holds the new length.
// Returns the length of the new thumbnail, 0 when none was replaced (no block, no thumbnail in it,
// a coding failure, or a block that would not fit an APP1 segment).
int UpdateExifBlock(unsigned char*& block, const unsigned char* pixels, int width, int height,
                    unsigned char code, bool makeThumbnail, JpegMemoryTransform transformThumbnail = nullptr);

// The size of the thumbnail that UpdateExifBlock makes of a width x height picture: the picture's
// own size up to 160 x 120, else scaled into 160 x 120 keeping the aspect (at least 1 x 1).
void ExifThumbnailSize(int width, int height, int& thumbnailWidth, int& thumbnailHeight);

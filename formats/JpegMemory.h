// Small JPEG routines on data held in memory: the lossless transform of an EXIF thumbnail, and
// the compress-and-decompress round trip of the JPEG save preview.
//
// Pixels are 32-bit, bytes blue, green, red, alpha, rows one after another without padding.
// Compressed data handed out is allocated with malloc; the caller frees it with free. Every
// routine ends without result on any codec error, with nothing allocated left behind.
#pragma once
#include "JpegTransform.h"

#include <cstdint>

// Transforms a whole JPEG (code, trim on, no markers copied). On success returns the new data
// and sets length to its size; none on failure, length unchanged.
unsigned char* JpegLosslessTransform(const unsigned char* data, unsigned long& length, JpegTransform code);

// Compresses width x height pixels as a baseline (or progressive) JPEG at the quality (0..100),
// every component sampled 1 x 1, no JFIF marker. With an EXIF block (a malloc'ed raw block:
// 2-byte big-endian length, "Exif", two zero bytes, TIFF data), the block is first brought up
// to date with UpdateExifBlock (size and a thumbnail of these pixels; it may be replaced) and
// written as APP1. Returns the data and sets length; none on failure.
unsigned char* CompressToJpegMemory(const unsigned char* pixels, uint32_t width, uint32_t height,
                                    uint32_t& length, int quality, bool progressive,
                                    unsigned char** exifBlock);

// Decodes JPEG data into width x height target pixels: blue, green and red are written (grey
// into all three), alpha stays as it was; data of other than 1 or 3 components leaves the rows
// as they were. False on a codec error (the target may then be partly written) and when the
// data has another size (the target untouched).
bool DecompressJpegMemory(const unsigned char* data, uint32_t length, unsigned char* target, uint32_t width,
                          uint32_t height);

// Compresses the source pixels and decodes the result into the target (same size), so that the
// target shows the JPEG's losses; the target keeps the source's alpha. Sets length to the
// compressed size. False when compressing fails (the target untouched) or decoding fails.
// With an EXIF block, the block is brought up to date as CompressToJpegMemory does.
bool JpegRoundTrip(const unsigned char* source, unsigned char* target, uint32_t width, uint32_t height,
                   int quality, bool progressive, uint32_t& length, unsigned char** exifBlock);

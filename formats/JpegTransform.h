// Lossless turning and mirroring of JPEG files on their DCT coefficients, on libjpeg's
// coefficient access. The pixels are never decoded, so nothing is lost.
//
// A transform runs in these steps, with a decompressor `src` and a compressor `dst`:
//   JpegCopyMarkersSetup(src, mode);
//   jpeg_read_header(src, TRUE);
//   JpegTransformRequestWorkspace(src, options);
//   srcArrays = jpeg_read_coefficients(src);
//   jpeg_copy_critical_parameters(src, dst);
//   dstArrays = JpegTransformAdjustParameters(src, dst, srcArrays, options);
//   jpeg_write_coefficients(dst, dstArrays);
//   JpegCopyMarkersExecute(src, dst, mode);
//   JpegTransformExecute(src, dst, srcArrays, options);
//   jpeg_finish_compress(dst);
// Every step may raise a libjpeg error through the codec objects' error managers; the caller
// catches it (JpegErrorTrap.h). The steps themselves hold no C++ objects a jump could skip.
#pragma once
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// The transform code.
using JpegTransform = unsigned char;
enum : JpegTransform
{
    JpegTransformNone = 0,
    JpegFlipHorizontal = 1, // mirror left to right
    JpegFlipVertical = 2,   // mirror top to bottom
    JpegTranspose = 3,      // mirror across the top-left to bottom-right diagonal
    JpegTransverse = 4,     // mirror across the other diagonal
    JpegRotate90 = 5,       // clockwise
    JpegRotate180 = 6,
    JpegRotate270 = 7,
};

struct JpegTransformOptions
{
    JpegTransform transform = JpegTransformNone;
    // Drop the partial iMCU column or row at an edge that would have to move to the opposite
    // side: those blocks cannot be mirrored without loss.
    bool trim = true;
    // Keep only the luminance of a YCbCr file (or a grey file as it is).
    bool forceGreyscale = false;

    // Filled by JpegTransformRequestWorkspace: the components written, and the destination
    // coefficient arrays (none for codes 0 and 1, which work on the source's arrays).
    int numComponents = 0;
    jvirt_barray_ptr* workspace = nullptr;
};

// Which markers of the source go into the result.
enum MarkerCopyMode : unsigned char
{
    MarkerCopyNone = 0,     // only what the compressor writes itself
    MarkerCopyComments = 1, // COM markers
    MarkerCopyAll = 2,      // COM and APP0 to APP15
};

// Caps the memory of the decompressor that reads input of this many bytes, so that a small
// damaged file that claims a huge picture fails instead of claiming gigabytes for coefficient
// arrays. The cap allows every picture such a file can really hold. After jpeg_create_decompress.
void JpegTransformLimitMemory(j_decompress_ptr src, uint64_t inputLength);

// Asks the decompressor to keep the markers to copy; before jpeg_read_header.
void JpegCopyMarkersSetup(j_decompress_ptr src, MarkerCopyMode mode);

// Requests the destination coefficient arrays from the decompressor's memory manager; after
// jpeg_read_header, before jpeg_read_coefficients.
void JpegTransformRequestWorkspace(j_decompress_ptr src, JpegTransformOptions& options);

// After jpeg_copy_critical_parameters: gives the compressor the transformed (and trimmed) size,
// sampling and quantization tables, and rewrites the kept EXIF markers for the new size (a
// file with EXIF gets no JFIF marker). Returns the arrays to hand to jpeg_write_coefficients.
jvirt_barray_ptr* JpegTransformAdjustParameters(j_decompress_ptr src, j_compress_ptr dst,
                                                jvirt_barray_ptr* srcArrays, JpegTransformOptions& options);

// Writes the kept markers in the order read; after jpeg_write_coefficients. JFIF and Adobe
// markers are left out where the compressor writes its own.
void JpegCopyMarkersExecute(j_decompress_ptr src, j_compress_ptr dst, MarkerCopyMode mode);

// Moves the coefficients from the source arrays into the destination arrays (or mirrors the
// source arrays in place for code 1); after jpeg_write_coefficients, before
// jpeg_finish_compress.
void JpegTransformExecute(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr* srcArrays,
                          JpegTransformOptions& options);

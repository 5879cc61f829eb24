// The JPEG logic shared by the JPEG format and its scrambled NVB variant: header and preview,
// decoding and encoding through libjpeg over a GStream (CxFileJpg).
//
// Fatal library errors come back as result code 11: the error handler jumps back to the function
// that called the library, which keeps no objects with destructors while the library runs.
#pragma once
#include "GImageLoader.h"

class ExifTags;

class JPGLoader : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    bool DecodesOpaque() const override { return true; }
    JPGLoader();

    // Describes the picture (size, resolution from the JFIF density, pixel format) and, with a
    // request, renders the preview, from the EXIF thumbnail when tryThumbnail is set and the
    // thumbnail of tags is larger than the box. 0, or 1 (too little data), 11 (library error),
    // 12 (no memory), 15 (unsupported component count).
    unsigned char ReadJpegHeader(GStream& stream, GImage& image, GPreviewRequest* request, bool tryThumbnail,
                                 ExifTags* tags);
    // Decodes into the one 32-bit description with the library's accurate settings. 0, 6, 7, 10
    // (another size than the header said), 11, 16 (no buffer), 1 (the data ended early).
    unsigned char DecodeJpeg(GStream& stream, GImage& image);
    // Writes the one 32-bit description with "Quality", "Progressive" and, with "HoldExif", the
    // picture's EXIF block brought up to date. 0, 6, 7, 11, 16.
    unsigned char EncodeJpeg(GStream& stream, GImage& image);
};

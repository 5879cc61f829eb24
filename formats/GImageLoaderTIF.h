// Tagged Image File Format files through libtiff: whatever the library's RGBA interface reads
// (every compression, photometric interpretation, bit depth, strips and tiles) in any of the eight
// orientations, the first picture of the file; saved as 8-bit RGB strips.
#pragma once
#include "GImageLoader.h"

inline constexpr GImageFormat ImageFormatTIF = 18;

class GImageLoaderTIF : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return false; }
    bool DecodesOpaque() const override { return true; }
    GImageLoaderTIF();

    GImageFormat GetFormat() const override { return ImageFormatTIF; }
    GString GetDescription() const override { return "Tagged Image File Format"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // "Compression" 0 none, 1 PackBits, 2 LZW, any other Deflate (both with the horizontal predictor).
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

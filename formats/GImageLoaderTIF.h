// Tagged Image File Format files through libtiff: whatever the library's RGBA interface reads
// (every compression, photometric interpretation, bit depth, strips and tiles) in any of the eight
// orientations, the first picture of the file; saved as 8-bit RGB strips.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderTIF : public GFileImageLoader
{
public:
    GImageLoaderTIF();

    GImageFormat GetFormat() const override { return ImageFormatTIF; }
    GString GetDescription() const override { return "Tagged Image File Format"; }
    GString GetExtensions() const override { return "tif;tiff"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    unsigned char ReadHeader(const GString& fileName, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GString& fileName, GImage& image) override;
    // "Compression" 0 none, 1 PackBits, 2 LZW, any other Deflate (both with the horizontal predictor).
    unsigned char Encode(const GString& fileName, GImage& image) override;
};

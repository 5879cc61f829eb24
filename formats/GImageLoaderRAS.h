// Sun Rasterfile files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderRAS : public GStreamImageLoader
{
  public:
    GImageLoaderRAS();

    GImageFormat GetFormat() const override { return ImageFormatRAS; }
    GString GetDescription() const override { return "Sun Rasterfile"; }
    GString GetExtensions() const override { return "ras;rast;sun"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    // Reads 1-, 8- and 24-bit files, raw or run-length coded.
    unsigned char ReadHeader(GStream& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(GStream& source, GImage& image) override;
    // Writes the first layer as a raw 24-bit file.
    unsigned char Encode(GStream& target, GImage& image) override;
};

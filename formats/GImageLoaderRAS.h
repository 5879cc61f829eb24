// Sun Rasterfile files.
#pragma once
#include "GImageLoader.h"

inline constexpr GImageFormat ImageFormatRAS = 15;

class GImageLoaderRAS : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderRAS();

    GImageFormat GetFormat() const override { return ImageFormatRAS; }
    GString GetDescription() const override { return "Sun Rasterfile"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    // Reads 1-, 8- and 24-bit files, raw or run-length coded.
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // Writes the first layer as a raw 24-bit file.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

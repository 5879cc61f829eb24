// Portable Network Graphics files through libpng: every colour type and bit depth, interlaced or
// not, read into 32-bit pixels with the file's transparency; saved as 8-bit RGB or RGBA.
#pragma once
#include "GImageLoader.h"

inline constexpr GImageFormat ImageFormatPNG = 10;

class GImageLoaderPNG : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return false; }
    GImageLoaderPNG();

    GImageFormat GetFormat() const override { return ImageFormatPNG; }
    GString GetDescription() const override { return "Portable Network Graphics"; }
    bool SupportsAlpha() const override { return true; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    // "DecodeAlpha" false makes every pixel opaque.
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // "EncodeAlpha" chooses RGBA or RGB; "CompressionLevel" -1 (library default) or 0 to 9.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

// Amiga Interchange Format files.
#pragma once
#include "GImageLoader.h"

inline constexpr GImageFormat ImageFormatLBM = 16;

class GImageLoaderLBM : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderLBM();

    GImageFormat GetFormat() const override { return ImageFormatLBM; }
    GString GetDescription() const override { return "Amiga Interchange Format"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }

    // Reads interleaved-bitplane ("ILBM") and chunky ("PBM ") pictures of 1 to 8 or 24 planes,
    // uncompressed or byte-run coded.
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
};

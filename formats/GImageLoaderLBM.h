// Amiga Interchange Format files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderLBM : public GStreamImageLoader
{
  public:
    GImageLoaderLBM();

    GImageFormat GetFormat() const override { return ImageFormatLBM; }
    GString GetDescription() const override { return "Amiga Interchange Format"; }
    GString GetExtensions() const override { return "lbm;iff"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }

    // Reads interleaved-bitplane ("ILBM") and chunky ("PBM ") pictures of 1 to 8 or 24 planes,
    // uncompressed or byte-run coded.
    unsigned char ReadHeader(GStream& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(GStream& source, GImage& image) override;
};

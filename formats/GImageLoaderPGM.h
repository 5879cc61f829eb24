// Portable Greymap files.
#pragma once
#include "GImageLoaderPNM.h"

inline constexpr GImageFormat ImageFormatPGM = 12;

class GImageLoaderPGM : public GImageLoaderPNM
{
  public:
    GImageLoaderPGM();

    GImageFormat GetFormat() const override { return ImageFormatPGM; }
    GString GetDescription() const override { return "Portable Greymap"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
    // Only grey levels are kept; the saver converts the colours itself.
    void AddEncodingLimits(GImage& image, GEncodingLimits& limits) override;
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

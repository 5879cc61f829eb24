// Windows Icon files through the imaging kit: the largest picture of an icon is read; one
// picture of at most 256 x 256 pixels is written.
#pragma once
#include "GCxImageLoader.h"

inline constexpr GImageFormat ImageFormatICO = 3;

class GImageLoaderICO : public GCxImageLoader
{
  public:
    GImageLoaderICO();

    GImageFormat GetFormat() const override { return ImageFormatICO; }
    GString GetDescription() const override { return "Windows Icon"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
    // Pictures wider or higher than 255 pixels are scaled down by the caller first.
    void AddEncodingLimits(GImage& image, GEncodingLimits& limits) override;
    uint32_t GetCxImageType() const override;
};

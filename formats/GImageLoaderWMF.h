// Windows metafiles (WMF and EMF) through the imaging kit, played into a picture of the size
// the file gives. Read only; recognised by the extension alone.
#pragma once
#include "GCxImageLoader.h"

inline constexpr GImageFormat ImageFormatWMF = 2;

class GImageLoaderWMF : public GCxImageLoader
{
  public:
    GImageLoaderWMF();

    GImageFormat GetFormat() const override { return ImageFormatWMF; }
    GString GetDescription() const override { return "Windows Metafile"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }
    uint32_t GetCxImageType() const override;
};

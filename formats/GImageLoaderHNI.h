// Norvane Brovista Image files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderHNI : public GStreamImageLoader
{
public:
    GImageLoaderHNI();

    GImageFormat GetFormat() const override { return ImageFormatHNI; }
    GString GetDescription() const override { return "Norvane Brovista Image"; }
    GString GetExtensions() const override { return "hni"; }
    bool SupportsAlpha() const override { return true; }
    bool CanStoreLayers() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
};

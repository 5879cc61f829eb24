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
};

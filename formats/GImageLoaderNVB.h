// Norvane Bitmap files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderNVB : public GStreamImageLoader
{
public:
    GImageLoaderNVB();

    GImageFormat GetFormat() const override { return ImageFormatNVB; }
    GString GetDescription() const override { return "Norvane Bitmap"; }
    GString GetExtensions() const override { return "nvb"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
};

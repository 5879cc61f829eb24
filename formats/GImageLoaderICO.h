// Windows Icon files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderICO : public GFileImageLoader
{
public:
    GImageLoaderICO();

    GImageFormat GetFormat() const override { return ImageFormatICO; }
    GString GetDescription() const override { return "Windows Icon"; }
    GString GetExtensions() const override { return "ico"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
};

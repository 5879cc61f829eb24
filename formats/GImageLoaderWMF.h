// Windows Metafile files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderWMF : public GFileImageLoader
{
public:
    GImageLoaderWMF();

    GImageFormat GetFormat() const override { return ImageFormatWMF; }
    GString GetDescription() const override { return "Windows Metafile"; }
    GString GetExtensions() const override { return "wmf;emf"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }
};

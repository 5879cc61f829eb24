// Adobe Photoshop files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderPSD : public GStreamImageLoader
{
public:
    GImageLoaderPSD();

    GImageFormat GetFormat() const override { return ImageFormatPSD; }
    GString GetDescription() const override { return "Adobe Photoshop"; }
    GString GetExtensions() const override { return "psd"; }
    bool SupportsAlpha() const override { return true; }
    bool CanStoreLayers() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};

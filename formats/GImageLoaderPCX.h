// ZSoft Paintbrush files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderPCX : public GStreamImageLoader
{
public:
    GImageLoaderPCX();

    GImageFormat GetFormat() const override { return ImageFormatPCX; }
    GString GetDescription() const override { return "ZSoft Paintbrush"; }
    GString GetExtensions() const override { return "pcx"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
};

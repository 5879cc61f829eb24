// Portable Pixmap files.
#pragma once
#include "GImageLoaderPNM.h"

inline constexpr GImageFormat ImageFormatPPM = 11;

// Reading, previews included, is inherited; this class adds only its identity, the saving flags
// and an Encode that passes the stream to EncodePnm.
class GImageLoaderPPM : public GImageLoaderPNM
{
  public:
    GImageLoaderPPM();

    GImageFormat GetFormat() const override { return ImageFormatPPM; }
    GString GetDescription() const override { return "Portable Pixmap"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

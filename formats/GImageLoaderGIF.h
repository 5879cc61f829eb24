// CompuServe GIF files through the imaging kit: the first picture is read; pictures are saved
// with at most 256 colours, chosen by the colour quantiser and reached by error diffusion.
#pragma once
#include "GCxImageLoader.h"

inline constexpr GImageFormat ImageFormatGIF = 4;

class GImageLoaderGIF : public GCxImageLoader
{
  public:
    GImageLoaderGIF();

    GImageFormat GetFormat() const override { return ImageFormatGIF; }
    GString GetDescription() const override { return "CompuServe GIF"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
    // At most 256 colours, which the saver copes with itself.
    void AddEncodingLimits(GImage& image, GEncodingLimits& limits) override;
    uint32_t GetCxImageType() const override;

    // "Compression" 0 writes the image data uncompressed, 1 LZW-compressed, 2 with the
    // run-length variant (others as 1). 0, 11 when the kit cannot save, 12 without memory.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

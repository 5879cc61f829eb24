// Kodak Photo CD files.
// The three smaller resolutions are stored plainly and read here; 4Base and 16Base go through the
// Photo CD decoder. The decode option "Resolution" (1 Base/16 to 5 16Base) chooses the picture; the
// caller sizes the first layer description for it (GetResolutionSize) before decoding.
#pragma once
#include "GImageLoader.h"

#include <cstdint>

class GStreamReader;

inline constexpr GImageFormat ImageFormatPCD = 8;

class GImageLoaderPCD : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return false; }
    GImageLoaderPCD();

    GImageFormat GetFormat() const override { return ImageFormatPCD; }
    GString GetDescription() const override { return "Kodak Photo CD"; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;

    // The picture size of a resolution (1 to 5) as shown: orientations 1 and 3 swap the sides.
    // False for a resolution out of range.
    static bool GetResolutionSize(int resolution, int orientation, uint32_t& width, uint32_t& height);

  private:
    // Signature, size and overview check; sets "LimitResolution".
    unsigned char CheckFile(GStreamReader& reader);
    unsigned char DecodeHigher(const GString& fileName, GImage& image, int resolution);
};

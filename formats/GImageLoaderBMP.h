// Windows Bitmap files.
#pragma once
#include "GImageLoader.h"

inline constexpr GImageFormat ImageFormatBMP = 1;

class GImageLoaderBMP : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderBMP();

    GImageFormat GetFormat() const override { return ImageFormatBMP; }
    GString GetDescription() const override { return "Windows Bitmap"; }
    bool SupportsAlpha() const override { return true; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    // Windows (40 bytes) and OS/2 (12 bytes) headers and the sizes between 16 and 64; 1, 4 and 8
    // bits with or without run-length encoding, 16, 24 and 32 bits. "DecodeAlpha" takes the fourth
    // byte of 32-bit pixels as alpha, "InverseAlpha" then inverts it.
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // Uncompressed, bottom-up; 32 bits with alpha when "EncodeAlpha" is set, else 24 bits.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

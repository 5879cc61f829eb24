// ZSoft Paintbrush files: reads monochrome, 16 colours in four bitplanes, 256 colours with the
// palette at the end of the file and 24-bit colour in three planes; writes 24-bit colour.
#pragma once
#include "GImageLoader.h"

class GStreamReader;

inline constexpr GImageFormat ImageFormatPCX = 9;

class GImageLoaderPCX : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderPCX();

    GImageFormat GetFormat() const override { return ImageFormatPCX; }
    GString GetDescription() const override { return "ZSoft Paintbrush"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;

  private:
    struct Header;
    class RowDecoder;

    static unsigned char ReadPcxHeader(GStreamReader& reader, Header& header);
    static unsigned char DecodePreview(GStreamReader& reader, const Header& header, GPreviewRequest& request);
};

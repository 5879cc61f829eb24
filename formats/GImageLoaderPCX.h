// ZSoft Paintbrush files: reads monochrome, 16 colours in four bitplanes, 256 colours with the
// palette at the end of the file and 24-bit colour in three planes; writes 24-bit colour.
#pragma once
#include "GStreamImageLoader.h"

class GStreamReader;

class GImageLoaderPCX : public GStreamImageLoader
{
public:
    GImageLoaderPCX();

    GImageFormat GetFormat() const override { return ImageFormatPCX; }
    GString GetDescription() const override { return "ZSoft Paintbrush"; }
    GString GetExtensions() const override { return "pcx"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    unsigned char ReadHeader(GStream& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(GStream& source, GImage& image) override;
    unsigned char Encode(GStream& target, GImage& image) override;

private:
    struct Header;
    class RowDecoder;

    static unsigned char ReadPcxHeader(GStreamReader& reader, Header& header);
    static unsigned char DecodePreview(GStreamReader& reader, const Header& header, GPreviewRequest& request);
};

// Shared reading and writing of the portable bitmap family (PBM, PGM, PPM): one header reader, the
// row decoders of the ASCII and raw forms, the scaled preview and the greymap and pixmap writer.
#pragma once
#include "GImageLoader.h"

class GStreamReader;

class GImageLoaderPNM : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    bool DecodesOpaque() const override { return true; }
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;

    // One byte, -1 at the end; a "#" comment reads as the line feed that ends it (or -1).
    static int PnmReadChar(GStreamReader& reader);
    // Skips blanks, then reads a decimal number and the byte after it; -1 when anything else comes
    // first or the data ends. Numbers beyond 2^31 - 1 read as 2^31 - 1.
    static int PnmReadNumber(GStreamReader& reader);

  protected:
    enum PnmKind : unsigned char
    {
        PnmBitmap,  // "P1" / "P4"
        PnmGreymap, // "P2" / "P5"
        PnmPixmap,  // "P3" / "P6"
    };

    explicit GImageLoaderPNM(PnmKind kind) : m_kind(kind) {}

    // Writes the first layer as a greymap or pixmap; raw or ASCII by "BinaryEncoding".
    unsigned char EncodePnm(GStream& target, GImage& image);

  private:
    struct Header;
    class RowDecoder;

    unsigned char ReadPnmHeader(GStreamReader& reader, Header& header) const;
    unsigned char DecodePreview(GStreamReader& reader, const Header& header, GPreviewRequest& request) const;

    PnmKind m_kind;
};

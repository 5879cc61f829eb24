#include "GImageLoaderBMP.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr uint32_t kCompressionBitFields = 3;

uint16_t GetU16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t GetI32(const unsigned char* p)
{
    return int32_t(GetU32(p));
}

// One colour channel of a bit-field pixel: where it sits and how many bits it has.
struct BitChannel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // False for an empty or split mask.
    bool Set(uint32_t value)
    {
        if (value == 0)
            return false;
        shift = std::countr_zero(value);
        uint32_t run = value >> shift;
        if (run & (run + 1))
            return false;
        mask = value;
        bits = std::popcount(run);
        return true;
    }
    // Narrow channels move to the top of the byte (5 bits become c × 8, as in plain 16-bit
    // pixels); wide ones keep their top eight bits.
    unsigned char Extract(uint32_t pixel) const
    {
        uint32_t value = (pixel & mask) >> shift;
        return bits >= 8 ? (unsigned char)(value >> (bits - 8)) : (unsigned char)(value << (8 - bits));
    }
};

struct BmpHeader
{
    int64_t start = 0; // stream position of "BM"; file offsets count from here
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: rows stored top row first
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t colorsUsed = 0;
    // Colours missing from the file stay opaque black.
    unsigned char palette[256][4];
    // Bit-field masks (red, green, blue, alpha) when the file gives valid ones for 16 or 32 bits.
    bool hasMasks = false;
    BitChannel channels[3];
    BitChannel alphaChannel; // bits 0 when there is no alpha
    int64_t pixelStart = 0;

    uint32_t Width() const { return uint32_t(width); }
    uint32_t Height() const { return uint32_t(height < 0 ? -height : height); }
    bool TopDown() const { return height < 0; }
    bool IsRunLength() const { return bitsPerPixel <= 8 && compression != 0; }
    int64_t RowBytes() const { return ((int64_t(bitsPerPixel) * width - 1) / 32 + 1) * 4; }
    // The bytes of a row that hold pixels, without the padding to whole words.
    int64_t RowDataBytes() const { return (int64_t(bitsPerPixel) * width + 7) / 8; }
    // The file row that holds picture row y (counted from the top).
    uint32_t FileRowOf(uint32_t y) const { return TopDown() ? y : Height() - 1 - y; }
};

// Takes the masks of a bit-field file; masks the format does not allow leave the plain layout.
void SetMasks(BmpHeader& header, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    const uint32_t limit = header.bitsPerPixel == 16 ? 0xffffu : 0xffffffffu;
    BitChannel r, g, b, a;
    if (!r.Set(red & limit) || !g.Set(green & limit) || !b.Set(blue & limit))
        return;
    if ((red | green | blue) > limit || (red & green) || (red & blue) || (green & blue))
        return;
    // Without its own alpha mask a 32-bit pixel keeps its fourth byte as alpha when the colours
    // leave it free, as in the plain layout.
    if (alpha == 0 && header.bitsPerPixel == 32)
        alpha = 0xff000000u;
    if (alpha && !(alpha & (red | green | blue)) && alpha <= limit)
        a.Set(alpha);
    // The usual layout decodes faster the plain way.
    if (header.bitsPerPixel == 32 && red == 0xff0000u && green == 0xff00u && blue == 0xffu &&
        alpha == 0xff000000u)
        return;
    header.hasMasks = true;
    header.channels[0] = r;
    header.channels[1] = g;
    header.channels[2] = b;
    header.alphaChannel = a;
}

// Both headers and the palette, leaving the reader at the pixel data.
unsigned char ReadBmpHeader(GStreamReader& reader, BmpHeader& header)
{
    header.start = reader.Tell();
    unsigned char fileHeader[14];
    if (!reader.ReadExact(fileHeader, sizeof fileHeader))
        return LoaderStreamError;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return LoaderWrongFormat;
    header.dataOffset = GetU32(fileHeader + 10);

    uint32_t size;
    if (!reader.ReadU32LE(size))
        return LoaderStreamError;
    header.headerSize = size;
    unsigned char info[60] = {};
    uint32_t masks[4] = {};
    int entrySize = 4;
    if (size == 12)
    {
        if (!reader.ReadExact(info, 8))
            return LoaderStreamError;
        header.width = int16_t(GetU16(info));
        header.height = int16_t(GetU16(info + 2));
        header.planes = GetU16(info + 4);
        header.bitsPerPixel = GetU16(info + 6);
        entrySize = 3;
    }
    else if (size >= 16 && size <= 64)
    {
        if (!reader.ReadExact(info, size - 4))
            return LoaderStreamError;
        header.width = GetI32(info);
        header.height = GetI32(info + 4);
        header.planes = GetU16(info + 8);
        header.bitsPerPixel = GetU16(info + 10);
        header.compression = GetU32(info + 12);
        header.xPixelsPerMetre = GetI32(info + 20);
        header.yPixelsPerMetre = GetI32(info + 24);
        header.colorsUsed = GetU32(info + 28);
        // The version 2 and 3 headers carry the bit-field masks themselves.
        if (size >= 52 && size <= 56)
            for (int i = 0; i < 4; ++i)
                masks[i] = GetU32(info + 36 + 4 * i);
    }
    else
        return LoaderUnsupported;

    if (header.width == 0 || header.height == 0 || header.planes != 1)
        return LoaderBadHeader;
    // A depth without a pixel layout would load as an empty picture: refuse it instead.
    switch (header.bitsPerPixel)
    {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return LoaderUnsupported;
    }
    if (!IsSanePictureSize(header.width, header.Height()))
        return LoaderBadHeader;

    const int64_t headerEnd = 14 + int64_t(size);
    const int64_t gap = int64_t(header.dataOffset) - headerEnd;
    const int64_t entries = gap > 0 ? gap / entrySize : 0;
    if (header.colorsUsed == 0 && header.bitsPerPixel <= 8)
        header.colorsUsed = uint32_t(entries);
    if (entries > 256 || header.colorsUsed > 256)
        return LoaderBadHeader;

    unsigned char raw[256 * 4];
    if (!reader.ReadExact(raw, entries * entrySize))
        return LoaderStreamError;
    for (int i = 0; i < 256; ++i)
    {
        unsigned char* colour = header.palette[i];
        if (i < entries)
            memcpy(colour, raw + i * entrySize, 3);
        else
            colour[0] = colour[1] = colour[2] = 0;
        colour[3] = 255;
    }

    if ((header.bitsPerPixel == 16 || header.bitsPerPixel == 32) &&
        header.compression == kCompressionBitFields)
    {
        // Behind a 40-byte header the three masks take the place of the palette.
        if (size == 40 && entries * entrySize >= 12)
            for (int i = 0; i < 3; ++i)
                masks[i] = GetU32(raw + 4 * i);
        SetMasks(header, masks[0], masks[1], masks[2], masks[3]);
    }

    // The pixels start at the offset the file header gives, but never inside the headers read.
    header.pixelStart = header.start + std::max(header.dataOffset, uint32_t(headerEnd + entries * entrySize));
    if (!reader.Seek(header.pixelStart))
        return LoaderStreamError;
    return LoaderOk;
}

// Pixels per metre to dots per inch, rounded half up.
uint32_t ToDpi(int32_t pixelsPerMetre)
{
    return pixelsPerMetre <= 0 ? 0 : uint32_t((int64_t(pixelsPerMetre) * 254 + 5000) / 10000);
}

// Turns the file's rows, in file order, into rows of 32-bit pixels.
class BmpRowDecoder
{
  public:
    BmpRowDecoder(const BmpHeader& header, GStreamReader& reader, bool decodeAlpha, bool inverseAlpha)
        : m_header(header), m_reader(reader), m_width(header.Width())
    {
        // What a pixel's alpha byte becomes: the stored one, its inverse, or a constant.
        if (decodeAlpha)
            m_alphaMode = inverseAlpha ? AlphaInverted : AlphaStored;
        else
            m_alphaMode = inverseAlpha ? AlphaZero : AlphaOpaque;
    }

    // False when the row buffer cannot be had.
    bool Init()
    {
        m_rowBytes = m_header.RowBytes();
        m_dataBytes = m_header.RowDataBytes();
        m_row.reset(new (std::nothrow) unsigned char[size_t(m_rowBytes)]);
        if (!m_row)
            return false;
        if (m_header.hasMasks && m_header.bitsPerPixel == 16)
        {
            m_lookup.reset(new (std::nothrow) unsigned char[65536 * 4]);
            if (!m_lookup)
                return false;
            for (uint32_t v = 0; v < 65536; ++v)
            {
                unsigned char* p = m_lookup.get() + v * 4;
                p[0] = m_header.channels[2].Extract(v);
                p[1] = m_header.channels[1].Extract(v);
                p[2] = m_header.channels[0].Extract(v);
                p[3] = 255;
            }
        }
        return true;
    }

    // Decodes the next file row into width pixels; false when the data ends before the row does.
    // Run-length rows leave the pixels they do not reach as they were.
    bool NextRow(unsigned char* out)
    {
        if (m_header.IsRunLength())
            return NextRunLengthRow(out);
        if (!m_reader.ReadExact(m_row.get(), m_dataBytes))
            return false;
        // The last row's padding may be missing from the file; nothing is lost with it.
        m_reader.Skip(m_rowBytes - m_dataBytes);
        ConvertRow(m_row.get(), out);
        return true;
    }

    // Moves to an uncompressed file row (rows counted in file order).
    bool SeekRow(uint32_t fileRow)
    {
        return m_reader.Seek(m_header.pixelStart + int64_t(fileRow) * m_rowBytes);
    }

  private:
    enum AlphaMode
    {
        AlphaOpaque,
        AlphaZero,
        AlphaStored,
        AlphaInverted
    };

    unsigned char Alpha(unsigned char stored) const
    {
        switch (m_alphaMode)
        {
        case AlphaStored:
            return stored;
        case AlphaInverted:
            return (unsigned char)(255 - stored);
        case AlphaZero:
            return 0;
        default:
            return 255;
        }
    }

    void ConvertRow(const unsigned char* in, unsigned char* out) const
    {
        const uint32_t width = m_width;
        switch (m_header.bitsPerPixel)
        {
        case 1:
            for (uint32_t x = 0; x < width; ++x)
                memcpy(out + 4 * x, m_header.palette[(in[x >> 3] >> (7 - (x & 7))) & 1], 4);
            break;
        case 4:
            for (uint32_t x = 0; x < width; ++x)
                memcpy(out + 4 * x, m_header.palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15], 4);
            break;
        case 8:
            for (uint32_t x = 0; x < width; ++x)
                memcpy(out + 4 * x, m_header.palette[in[x]], 4);
            break;
        case 16:
            if (m_lookup)
                for (uint32_t x = 0; x < width; ++x)
                    memcpy(out + 4 * x, m_lookup.get() + GetU16(in + 2 * x) * 4, 4);
            else
                for (uint32_t x = 0; x < width; ++x)
                {
                    const uint32_t v = GetU16(in + 2 * x);
                    unsigned char* p = out + 4 * x;
                    p[0] = (unsigned char)((v & 31) * 8);
                    p[1] = (unsigned char)(((v >> 5) & 31) * 8);
                    p[2] = (unsigned char)(((v >> 10) & 31) * 8);
                    p[3] = 255;
                }
            break;
        case 24:
            for (uint32_t x = 0; x < width; ++x)
            {
                const unsigned char* s = in + 3 * x;
                unsigned char* p = out + 4 * x;
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                p[3] = 255;
            }
            break;
        case 32:
            if (m_header.hasMasks)
                ConvertMaskedRow32(in, out);
            else if (m_alphaMode == AlphaStored)
                memcpy(out, in, size_t(width) * 4);
            else
            {
                const bool constant = m_alphaMode == AlphaOpaque || m_alphaMode == AlphaZero;
                const unsigned char fixed = m_alphaMode == AlphaOpaque ? 255 : 0;
                for (uint32_t x = 0; x < width; ++x)
                {
                    const unsigned char* s = in + 4 * x;
                    unsigned char* p = out + 4 * x;
                    p[0] = s[0];
                    p[1] = s[1];
                    p[2] = s[2];
                    p[3] = constant ? fixed : (unsigned char)(255 - s[3]);
                }
            }
            break;
        }
    }

    void ConvertMaskedRow32(const unsigned char* in, unsigned char* out) const
    {
        const BitChannel* c = m_header.channels;
        const BitChannel& a = m_header.alphaChannel;
        for (uint32_t x = 0; x < m_width; ++x)
        {
            const uint32_t v = GetU32(in + 4 * x);
            unsigned char* p = out + 4 * x;
            p[0] = c[2].Extract(v);
            p[1] = c[1].Extract(v);
            p[2] = c[0].Extract(v);
            p[3] = Alpha(a.bits ? a.Extract(v) : 255);
        }
    }

    // Sets pixel x to the palette colour of index when it lies inside the row.
    void Put(unsigned char* out, int64_t x, unsigned index) const
    {
        if (x < m_width)
            memcpy(out + 4 * x, m_header.palette[index & 255], 4);
    }

    // The pixel value number i of a byte packed at the file's depth.
    unsigned Packed(unsigned byte, int64_t i) const
    {
        switch (m_header.bitsPerPixel)
        {
        case 1:
            return (byte >> (7 - (i & 7))) & 1;
        case 4:
            return (i & 1) ? byte & 15 : byte >> 4;
        default:
            return byte;
        }
    }

    bool NextRunLengthRow(unsigned char* out)
    {
        if (m_ended)
            return true;
        // Rows a delta jumped over stay as they were.
        if (m_skipRows > 0)
        {
            --m_skipRows;
            return true;
        }
        const int bits = m_header.bitsPerPixel;
        for (;;)
        {
            const int count = m_reader.GetByte();
            const int value = m_reader.GetByte();
            if (count < 0 || value < 0)
                return false;
            if (count > 0)
            {
                // A run: the pixels packed in the value byte, in turn. Pixels past the row's
                // end are dropped.
                const int64_t end = std::min<int64_t>(m_x + count, m_width);
                if (bits == 8)
                    for (int64_t x = m_x; x < end; ++x)
                        memcpy(out + 4 * x, m_header.palette[value], 4);
                else
                    for (int64_t i = 0, x = m_x; x < end; ++i, ++x)
                        Put(out, x, Packed(value, i));
                m_x = std::min<int64_t>(m_x + count, m_width);
                continue;
            }
            switch (value)
            {
            case 0: // end of line
                m_x = 0;
                return true;
            case 1: // end of bitmap: the rows left keep what they held
                m_ended = true;
                return true;
            case 2:
            {
                const int right = m_reader.GetByte();
                const int up = m_reader.GetByte();
                if (right < 0 || up < 0)
                    return false;
                // Moving past the row's end only drops pixels; moving past the last row ends
                // the picture, since the caller stops asking for rows there.
                m_x = std::min<int64_t>(m_x + right, m_width);
                if (up > 0)
                {
                    m_skipRows = up - 1;
                    return true;
                }
                break;
            }
            default:
            {
                // Literal pixels, packed as in an uncompressed row, padded to whole words.
                const int bytes = (value * bits + 7) / 8;
                unsigned char literal[256];
                if (!m_reader.ReadExact(literal, bytes + (bytes & 1)))
                    return false;
                for (int i = 0; i < value; ++i)
                    Put(out, m_x + i, Packed(literal[i * bits / 8], i));
                m_x = std::min<int64_t>(m_x + value, m_width);
                break;
            }
            }
        }
    }

    const BmpHeader& m_header;
    GStreamReader& m_reader;
    const int64_t m_width;
    AlphaMode m_alphaMode = AlphaOpaque;
    int64_t m_rowBytes = 0;
    int64_t m_dataBytes = 0;
    std::unique_ptr<unsigned char[]> m_row;
    std::unique_ptr<unsigned char[]> m_lookup; // 16-bit value to pixel, for bit-field files
    // Run-length position.
    int64_t m_x = 0;
    int64_t m_skipRows = 0;
    bool m_ended = false;
};

// True when the file can hold the pixel data the header describes. A run-length body can end
// the picture at any point, so it only needs its first escape.
bool BodyFits(GStreamReader& reader, const BmpHeader& header)
{
    const int64_t size = reader.GetSize();
    if (size < 0)
        return true;
    int64_t needed;
    if (header.IsRunLength())
        needed = 2;
    else
        needed = (int64_t(header.Height()) - 1) * header.RowBytes() + header.RowDataBytes();
    return header.pixelStart + needed <= size;
}

// Large reads keep big pictures fast; small files need no more than their own size.
int DecodeBufferSize(GStream& source)
{
    const int here = source.Tell();
    int size = -1;
    if (here >= 0 && source.Seek(0, GStream::SeekEnd))
        size = source.Tell();
    source.Seek(here, GStream::SeekStart);
    if (here < 0 || size < here)
        return 1 << 16;
    return std::clamp(size - here, 1 << 12, 1 << 20);
}

bool GetOption(const GParamSet& options, const char* key)
{
    bool value = false;
    options.GetBool(key, value);
    return value;
}

// Samples the rows a preview needs, nearest pixel, reading the file once in file order.
unsigned char RenderBmpPreview(const BmpHeader& header, BmpRowDecoder& decoder, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    const uint32_t width = header.Width(), height = header.Height();
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(width) * 4]);
    if (!row)
        return LoaderNoMemory;
    FitPreviewBox(width, height, request);
    const uint32_t pw = request.width, ph = request.height;
    const uint64_t xstep = (uint64_t(width) << 16) / pw;
    const uint64_t ystep = (uint64_t(height) << 16) / ph;

    // The preview rows in the order their picture rows lie in the file.
    std::vector<std::pair<uint32_t, uint32_t>> wanted; // file row, preview row
    wanted.reserve(ph);
    for (uint32_t ty = 0; ty < ph; ++ty)
        wanted.emplace_back(header.FileRowOf(uint32_t((ty * ystep) >> 16)), ty);
    std::sort(wanted.begin(), wanted.end());

    uint32_t next = 0; // the next file row the decoder delivers
    for (const auto& [fileRow, ty] : wanted)
    {
        if (header.IsRunLength())
        {
            // Run-length rows depend on the ones before them.
            while (next <= fileRow)
            {
                // Pixels the runs skip stay empty, as in a fresh picture.
                memset(row.get(), 0, size_t(width) * 4);
                if (!decoder.NextRow(row.get()))
                    return LoaderStreamError;
                ++next;
            }
        }
        else if (!decoder.SeekRow(fileRow) || !decoder.NextRow(row.get()))
            return LoaderStreamError;
        unsigned char* out = request.pixels + size_t(ty) * request.maxWidth * 4;
        for (uint32_t tx = 0; tx < pw; ++tx)
        {
            const uint64_t sx = (tx * xstep) >> 16;
            if (sx < width)
                memcpy(out + 4 * tx, row.get() + 4 * sx, 4);
            else
                memset(out + 4 * tx, 0, 4);
        }
    }
    return LoaderOk;
}
} // namespace

GImageLoaderBMP::GImageLoaderBMP()
{
    m_decodeOptions.SetBool("DecodeAlpha", false);
    m_decodeOptions.SetBool("InverseAlpha", false);
    m_encodeOptions.SetBool("EncodeAlpha", false);
}

unsigned char GImageLoaderBMP::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    BmpHeader header;
    if (unsigned char result = ReadBmpHeader(reader, header))
        return result;
    // A body shorter than the rows it promises could only be found out after the caller
    // allocated the whole picture.
    if (!BodyFits(reader, header))
        return LoaderStreamError;

    GLayerDesc desc;
    desc.width = header.Width();
    desc.height = header.Height();
    image.AddLayerDesc(desc);

    const uint32_t xDpi = ToDpi(header.xPixelsPerMetre);
    uint32_t yDpi = ToDpi(header.yPixelsPerMetre);
    if (header.yPixelsPerMetre == 0)
        yDpi = xDpi;
    image.SetResolution(xDpi, yDpi);

    switch (header.bitsPerPixel)
    {
    case 1:
        image.SetPixelFormat(101);
        break;
    case 4:
        image.SetPixelFormat(104);
        break;
    case 8:
        image.SetPixelFormat(108);
        break;
    default:
        image.SetPixelFormat(int16_t(header.bitsPerPixel));
        break;
    }

    if (!request)
        return LoaderOk;
    BmpRowDecoder decoder(header, reader, GetOption(m_decodeOptions, "DecodeAlpha"),
                          GetOption(m_decodeOptions, "InverseAlpha"));
    if (!decoder.Init())
        return LoaderNoMemory;
    return RenderBmpPreview(header, decoder, *request);
}

unsigned char GImageLoaderBMP::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source, DecodeBufferSize(source));
    BmpHeader header;
    if (unsigned char result = ReadBmpHeader(reader, header))
        return result;
    GLayerDecode target(image, {.wrongSize = LoaderUnsupported});
    if (const unsigned char result = target.CheckTarget(header.Width(), header.Height()); result != LoaderOk)
        return result;

    BmpRowDecoder decoder(header, reader, GetOption(m_decodeOptions, "DecodeAlpha"),
                          GetOption(m_decodeOptions, "InverseAlpha"));
    if (!decoder.Init())
        return LoaderNoMemory;
    const uint32_t height = header.Height();
    return target.Rows(height,
                       [&](uint32_t i) -> unsigned char
                       {
                           const uint32_t y = header.TopDown() ? i : height - 1 - i;
                           return decoder.NextRow(target.Row(y)) ? LoaderOk : LoaderStreamError;
                       });
}

unsigned char GImageLoaderBMP::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];

    const bool alpha = GetOption(m_encodeOptions, "EncodeAlpha");
    const bool inverse = GetOption(m_encodeOptions, "InverseAlpha");
    const uint32_t bits = alpha ? 32 : 24;
    const uint32_t width = desc.width, height = desc.height;
    const int64_t rowBytes = (int64_t(bits) * width + 31) / 32 * 4;

    GStreamWriter writer(target, 1 << 20);
    writer.PutByte('B');
    writer.PutByte('M');
    writer.PutU32LE(uint32_t(int64_t(height) * rowBytes + 54));
    writer.PutU16LE(0);
    writer.PutU16LE(0);
    writer.PutU32LE(54);
    writer.PutU32LE(40);
    writer.PutU32LE(width);
    writer.PutU32LE(height);
    writer.PutU16LE(1);
    writer.PutU16LE(uint16_t(bits));
    for (int i = 0; i < 6; ++i) // compression, image size, resolutions, colour counts
        writer.PutU32LE(0);

    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(rowBytes)]);
    if (!row)
        return LoaderNoMemory;
    memset(row.get(), 0, size_t(rowBytes));
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(height));
    const size_t stride = size_t(width) * 4;
    for (uint32_t written = 0; written < height; ++written)
    {
        const unsigned char* in = desc.pixels + (height - 1 - written) * stride;
        unsigned char* out = row.get();
        if (alpha)
        {
            memcpy(out, in, stride);
            if (inverse)
                for (uint32_t x = 0; x < width; ++x)
                    out[4 * x + 3] = (unsigned char)(255 - in[4 * x + 3]);
        }
        else
            for (uint32_t x = 0; x < width; ++x)
            {
                out[3 * x] = in[4 * x];
                out[3 * x + 1] = in[4 * x + 1];
                out[3 * x + 2] = in[4 * x + 2];
            }
        // A failed write is remembered by the writer; the remaining rows are still written.
        writer.Write(out, rowBytes);
        if (listener)
            listener->progressStep(int(written + 1));
    }
    return writer.Finish() ? LoaderOk : LoaderStreamError;
}

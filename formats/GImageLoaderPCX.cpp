#include "GImageLoaderPCX.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr int HeaderSize = 128;
constexpr int PaletteSize = 768; // the 256-colour palette that ends the file
constexpr int MaxRun = 63;

// Pixel-format codes of the four layouts.
constexpr int16_t LayoutMono = 101;
constexpr int16_t Layout16 = 104;
constexpr int16_t Layout256 = 108;
constexpr int16_t LayoutRgb = 24;

uint16_t GetU16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void SetU16(unsigned char* p, uint32_t value)
{
    p[0] = (unsigned char)(value & 0xff);
    p[1] = (unsigned char)(value >> 8 & 0xff);
}

inline void PutPixel(unsigned char* out, const unsigned char* rgb)
{
    out[0] = rgb[2];
    out[1] = rgb[1];
    out[2] = rgb[0];
    out[3] = 255;
}

void WriteRle(GStreamWriter& writer, const unsigned char* row, uint32_t length)
{
    for (uint32_t i = 0; i < length;)
    {
        const unsigned char value = row[i];
        uint32_t run = 1;
        while (run < MaxRun && i + run < length && row[i + run] == value)
            ++run;
        // A lone byte that looks like a count must be written as a run of one.
        if (run > 1 || value >= 192)
            writer.PutByte(int(192 + run));
        writer.PutByte(value);
        i += run;
    }
}
} // namespace

struct GImageLoaderPCX::Header
{
    uint32_t width = 0;
    uint32_t height = 0;
    int planes = 0;
    uint32_t bytesPerLine = 0;
    bool rle = false;
    int16_t layout = 0;
    uint16_t hDpi = 0, vDpi = 0;
    unsigned char palette16[48] = {};
    int64_t fileSize = 0;
    // The picture data lies between the header and here (the 256-colour palette follows it).
    int64_t dataEnd = 0;
};

// Decodes the plane rows of a file in order and turns them into 32-bit pixels (alpha 255).
class GImageLoaderPCX::RowDecoder
{
  public:
    RowDecoder(GStreamReader& reader, const Header& header)
        : m_reader(reader), m_header(header), m_left(header.dataEnd - HeaderSize)
    {
    }

    // Allocates the plane rows and reads the palette that ends a 256-colour file; leaves the
    // reader at the picture data. A result code.
    unsigned char Init()
    {
        m_planes.reset(new (std::nothrow) unsigned char[size_t(m_header.planes) * m_header.bytesPerLine]);
        m_chunk.reset(new (std::nothrow) unsigned char[ChunkSize]);
        if (!m_planes || !m_chunk)
            return LoaderNoMemory;
        m_in = m_chunk.get();
        if (m_header.layout == Layout256)
        {
            if (!m_reader.Seek(m_header.fileSize - PaletteSize) ||
                !m_reader.ReadExact(m_palette, PaletteSize))
                return LoaderStreamError;
        }
        else if (m_header.layout == Layout16)
            memcpy(m_palette, m_header.palette16, sizeof m_header.palette16);
        return m_reader.Seek(HeaderSize) ? LoaderOk : LoaderStreamError;
    }

    // Reads the plane rows of one picture row; false when the data ends first.
    bool ReadPlanes()
    {
        const uint32_t bpl = m_header.bytesPerLine;
        for (int plane = 0; plane < m_header.planes; ++plane)
            if (!ReadPlaneRow(m_planes.get() + size_t(plane) * bpl, bpl))
                return false;
        return true;
    }

    // The last planes read as width pixels.
    void Convert(unsigned char* out) const
    {
        const uint32_t width = m_header.width, bpl = m_header.bytesPerLine;
        const unsigned char* in = m_planes.get();
        static const unsigned char black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
        switch (m_header.layout)
        {
        case LayoutRgb:
            for (uint32_t x = 0; x < width; ++x, out += 4)
            {
                out[0] = in[2 * bpl + x];
                out[1] = in[bpl + x];
                out[2] = in[x];
                out[3] = 255;
            }
            break;
        case Layout256:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                PutPixel(out, m_palette + in[x] * 3);
            break;
        case LayoutMono:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                PutPixel(out, (in[x >> 3] & (0x80 >> (x & 7))) ? white : black);
            break;
        case Layout16:
            for (uint32_t x = 0; x < width; ++x, out += 4)
            {
                const unsigned char mask = (unsigned char)(0x80 >> (x & 7));
                const uint32_t at = x >> 3;
                int index = 0;
                for (int plane = 0; plane < 4; ++plane)
                    if (in[plane * bpl + at] & mask)
                        index |= 1 << plane;
                PutPixel(out, m_palette + index * 3);
            }
            break;
        }
    }

  private:
    // Runs go on from one plane row into the next; a run never writes past the row.
    bool ReadPlaneRow(unsigned char* out, uint32_t length)
    {
        if (!m_header.rle)
        {
            if (m_left < length)
                return false;
            m_left -= length;
            return m_reader.ReadExact(out, length);
        }
        uint32_t done = 0;
        while (done < length)
        {
            if (m_run > 0)
            {
                const uint32_t take = std::min(m_run, length - done);
                memset(out + done, m_runValue, take);
                done += take;
                m_run -= take;
                continue;
            }
            // Whole pairs and literals straight from the chunk; a count byte that ends the
            // chunk is left for the refill below.
            const unsigned char* in = m_in + m_inPos;
            const unsigned char* const inEnd = m_in + m_inEnd;
            while (done < length && in < inEnd)
            {
                const unsigned c = *in;
                if (c < 192)
                {
                    out[done++] = (unsigned char)c;
                    ++in;
                    continue;
                }
                if (in + 1 == inEnd)
                    break;
                const unsigned char value = in[1];
                in += 2;
                // A count of 0 (the byte 192) repeats its byte no time.
                const uint32_t count = c - 192;
                const uint32_t take = std::min(count, length - done);
                if (take == 1)
                    out[done] = value; // the common run in photographs
                else
                    memset(out + done, value, take);
                done += take;
                if (count > take)
                {
                    m_run = count - take;
                    m_runValue = value;
                    break;
                }
            }
            m_inPos = uint32_t(in - m_in);
            if (done == length || m_run > 0)
                continue;
            // The chunk is used up, or holds only a count byte: read on.
            if (!Refill())
                return false;
        }
        return true;
    }

    // Moves what is left of the chunk to its front and fills the rest; false when no more
    // picture data can be had.
    bool Refill()
    {
        const uint32_t kept = m_inEnd - m_inPos;
        memmove(m_in, m_in + m_inPos, kept);
        m_inPos = 0;
        m_inEnd = kept;
        const int64_t want = std::min<int64_t>(m_left, ChunkSize - kept);
        const int64_t got = want > 0 ? m_reader.Read(m_in + kept, want) : 0;
        m_left -= got;
        m_inEnd += uint32_t(got);
        // A lone count byte with nothing after it cannot make progress.
        return got > 0;
    }

    GStreamReader& m_reader;
    const Header& m_header;
    int64_t m_left; // picture data bytes not read yet
    uint32_t m_run = 0;
    unsigned char m_runValue = 0;
    std::unique_ptr<unsigned char[]> m_planes;
    // Run-length data is decoded from this chunk rather than byte by byte from the reader.
    static constexpr uint32_t ChunkSize = 1 << 16;
    std::unique_ptr<unsigned char[]> m_chunk;
    unsigned char* m_in = nullptr;
    uint32_t m_inPos = 0, m_inEnd = 0;
    unsigned char m_palette[PaletteSize] = {};
};

GImageLoaderPCX::GImageLoaderPCX() = default;

unsigned char GImageLoaderPCX::ReadPcxHeader(GStreamReader& reader, Header& header)
{
    unsigned char h[HeaderSize];
    if (!reader.Seek(0) || !reader.ReadExact(h, HeaderSize))
        return LoaderStreamError;
    if (h[0] != 10)
        return LoaderWrongFormat;

    const int bits = h[3];
    header.planes = h[65];
    if (header.planes == 1 && bits == 1)
        header.layout = LayoutMono;
    else if (header.planes == 4 && bits == 1)
        header.layout = Layout16;
    else if (header.planes == 1 && bits == 8)
        header.layout = Layout256;
    else if (header.planes == 3 && bits == 8)
        header.layout = LayoutRgb;
    else
        return LoaderUnsupported;

    const int64_t width = int64_t(GetU16(h + 8)) - GetU16(h + 4) + 1;
    const int64_t height = int64_t(GetU16(h + 10)) - GetU16(h + 6) + 1;
    if (!IsSanePictureSize(width, height))
        return LoaderBadHeader;
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    header.bytesPerLine = GetU16(h + 66);
    // A plane row must hold the whole width, or pixels would come from beyond it.
    if (int64_t(header.bytesPerLine) * 8 < width * bits)
        return LoaderBadHeader;
    header.rle = h[2] != 0;
    header.hDpi = GetU16(h + 12);
    header.vDpi = GetU16(h + 14);
    memcpy(header.palette16, h + 16, sizeof header.palette16);

    // The file must be able to hold what the header promises before anything is allocated for it.
    header.fileSize = reader.GetSize();
    header.dataEnd = header.fileSize;
    if (header.layout == Layout256)
        header.dataEnd -= PaletteSize;
    const int64_t available = header.dataEnd - HeaderSize;
    if (available < 0)
        return LoaderStreamError;
    const int64_t needed = int64_t(header.height) * header.planes * header.bytesPerLine;
    // Two bytes of run-length data give at most 63.
    const int64_t most = header.rle ? (available + 1) / 2 * MaxRun : available;
    if (needed > most)
        return LoaderStreamError;
    return LoaderOk;
}

unsigned char GImageLoaderPCX::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    Header header;
    const unsigned char result = ReadPcxHeader(reader, header);
    if (result != LoaderOk)
        return result;

    GLayerDesc desc;
    desc.width = header.width;
    desc.height = header.height;
    image.AddLayerDesc(desc);
    image.SetResolution(header.hDpi, header.vDpi);
    image.SetPixelFormat(header.layout);
    if (!request)
        return LoaderOk;
    return DecodePreview(reader, header, *request);
}

unsigned char GImageLoaderPCX::DecodePreview(GStreamReader& reader, const Header& header,
                                             GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    FitPreviewBox(header.width, header.height, request);
    RowDecoder decoder(reader, header);
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(header.width) * 4]);
    if (!row)
        return LoaderNoMemory;
    if (const unsigned char result = decoder.Init(); result != LoaderOk)
        return result;

    uint64_t nextRow = 0;
    const unsigned char result = SamplePreviewRows(header.width, header.height, row.get(), false, request,
                                                   [&](uint64_t pictureRow) -> unsigned char
                                                   {
                                                       // Rows before the one wanted are decoded and dropped:
                                                       // run-length data has no index.
                                                       for (; nextRow < pictureRow; ++nextRow)
                                                           if (!decoder.ReadPlanes())
                                                               return LoaderStreamError;
                                                       if (nextRow == pictureRow)
                                                       {
                                                           if (!decoder.ReadPlanes())
                                                               return LoaderStreamError;
                                                           decoder.Convert(row.get());
                                                           ++nextRow;
                                                       }
                                                       return LoaderOk;
                                                   });
    if (result != LoaderOk)
        return result;
    return reader.HasError() ? LoaderStreamError : LoaderOk;
}

unsigned char GImageLoaderPCX::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GLayerDecode target(
        image, {.noLayer = LoaderNoKitImage, .wrongDepth = LoaderNoBuffer, .wrongSize = LoaderNoKitImage});
    if (const unsigned char result = target.CheckTarget(); result != LoaderOk)
        return result;
    GStreamReader reader(sourceFile.Stream());
    Header header;
    if (const unsigned char result = ReadPcxHeader(reader, header); result != LoaderOk)
        return result;
    if (const unsigned char result = target.CheckTarget(header.width, header.height); result != LoaderOk)
        return result;

    RowDecoder decoder(reader, header);
    if (const unsigned char result = decoder.Init(); result != LoaderOk)
        return result;
    const unsigned char result = target.Rows(header.height,
                                             [&](uint32_t y) -> unsigned char
                                             {
                                                 if (!decoder.ReadPlanes())
                                                     return LoaderStreamError;
                                                 decoder.Convert(target.Row(y));
                                                 return LoaderOk;
                                             });
    return result == LoaderOk && reader.HasError() ? static_cast<unsigned char>(LoaderStreamError) : result;
}

unsigned char GImageLoaderPCX::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    // The header keeps the last column and row and the bytes a row in 16 bits each.
    const uint32_t width = desc.width, height = desc.height;
    if (width == 0 || height == 0 || width > 0xffff || height > 0x10000)
        return LoaderBadHeader;

    unsigned char h[HeaderSize] = {};
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    SetU16(h + 8, width - 1);
    SetU16(h + 10, height - 1);
    SetU16(h + 12, std::min<uint32_t>(image.GetHorizontalResolution(), 0xffff));
    SetU16(h + 14, std::min<uint32_t>(image.GetVerticalResolution(), 0xffff));
    h[65] = 3;
    SetU16(h + 66, width);
    SetU16(h + 68, 1);

    GStreamWriter writer(target);
    writer.Write(h, HeaderSize);
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[width]);
    if (!row)
        return LoaderNoMemory;
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(height));
    for (uint32_t y = 0; y < height; ++y)
    {
        const unsigned char* pixels = desc.pixels + size_t(y) * width * 4;
        // Red, green, blue planes: bytes 2, 1, 0 of each pixel.
        for (int channel = 2; channel >= 0; --channel)
        {
            for (uint32_t x = 0; x < width; ++x)
                row[x] = pixels[x * 4 + channel];
            WriteRle(writer, row.get(), width);
        }
        if (listener)
            listener->progressStep(int(y));
    }
    // Bytes that never reached the stream make a damaged file, not a saved one.
    return writer.Finish() ? LoaderOk : LoaderStreamError;
}

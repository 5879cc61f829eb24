/*
 * Reads and writes Sun Rasterfile pictures. ReadHeader and Decode both start with ReadRasHeader,
 * which validates the header, fills a RasFile and leaves the reader at the first pixel row. From
 * there a RasRowReader hands out file rows and ConvertRow turns each into 32-bit blue, green, red,
 * alpha pixels. Rows can only be taken in file order through one RasRowReader, because it holds
 * the unfinished run between calls. Encode shares none of that path: it writes the header and raw
 * 24-bit rows itself.
 */
#include "GImageLoaderRAS.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr uint32_t RasMagic = 0x59A66A95;
constexpr int RasHeaderSize = 32;

// Pixel data layouts.
enum : uint32_t
{
    RasTypeOld = 0,
    RasTypeStandard = 1,    // blue, green, red
    RasTypeByteEncoded = 2, // run-length coded
    RasTypeRgb = 3,         // red, green, blue
};
constexpr uint32_t RasMapRgb = 1;
constexpr int RasRunEscape = 128;

// Filled by ReadRasHeader. The colour table is set for 8-bit files alone and stays uninitialised
// for other depths, so only the 8-bit branch of ConvertRow may read it.
struct RasFile
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t type = 0;
    uint32_t mapType = 0;
    uint32_t mapLength = 0;
    // Length of one row in the file, including the pad that makes it even. It is 64-bit so that
    // three times a 32-bit width cannot overflow.
    int64_t rowBytes = 0;
    int64_t start = 0; // stream position of the header
    // Blue, green, red, alpha of each 8-bit index.
    unsigned char colours[256][4];
};

// Each byte is widened before the shift; a plain int would overflow when a byte of 128 or more
// moves up 24 bits.
uint32_t GetU32BE(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Bytes left in the file; unlimited when the stream cannot tell its size.
int64_t Available(GStreamReader& reader)
{
    return reader.GetSize() < 0 ? INT64_MAX : reader.GetRemaining();
}

// The colour map of an 8-bit file holds all reds, then all greens, then all blues, each a third
// of its length. Indices beyond its entries come out black; without a map the indices are grey.
unsigned char ReadColourMap(GStreamReader& reader, RasFile& file)
{
    // Another map type, or a map shorter than three bytes, counts as no map and gives the grey
    // ramp below.
    const int64_t entries = file.mapType == RasMapRgb ? file.mapLength / 3 : 0;
    if (entries == 0)
    {
        for (int i = 0; i < 256; ++i)
        {
            file.colours[i][0] = file.colours[i][1] = file.colours[i][2] = static_cast<unsigned char>(i);
            file.colours[i][3] = 255;
        }
        return LoaderOk;
    }
    memset(file.colours, 0, sizeof(file.colours));
    // A longer map is read only in part, but the planes still lie a full third apart. With a map
    // of 900 bytes there are 300 entries, so the planes start 32, 332 and 632 bytes after the
    // file's start and 256 bytes of each are read.
    const int kept = int(std::min<int64_t>(entries, 256));
    unsigned char part[3][256];
    for (int p = 0; p < 3; ++p)
    {
        if (!reader.Seek(file.start + RasHeaderSize + p * entries) || !reader.ReadExact(part[p], kept))
            return reader.HasError() ? LoaderStreamError : LoaderUnsupported;
    }
    for (int i = 0; i < kept; ++i)
    {
        // The planes come red first while the table is blue first, hence the reversed order.
        file.colours[i][0] = part[2][i];
        file.colours[i][1] = part[1][i];
        file.colours[i][2] = part[0][i];
        file.colours[i][3] = 255;
    }
    for (int i = kept; i < 256; ++i)
        file.colours[i][3] = 255;
    return LoaderOk;
}

// Reads and checks the header and the colour map, leaving the reader at the first pixel row.
// Everything the pixel rows need must be backed by the file before anyone allocates for them.
unsigned char ReadRasHeader(GStreamReader& reader, RasFile& file, bool decoding)
{
    unsigned char header[RasHeaderSize];
    file.start = reader.Tell();
    const int64_t got = reader.Read(header, RasHeaderSize);
    // An empty stream is a stream error, a missing magic number is another format, and a file that
    // has the magic but ends within the header is unsupported.
    if (reader.HasError() || got == 0)
        return LoaderStreamError;
    if (got < 4 || GetU32BE(header) != RasMagic)
        return LoaderWrongFormat;
    if (got < RasHeaderSize)
        return LoaderUnsupported;
    // The length field at offset 16 is not read; the row size follows from width and depth
    // instead.
    file.width = GetU32BE(header + 4);
    file.height = GetU32BE(header + 8);
    file.depth = GetU32BE(header + 12);
    file.type = GetU32BE(header + 20);
    file.mapType = GetU32BE(header + 24);
    file.mapLength = GetU32BE(header + 28);

    switch (file.depth)
    {
    case 1:
        // Rows are padded to 16 bits: 17 pixels give (17 + 15) / 8 = 4 bytes, while 16 pixels give
        // 3, cut to 2 by the mask.
        file.rowBytes = ((int64_t(file.width) + 15) / 8) & ~int64_t(1);
        break;
    case 8:
        file.rowBytes = (int64_t(file.width) + 1) & ~int64_t(1);
        break;
    case 24:
        file.rowBytes = (3 * int64_t(file.width) + 1) & ~int64_t(1);
        break;
    case 4:
    case 32:
        return LoaderUnsupported;
    default:
        // An unknown depth is reported differently by the two callers: unsupported from Decode, a
        // bad header from ReadHeader.
        return decoding ? LoaderUnsupported : LoaderBadHeader;
    }
    // A layout this reader does not know has no pixels it could read.
    if (file.type > RasTypeRgb)
        return LoaderUnsupported;
    // Must stay ahead of the pixelBytes product below, which could overflow 64 bits with unchecked
    // 32-bit sizes.
    if (!IsSanePictureSize(file.width, file.height))
        return LoaderBadHeader;
    if (int64_t(file.mapLength) > Available(reader))
        return LoaderUnsupported;

    if (file.depth == 8)
    {
        unsigned char result = ReadColourMap(reader, file);
        if (result != LoaderOk)
            return result;
    }
    // Always past the whole map, however long: none of it is pixel data.
    if (!reader.Seek(file.start + RasHeaderSize + int64_t(file.mapLength)))
        return LoaderUnsupported;

    // A run of up to 256 bytes takes three file bytes, so coded data expands at most 86-fold.
    const int64_t pixelBytes = file.rowBytes * file.height;
    // Measured after the seek, so the map is not counted as pixel data. A stream of unknown size
    // passes the test, and a shortage then shows up when a row is read.
    const int64_t available = Available(reader);
    // The 86 is 256 / 3 rounded up: 8600 bytes of coded rows need at least 100 bytes in the file.
    if (file.type == RasTypeByteEncoded ? available < pixelBytes / 86 : available < pixelBytes)
        return LoaderUnsupported;
    return LoaderOk;
}

// Yields the rows of the file; a run of the coded form may go on into the next row.
class RasRowReader
{
  public:
    RasRowReader(GStreamReader& reader, bool coded) : m_reader(reader), m_coded(coded) {}

    // False when the data ends before the row is complete.
    bool Read(unsigned char* row, int64_t count)
    {
        if (!m_coded)
            return m_reader.ReadExact(row, count);
        while (count > 0)
        {
            // A pending run is used up before more input is read. If a run of 10 meets a row with
            // 4 bytes to go, 4 are written now and 6 wait in m_count for the next call.
            if (m_count > 0)
            {
                const int64_t take = std::min<int64_t>(m_count, count);
                memset(row, m_value, size_t(take));
                row += take;
                count -= take;
                m_count -= int(take);
                continue;
            }
            int b = m_reader.GetByte();
            if (b < 0)
                return false;
            if (b != RasRunEscape)
            {
                *row++ = static_cast<unsigned char>(b);
                --count;
                continue;
            }
            int length = m_reader.GetByte();
            if (length < 0)
                return false;
            // An escape followed by zero stands for a single literal byte of 128, which could not
            // be stored otherwise.
            if (length == 0)
            {
                *row++ = RasRunEscape;
                --count;
                continue;
            }
            int value = m_reader.GetByte();
            if (value < 0)
                return false;
            m_value = value;
            // Only notes the run; the next pass of the loop writes it. The bytes 128, 4, 7 give
            // five bytes of 7, and the longest run is 256.
            m_count = length + 1;
        }
        return true;
    }

  private:
    GStreamReader& m_reader;
    bool m_coded;
    int m_count = 0;
    int m_value = 0;
};

// One file row to blue, green, red, alpha pixels.
void ConvertRow(const RasFile& file, const unsigned char* src, unsigned char* dst)
{
    const uint32_t width = file.width;
    switch (file.depth)
    {
    case 1:
        for (uint32_t x = 0; x < width; ++x, dst += 4)
        {
            // The leftmost pixel is the highest bit and a set bit is black. Pixel 10 is in byte 1,
            // shifted down by 5.
            const unsigned char v = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
            dst[0] = dst[1] = dst[2] = v;
            dst[3] = 255;
        }
        break;
    case 8:
        // The table covers all 256 byte values, so no index needs a check.
        for (uint32_t x = 0; x < width; ++x, dst += 4)
            memcpy(dst, file.colours[src[x]], 4);
        break;
    default:
        // Only 24-bit files get here. Run-length coded ones take the other branch, as their bytes
        // are blue first.
        if (file.type == RasTypeRgb)
        {
            for (uint32_t x = 0; x < width; ++x, src += 3, dst += 4)
            {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 255;
            }
        }
        else
        {
            for (uint32_t x = 0; x < width; ++x, src += 3, dst += 4)
            {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
        break;
    }
}

// Tells a failing stream from data that merely ended too soon.
unsigned char RowError(GStreamReader& reader)
{
    return reader.HasError() ? LoaderStreamError : LoaderUnsupported;
}

unsigned char RenderRasPreview(GStreamReader& reader, const RasFile& file, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    FitPreviewBox(file.width, file.height, request);
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(file.rowBytes)]);
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[size_t(file.width) * 4]);
    if (!row || !pixels)
        return LoaderNoMemory;
    RasRowReader rows(reader, file.type == RasTypeByteEncoded);
    uint64_t next = 0; // the next file row to read
    return SamplePreviewRows(file.width, file.height, pixels.get(), true, request,
                             [&](uint64_t source) -> unsigned char
                             {
                                 // Skipped rows are still read, since coded rows have no fixed
                                 // length to jump over. If rows 0 and 4 are wanted, the second
                                 // call reads rows 1 to 4 and converts only the last. A row asked
                                 // for again is converted from the buffer, so requests must not go
                                 // backwards.
                                 for (; next <= source; ++next)
                                 {
                                     if (!rows.Read(row.get(), file.rowBytes))
                                         return RowError(reader);
                                 }
                                 ConvertRow(file, row.get(), pixels.get());
                                 return LoaderOk;
                             });
}
} // namespace

GImageLoaderRAS::GImageLoaderRAS() = default;

unsigned char GImageLoaderRAS::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    RasFile file;
    unsigned char result = ReadRasHeader(reader, file, false);
    if (result != LoaderOk)
        return result;
    GLayerDesc desc;
    desc.width = file.width;
    desc.height = file.height;
    // The layer is described before the preview is drawn, so it is in the image even if the
    // preview fails.
    image.AddLayerDesc(desc);
    image.SetPixelFormat(file.depth == 1 ? 101 : file.depth == 8 ? 108 : 24);
    image.SetResolution(0, 0);
    if (!request)
        return LoaderOk;
    return RenderRasPreview(reader, file, *request);
}

unsigned char GImageLoaderRAS::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GLayerDecode target(image, {.noLayer = LoaderNoKitImage, .wrongSize = LoaderUnsupported});
    // Checked without a size first, so an unusable target is refused before the stream is read.
    if (const unsigned char result = target.CheckTarget(); result != LoaderOk)
        return result;
    GStreamReader reader(sourceFile.Stream());
    RasFile file;
    if (const unsigned char result = ReadRasHeader(reader, file, true); result != LoaderOk)
        return result;
    // ConvertRow writes as many pixels as the file's width says, so the target has to match before
    // any row is converted.
    if (const unsigned char result = target.CheckTarget(file.width, file.height); result != LoaderOk)
        return result;
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(file.rowBytes)]);
    if (!row)
        return LoaderNoMemory;
    RasRowReader rows(reader, file.type == RasTypeByteEncoded);
    return target.Rows(file.height,
                       [&](uint32_t y) -> unsigned char
                       {
                           // Takes the next file row whatever y is, so the calls have to come in
                           // ascending y.
                           if (!rows.Read(row.get(), file.rowBytes))
                               return RowError(reader);
                           ConvertRow(file, row.get(), target.Row(y));
                           return LoaderOk;
                       });
}

unsigned char GImageLoaderRAS::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (descs.size() != 1)
        return LoaderLayerCount;
    const GLayerDesc& desc = descs[0];
    if (desc.bitsPerPixel != 32)
        return LoaderBitsPerPixel;
    // Three bytes a pixel, rounded up to an even count: 5 pixels take 16 bytes, 4 pixels take 12.
    const uint64_t rowBytes = (3 * uint64_t(desc.width) + 1) & ~uint64_t(1);
    const uint64_t dataLength = rowBytes * desc.height;
    // The header keeps the data length in 32 bits.
    if (dataLength > UINT32_MAX)
        return LoaderBadHeader;
    if (!desc.pixels && dataLength > 0)
        return LoaderNoBuffer;
    // At least one byte, so that the pad assignment below has an element to write even when the
    // width is zero.
    std::unique_ptr<unsigned char[]> row(
        new (std::nothrow) unsigned char[size_t(std::max<uint64_t>(rowBytes, 1))]);
    if (!row)
        return LoaderNoMemory;
    GStreamWriter writer(target);
    // Eight big-endian fields make up the 32-byte header; their order has to match the offsets in
    // ReadRasHeader. The last two declare that there is no colour map.
    writer.PutU32BE(RasMagic);
    writer.PutU32BE(desc.width);
    writer.PutU32BE(desc.height);
    writer.PutU32BE(24);
    writer.PutU32BE(uint32_t(dataLength));
    writer.PutU32BE(RasTypeStandard);
    writer.PutU32BE(0);
    writer.PutU32BE(0);
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(desc.height));
    // Setting it once is enough: with an odd width the pixel loop never reaches this byte, and
    // with an even width it overwrites it in each row.
    row[rowBytes > 0 ? rowBytes - 1 : 0] = 0; // the pad byte of an odd row
    const size_t stride = size_t(desc.width) * 4;
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        const unsigned char* src = desc.pixels + y * stride;
        unsigned char* dst = row.get();
        for (uint32_t x = 0; x < desc.width; ++x, src += 4, dst += 3)
        {
            // The standard layout is blue first like the layer, so the bytes are copied in order
            // and alpha is dropped.
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        writer.Write(row.get(), int64_t(rowBytes));
        if (listener)
            listener->progressStep(int(y));
    }
    // The writes above are not checked one by one; a failed write is reported only here.
    return writer.Finish() ? LoaderOk : LoaderStreamError;
}

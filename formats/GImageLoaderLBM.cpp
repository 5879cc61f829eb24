#include "GImageLoaderLBM.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace
{
enum : int
{
    CompressionNone = 0,
    CompressionByteRun = 1,
};
constexpr int MaskingHasMask = 1;
constexpr int MaxMapBytes = 768;

struct IlbmFile
{
    bool chunky = false; // "PBM ": one byte (three for 24 planes) per pixel instead of bitplanes
    uint32_t width = 0;
    uint32_t height = 0;
    int planes = 0;
    int masking = 0;
    int compression = 0;
    int64_t planeBytes = 0; // one bitplane of a row, whole 16-bit words
    int64_t rowBytes = 0;   // one row of the file, every plane (and the mask) or the chunky pixels
    int64_t bodyStart = -1;
    int64_t bodyLength = 0;
    // Blue, green, red, alpha of each palette index.
    unsigned char colours[256][4];
};

bool IsId(const unsigned char* p, const char* id)
{
    return memcmp(p, id, 4) == 0;
}

uint32_t GetU32BE(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t GetU16BE(const unsigned char* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

// Bytes left in the file; unlimited when the stream cannot tell its size.
int64_t Available(GStreamReader& reader)
{
    return reader.GetSize() < 0 ? INT64_MAX : reader.GetRemaining();
}

// The form header and the bitmap header that must follow it. Leaves the reader at the chunk after
// the bitmap header, having checked that the rest of the file can hold the rows it announces.
unsigned char ReadIlbmHeader(GStreamReader& reader, IlbmFile& file)
{
    unsigned char form[12];
    const int64_t got = reader.Read(form, sizeof(form));
    if (got < 4 || !IsId(form, "FORM"))
        return LoaderWrongFormat;
    if (got < 12)
        return LoaderUnsupported;
    if (IsId(form + 8, "ILBM"))
        file.chunky = false;
    else if (IsId(form + 8, "PBM "))
        file.chunky = true;
    else
        return LoaderUnsupported;

    unsigned char chunk[8];
    if (!reader.ReadExact(chunk, sizeof(chunk)) || !IsId(chunk, "BMHD"))
        return LoaderBadHeader;
    const uint32_t length = GetU32BE(chunk + 4);
    unsigned char bmhd[20];
    if (length < sizeof(bmhd) || !reader.ReadExact(bmhd, sizeof(bmhd)))
        return LoaderBadHeader;
    if (!reader.Skip(int64_t(length) - int64_t(sizeof(bmhd)) + (length & 1)))
        return LoaderBadHeader;

    file.width = GetU16BE(bmhd);
    file.height = GetU16BE(bmhd + 2);
    file.planes = bmhd[8];
    file.masking = bmhd[9];
    file.compression = bmhd[10];
    if ((file.planes < 1 || file.planes > 8) && file.planes != 24)
        return LoaderBadHeader;
    if (!IsSanePictureSize(file.width, file.height))
        return LoaderBadHeader;
    // Other schemes would leave every row unread.
    if (file.compression != CompressionNone && file.compression != CompressionByteRun)
        return LoaderUnsupported;

    if (file.chunky)
    {
        file.rowBytes = (int64_t(file.width) * (file.planes == 24 ? 3 : 1) + 1) & ~int64_t(1);
    }
    else
    {
        file.planeBytes = (int64_t(file.width) + 15) / 16 * 2;
        // A mask plane follows the picture's planes in every row; it is read past.
        const int rowPlanes = file.planes + (file.masking == MaskingHasMask ? 1 : 0);
        file.rowBytes = file.planeBytes * rowPlanes;
    }
    // A coded row takes at least two bytes for every 128 of its bytes.
    const int64_t minRow =
        file.compression == CompressionByteRun ? (file.rowBytes + 127) / 128 * 2 : file.rowBytes;
    if (Available(reader) < minRow * file.height)
        return LoaderUnsupported;
    return LoaderOk;
}

// Without a colour map the indices are grey levels from black to white.
void SetGreyColours(IlbmFile& file)
{
    const int top = file.planes >= 8 ? 255 : (1 << file.planes) - 1;
    for (int i = 0; i < 256; ++i)
    {
        const unsigned char v = static_cast<unsigned char>(std::min(255, i * 255 / top));
        file.colours[i][0] = file.colours[i][1] = file.colours[i][2] = v;
        file.colours[i][3] = 255;
    }
}

// Indices beyond the entries of the map are black.
void SetMapColours(IlbmFile& file, const unsigned char* map, int entries)
{
    memset(file.colours, 0, sizeof(file.colours));
    for (int i = 0; i < 256; ++i)
    {
        if (i < entries)
        {
            file.colours[i][0] = map[3 * i + 2];
            file.colours[i][1] = map[3 * i + 1];
            file.colours[i][2] = map[3 * i];
        }
        file.colours[i][3] = 255;
    }
}

// Walks the chunks after the bitmap header: takes the colour map in force at the rows (or the
// first one after them) and finds the rows. Every chunk is skipped by its length, and lengths
// are bounded by what the file holds.
unsigned char ScanChunks(GStreamReader& reader, IlbmFile& file)
{
    SetGreyColours(file);
    bool haveMap = false;
    bool haveBody = false;
    unsigned char chunk[8];
    while (reader.ReadExact(chunk, sizeof(chunk)))
    {
        const int64_t length = GetU32BE(chunk + 4);
        const int64_t start = reader.Tell();
        const int64_t available = Available(reader);
        if (IsId(chunk, "CMAP") && (!haveBody || !haveMap))
        {
            unsigned char map[MaxMapBytes];
            const int64_t got = reader.Read(map, std::min<int64_t>(length, MaxMapBytes));
            if (reader.HasError())
                return LoaderBadHeader;
            SetMapColours(file, map, int(got / 3));
            haveMap = true;
        }
        else if (IsId(chunk, "BODY") && !haveBody)
        {
            file.bodyStart = start;
            file.bodyLength = std::min(length, available);
            haveBody = true;
        }
        // Nothing can follow a chunk that runs past the end of the file.
        if (length > available || !reader.Seek(start + length + (length & 1)))
            break;
    }
    if (reader.HasError())
        return LoaderStreamError;
    return haveBody ? LoaderOk : LoaderUnsupported;
}

// Yields the rows of the body, never reading past its end.
class IlbmBodyReader
{
  public:
    IlbmBodyReader(GStreamReader& reader, const IlbmFile& file)
        : m_reader(reader), m_left(file.bodyLength), m_coded(file.compression == CompressionByteRun)
    {
    }

    // False when the body ends before the row is complete.
    bool Read(unsigned char* row, int64_t count)
    {
        if (!m_coded)
        {
            if (m_left < count)
                return false;
            m_left -= count;
            return m_reader.ReadExact(row, count);
        }
        int64_t done = 0;
        while (done < count)
        {
            if (m_left <= 0)
                return false;
            const int control = m_reader.GetByte();
            if (control < 0)
                return false;
            --m_left;
            if (control < 128)
            {
                const int64_t run = control + 1;
                // A literal longer than the rest of the row ends the row.
                if (run > count - done)
                {
                    memset(row + done, 0, size_t(count - done));
                    return true;
                }
                if (m_left < run || !m_reader.ReadExact(row + done, run))
                    return false;
                m_left -= run;
                done += run;
            }
            else if (control > 128)
            {
                if (m_left <= 0)
                    return false;
                const int value = m_reader.GetByte();
                if (value < 0)
                    return false;
                --m_left;
                // The part of a repeat beyond the row is dropped.
                const int64_t run = std::min<int64_t>(257 - control, count - done);
                memset(row + done, value, size_t(run));
                done += run;
            }
        }
        return true;
    }

  private:
    GStreamReader& m_reader;
    int64_t m_left;
    bool m_coded;
};

// Each byte's eight bits spread to the low bits of eight bytes, the highest bit to the first byte.
const std::array<uint64_t, 256>& SpreadTable()
{
    static const std::array<uint64_t, 256> table = []
    {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int j = 0; j < 8; ++j)
                t[b] |= uint64_t((b >> (7 - j)) & 1) << (8 * j);
        return t;
    }();
    return table;
}

// Gathers up to eight consecutive bitplanes into one byte per pixel, eight pixels per word.
void GatherPlanes(const unsigned char* planes, int count, int64_t planeBytes, uint64_t* words)
{
    const std::array<uint64_t, 256>& spread = SpreadTable();
    memset(words, 0, size_t(planeBytes) * sizeof(uint64_t));
    for (int k = 0; k < count; ++k)
    {
        const unsigned char* plane = planes + k * planeBytes;
        for (int64_t i = 0; i < planeBytes; ++i)
            words[i] |= spread[plane[i]] << k;
    }
}

// One file row to blue, green, red, alpha pixels; words holds 3 * planeBytes scratch words.
void ConvertRow(const IlbmFile& file, const unsigned char* row, uint64_t* words, unsigned char* dst)
{
    const uint32_t width = file.width;
    if (file.chunky)
    {
        if (file.planes == 24)
        {
            for (uint32_t x = 0; x < width; ++x, row += 3, dst += 4)
            {
                dst[0] = row[2];
                dst[1] = row[1];
                dst[2] = row[0];
                dst[3] = 255;
            }
        }
        else
        {
            for (uint32_t x = 0; x < width; ++x, dst += 4)
                memcpy(dst, file.colours[row[x]], 4);
        }
        return;
    }
    const int64_t planeBytes = file.planeBytes;
    if (file.planes == 24)
    {
        uint64_t* red = words;
        uint64_t* green = words + planeBytes;
        uint64_t* blue = words + 2 * planeBytes;
        GatherPlanes(row, 8, planeBytes, red);
        GatherPlanes(row + 8 * planeBytes, 8, planeBytes, green);
        GatherPlanes(row + 16 * planeBytes, 8, planeBytes, blue);
        for (uint32_t x = 0; x < width; x += 8)
        {
            const int64_t i = x >> 3;
            const uint32_t n = std::min<uint32_t>(8, width - x);
            for (uint32_t j = 0; j < n; ++j, dst += 4)
            {
                dst[0] = static_cast<unsigned char>(blue[i] >> (8 * j));
                dst[1] = static_cast<unsigned char>(green[i] >> (8 * j));
                dst[2] = static_cast<unsigned char>(red[i] >> (8 * j));
                dst[3] = 255;
            }
        }
        return;
    }
    GatherPlanes(row, file.planes, planeBytes, words);
    for (uint32_t x = 0; x < width; x += 8)
    {
        const uint64_t indices = words[x >> 3];
        const uint32_t n = std::min<uint32_t>(8, width - x);
        for (uint32_t j = 0; j < n; ++j, dst += 4)
            memcpy(dst, file.colours[(indices >> (8 * j)) & 0xff], 4);
    }
}

// Working memory for one row: the file's bytes, the gathered planes and the converted pixels.
struct RowBuffers
{
    std::unique_ptr<unsigned char[]> row;
    std::unique_ptr<uint64_t[]> words;
    std::unique_ptr<unsigned char[]> pixels;

    bool Allocate(const IlbmFile& file, bool withPixels)
    {
        row.reset(new (std::nothrow) unsigned char[size_t(file.rowBytes)]);
        words.reset(new (std::nothrow) uint64_t[size_t(std::max<int64_t>(3 * file.planeBytes, 1))]);
        if (withPixels)
            pixels.reset(new (std::nothrow) unsigned char[size_t(file.width) * 4]);
        return row && words && (!withPixels || pixels);
    }
};

unsigned char RowError(GStreamReader& reader)
{
    return reader.HasError() ? LoaderStreamError : LoaderUnsupported;
}

unsigned char RenderIlbmPreview(GStreamReader& reader, const IlbmFile& file, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    FitPreviewBox(file.width, file.height, request);
    RowBuffers buffers;
    if (!buffers.Allocate(file, true))
        return LoaderNoMemory;
    reader.Seek(file.bodyStart);
    IlbmBodyReader body(reader, file);
    uint64_t next = 0; // the next file row to read
    return SamplePreviewRows(file.width, file.height, buffers.pixels.get(), true, request,
                             [&](uint64_t source) -> unsigned char
                             {
                                 for (; next <= source; ++next)
                                 {
                                     if (!body.Read(buffers.row.get(), file.rowBytes))
                                         return RowError(reader);
                                 }
                                 ConvertRow(file, buffers.row.get(), buffers.words.get(),
                                            buffers.pixels.get());
                                 return LoaderOk;
                             });
}
} // namespace

GImageLoaderLBM::GImageLoaderLBM() = default;

unsigned char GImageLoaderLBM::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    IlbmFile file;
    unsigned char result = ReadIlbmHeader(reader, file);
    if (result != LoaderOk)
        return result;
    GLayerDesc desc;
    desc.width = file.width;
    desc.height = file.height;
    image.AddLayerDesc(desc);
    image.SetResolution(0, 0);
    image.SetPixelFormat(int16_t(file.planes == 24 ? 24 : 100 + file.planes));
    if (!request)
        return LoaderOk;
    result = ScanChunks(reader, file);
    if (result != LoaderOk)
        return result;
    return RenderIlbmPreview(reader, file, *request);
}

unsigned char GImageLoaderLBM::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GLayerDecode target(image, {.noLayer = LoaderNoKitImage, .wrongSize = LoaderUnsupported});
    if (const unsigned char result = target.CheckTarget(); result != LoaderOk)
        return result;
    GStreamReader reader(sourceFile.Stream());
    IlbmFile file;
    if (const unsigned char result = ReadIlbmHeader(reader, file); result != LoaderOk)
        return result;
    if (const unsigned char result = target.CheckTarget(file.width, file.height); result != LoaderOk)
        return result;
    if (const unsigned char result = ScanChunks(reader, file); result != LoaderOk)
        return result;
    RowBuffers buffers;
    if (!buffers.Allocate(file, false))
        return LoaderNoMemory;
    reader.Seek(file.bodyStart);
    IlbmBodyReader body(reader, file);
    return target.Rows(file.height,
                       [&](uint32_t y) -> unsigned char
                       {
                           if (!body.Read(buffers.row.get(), file.rowBytes))
                               return RowError(reader);
                           ConvertRow(file, buffers.row.get(), buffers.words.get(), target.Row(y));
                           return LoaderOk;
                       });
}

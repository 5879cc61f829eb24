#include "GImageLoaderPSD.h"

#include "GImage.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"
#include "PixelBlend.h"
#include "PsdBlendKeyTable.h"
#include "PsdLayerRecord.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int HeaderSize = 26;
constexpr int PaletteSize = 768;
constexpr uint16_t ResolutionResource = 1005;
// Sixteen signed bits hold the layer count.
constexpr size_t MaxLayers = 32767;

enum : uint16_t
{
    ModeBitmap = 0,
    ModeGrey = 1,
    ModeIndexed = 2,
    ModeRgb = 3,
    ModeDuotone = 8,
};

enum : uint16_t
{
    CompressionRaw = 0,
    CompressionRle = 1,
};

uint16_t GetU16BE(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t GetU32BE(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void PutU16BE(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 8);
    p[1] = (unsigned char)v;
}
void PutU32BE(unsigned char* p, uint32_t v)
{
    PutU16BE(p, v >> 16);
    PutU16BE(p + 2, v);
}

uint32_t LoadPixel(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// A two-byte run packet gives at most 128 bytes: the least packed data a row can have.
int64_t LeastPackedRow(int64_t rowBytes)
{
    return (rowBytes + 127) / 128 * 2;
}

// What the reader learnt of one file: header, palette, resolution, layer records and where the
// merged image starts.
struct PsdFile
{
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
    // Red, green and blue tables of 256 entries each.
    unsigned char palette[PaletteSize];
    uint32_t hResolution = 0;
    uint32_t vResolution = 0;
    std::vector<PsdLayerRecord> records;
    // Records with pixels; 0 means the merged image is the picture.
    size_t layersWithPixels = 0;
    uint16_t mergedCompression = 0;
    // Just past the merged image's compression word.
    int64_t mergedData = 0;

    bool UsesLayers() const { return layersWithPixels > 0; }
    int MergedPlanes() const { return mode == ModeRgb ? 3 : 1; }
    int64_t MergedRowBytes() const { return mode == ModeBitmap ? (int64_t(width) + 7) / 8 : int64_t(width); }
    int16_t PixelFormat() const
    {
        switch (mode)
        {
        case ModeBitmap:
            return 101;
        case ModeGrey:
            return 208;
        case ModeRgb:
            return 24;
        default:
            return 108;
        }
    }
    bool IsCanvas(size_t index, const PsdLayerRecord& r) const
    {
        return index == 0 && r.top == 0 && r.left == 0 && int64_t(r.right) == int64_t(width) &&
               int64_t(r.bottom) == int64_t(height);
    }
};

// Where a layer channel goes in a 32-bit pixel: 0 to 2 a colour byte, 3 alpha, Indexed through the
// palette into all three colour bytes, Skip not at all.
enum ChannelTarget
{
    TargetIndexed = 4,
    TargetSkip = -1,
};

int ChannelTargetOf(uint16_t mode, int16_t id)
{
    if (id == -1)
        return 3;
    if (mode == ModeRgb)
        return id >= 0 && id <= 2 ? 2 - id : TargetSkip;
    return id >= 0 ? TargetIndexed : TargetSkip;
}

// Walks the image resources for the resolution; the caller moves to the section's end.
void ReadResources(GStreamReader& in, int64_t end, PsdFile& f)
{
    while (end - in.Tell() >= 4)
    {
        unsigned char signature[4];
        uint16_t id = 0;
        uint8_t nameLength = 0;
        uint32_t size = 0;
        if (!in.ReadExact(signature, 4) || memcmp(signature, "8BIM", 4) != 0)
            return;
        if (!in.ReadU16BE(id) || !in.ReadU8(nameLength))
            return;
        // The length byte and the name take an even count.
        if (!in.Skip(nameLength + (nameLength % 2 == 0 ? 1 : 0)) || !in.ReadU32BE(size))
            return;
        const int64_t dataEnd = in.Tell() + int64_t(size) + (size & 1);
        if (dataEnd > end)
            return;
        if (id == ResolutionResource && size >= 16)
        {
            unsigned char b[16];
            if (!in.ReadExact(b, 16))
                return;
            // 16.16 fixed point; the units are not used.
            f.hResolution = GetU32BE(b) >> 16;
            f.vResolution = GetU32BE(b + 8) >> 16;
        }
        if (!in.Seek(dataEnd))
            return;
    }
}

// The layer records of a layer section ending at end, with the position of every channel's data.
// Everything a record claims must lie within the section, and every layer with pixels needs at
// least one channel of its colours or transparency that can hold them: the buffers the caller
// makes from the records are then backed by the file.
unsigned char ReadLayerRecords(GStreamReader& in, int64_t end, PsdFile& f)
{
    uint32_t infoLength = 0;
    if (end - in.Tell() < 4 || !in.ReadU32BE(infoLength))
        return LoaderBadHeader;
    // Only a global layer mask follows: no layers.
    if (infoLength == 0)
        return LoaderOk;
    uint16_t rawCount = 0;
    if (end - in.Tell() < 2 || !in.ReadU16BE(rawCount))
        return LoaderBadHeader;
    // A negative count only says that the merged image's first transparency channel is real.
    const int count = std::abs(int(int16_t(rawCount)));
    // Position, channel count, blending fields and the extra-data length take 34 bytes at least.
    constexpr int64_t LeastRecord = 34;
    if (int64_t(count) * LeastRecord > end - in.Tell())
        return LoaderBadHeader;
    f.records.resize(size_t(count));

    for (PsdLayerRecord& r : f.records)
    {
        unsigned char b[18];
        if (end - in.Tell() < LeastRecord || !in.ReadExact(b, 18))
            return LoaderBadHeader;
        r.top = int32_t(GetU32BE(b));
        r.left = int32_t(GetU32BE(b + 4));
        r.bottom = int32_t(GetU32BE(b + 8));
        r.right = int32_t(GetU32BE(b + 12));
        r.channelCount = GetU16BE(b + 16);
        if (int64_t(r.channelCount) * 6 + 16 > end - in.Tell())
            return LoaderBadHeader;
        r.channels.resize(r.channelCount);
        for (PsdChannelInfo& c : r.channels)
        {
            unsigned char e[6];
            if (!in.ReadExact(e, 6))
                return LoaderStreamError;
            c.id = int16_t(GetU16BE(e));
            c.length = GetU32BE(e + 2);
        }
        unsigned char blend[16];
        if (!in.ReadExact(blend, 16))
            return LoaderStreamError;
        // blend[0..3] is the blend signature, not checked.
        memcpy(r.blendKey, blend + 4, 4);
        r.opacity = blend[8];
        r.clipping = blend[9];
        r.flags = blend[10];
        const uint32_t extraLength = GetU32BE(blend + 12);
        if (int64_t(extraLength) > end - in.Tell())
            return LoaderBadHeader;
        const int64_t extraEnd = in.Tell() + extraLength;
        // Layer mask data, then blending ranges: each a length and that many bytes.
        for (int block = 0; block < 2; ++block)
        {
            uint32_t length = 0;
            if (extraEnd - in.Tell() < 4 || !in.ReadU32BE(length))
                return LoaderBadHeader;
            if (int64_t(length) > extraEnd - in.Tell() || !in.Skip(length))
                return LoaderBadHeader;
        }
        uint8_t nameLength = 0;
        if (extraEnd - in.Tell() < 1 || !in.ReadU8(nameLength) || nameLength > extraEnd - in.Tell())
            return LoaderBadHeader;
        if (!in.ReadExact(r.name, nameLength))
            return LoaderStreamError;
        r.name[std::min<int>(nameLength, PsdLayerRecord::NameLimit)] = 0;
        // Name padding and additional layer information.
        if (!in.Seek(extraEnd))
            return LoaderStreamError;
    }

    // The channel data of all records follows the records, in their order.
    int64_t offset = in.Tell();
    for (PsdLayerRecord& r : f.records)
        for (PsdChannelInfo& c : r.channels)
        {
            c.offset = offset;
            offset += c.length;
        }
    if (offset > end)
        return LoaderBadHeader;

    for (const PsdLayerRecord& r : f.records)
    {
        if (r.IsEmpty())
            continue;
        const int64_t w = r.Width(), h = r.Height();
        if (!IsSanePictureSize(w, h))
            return LoaderBadHeader;
        // Raw rows, or a table of row sizes and two bytes for every 128 bytes of a row.
        const int64_t least = 2 + std::min(w * h, 2 * h + h * LeastPackedRow(w));
        bool backed = false;
        for (const PsdChannelInfo& c : r.channels)
        {
            if (ChannelTargetOf(f.mode, c.id) == TargetSkip)
                continue;
            if (int64_t(c.length) < least)
                return LoaderBadHeader;
            backed = true;
        }
        if (!backed)
            return LoaderBadHeader;
        ++f.layersWithPixels;
    }
    return LoaderOk;
}

// Reads the file's structure up to the merged image's compression word. When the merged image
// is the picture, the file must be long enough to hold it.
unsigned char ReadPsdStructure(GStreamReader& in, PsdFile& f)
{
    unsigned char h[HeaderSize];
    if (!in.ReadExact(h, HeaderSize))
        return LoaderStreamError;
    if (memcmp(h, "8BPS", 4) != 0)
        return LoaderWrongFormat;
    f.channels = GetU16BE(h + 12);
    f.height = GetU32BE(h + 14);
    f.width = GetU32BE(h + 18);
    f.depth = GetU16BE(h + 22);
    f.mode = GetU16BE(h + 24);
    switch (f.mode)
    {
    case ModeBitmap:
    case ModeIndexed:
        break;
    case ModeGrey:
    case ModeRgb:
    case ModeDuotone:
        if (f.depth != 8)
            return LoaderUnsupported;
        break;
    default:
        return LoaderUnsupported;
    }
    if (!IsSanePictureSize(f.width, f.height) || f.channels < f.MergedPlanes())
        return LoaderBadHeader;

    // A stream that cannot tell its length is limited by the checks of the content alone.
    const bool knownSize = in.GetSize() >= 0;
    auto readSection = [&](int64_t& end)
    {
        uint32_t length = 0;
        if (!in.ReadU32BE(length) || (knownSize && int64_t(length) > in.GetRemaining()))
            return false;
        end = in.Tell() + length;
        return true;
    };

    int64_t end = 0;
    if (!readSection(end))
        return LoaderStreamError;
    // Any colour data but a palette of 256 colours is not used.
    if (end - in.Tell() == PaletteSize)
    {
        if (!in.ReadExact(f.palette, PaletteSize))
            return LoaderStreamError;
    }
    else
    {
        for (int i = 0; i < 256; ++i)
            f.palette[i] = f.palette[256 + i] = f.palette[512 + i] = (unsigned char)i;
    }
    if (!in.Seek(end))
        return LoaderStreamError;

    if (!readSection(end))
        return LoaderStreamError;
    ReadResources(in, end, f);
    if (!in.Seek(end))
        return LoaderStreamError;

    if (!readSection(end))
        return LoaderStreamError;
    if (end > in.Tell() && f.mode != ModeBitmap)
    {
        if (unsigned char result = ReadLayerRecords(in, end, f))
            return result;
    }
    if (!in.Seek(end) || !in.ReadU16BE(f.mergedCompression))
        return LoaderStreamError;
    f.mergedData = in.Tell();
    if (f.UsesLayers())
        return LoaderOk;

    if (f.mergedCompression != CompressionRaw && f.mergedCompression != CompressionRle)
        return LoaderUnsupported;
    const int64_t rows = int64_t(f.height) * f.MergedPlanes();
    const int64_t least =
        f.mergedCompression == CompressionRaw
            ? rows * f.MergedRowBytes()
            : int64_t(f.height) * f.channels * 2 + rows * LeastPackedRow(f.MergedRowBytes());
    if (knownSize && in.GetRemaining() < least)
        return LoaderStreamError;
    return LoaderOk;
}

// The descriptions of the layers with pixels, or of the canvas alone.
void DescribeLayers(const PsdFile& f, GImage& image)
{
    GLayerDesc canvas;
    canvas.width = f.width;
    canvas.height = f.height;
    if (!f.UsesLayers())
    {
        image.AddLayerDesc(canvas);
        return;
    }
    for (size_t i = 0; i < f.records.size(); ++i)
    {
        const PsdLayerRecord& r = f.records[i];
        if (r.IsEmpty())
            continue;
        if (f.IsCanvas(i, r))
        {
            image.AddLayerDesc(canvas);
            continue;
        }
        GLayerDesc desc;
        desc.width = uint32_t(r.Width());
        desc.height = uint32_t(r.Height());
        if (r.name[0])
            desc.name = r.name;
        else
            desc.name.Format("Objekt %d", int(i));
        desc.visible = (r.flags & PsdLayerRecord::FlagHidden) ? 0 : 1;
        desc.left = r.left;
        desc.top = r.top;
        desc.transparency = ((255 - int(r.opacity)) * 100 + 50) / 255;
        desc.mixOperation = PsdBlendKeyTable::MixOpFromKey(r.blendKey);
        image.AddLayerDesc(desc);
    }
}

// Hands out the rows of raw or run-length planes one after another. Run-length rows take the sizes
// of the row table; no row is read past end, and one that would be gives the code overrun.
class RowSource
{
  public:
    RowSource(GStreamReader& in, int64_t rowBytes, const uint16_t* rowSizes, int64_t end,
              unsigned char overrun)
        : m_in(in), m_rowBytes(rowBytes), m_sizes(rowSizes), m_end(end), m_overrun(overrun)
    {
    }

    // Room for the largest packed row.
    bool Prepare()
    {
        if (m_sizes)
            m_packed.reset(new (std::nothrow) unsigned char[65535]);
        return !m_sizes || m_packed;
    }

    unsigned char Next(unsigned char* row)
    {
        const int64_t size = m_sizes ? m_sizes[m_index] : m_rowBytes;
        if (size > m_end - m_in.Tell())
            return m_overrun;
        ++m_index;
        if (!m_sizes)
            return m_in.ReadExact(row, size) ? LoaderOk : LoaderStreamError;
        if (!m_in.ReadExact(m_packed.get(), size))
            return LoaderStreamError;
        // A row that unpacks short is damaged.
        return PsdUnpackBitsRow(m_packed.get(), size, row, m_rowBytes) == m_rowBytes ? LoaderOk
                                                                                     : LoaderUnsupported;
    }

    unsigned char Skip(int64_t rows)
    {
        int64_t bytes = rows * m_rowBytes;
        if (m_sizes)
        {
            bytes = 0;
            for (int64_t i = 0; i < rows; ++i)
                bytes += m_sizes[m_index + i];
        }
        m_index += rows;
        if (bytes > m_end - m_in.Tell())
            return m_overrun;
        return m_in.Skip(bytes) ? LoaderOk : LoaderStreamError;
    }

  private:
    GStreamReader& m_in;
    int64_t m_rowBytes;
    const uint16_t* m_sizes;
    int64_t m_end;
    unsigned char m_overrun;
    int64_t m_index = 0;
    std::unique_ptr<unsigned char[]> m_packed;
};

// Reads count big-endian row sizes.
bool ReadRowSizes(GStreamReader& in, std::vector<uint16_t>& sizes, int64_t count)
{
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size_t(count) * 2]);
    if (!bytes)
        return false;
    if (!in.ReadExact(bytes.get(), count * 2))
        return false;
    sizes.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        sizes[size_t(i)] = GetU16BE(bytes.get() + i * 2);
    return true;
}

// The merged image's planes and row table; the reader stands at its first row afterwards.
unsigned char BeginMerged(GStreamReader& in, const PsdFile& f, std::vector<uint16_t>& sizes)
{
    if (f.mergedCompression != CompressionRaw && f.mergedCompression != CompressionRle)
        return LoaderUnsupported;
    if (!in.Seek(f.mergedData))
        return LoaderStreamError;
    if (f.mergedCompression == CompressionRaw)
        return LoaderOk;
    // The table lists every plane; only the planes read are kept.
    const int64_t kept = int64_t(f.height) * f.MergedPlanes();
    const int64_t all = int64_t(f.height) * f.channels;
    if (in.GetSize() >= 0 && in.GetRemaining() < all * 2)
        return LoaderStreamError;
    try
    {
        if (!ReadRowSizes(in, sizes, kept))
            return LoaderStreamError;
    }
    catch (const std::bad_alloc&)
    {
        return LoaderNoMemory;
    }
    return in.Skip((all - kept) * 2) ? LoaderOk : LoaderStreamError;
}

int64_t StreamEnd(GStreamReader& in)
{
    const int64_t size = in.GetSize();
    return size >= 0 ? size : INT64_MAX;
}

// One row of index bytes (or bits) as blue, green, red; alpha untouched.
void ConvertIndexRow(const PsdFile& f, const unsigned char* row, unsigned char* out, uint32_t width)
{
    if (f.mode == ModeBitmap)
    {
        for (uint32_t x = 0; x < width; ++x, out += 4)
        {
            const unsigned char v = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;
            out[0] = out[1] = out[2] = v;
        }
        return;
    }
    const unsigned char* red = f.palette;
    const unsigned char* green = f.palette + 256;
    const unsigned char* blue = f.palette + 512;
    for (uint32_t x = 0; x < width; ++x, out += 4)
    {
        const unsigned char i = row[x];
        out[0] = blue[i];
        out[1] = green[i];
        out[2] = red[i];
    }
}

void PlaceByte(const unsigned char* row, unsigned char* out, uint32_t width, int byte)
{
    out += byte;
    for (uint32_t x = 0; x < width; ++x, out += 4)
        *out = row[x];
}

unsigned char RenderPsdPreview(GStreamReader& in, const PsdFile& f, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderOk;
    std::vector<uint16_t> sizes;
    if (unsigned char result = BeginMerged(in, f, sizes))
        return result;
    FitPreviewBox(f.width, f.height, request);
    const uint32_t pw = request.width, ph = request.height;
    const uint64_t sx = (uint64_t(f.width) << 16) / pw;
    const uint64_t sy = (uint64_t(f.height) << 16) / ph;
    const int64_t rowBytes = f.MergedRowBytes();
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(rowBytes)]);
    RowSource source(in, rowBytes, sizes.empty() ? nullptr : sizes.data(), StreamEnd(in), LoaderStreamError);
    if (!row || !source.Prepare())
        return LoaderNoMemory;
    for (int plane = 0; plane < f.MergedPlanes(); ++plane)
    {
        int64_t have = -1; // row of the plane in the buffer
        for (uint32_t y = 0; y < ph; ++y)
        {
            const int64_t s = int64_t(std::min<uint64_t>((uint64_t(y) * sy) >> 16, f.height - 1));
            if (s > have)
            {
                if (unsigned char result = source.Skip(s - have - 1))
                    return result;
                if (unsigned char result = source.Next(row.get()))
                    return result;
                have = s;
            }
            unsigned char* out = request.pixels + uint64_t(y) * request.maxWidth * 4;
            for (uint32_t x = 0; x < pw; ++x, out += 4)
            {
                const uint32_t c = uint32_t(std::min<uint64_t>((uint64_t(x) * sx) >> 16, f.width - 1));
                if (f.mode == ModeRgb)
                    out[2 - plane] = row[c];
                else if (f.mode == ModeBitmap)
                    out[0] = out[1] = out[2] = (row[c >> 3] >> (7 - (c & 7)) & 1) ? 0 : 255;
                else
                {
                    out[0] = f.palette[512 + row[c]];
                    out[1] = f.palette[256 + row[c]];
                    out[2] = f.palette[row[c]];
                }
            }
        }
        if (unsigned char result = source.Skip(int64_t(f.height) - 1 - have))
            return result;
    }
    return LoaderOk;
}

// Progress over the rows read: one step per row.
struct Progress
{
    GProgressListener* listener;
    int row = 0;
    void Begin(int64_t total)
    {
        if (listener)
            listener->progressBegin(int(std::min<int64_t>(total, INT_MAX)));
    }
    void Step()
    {
        if (listener)
            listener->progressStep(row);
        ++row;
    }
};

unsigned char DecodeMerged(GStreamReader& in, const PsdFile& f, GLayerDesc& desc, Progress& progress)
{
    std::vector<uint16_t> sizes;
    if (unsigned char result = BeginMerged(in, f, sizes))
        return result;
    const int64_t rowBytes = f.MergedRowBytes();
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(rowBytes)]);
    RowSource source(in, rowBytes, sizes.empty() ? nullptr : sizes.data(), StreamEnd(in), LoaderStreamError);
    if (!row || !source.Prepare())
        return LoaderNoMemory;
    const size_t stride = size_t(f.width) * 4;
    progress.Begin(int64_t(f.height) * f.MergedPlanes());
    for (int plane = 0; plane < f.MergedPlanes(); ++plane)
        for (uint32_t y = 0; y < f.height; ++y)
        {
            if (unsigned char result = source.Next(row.get()))
                return result;
            unsigned char* out = desc.pixels + y * stride;
            if (f.mode == ModeRgb)
                PlaceByte(row.get(), out, f.width, 2 - plane);
            else
                ConvertIndexRow(f, row.get(), out, f.width);
            progress.Step();
        }
    // The merged image's further planes are not read: it is opaque.
    const size_t count = size_t(f.width) * f.height;
    for (size_t i = 0; i < count; ++i)
        desc.pixels[i * 4 + 3] = 255;
    return LoaderOk;
}

// The channels of one layer into its buffer; bytes no channel gave are black and opaque.
unsigned char DecodeLayer(GStreamReader& in, const PsdFile& f, const PsdLayerRecord& r, GLayerDesc& desc,
                          unsigned char* row, Progress& progress)
{
    const uint32_t w = uint32_t(r.Width()), h = uint32_t(r.Height());
    const size_t stride = size_t(w) * 4;
    unsigned written = 0; // bit per byte of a pixel
    std::vector<uint16_t> sizes;
    for (const PsdChannelInfo& c : r.channels)
    {
        const int target = ChannelTargetOf(f.mode, c.id);
        if (target == TargetSkip)
            continue;
        uint16_t compression = 0;
        if (!in.Seek(c.offset) || !in.ReadU16BE(compression))
            return LoaderStreamError;
        if (compression != CompressionRaw && compression != CompressionRle)
            return LoaderUnsupported;
        const int64_t end = c.offset + int64_t(c.length);
        sizes.clear();
        if (compression == CompressionRle)
        {
            if (2 * int64_t(h) > end - in.Tell())
                return LoaderUnsupported;
            if (!ReadRowSizes(in, sizes, h))
                return LoaderStreamError;
        }
        // Data that does not fit its channel's length is damage.
        RowSource source(in, w, sizes.empty() ? nullptr : sizes.data(), end, LoaderUnsupported);
        if (!source.Prepare())
            return LoaderNoMemory;
        for (uint32_t y = 0; y < h; ++y)
        {
            if (unsigned char result = source.Next(row))
                return result;
            unsigned char* out = desc.pixels + y * stride;
            if (target == TargetIndexed)
                ConvertIndexRow(f, row, out, w);
            else
                PlaceByte(row, out, w, target);
            progress.Step();
        }
        written |= target == TargetIndexed ? 7u : 1u << target;
    }
    if (written != 15)
    {
        const size_t count = size_t(w) * h;
        for (int byte = 0; byte < 4; ++byte)
        {
            if (written & (1u << byte))
                continue;
            const unsigned char value = byte == 3 ? 255 : 0;
            for (size_t i = 0; i < count; ++i)
                desc.pixels[i * 4 + byte] = value;
        }
    }
    return LoaderOk;
}

// ---- Writing ----

// Writes bytes over what was written at position at and returns to the end.
bool Patch(GStreamWriter& out, GStream& stream, int64_t at, const unsigned char* bytes, int64_t count)
{
    if (!out.Finish())
        return false;
    const int64_t end = out.Tell();
    if (at < 0 || end > INT_MAX || count > INT_MAX)
        return false;
    if (!stream.Seek(int(at), GStream::SeekStart))
        return false;
    const bool wrote = stream.Write(bytes, int(count)) == int(count);
    return stream.Seek(int(end), GStream::SeekStart) && wrote;
}

// P: the name's padded length, so that the length byte and the name fill a multiple of 4.
int PaddedNameLength(int length)
{
    return (length + 4) / 4 * 4 - 1;
}

int NameLength(const GLayerDesc& d)
{
    return std::min(d.name.GetLength(), 255);
}

int ChannelCountOf(size_t index)
{
    return index == 0 ? 3 : 4;
}

// Buffers of one save.
struct Scratch
{
    std::unique_ptr<unsigned char[]> row;
    std::unique_ptr<unsigned char[]> packed;
    // Big-endian row sizes of a run-length plane.
    std::unique_ptr<unsigned char[]> table;
};

struct Writer
{
    GStreamWriter& out;
    GStream& stream;
    bool rle;
    Scratch& scratch;
    GProgressListener* listener;

    // Writes the rows handed by rowAt(y) (each width bytes) as raw or run-length data with its
    // row table; the table is filled in afterwards. Returns the bytes written, -1 on failure.
    template <class RowAt> int64_t WriteRows(uint32_t width, uint32_t rows, RowAt rowAt, int& step)
    {
        if (!rle)
        {
            for (uint32_t y = 0; y < rows; ++y)
            {
                out.Write(rowAt(y), width);
                if (listener)
                    listener->progressStep(step);
                ++step;
            }
            return int64_t(width) * rows;
        }
        const int64_t tableAt = out.Tell();
        unsigned char* table = scratch.table.get();
        memset(table, 0, size_t(rows) * 2);
        out.Write(table, int64_t(rows) * 2);
        int64_t total = 0;
        for (uint32_t y = 0; y < rows; ++y)
        {
            const int64_t n = PsdPackBitsRow(rowAt(y), width, scratch.packed.get());
            out.Write(scratch.packed.get(), n);
            PutU16BE(table + size_t(y) * 2, uint32_t(n));
            total += n;
            if (listener)
                listener->progressStep(step);
            ++step;
        }
        if (!Patch(out, stream, tableAt, table, int64_t(rows) * 2))
            return -1;
        return int64_t(rows) * 2 + total;
    }
};

// One byte of every pixel of a description's row.
const unsigned char* ExtractRow(const GLayerDesc& d, uint32_t y, int byte, unsigned char* row)
{
    const unsigned char* src = d.pixels + size_t(y) * d.width * 4 + byte;
    for (uint32_t x = 0; x < d.width; ++x, src += 4)
        row[x] = *src;
    return row;
}

// The record of one description; lengthAt receives the offsets of its channel length fields.
void AppendRecord(std::vector<unsigned char>& block, const GLayerDesc& d, size_t index, bool rle,
                  std::vector<size_t>& lengthAt)
{
    unsigned char b[18];
    PutU32BE(b, uint32_t(d.top));
    PutU32BE(b + 4, uint32_t(d.left));
    PutU32BE(b + 8, uint32_t(int32_t(int64_t(d.top) + d.height)));
    PutU32BE(b + 12, uint32_t(int32_t(int64_t(d.left) + d.width)));
    const int channels = ChannelCountOf(index);
    PutU16BE(b + 16, uint32_t(channels));
    block.insert(block.end(), b, b + 18);
    const int16_t ids[4] = {-1, 0, 1, 2};
    for (int i = 4 - channels; i < 4; ++i)
    {
        unsigned char e[6];
        PutU16BE(e, uint16_t(ids[i]));
        // Raw data; run-length lengths are filled in once known.
        PutU32BE(e + 2, uint32_t(2 + (rle ? 2 * int64_t(d.height) : int64_t(d.width) * d.height)));
        lengthAt.push_back(block.size() + 2);
        block.insert(block.end(), e, e + 6);
    }
    const int transparency = std::clamp(int(d.transparency), 0, 100);
    const int nameLength = NameLength(d);
    const int padded = PaddedNameLength(nameLength);
    unsigned char f[16];
    memcpy(f, "8BIM", 4);
    memcpy(f + 4, PsdBlendKeyTable::KeyForMixOp(d.mixOperation), 4);
    f[8] = (unsigned char)((100 - transparency) * 255 / 100);
    f[9] = 0;
    f[10] = d.visible ? 0 : PsdLayerRecord::FlagHidden;
    f[11] = 0;
    PutU32BE(f + 12, uint32_t(padded + 9));
    block.insert(block.end(), f, f + 16);
    const unsigned char zeros[8] = {};
    block.insert(block.end(), zeros, zeros + 8); // no layer mask, no blending ranges
    block.push_back((unsigned char)padded);
    block.insert(block.end(), d.name.GetData(), d.name.GetData() + nameLength);
    block.insert(block.end(), size_t(padded - nameLength), 0);
}

// Every further visible description blended over the first, as three planes of red, green and
// blue; none when nothing lies over the first.
unsigned char MergeLayers(const GLayerDescs& descs, std::unique_ptr<unsigned char[]>& planes)
{
    const GLayerDesc& canvas = descs[0];
    const int64_t W = canvas.width, H = canvas.height;
    auto covers = [&](const GLayerDesc& d)
    {
        // Hidden layers are not part of what the picture shows.
        return d.visible && d.width && d.height && d.left < W && int64_t(d.left) + d.width > 0 && d.top < H &&
               int64_t(d.top) + d.height > 0;
    };
    bool any = false;
    for (size_t i = 1; i < descs.size(); ++i)
        any = any || covers(descs[i]);
    if (!any)
        return LoaderOk;
    planes.reset(new (std::nothrow) unsigned char[size_t(W * H * 3)]);
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(W)]);
    if (!planes || !row)
        return LoaderNoMemory;
    const size_t planeSize = size_t(W * H);
    for (int64_t y = 0; y < H; ++y)
    {
        const unsigned char* src = canvas.pixels + size_t(y * W) * 4;
        for (int64_t x = 0; x < W; ++x)
            row[x] = LoadPixel(src + x * 4);
        for (size_t i = 1; i < descs.size(); ++i)
        {
            const GLayerDesc& d = descs[i];
            if (!covers(d) || y < d.top || y >= int64_t(d.top) + d.height)
                continue;
            const int64_t from = std::max<int64_t>(0, d.left),
                          to = std::min<int64_t>(W, int64_t(d.left) + d.width);
            const unsigned char* layerRow = d.pixels + size_t(y - d.top) * d.width * 4;
            const signed char mix = (signed char)(d.mixOperation & 0xff);
            for (int64_t x = from; x < to; ++x)
                row[x] = BlendPixel(row[x], LoadPixel(layerRow + (x - d.left) * 4), mix, d.transparency);
        }
        unsigned char* red = planes.get() + size_t(y * W);
        unsigned char* green = red + planeSize;
        unsigned char* blue = green + planeSize;
        for (int64_t x = 0; x < W; ++x)
        {
            red[x] = (unsigned char)(row[x] >> 16);
            green[x] = (unsigned char)(row[x] >> 8);
            blue[x] = (unsigned char)row[x];
        }
    }
    return LoaderOk;
}

// The most bytes the file can take, to refuse what 32-bit lengths and positions cannot hold.
int64_t FileSizeBound(const GLayerDescs& descs, bool rle, bool resolution)
{
    auto plane = [rle](int64_t w, int64_t h) { return rle ? 2 * h + h * PsdPackBitsBound(w) : w * h; };
    int64_t total = HeaderSize + 4 + (resolution ? 32 : 4) + 4;
    if (descs.size() > 1)
    {
        total += 6;
        for (size_t i = 0; i < descs.size(); ++i)
        {
            const GLayerDesc& d = descs[i];
            const int channels = ChannelCountOf(i);
            total += 18 + 6 * channels + 16 + 9 + PaddedNameLength(NameLength(d));
            total += channels * (2 + plane(d.width, d.height));
        }
    }
    return total + 2 + 3 * plane(descs[0].width, descs[0].height);
}
} // namespace

GImageLoaderPSD::GImageLoaderPSD()
{
    m_encodeOptions.SetInt("Compression", 0);
}

unsigned char GImageLoaderPSD::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader in(source);
    PsdFile f;
    try
    {
        if (unsigned char result = ReadPsdStructure(in, f))
            return result;
    }
    catch (const std::bad_alloc&)
    {
        return LoaderNoMemory;
    }
    DescribeLayers(f, image);
    image.SetPixelFormat(f.PixelFormat());
    image.SetResolution(f.hResolution, f.vResolution);
    if (!request)
        return LoaderOk;
    return RenderPsdPreview(in, f, *request);
}

unsigned char GImageLoaderPSD::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    GStreamReader in(source);
    PsdFile f;
    try
    {
        if (unsigned char result = ReadPsdStructure(in, f))
            return result;
    }
    catch (const std::bad_alloc&)
    {
        return LoaderNoMemory;
    }
    GLayerDescs& descs = image.GetLayerDescs();
    Progress progress{image.GetProgressListener()};
    // The buffers were made for the header read before; a file that changed since would overrun them.
    auto fits = [](const GLayerDesc& d, int64_t w, int64_t h) -> unsigned char
    {
        if (!d.pixels)
            return LoaderNoBuffer;
        if (d.bitsPerPixel != 32)
            return LoaderBitsPerPixel;
        return d.width == w && d.height == h ? LoaderOk : LoaderBadHeader;
    };
    if (!f.UsesLayers())
    {
        if (descs.size() != 1)
            return LoaderBadHeader;
        if (unsigned char result = fits(descs[0], f.width, f.height))
            return result;
        return DecodeMerged(in, f, descs[0], progress);
    }

    if (descs.size() != f.layersWithPixels)
        return LoaderBadHeader;
    int64_t rows = 0;
    uint32_t widest = 0;
    size_t k = 0;
    for (const PsdLayerRecord& r : f.records)
    {
        if (r.IsEmpty())
            continue;
        if (unsigned char result = fits(descs[k++], r.Width(), r.Height()))
            return result;
        widest = std::max(widest, uint32_t(r.Width()));
        for (const PsdChannelInfo& c : r.channels)
            if (ChannelTargetOf(f.mode, c.id) != TargetSkip)
                rows += r.Height();
    }
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[widest]);
    if (!row)
        return LoaderNoMemory;
    progress.Begin(rows);
    k = 0;
    try
    {
        for (const PsdLayerRecord& r : f.records)
        {
            if (r.IsEmpty())
                continue;
            if (unsigned char result = DecodeLayer(in, f, r, descs[k++], row.get(), progress))
                return result;
        }
    }
    catch (const std::bad_alloc&)
    {
        return LoaderNoMemory;
    }
    return LoaderOk;
}

unsigned char GImageLoaderPSD::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (descs.empty())
        return LoaderLayerCount;
    // Every description's pixels are read, not only the first's.
    for (const GLayerDesc& d : descs)
    {
        if (d.bitsPerPixel != 32)
            return LoaderBitsPerPixel;
        if (!d.pixels && d.width && d.height)
            return LoaderNoBuffer;
        if (int64_t(d.top) + d.height > INT32_MAX || int64_t(d.left) + d.width > INT32_MAX)
            return LoaderBadHeader;
    }
    const GLayerDesc& canvas = descs[0];
    if (canvas.width == 0 || canvas.height == 0 || descs.size() > MaxLayers)
        return LoaderBadHeader;

    int compression = 0;
    if (!m_encodeOptions.GetInt("Compression", compression))
    {
        bool on = false;
        if (m_encodeOptions.GetBool("Compression", on))
            compression = on ? 1 : 0;
    }
    // Any value but 0 means run-length data, and the files say so with the word 1: no other word
    // makes a file that can be read.
    const bool rle = compression != 0;
    const uint32_t hResolution = std::min<uint32_t>(image.GetHorizontalResolution(), 0xffff);
    const uint32_t vResolution = std::min<uint32_t>(image.GetVerticalResolution(), 0xffff);

    uint32_t widest = 0, highest = 0;
    for (const GLayerDesc& d : descs)
    {
        widest = std::max(widest, d.width);
        highest = std::max(highest, d.height);
    }
    // Row sizes are 16-bit, lengths and positions 31-bit.
    if (rle && PsdPackBitsBound(widest) > 0xffff)
        return LoaderBadHeader;
    if (FileSizeBound(descs, rle, hResolution != 0) > INT_MAX)
        return LoaderBadHeader;

    // Everything that can run out of memory comes before the first byte is written.
    Scratch scratch;
    scratch.row.reset(new (std::nothrow) unsigned char[widest]);
    if (rle)
    {
        scratch.packed.reset(new (std::nothrow) unsigned char[size_t(PsdPackBitsBound(widest))]);
        scratch.table.reset(new (
            std::nothrow) unsigned char[size_t(std::max<uint64_t>(highest, uint64_t(canvas.height) * 3)) *
                                        2]);
    }
    if (!scratch.row || (rle && (!scratch.packed || !scratch.table)))
        return LoaderNoMemory;
    std::unique_ptr<unsigned char[]> merged;
    if (unsigned char result = MergeLayers(descs, merged))
        return result;

    GStreamWriter out(target);
    GProgressListener* listener = image.GetProgressListener();
    Writer writer{out, target, rle, scratch, listener};

    unsigned char header[HeaderSize] = {'8', 'B', 'P', 'S', 0, 1};
    PutU16BE(header + 12, 3);
    PutU32BE(header + 14, canvas.height);
    PutU32BE(header + 18, canvas.width);
    PutU16BE(header + 22, 8);
    PutU16BE(header + 24, ModeRgb);
    out.Write(header, HeaderSize);
    out.PutU32BE(0); // no colour mode data

    if (hResolution)
    {
        unsigned char r[32];
        PutU32BE(r, 28);
        memcpy(r + 4, "8BIM", 4);
        PutU16BE(r + 8, ResolutionResource);
        PutU16BE(r + 10, 0); // empty name
        PutU32BE(r + 12, 16);
        PutU32BE(r + 16, hResolution << 16);
        PutU16BE(r + 20, 1);
        PutU16BE(r + 22, 1);
        PutU32BE(r + 24, vResolution << 16);
        PutU16BE(r + 28, 1);
        PutU16BE(r + 30, 1);
        out.Write(r, 32);
    }
    else
        out.PutU32BE(0);

    if (descs.size() == 1)
        out.PutU32BE(0);
    else
    {
        // Section length, layer information length and count, then the records: written with
        // placeholders and again once the channel lengths are known.
        std::vector<unsigned char> block(10, 0);
        std::vector<size_t> lengthAt;
        for (size_t i = 0; i < descs.size(); ++i)
            AppendRecord(block, descs[i], i, rle, lengthAt);
        const int64_t sectionAt = out.Tell();
        out.Write(block.data(), int64_t(block.size()));

        size_t channel = 0;
        for (size_t i = 0; i < descs.size(); ++i)
        {
            const GLayerDesc& d = descs[i];
            if (listener)
                listener->progressBegin(int(std::min<int64_t>(4 * int64_t(d.height), INT_MAX)));
            int step = 0;
            // Transparency, red, green, blue; the background has no transparency.
            const int bytes[4] = {3, 2, 1, 0};
            for (int c = 4 - ChannelCountOf(i); c < 4; ++c)
            {
                out.PutU16BE(rle ? CompressionRle : CompressionRaw);
                const int64_t n = writer.WriteRows(
                    d.width, d.height,
                    [&](uint32_t y) { return ExtractRow(d, y, bytes[c], scratch.row.get()); }, step);
                if (n < 0)
                    return LoaderStreamError;
                PutU32BE(block.data() + lengthAt[channel++], uint32_t(2 + n));
            }
        }
        const int64_t sectionLength = out.Tell() - sectionAt - 4;
        PutU32BE(block.data(), uint32_t(sectionLength));
        PutU32BE(block.data() + 4, uint32_t(sectionLength - 4));
        PutU16BE(block.data() + 8, uint32_t(descs.size()));
        if (!Patch(out, target, sectionAt, block.data(), int64_t(block.size())))
            return LoaderStreamError;
    }

    // The merged image, for readers that do not read layers: red, green and blue planes.
    out.PutU16BE(rle ? CompressionRle : CompressionRaw);
    if (listener)
        listener->progressBegin(int(std::min<int64_t>(3 * int64_t(canvas.height), INT_MAX)));
    const size_t planeSize = size_t(canvas.width) * canvas.height;
    int step = 0;
    const int64_t n = writer.WriteRows(
        canvas.width, canvas.height * 3,
        [&](uint32_t y) -> const unsigned char*
        {
            const uint32_t plane = y / canvas.height, line = y % canvas.height;
            if (merged)
                return merged.get() + plane * planeSize + size_t(line) * canvas.width;
            return ExtractRow(canvas, line, 2 - int(plane), scratch.row.get());
        },
        step);
    if (n < 0)
        return LoaderStreamError;
    return out.Finish() ? LoaderOk : LoaderStreamError;
}

int64_t PsdUnpackBitsRow(const unsigned char* src, int64_t count, unsigned char* row, int64_t rowBytes)
{
    int64_t in = 0, out = 0;
    while (out < rowBytes && in < count)
    {
        const int c = src[in++];
        if (c == 128)
            continue;
        if (c > 128)
        {
            if (in >= count)
                break;
            const int64_t n = std::min<int64_t>(257 - c, rowBytes - out);
            memset(row + out, src[in++], size_t(n));
            out += n;
        }
        else
        {
            // A literal that passes the row's end, or the data's, is cut there.
            const int64_t n = std::min<int64_t>({int64_t(c) + 1, rowBytes - out, count - in});
            memcpy(row + out, src + in, size_t(n));
            in += n;
            out += n;
        }
    }
    return out;
}

int64_t PsdPackBitsRow(const unsigned char* row, int64_t count, unsigned char* dst)
{
    int64_t i = 0, written = 0;
    while (i < count)
    {
        int64_t run = 1;
        while (i + run < count && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2)
        {
            dst[written++] = (unsigned char)(257 - run);
            dst[written++] = row[i];
            i += run;
            continue;
        }
        // A literal stops before two equal bytes, which start the next run.
        int64_t n = 1;
        while (i + n < count && n < 128 && row[i + n] != row[i + n - 1] &&
               !(i + n + 1 < count && row[i + n] == row[i + n + 1]))
            ++n;
        dst[written++] = (unsigned char)(n - 1);
        memcpy(dst + written, row + i, size_t(n));
        written += n;
        i += n;
    }
    return written;
}

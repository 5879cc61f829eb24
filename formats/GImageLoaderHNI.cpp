#include "GImageLoaderHNI.h"

#include "GImage.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"
#include "PixelBlend.h"
#include "utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace
{
// Pixel blocks move in pieces of about this many bytes: large enough for few stream calls, small
// enough for a steady progress bar.
constexpr int64_t ChunkBytes = 4 << 20;

uint16_t GetU16BE(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void PutU16BE(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}

bool IsSignature(const unsigned char* p)
{
    return memcmp(p, "HNID", 4) == 0 || memcmp(p, "HNIF", 4) == 0;
}

// The fields of a block head (marker first) as a description; the name comes separately.
GLayerDesc ParseBlockHead(const unsigned char* head)
{
    GLayerDesc desc;
    desc.width = GetU16BE(head + 1);
    desc.height = GetU16BE(head + 3);
    desc.left = int16_t(GetU16BE(head + 5));
    desc.top = int16_t(GetU16BE(head + 7));
    // A percentage: anything larger in a damaged file means "not applied at all".
    desc.transparency = std::min<int>(head[9], 100);
    desc.mixOperation = head[10];
    desc.visible = head[11] == 0;
    return desc;
}

GString ParseName(const unsigned char* bytes)
{
    // A name of the full 64 bytes has no terminator in the file.
    char text[GImageLoaderHNI::NameSize + 1];
    memcpy(text, bytes, GImageLoaderHNI::NameSize);
    text[GImageLoaderHNI::NameSize] = 0;
    return GString(text);
}

uint32_t LoadPixel(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void StorePixel(unsigned char* p, uint32_t argb)
{
    p[0] = static_cast<unsigned char>(argb);
    p[1] = static_cast<unsigned char>(argb >> 8);
    p[2] = static_cast<unsigned char>(argb >> 16);
    p[3] = static_cast<unsigned char>(argb >> 24);
}

// Progress runs over the rows of all layers of one load or save.
void BeginRows(GProgressListener* listener, const GLayerDescs& descs)
{
    if (!listener)
        return;
    int64_t total = 0;
    for (const GLayerDesc& desc : descs)
        total += desc.height;
    listener->progressBegin(int(std::min<int64_t>(total, INT_MAX)));
}

void StepRows(GProgressListener* listener, int& row, uint32_t count)
{
    if (!listener)
        return;
    for (uint32_t i = 0; i < count; ++i)
        listener->progressStep(row++);
}

// Reads a layer's pixels straight into its buffer in large pieces.
bool ReadPixels(GStream& source, const GLayerDesc& desc, bool opaque, GProgressListener* listener, int& row)
{
    const int64_t rowBytes = int64_t(desc.width) * 4;
    const uint32_t rowsPerChunk = uint32_t(std::max<int64_t>(1, ChunkBytes / rowBytes));
    for (uint32_t y = 0; y < desc.height;)
    {
        const uint32_t rows = std::min(rowsPerChunk, desc.height - y);
        unsigned char* out = desc.pixels + size_t(y) * size_t(rowBytes);
        const int bytes = int(rows * rowBytes);
        if (source.Read(out, bytes) != bytes)
            return false;
        if (opaque)
            for (int i = 3; i < bytes; i += 4)
                out[i] = 255;
        StepRows(listener, row, rows);
        y += rows;
    }
    return true;
}

bool WritePixels(GStream& target, const GLayerDesc& desc, GProgressListener* listener, int& row)
{
    const int64_t rowBytes = int64_t(desc.width) * 4;
    const uint32_t rowsPerChunk = uint32_t(std::max<int64_t>(1, ChunkBytes / rowBytes));
    for (uint32_t y = 0; y < desc.height;)
    {
        const uint32_t rows = std::min(rowsPerChunk, desc.height - y);
        const int bytes = int(rows * rowBytes);
        if (target.Write(desc.pixels + size_t(y) * size_t(rowBytes), bytes) != bytes)
            return false;
        StepRows(listener, row, rows);
        y += rows;
    }
    return true;
}

bool WriteAll(GStream& target, const unsigned char* bytes, int count)
{
    return target.Write(bytes, count) == count;
}

// Sizes the format's 16-bit fields can hold and this program can load again.
bool IsStorableSize(uint32_t width, uint32_t height)
{
    return width <= 0xffff && height <= 0xffff && IsSanePictureSize(width, height);
}

bool IsStorablePosition(int32_t value)
{
    return value >= INT16_MIN && value <= INT16_MAX;
}
} // namespace

GImageLoaderHNI::GImageLoaderHNI() = default;

unsigned char GImageLoaderHNI::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    unsigned char header[HeaderSize];
    const int64_t got = reader.Read(header, HeaderSize);
    if (got >= 4 && !IsSignature(header))
        return LoaderWrongFormat;
    if (got != HeaderSize || reader.HasError())
        return LoaderStreamError;

    // Every size is checked against what the file still holds before it is described: the
    // caller allocates what the descriptions ask for, so a short or hostile file must not get
    // that far. A file that ends early is a read error even where the layout would still parse.
    const int64_t fileSize = reader.GetSize();
    auto fits = [&](int64_t bytes) { return fileSize < 0 || bytes <= reader.GetRemaining(); };

    GLayerDesc background;
    background.width = GetU16BE(header + 4);
    background.height = GetU16BE(header + 6);
    if (!IsSanePictureSize(background.width, background.height))
        return LoaderBadHeader;
    const int64_t backgroundBytes = int64_t(background.width) * background.height * 4;
    if (!fits(backgroundBytes))
        return LoaderStreamError;

    std::vector<GLayerDesc> descs;
    std::vector<int64_t> pixelOffsets;
    descs.push_back(background);
    pixelOffsets.push_back(reader.Tell());
    if (!reader.Skip(backgroundBytes))
        return LoaderStreamError;

    for (;;)
    {
        const int marker = reader.GetByte();
        if (marker != 1)
        {
            // The end marker closes the list; a missing one means the file was cut.
            if (marker < 0)
                return LoaderStreamError;
            break;
        }
        unsigned char head[BlockHeadSize];
        head[0] = 1;
        if (!reader.ReadExact(head + 1, BlockHeadSize - 1))
            return LoaderStreamError;
        GLayerDesc desc = ParseBlockHead(head);
        if (!IsSanePictureSize(desc.width, desc.height))
            return LoaderBadHeader;
        desc.name = ParseName(head + 12);
        const int64_t bytes = int64_t(desc.width) * desc.height * 4;
        if (!fits(bytes))
            return LoaderStreamError;
        descs.push_back(desc);
        pixelOffsets.push_back(reader.Tell());
        if (!reader.Skip(bytes))
            return LoaderStreamError;
    }
    if (reader.HasError())
        return LoaderStreamError;

    for (const GLayerDesc& desc : descs)
        image.AddLayerDesc(desc);
    image.SetResolution(GetU16BE(header + 8), GetU16BE(header + 10));
    image.SetPixelFormat(32);

    if (request)
        return RenderLayeredPreview(reader, descs.data(), pixelOffsets.data(), descs.size(), *request);
    return LoaderOk;
}

unsigned char GImageLoaderHNI::RenderLayeredPreview(GStreamReader& reader, const GLayerDesc* descs,
                                                    const int64_t* pixelOffsets, size_t count,
                                                    GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0 || count == 0)
        return LoaderBadHeader;
    const uint32_t width = descs[0].width, height = descs[0].height;
    FitPreviewBox(width, height, request);
    const uint32_t pw = request.width, ph = request.height;
    // 16.16 fixed-point steps from preview to source coordinates.
    const uint64_t xstep = (uint64_t(width) << 16) / pw;
    const uint64_t ystep = (uint64_t(height) << 16) / ph;
    const size_t stride = size_t(request.maxWidth) * 4;

    // Background: nearest source row and column for each preview pixel.
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(width) * 4]);
    if (!row)
        return LoaderNoMemory;
    for (uint32_t ty = 0; ty < ph; ++ty)
    {
        unsigned char* out = request.pixels + ty * stride;
        const uint64_t sy = (ty * ystep) >> 16;
        if (sy >= height)
        {
            memset(out, 0, size_t(pw) * 4);
            continue;
        }
        if (!reader.Seek(pixelOffsets[0] + int64_t(sy) * width * 4) ||
            !reader.ReadExact(row.get(), int64_t(width) * 4))
            return LoaderStreamError;
        for (uint32_t tx = 0; tx < pw; ++tx)
        {
            const uint64_t sx = (tx * xstep) >> 16;
            if (sx < width)
                memcpy(out + tx * 4, row.get() + sx * 4, 4);
            else
                memset(out + tx * 4, 0, 4);
        }
    }
    row.reset();

    // Object layers, blended over what lies beneath; pixels that are entirely 0 leave it as it is.
    for (size_t i = 1; i < count; ++i)
    {
        const GLayerDesc& desc = descs[i];
        if (!desc.visible)
            continue;
        std::unique_ptr<unsigned char[]> layerRow(new (std::nothrow) unsigned char[size_t(desc.width) * 4]);
        if (!layerRow)
            return LoaderNoMemory;
        const signed char mix = static_cast<signed char>(desc.mixOperation & 0xff);
        int64_t loaded = -1;
        for (uint32_t ty = 0; ty < ph; ++ty)
        {
            const int64_t ly = int64_t((ty * ystep) >> 16) - desc.top;
            if (ly < 0 || ly >= int64_t(desc.height))
                continue;
            if (ly != loaded)
            {
                if (!reader.Seek(pixelOffsets[i] + ly * desc.width * 4) ||
                    !reader.ReadExact(layerRow.get(), int64_t(desc.width) * 4))
                    return LoaderStreamError;
                loaded = ly;
            }
            unsigned char* out = request.pixels + ty * stride;
            for (uint32_t tx = 0; tx < pw; ++tx)
            {
                const int64_t lx = int64_t((tx * xstep) >> 16) - desc.left;
                if (lx < 0 || lx >= int64_t(desc.width))
                    continue;
                const uint32_t pixel = LoadPixel(layerRow.get() + lx * 4);
                if (pixel != 0)
                    StorePixel(out + tx * 4,
                               BlendPixel(LoadPixel(out + tx * 4), pixel, mix, desc.transparency));
            }
        }
    }
    return LoaderOk;
}

unsigned char GImageLoaderHNI::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (descs.empty())
        return LoaderNoKitImage;
    for (const GLayerDesc& desc : descs)
    {
        if (!desc.pixels)
            return LoaderNoBuffer;
        if (!IsSanePictureSize(desc.width, desc.height))
            return LoaderBadHeader;
    }

    // The heads are read whole and the pixels straight into the layers' buffers, so the stream is
    // never asked for single bytes. Each head must agree with the description the buffer was
    // made for: a file that changed since its header was read must not overrun a buffer.
    unsigned char header[HeaderSize];
    if (source.Read(header, HeaderSize) != HeaderSize)
        return LoaderStreamError;
    if (!IsSignature(header) || GetU16BE(header + 4) != descs[0].width ||
        GetU16BE(header + 6) != descs[0].height)
        return LoaderUnsupported;

    GProgressListener* listener = image.GetProgressListener();
    int row = 0;
    BeginRows(listener, descs);
    // The background is always opaque.
    if (!ReadPixels(source, descs[0], true, listener, row))
        return LoaderStreamError;
    for (size_t i = 1; i < descs.size(); ++i)
    {
        unsigned char head[BlockHeadSize];
        if (source.Read(head, 1) != 1)
            return LoaderStreamError;
        if (head[0] != 1)
            return LoaderUnsupported; // fewer layers than the header read found
        if (source.Read(head + 1, BlockHeadSize - 1) != BlockHeadSize - 1)
            return LoaderStreamError;
        if (GetU16BE(head + 1) != descs[i].width || GetU16BE(head + 3) != descs[i].height)
            return LoaderUnsupported;
        if (!ReadPixels(source, descs[i], false, listener, row))
            return LoaderStreamError;
    }
    return source.HasError() ? LoaderStreamError : LoaderOk;
}

unsigned char GImageLoaderHNI::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    const GLayerDescs& descs = image.GetLayerDescs();
    if (descs.empty())
        return LoaderLayerCount;
    // Refuse what the 16-bit fields cannot hold rather than write a file that loads differently
    // (or not at all).
    for (size_t i = 0; i < descs.size(); ++i)
    {
        const GLayerDesc& desc = descs[i];
        if (desc.bitsPerPixel != 32)
            return LoaderBitsPerPixel;
        if (!desc.pixels)
            return LoaderNoBuffer;
        if (!IsStorableSize(desc.width, desc.height))
            return LoaderBadHeader;
        if (i > 0 && (!IsStorablePosition(desc.left) || !IsStorablePosition(desc.top)))
            return LoaderBadHeader;
    }

    unsigned char header[HeaderSize];
    memcpy(header, "HNID", 4);
    PutU16BE(header + 4, descs[0].width);
    PutU16BE(header + 6, descs[0].height);
    // Resolution is only a hint: a larger one is stored as the largest the field holds.
    PutU16BE(header + 8, std::min<uint32_t>(image.GetHorizontalResolution(), 0xffff));
    PutU16BE(header + 10, std::min<uint32_t>(image.GetVerticalResolution(), 0xffff));
    header[12] = 24;

    GProgressListener* listener = image.GetProgressListener();
    int row = 0;
    BeginRows(listener, descs);
    if (!WriteAll(target, header, HeaderSize) || !WritePixels(target, descs[0], listener, row))
        return LoaderStreamError;
    for (size_t i = 1; i < descs.size(); ++i)
    {
        if (target.HasError())
            return LoaderStreamError;
        const GLayerDesc& desc = descs[i];
        unsigned char head[BlockHeadSize] = {};
        head[0] = 1;
        PutU16BE(head + 1, desc.width);
        PutU16BE(head + 3, desc.height);
        PutU16BE(head + 5, uint16_t(int16_t(desc.left)));
        PutU16BE(head + 7, uint16_t(int16_t(desc.top)));
        head[9] = static_cast<unsigned char>(std::clamp<int32_t>(desc.transparency, 0, 100));
        head[10] = static_cast<unsigned char>(desc.mixOperation & 0xff);
        head[11] = desc.visible ? 0 : 1;
        // A longer name is cut to the whole characters that fit, so it reads back as text.
        if (desc.name.GetLength() > 0)
            memcpy(head + 12, desc.name.GetData(),
                   win32::utf8::WholeCharsPrefix(
                       std::string_view(desc.name.GetData(), size_t(desc.name.GetLength())), NameSize));
        if (!WriteAll(target, head, BlockHeadSize) || !WritePixels(target, desc, listener, row))
            return LoaderStreamError;
    }
    const unsigned char end = 0;
    if (!WriteAll(target, &end, 1) || target.HasError())
        return LoaderStreamError;
    return LoaderOk;
}

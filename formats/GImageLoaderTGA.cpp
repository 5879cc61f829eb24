#include "GImageLoaderTGA.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"
#include "StateRLE.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
enum : unsigned char
{
    TgaHeaderSize = 18,
    DescriptorAlphaBits = 0x0f,
    DescriptorRightToLeft = 0x10,
    DescriptorTopDown = 0x20,
};

// How the bytes of one pixel become blue, green, red.
enum class PixelKind
{
    Mapped,    // 8-bit index into the colour map
    Grey,      // 8-bit grey
    GreyAlpha, // grey byte, then alpha byte
    Rgb555,    // 16-bit little-endian, 5 bits each of blue, green, red from the bottom
    Bgr,       // blue, green, red
    Bgra,      // blue, green, red, alpha
};

// What the header says and what follows from it.
struct TgaHeader
{
    unsigned idLength = 0;
    unsigned mapType = 0;
    unsigned imageType = 0;
    unsigned mapFirst = 0;
    unsigned mapLength = 0;
    unsigned mapEntryBits = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 0;
    unsigned descriptor = 0;

    bool rle = false;
    int bytesPerPixel = 0;
    PixelKind kind = PixelKind::Bgr;
    bool bottomUp = false;
    bool rightToLeft = false;
    // Blue, green, red, alpha of every index a pixel can hold; black where the map has no entry.
    unsigned char palette[256 * 4];

    int64_t RowBytes() const { return int64_t(width) * bytesPerPixel; }
};

unsigned LittleEndian16(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// Reads and checks the header, skips the identification field and reads the colour map, so the
// reader stands at the first pixel. With describeInto the layer is described as soon as the image
// type is known. A file with no pixel data at all is refused; one cut short anywhere in its
// pixels is taken (decoding repeats the last data read for the rows it lacks).
unsigned char ReadTgaHeader(GStreamReader& in, TgaHeader& h, GImage* describeInto)
{
    unsigned char b[TgaHeaderSize];
    if (!in.ReadExact(b, TgaHeaderSize))
        return LoaderStreamError;
    h.idLength = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = LittleEndian16(b + 3);
    h.mapLength = LittleEndian16(b + 5);
    h.mapEntryBits = b[7];
    h.width = LittleEndian16(b + 12);
    h.height = LittleEndian16(b + 14);
    h.depth = b[16];
    h.descriptor = b[17];

    switch (h.imageType)
    {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        break;
    default:
        return LoaderUnsupported;
    }
    const unsigned baseType = h.imageType & 7;
    const bool mapped = baseType == 1;
    h.rle = h.imageType >= 9;
    if (h.mapType != (mapped ? 1u : 0u))
        return LoaderUnsupported;

    if (describeInto)
    {
        GLayerDesc desc;
        desc.width = h.width;
        desc.height = h.height;
        describeInto->AddLayerDesc(desc);
    }
    if (h.width == 0 || h.height == 0)
        return LoaderBadHeader;

    // Colour and alpha bits.
    const int depth = int(h.depth);
    int alpha = int(h.descriptor & DescriptorAlphaBits);
    int colour;
    if (baseType == 2)
        colour = std::min(depth, 24);
    else
        colour = alpha < depth ? depth - alpha : depth;
    if (colour + alpha != depth)
        alpha = depth - colour;
    if (mapped)
    {
        colour = std::min(int(h.mapEntryBits), 24);
        alpha = int(h.mapEntryBits) - colour;
        if (depth != 8 || colour != 24)
            return LoaderUnsupported;
    }
    else if (baseType == 2)
    {
        if (colour != 24 && colour != 16)
            return LoaderUnsupported;
    }
    else if (colour != 8)
        return LoaderUnsupported;
    if (alpha != 0 && alpha != 8)
        return LoaderUnsupported;
    if (mapped && h.mapLength == 0)
        return LoaderUnsupported;

    // Colour-mapped pixels are single indices whatever the map's entries hold.
    h.bytesPerPixel = mapped ? 1 : (colour + alpha + 7) / 8;
    if (mapped)
        h.kind = PixelKind::Mapped;
    else if (baseType == 3)
        h.kind = h.bytesPerPixel == 1 ? PixelKind::Grey : PixelKind::GreyAlpha;
    else
        h.kind = h.bytesPerPixel == 2   ? PixelKind::Rgb555
                 : h.bytesPerPixel == 3 ? PixelKind::Bgr
                                        : PixelKind::Bgra;
    h.bottomUp = !(h.descriptor & DescriptorTopDown);
    h.rightToLeft = (h.descriptor & DescriptorRightToLeft) != 0;

    if (!IsSanePictureSize(h.width, h.height))
        return LoaderBadHeader;

    // A stream that cannot tell its length is limited by the sane size alone.
    const bool knownSize = in.GetSize() >= 0;
    if (knownSize && in.GetRemaining() < int64_t(h.idLength))
        return LoaderStreamError;
    if (!in.Skip(h.idLength))
        return LoaderStreamError;

    if (mapped)
    {
        const int entryBytes = int(h.mapEntryBits + 7) / 8; // 3 or 4
        if (knownSize && in.GetRemaining() < int64_t(h.mapLength) * entryBytes)
            return LoaderStreamError;
        // Indices are bytes: entries placed at 256 or beyond can never be used.
        for (int i = 0; i < 256; ++i)
        {
            unsigned char* p = h.palette + i * 4;
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
        const unsigned usable = h.mapFirst < 256 ? std::min(h.mapLength, 256 - h.mapFirst) : 0;
        unsigned char entries[256 * 4];
        if (!in.ReadExact(entries, int64_t(usable) * entryBytes))
            return LoaderStreamError;
        for (unsigned i = 0; i < usable; ++i)
        {
            unsigned char* p = h.palette + (h.mapFirst + i) * 4;
            const unsigned char* e = entries + i * entryBytes;
            p[0] = e[0];
            p[1] = e[1];
            p[2] = e[2];
        }
        if (!in.Skip(int64_t(h.mapLength - usable) * entryBytes))
            return LoaderStreamError;
    }

    if (knownSize && in.GetRemaining() <= 0)
        return LoaderStreamError;
    return LoaderOk;
}

int16_t PixelFormatCode(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 1:
        return 208;
    case 2:
        return 16;
    case 3:
        return 24;
    default:
        return 32;
    }
}

// The next row of the file in file order, over the start of the buffer; the bytes placed, fewer
// than a row when the data ended first. The rest of the buffer keeps what it held.
int64_t ReadTgaRow(GStreamReader& in, const TgaHeader& h, unsigned char* row, StateRLE& state)
{
    if (h.rle)
        return TgaReadRlePixels(in, row, h.bytesPerPixel, int(h.width), state);
    return std::max<int64_t>(in.Read(row, h.RowBytes()), 0);
}

// Reads the file's rows in order into one row buffer. Once a row comes back short no further row
// is read: that row and every one after it are what the buffer then holds (the new bytes over
// the last complete row), as a truncated file is shown.
class TgaRowSource
{
  public:
    TgaRowSource(GStreamReader& in, const TgaHeader& h) : m_in(in), m_h(h), m_start(in.Tell()) {}

    // The buffer starts black; false without memory for it.
    bool Start()
    {
        m_row.reset(new (std::nothrow) unsigned char[size_t(m_h.RowBytes())]());
        return m_row != nullptr;
    }
    // The next file row; false when the file holds no pixel data at all. (Rows skipped past the
    // end of the data, as a preview does, leave the buffer as it was.)
    bool Next()
    {
        if (m_ended)
            return true;
        const int64_t got = ReadTgaRow(m_in, m_h, m_row.get(), m_state);
        if (got < m_h.RowBytes())
        {
            if (got == 0 && m_in.Tell() == m_start)
                return false;
            m_ended = true;
        }
        return true;
    }
    const unsigned char* Row() const { return m_row.get(); }

  private:
    GStreamReader& m_in;
    const TgaHeader& m_h;
    std::unique_ptr<unsigned char[]> m_row;
    const int64_t m_start; // where the pixel data begins
    StateRLE m_state;
    bool m_ended = false;
};

// One pixel of the file as blue, green, red and an opaque alpha: the loader keeps no alpha.
inline void ConvertPixel(PixelKind kind, const unsigned char* palette, const unsigned char* src,
                         unsigned char* out)
{
    switch (kind)
    {
    case PixelKind::Mapped:
        memcpy(out, palette + src[0] * 4, 4);
        return;
    case PixelKind::Grey:
    case PixelKind::GreyAlpha:
        out[0] = out[1] = out[2] = src[0];
        break;
    case PixelKind::Rgb555:
    {
        const unsigned v = LittleEndian16(src);
        out[0] = (unsigned char)((v & 31) << 3);
        out[1] = (unsigned char)(((v >> 5) & 31) << 3);
        out[2] = (unsigned char)(((v >> 10) & 31) << 3);
        break;
    }
    case PixelKind::Bgr:
    case PixelKind::Bgra:
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        break;
    }
    out[3] = 255;
}

template <PixelKind Kind, int Bytes, bool Mirror>
void ConvertRowAs(const unsigned char* src, unsigned char* dst, unsigned width, const unsigned char* palette)
{
    unsigned char* out = Mirror ? dst + size_t(width - 1) * 4 : dst;
    for (unsigned x = 0; x < width; ++x, src += Bytes)
    {
        ConvertPixel(Kind, palette, src, out);
        if (Mirror)
            out -= 4;
        else
            out += 4;
    }
}

template <bool Mirror>
void ConvertRowMirrored(const TgaHeader& h, const unsigned char* src, unsigned char* dst)
{
    switch (h.kind)
    {
    case PixelKind::Mapped:
        return ConvertRowAs<PixelKind::Mapped, 1, Mirror>(src, dst, h.width, h.palette);
    case PixelKind::Grey:
        return ConvertRowAs<PixelKind::Grey, 1, Mirror>(src, dst, h.width, h.palette);
    case PixelKind::GreyAlpha:
        return ConvertRowAs<PixelKind::GreyAlpha, 2, Mirror>(src, dst, h.width, h.palette);
    case PixelKind::Rgb555:
        return ConvertRowAs<PixelKind::Rgb555, 2, Mirror>(src, dst, h.width, h.palette);
    case PixelKind::Bgr:
        return ConvertRowAs<PixelKind::Bgr, 3, Mirror>(src, dst, h.width, h.palette);
    case PixelKind::Bgra:
        return ConvertRowAs<PixelKind::Bgra, 4, Mirror>(src, dst, h.width, h.palette);
    }
}

// A file row into a 32-bit picture row, mirrored for right-to-left files.
void ConvertRow(const TgaHeader& h, const unsigned char* src, unsigned char* dst)
{
    if (h.rightToLeft)
        ConvertRowMirrored<true>(h, src, dst);
    else
        ConvertRowMirrored<false>(h, src, dst);
}

// Nearest-pixel preview: rows are read in file order and each is used by the preview rows that
// fall on it, so a bottom-up file fills the preview from its last row upwards.
unsigned char RenderTgaPreview(GStreamReader& in, const TgaHeader& h, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderOk;
    FitPreviewBox(h.width, h.height, request);
    const uint32_t pw = request.width, ph = request.height;
    const uint64_t sx = (uint64_t(h.width) << 16) / pw;
    const uint64_t sy = (uint64_t(h.height) << 16) / ph;
    const int64_t rowBytes = h.RowBytes();
    TgaRowSource rows(in, h);
    if (!rows.Start())
        return LoaderNoMemory;
    int64_t have = -1; // file row in the buffer
    for (uint32_t i = 0; i < ph; ++i)
    {
        const uint32_t y = h.bottomUp ? ph - 1 - i : i;
        const uint64_t source = std::min<uint64_t>((uint64_t(y) * sy) >> 16, h.height - 1);
        const int64_t fileRow = h.bottomUp ? int64_t(h.height) - 1 - int64_t(source) : int64_t(source);
        // Raw rows before the one wanted are skipped; past the end of the data the skip stops
        // there and the reads that follow come back short, as in decoding.
        if (!h.rle && have + 1 < fileRow)
        {
            in.Skip((fileRow - have - 1) * rowBytes);
            have = fileRow - 1;
        }
        while (have < fileRow)
        {
            if (!rows.Next())
                return LoaderStreamError;
            ++have;
        }
        unsigned char* out = request.pixels + uint64_t(y) * request.maxWidth * 4;
        for (uint32_t x = 0; x < pw; ++x)
        {
            const uint64_t column = std::min<uint64_t>((uint64_t(x) * sx) >> 16, h.width - 1);
            const uint64_t fileColumn = h.rightToLeft ? h.width - 1 - column : column;
            ConvertPixel(h.kind, h.palette, rows.Row() + fileColumn * h.bytesPerPixel, out + uint64_t(x) * 4);
        }
    }
    return LoaderOk;
}

bool LayerHasAlpha(const GLayerDesc& desc)
{
    const size_t count = size_t(desc.width) * desc.height;
    for (size_t i = 0; i < count; ++i)
        if (desc.pixels[i * 4 + 3] != 0)
            return true;
    return false;
}
} // namespace

GImageLoaderTGA::GImageLoaderTGA()
{
    m_encodeOptions.SetInt("Compression", 0);
}

unsigned char GImageLoaderTGA::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader in(source);
    TgaHeader h;
    if (unsigned char result = ReadTgaHeader(in, h, &image))
        return result;
    image.SetPixelFormat(PixelFormatCode(h.bytesPerPixel));
    if (!request)
        return LoaderOk;
    return RenderTgaPreview(in, h, *request);
}

unsigned char GImageLoaderTGA::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    GStreamReader in(source);
    TgaHeader h;
    if (unsigned char result = ReadTgaHeader(in, h, nullptr))
        return result;
    GLayerDecode target(image, {.wrongDepth = LoaderBitsPerPixel});
    if (const unsigned char result = target.CheckTarget(h.width, h.height); result != LoaderOk)
        return result;

    TgaRowSource rows(in, h);
    if (!rows.Start())
        return LoaderNoMemory;
    return target.Rows(h.height,
                       [&](uint32_t r) -> unsigned char
                       {
                           if (!rows.Next())
                               return LoaderStreamError;
                           ConvertRow(h, rows.Row(), target.Row(h.bottomUp ? h.height - 1 - r : r));
                           return LoaderOk;
                       });
}

unsigned char GImageLoaderTGA::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    // The header holds 16-bit sizes; a larger picture would be written cut.
    if (desc.width == 0 || desc.height == 0 || desc.width > 0xffff || desc.height > 0xffff)
        return LoaderBadHeader;

    int compression = 0;
    if (!m_encodeOptions.GetInt("Compression", compression))
    {
        bool on = false;
        if (m_encodeOptions.GetBool("Compression", on))
            compression = on ? 1 : 0;
    }
    const bool rle = compression == 1;
    const bool alpha = LayerHasAlpha(desc);
    const int bytesPerPixel = alpha ? 4 : 3;

    unsigned char header[TgaHeaderSize] = {};
    header[2] = rle ? 10 : 2;
    header[12] = (unsigned char)(desc.width & 0xff);
    header[13] = (unsigned char)(desc.width >> 8);
    header[14] = (unsigned char)(desc.height & 0xff);
    header[15] = (unsigned char)(desc.height >> 8);
    header[16] = (unsigned char)(bytesPerPixel * 8);
    header[17] = (unsigned char)(int(DescriptorTopDown) | (alpha ? 8 : 0));

    GStreamWriter out(target);
    out.Write(header, TgaHeaderSize);
    if (!out.Finish())
        return LoaderStreamError;

    const size_t width = desc.width;
    std::unique_ptr<unsigned char[]> packed;
    if (!alpha)
    {
        packed.reset(new (std::nothrow) unsigned char[width * 3]);
        if (!packed)
            return LoaderNoMemory;
    }
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(desc.height));
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        const unsigned char* src = desc.pixels + y * width * 4;
        const unsigned char* row = src;
        if (!alpha)
        {
            for (size_t x = 0; x < width; ++x)
                memcpy(packed.get() + x * 3, src + x * 4, 3);
            row = packed.get();
        }
        if (rle)
        {
            if (TgaWriteRlePixels(out, row, bytesPerPixel, int(width)) == 0)
                return LoaderStreamError;
        }
        else
        {
            out.Write(row, int64_t(width) * bytesPerPixel);
            if (!out.Finish())
                return LoaderStreamError;
        }
        if (listener)
            listener->progressStep(int(y));
    }
    return out.Finish() ? LoaderOk : LoaderStreamError;
}

int TgaReadRlePixels(GStreamReader& source, unsigned char* row, int bytesPerPixel, int count, StateRLE& state)
{
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || count <= 0)
        return 0;
    const int size = bytesPerPixel * count;
    int position = 0;
    for (;;)
    {
        // What the last packet left over comes first.
        if (state.position < state.count)
        {
            const int take = std::min(size - position, state.count - state.position);
            memcpy(row + position, state.carry.get() + state.position, size_t(take));
            position += take;
            state.position += take;
            if (state.position == state.count)
                state.position = state.count = 0;
        }
        if (position == size)
            return position;

        const int packet = source.GetByte();
        if (packet < 0)
            return position;
        const int bytes = ((packet & 127) + 1) * bytesPerPixel;
        const bool carried = bytes > size - position;
        unsigned char* out;
        if (carried)
        {
            if (!state.carry)
            {
                state.carry.reset(new (std::nothrow) unsigned char[StateRLE::CarryCapacity]);
                if (!state.carry)
                    return position;
            }
            out = state.carry.get();
        }
        else
            out = row + position;

        if (packet & 128)
        {
            // Byte by byte: the buffered single-byte read beats a block read for 1 to 4 bytes.
            for (int i = 0; i < bytesPerPixel; ++i)
            {
                const int value = source.GetByte();
                if (value < 0)
                    return position;
                out[i] = (unsigned char)value;
            }
            // Doubling copies: a whole pattern repeats at every step.
            for (int filled = bytesPerPixel; filled < bytes; filled *= 2)
                memcpy(out + filled, out, size_t(std::min(filled, bytes - filled)));
        }
        else if (!source.ReadExact(out, bytes))
            return position;

        if (carried)
        {
            state.count = bytes;
            state.position = 0;
        }
        else
            position += bytes;
    }
}

int TgaWriteRlePixels(GStreamWriter& target, const unsigned char* row, int bytesPerPixel, int count)
{
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || count <= 0)
        return 0;
    auto same = [&](int a, int b)
    {
        return memcmp(row + size_t(a) * bytesPerPixel, row + size_t(b) * bytesPerPixel,
                      size_t(bytesPerPixel)) == 0;
    };
    int written = 0;
    int i = 0;
    while (i < count)
    {
        int n;
        if (i + 1 < count && same(i, i + 1))
        {
            n = 2;
            while (i + n < count && n < 128 && same(i, i + n))
                ++n;
            target.PutByte(128 + n - 1);
            target.Write(row + size_t(i) * bytesPerPixel, bytesPerPixel);
            written += 1 + bytesPerPixel;
        }
        else
        {
            // A raw packet stops before two equal pixels, which start the next run.
            n = 1;
            while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1)))
                ++n;
            target.PutByte(n - 1);
            target.Write(row + size_t(i) * bytesPerPixel, int64_t(n) * bytesPerPixel);
            written += 1 + n * bytesPerPixel;
        }
        i += n;
    }
    return target.Finish() ? written : 0;
}

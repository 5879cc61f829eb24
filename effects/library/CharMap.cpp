#include "CharMap.h"

#include "GEx.h"
#include "GFileStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
const int kFileHeaderSize = 14;
const int kInfoHeaderSize = 40;

uint32_t GetLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t GetLe16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Reads a file through a buffer of its own: the decoders below take the data a byte at a time
// and the stream goes to the system for every read. Reads past the end give nothing.
class BufferedReader
{
  public:
    explicit BufferedReader(GFileStream& stream) : m_stream(stream) {}

    // The next byte, or -1 at the end of the file.
    int Get()
    {
        if (m_pos == m_end && !Fill())
            return -1;
        return m_buffer[m_pos++];
    }

    // Reads up to count bytes; the number read (less only at the end of the file).
    size_t Read(unsigned char* out, size_t count)
    {
        size_t done = 0;
        while (done < count)
        {
            if (m_pos == m_end && !Fill())
                break;
            const size_t n = std::min(count - done, m_end - m_pos);
            std::memcpy(out + done, m_buffer + m_pos, n);
            m_pos += n;
            done += n;
        }
        return done;
    }

    // The bytes taken from the file so far.
    int64_t Position() const { return m_filled - int64_t(m_end - m_pos); }

    // Starts again at the position; false when the file cannot go there.
    bool Rewind(int64_t position)
    {
        if (position < 0 || position > INT32_MAX || !m_stream.Seek(int(position), GStream::SeekStart))
            return false;
        m_pos = m_end = 0;
        m_filled = position;
        return true;
    }

    // Skips up to count bytes; false when the file ended first.
    bool Skip(size_t count)
    {
        while (count > 0)
        {
            if (m_pos == m_end && !Fill())
                return false;
            const size_t n = std::min(count, m_end - m_pos);
            m_pos += n;
            count -= n;
        }
        return true;
    }

  private:
    bool Fill()
    {
        const int got = m_stream.Read(m_buffer, int(sizeof m_buffer));
        m_pos = 0;
        m_end = got > 0 ? size_t(got) : 0;
        m_filled += int64_t(m_end);
        return m_end > 0;
    }

    GFileStream& m_stream;
    unsigned char m_buffer[65536];
    size_t m_pos = 0;
    size_t m_end = 0;
    int64_t m_filled = 0;
};

// Where the pixels of one file row go: rows are stored from the bottom up, or from the top down
// when the header's height is negative.
struct RowOrder
{
    int height;
    bool topDown;
    int ImageRow(int64_t fileRow) const { return topDown ? int(fileRow) : height - 1 - int(fileRow); }
};

// The pixel of index i in a byte of packed pixels of the bit count, most significant bits first.
inline unsigned char PackedPixel(unsigned value, int bits, int i)
{
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (i % perByte + 1);
    return (unsigned char)(value >> shift & ((1u << bits) - 1));
}

void ReadPacked(BufferedReader& in, unsigned char* bits, int width, int bitCount, int64_t rowBytes,
                const RowOrder& order)
{
    std::vector<unsigned char> row(size_t(rowBytes), 0);
    for (int64_t f = 0; f < order.height; ++f)
    {
        const size_t got = in.Read(row.data(), row.size());
        // Pixels whose byte the file still holds; a short last row keeps what it has.
        const int64_t complete = std::min<int64_t>(width, int64_t(got) * 8 / bitCount);
        unsigned char* out = bits + size_t(order.ImageRow(f)) * size_t(width);
        for (int x = 0; x < complete; ++x)
            out[x] = PackedPixel(row[size_t(int64_t(x) * bitCount / 8)], bitCount, x);
        if (got < row.size())
            return;
    }
}

void ReadTrueColour(BufferedReader& in, unsigned char* bits, int width, int bitCount, int64_t rowBytes,
                    const RowOrder& order)
{
    const int bytesPerPixel = bitCount / 8;
    std::vector<unsigned char> row(size_t(rowBytes), 0);
    for (int64_t f = 0; f < order.height; ++f)
    {
        const size_t got = in.Read(row.data(), row.size());
        const int64_t complete = std::min<int64_t>(width, int64_t(got) / bytesPerPixel);
        unsigned char* out = bits + size_t(order.ImageRow(f)) * size_t(width);
        for (int x = 0; x < complete; ++x)
        {
            const unsigned char* p = row.data() + size_t(x) * size_t(bytesPerPixel);
            if (bitCount == 16)
            {
                const unsigned w = GetLe16(p);
                out[x] = (unsigned char)((8 * (w & 31) + 8 * (w >> 5 & 31) + 8 * (w >> 10 & 31)) / 3);
            }
            else
            {
                out[x] = (unsigned char)((p[0] + p[1] + p[2]) / 3);
            }
        }
        if (got < row.size())
            return;
    }
}

// The run-length coding of 8-, 4- (and, the same way, 1-) bit pixels. Every write is checked
// against the row and the map: pixels past the end of the row are dropped (encoders pad rows to an
// even width), a move or row past the map ends the decoding, as do the end marker and the end of
// the file. Without bits the codes are only followed. True when the codes are whole: they end with
// the end marker or past the last row, or the file ends after the last row's pixels; false when the
// file ends before that.
bool ReadRunLength(BufferedReader& in, unsigned char* bits, int width, int bitCount, const RowOrder& order)
{
    const int perByte = 8 / bitCount;
    int64_t fileRow = 0;
    int64_t column = 0;
    auto put = [&](unsigned char value)
    {
        if (bits && column < width)
            bits[size_t(order.ImageRow(fileRow)) * size_t(width) + size_t(column)] = value;
        ++column;
    };
    // Where the file ends: whole only when the last row is complete.
    auto cut = [&] { return fileRow == order.height - 1 && column >= width; };
    for (;;)
    {
        const int count = in.Get();
        const int value = in.Get();
        if (count < 0 || value < 0)
            return cut();
        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
                put(PackedPixel(unsigned(value), bitCount, i));
            continue;
        }
        switch (value)
        {
        case 0: // end of line
            ++fileRow;
            column = 0;
            if (fileRow >= order.height)
                return true;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
        {
            const int dx = in.Get();
            const int dy = in.Get();
            if (dx < 0 || dy < 0)
                return cut();
            column += dx;
            fileRow += dy;
            if (fileRow >= order.height)
                return true;
            break;
        }
        default: // literal pixels, their bytes padded to an even number
        {
            const int bytes = (value + perByte - 1) / perByte;
            int pixel = 0;
            for (int b = 0; b < bytes; ++b)
            {
                const int packed = in.Get();
                if (packed < 0)
                    return cut();
                for (int i = 0; i < perByte && pixel < value; ++i, ++pixel)
                    put(PackedPixel(unsigned(packed), bitCount, i));
            }
            if (bytes % 2 != 0 && in.Get() < 0)
                return cut();
            break;
        }
        }
    }
}
} // namespace

CharMap::CharMap(const GString& fileName, int kind, const GFileName& mediaFolder)
{
    ReadBmp(MakePath(fileName, kind, mediaFolder));
}

CharMap::~CharMap() = default;

GFileName CharMap::MakePath(const GString& fileName, int kind, const GFileName& mediaFolder)
{
    const GFileName name(fileName);
    if (!name.GetDirectory().IsEmpty())
        return name;
    GFileName path(mediaFolder);
    if (kind == KindBrush)
        path.AppendDirectory("art_brushes");
    else if (kind == KindPaper)
        path.AppendDirectory("art_paper");
    else
        path.AppendSeparator();
    path += fileName;
    return path;
}

void CharMap::Clear()
{
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_width = 0;
    m_height = 0;
}

void CharMap::ReadBmp(const GFileName& path)
{
    Clear();
    std::unique_ptr<GFileStream> stream;
    try
    {
        stream = std::make_unique<GFileStream>(path, GFileStream::OpenExisting, GStream::AccessRead);
    }
    catch (const GEx&)
    {
        return;
    }
    // The file's length, to tell before the map is made whether the file holds its pixels. One
    // longer than a position can say holds any map the reader takes.
    int64_t fileSize = INT64_MAX;
    if (stream->Seek(0, GStream::SeekEnd))
        fileSize = stream->Tell();
    if (!stream->Seek(0, GStream::SeekStart))
        return;
    BufferedReader in(*stream);

    unsigned char header[kFileHeaderSize + kInfoHeaderSize];
    if (in.Read(header, sizeof header) != sizeof header || header[0] != 'B' || header[1] != 'M')
        return;
    const unsigned char* info = header + kFileHeaderSize;
    const uint32_t dataOffset = GetLe32(header + 10);
    if (GetLe32(info) != uint32_t(kInfoHeaderSize))
        return;
    const int64_t width = int32_t(GetLe32(info + 4));
    const int64_t height = int32_t(GetLe32(info + 8));
    const unsigned planes = GetLe16(info + 12);
    const unsigned bitCount = GetLe16(info + 14);
    const uint32_t compression = GetLe32(info + 16);
    uint32_t coloursUsed = GetLe32(info + 32);

    // Palette entries between the headers and the pixels; an offset inside the headers wraps
    // round to a huge count and is refused with the other oversized palettes.
    const uint32_t paletteEntries = (dataOffset - uint32_t(kInfoHeaderSize) - uint32_t(kFileHeaderSize)) / 4;
    if (coloursUsed == 0 && bitCount <= 8)
        coloursUsed = paletteEntries;
    if (width <= 0 || height == 0 || planes != 1 || paletteEntries > 256 || coloursUsed > 256)
        return;
    // A negative height stores the rows from the top down.
    const int64_t rows = height < 0 ? -height : height;
    if (width > kMaxSide || rows > kMaxSide)
        return;
    // The palette is not used: texels are palette indices.
    if (!in.Skip(size_t(paletteEntries) * 4))
        return;

    // The map is made only for a file that holds the pixels it declares: every row (the last one
    // without its padding), or run-length codes that are whole. A short file is refused before
    // width x height bytes are taken for it.
    const RowOrder order{int(rows), height < 0};
    const int64_t rowBytes = ((int64_t(bitCount) * width - 1) / 32) * 4 + 4;
    const bool runLength = (bitCount == 1 || bitCount == 4 || bitCount == 8) && compression != 0;
    const int64_t dataStart = in.Position();
    if (runLength)
    {
        if (!ReadRunLength(in, nullptr, int(width), int(bitCount), order) || !in.Rewind(dataStart))
            return;
    }
    else if (fileSize - dataStart < rowBytes * (rows - 1) + (int64_t(bitCount) * width + 7) / 8)
        return;

    m_width = int(width);
    m_height = int(rows);
    m_bits.assign(size_t(width) * size_t(rows), 0);

    switch (bitCount)
    {
    case 1:
    case 4:
    case 8:
        if (runLength)
            ReadRunLength(in, m_bits.data(), m_width, int(bitCount), order);
        else
            ReadPacked(in, m_bits.data(), m_width, int(bitCount), rowBytes, order);
        break;
    case 16:
    case 24:
    case 32:
        ReadTrueColour(in, m_bits.data(), m_width, int(bitCount), rowBytes, order);
        break;
    default:
        // Other depths keep their size with texels of 0.
        break;
    }
}

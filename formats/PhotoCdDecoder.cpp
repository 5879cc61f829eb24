#include "PhotoCdDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr int64_t kBaseOnlySize = 0xC0000; // a pack that ends after the Base picture
constexpr int64_t kBaseOffset = 0x30000;
constexpr int64_t kHuffmanOffset = 0xC2000;
constexpr int64_t kOverviewFirst = 0x2800;
constexpr int64_t kOverviewStep = 0x9000;
constexpr int64_t kRotationOffset = 72;
// A pack with 16Base data is a few megabytes; anything far beyond is not worth holding in memory.
constexpr int64_t kMaxFileSize = int64_t(1) << 28;
// Zero bytes behind the file, so that the bit reader may always fetch three bytes at a position
// inside the file.
constexpr int kPadding = 4;
constexpr int kSyncSearch = 10240;
constexpr int kMaxLine = 3072; // the longest display row or stored column

const int kWidths[7] = {0, 192, 384, 768, 1536, 3072, 6144};
const int kHeights[7] = {0, 128, 256, 512, 1024, 2048, 4096};
const int64_t kOffsets[4] = {0, 0x2000, 0xB800, 0x30000};

// Conversion tables of the decoder's Photo YCC to RGB, built once.
struct ColorTables
{
    // Sums of the table entries run from -312 (no luma, lowest blue) to 594 (full luma, highest
    // red); the clamp table covers them all.
    static constexpr int kRangeBias = 384;
    int luma[256], red[256], blue[256], greenFromRed[256], greenFromBlue[256];
    unsigned char range[1024];

    ColorTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            luma[i] = (i * 360) >> 8;
            red[i] = (i * 512 - 70144) >> 8;
            blue[i] = (i * 512 - 79872) >> 8;
            greenFromRed[i] = (35072 - i * 256) >> 8;
            greenFromBlue[i] = (13312 - i * 85) >> 8;
        }
        for (int k = 0; k < 1024; ++k)
            range[k] = static_cast<unsigned char>(std::clamp(k - kRangeBias, 0, 255));
    }
    unsigned char Clamp(int value) const { return range[value + kRangeBias]; }
};

const ColorTables& Tables()
{
    static const ColorTables tables;
    return tables;
}

// Output 2j is sample j, output 2j + 1 the rounded mean with the next sample; the last sample
// fills both last outputs.
void Widen(const unsigned char* source, int count, unsigned char* target)
{
    for (int j = 0; j + 1 < count; ++j)
    {
        target[2 * j] = source[j];
        target[2 * j + 1] = static_cast<unsigned char>((source[j] + source[j + 1] + 1) >> 1);
    }
    target[2 * count - 2] = target[2 * count - 1] = source[count - 1];
}

// Fills the odd rows between the even ones.
void InterpolateVertically(unsigned char* const* rows, int w, int h)
{
    for (int r = 0; r < h - 2; r += 2)
    {
        const unsigned char* a = rows[r];
        const unsigned char* b = rows[r + 2];
        unsigned char* out = rows[r + 1];
        int c = 0;
        for (; c < w - 2; c += 2)
        {
            out[c] = static_cast<unsigned char>((a[c] + b[c] + 1) >> 1);
            out[c + 1] = static_cast<unsigned char>((a[c] + b[c] + a[c + 2] + b[c + 2] + 2) >> 2);
        }
        out[c] = out[c + 1] = static_cast<unsigned char>((a[c] + b[c] + 1) >> 1);
    }
    // The last odd row has no row below: widened from the even columns of the row above.
    const unsigned char* a = rows[h - 2];
    unsigned char* out = rows[h - 1];
    int c = 0;
    for (; c < w - 2; c += 2)
    {
        out[c] = a[c];
        out[c + 1] = static_cast<unsigned char>((a[c] + a[c + 2] + 1) >> 1);
    }
    out[c] = out[c + 1] = a[c];
}

// Doubles a half-size picture held in the top-left of the rows into the even rows of w x h,
// bottom up and backwards so that no sample is overwritten before it is read.
void Magnify(unsigned char* const* rows, int w, int h)
{
    const int half = w / 2;
    for (int n = h - 2; n >= 0; n -= 2)
    {
        const unsigned char* source = rows[n / 2];
        unsigned char* target = rows[n];
        const unsigned char last = source[half - 1];
        target[w - 1] = target[w - 2] = last;
        for (int j = half - 2; j >= 0; --j)
        {
            target[2 * j + 1] = static_cast<unsigned char>((source[j] + source[j + 1] + 1) >> 1);
            target[2 * j] = source[j];
        }
    }
}

// The Base picture's row pairs inside the window, widened into every second row of the target.
void FillFromBase(PhotoCdImage& image, int shift)
{
    const unsigned char* base = image.data.get() + kBaseOffset;
    const int baseTop = image.top >> shift;
    const int baseLeft = image.left >> shift;
    const int baseWidth = image.width >> shift;
    const int pairs = image.height >> (shift + 1);
    const int stride = 3 * kWidths[3];
    for (int k = 0; k < pairs; ++k)
    {
        const unsigned char* pair = base + int64_t(baseTop / 2 + k) * stride;
        Widen(pair + baseLeft, baseWidth, image.lumaRows[4 * k]);
        Widen(pair + kWidths[3] + baseLeft, baseWidth, image.lumaRows[4 * k + 2]);
        Widen(pair + 2 * kWidths[3] + baseLeft / 2, baseWidth / 2, image.blueRows[2 * k]);
        Widen(pair + 5 * kWidths[3] / 2 + baseLeft / 2, baseWidth / 2, image.redRows[2 * k]);
    }
}

// Reads a Huffman table into pair `which`; its length in bytes, or -1.
int64_t ReadHuffmanTable(PhotoCdImage& image, int64_t offset, int which)
{
    if (offset < 0 || offset >= image.size)
        return -1;
    const unsigned char* d = image.data.get();
    const int codes = d[offset] + 1;
    const int64_t length = 1 + 4 * int64_t(codes);
    if (offset + length > image.size)
        return -1;
    signed char* values = image.huffValues[which].data();
    unsigned char* lengths = image.huffLengths[which].data();
    std::fill_n(values, 65536, 0);
    std::fill_n(lengths, 65536, 0);
    for (int i = 0; i < codes; ++i)
    {
        const unsigned char* entry = d + offset + 1 + 4 * i;
        const int bits = entry[0] + 1;
        // The decoder looks at 16 bits at a time: a longer code could never be matched.
        if (bits > 16)
            return -1;
        const unsigned code = (unsigned(entry[1]) << 8 | entry[2]) >> (16 - bits) << (16 - bits);
        const unsigned count = 1u << (16 - bits);
        for (unsigned k = code; k < code + count; ++k)
        {
            if (lengths[k])
                return -1;
            lengths[k] = static_cast<unsigned char>(bits);
            values[k] = static_cast<signed char>(entry[3]);
        }
    }
    return length;
}

// Bit reading over the file data, most significant bit first. Positions are in bits; a position
// is only read while it lies inside the file (the padding covers the two bytes after it).
class BitReader
{
  public:
    BitReader(const PhotoCdImage& image, int64_t byteOffset)
        : m_data(image.data.get()), m_size(image.size), m_limit(int64_t(image.size) * 8),
          m_pos(byteOffset * 8)
    {
    }
    unsigned Peek16() const
    {
        const unsigned char* p = m_data + (m_pos >> 3);
        return ((unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]) >> (8 - (m_pos & 7))) & 0xFFFF;
    }
    bool Inside() const { return m_pos < m_limit; }
    bool InsideBits(int bits) const { return m_pos + bits <= m_limit; }
    int64_t Position() const { return m_pos; }
    void Skip(int bits) { m_pos += bits; }

    // Two 0xFF bytes within the search distance, then bit by bit to 0xFFFE, which is skipped.
    bool Synchronise()
    {
        int64_t b = m_pos >> 3;
        const int64_t end = std::min<int64_t>(b + kSyncSearch, m_size - 1);
        for (;;)
        {
            if (b >= end)
                return false;
            const void* found = std::memchr(m_data + b, 0xFF, size_t(end - b));
            if (!found)
                return false;
            b = static_cast<const unsigned char*>(found) - m_data;
            if (m_data[b + 1] == 0xFF)
                break;
            ++b;
        }
        m_pos = b * 8;
        while (Peek16() != 0xFFFE)
        {
            if (!InsideBits(17))
                return false;
            ++m_pos;
        }
        m_pos += 16;
        return true;
    }

    // Adds `count` codes to the samples after skipping `skip` codes. An unassigned pattern would
    // consume nothing and be read again for every remaining code, adding 0 each time: the rest of
    // the sequence is left alone at once. False when the codes run past the end of the file.
    bool AddCodes(const signed char* values, const unsigned char* lengths, int skip, unsigned char* samples,
                  int count)
    {
        const ColorTables& t = Tables();
        for (int i = 0; i < skip; ++i)
        {
            if (!Inside())
                return false;
            const unsigned bits = lengths[Peek16()];
            if (!bits)
                return true;
            m_pos += bits;
        }
        for (int i = 0; i < count; ++i)
        {
            if (!Inside())
                return false;
            const unsigned pattern = Peek16();
            const unsigned bits = lengths[pattern];
            if (!bits)
                return true;
            samples[i] = t.Clamp(samples[i] + values[pattern]);
            m_pos += bits;
        }
        return m_pos <= m_limit;
    }

  private:
    const unsigned char* m_data;
    int64_t m_size;
    int64_t m_limit;
    int64_t m_pos;
};

// Adds the residuals of layer 1 (4Base) or 2 (16Base) found at `offset`; the length to skip to what
// follows the layer, or -1.
int64_t DecodeLayer(PhotoCdImage& image, int64_t offset, int layer)
{
    const int shift = layer == 1 ? image.resolution - 4 : image.resolution - 5;
    const int rows = layer == 1 ? 1024 : 2048;
    const int first = image.top >> shift;
    const int end = (image.top + image.height) >> shift;
    const int lumaLeft = image.left >> shift;
    const int lumaCount = image.width >> shift;
    const int chromaLeft = image.left >> (shift + 1);
    const int chromaCount = image.width >> (shift + 1);
    if (offset < 0 || offset >= image.size)
        return -1;
    BitReader reader(image, offset);
    for (;;)
    {
        if (!reader.Synchronise() || !reader.InsideBits(16))
            return -1;
        const unsigned header = reader.Peek16();
        reader.Skip(16);
        const int row = (header >> 1) & 0x1FFF;
        const int plane = header >> 14;
        if (row == rows)
            break;
        if (row > rows)
            return -1;
        if (row < first || row >= end)
            continue;
        bool ok;
        switch (plane)
        {
        case 0:
            ok = reader.AddCodes(image.huffValues[0].data(), image.huffLengths[0].data(), lumaLeft,
                                 image.lumaRows[row - first], lumaCount);
            break;
        case 2:
            ok = reader.AddCodes(image.huffValues[1].data(), image.huffLengths[1].data(), chromaLeft,
                                 image.blueRows[(row - first) >> 1], chromaCount);
            break;
        case 3:
            ok = reader.AddCodes(image.huffValues[2].data(), image.huffLengths[2].data(), chromaLeft,
                                 image.redRows[(row - first) >> 1], chromaCount);
            break;
        default:
            return -1;
        }
        if (!ok)
            return -1;
    }
    const int64_t consumed = (reader.Position() >> 3) - offset;
    return (consumed + 0x67FF) & ~int64_t(0x7FF);
}

int DecodeHigher(PhotoCdImage& image)
{
    for (int i = 0; i < 3; ++i)
    {
        image.huffValues[i].assign(65536, 0);
        image.huffLengths[i].assign(65536, 0);
    }
    // The 4Base table first: a pack without one fails before any interpolation is spent.
    const int64_t table = ReadHuffmanTable(image, kHuffmanOffset, 0);
    if (table < 0)
        return -1;
    const int64_t p = (kHuffmanOffset + table + 0x7FF) & ~int64_t(0x3FF);
    unsigned char* const* luma = image.lumaRows.data();
    unsigned char* const* chroma[2] = {image.blueRows.data(), image.redRows.data()};
    const int w = image.width, h = image.height;
    if (image.resolution == 4)
    {
        FillFromBase(image, 1);
        for (unsigned char* const* rows : chroma)
            InterpolateVertically(rows, w / 2, h / 2);
        InterpolateVertically(luma, w, h);
        return DecodeLayer(image, p, 1) < 0 ? -1 : 0;
    }
    FillFromBase(image, 2);
    for (unsigned char* const* rows : chroma)
    {
        InterpolateVertically(rows, w / 4, h / 4);
        Magnify(rows, w / 2, h / 2);
        InterpolateVertically(rows, w / 2, h / 2);
    }
    InterpolateVertically(luma, w / 2, h / 2);
    const int64_t u = DecodeLayer(image, p, 1);
    if (u < 0)
        return -1;
    Magnify(luma, w, h);
    InterpolateVertically(luma, w, h);
    int64_t at = p + u;
    for (int i = 0; i < 3; ++i)
    {
        const int64_t length = ReadHuffmanTable(image, at, i);
        if (length < 0)
            return -1;
        at += length;
    }
    return DecodeLayer(image, (at + 0x7FF) & ~int64_t(0x3FF), 2) < 0 ? -1 : 0;
}

// Chroma at full resolution for `count` positions along a stored row (column = false) or a stored
// column: even positions on a chroma sample copy it, between samples the rounded mean of two or
// four, and the last row and column of the window use their own samples as the next ones.
void ChromaLine(const PhotoCdImage& image, unsigned char* const* plane, bool column, int index, int count,
                unsigned char* out)
{
    const int cw = image.width / 2, ch = image.height / 2;
    if (!column)
    {
        const int i = index / 2;
        const unsigned char* a = plane[i];
        const unsigned char* b = plane[std::min(i + 1, ch - 1)];
        if (index % 2 == 0)
            b = a;
        for (int x = 0; x < count; x += 2)
        {
            const int j = x / 2, j1 = std::min(j + 1, cw - 1);
            out[x] = static_cast<unsigned char>((a[j] + b[j] + 1) >> 1);
            out[x + 1] = static_cast<unsigned char>((a[j] + b[j] + a[j1] + b[j1] + 2) >> 2);
        }
        return;
    }
    const int j = index / 2;
    const int j1 = index % 2 == 0 ? j : std::min(j + 1, cw - 1);
    for (int r = 0; r < count; r += 2)
    {
        const int i = r / 2, i1 = std::min(i + 1, ch - 1);
        const unsigned char* a = plane[i];
        const unsigned char* b = plane[i1];
        out[r] = static_cast<unsigned char>((a[j] + a[j1] + 1) >> 1);
        out[r + 1] = static_cast<unsigned char>((a[j] + b[j] + a[j1] + b[j1] + 2) >> 2);
    }
}
} // namespace

int PhotoCdOpen(PhotoCdImage* image, const char* fileName)
{
    Tables();
    PhotoCdClose(image);
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return -1;
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || size > kMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return -1;
    }
    image->data.reset(new (std::nothrow) unsigned char[size_t(size) + kPadding]);
    if (!image->data)
    {
        std::fclose(file);
        return -1;
    }
    std::memset(image->data.get() + size, 0, kPadding);
    const bool complete = std::fread(image->data.get(), 1, size_t(size), file) == size_t(size);
    std::fclose(file);
    image->size = int32_t(size);
    if (!complete)
    {
        PhotoCdClose(image);
        return -1;
    }
    const unsigned char* d = image->data.get();
    if (size >= 12 && std::memcmp(d, "PCD_OPA", 7) == 0)
    {
        // Only the thumbnails the file holds count; an overview without one is of no use.
        const int64_t stated = d[10] << 8 | d[11];
        const int64_t held = size >= kOverviewFirst ? (size - kOverviewFirst) / kOverviewStep : 0;
        image->thumbnails = int32_t(std::min(stated, held));
        if (image->thumbnails == 0)
        {
            PhotoCdClose(image);
            return -1;
        }
        return image->thumbnails;
    }
    if (size < kBaseOnlySize)
    {
        PhotoCdClose(image);
        return -1;
    }
    return 0;
}

int PhotoCdGetRotation(const PhotoCdImage* image, int number)
{
    const int64_t offset = image->thumbnails > 0 ? 12 + int64_t(number) : kRotationOffset;
    if (offset < 0 || offset >= image->size)
        return 0;
    return image->data[offset] & 3;
}

int PhotoCdSelect(PhotoCdImage* image, int resolution, int number, int rotation, int* left, int* top,
                  int* width, int* height)
{
    PhotoCdFree(image);
    if (!image->data || rotation < 0 || rotation > 3)
        return -1;
    int64_t firstPair;
    if (image->thumbnails > 0)
    {
        // Thumbnails are Base/16 pictures.
        if (number < 0 || number >= image->thumbnails || resolution != 1)
            return -1;
        firstPair = kOverviewFirst + int64_t(number) * kOverviewStep;
    }
    else
    {
        if (resolution < 1 || resolution > 5 || (image->size == kBaseOnlySize && resolution > 3))
            return -1;
        firstPair = resolution <= 3 ? kOffsets[resolution] : 0;
    }
    const int W = kWidths[resolution], H = kHeights[resolution];
    const bool turned = rotation % 2 == 1;
    const int displayWidth = turned ? H : W, displayHeight = turned ? W : H;
    int64_t l = *left, t = *top, w = *width, h = *height;
    if (l == 0 && w == 0)
        w = displayWidth;
    if (t == 0 && h == 0)
        h = displayHeight;
    const int64_t grid = resolution == 5 ? 8 : resolution == 4 ? 4 : 2;
    if (l < 0 || t < 0 || w < 0 || h < 0)
        return -1;
    l -= l % grid;
    t -= t % grid;
    w -= w % grid;
    h -= h % grid;
    if (w == 0 || h == 0 || l + w > displayWidth || t + h > displayHeight)
        return -1;
    *left = int(l);
    *top = int(t);
    *width = int(w);
    *height = int(h);
    switch (rotation)
    {
    case 0:
        image->left = int32_t(l), image->top = int32_t(t), image->width = int32_t(w),
        image->height = int32_t(h);
        break;
    case 1:
        image->left = int32_t(W - t - h), image->top = int32_t(l), image->width = int32_t(h),
        image->height = int32_t(w);
        break;
    case 2:
        image->left = int32_t(W - l - w), image->top = int32_t(H - t - h), image->width = int32_t(w),
        image->height = int32_t(h);
        break;
    default:
        image->left = int32_t(t), image->top = int32_t(H - l - w), image->width = int32_t(h),
        image->height = int32_t(w);
        break;
    }
    image->resolution = resolution;
    image->number = number;
    image->rotation = rotation;
    const int sw = image->width, sh = image->height;
    try
    {
        image->lumaRows.assign(size_t(sh), nullptr);
        image->blueRows.assign(size_t(sh / 2), nullptr);
        image->redRows.assign(size_t(sh / 2), nullptr);
        if (resolution <= 3)
        {
            const int64_t start = firstPair + int64_t(W / 2) * image->top * 3;
            // Every row of the window must lie inside the file (a thumbnail beyond a short file).
            if (start + int64_t(sh / 2) * 3 * W > image->size)
            {
                PhotoCdFree(image);
                return -1;
            }
            unsigned char* d = image->data.get();
            for (int i = 0; i < sh; i += 2)
            {
                unsigned char* pair = d + start + int64_t(i / 2) * 3 * W;
                image->lumaRows[i] = pair + image->left;
                image->lumaRows[i + 1] = pair + image->left + W;
                image->blueRows[i / 2] = pair + image->left / 2 + 2 * W;
                image->redRows[i / 2] = pair + image->left / 2 + 5 * W / 2;
            }
        }
        else
        {
            image->planes.assign(size_t(sw) * sh * 3 / 2, 0);
            unsigned char* p = image->planes.data();
            for (int i = 0; i < sh; ++i)
                image->lumaRows[i] = p + size_t(i) * sw;
            p += size_t(sw) * sh;
            for (int i = 0; i < sh / 2; ++i)
                image->blueRows[i] = p + size_t(i) * (sw / 2);
            p += size_t(sh / 2) * (sw / 2);
            for (int i = 0; i < sh / 2; ++i)
                image->redRows[i] = p + size_t(i) * (sw / 2);
        }
    }
    catch (const std::bad_alloc&)
    {
        PhotoCdFree(image);
        return -1;
    }
    return 0;
}

int PhotoCdDecode(PhotoCdImage* image)
{
    if (image->resolution == 0)
        return -1;
    if (image->resolution <= 3)
        return 0;
    try
    {
        return DecodeHigher(*image);
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
}

int PhotoCdGetLine(PhotoCdImage* image, int y, unsigned char* destination)
{
    if (image->resolution == 0)
        return -1;
    const bool turned = image->rotation % 2 == 1;
    const int w = image->width, h = image->height;
    const int displayWidth = turned ? h : w, displayHeight = turned ? w : h;
    if (y < 0 || y >= displayHeight)
        return -1;
    unsigned char luma[kMaxLine], first[kMaxLine], second[kMaxLine];
    const int count = displayWidth;
    bool backwards;
    if (!turned)
    {
        const int r = image->rotation == 0 ? y : h - 1 - y;
        std::memcpy(luma, image->lumaRows[r], size_t(count));
        ChromaLine(*image, image->blueRows.data(), false, r, count, first);
        ChromaLine(*image, image->redRows.data(), false, r, count, second);
        backwards = image->rotation == 2;
    }
    else
    {
        const int x = image->rotation == 1 ? w - 1 - y : y;
        for (int r = 0; r < count; ++r)
            luma[r] = image->lumaRows[r][x];
        ChromaLine(*image, image->blueRows.data(), true, x, count, first);
        ChromaLine(*image, image->redRows.data(), true, x, count, second);
        backwards = image->rotation == 3;
    }
    const ColorTables& t = Tables();
    for (int i = 0; i < count; ++i)
    {
        const int Y = t.luma[luma[i]];
        const int c1 = first[i], c2 = second[i];
        unsigned char* out = destination + 3 * (backwards ? count - 1 - i : i);
        out[0] = t.Clamp(Y + t.red[c2]);
        out[1] = t.Clamp(Y + t.greenFromRed[c2] + t.greenFromBlue[c1]);
        out[2] = t.Clamp(Y + t.blue[c1]);
    }
    return 0;
}

void PhotoCdFree(PhotoCdImage* image)
{
    image->lumaRows = {};
    image->redRows = {};
    image->blueRows = {};
    image->planes = {};
    for (int i = 0; i < 3; ++i)
    {
        image->huffValues[i] = {};
        image->huffLengths[i] = {};
    }
    image->resolution = 0;
}

void PhotoCdClose(PhotoCdImage* image)
{
    PhotoCdFree(image);
    image->data.reset();
    image->size = 0;
    image->thumbnails = 0;
    image->number = 0;
    image->left = image->top = image->width = image->height = 0;
    image->rotation = 0;
}

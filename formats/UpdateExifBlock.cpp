/*
 * Rewrites a picture's EXIF block after the picture has changed size or been turned.
 * UpdateExifBlock first has the Exif directory's size entries patched in place, a walk that also
 * gives the byte order and pointers to the thumbnail's offset and length entries. Those locate the
 * old JPEG, which is then either turned by the caller's transform or made anew from the pixels.
 * The result is joined to the bytes before the old thumbnail in a new allocation, and the caller's
 * pointer is swapped only once nothing more can fail.
 */
#include "UpdateExifBlock.h"

#include "JpegMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Offsets inside the TIFF data count from here, so 8 is added to turn one into a position in the
// block.
constexpr uint32_t TiffStart = 8; // length field, "Exif" and two zero bytes
constexpr uint32_t MaxSegment = 65535;
constexpr int ThumbnailMaxWidth = 160;
constexpr int ThumbnailMaxHeight = 120;
constexpr int ThumbnailQuality = 75;

enum : uint16_t
{
    TypeShort = 3,
    TypeLong = 4,
    TagThumbnailOffset = 513,
    TagThumbnailLength = 514,
    TagExifDirectory = 34665,
    TagExifImageWidth = 40962,
    TagExifImageHeight = 40963,
};

// The bytes 01 A0 give 416 in big-endian order and 40961 in little-endian order.
uint32_t Get16(const unsigned char* p, bool big)
{
    return big ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

uint32_t Get32(const unsigned char* p, bool big)
{
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Stores the low 16 bits and drops the rest, which lets Put32 pass its whole value for the low
// half.
void Put16(unsigned char* p, uint32_t v, bool big)
{
    if (big)
    {
        p[0] = static_cast<unsigned char>(v >> 8);
        p[1] = static_cast<unsigned char>(v);
    }
    else
    {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
    }
}

void Put32(unsigned char* p, uint32_t v, bool big)
{
    if (big)
    {
        Put16(p, v >> 16, true);
        Put16(p + 2, v, true);
    }
    else
    {
        Put16(p, v, false);
        Put16(p + 2, v >> 16, false);
    }
}

// An entry as type LONG, count 1, holding value.
void PutLongEntry(unsigned char* entry, uint32_t value, bool big)
{
    // Bytes 0 and 1, the tag, are left alone; the type is rewritten because the entry may have
    // been a SHORT.
    Put16(entry + 2, TypeLong, big);
    Put32(entry + 4, 1, big);
    Put32(entry + 8, value, big);
}

// The value of a thumbnail entry: writers use SHORT as well as LONG.
uint32_t EntryValue(const unsigned char* entry, bool big)
{
    // A SHORT fills the first two of the four value bytes. Big-endian 00 C8 00 00 is 200 as a
    // SHORT but would read as 13107200 as a LONG.
    return Get16(entry + 2, big) == TypeShort ? Get16(entry + 8, big) : Get32(entry + 8, big);
}

// Writes the new size into the Exif directory of the TIFF data (n bytes) and finds the entries of
// the thumbnail's offset and length. Returns true for big-endian data.
bool adjustExifForTransform(unsigned char* tiff, uint32_t n, int width, int height, unsigned char*& entry513,
                            unsigned char*& entry514)
{
    entry513 = nullptr;
    entry514 = nullptr;
    // This also keeps n - 2 below from wrapping round.
    if (n < 12)
        return false;
    bool big;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else
        return false;
    const uint32_t first = Get32(tiff + 4, big);
    // A directory must start at or before n - 2 so that its two-byte entry count can be read.
    if (Get16(tiff + 2, big) != 42 || first >= 65536 || first > n - 2)
        return big;

    // Directories may point at each other: each is walked once.
    std::vector<bool> visited(n, false);
    unsigned char* exifPointer = nullptr;
    uint32_t directory = first;
    while (directory != 0)
    {
        if (visited[directory])
            break;
        visited[directory] = true;
        const uint32_t count = Get16(tiff + directory, big);
        if (count == 0)
            return big;
        for (uint32_t i = 0; i < count; ++i)
        {
            // A directory is a two-byte count followed by 12-byte entries: entry 2 of a directory
            // at 8 starts at 8 + 2 + 24 = 34. The sum is 64-bit so that the bounds check cannot be
            // fooled by wrapping.
            const uint64_t at = uint64_t(directory) + 2 + uint64_t(i) * 12;
            if (at + 12 > n)
                return big;
            unsigned char* entry = tiff + at;
            switch (Get16(entry, big))
            {
            case TagThumbnailOffset:
                entry513 = entry;
                break;
            case TagThumbnailLength:
                entry514 = entry;
                break;
            case TagExifDirectory:
                exifPointer = entry;
                break;
            default:
                break;
            }
        }
        // The walk goes on to later directories only while one of the three entries is missing; a
        // tag met again replaces the earlier find.
        if (entry513 && entry514 && exifPointer)
            break;
        const uint64_t nextAt = uint64_t(directory) + 2 + uint64_t(count) * 12;
        // The offset of the next directory follows the last entry. Zero ends the chain, and so
        // does a link that is cut off or points too near the end.
        directory = nextAt + 4 <= n ? Get32(tiff + nextAt, big) : 0;
        if (directory > n - 2)
            directory = 0;
    }

    if (!exifPointer)
        return big;
    // The entry's value is the offset of the Exif directory, again counted from the start of the
    // TIFF data.
    const uint32_t exif = Get32(exifPointer + 8, big);
    if ((exif >> 16) != 0 || exif > n - 2)
        return big;
    const uint32_t count = Get16(tiff + exif, big);
    if (count < 2)
        return big;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t at = uint64_t(exif) + 2 + uint64_t(i) * 12;
        if (at + 12 > n)
            break;
        unsigned char* entry = tiff + at;
        const uint32_t tag = Get16(entry, big);
        if (tag == TagExifImageWidth)
            PutLongEntry(entry, static_cast<uint32_t>(width) & 0xffff, big);
        else if (tag == TagExifImageHeight)
            PutLongEntry(entry, static_cast<uint32_t>(height) & 0xffff, big);
    }
    return big;
}

// Where the thumbnail lies in the block of length bytes: at the offset its directory names, or
// else at the first start-of-image marker, running to the end of the block. 0 for none.
uint32_t LocateExifThumbnail(const unsigned char* block, uint32_t length, const unsigned char* entry513,
                             const unsigned char* entry514, bool big, uint32_t& thumbnailLength)
{
    thumbnailLength = 0;
    uint64_t position = 0;
    uint64_t size = 0;
    const uint32_t offset = entry513 ? EntryValue(entry513, big) : 0;
    const uint32_t count = entry514 ? EntryValue(entry514, big) : 0;
    // Both entries must be present and nonzero; one alone is ignored and the block is searched
    // instead.
    if (offset != 0 && count != 0)
    {
        position = uint64_t(offset) + TiffStart;
        size = count;
    }
    else
    {
        for (uint32_t i = 0; i + 1 < length; ++i)
            if (block[i] == 0xff && block[i + 1] == 0xd8)
            {
                position = i;
                size = length - i;
                break;
            }
    }
    // The 64-bit sum cannot wrap, even for a LONG near its maximum. A position below TiffStart
    // also covers a search that found nothing, as position is then still 0.
    if (position < TiffStart || position + size > length)
        return 0;
    thumbnailLength = static_cast<uint32_t>(size);
    return static_cast<uint32_t>(position);
}

// A thumbnail of the pixels (blue, green, red, alpha) as a malloc'ed JPEG, or none.
unsigned char* MakeThumbnail(const unsigned char* pixels, int width, int height, unsigned long& length)
{
    int tw = 0, th = 0;
    // Both sides come back as at least 1, so the divisions below are never by zero.
    ExifThumbnailSize(width, height, tw, th);
    std::vector<unsigned char> scaled;
    try
    {
        scaled.assign(size_t(tw) * size_t(th) * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    // Nearest source pixel in 16.16 fixed-point steps.
    const uint64_t sx = (uint64_t(width) << 16) / uint64_t(tw);
    // For a picture 3000 high and a thumbnail 120 high the step is 25 << 16, so row 1 is taken
    // from source row 25.
    const uint64_t sy = (uint64_t(height) << 16) / uint64_t(th);
    for (int i = 0; i < th; ++i)
    {
        const uint64_t y = (sy * uint64_t(i)) >> 16;
        unsigned char* out = scaled.data() + size_t(i) * size_t(tw) * 4;
        for (int j = 0; j < tw; ++j, out += 4)
        {
            const uint64_t x = (sx * uint64_t(j)) >> 16;
            if (x >= uint64_t(width) || y >= uint64_t(height))
                continue; // black
            // Only the three colour bytes are copied; the fourth keeps the 0 it was filled with.
            std::memcpy(out, pixels + (y * uint64_t(width) + x) * 4, 3);
        }
    }
    // Baseline, full-size chroma, no JFIF marker.
    uint32_t size = 0;
    unsigned char* data = CompressToJpegMemory(scaled.data(), uint32_t(tw), uint32_t(th), size,
                                               ThumbnailQuality, false, nullptr);
    if (data)
        length = size;
    return data;
}
} // namespace

void ExifThumbnailSize(int width, int height, int& thumbnailWidth, int& thumbnailHeight)
{
    // Sizes of zero or less count as 1, which keeps the divisions below valid.
    int64_t w = width > 0 ? width : 1;
    int64_t h = height > 0 ? height : 1;
    int64_t tw, th;
    if (w <= ThumbnailMaxWidth && h <= ThumbnailMaxHeight)
    {
        tw = w;
        th = h;
    }
    // An exact 4:3 picture falls below the single-precision 4/3 and takes the second branch, which
    // gives the same size.
    else if (double(w) / double(h) >= double(1.3333334f))
    {
        tw = ThumbnailMaxWidth;
        // 6000 x 2000 gives 160 x 53, the fraction being cut off.
        th = h * ThumbnailMaxWidth / w;
    }
    else
    {
        tw = w * ThumbnailMaxHeight / h;
        th = ThumbnailMaxHeight;
    }
    // A very long picture can round down to nothing: 10000 x 10 gives a height of 0, raised here
    // to 1.
    thumbnailWidth = static_cast<int>(tw < 1 ? 1 : tw > ThumbnailMaxWidth ? ThumbnailMaxWidth : tw);
    thumbnailHeight = static_cast<int>(th < 1 ? 1 : th > ThumbnailMaxHeight ? ThumbnailMaxHeight : th);
}

int UpdateExifBlock(unsigned char*& block, const unsigned char* pixels, int width, int height,
                    unsigned char code, bool makeThumbnail, JpegMemoryTransform transformThumbnail)
{
    if (!block)
        return 0;
    // The length counts its own two bytes, so it is the size of the whole block. Below 8 the
    // subtraction that gives the TIFF size would wrap.
    const uint32_t length = uint32_t(block[0]) << 8 | block[1];
    if (length < TiffStart)
        return 0;

    unsigned char* entry513 = nullptr;
    unsigned char* entry514 = nullptr;
    const bool big =
        adjustExifForTransform(block + TiffStart, length - TiffStart, width, height, entry513, entry514);

    // The size entries are already written at this point, so a return of 0 from here on means no
    // new thumbnail, not an untouched block.
    if (code == 0 && !makeThumbnail)
        return 0;
    uint32_t oldLength = 0;
    const uint32_t position = LocateExifThumbnail(block, length, entry513, entry514, big, oldLength);
    if (position == 0)
        return 0;

    unsigned char* thumbnail = nullptr;
    unsigned long thumbnailLength = 0;
    if (code != 0)
    {
        if (!transformThumbnail)
            return 0;
        // The length goes in as the old thumbnail's size and comes back as the new one's. The
        // transform must return malloc'ed memory, since it is released with free below.
        thumbnailLength = oldLength;
        thumbnail = transformThumbnail(block + position, thumbnailLength, code);
    }
    else
    {
        if (!pixels || width <= 0 || height <= 0)
            return 0;
        thumbnail = MakeThumbnail(pixels, width, height, thumbnailLength);
    }
    if (!thumbnail)
        return 0;

    // The block must stay one APP1 segment, and the length entry must lie in the part kept.
    const uint64_t newLength = uint64_t(position) + thumbnailLength;
    if (thumbnailLength == 0 || newLength > MaxSegment)
    {
        std::free(thumbnail);
        return 0;
    }
    auto* rebuilt = static_cast<unsigned char*>(std::malloc(newLength));
    if (!rebuilt)
    {
        std::free(thumbnail);
        return 0;
    }
    // Everything before the old thumbnail is kept, and the new one starts at the same position, so
    // a valid offset entry stays right.
    std::memcpy(rebuilt, block, position);
    std::memcpy(rebuilt + position, thumbnail, thumbnailLength);
    std::free(thumbnail);
    // The segment length is big-endian whatever the TIFF byte order: 10000 is stored as 27 10 in
    // hexadecimal.
    rebuilt[0] = static_cast<unsigned char>(newLength >> 8);
    rebuilt[1] = static_cast<unsigned char>(newLength);
    if (entry514)
    {
        // The entry pointer refers to the old block, so it is turned into an index for the copy,
        // and this must happen before that block is freed.
        const size_t at = size_t(entry514 - block);
        if (at + 12 <= position)
            PutLongEntry(rebuilt + at, static_cast<uint32_t>(thumbnailLength), big);
    }
    std::free(block);
    block = rebuilt;
    return static_cast<int>(thumbnailLength);
}

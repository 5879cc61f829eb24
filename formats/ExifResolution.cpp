/*
 * Finds the resolution tags inside a raw EXIF block and reads them or overwrites them in place, so
 * the block never changes size. Both entry points start with OpenTiff, which sets the data start,
 * the size and the byte order that all later accesses use. FindEntry then locates a tag and
 * RationalAt follows its offset. Offset 0 serves as "not found" throughout, which is unambiguous
 * because the TIFF header lies there.
 */
#include "ExifResolution.h"

#include <cmath>
#include <utility>

namespace
{
constexpr uint32_t TiffStart = 8; // length field, "Exif" and two zero bytes

enum : uint16_t
{
    TypeShort = 3,
    TypeRational = 5,
    TagXResolution = 282,
    TagYResolution = 283,
    TagResolutionUnit = 296,
    UnitInch = 2,
    UnitCentimetre = 3,
};

// The TIFF data of a block with its byte order; every access is checked against its size.
struct Tiff
{
    unsigned char* data = nullptr;
    uint32_t size = 0;
    bool big = false;

    // Compares by subtraction because a sum could wrap: offset 0xFFFFFFFC plus 8 would become 4
    // and seem to fit.
    bool Has(uint32_t offset, uint32_t count) const { return offset <= size && count <= size - offset; }
    // The accessors do not check bounds themselves; callers ask Has first, except for the 8 header
    // bytes that OpenTiff guarantees.
    uint32_t Get16(uint32_t at) const
    {
        const unsigned char* p = data + at;
        return big ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    }
    uint32_t Get32(uint32_t at) const
    {
        return big ? Get16(at) << 16 | Get16(at + 2) : Get16(at + 2) << 16 | Get16(at);
    }
    void Put16(uint32_t at, uint32_t v) const
    {
        unsigned char* p = data + at;
        p[big ? 0 : 1] = static_cast<unsigned char>(v >> 8);
        p[big ? 1 : 0] = static_cast<unsigned char>(v);
    }
    void Put32(uint32_t at, uint32_t v) const
    {
        Put16(at + (big ? 0 : 2), v >> 16);
        // The upper half needs no masking, since Put16 keeps only the low 16 bits.
        Put16(at + (big ? 2 : 0), v);
    }
};

bool OpenTiff(const unsigned char* block, uint32_t length, Tiff& tiff)
{
    if (!block || length < TiffStart + 8)
        return false;
    // The block's own length field bounds it as well.
    const uint32_t declared = uint32_t(block[0]) << 8 | block[1];
    // This can wrap for a very small declared length, but the next check returns before the value
    // is used.
    const uint32_t size = (declared < length ? declared : length) - TiffStart;
    if (declared < TiffStart + 8)
        return false;
    // The const is cast away so that reading and writing share one type; ReadExifResolution never
    // calls the Put functions.
    tiff.data = const_cast<unsigned char*>(block) + TiffStart;
    tiff.size = size;
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.big = true;
    else if (tiff.data[0] != 'I' || tiff.data[1] != 'I')
        return false;
    return tiff.Get16(2) == 42;
}

// The first directory's entry of the tag and type; 0 when there is none.
uint32_t FindEntry(const Tiff& tiff, uint16_t tag, uint16_t type)
{
    const uint32_t directory = tiff.Get32(4);
    if (!tiff.Has(directory, 2))
        return 0;
    const uint32_t count = tiff.Get16(directory);
    for (uint32_t i = 0; i < count; ++i)
    {
        // An entry has 12 bytes: tag, type, a 4-byte count and a 4-byte value field. The sum
        // cannot overflow, as the 2-byte length keeps the directory offset below 65536 and the
        // count is 16 bits.
        const uint32_t entry = directory + 2 + i * 12;
        if (!tiff.Has(entry, 12))
            return 0;
        if (tiff.Get16(entry) == tag && tiff.Get16(entry + 2) == type && tiff.Get32(entry + 4) >= 1)
            return entry;
    }
    return 0;
}

// Where a rational entry's first value lies; 0 outside the data.
uint32_t RationalAt(const Tiff& tiff, uint32_t entry)
{
    if (!entry)
        return 0;
    // A rational takes 8 bytes and cannot fit the value field, which therefore holds its offset.
    const uint32_t at = tiff.Get32(entry + 8);
    return at && tiff.Has(at, 8) ? at : 0;
}

bool ReadRational(const Tiff& tiff, uint16_t tag, double& value)
{
    const uint32_t at = RationalAt(tiff, FindEntry(tiff, tag, TypeRational));
    if (!at)
        return false;
    const uint32_t numerator = tiff.Get32(at), denominator = tiff.Get32(at + 4);
    if (!denominator || !numerator)
        return false;
    value = double(numerator) / double(denominator);
    return true;
}
} // namespace

bool ReadExifResolution(const unsigned char* block, uint32_t length, uint32_t& horizontal, uint32_t& vertical)
{
    Tiff tiff;
    if (!OpenTiff(block, length, tiff))
        return false;
    double h = 0, v = 0;
    if (!ReadRational(tiff, TagXResolution, h) || !ReadRational(tiff, TagYResolution, v))
        return false;
    uint32_t unit = UnitInch;
    // A short sits in the first two bytes of the value field in either byte order, hence Get16 and
    // not Get32.
    if (const uint32_t entry = FindEntry(tiff, TagResolutionUnit, TypeShort))
        unit = tiff.Get16(entry + 8);
    if (unit == UnitCentimetre)
    {
        // Dots per centimetre become dots per inch: 118 gives 299.72, rounded to 300 below.
        h *= 2.54;
        v *= 2.54;
    }
    else if (unit != UnitInch)
        return false;
    // From 0.5 upwards rounding gives at least 1, so a success never reports 0. The outputs are
    // written only after this last check.
    if (h < 0.5 || v < 0.5 || h > 1e6 || v > 1e6)
        return false;
    horizontal = uint32_t(std::lround(h));
    vertical = uint32_t(std::lround(v));
    return true;
}

bool WriteExifResolution(unsigned char* block, uint32_t length, uint32_t horizontal, uint32_t vertical)
{
    Tiff tiff;
    if (!horizontal || !vertical || !OpenTiff(block, length, tiff))
        return false;
    const uint32_t x = RationalAt(tiff, FindEntry(tiff, TagXResolution, TypeRational));
    const uint32_t y = RationalAt(tiff, FindEntry(tiff, TagYResolution, TypeRational));
    if (!x && !y)
        return false;
    // A tag that is absent has offset 0 and is skipped, so a block with just one of the two is
    // still updated.
    for (const auto& [at, value] : {std::pair{x, horizontal}, std::pair{y, vertical}})
        if (at)
        {
            tiff.Put32(at, value);
            // Denominator 1 makes the numerator the whole value, so 300 is stored as 300/1.
            tiff.Put32(at + 4, 1);
        }
    // The new values are in inches, so an old centimetre unit would misstate them; without the
    // tag, inches are assumed anyway.
    if (const uint32_t entry = FindEntry(tiff, TagResolutionUnit, TypeShort))
        tiff.Put16(entry + 8, UnitInch);
    return true;
}

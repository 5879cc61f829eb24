// Hand-made EXIF blocks for the EXIF tests: directories of entries in either byte order, laid
// out the way cameras write them (IFD0, then the Exif and interoperability directories, IFD1 and
// the thumbnail), and wrapped into a minimal JPEG stream when needed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace exif_test
{
enum : uint16_t
{
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    Undefined = 7,
    SLong = 9,
    SRational = 10,
};

struct Entry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string data; // the values in the block's byte order
};

class BlockBuilder
{
  public:
    explicit BlockBuilder(bool bigEndian) : m_big(bigEndian) {}

    std::string U16(uint32_t v) const
    {
        std::string s(2, '\0');
        s[m_big ? 0 : 1] = char(v >> 8);
        s[m_big ? 1 : 0] = char(v);
        return s;
    }
    std::string U32(uint32_t v) const { return m_big ? U16(v >> 16) + U16(v) : U16(v) + U16(v >> 16); }

    Entry ShortEntry(uint16_t tag, std::vector<uint32_t> values) const
    {
        std::string d;
        for (uint32_t v : values)
            d += U16(v);
        return {tag, Short, uint32_t(values.size()), d};
    }
    Entry LongEntry(uint16_t tag, uint32_t value) const { return {tag, Long, 1, U32(value)}; }
    Entry RationalEntry(uint16_t tag, uint32_t n, uint32_t d, uint16_t type = Rational) const
    {
        return {tag, type, 1, U32(n) + U32(d)};
    }
    // A text with its terminating zero (count = length + 1), or with the count given.
    static Entry AsciiEntry(uint16_t tag, const std::string& text)
    {
        return {tag, Ascii, uint32_t(text.size() + 1), text + '\0'};
    }
    static Entry RawEntry(uint16_t tag, uint16_t type, uint32_t count, const std::string& data)
    {
        return {tag, type, count, data};
    }

    std::vector<Entry> ifd0, exif, interop, ifd1;
    std::string thumbnail; // placed last; IFD1 gets 513 and 514 for it when not empty

    // The raw block: 2-byte big-endian length, "Exif", two zero bytes, the TIFF data.
    std::string Block() const
    {
        std::vector<Entry> d0 = ifd0, dx = exif, di = interop, d1 = ifd1;
        if (!di.empty())
            dx.push_back(LongEntry(40965, 0));
        if (!dx.empty())
            d0.push_back(LongEntry(34665, 0));
        if (!thumbnail.empty())
        {
            d1.push_back(LongEntry(513, 0));
            d1.push_back(LongEntry(514, uint32_t(thumbnail.size())));
        }
        auto dirSize = [](const std::vector<Entry>& e) { return uint32_t(2 + 12 * e.size() + 4); };
        const uint32_t at0 = 8;
        const uint32_t atX = at0 + dirSize(d0);
        const uint32_t atI = atX + (dx.empty() ? 0 : dirSize(dx));
        const uint32_t at1 = atI + (di.empty() ? 0 : dirSize(di));
        uint32_t data = at1 + (d1.empty() ? 0 : dirSize(d1));
        std::string area;
        auto dir = [&](std::vector<Entry>& e, uint32_t next)
        {
            std::string s = U16(uint32_t(e.size()));
            for (Entry& x : e)
            {
                s += U16(x.tag) + U16(x.type) + U32(x.count);
                if (x.data.size() <= 4)
                    s += x.data + std::string(4 - x.data.size(), '\0');
                else
                {
                    s += U32(data + uint32_t(area.size()));
                    area += x.data;
                    if (area.size() % 2)
                        area += '\0';
                }
            }
            return s + U32(next);
        };
        for (Entry& x : d0)
            if (x.tag == 34665 && x.data == U32(0))
                x.data = U32(atX);
        for (Entry& x : dx)
            if (x.tag == 40965 && x.data == U32(0))
                x.data = U32(atI);
        // Sizes of the data areas are known only after the directories are laid out: lay them
        // out twice, the second time with the thumbnail's offset.
        std::string tiff;
        for (int pass = 0; pass < 2; ++pass)
        {
            area.clear();
            data = at1 + (d1.empty() ? 0 : dirSize(d1));
            tiff = (m_big ? std::string("MM") : std::string("II")) + U16(42) + U32(at0);
            tiff += dir(d0, d1.empty() ? 0 : at1);
            if (!dx.empty())
                tiff += dir(dx, 0);
            if (!di.empty())
                tiff += dir(di, 0);
            if (!d1.empty())
                tiff += dir(d1, 0);
            const uint32_t thumbAt = data + uint32_t(area.size());
            if (!thumbnail.empty())
                d1[d1.size() - 2].data = U32(thumbAt);
        }
        tiff += area + thumbnail;
        const uint32_t length = uint32_t(tiff.size() + 8);
        return std::string(1, char(length >> 8)) + char(length) + std::string("Exif\0\0", 6) + tiff;
    }

    // A JPEG stream that starts with the block as APP1 (no image data: enough for the reader).
    std::string Jpeg() const { return WrapBlock(Block()); }

    static std::string WrapBlock(const std::string& block, const std::string& before = "")
    {
        return std::string("\xff\xd8", 2) + before + std::string("\xff\xe1", 2) + block +
               std::string("\xff\xd9", 2);
    }

  private:
    bool m_big;
};
} // namespace exif_test

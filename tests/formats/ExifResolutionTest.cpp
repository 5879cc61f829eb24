// The resolution an EXIF block gives its picture, read and written in place: both byte orders, the
// units, and blocks that give none or lie about their size.
#include "ExifResolution.h"
#include "ExifTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using exif_test::BlockBuilder;

// What one read returned. The two numbers count only when given is true; they are dots per inch,
// whatever unit the block uses.
struct Resolution
{
    bool given;
    uint32_t horizontal, vertical;
};

Resolution Read(const std::string& block)
{
    Resolution r{false, 0, 0};
    r.given = ReadExifResolution(reinterpret_cast<const unsigned char*>(block.data()), uint32_t(block.size()),
                                 r.horizontal, r.vertical);
    return r;
}

TEST(ExifResolution, ReadInEitherByteOrderAndUnit)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> unit; // none: no ResolutionUnit tag
        uint32_t xn, xd, yn, yd;
        Resolution expected;
    };
    // Worked cases: 100 per centimetre is 254 per inch and 50 is 127; 7251/100 is 72.51 and rounds
    // to 73, 3001/10 rounds to 300. In the case below a dot per inch, 1/3 rounds to 0, and one
    // unusable direction is enough to give no resolution, though the other is 300.
    const std::vector<Case> cases = {
        {"inches", {2}, 300, 1, 300, 1, {true, 300, 300}},
        {"no unit tag: inches", {}, 240, 1, 180, 1, {true, 240, 180}},
        {"centimetres", {3}, 100, 1, 50, 1, {true, 254, 127}},
        {"fractions rounded", {2}, 7251, 100, 3001, 10, {true, 73, 300}},
        {"below a dot per inch", {2}, 1, 3, 300, 1, {false, 0, 0}},
        {"a unit that is no length", {1}, 72, 1, 72, 1, {false, 0, 0}},
        {"zero denominator", {2}, 300, 0, 300, 1, {false, 0, 0}},
        {"zero", {2}, 0, 1, 300, 1, {false, 0, 0}},
    };
    for (bool big : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (big ? ", big-endian" : ", little-endian"));
            BlockBuilder builder(big);
            // 282 is XResolution, 283 YResolution and 296 ResolutionUnit. They are added in rising
            // order, as TIFF directories are sorted by tag.
            builder.ifd0.push_back(builder.RationalEntry(282, c.xn, c.xd));
            builder.ifd0.push_back(builder.RationalEntry(283, c.yn, c.yd));
            if (!c.unit.empty())
                builder.ifd0.push_back(builder.ShortEntry(296, c.unit));
            const Resolution r = Read(builder.Block());
            EXPECT_EQ(r.given, c.expected.given);
            if (c.expected.given)
            {
                EXPECT_EQ(r.horizontal, c.expected.horizontal);
                EXPECT_EQ(r.vertical, c.expected.vertical);
            }
        }
}

TEST(ExifResolution, WrittenInPlaceAndReadBack)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        BlockBuilder builder(big);
        builder.ifd0.push_back(BlockBuilder::AsciiEntry(271, "Camera"));
        builder.ifd0.push_back(builder.RationalEntry(282, 72, 1));
        builder.ifd0.push_back(builder.RationalEntry(283, 72, 1));
        builder.ifd0.push_back(builder.ShortEntry(296, {3}));
        std::string block = builder.Block();
        const std::string before = block;
        auto* bytes = reinterpret_cast<unsigned char*>(block.data());
        // The block counts in centimetres while Read answers in inches, so the write has to
        // account for the unit: 300 and 600 stored as they are under unit 3 would read back as 762
        // and 1524.
        ASSERT_TRUE(WriteExifResolution(bytes, uint32_t(block.size()), 300, 600));
        EXPECT_EQ(block.size(), before.size());
        const Resolution r = Read(block);
        EXPECT_TRUE(r.given);
        EXPECT_EQ(r.horizontal, 300u);
        EXPECT_EQ(r.vertical, 600u);
        // No resolution to write: nothing changes.
        const std::string written = block;
        // A zero in one direction refuses the whole write; the valid 600 must not be stored alone.
        EXPECT_FALSE(WriteExifResolution(bytes, uint32_t(block.size()), 0, 600));
        EXPECT_EQ(block, written);
    }
    // A write in place has no room to add entries, so a block without resolution tags is refused
    // and stays as it was.
    BlockBuilder without(false);
    without.ifd0.push_back(BlockBuilder::AsciiEntry(271, "Camera"));
    std::string block = without.Block();
    const std::string before = block;
    EXPECT_FALSE(WriteExifResolution(reinterpret_cast<unsigned char*>(block.data()), uint32_t(block.size()),
                                     300, 300));
    EXPECT_EQ(block, before);
    EXPECT_FALSE(Read(block).given);
}

TEST(ExifResolution, ShortOrFalseBlocksGiveNothing)
{
    BlockBuilder builder(false);
    builder.ifd0.push_back(builder.RationalEntry(282, 300, 1));
    builder.ifd0.push_back(builder.RationalEntry(283, 300, 1));
    const std::string block = builder.Block();
    ASSERT_TRUE(Read(block).given);
    // Cut anywhere, the block is read only as far as it goes.
    for (size_t size = 0; size < block.size(); ++size)
    {
        // A fresh copy for each length, because the write may change it. The results are not
        // compared: the calls have only to return for a cut at each possible byte.
        std::string cut = block.substr(0, size);
        uint32_t h = 0, v = 0;
        ReadExifResolution(reinterpret_cast<const unsigned char*>(cut.data()), uint32_t(cut.size()), h, v);
        WriteExifResolution(reinterpret_cast<unsigned char*>(cut.data()), uint32_t(cut.size()), 1, 1);
    }
    // A length field larger than the block is not believed.
    std::string lying = block;
    // The first two bytes are the length field, here 65535. The resolution is still found, because
    // the size passed in sets the limit.
    lying[0] = '\xFF';
    lying[1] = '\xFF';
    EXPECT_TRUE(Read(lying).given);
    std::string notTiff = block;
    // Byte 8 is the first letter of the byte order mark, behind 2 length bytes and the 6 bytes of
    // the Exif header.
    notTiff[8] = 'X';
    EXPECT_FALSE(Read(notTiff).given);
    uint32_t h = 0, v = 0;
    EXPECT_FALSE(ReadExifResolution(nullptr, 0, h, v));
}

} // namespace

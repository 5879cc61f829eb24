// EXIF blocks from anywhere: every directory offset, entry count, value offset and next pointer
// set to hostile values, directories that point at themselves or each other, truncations and
// random damage. Reading the tags and rewriting the block must stay inside the block (this
// program is built with AddressSanitizer) and end.
#include "ExifTags.h"
#include "ExifTestSupport.h"
#include "FormatTestSupport.h"
#include "GMemStream.h"
#include "OracleTools.h"
#include "TestEnv.h"
#include "UpdateExifBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using exif_test::BlockBuilder;

namespace
{
// A transform of the test that hands back a copy, so that the rebuild runs on hostile blocks too.
unsigned char* CopyTransform(const unsigned char* data, unsigned long& length, unsigned char)
{
    auto* out = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    std::memcpy(out, data, length);
    return out;
}

const std::vector<unsigned char>& SmallPicture()
{
    static const std::vector<unsigned char> pixels(24 * 16 * 4, 0x80);
    return pixels;
}

// Reads the tags of a JPEG stream, touches every text, and runs the block rewrites on a copy of
// the raw block (making a new thumbnail only when asked: the coding itself does not depend on the
// block, and it is the slow part). Returns whether the block was read.
bool Exercise(std::string bytes, bool makeThumbnail = true)
{
    ExifTags tags;
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    const bool ok = tags.Read(stream);
    EXPECT_EQ(stream.Tell(), 0);
    size_t total = 0;
    for (const ExifTagMap* map : {&tags.GetMainMap(), &tags.GetThumbnailMap()})
        for (const auto& entry : *map)
            total += std::strlen(entry.second->GetValue().GetData()) +
                     std::strlen(entry.second->GetName().GetData());
    EXPECT_LT(total, 1u << 20);
    const int offset = tags.GetThumbnailOffset();
    EXPECT_GE(offset, 0);
    if (offset > 0)
    {
        EXPECT_LT(size_t(offset), size_t(tags.GetMarkerPosition()) + 2 + tags.GetRawLength());
    }
    if (!ok)
    {
        EXPECT_EQ(tags.GetRawBlock(), nullptr);
        return false;
    }
    const uint32_t length = tags.GetRawLength();
    EXPECT_GE(length, 8u);
    for (int pass = makeThumbnail ? 0 : 1; pass < 3; ++pass)
    {
        auto* block = static_cast<unsigned char*>(std::malloc(length));
        std::memcpy(block, tags.GetRawBlock(), length);
        int n = 0;
        if (pass == 0)
            n = UpdateExifBlock(block, SmallPicture().data(), 24, 16, 0, true);
        else if (pass == 1)
            n = UpdateExifBlock(block, nullptr, 16, 24, 5, false, CopyTransform);
        else
            n = UpdateExifBlock(block, nullptr, 70000, 70000, 0, false);
        const uint32_t newLength = uint32_t(block[0]) << 8 | block[1];
        EXPECT_GE(newLength, 8u);
        if (n > 0)
        {
            EXPECT_LE(uint32_t(n), newLength);
        }
        // Read what came out again: the rewritten block is a block like any other.
        std::string again =
            std::string("\xff\xd8\xff\xe1", 4) + std::string(reinterpret_cast<char*>(block), newLength);
        std::free(block);
        ExifTags back;
        GMemStream backStream(again.data(), int(again.size()), GStream::AccessRead);
        back.Read(backStream);
    }
    return true;
}

// The places of the numbers in a block that say where things are: directory counts, entry counts
// and value offsets, next pointers. Found by a careful walk of the TIFF data (offsets in the file).
struct Fields
{
    std::vector<size_t> counts16; // directory entry counts
    std::vector<size_t> counts32; // entry value counts
    std::vector<size_t> offsets;  // value fields, next pointers and the first directory pointer
    std::vector<uint32_t> directories;
};

Fields FindFields(const std::string& file, size_t tiffStart, bool big)
{
    Fields f;
    const size_t n = file.size() - tiffStart;
    auto u16 = [&](size_t at)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data() + tiffStart + at);
        return big ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    };
    auto u32 = [&](size_t at) { return big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at); };
    f.offsets.push_back(tiffStart + 4);
    std::vector<uint32_t> todo{u32(4)};
    std::set<uint32_t> seen;
    while (!todo.empty())
    {
        const uint32_t dir = todo.back();
        todo.pop_back();
        if (dir == 0 || dir + 2 > n || !seen.insert(dir).second)
            continue;
        f.directories.push_back(dir);
        f.counts16.push_back(tiffStart + dir);
        const uint32_t count = u16(dir);
        for (uint32_t i = 0; i < count && dir + 2 + 12 * (i + 1) <= n; ++i)
        {
            const size_t e = dir + 2 + 12 * i;
            f.counts32.push_back(tiffStart + e + 4);
            f.offsets.push_back(tiffStart + e + 8);
            const uint32_t tag = u16(e);
            if (tag == 34665 || tag == 40965 || tag == 34853)
                todo.push_back(u32(e + 8));
        }
        const size_t next = dir + 2 + 12 * size_t(count);
        if (next + 4 <= n)
        {
            f.offsets.push_back(tiffStart + next);
            todo.push_back(u32(next));
        }
    }
    return f;
}

void Put(std::string& s, size_t at, uint32_t v, int bytes, bool big)
{
    for (int i = 0; i < bytes; ++i)
    {
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        s[at + size_t(i)] = char(v >> shift);
    }
}

// The corpus: blocks written by exiftool in both byte orders with many tags, sub-directories and a
// thumbnail, and hand-made blocks.
std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    for (bool big : {false, true})
    {
        BlockBuilder b(big);
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"),
                  BlockBuilder::AsciiEntry(272, "Model with a name"),
                  b.ShortEntry(274, {6}),
                  b.RationalEntry(282, 72, 1),
                  b.ShortEntry(258, {8, 8, 8}),
                  {318, exif_test::Rational, 2, b.U32(313) + b.U32(1000) + b.U32(329) + b.U32(1000)}};
        b.exif = {b.RationalEntry(33434, 1, 250),
                  b.RationalEntry(33437, 56, 10),
                  b.ShortEntry(37385, {25}),
                  b.ShortEntry(40962, {64}),
                  b.ShortEntry(40963, {48}),
                  b.ShortEntry(37396, {1, 2, 3, 4}),
                  {37510, exif_test::Undefined, 16, std::string("ASCII\0\0\0comment!", 16)},
                  {37121, exif_test::Undefined, 4, std::string("\x01\x02\x03\x00", 4)}};
        b.interop = {BlockBuilder::AsciiEntry(1, "R98"), {2, exif_test::Undefined, 4, "0100"}};
        b.ifd1 = {b.ShortEntry(259, {6})};
        b.thumbnail =
            std::string("\xff\xd8\xff\xdb", 4) + std::string(60, '\x11') + std::string("\xff\xd9", 2);
        files.push_back(b.Jpeg());
    }
    if (testenv::HaveTool("exiftool") && testenv::HaveTool("convert-im6.q16"))
    {
        // One ImageMagick and one exiftool run for both byte orders: starting them is the slow part.
        const std::string dir = testenv::MakeScratchDir("exifrob");
        fmt_test::Convert("-size 16x12 xc:green -write " + fmt_test::Quote(dir + "thumb.jpg") +
                          " +delete -size 32x24 gradient:red-blue -write " + fmt_test::Quote(dir + "II.jpg") +
                          " " + fmt_test::Quote(dir + "MM.jpg"));
        const std::string tags = " -Make=Canon -Model=X -ExposureTime=1/250 -FNumber=5.6 -EXIF:Flash#=25 "
                                 "-Orientation#=6 -UserComment=hello -InteropIndex=R98 -GPSLatitude=10 "
                                 "-ExifImageWidth=32 -ExifImageHeight=24 -SubjectArea#='1 2 3' "
                                 "'-ThumbnailImage<=thumb.jpg' ";
        testenv::RunCommand("cd " + fmt_test::Quote(dir) +
                            " && exiftool -q -m -overwrite_original -ExifByteOrder=II" + tags +
                            "II.jpg -execute -q -m -overwrite_original -ExifByteOrder=MM" + tags + "MM.jpg");
        for (const char* order : {"II", "MM"})
        {
            const std::string bytes = testenv::ReadFile(dir + order + ".jpg");
            if (bytes.find("Exif") != std::string::npos)
                files.push_back(bytes);
        }
    }
    return files;
}

// Offset of the TIFF header of the corpus file (after SOI, optional APP0, APP1 marker, length, "Exif\0\0").
size_t TiffStartOf(const std::string& file)
{
    const size_t app1 = file.find("\xff\xe1");
    return app1 + 10;
}

TEST(ExifRobustnessTest, HostileOffsetsAndCounts)
{
    const std::vector<std::string> corpus = Corpus();
    ASSERT_GE(corpus.size(), testenv::HaveTool("exiftool") ? 4u : 2u);
    int cases = 0;
    for (const std::string& file : corpus)
    {
        ASSERT_TRUE(Exercise(file));
        const size_t tiff = TiffStartOf(file);
        const bool big = file[tiff] == 'M';
        const uint32_t blockLength =
            uint32_t((unsigned char)file[tiff - 8]) << 8 | (unsigned char)file[tiff - 7];
        const uint32_t n = blockLength - 8;
        const Fields f = FindFields(file.substr(0, tiff - 10 + blockLength + 2), tiff, big);
        ASSERT_GE(f.directories.size(), 3u);
        // Offsets at and around the ends, beyond them, and where 32-bit sums wrap.
        std::vector<uint32_t> offsets = {0, 1,     8,      n - 1,      n - 2,      n - 4,      n - 12,
                                         n, n + 1, 0xffff, 0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff};
        for (uint32_t d : f.directories)
            offsets.push_back(d); // point at a directory: loops and overlaps
        // Counts whose byte sizes pass the limits or wrap in 32 bits (x 2, x 4, x 8).
        const std::vector<uint32_t> counts = {
            0, 1, 2, 4, 5, 4000, 4001, n / 8, n, 0x7fffffff, 0x20000001, 0x40000001, 0x80000001, 0xffffffff};
        for (size_t at : f.offsets)
            for (uint32_t v : offsets)
            {
                std::string s = file;
                Put(s, at, v, 4, big);
                Exercise(s, cases % 8 == 0);
                ++cases;
            }
        for (size_t at : f.counts32)
            for (uint32_t v : counts)
            {
                std::string s = file;
                Put(s, at, v, 4, big);
                Exercise(s, cases % 8 == 0);
                ++cases;
            }
        for (size_t at : f.counts16)
            for (uint32_t v : {0u, 1u, 2u, 511u, 512u, 513u, 0x7fffu, 0xffffu, n / 12, n / 12 + 1})
            {
                std::string s = file;
                Put(s, at, v, 2, big);
                Exercise(s, cases % 8 == 0);
                ++cases;
            }
        // Entry types beyond the table, with the sizes they imply.
        for (size_t at : f.counts32)
            for (uint32_t type : {0u, 6u, 8u, 11u, 12u, 13u, 0xffffu})
            {
                std::string s = file;
                Put(s, at - 2, type, 2, big);
                Exercise(s, cases % 8 == 0);
                ++cases;
            }
    }
    EXPECT_GT(cases, 1000);
}

TEST(ExifRobustnessTest, SegmentLengthsAndTruncation)
{
    int cases = 0;
    for (const std::string& file : Corpus())
    {
        const size_t tiff = TiffStartOf(file);
        const size_t segmentEnd =
            tiff - 8 + (size_t((unsigned char)file[tiff - 8]) << 8 | (unsigned char)file[tiff - 7]);
        // The file cut at every length through the block.
        for (size_t cut = 0; cut <= segmentEnd + 2 && cut <= file.size(); ++cut)
        {
            Exercise(file.substr(0, cut), cases % 8 == 0);
            ++cases;
        }
        // Segment lengths that do not match the block, longer and shorter.
        for (uint32_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 0xfffeu, 0xffffu})
        {
            std::string s = file;
            s[tiff - 8] = char(length >> 8);
            s[tiff - 7] = char(length);
            Exercise(s);
            ++cases;
        }
    }
    EXPECT_GT(cases, 100);
}

// Segments of many kinds and lengths before the block: intact, the block is found behind them;
// cut anywhere or with damaged length fields, the search stays inside the file and ends.
TEST(ExifRobustnessTest, SegmentsBeforeTheBlock)
{
    std::mt19937 random(4107);
    const unsigned char kinds[] = {0xe0, 0xe1, 0xe2, 0xed, 0xee, 0xfe, 0xdb, 0xc4, 0xdd};
    int cases = 0;
    for (const std::string& file : Corpus())
    {
        const size_t app1 = file.find("\xff\xe1");
        for (int i = 0; i < 60; ++i)
        {
            std::string before;
            std::vector<size_t> lengthFields;
            for (int k = 1 + int(random() % 5); k > 0; --k)
            {
                if (random() % 4 == 0)
                    before += std::string(1 + random() % 3, '\xff'); // fill bytes
                if (random() % 5 == 0)
                {
                    before += std::string{'\xff', char(0xd0 + random() % 8)}; // a restart marker
                    continue;
                }
                const unsigned char kind = kinds[random() % sizeof kinds];
                const size_t length = 2 + (random() % 3 == 0 ? random() % 3000 : random() % 40);
                std::string data(length - 2, '\0');
                for (char& c : data)
                    c = char(random() % 3 == 0 ? 0xff : random());
                if (kind == 0xe1 && data.size() >= 6)
                    data.replace(0, 6, "Exiff\0", 6); // an APP1 that is not EXIF
                lengthFields.push_back(app1 + before.size() + 2);
                before += std::string{'\xff', char(kind), char(length >> 8), char(length)} + data;
            }
            std::string bytes = file.substr(0, app1) + before + file.substr(app1);
            {
                ExifTags tags;
                GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
                ASSERT_TRUE(tags.Read(stream));
                EXPECT_EQ(tags.GetMarkerPosition(), int(app1 + before.size()));
            }
            Exercise(bytes.substr(0, app1 + random() % (before.size() + 12)), false);
            for (size_t at : lengthFields)
            {
                std::string damaged = bytes;
                damaged[at + random() % 2] = char(random());
                Exercise(damaged, false);
            }
            cases += 1 + int(lengthFields.size());
        }
    }
    EXPECT_GT(cases, 200);
}

TEST(ExifRobustnessTest, RandomDamage)
{
    std::mt19937 random(20261217);
    int cases = 0;
    for (const std::string& file : Corpus())
    {
        const size_t tiff = TiffStartOf(file);
        const size_t segmentEnd =
            tiff - 8 + (size_t((unsigned char)file[tiff - 8]) << 8 | (unsigned char)file[tiff - 7]);
        for (int i = 0; i < 600; ++i)
        {
            std::string s = file;
            const int flips = 1 + int(random() % 6);
            for (int k = 0; k < flips; ++k)
            {
                const size_t at = tiff + random() % (segmentEnd - tiff);
                s[at] = char(random() % 3 == 0 ? 0xff : random());
            }
            Exercise(s, cases % 8 == 0);
            ++cases;
        }
    }
    EXPECT_GT(cases, 1000);
}

// Directories that point at themselves or at each other: both the reader and the rewrite end.
TEST(ExifRobustnessTest, DirectoryLoopsEnd)
{
    for (bool big : {false, true})
    {
        BlockBuilder b(big);
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon")};
        b.exif = {b.ShortEntry(40962, {1}), b.ShortEntry(40963, {1})};
        b.ifd1 = {b.ShortEntry(259, {6})};
        const std::string file = b.Jpeg();
        const size_t tiff = TiffStartOf(file);
        const Fields f = FindFields(file.substr(0, file.size() - 2), tiff, big);
        ASSERT_EQ(f.directories.size(), 3u);
        // The next pointers: IFD0's and every other directory's, pointed at IFD0, at themselves, at
        // each other.
        for (size_t at : f.offsets)
            for (uint32_t target : f.directories)
            {
                std::string s = file;
                Put(s, at, target, 4, big);
                EXPECT_TRUE(Exercise(s));
            }
        // IFD0 -> IFD1 -> IFD0 with no Exif pointer: the rewrite walks the chain once.
        BlockBuilder c(big);
        c.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon")};
        c.ifd1 = {c.ShortEntry(259, {6})};
        std::string s = c.Jpeg();
        const Fields g = FindFields(s.substr(0, s.size() - 2), tiff, big);
        ASSERT_EQ(g.directories.size(), 2u);
        Put(s, g.offsets.back(), g.directories[0], 4, big);
        EXPECT_TRUE(Exercise(s));
    }
}

// Raw blocks of random bytes behind a valid header, handed straight to the rewrite.
TEST(ExifRobustnessTest, RandomBlocksForTheRewrite)
{
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i)
    {
        const uint32_t length = 8 + random() % 600;
        auto* block = static_cast<unsigned char*>(std::malloc(length));
        for (uint32_t k = 0; k < length; ++k)
            block[k] = static_cast<unsigned char>(random() % 4 == 0   ? 0xff
                                                  : random() % 4 == 0 ? 0xd8
                                                                      : random());
        block[0] = static_cast<unsigned char>(length >> 8);
        block[1] = static_cast<unsigned char>(length);
        std::memcpy(block + 2, "Exif\0\0", 6);
        if (length >= 16)
        {
            std::memcpy(block + 8, (i % 2) ? "MM\0\x2a" : "II\x2a\0", 4);
            if (i % 3 == 0)
                std::memset(block + 12, 0, 3); // a small first-directory offset
        }
        const int n = UpdateExifBlock(block, SmallPicture().data(), 24, 16, static_cast<unsigned char>(i % 8),
                                      i % 2 == 0, CopyTransform);
        EXPECT_GE(n, 0);
        std::free(block);
    }
}
} // namespace

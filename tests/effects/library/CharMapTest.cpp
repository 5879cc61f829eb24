// The brush and paper maps: the BMP reader against files of ImageMagick and netpbm (texels
// checked by an independent Python reader), hand-made and hostile files, where a name is looked
// up, the generated brushes and papers, the previews and the cache.
#include "CharMap.h"
#include "CharMapCache.h"
#include "CharMapPreview.h"

#include "Headless.h"
#include "OracleTools.h"
#include "TBitmap.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Wraps s so that the shell takes spaces and special characters in a path literally. s must hold
// no single quote of its own, since that would end the quoting early.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Low byte first whatever the host's byte order; bits above the sixteenth are dropped. The braces
// build the string from a list of characters, so zero bytes are kept: 24 becomes 18 00 in hex.
std::string Le16(unsigned v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)};
}

// Signed fields are cast to uint32_t before they come here, so a width of -2 is stored in two's
// complement as FE FF FF FF.
std::string Le32(uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// A BMP file put together field by field, so that every field can be made wrong.
struct BmpFile
{
    int32_t width = 1;
    int32_t height = 1;
    unsigned bits = 24;
    uint32_t compression = 0;
    // Changes only the number written in the field: Bytes() puts out a 40-byte info header
    // whatever stands here.
    uint32_t headerSize = 40;
    unsigned planes = 1;
    // The count the header claims. It is independent of paletteEntries, which says how many
    // entries are really written, so the two can be made to disagree.
    uint32_t coloursUsed = 0;
    int paletteEntries = 0;
    bool reversedPalette = false;
    // When set, the pixel-data offset written instead of the right one.
    int64_t offsetOverride = -1;
    // The stored bytes exactly as they go into the file: the case itself supplies row padding,
    // run-length codes and the order of the rows, and nothing checks them against width, height or
    // bits.
    std::string pixels;

    // Joins a 14-byte file header, the 40-byte info header, the palette at four bytes an entry and
    // the pixels. The sizes and the offset are computed from what is really there, so a file is
    // consistent unless a field was set wrong on purpose. The default file with four pixel bytes
    // is 58 bytes long, with its pixels at 54.
    std::string Bytes() const
    {
        std::string palette;
        for (int i = 0; i < paletteEntries; ++i)
        {
            const char grey = char(reversedPalette ? 255 - i : i);
            palette += std::string{grey, grey, grey, 0};
        }
        // With 256 palette entries the right offset is 14 + 40 + 1024 = 1078. Any negative
        // override means "not set", and the 64-bit type leaves the whole unsigned 32-bit range
        // free for wrong offsets.
        const uint32_t offset =
            offsetOverride >= 0 ? uint32_t(offsetOverride) : uint32_t(14 + 40 + palette.size());
        std::string info = Le32(headerSize) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(planes) +
                           Le16(bits) + Le32(compression) + Le32(uint32_t(pixels.size())) + Le32(2835) +
                           Le32(2835) + Le32(coloursUsed) + Le32(0);
        const uint32_t size = uint32_t(14 + info.size() + palette.size() + pixels.size());
        return "BM" + Le32(size) + Le32(0) + Le32(offset) + info + palette + pixels;
    }
};

// Joins dir and name without a separator, so dir must end in a slash. The path is returned so that
// a call can be nested in Read. A failed write is reported with EXPECT because gtest's ASSERT
// macros work only in functions returning void.
std::string Write(const std::string& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir + name;
    EXPECT_TRUE(testenv::WriteFile(path, bytes)) << path;
    return path;
}

// Copies the texels as one run of width × height bytes, rows from the top and without padding
// between them. The cast comes first so that the product is taken in size_t.
std::string Texels(const CharMap& map)
{
    return std::string(reinterpret_cast<const char*>(map.GetBits()),
                       size_t(map.GetWidth()) * map.GetHeight());
}

// Reports no failure of its own: a refused or missing file shows as an empty map, which the
// callers test for.
CharMap Read(const std::string& path)
{
    CharMap map;
    map.ReadBmp(GFileName(path.c_str()));
    return map;
}

// The loop variable must be unsigned: a byte such as 0xAB in a signed char would be negative and
// index before the start of the table. As written it gives "ab", in the lower case that the texel
// script's output is compared in.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
} // namespace

// ---- files of other programs ----

struct OracleCase
{
    const char* name;
    // A shell command that writes out.bmp in the working folder from src.ppm, grey.pgm or bw.pbm.
    const char* command;
    // Depth and compression that the finished file's header must show. They are checked before the
    // texels, so a tool that silently chose another format fails the case instead of testing the
    // wrong branch of the reader.
    unsigned bits;
    uint32_t compression;
};

TEST(CharMapOracleTest, ReadsTheTexelsOfImageMagickAndNetpbmFiles)
{
    REQUIRE_TOOLS("convert-im6.q16", "ppmtobmp", "pnmquant", "python3");
    const std::string dir = testenv::MakeScratchDir("charmap-oracle");
    int status = -1;
    // An odd width, so that row padding and run-length padding come into play.
    testenv::RunCommand(
        "cd " + Quote(dir) +
            " && convert-im6.q16 -size 23x13 plasma:fractal -seed 7 -depth 8 src.ppm"
            " && convert-im6.q16 src.ppm -colorspace gray -ordered-dither o2x2 -monochrome bw.pbm"
            " && pnmquant 16 src.ppm >q16.ppm 2>/dev/null && pnmquant 200 src.ppm >q200.ppm 2>/dev/null",
        &status);
    ASSERT_EQ(status, 0);
    // A row of 23 pixels takes 69 bytes at 24 bits and is padded to 72; at 8 bits it is 23 padded
    // to 24, and at 1 bit 3 padded to 4. The 4-bit row of 12 bytes needs no padding but ends in a
    // half-used byte.
    const OracleCase cases[] = {
        {"ImageMagick 24-bit", "convert-im6.q16 src.ppm BMP3:out.bmp", 24, 0},
        {"ImageMagick 8-bit palette", "convert-im6.q16 src.ppm -type palette -compress none BMP3:out.bmp", 8,
         0},
        {"ImageMagick RLE8", "convert-im6.q16 src.ppm -type palette -compress RLE BMP3:out.bmp", 8, 1},
        {"ImageMagick 4-bit palette",
         "convert-im6.q16 src.ppm -colors 16 -type palette -compress none BMP3:out.bmp", 4, 0},
        {"ImageMagick 1-bit", "convert-im6.q16 bw.pbm -type bilevel BMP3:out.bmp", 1, 0},
        {"ImageMagick 16-bit 555", "convert-im6.q16 src.ppm -define bmp:subtype=RGB555 BMP3:out.bmp", 16, 3},
        {"netpbm 24-bit", "ppmtobmp -windows -bpp=24 src.ppm >out.bmp 2>/dev/null", 24, 0},
        {"netpbm 8-bit palette", "ppmtobmp -windows -bpp=8 q200.ppm >out.bmp 2>/dev/null", 8, 0},
        {"netpbm 4-bit palette", "ppmtobmp -windows -bpp=4 q16.ppm >out.bmp 2>/dev/null", 4, 0},
        {"netpbm 1-bit", "ppmtobmp -windows -bpp=1 bw.pbm >out.bmp 2>/dev/null", 1, 0},
    };
    for (const OracleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old out.bmp goes first, so that a tool which writes nothing cannot leave the
        // previous case's picture to be tested again.
        testenv::RunCommand("cd " + Quote(dir) + " && rm -f out.bmp && " + c.command, &status);
        ASSERT_EQ(status, 0);
        const std::string path = dir + "out.bmp";
        const std::string file = testenv::ReadFile(path);
        // 54 bytes are the file header and the info header together, which keeps the fixed
        // positions read below inside the string.
        ASSERT_GE(file.size(), 54u);
        // The tool wrote the kind of file the case is about.
        ASSERT_EQ(uint8_t(file[14]), 40);
        // The depth is a 16-bit field at byte 28, that is 14 into the info header, low byte first.
        // The casts to uint8_t stop a signed char from spreading its sign into the sum.
        ASSERT_EQ(unsigned(uint8_t(file[28]) | uint8_t(file[29]) << 8), c.bits);
        ASSERT_EQ(uint32_t(uint8_t(file[30])), c.compression);

        // The script's error output is merged into its result, so the assertion below can show why
        // it failed. On success the text is width, height and the texels in hex, separated by
        // white space.
        const std::string expected =
            testenv::RunCommand("python3 " + Quote(BMP_TEXELS_SCRIPT) + " " + Quote(path) + " 2>&1", &status);
        ASSERT_EQ(status, 0) << expected;
        std::istringstream lines(expected);
        int width = 0, height = 0;
        std::string hex;
        lines >> width >> height >> hex;
        ASSERT_EQ(width, 23);
        ASSERT_EQ(height, 13);

        const CharMap map = Read(path);
        ASSERT_EQ(map.GetWidth(), 23);
        ASSERT_EQ(map.GetHeight(), 13);
        EXPECT_EQ(Hex(Texels(map)), hex);
        // Not a flat picture: a reader that fills nothing would not match by chance.
        const std::string texels = Texels(map);
        EXPECT_NE(texels.find_first_not_of(texels[0]), std::string::npos);
    }
}

// ---- hand-made files: the format's cases and hostile ones ----

struct EdgeCase
{
    const char* name;
    BmpFile file;
    // Expected size and texels, rows from the top; an empty map has size 0 x 0.
    int width;
    // The height of the map, which is positive even where the file's own height is negative: a
    // file of -2 rows is expected to give 2.
    int height;
    std::vector<int> texels;
    // When cut, the file ends this many bytes early.
    size_t cut = 0;
};

// Builds the table that EdgeAndHostileFiles runs through. Each group starts from a fresh BmpFile
// or a copy of the run-length base, so that a field set wrong for one case does not leak into the
// next.
std::vector<EdgeCase> EdgeCases()
{
    std::vector<EdgeCase> cases;
    // Takes the file by value, so f can be changed or reused after a call without touching the
    // cases already stored.
    auto add = [&](const char* name, BmpFile f, int w, int h, std::vector<int> texels, size_t cut = 0) {
        cases.push_back(EdgeCase{name, f, w, h, std::move(texels), cut});
    };
    BmpFile f;

    // 24-bit white: every texel full.
    f = BmpFile{};
    f.width = 2, f.height = 2, f.bits = 24;
    // Two pixels take six bytes, and each row is filled up to a multiple of four.
    f.pixels = std::string(6, '\xFF') + std::string(2, '\0') + std::string(6, '\xFF') + std::string(2, '\0');
    add("24-bit white", f, 2, 2, {255, 255, 255, 255});

    // 24 and 32 bits: the mean of blue, green and red; the file's bottom row comes first.
    f = BmpFile{};
    f.width = 1, f.height = 2, f.bits = 24;
    // The first row stored, (10 + 20 + 30) / 3 = 20, ends up at the bottom, and the second, (200 +
    // 100 + 0) / 3 = 100, on top.
    f.pixels = std::string{10, 20, 30, 0} + std::string{char(200), char(100), 0, 0};
    add("24-bit mean, bottom-up", f, 1, 2, {100, 20});
    f = BmpFile{};
    f.width = 2, f.height = 1, f.bits = 32;
    // The mean is rounded down: (255 + 255 + 254) / 3 is 254.67 and gives 254. The fourth bytes
    // are 255 and 0, so counting them in would change both texels.
    f.pixels = std::string{3, 6, 9, char(255)} + std::string{char(255), char(255), char(254), 0};
    add("32-bit ignores the fourth byte", f, 2, 1, {6, 254});

    // 16 bits: 5-bit channels scaled by 8. 0x7FFF: all 31 -> 248; 0x001F: blue 31 -> 248/3.
    f = BmpFile{};
    f.width = 2, f.height = 1, f.bits = 16;
    // The second texel is 248 / 3 = 82.67, rounded down to 82. Two 16-bit pixels fill four bytes,
    // so no padding follows.
    f.pixels = Le16(0x7FFF) + Le16(0x001F);
    add("16-bit 555", f, 2, 1, {248, 82});

    // A reversed palette still gives the indices: index 0 (white here) is no paint.
    f = BmpFile{};
    f.width = 3, f.height = 1, f.bits = 8, f.paletteEntries = 256, f.reversedPalette = true;
    f.pixels = std::string{0, 1, char(255), 0};
    add("8-bit indices, reversed palette", f, 3, 1, {0, 1, 255});

    // 1 and 4 bits: the most significant bits first.
    f = BmpFile{};
    f.width = 10, f.height = 1, f.bits = 1, f.paletteEntries = 2;
    // 0xA5 is 10100101 and the top two bits of 0xC0 are 11, which makes the ten texels. They are
    // the bare indices 0 and 1, not scaled up to 255.
    f.pixels = std::string{char(0xA5), char(0xC0), 0, 0};
    add("1-bit, high bit first", f, 10, 1, {1, 0, 1, 0, 0, 1, 0, 1, 1, 1});
    f = BmpFile{};
    f.width = 3, f.height = 1, f.bits = 4, f.paletteEntries = 16;
    // 0x1F splits into 1 and 15. Of 0x70 only the high half is used, because the row has three
    // pixels.
    f.pixels = std::string{char(0x1F), char(0x70), 0, 0};
    add("4-bit, high half first", f, 3, 1, {1, 15, 7});

    // Other depths: the size, no pixels.
    f = BmpFile{};
    f.width = 5, f.height = 3, f.bits = 2, f.paletteEntries = 4;
    // Five 2-bit pixels need two bytes, padded to four, and three rows make 12. With all bits set,
    // a reader that decoded them would not give the expected zeros.
    f.pixels = std::string(12, '\xFF');
    add("2-bit gives the size and zeros", f, 5, 3, std::vector<int>(15, 0));

    // Refused headers.
    f = BmpFile{};
    f.headerSize = 12, f.pixels = std::string(4, '\xFF');
    add("core header", f, 0, 0, {});
    f = BmpFile{};
    f.width = -2, f.pixels = std::string(8, '\xFF');
    add("negative width", f, 0, 0, {});
    f = BmpFile{};
    f.width = 0, f.pixels = std::string(4, '\xFF');
    add("zero width", f, 0, 0, {});
    f = BmpFile{};
    f.planes = 2, f.pixels = std::string(4, '\xFF');
    add("two planes", f, 0, 0, {});
    f = BmpFile{};
    // The area of 10,000,000,000 pixels does not fit in 32 bits, so a size check on a 32-bit
    // product could be fooled by the wrapped value.
    f.width = 100000, f.height = 100000, f.pixels = std::string(16, '\xFF');
    add("huge size", f, 0, 0, {});
    f = BmpFile{};
    // This value has no positive counterpart in 32 bits, so turning it into a row count by plain
    // negation would overflow.
    f.width = 1, f.height = int32_t(0x80000000u), f.pixels = std::string(16, '\xFF');
    add("most negative height", f, 0, 0, {});
    f = BmpFile{};
    f.width = 16385, f.height = 1, f.pixels = std::string(16, '\xFF');
    add("one past the side limit", f, 0, 0, {});
    f = BmpFile{};
    // Offset 20 points into the info header, which runs up to byte 54.
    f.offsetOverride = 20, f.pixels = std::string(4, '\xFF');
    add("pixel offset inside the headers", f, 0, 0, {});
    f = BmpFile{};
    // coloursUsed stays 0, so the extra entry shows only in the pixel offset: 54 + 4 × 257 = 1082,
    // against 1078 for a full palette of 256.
    f.bits = 8, f.paletteEntries = 257, f.pixels = std::string(4, '\x01');
    add("palette of 257 entries", f, 0, 0, {});
    f = BmpFile{};
    f.bits = 8, f.paletteEntries = 2, f.coloursUsed = 300, f.pixels = std::string(4, '\x01');
    add("colours used above 256", f, 0, 0, {});
    f = BmpFile{};
    // The offset of 854 leaves room for 200 entries, but the file has none and is only 58 bytes
    // long.
    f.bits = 8, f.offsetOverride = 54 + 4 * 200, f.pixels = std::string(4, '\x01');
    add("palette past the end of the file", f, 0, 0, {});

    // A negative height stores the rows from the top down.
    f = BmpFile{};
    f.width = 1, f.height = -2, f.bits = 24;
    f.pixels = std::string{30, 30, 30, 0} + std::string{60, 60, 60, 0};
    add("negative height reads top-down", f, 1, 2, {30, 60});

    // A file must hold the pixels it declares, the last row's padding excepted; one that ends
    // early is refused before its map is made.
    f = BmpFile{};
    f.width = 1, f.height = 4, f.bits = 24;
    f.pixels =
        std::string{9, 9, 9, 0} + std::string{6, 6, 6, 0} + std::string{3, 3, 3, 0} + std::string(4, '\x01');
    // The pixels are 16 bytes, four for each row. Cutting five leaves 11, so the fourth stored row
    // is gone altogether; cutting two leaves 14, one short of that row's third byte; cutting one
    // takes only padding, and the file is accepted.
    add("truncated rows", f, 0, 0, {}, 5);
    add("one byte short of the last row", f, 0, 0, {}, 2);
    add("the last row without its padding", f, 1, 4, {1, 3, 6, 9}, 1);
    f = BmpFile{};
    // Each row would take 2048 bytes, so the header claims 32 MiB of pixels, while the file ends
    // right after its eight-byte palette.
    f.width = 16384, f.height = 16384, f.bits = 1, f.paletteEntries = 2;
    add("62 bytes declaring 16384 x 16384", f, 0, 0, {});
    f = BmpFile{};
    f.width = 16384, f.height = 16384, f.bits = 2, f.paletteEntries = 4;
    // 4096 bytes are exactly one row of 16384 pixels at 2 bits. The length is checked even for a
    // depth whose pixels are not decoded.
    f.pixels = std::string(4096, '\0');
    add("another depth declaring more than it holds", f, 0, 0, {});
    f = BmpFile{};
    f.width = 3, f.height = 2, f.bits = 8, f.paletteEntries = 4;
    // The palette has four entries, yet the indices 4, 5 and 6 come through unchanged: texels are
    // not checked against the palette's size.
    f.pixels = std::string{1, 2, 3, 0, 4, 5, 6};
    add("8-bit, the last row without its padding", f, 3, 2, {4, 5, 6, 1, 2, 3});

    // Run-length coding.
    BmpFile rle;
    rle.width = 4, rle.height = 2, rle.bits = 8, rle.compression = 1, rle.paletteEntries = 256;
    f = rle;
    // A run of three 7s leaves one place in the bottom row, which takes the 1 of the literal; its
    // 2 and 3 fall past the edge. The literal's odd length is evened out by a zero byte, then 0, 0
    // ends the line and the run of four 9s fills the top row.
    f.pixels = std::string{3, 7, 0, 3, 1, 2, 3, 0} + std::string{0, 0, 4, 9, 0, 1};
    add("RLE8 run, literal, end of line", f, 4, 2, {9, 9, 9, 9, 7, 7, 7, 1});
    f = rle;
    // The run of ten does not spill into the next row: six of its pixels are dropped, and the 6s
    // start the top row after the end-of-line code.
    f.pixels = std::string{10, 5, 0, 0, 2, 6, 0, 1};
    add("RLE8 run past the row is cut at the row", f, 4, 2, {6, 6, 0, 0, 5, 5, 5, 5});
    f = rle;
    // All six literal bytes must be consumed though only four are stored; otherwise 5, 6 would be
    // taken for a run and the codes after it misread.
    f.pixels = std::string{0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 1, 8, 0, 1};
    add("RLE8 literal past the row is cut at the row", f, 4, 2, {8, 0, 0, 0, 1, 2, 3, 4});
    f = rle;
    // The delta moves one to the right and one row up from the start, so the two 4s land at
    // columns 1 and 2 of the top row. Everything skipped stays 0.
    f.pixels = std::string{0, 2, 1, 1, 2, 4, 0, 1};
    add("RLE8 delta", f, 4, 2, {0, 4, 4, 0, 0, 0, 0, 0});
    f = rle;
    f.pixels = std::string{2, 4, 0, 2, 0, 100, 3, 3, 0, 1};
    add("RLE8 delta past the last row stops", f, 4, 2, {0, 0, 0, 0, 4, 4, 0, 0});
    f = rle;
    // The delta moves 250 columns along a row of four. The run that follows must store nothing,
    // neither in this row nor wrapped into the next.
    f.pixels = std::string{0, 2, (char)250, 0, 5, 5, 0, 1};
    add("RLE8 delta past the row then a run", f, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0});
    f = rle;
    f.pixels = std::string{0, 0, 0, 0, 0, 0, 7, 7, 0, 1};
    add("RLE8 end of line past the last row stops", f, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0});
    f = rle;
    f.pixels = std::string{0, 5, 1, 2};
    add("RLE8 literal cut by the end of the file", f, 0, 0, {});
    f = rle;
    // An end-of-picture code may leave texels unset, as in the cases above, but running out of
    // codes may not. Here the last row has none, the next case fills three of its four pixels, and
    // the one after fills all four and is accepted without an end code.
    f.pixels = std::string{4, 1, 0, 0};
    add("RLE8 codes ending as the last row begins", f, 0, 0, {});
    f = rle;
    f.pixels = std::string{4, 1, 0, 0, 3, 2};
    add("RLE8 codes ending within the last row", f, 0, 0, {});
    f = rle;
    f.pixels = std::string{4, 1, 0, 0, 4, 2};
    add("RLE8 codes ending after the last row's pixels", f, 4, 2, {2, 2, 2, 2, 1, 1, 1, 1});
    f = rle;
    f.width = 16384, f.height = 16384;
    // Two runs cover at most 510 of more than 268 million pixels, so the file must be refused
    // although each of its codes is valid.
    f.pixels = std::string{char(255), 7, char(255), 7};
    add("RLE8 of a few bytes declaring 16384 x 16384", f, 0, 0, {});
    f = rle;
    f.bits = 4, f.paletteEntries = 16, f.compression = 2;
    // A run alternates the two halves of its byte: 1, 2, 1, 2, with the fifth pixel cut at the
    // row. The literal's three halves A, B and C fill two bytes, already an even number, so no
    // filler follows.
    f.pixels = std::string{5, 0x12, 0, 0, 0, 3, char(0xAB), char(0xC0), 0, 1};
    add("RLE4 run and literal", f, 4, 2, {10, 11, 12, 0, 1, 2, 1, 2});
    return cases;
}

TEST(CharMapReadTest, EdgeAndHostileFiles)
{
    const std::string dir = testenv::MakeScratchDir("charmap-edge");
    for (const EdgeCase& c : EdgeCases())
    {
        SCOPED_TRACE(c.name);
        std::string bytes = c.file.Bytes();
        // The cut comes after the headers were computed, so they still declare the full length, as
        // in a file whose copy broke off.
        bytes.resize(bytes.size() - c.cut);
        const CharMap map = Read(Write(dir, "case.bmp", bytes));
        ASSERT_EQ(map.GetWidth(), c.width);
        ASSERT_EQ(map.GetHeight(), c.height);
        EXPECT_EQ(map.IsEmpty(), c.width == 0);
        std::vector<int> texels;
        for (unsigned char t : Texels(map))
            texels.push_back(t);
        EXPECT_EQ(texels, c.texels);
    }
}

// A prefix may be refused, but if a map is made it must have the full size that the header
// declares; the texels themselves are not compared.
TEST(CharMapReadTest, EveryCutOfAFileReadsWithoutHarm)
{
    // Each prefix of a run-length and a plain file: refused or partly filled, never more.
    const std::string dir = testenv::MakeScratchDir("charmap-cut");
    BmpFile rle;
    rle.width = 5, rle.height = 3, rle.bits = 8, rle.compression = 1, rle.paletteEntries = 4;
    // Holds every kind of code: runs, a padded literal, ends of line, a delta and the end of the
    // picture. Some go past the row's edge or the last row, so the cuts also fall in the middle of
    // codes that are being clipped.
    rle.pixels = std::string{3, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 9, 2, 0, 0, 5, 3, 0, 1};
    BmpFile plain;
    plain.width = 3, plain.height = 3, plain.bits = 24, plain.pixels = std::string(36, '\x50');
    for (const BmpFile& f : {rle, plain})
    {
        const std::string bytes = f.Bytes();
        // Starts at the empty file and includes the whole one, hence the <=.
        for (size_t n = 0; n <= bytes.size(); ++n)
        {
            const CharMap map = Read(Write(dir, "cut.bmp", bytes.substr(0, n)));
            if (map.IsEmpty())
                continue;
            EXPECT_EQ(map.GetWidth(), f.width) << n;
            EXPECT_EQ(map.GetHeight(), f.height) << n;
        }
    }
}

TEST(CharMapReadTest, AMissingFileOrANonBmpLeavesTheMapEmpty)
{
    const std::string dir = testenv::MakeScratchDir("charmap-missing");
    EXPECT_TRUE(Read(dir + "none.bmp").IsEmpty());
    EXPECT_TRUE(
        Read(Write(dir, "text.bmp", "just some text that is no picture at all, long enough")).IsEmpty());
    // A second read replaces the first map.
    BmpFile f;
    f.pixels = std::string(4, '\x20');
    CharMap map;
    map.ReadBmp(GFileName(Write(dir, "one.bmp", f.Bytes()).c_str()));
    ASSERT_EQ(map.GetWidth(), 1);
    // The failed read must clear the earlier 1 × 1 map, so that a caller never goes on with the
    // texels of another file.
    map.ReadBmp(GFileName((dir + "none.bmp").c_str()));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetWidth(), 0);
    EXPECT_EQ(map.GetHeight(), 0);
}

// ---- where a name is looked up ----

TEST(CharMapPathTest, BareNamesGoToTheKindsFolderAndFullPathsAreKept)
{
    const GFileName media("/opt/bv/media/fx/");
    EXPECT_STREQ(CharMap::MakePath("t_brush2.bmp", CharMap::KindBrush, media).GetData(),
                 "/opt/bv/media/fx/art_brushes/t_brush2.bmp");
    EXPECT_STREQ(CharMap::MakePath("canvas.bmp", CharMap::KindPaper, media).GetData(),
                 "/opt/bv/media/fx/art_paper/canvas.bmp");
    // A kind that is neither brush nor paper adds no subfolder, so the name is looked up in the
    // media folder itself.
    EXPECT_STREQ(CharMap::MakePath("x.bmp", 7, media).GetData(), "/opt/bv/media/fx/x.bmp");
    EXPECT_STREQ(CharMap::MakePath("/home/a/my brushes/x.bmp", CharMap::KindBrush, media).GetData(),
                 "/home/a/my brushes/x.bmp");
}

TEST(CharMapPathTest, TheDefaultBrushIsReadFromTheBrushFolderAndAFullPathFromThatPath)
{
    const std::string media = testenv::MakeScratchDir("charmap-media");
    const std::string other = testenv::MakeScratchDir("charmap-elsewhere");
    ASSERT_EQ(::mkdir((media + "art_brushes").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((media + "art_paper").c_str(), 0700), 0);
    // The same name in three folders, each with its own grey.
    auto grey = [](int value)
    {
        BmpFile f;
        f.pixels = std::string{char(value), char(value), char(value), 0};
        return f.Bytes();
    };
    Write(media + "art_brushes/", "t_brush2.bmp", grey(11));
    Write(media + "art_paper/", "t_brush2.bmp", grey(22));
    const std::string full = Write(other, "t_brush2.bmp", grey(33));

    const CharMap brush("t_brush2.bmp", CharMap::KindBrush, GFileName(media.c_str()));
    ASSERT_FALSE(brush.IsEmpty());
    EXPECT_EQ(brush.At(0, 0), 11);
    const CharMap paper("t_brush2.bmp", CharMap::KindPaper, GFileName(media.c_str()));
    ASSERT_FALSE(paper.IsEmpty());
    EXPECT_EQ(paper.At(0, 0), 22);
    const CharMap chosen(full.c_str(), CharMap::KindBrush, GFileName(media.c_str()));
    ASSERT_FALSE(chosen.IsEmpty());
    EXPECT_EQ(chosen.At(0, 0), 33);
    EXPECT_TRUE(CharMap("missing.bmp", CharMap::KindBrush, GFileName(media.c_str())).IsEmpty());
}

// ---- the brushes and papers the build draws ----

TEST(CharMapMediaTest, TheDrawnBrushesAndPapersAreReadableAndLookTheirPart)
{
    int status = -1;
    // The list is one line of relative names joined by semicolons. Its line end has to go before
    // the split, or it would stick to the last name and that file would not be found.
    std::string list = testenv::RunCommand("python3 " + Quote(ART_MEDIA_SCRIPT) + " --list", &status);
    ASSERT_EQ(status, 0);
    while (!list.empty() && (list.back() == '\n'))
        list.pop_back();
    std::vector<std::string> files;
    std::stringstream split(list);
    for (std::string item; std::getline(split, item, ';');)
        files.push_back(item);
    ASSERT_GE(files.size(), 4u);
    bool haveDefaultBrush = false, haveDefaultPaper = false;
    const GFileName media(BROVISTA_MEDIA_FX_DIR "/");
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        haveDefaultBrush |= file == "art_brushes/t_brush2.bmp";
        haveDefaultPaper |= file == "art_paper/canvas.bmp";
        // rfind with position 0 matches only at the start, which makes it a test for the prefix.
        const bool isBrush = file.rfind("art_brushes/", 0) == 0;
        // Only the part after the folder is passed on, so the constructor has to find the right
        // folder from the kind.
        const std::string name = file.substr(file.find('/') + 1);
        const CharMap map(name.c_str(), isBrush ? CharMap::KindBrush : CharMap::KindPaper, media);
        ASSERT_FALSE(map.IsEmpty());
        const int w = map.GetWidth(), h = map.GetHeight();
        int64_t sum = 0;
        int lo = 255, hi = 0;
        for (unsigned char t : Texels(map))
        {
            sum += t;
            lo = std::min<int>(lo, t);
            hi = std::max<int>(hi, t);
        }
        if (isBrush)
        {
            // Paint in the middle of the range up to full, none in the corners, and shades between.
            EXPECT_EQ(map.At(0, 0), 0);
            EXPECT_EQ(map.At(w - 1, h - 1), 0);
            EXPECT_GE(hi, 250);
            std::vector<bool> seen(256);
            for (unsigned char t : Texels(map))
                seen[t] = true;
            EXPECT_GE(std::count(seen.begin(), seen.end(), true), 64);
        }
        else
        {
            // Centred on 128 so that an even paper does not darken or lighten the picture, with
            // texture to show, and seamless when tiled: the jump from the last column to the first
            // is no larger than the jumps inside.
            const double mean = double(sum) / (w * h);
            EXPECT_NEAR(mean, 128.0, 8.0);
            EXPECT_GE(hi - lo, 80);
            // The mean absolute difference between two columns over all rows; rowJump does the
            // same for two rows.
            auto columnJump = [&](int a, int b)
            {
                int64_t d = 0;
                for (int y = 0; y < h; ++y)
                    d += std::abs(map.At(a, y) - map.At(b, y));
                return double(d) / h;
            };
            auto rowJump = [&](int a, int b)
            {
                int64_t d = 0;
                for (int x = 0; x < w; ++x)
                    d += std::abs(map.At(x, a) - map.At(x, b));
                return double(d) / w;
            };
            double inside = 0, insideRows = 0;
            for (int x = 0; x + 1 < w; ++x)
                inside += columnJump(x, x + 1);
            for (int y = 0; y + 1 < h; ++y)
                insideRows += rowJump(y, y + 1);
            inside /= w - 1;
            insideRows /= h - 1;
            // Twice the average inner jump plus 2 allows for chance and for very smooth papers:
            // with an average of 5 the seam may reach 12.
            EXPECT_LE(columnJump(w - 1, 0), 2.0 * inside + 2.0);
            EXPECT_LE(rowJump(h - 1, 0), 2.0 * insideRows + 2.0);
        }
    }
    EXPECT_TRUE(haveDefaultBrush);
    EXPECT_TRUE(haveDefaultPaper);
}

// ---- previews ----

namespace
{
// Writes an 8-bit file and reads it back. Since 8-bit texels are the palette indices, the numbers
// in greys come out unchanged; they must lie in 0 to 255 and count width × height.
CharMap MapOf(const std::string& dir, int width, int height, const std::vector<int>& greys)
{
    // Rows from the top in greys; the file stores them from the bottom.
    BmpFile f;
    f.width = width, f.height = height, f.bits = 8, f.paletteEntries = 256;
    // Rounds the row up to a multiple of four bytes: 3 becomes 4 and 5 becomes 8.
    const int stride = (width + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y)
    {
        std::string row(size_t(stride), '\0');
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = char(greys[size_t(y * width + x)]);
        f.pixels += row;
    }
    return Read(Write(dir, "map.bmp", f.Bytes()));
}

// Column first, then row. The bitmap must be 24-bit, three bytes a pixel; the channels are checked
// to be equal, so that one of them can stand for the grey.
int PixelOf(TBitmap& bitmap, int c, int r)
{
    const auto* row = static_cast<const unsigned char*>(bitmap.GetScanLine(r));
    EXPECT_EQ(row[3 * c], row[3 * c + 1]);
    EXPECT_EQ(row[3 * c], row[3 * c + 2]);
    return row[3 * c];
}
} // namespace

TEST(CharMapPreviewTest, TheBrushIsScaledAndThePaperTiled)
{
    display::UseHeadless();
    const std::string dir = testenv::MakeScratchDir("charmap-preview");
    const CharMap brush = MapOf(dir, 3, 2, {10, 20, 30, 40, 50, 60});
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(4, 4);
    DrawBrushPreview(brush, bitmap);
    ASSERT_EQ(bitmap.GetPixelFormat(), pf24bit);
    // Steps of 3/4 of a texel across, 1/2 down: columns 0, 0, 1, 2 and rows 0, 0, 1, 1.
    const int expected[4][4] = {{10, 10, 20, 30}, {10, 10, 20, 30}, {40, 40, 50, 60}, {40, 40, 50, 60}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(PixelOf(bitmap, c, r), expected[r][c]) << c << "," << r;

    TBitmap large;
    large.SetPixelFormat(pf24bit);
    large.SetSize(64, 64);
    DrawBrushPreview(brush, large);
    EXPECT_EQ(PixelOf(large, 0, 0), 10);
    // The last pixel samples column 63 × 3 / 64 = 2 and row 63 × 2 / 64 = 1, both rounded down,
    // which is the bottom right texel and not one past it.
    EXPECT_EQ(PixelOf(large, 63, 63), 60);

    TBitmap paperBitmap;
    paperBitmap.SetPixelFormat(pf24bit);
    paperBitmap.SetSize(96, 96);
    DrawPaperPreview(brush, paperBitmap);
    // Steps of 7 and 5 share no factor with the tile's height 2 and width 3, so the samples meet
    // every texel of the tile. At column 5, row 7 the value is 10 × (3 + 2 + 1) = 60.
    for (int r = 0; r < 96; r += 7)
        for (int c = 0; c < 96; c += 5)
            EXPECT_EQ(PixelOf(paperBitmap, c, r), 10 * ((r % 2) * 3 + c % 3 + 1)) << c << "," << r;

    // Empty maps draw black.
    const CharMap empty;
    // Both bitmaps still hold the pictures drawn above, so black shows that an empty map
    // overwrites them and does not just return.
    DrawBrushPreview(empty, large);
    DrawPaperPreview(empty, paperBitmap);
    EXPECT_EQ(PixelOf(large, 10, 10), 0);
    EXPECT_EQ(PixelOf(paperBitmap, 50, 50), 0);
}

// ---- the cache ----

namespace
{
// Padding brings the pixel data to 8 bytes for width 2 and 12 for width 3, so a change of width
// changes the file's length while a change of value does not. The cache test depends on both.
std::string GreyFile(int width, int value)
{
    BmpFile f;
    f.width = width, f.height = 1, f.bits = 24;
    f.pixels = std::string(size_t(width) * 3, char(value));
    f.pixels.resize((f.pixels.size() + 3) / 4 * 4, '\0');
    return f.Bytes();
}
} // namespace

TEST(CharMapCacheTest, AnUnchangedFileGivesTheSameMapAndAChangedOneIsReadAgain)
{
    const std::string media = testenv::MakeScratchDir("charmap-cache");
    ASSERT_EQ(::mkdir((media + "art_brushes").c_str(), 0700), 0);
    const std::string path = Write(media + "art_brushes/", "b.bmp", GreyFile(2, 40));
    CharMapCache cache;
    const auto first = cache.Get("b.bmp", CharMap::KindBrush, GFileName(media.c_str()));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetWidth(), 2);
    EXPECT_EQ(first->At(0, 0), 40);
    EXPECT_EQ(cache.Get("b.bmp", CharMap::KindBrush, GFileName(media.c_str())), first);
    // Compares the pointers, not the texels: asking by bare name and by full path must lead to the
    // same cached map.
    EXPECT_EQ(cache.Get(GFileName(path.c_str())), first);

    // Another size.
    Write(media + "art_brushes/", "b.bmp", GreyFile(3, 50));
    const auto second = cache.Get(GFileName(path.c_str()));
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetWidth(), 3);
    EXPECT_EQ(second->At(2, 0), 50);
    // The map handed out before lives on with its holder.
    EXPECT_EQ(first->At(1, 0), 40);

    // The same size, another modification time.
    Write(media + "art_brushes/", "b.bmp", GreyFile(3, 60));
    // Leaves the access time alone and sets the modification time to a fixed moment in 1970. Two
    // quick writes could otherwise carry the same time, and with the length also equal nothing
    // would tell the files apart.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const auto third = cache.Get(GFileName(path.c_str()));
    ASSERT_NE(third, second);
    EXPECT_EQ(third->At(0, 0), 60);

    // A missing file gives an empty map, and the file is read once it appears.
    const std::string later = media + "art_brushes/later.bmp";
    // A missing file still gives a pointer that can be used, to an empty map; that result must not
    // outlast the file's appearance below.
    const auto none = cache.Get(GFileName(later.c_str()));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEmpty());
    Write(media + "art_brushes/", "later.bmp", GreyFile(1, 70));
    const auto found = cache.Get(GFileName(later.c_str()));
    ASSERT_FALSE(found->IsEmpty());
    EXPECT_EQ(found->At(0, 0), 70);
}

TEST(CharMapCacheTest, KeepsOnlyItsCapacityAndServesManyThreads)
{
    const std::string dir = testenv::MakeScratchDir("charmap-threads");
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(Write(dir, "m" + std::to_string(i) + ".bmp", GreyFile(2, 10 * (i + 1))));
    CharMapCache cache(2);
    // Keeping a also keeps its map alive, so the new map cannot happen to get the same address and
    // pass for the old one in the comparison below.
    const auto a = cache.Get(GFileName(paths[0].c_str()));
    cache.Get(GFileName(paths[1].c_str()));
    cache.Get(GFileName(paths[2].c_str()));
    // The first fell out of the two kept: it is read anew (a new map with the same texels).
    const auto again = cache.Get(GFileName(paths[0].c_str()));
    EXPECT_NE(again, a);
    EXPECT_EQ(again->At(0, 0), 10);

    // The threads only count mismatches, and the check is made once after they are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 300; ++i)
                {
                    // Each thread goes round all four files from its own starting point. With room
                    // for only two, maps keep being dropped and read again while other threads
                    // still use them.
                    const int k = (t + i) % 4;
                    const auto map = cache.Get(GFileName(paths[size_t(k)].c_str()));
                    if (!map || map->GetWidth() != 2 || map->At(1, 0) != 10 * (k + 1))
                        ++wrong;
                }
            });
    // The threads use cache, paths and wrong by reference, so they must all be joined before the
    // count is read and those locals are destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

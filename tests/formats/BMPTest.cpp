/*
 * Checks the BMP loader from both ends: bitmaps are written by ImageMagick or assembled byte by
 * byte, decoded, and compared with ImageMagick's reading of the same file or with rows written out
 * by hand. BuildBmp makes a file from a BmpSpec, while Parse and the Make functions reshape an
 * existing uncompressed file into layouts such as top-down, 16-bit and RLE4. Tests on the BmpTest
 * fixture share one scratch directory, so their file names must not clash unless the contents are
 * the same. Decode options live in a loader pool, and tests that set them make their own pool.
 * Later tests cover previews, saving, write failures and progress, where a header must be read
 * before its pixels are decoded.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace fmt_test;

namespace
{
// ---------------------------------------------------------------------------------------------
// Building and reshaping bitmaps in the test.

void PutU16(std::string& s, size_t at, uint32_t v)
{
    // BMP fields are little-endian, so the low byte goes first. The string must already reach at +
    // 2, because nothing here grows it; the Append functions do that.
    s[at] = char(v & 0xff);
    s[at + 1] = char((v >> 8) & 0xff);
}
void PutU32(std::string& s, size_t at, uint32_t v)
{
    // Low half first: 0x12345678 ends up as the bytes 78 56 34 12.
    PutU16(s, at, v & 0xffff);
    PutU16(s, at + 2, v >> 16);
}
uint32_t GetU32(const std::string& s, size_t at)
{
    // Reading through unsigned char matters: a plain char of 0xff could be negative and its sign
    // bits would flood the upper bytes of the sum. The caller makes sure that four bytes exist
    // from at on.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetU16(const std::string& s, size_t at)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return uint16_t(p[0] | p[1] << 8);
}
void AppendU16(std::string& s, uint32_t v)
{
    // Room is made first, then the value is written over the zeros at the tail, so the byte order
    // is defined in PutU16 alone.
    s.append(2, '\0');
    PutU16(s, s.size() - 2, v);
}
void AppendU32(std::string& s, uint32_t v)
{
    s.append(4, '\0');
    PutU32(s, s.size() - 4, v);
}

// A bitmap with a 40-byte (or larger, zero-filled) Windows header.
struct BmpSpec
{
    // A negative height means rows stored from the top down; the value is written as its 32-bit
    // pattern.
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Written into the header and also used as its real length: above 40 the header is padded with
    // zeros, below 40 its last fields are cut off.
    uint32_t headerSize = 40;
    std::vector<uint32_t> palette; // 0x00RRGGBB, written as 4-byte entries
    std::string extra;             // bytes between the palette and the pixels (masks)
    std::string body;
    int32_t xPpm = 0, yPpm = 0;
    // Not derived from the palette. ValidSmall leaves it 0 with three entries, so the loader has
    // only the pixel offset to tell where the palette ends.
    uint32_t colorsUsed = 0;
};

std::string BuildBmp(const BmpSpec& spec)
{
    std::string info;
    AppendU32(info, spec.headerSize);
    AppendU32(info, uint32_t(spec.width));
    AppendU32(info, uint32_t(spec.height));
    AppendU16(info, 1);
    AppendU16(info, spec.bits);
    AppendU32(info, spec.compression);
    // The image size field stays 0, for run-length bodies too, so the hand-made RLE cases also
    // show that decoding does not depend on it.
    AppendU32(info, 0);
    AppendU32(info, uint32_t(spec.xPpm));
    AppendU32(info, uint32_t(spec.yPpm));
    AppendU32(info, spec.colorsUsed);
    AppendU32(info, 0);
    // Works in both directions. At 56 it adds 16 zero bytes, which a test later overwrites with
    // masks; at 16 it keeps just the size, width, height, planes and bit count.
    info.resize(spec.headerSize, '\0');
    std::string palette;
    for (uint32_t c : spec.palette)
        AppendU32(palette, c);
    // The pixels start after the 14-byte file header and all that lies between. For ValidSmall
    // that is 14 + 40 + 12 + 0 = 66, and with its 8 body bytes the file is 74 long.
    const uint32_t offset = uint32_t(14 + info.size() + palette.size() + spec.extra.size());
    std::string file = "BM";
    AppendU32(file, uint32_t(offset + spec.body.size()));
    AppendU32(file, 0);
    AppendU32(file, offset);
    return file + info + palette + spec.extra + spec.body;
}

// The pieces of a Windows (40-byte header) bitmap written by ImageMagick.
struct BmpParts
{
    uint32_t offset, headerSize, compression;
    int32_t width, height;
    uint16_t bits;
    size_t rowBytes;
    // Counts rows in file order. In a file with positive height row 0 is the bottom of the
    // picture. It relies on a fixed row length, so it cannot be used on run-length data.
    std::string Row(const std::string& file, int fileRow) const
    {
        return file.substr(offset + size_t(fileRow) * rowBytes, rowBytes);
    }
};

// The offsets count from the start of the file and fit headers of 40 bytes or more. A 12-byte
// header has 16-bit width and height, so its fields lie elsewhere and must not be read with this.
BmpParts Parse(const std::string& file)
{
    BmpParts p;
    p.offset = GetU32(file, 10);
    p.headerSize = GetU32(file, 14);
    p.width = int32_t(GetU32(file, 18));
    p.height = int32_t(GetU32(file, 22));
    p.bits = GetU16(file, 28);
    p.compression = GetU32(file, 30);
    // Rows are rounded up to whole 32-bit units. At 37 pixels of 24 bits, (888 + 31) / 32 = 28
    // units, so 112 bytes for 111 bytes of colour. At 33 pixels of 4 bits it gives 20 bytes for
    // 17.
    p.rowBytes = (size_t(p.bits) * p.width + 31) / 32 * 4;
    return p;
}

// The same pixels stored top row first (negative height).
std::string MakeTopDown(const std::string& file)
{
    // Two changes have to go together: the sign of the height and the order of the rows. With just
    // one of them the picture would come out upside down. Header and palette are copied as they
    // are, and since the rows are moved whole, their padding goes with them.
    BmpParts p = Parse(file);
    std::string out = file.substr(0, p.offset);
    PutU32(out, 22, uint32_t(-p.height));
    for (int i = p.height - 1; i >= 0; --i)
        out += p.Row(file, i);
    return out;
}

// A 16-bit file from a 24-bit one: 5-5-5 without compression, or 5-6-5 with bit-field masks.
std::string Make16(const std::string& file24, bool rgb565)
{
    BmpParts p = Parse(file24);
    BmpSpec spec;
    spec.width = p.width;
    spec.height = p.height;
    spec.bits = 16;
    if (rgb565)
    {
        // Compression 3 announces bit-field masks. With a 40-byte header they follow it directly,
        // in the order red, green, blue, which is where BuildBmp puts extra; the pixels then start
        // at 14 + 40 + 12 = 66.
        spec.compression = 3;
        AppendU32(spec.extra, 0xf800);
        AppendU32(spec.extra, 0x07e0);
        AppendU32(spec.extra, 0x001f);
    }
    const size_t rowBytes = (size_t(16) * p.width + 31) / 32 * 4;
    for (int i = 0; i < p.height; ++i)
    {
        std::string in = p.Row(file24, i), row;
        for (int x = 0; x < p.width; ++x)
        {
            // A 24-bit file stores blue first. For r = 255, g = 128, b = 64 the 5-6-5 value is 31
            // << 11 | 32 << 5 | 8 = 0xFC08; the low bits of each channel are dropped, not rounded.
            unsigned b = (unsigned char)in[3 * x], g = (unsigned char)in[3 * x + 1],
                     r = (unsigned char)in[3 * x + 2];
            AppendU16(row, rgb565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                  : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        }
        // 37 pixels fill 74 bytes, and the row has to be 76 long to keep the next one aligned.
        row.resize(rowBytes, '\0');
        spec.body += row;
    }
    return BuildBmp(spec);
}

// A run-length (RLE4) file from an uncompressed 4-bit one. Alternating pairs become runs, the
// rest absolute runs of 3 to 7 pixels in turn, so both padded and unpadded ones occur.
std::string MakeRle4(const std::string& file4)
{
    BmpParts p = Parse(file4);
    std::string body;
    // Lives outside the row loop, so the lengths 3, 4, 5, 6, 7 keep cycling from one row into the
    // next and narrow pictures still get several of them.
    int literal = 3;
    for (int i = 0; i < p.height; ++i)
    {
        std::string row = p.Row(file4, i);
        // Two pixels share a byte, the left one in the high four bits.
        auto at = [&](int x) { return ((unsigned char)row[x / 2] >> ((x & 1) ? 0 : 4)) & 15; };
        int x = 0;
        while (x < p.width)
        {
            // Counts how far the pair at x repeats: an even distance is compared with the first
            // pixel, an odd one with the second. Pixels 1 2 1 2 3 give n = 4, as the fifth should
            // have been 1. The second pixel always matches itself, so n is at least 2 unless the
            // row ends. The limit of 255 is what the count byte can hold.
            int n = 1;
            while (x + n < p.width && n < 255 && at(x + n) == at(x + (n & 1)))
                ++n;
            const int left = p.width - x;
            // A tail of one or two pixels must be a run even if it saves nothing: after a zero
            // byte, the counts 0, 1 and 2 mean end of line, end of bitmap and delta, so no
            // absolute run can be that short.
            if (n >= 4 || left < 3)
            {
                n = std::min(n, left);
                body += char(n);
                // For a single pixel the second half is set to 0 instead of reading at(x + 1),
                // which would lie past the row.
                body += char(at(x) << 4 | (n > 1 ? at(x + 1) : 0));
                x += n;
                continue;
            }
            // At least three pixels are left here, so the shortened run still cannot be mistaken
            // for an escape.
            n = std::min(literal, left);
            literal = literal == 7 ? 3 : literal + 1;
            body += char(0);
            body += char(n);
            std::string packed((n + 1) / 2, '\0');
            for (int k = 0; k < n; ++k)
                packed[k / 2] = char(packed[k / 2] | at(x + k) << ((k & 1) ? 0 : 4));
            // Absolute runs must end on a 16-bit boundary. Three or four pixels take 2 bytes and
            // seven take 4, so they need nothing; five or six take 3 bytes and get one more.
            // Without it the reader would take the next count from the wrong byte.
            if (packed.size() & 1)
                packed += '\0';
            body += packed;
            x += n;
        }
        // The length is given because the text consists of zero bytes and would otherwise be read
        // as empty.
        body += std::string("\0\0", 2);
    }
    body += std::string("\0\1", 2);
    // Header and palette are kept, so three fields must be brought into line with the new body:
    // compression 2 for RLE4, the image size at 34 and the file size at 2. The last needs the
    // finished length.
    std::string out = file4.substr(0, p.offset) + body;
    PutU32(out, 30, 2);
    PutU32(out, 34, uint32_t(body.size()));
    PutU32(out, 2, uint32_t(out.size()));
    return out;
}

// ImageMagick widens c bits to round(c × 255 ÷ (2^bits − 1)), whose top bits are c again; the
// loader stores c in the top bits with zeros below. Comparing the top bits compares the values.
std::string KeepTopBits(std::string oracle, int channels, const int bits[3])
{
    for (size_t i = 0; i < oracle.size(); ++i)
    {
        // With 5 bits the mask works out as 0xf8. A channel value of 17 is widened to 140 by
        // ImageMagick; 140 & 0xf8 = 136, which is 17 × 8 as the loader makes it. A fourth channel,
        // alpha, is left as it is.
        const int c = int(i % channels);
        if (c < 3)
            oracle[i] = char((unsigned char)oracle[i] & (0xff << (8 - bits[c])));
    }
    return oracle;
}

// ---------------------------------------------------------------------------------------------

class BmpTest : public ::testing::Test
{
  protected:
    // One directory for the whole suite, so pictures made by one test can be reused by the next.
    // The name is on the heap and Path dereferences it, so it may be used only between suite setup
    // and teardown.
    static void SetUpTestSuite() { s_dir = new std::string(testenv::MakeScratchDir("bmp")); }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { REQUIRE_TOOLS("convert-im6.q16"); }
    static std::string Path(const std::string& name) { return *s_dir + name; }

    // An opaque picture with gradients, flat areas and edges; odd sizes test the row padding.
    static std::string Source(int w, int h)
    {
        // The size is part of the name, so each size is drawn once and later calls find the file.
        // EXPECT_TRUE is used because the ASSERT macros cannot return from a function that gives
        // back a value.
        const std::string path = Path("src" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        if (testenv::ReadFile(path).empty())
        {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_TRUE(Convert("-size " + size + " gradient:red-blue -fill yellow -draw 'circle " +
                                std::to_string(w / 2) + "," + std::to_string(h / 2) + " " +
                                std::to_string(w / 2) + ",1' -fill '#208040' -draw 'rectangle 1,1 " +
                                std::to_string(w / 4) + "," + std::to_string(h / 3) + "' " + Quote(path)));
        }
        return path;
    }
    // The same with alpha running from opaque at the top to fully transparent at the bottom.
    static std::string SourceWithAlpha(int w, int h)
    {
        // Built on the picture Source makes for that size. The white to black gradient is copied
        // into the opacity, so white at the top becomes alpha 255 and black at the bottom becomes
        // 0.
        const std::string path = Path("srcA" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        if (testenv::ReadFile(path).empty())
        {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_TRUE(Convert(Quote(Source(w, h)) + " '(' -size " + size +
                                " gradient:white-black ')' -alpha off -compose CopyOpacity -composite " +
                                Quote(path)));
        }
        return path;
    }

    static std::string* s_dir;
};
std::string* BmpTest::s_dir = nullptr;

// Both options are set on each call, so nothing remains from an earlier one. They stay with the
// pool and apply to later decodes through it; returning the pool lets a caller pass its address in
// the same expression.
GImageLoaderPool& PoolWithOptions(GImageLoaderPool& pool, bool decodeAlpha, bool inverseAlpha)
{
    GParamSet* options = pool.GetDecodeOptions(ImageFormatBMP);
    options->SetBool("DecodeAlpha", decodeAlpha);
    options->SetBool("InverseAlpha", inverseAlpha);
    return pool;
}

// ---------------------------------------------------------------------------------------------
// Files ImageMagick writes, decoded and compared with ImageMagick's reading of the same file.

struct CorpusCase
{
    const char* name;
    int width, height;
    // Ends in the format prefix, such as "BMP3:", and the quoted path is joined to it without a
    // space.
    const char* args; // between the source and the output file name
    uint32_t headerSize;
    uint16_t bits;
    uint32_t compression;
    // For palette files the table expects 100 plus the bits per pixel, such as 104 for 4 bits;
    // 24-bit files give plain 24.
    int16_t pixelFormat;
};

// The odd widths force padding: at 4 bits, 37 pixels need 19 bytes and 33 need 17, both stored in
// 20; at 1 bit, 33 pixels need 5 bytes, stored in 8. BMP3 writes the 40-byte header and BMP2 the
// 12-byte one, which also has 3-byte palette entries.
const CorpusCase kCorpus[] = {
    {"rgb24", 37, 23, "-type truecolor BMP3:", 40, 24, 0, 24},
    {"rgb24_1x1", 1, 1, "-type truecolor BMP3:", 40, 24, 0, 24},
    {"pal8", 37, 23, "+dither -colors 200 -type palette -compress none BMP3:", 40, 8, 0, 108},
    {"pal4", 37, 23, "+dither -colors 16 -type palette -compress none BMP3:", 40, 4, 0, 104},
    {"pal4_33", 33, 5, "+dither -colors 16 -type palette -compress none BMP3:", 40, 4, 0, 104},
    {"mono1", 37, 23, "+dither -colors 2 -type palette -compress none BMP3:", 40, 1, 0, 101},
    {"mono1_33", 33, 5, "+dither -colors 2 -type palette -compress none BMP3:", 40, 1, 0, 101},
    {"rle8", 37, 23, "+dither -colors 200 -type palette -compress RLE BMP3:", 40, 8, 1, 108},
    {"rle8_few", 61, 17, "+dither -colors 5 -type palette -compress RLE BMP3:", 40, 8, 1, 108},
    {"os2_24", 37, 23, "-type truecolor BMP2:", 12, 24, 0, 24},
    {"os2_8", 37, 23, "+dither -colors 200 -type palette BMP2:", 12, 8, 0, 108},
    {"os2_4", 37, 23, "+dither -colors 16 -type palette BMP2:", 12, 4, 0, 104},
    {"os2_1", 37, 23, "+dither -colors 2 -type palette BMP2:", 12, 1, 0, 101},
};

TEST_F(BmpTest, DecodesImageMagickFilesExactly)
{
    for (const CorpusCase& c : kCorpus)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".bmp");
        ASSERT_TRUE(Convert(Quote(Source(c.width, c.height)) + " " + c.args + Quote(path)));
        const std::string file = testenv::ReadFile(path);
        // The file is the variant the case is about.
        ASSERT_EQ(GetU32(file, 14), c.headerSize);
        // The bit count lies at 14 + 4 + 2 + 2 + 2 = 24 in the short header, whose width and
        // height have two bytes each, and at 28 in the long one.
        ASSERT_EQ(c.headerSize == 12 ? GetU16(file, 24) : GetU16(file, 28), c.bits);
        if (c.headerSize == 40)
        {
            ASSERT_EQ(GetU32(file, 30), c.compression);
        }

        Decoded d = DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.format, ImageFormatBMP);
        EXPECT_EQ(d.pixelFormat, c.pixelFormat);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].desc.width, uint32_t(c.width));
        EXPECT_EQ(d.layers[0].desc.height, uint32_t(c.height));
        // Opaque files: ImageMagick's alpha is 255 everywhere, and so must ours be.
        EXPECT_TRUE(PixelsMatch(d.layers[0], Oracle(path, 4), 4));

        // Stored top row first, the same picture comes out.
        if (c.compression == 0 && c.headerSize == 40)
        {
            // Limited to uncompressed files with the long header because MakeTopDown needs rows of
            // equal length and a 32-bit height to negate.
            const std::string topDownPath = Path(std::string(c.name) + "_topdown.bmp");
            ASSERT_TRUE(testenv::WriteFile(topDownPath, MakeTopDown(file)));
            Decoded t = DecodeFile(topDownPath);
            ASSERT_TRUE(t.Ok());
            EXPECT_EQ(t.layers[0].pixels, d.layers[0].pixels);
            EXPECT_TRUE(PixelsMatch(t.layers[0], Oracle(topDownPath, 4), 4));
        }
    }
}

TEST_F(BmpTest, DecodesRunLength4BitFiles)
{
    // The width of 1 makes each row a tail of a single pixel, while the 50-pixel picture with
    // three colours gives long runs. The widths differ because they name the files.
    for (auto [w, h, colors] : {std::tuple{37, 23, 16}, {50, 9, 3}, {1, 5, 4}})
    {
        SCOPED_TRACE(w);
        const std::string flat = Path("flat4_" + std::to_string(w) + ".bmp");
        ASSERT_TRUE(Convert(Quote(Source(w, h)) + " +dither -colors " + std::to_string(colors) +
                            " -type palette -compress none BMP3:" + Quote(flat)));
        const std::string file = testenv::ReadFile(flat);
        ASSERT_EQ(GetU16(file, 28), 4);
        const std::string path = Path("rle4_" + std::to_string(w) + ".bmp");
        ASSERT_TRUE(testenv::WriteFile(path, MakeRle4(file)));

        Decoded d = DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.pixelFormat, 104);
        EXPECT_TRUE(PixelsMatch(d.layers[0], Oracle(path, 4), 4));
        // The flat file has the same pixels without compression, so a fault shared by the RLE
        // encoder here and ImageMagick's reader would still show.
        Decoded flatDecoded = DecodeFile(flat);
        EXPECT_EQ(d.layers[0].pixels, flatDecoded.layers[0].pixels);
    }
}

// 16-bit pixels: a plain file is 5-5-5 and each channel c becomes c × 8; a bit-field file with
// 5-6-5 masks is read through its masks (the green channel c becomes c × 4).
TEST_F(BmpTest, Decodes16BitFilesAtTheirChannelPrecision)
{
    const std::string path24 = Path("for16.bmp");
    ASSERT_TRUE(Convert(Quote(Source(37, 23)) + " -type truecolor BMP3:" + Quote(path24)));
    const std::string file24 = testenv::ReadFile(path24);
    struct
    {
        const char* name;
        bool rgb565;
        // In the oracle's order of red, green, blue. Green keeps six bits in 5-6-5, so its bytes
        // may have the bit of value 4 set; the last loop of the test therefore steps by four and
        // looks at blue bytes, which have five bits in both layouts.
        int bits[3];
    } cases[] = {{"rgb555.bmp", false, {5, 5, 5}}, {"rgb565.bmp", true, {5, 6, 5}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        ASSERT_TRUE(testenv::WriteFile(path, Make16(file24, c.rgb565)));
        Decoded d = DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 16);
        EXPECT_TRUE(PixelsMatch(d.layers[0], KeepTopBits(Oracle(path, 4), 4, c.bits), 4));
        // c × 8 rather than a full-scale widening: no channel byte has its low bits set.
        for (size_t i = 0; i < d.layers[0].pixels.size(); i += 4)
            ASSERT_EQ(d.layers[0].pixels[i] & 7, 0);
    }
}

// 32-bit pixels: the fourth byte is alpha only when "DecodeAlpha" asks for it; "InverseAlpha"
// then inverts it, and alone makes every pixel transparent.
TEST_F(BmpTest, DecodeAlphaOptionsSteer32BitPixels)
{
    const std::string path = Path("alpha32.bmp");
    ASSERT_TRUE(Convert(Quote(SourceWithAlpha(37, 23)) + " -define bmp3:alpha=true BMP3:" + Quote(path)));
    ASSERT_EQ(GetU16(testenv::ReadFile(path), 28), 32);
    const std::string rgba = Oracle(path, 4);
    ASSERT_FALSE(rgba.empty());
    // The expected alpha for each pair of options. A stored alpha of 200 becomes 255 in opaque,
    // stays 200 in rgba and becomes 55 in inverted. In clear it is 0, since the inversion then
    // works on the assumed 255.
    std::string opaque = rgba, inverted = rgba, clear = rgba;
    bool someTransparent = false;
    for (size_t i = 3; i < rgba.size(); i += 4)
    {
        someTransparent |= rgba[i] != char(255);
        opaque[i] = char(255);
        inverted[i] = char(255 - (unsigned char)rgba[i]);
        clear[i] = 0;
    }
    // If each pixel were opaque, ignoring DecodeAlpha would give the right answer too, and the
    // first two cases would prove nothing.
    ASSERT_TRUE(someTransparent);
    struct
    {
        bool decodeAlpha, inverseAlpha;
        const std::string& expected;
    } cases[] = {{false, false, opaque}, {true, false, rgba}, {true, true, inverted}, {false, true, clear}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.decodeAlpha << c.inverseAlpha);
        // A new pool for each case, so options set for one cannot reach the next.
        GImageLoaderPool pool;
        Decoded d = DecodeFile(path, &PoolWithOptions(pool, c.decodeAlpha, c.inverseAlpha));
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 32);
        EXPECT_TRUE(PixelsMatch(d.layers[0], c.expected, 4));
    }
}

// Bit-field masks in another order than the plain one, behind a 40-byte header and inside a
// 56-byte header (which also carries an alpha mask).
TEST_F(BmpTest, Decodes32BitBitFields)
{
    const std::string srcPath = Path("fields_src.bmp");
    ASSERT_TRUE(Convert(Quote(SourceWithAlpha(21, 11)) + " -define bmp3:alpha=true BMP3:" + Quote(srcPath)));
    const std::string src = testenv::ReadFile(srcPath);
    BmpParts p = Parse(src);
    ASSERT_EQ(p.bits, 32);
    for (uint32_t headerSize : {40u, 56u})
    {
        SCOPED_TRACE(headerSize);
        BmpSpec spec;
        spec.width = p.width;
        spec.height = p.height;
        spec.bits = 32;
        spec.compression = 3;
        spec.headerSize = headerSize;
        // Bytes red, green, blue, alpha in memory order.
        for (int i = 0; i < p.height; ++i)
        {
            std::string row = p.Row(src, i);
            // The source has blue first; exchanging bytes 0 and 2 puts red first, and green and
            // alpha stay. Rows of 32-bit pixels are already multiples of four bytes, so there is
            // no padding to skip.
            for (int x = 0; x < p.width; ++x)
                std::swap(row[4 * x], row[4 * x + 2]);
            spec.body += row;
        }
        std::string file;
        if (headerSize == 40)
        {
            // Red is now the first byte in memory, which is the lowest byte of the little-endian
            // pixel, hence the mask 0x000000ff.
            AppendU32(spec.extra, 0x000000ff);
            AppendU32(spec.extra, 0x0000ff00);
            AppendU32(spec.extra, 0x00ff0000);
            file = BuildBmp(spec);
        }
        else
        {
            file = BuildBmp(spec);
            // Here the masks belong to the header itself, in its bytes 40 to 55, which BuildBmp
            // left zero. They are patched in afterwards and the pixel offset does not move.
            PutU32(file, 14 + 40, 0x000000ff);
            PutU32(file, 14 + 44, 0x0000ff00);
            PutU32(file, 14 + 48, 0x00ff0000);
            PutU32(file, 14 + 52, 0xff000000);
        }
        const std::string path = Path("fields" + std::to_string(headerSize) + ".bmp");
        ASSERT_TRUE(testenv::WriteFile(path, file));
        GImageLoaderPool pool;
        Decoded d = DecodeFile(path, &PoolWithOptions(pool, true, false));
        ASSERT_TRUE(d.Ok());
        // ImageMagick keeps alpha only where the header has an alpha mask; the colours always.
        if (headerSize == 56)
            EXPECT_TRUE(PixelsMatch(d.layers[0], Oracle(path, 4), 4));
        else
            EXPECT_TRUE(PixelsMatch(d.layers[0], Oracle(path, 3), 3));
        // The same pool still has DecodeAlpha on. Equal pixels therefore include alpha for the
        // 40-byte header as well: the loader takes the fourth byte as alpha even though no mask
        // names it.
        Decoded plain = DecodeFile(srcPath, &pool);
        EXPECT_EQ(d.layers[0].pixels, plain.layers[0].pixels);
    }
}

// ---------------------------------------------------------------------------------------------
// Resolution.

TEST(BmpResolution, PixelsPerMetreBecomeDotsPerInch)
{
    // Dots per inch are pixels per metre × 0.0254, rounded: 600 gives 15.24 and so 15, 100 gives
    // 2.54 and so 3, 2854 gives 72.49 and so 72. A vertical value of 0 takes over the horizontal
    // one, as in 3780, 0, but a horizontal 0 stays unknown. A negative value counts as unknown, 0.
    struct
    {
        int32_t x, y;
        uint32_t dpiX, dpiY;
    } cases[] = {{600, 600, 15, 15}, {2835, 2835, 72, 72}, {3780, 0, 96, 96}, {0, 0, 0, 0},
                 {0, 2835, 0, 72},   {2854, 2853, 72, 72}, {-5, 100, 0, 3}};
    for (const auto& c : cases)
    {
        BmpSpec spec;
        // One 24-bit pixel and its padding byte, the smallest body the default BmpSpec needs.
        spec.body = std::string(4, '\x10');
        spec.xPpm = c.x;
        spec.yPpm = c.y;
        Decoded d = DecodeBytes(BuildBmp(spec), ImageFormatBMP);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.hResolution, c.dpiX) << c.x;
        EXPECT_EQ(d.vResolution, c.dpiY) << c.y;
    }
}

// ---------------------------------------------------------------------------------------------
// Header errors.

struct ErrorCase
{
    const char* name;
    std::string bytes;
    unsigned char expected;
};

// A 74-byte file the error cases damage at known places: 54 bytes of headers, 12 of palette, then
// two rows of three indices and a padding byte each. The bottom row is stored first.
std::string ValidSmall()
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bits = 8;
    spec.palette = {0x000000, 0xffffff, 0x123456};
    spec.body = std::string("\0\1\2\0\2\1\0\0", 8);
    return BuildBmp(spec);
}

// The text is taken by value, so the caller's copy stays sound and calls can be nested to change
// two fields.
std::string WithU32(std::string s, size_t at, uint32_t v)
{
    PutU32(s, at, v);
    return s;
}
std::string WithU16(std::string s, size_t at, uint32_t v)
{
    PutU16(s, at, v);
    return s;
}

TEST(BmpErrors, BadHeadersGiveTheirCodes)
{
    const std::string ok = ValidSmall();
    BmpSpec big;
    big.headerSize = 108;
    big.body = std::string(4, 0);
    BmpSpec tooManyEntries;
    // One more than 256. The colours used field stays 0, so the count shows just in the pixel
    // offset, which the entries push back by 257 × 4 = 1028 bytes.
    tooManyEntries.palette.assign(257, 0);
    tooManyEntries.body = std::string(4, 0);
    BmpSpec depth2;
    depth2.bits = 2;
    depth2.body = std::string(4, 0);
    // The cuts each hit another stage of reading: 10 bytes end in the file header, 16 within the
    // header size field, 40 in the middle of the info header, and 60 leave 6 of the 12 palette
    // bytes. Taking 5 bytes off the end leaves 3 of the 8 body bytes, which is less than two rows.
    const ErrorCase cases[] = {
        {"empty", "", LoaderStreamError},
        {"ten bytes", ok.substr(0, 10), LoaderStreamError},
        {"no header size", ok.substr(0, 16), LoaderStreamError},
        {"short header", ok.substr(0, 40), LoaderStreamError},
        {"short palette", ok.substr(0, 54 + 6), LoaderStreamError},
        {"not BM", "BX" + ok.substr(2), LoaderWrongFormat},
        {"PNG", "\x89PNG\r\n\x1a\n" + std::string(40, 0), LoaderWrongFormat},
        {"header 108", BuildBmp(big), LoaderUnsupported},
        {"header 124", WithU32(BuildBmp(big), 14, 124), LoaderUnsupported},
        {"header 65", WithU32(ok, 14, 65), LoaderUnsupported},
        {"header 8", WithU32(ok, 14, 8), LoaderUnsupported},
        {"width 0", WithU32(ok, 18, 0), LoaderBadHeader},
        {"height 0", WithU32(ok, 22, 0), LoaderBadHeader},
        {"planes 2", WithU16(ok, 26, 2), LoaderBadHeader},
        {"257 palette entries", BuildBmp(tooManyEntries), LoaderBadHeader},
        {"colours used 300", WithU32(ok, 46, 300), LoaderBadHeader},
        // Sound forms: values the format cannot mean.
        {"negative width", WithU32(ok, 18, uint32_t(-3)), LoaderBadHeader},
        {"height -2^31", WithU32(ok, 22, 0x80000000u), LoaderBadHeader},
        {"beyond the size limit", WithU32(WithU32(ok, 18, 60000), 22, 60000), LoaderBadHeader},
        {"2 bits per pixel", BuildBmp(depth2), LoaderUnsupported},
        {"0 bits per pixel", WithU16(ok, 28, 0), LoaderUnsupported},
        // The body cannot hold the rows: found before the picture is allocated.
        {"body cut", ok.substr(0, ok.size() - 5), LoaderStreamError},
        {"rows promised", WithU32(ok, 22, 5000), LoaderStreamError},
    };
    for (const ErrorCase& c : cases)
    {
        Decoded d = DecodeBytes(c.bytes, ImageFormatBMP);
        // Converted to int so that a failure prints numbers; gtest would show an unsigned char as
        // a character.
        EXPECT_EQ(int(d.headerResult), int(c.expected)) << c.name;
        EXPECT_FALSE(d.insaneSize) << c.name;
    }
    EXPECT_TRUE(DecodeBytes(ok, ImageFormatBMP).Ok());
    // The last row may lack its padding.
    EXPECT_TRUE(DecodeBytes(ok.substr(0, ok.size() - 1), ImageFormatBMP).Ok());
}

TEST_F(BmpTest, RefusesImageMagicksVersion5Header)
{
    const std::string path = Path("v5.bmp");
    ASSERT_TRUE(Convert(Quote(Source(37, 23)) + " BMP:" + Quote(path)));
    // Makes sure ImageMagick really wrote a header above the 64 bytes the loader accepts, as plain
    // "BMP:" leaves the version to it.
    ASSERT_GT(GetU32(testenv::ReadFile(path), 14), 64u);
    EXPECT_EQ(DecodeFile(path).headerResult, LoaderUnsupported);
}

// Headers between 16 and 64 bytes: the fields come from the first bytes, missing ones are 0.
TEST(BmpHeaders, OtherSizesUpTo64Load)
{
    const std::string ok = ValidSmall();
    const Decoded reference = DecodeBytes(ok, ImageFormatBMP);
    ASSERT_TRUE(reference.Ok());
    // At 16 bytes the header ends right after the bit count, so compression and colours used have
    // to be taken as 0. At 52 and 64 it is filled up with zeros. The pixels must equal those of
    // the 40-byte file in each case.
    for (uint32_t size : {16u, 20u, 36u, 52u, 64u})
    {
        BmpSpec spec;
        spec.width = 3;
        spec.height = 2;
        spec.bits = 8;
        spec.headerSize = size;
        spec.palette = {0x000000, 0xffffff, 0x123456};
        spec.body = std::string("\0\1\2\0\2\1\0\0", 8);
        std::string file = BuildBmp(spec);
        Decoded d = DecodeBytes(file, ImageFormatBMP);
        ASSERT_TRUE(d.Ok()) << size;
        EXPECT_EQ(d.layers[0].pixels, reference.layers[0].pixels) << size;
    }
}

// ---------------------------------------------------------------------------------------------
// Run-length data, hand-made: the escapes, padding, and damage.

const uint32_t kPalette4[] = {0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

// Pixel x, y (top row 0) of a decoded layer as 0x00RRGGBB, or with alpha in the top byte.
uint32_t PixelAt(const Layer& layer, uint32_t x, uint32_t y, bool withAlpha = false)
{
    // Decoded pixels are stored blue, green, red, alpha, with rows packed at the full width and
    // the top row first.
    const unsigned char* p = &layer.pixels[(size_t(y) * layer.desc.width + x) * 4];
    return (withAlpha ? uint32_t(p[3]) << 24 : 0) | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct RleCase
{
    const char* name;
    int width, height;
    uint16_t bits;
    // Filled from literals with the s suffix, which keep their zero bytes; a plain literal would
    // end at the first escape.
    std::string body;
    // Expected rows from the top, palette indices; '.' is a pixel no run reached (left empty).
    std::vector<std::string> rows;
};

TEST(BmpRunLength, EscapesAndRunsFollowTheFormat)
{
    using namespace std::string_literals;
    // The delta case, traced from the bottom row: one pixel of 1 moves x to 1, the delta of 2 and
    // 1 leads to x = 3 in the middle row, and a 2 is drawn there. The end of line goes to x = 0 of
    // the top row, where four 3s follow. In the 1-bit run the byte 0xb0 is the pattern 10110000,
    // which starts again after eight pixels, so ten pixels read 1011000010.
    const RleCase cases[] = {
        {"8-bit runs and literals", 5, 2, 8, "\2\1\0\3\2\3\4\0\0\0\5\4\0\1"s, {"44444", "11234"}},
        // An absolute run of 5 pixels takes 3 bytes and a padding byte; one of 4 takes 2 and none.
        {"4-bit literal padding", 9, 1, 4, "\0\5\x12\x34\x10\0\0\4\x43\x21\0\1"s, {"123414321"}},
        {"4-bit runs alternate", 5, 1, 4, "\5\x13\0\1"s, {"13131"}},
        {"1-bit runs repeat the bits", 10, 1, 1, "\x0a\xb0\0\1"s, {"1011000010"}},
        {"1-bit literal", 10, 1, 1, "\0\x0a\xa5\x40\0\1"s, {"1010010101"}},
        // Delta: two right, one up; the following rows continue from there.
        {"delta", 4, 3, 8, "\1\1\0\2\2\1\1\2\0\0\4\3\0\1"s, {"3333", "...2", "1..."}},
        {"delta on the same row", 4, 1, 8, "\1\1\0\2\2\0\1\2\0\1"s, {"1..2"}},
        {"end of bitmap leaves the rest", 3, 3, 8, "\3\1\0\0\0\1"s, {"...", "...", "111"}},
        {"empty line", 2, 2, 8, "\0\0\2\2\0\1"s, {"22", ".."}},
        // Damage handled safely: runs and deltas past the row or picture only drop pixels.
        {"run past the row", 3, 2, 8, "\x0a\1\0\0\2\2\0\1"s, {"22.", "111"}},
        {"literal past the row", 2, 1, 8, "\0\4\1\2\3\4\0\1"s, {"12"}},
        {"delta past the row", 3, 2, 8, "\0\2\xff\0\2\1\0\0\1\3\0\1"s, {"3..", "..."}},
        {"delta past the picture", 2, 2, 8, "\1\1\0\2\0\xff\2\2\0\1"s, {"..", "1."}},
        {"no line end before the next row", 2, 2, 8, "\2\1\2\2\0\1"s, {"..", "11"}},
        {"index beyond the palette is black", 2, 1, 8, "\1\1\1\xc8\0\1"s, {"10"}},
    };
    for (const RleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BmpSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.bits = c.bits;
        // The 1-bit cases share code 1 with the 8-bit ones; just 4-bit data has a code of its own.
        spec.compression = c.bits == 4 ? 2 : 1;
        spec.palette.assign(std::begin(kPalette4), std::end(kPalette4));
        spec.body = c.body;
        Decoded d = DecodeBytes(BuildBmp(spec), ImageFormatBMP);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const char e = c.rows[y][x];
                // A pixel no run reached must be 0 including its alpha, thus transparent, while a
                // drawn black one has alpha 255. This is why alpha is compared too, and why index
                // 200 beyond the palette is expected as opaque black.
                const uint32_t expected = e == '.' ? 0 : 0xff000000u | kPalette4[e - '0'];
                EXPECT_EQ(PixelAt(d.layers[0], x, y, true), expected) << x << "," << y;
            }
    }
}

TEST(BmpRunLength, DataEndingEarlyIsAReadError)
{
    using namespace std::string_literals;
    // The four bodies stop at different points: after a line end with no end of bitmap, between a
    // zero and its escape code, two bytes into a literal of five, and between the two offsets of a
    // delta.
    for (const std::string& body : {"\2\1\0\0"s, "\2\1\0"s, "\2\1\0\5\1\2"s, "\2\1\0\2\1"s})
    {
        BmpSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.bits = 8;
        spec.compression = 1;
        spec.palette.assign(std::begin(kPalette4), std::end(kPalette4));
        spec.body = body;
        Decoded d = DecodeBytes(BuildBmp(spec), ImageFormatBMP);
        // The length of run-length data does not follow from the size of the picture, so the
        // header passes and the damage shows only while decoding. A short uncompressed body is
        // already refused with the header.
        EXPECT_EQ(d.headerResult, LoaderOk);
        EXPECT_EQ(d.decodeResult, LoaderStreamError) << body.size();
    }
}

// ---------------------------------------------------------------------------------------------
// Previews.

struct PreviewResult
{
    unsigned char result;
    GPreviewRequest request;
    // The request points into this buffer, so it must not be resized after the preview is drawn.
    std::vector<unsigned char> buffer;
};

PreviewResult RenderPreview(const std::string& bytes, uint32_t maxWidth, uint32_t maxHeight)
{
    PreviewResult out;
    // Filled with 0xee so that the caller can tell untouched bytes from drawn ones. The preview's
    // rows are maxWidth pixels apart, even if the fitted picture is narrower.
    out.buffer.assign(size_t(maxWidth) * maxHeight * 4, 0xee);
    out.request.maxWidth = maxWidth;
    out.request.maxHeight = maxHeight;
    out.request.pixels = out.buffer.data();
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // The stream is given a writable pointer, so it gets a copy that lives until the header has
    // been read.
    std::string copy = bytes;
    GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
    out.result = image->ReadHeaderFromStream(stream, ImageFormatBMP, &out.request);
    return out;
}

TEST_F(BmpTest, PreviewsSampleTheNearestPixels)
{
    const std::string src = Path("preview_src.png");
    // The fixed seed makes the same plasma on each run. Its fine detail makes a sample taken one
    // pixel off likely to show.
    ASSERT_TRUE(Convert("-size 301x203 -seed 7 plasma: " + Quote(src)));
    struct
    {
        const char* name;
        const char* args;
        bool topDown;
        uint32_t mw, mh;
    } cases[] = {
        {"p24", "BMP3:", false, 64, 64},
        {"p24td", "BMP3:", true, 64, 64},
        {"p8", "+dither -colors 200 -type palette -compress none BMP3:", false, 50, 80},
        {"prle8", "+dither -colors 60 -type palette -compress RLE BMP3:", false, 64, 64},
        {"pbig", "BMP3:", false, 400, 400},
        {"pnarrow", "BMP3:", false, 1, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".bmp");
        ASSERT_TRUE(Convert(Quote(src) + " " + c.args + Quote(path)));
        std::string file = testenv::ReadFile(path);
        if (c.topDown)
            file = MakeTopDown(file);
        // The full decode is the reference, so this test checks which pixels the preview picks,
        // not whether their colours are right.
        Decoded full = DecodeBytes(file, ImageFormatBMP);
        ASSERT_TRUE(full.Ok());
        const uint32_t w = full.layers[0].desc.width, h = full.layers[0].desc.height;

        PreviewResult p = RenderPreview(file, c.mw, c.mh);
        ASSERT_EQ(p.result, LoaderOk);
        GPreviewRequest fitted;
        fitted.maxWidth = c.mw;
        fitted.maxHeight = c.mh;
        FitPreviewBox(w, h, fitted);
        ASSERT_EQ(p.request.width, fitted.width);
        ASSERT_EQ(p.request.height, fitted.height);
        // Steps in 16.16 fixed point. With 301 pixels fitted to 64, xstep is 308224, about 4.70,
        // and column 10 samples pixel 3082240 >> 16 = 47. As the step is rounded down, the last
        // column still falls inside the picture.
        const uint64_t xstep = (uint64_t(w) << 16) / fitted.width,
                       ystep = (uint64_t(h) << 16) / fitted.height;
        for (uint32_t ty = 0; ty < c.mh; ++ty)
            for (uint32_t tx = 0; tx < c.mw; ++tx)
            {
                const unsigned char* got = &p.buffer[(size_t(ty) * c.mw + tx) * 4];
                if (tx >= fitted.width || ty >= fitted.height)
                {
                    // Outside the preview the buffer is not touched.
                    ASSERT_EQ(got[0], 0xee);
                    continue;
                }
                const uint32_t sx = uint32_t((tx * xstep) >> 16), sy = uint32_t((ty * ystep) >> 16);
                const unsigned char* want = &full.layers[0].pixels[(size_t(sy) * w + sx) * 4];
                ASSERT_EQ(memcmp(got, want, 4), 0) << tx << "," << ty;
            }
    }
}

TEST(BmpPreview, DamagedBodyEndsThePreviewWithAReadError)
{
    using namespace std::string_literals;
    BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bits = 8;
    spec.compression = 1;
    spec.palette.assign(std::begin(kPalette4), std::end(kPalette4));
    // The second run has its count but not its value. The whole picture would fit in the box, so
    // the preview has to read that row and cannot stop before the damage.
    spec.body = "\2\1\0\0\2"s;
    EXPECT_EQ(RenderPreview(BuildBmp(spec), 10, 10).result, LoaderStreamError);
    spec.body = "\2\1\0\0\2\2\0\1"s;
    EXPECT_EQ(RenderPreview(BuildBmp(spec), 10, 10).result, LoaderOk);
}

// ---------------------------------------------------------------------------------------------
// Saving.

std::vector<unsigned char> RgbaToBgra(const std::string& rgba)
{
    // The oracle gives red first and layers hold blue first, so bytes 0 and 2 change places. The
    // length must be a multiple of four.
    std::vector<unsigned char> out(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        out[i] = rgba[i + 2];
        out[i + 1] = rgba[i + 1];
        out[i + 2] = rgba[i];
        out[i + 3] = rgba[i + 3];
    }
    return out;
}

TEST_F(BmpTest, SavedFilesReadBackInImageMagick)
{
    // At 24 bits these widths need different padding: 37 pixels one byte, 1 pixel one, 2 pixels
    // two, and 64 pixels none.
    for (auto [w, h] : {std::pair{37, 23}, {1, 1}, {2, 3}, {64, 5}})
    {
        const std::string rgba = Oracle(SourceWithAlpha(w, h), 4);
        ASSERT_EQ(rgba.size(), size_t(w) * h * 4);
        struct
        {
            const char* name;
            bool encodeAlpha, inverse;
            uint16_t bits;
        } cases[] = {{"rgb", false, false, 24}, {"alpha", true, false, 32}, {"inverse", true, true, 32}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << w << "x" << h);
            const std::string path = Path(std::string("saved_") + c.name + std::to_string(w) + ".bmp");
            std::vector<Layer> layers{MakeLayer(w, h, RgbaToBgra(rgba))};
            GParamSet options;
            options.SetBool("EncodeAlpha", c.encodeAlpha);
            if (c.inverse)
                options.SetBool("InverseAlpha", true);
            ASSERT_EQ(EncodeFile(path, ImageFormatBMP, layers, &options), LoaderOk);

            const std::string file = testenv::ReadFile(path);
            // The exact file size shows that there is no palette and nothing after the rows: 37 ×
            // 23 at 24 bits gives 54 + 112 × 23 = 2630 bytes.
            const size_t rowBytes = (size_t(c.bits) * w + 31) / 32 * 4;
            ASSERT_EQ(file.size(), 54 + rowBytes * h);
            EXPECT_EQ(GetU32(file, 2), file.size());
            EXPECT_EQ(GetU32(file, 10), 54u);
            EXPECT_EQ(GetU32(file, 14), 40u);
            // A positive height says that the rows are stored from the bottom up.
            EXPECT_EQ(int32_t(GetU32(file, 22)), h);
            EXPECT_EQ(GetU16(file, 28), c.bits);
            EXPECT_EQ(GetU32(file, 30), 0u);

            if (!c.encodeAlpha)
                EXPECT_TRUE(PixelsMatch(layers[0], Oracle(path, 3), 3));
            else
            {
                // What the file should hold. With InverseAlpha an alpha of 200 is stored as 55,
                // and the file is read back without inverting, so that the stored byte is what
                // gets compared.
                std::string expected = rgba;
                if (c.inverse)
                    for (size_t i = 3; i < expected.size(); i += 4)
                        expected[i] = char(255 - (unsigned char)expected[i]);
                // Pixels are stored as they are, colour and alpha apart (no premultiplying).
                Layer want = MakeLayer(w, h, RgbaToBgra(expected));
                GImageLoaderPool pool;
                Decoded back = DecodeFile(path, &PoolWithOptions(pool, true, false));
                ASSERT_TRUE(back.Ok());
                EXPECT_EQ(back.layers[0].pixels, want.pixels);
                // ImageMagick takes an alpha byte that is 0 everywhere for an opaque picture.
                if (w * h > 1)
                {
                    EXPECT_TRUE(PixelsMatch(want, Oracle(path, 4), 4));
                }
            }
        }
    }
}

TEST(BmpSave, ResolutionIsNotStoredAndLoadsAsUnknown)
{
    const std::string dir = testenv::MakeScratchDir("bmpres");
    std::vector<Layer> layers{MakeLayer(3, 2, std::vector<unsigned char>(24, 0x40))};
    // A resolution of 300 is passed to the encoder; the zeros below show that it does not reach
    // the file.
    ASSERT_EQ(EncodeFile(dir + "r.bmp", ImageFormatBMP, layers, nullptr, 300, 300), LoaderOk);
    Decoded d = DecodeFile(dir + "r.bmp");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 0u);
    EXPECT_EQ(d.vResolution, 0u);
}

TEST(BmpSave, LayerCountDepthAndWriteFailures)
{
    const std::string dir = testenv::MakeScratchDir("bmperr");
    std::vector<Layer> none;
    EXPECT_EQ(EncodeFile(dir + "a.bmp", ImageFormatBMP, none), LoaderLayerCount);
    std::vector<Layer> two{MakeLayer(2, 2, {}), MakeLayer(2, 2, {})};
    EXPECT_EQ(EncodeFile(dir + "b.bmp", ImageFormatBMP, two), LoaderLayerCount);
    std::vector<Layer> depth{MakeLayer(2, 2, {})};
    depth[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(EncodeFile(dir + "c.bmp", ImageFormatBMP, depth), LoaderBitsPerPixel);

    // A target that takes only part of the file: the save fails with a write error.
    GImageLoaderPool pool;
    // Three pixels of 24 bits fill rows of 12 bytes, so the file takes 54 + 24 = 78. Room for 20
    // bytes ends within the headers, 60 in the first row, and 77 lacks just the last byte; 78 is
    // an exact fit and must succeed.
    for (size_t room : {size_t(20), size_t(60), size_t(54 + 12 * 2 - 1), size_t(54 + 12 * 2)})
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatBMP);
        Layer layer = MakeLayer(3, 2, std::vector<unsigned char>(24, 0x7f));
        // Set once the layer is in its final place, because the descriptor only points at the
        // pixels and the encoder reads them through it.
        layer.desc.pixels = layer.pixels.data();
        image->AddLayerDesc(layer.desc);
        std::vector<char> block(room);
        GMemStream stream(block.data(), int(room), GStream::AccessReadWrite);
        auto* loader = image->GetLoader();
        EXPECT_EQ(loader->Encode(stream, *image), room == 54 + 24 ? LoaderOk : LoaderStreamError) << room;
    }
}

// ---------------------------------------------------------------------------------------------
// Progress.

using CountingListener = fmt_test::ProgressRecorder;

TEST(BmpProgress, DecodeAndEncodeReportEveryRow)
{
    const std::string dir = testenv::MakeScratchDir("bmpprog");
    const std::string path = dir + "p.bmp";
    std::vector<Layer> layers{MakeLayer(4, 5, std::vector<unsigned char>(80, 0x33))};
    layers[0].desc.pixels = layers[0].pixels.data();
    GImageLoaderPool pool;
    {
        // Declared before the image, so it is destroyed after it and the image never holds a
        // pointer to a dead listener.
        CountingListener listener;
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatBMP);
        image->SetProgressListener(&listener);
        image->AddLayerDesc(layers[0].desc);
        ASSERT_EQ(image->Encode(path.c_str()), LoaderOk);
        EXPECT_EQ(listener.begins, std::vector<int>{5});
        // Encoding reports the number of rows finished, 1 to 5, while decoding further down
        // reports the row index, 0 to 4. Both announce a total of 5.
        EXPECT_EQ(listener.steps, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(listener.ends, 1);
    }
    CountingListener listener;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetProgressListener(&listener);
    // The header has to come first: it creates the layer descriptor, which then gets its depth and
    // buffer before Decode fills it.
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), LoaderOk);
    std::vector<unsigned char> pixels(4 * 5 * 4);
    // The file has 24 bits, but the buffer is laid out with four bytes a pixel, 4 × 5 × 4 = 80 in
    // all, so the descriptor must ask for 32.
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = pixels.data();
    ASSERT_EQ(image->Decode(path.c_str()), LoaderOk);
    EXPECT_EQ(listener.begins, std::vector<int>{5});
    EXPECT_EQ(listener.steps, (std::vector<int>{0, 1, 2, 3, 4}));
    // 24 bits are saved: the pixels come back opaque.
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], i % 4 == 3 ? 255 : 0x33) << i;

    // A file that changed between the header and the pixels is not written into the old buffer.
    std::vector<Layer> bigger{MakeLayer(6, 5, std::vector<unsigned char>(120, 0x33))};
    ASSERT_EQ(EncodeFile(path, ImageFormatBMP, bigger), LoaderOk);
    // The image still has the 4 × 5 descriptor and its 80-byte buffer, while the file now holds 6
    // × 5 pixels, which would take 120 bytes. Decode must notice the difference and refuse.
    EXPECT_EQ(image->Decode(path.c_str()), LoaderUnsupported);
}
} // namespace

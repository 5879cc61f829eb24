// Windows icons through the imaging kit: saved icons read back the same and ImageMagick reads
// them; hand-made icons of every bitmap depth with their masks; ImageMagick's icons (bitmap and
// PNG entries); the choice among several pictures; the size limit; the error codes.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderICO.h"
#include "GImageLoaderPool.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Decoded;
using fmt_test::Layer;

// Two tests compare against this tool only when it is installed and still check the kit's own
// reading without it. The test that reads ImageMagick's icons requires it, because its input files
// are made by it.
const char* const kConvert = "convert-im6.q16";

// Appends the low byte first, as icon files store numbers: 0x1234 becomes 34 12. Bits above the
// lowest 16 are dropped.
void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// The low half goes first, so the whole value is little-endian: 0x00FF8040 becomes 40 80 FF 00.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// One bitmap entry of an icon: pixels top row first as 0xRRGGBB (or palette indices for 1, 4
// and 8 bits), the mask top row first (true: transparent), alpha for 32 bits.
struct Entry
{
    int width = 0, height = 0, bits = 24;
    // May be shorter than the depth allows, since Bytes fills the rest with 0. Shown indexes it
    // directly, so every index used in pixels must lie inside it.
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<uint32_t> pixels;
    // Empty means that no pixel is masked; otherwise it needs width * height elements, like
    // pixels.
    std::vector<bool> mask;
    // Only used at 32 bits. When empty, Bytes writes 0 for every pixel's alpha, and Shown then
    // goes by the mask.
    std::vector<uint8_t> alpha;
    // False leaves the mask rows out, but the header still announces them through its doubled
    // height.
    bool withMask = true;

    // Builds the entry in the order a reader expects: a 40-byte header, the palette for up to 8
    // bits, the colour rows and then the mask rows. The directory is added by IconFile.
    std::string Bytes() const
    {
        std::string s;
        Put32(s, 40);
        Put32(s, uint32_t(width));
        // An icon's header counts the colour rows and the mask rows together, so a picture 9
        // pixels high states 18.
        Put32(s, uint32_t(height * 2));
        Put16(s, 1);
        Put16(s, uint32_t(bits));
        // Compression, image size, both resolutions and the two colour counts. Compression 0 means
        // plain rows, and a count of 0 colours used means a full palette, which is why 1 << bits
        // palette entries follow.
        for (int i = 0; i < 6; ++i)
            Put32(s, 0);
        const size_t colours = bits <= 8 ? size_t(1) << bits : 0;
        // Written little-endian, 0xRRGGBB lands as blue, green, red and a zero byte, the order of
        // a bitmap palette.
        for (size_t i = 0; i < colours; ++i)
            Put32(s, i < palette.size() ? palette[i] : 0);
        // Rows are padded to whole groups of 4 bytes. At 13 pixels, 1 bit takes 4 bytes, 4 bits
        // take 8, and 24 bits take 40 for 39 bytes of colour.
        const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
        // Bitmap rows are stored bottom first, while pixels holds the top row first.
        for (int y = height - 1; y >= 0; --y)
        {
            std::string row(stride, '\0');
            for (int x = 0; x < width; ++x)
            {
                const uint32_t v = pixels[size_t(y * width + x)];
                switch (bits)
                {
                case 1:
                    // The leftmost pixel takes the highest bit: x = 9 goes to byte 1, bit 6.
                    row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (v & 1) << (7 - x % 8));
                    break;
                case 4:
                    // The even pixel of a pair takes the high half of the byte, the odd one the
                    // low half.
                    row[size_t(x / 2)] = char(uint8_t(row[size_t(x / 2)]) | (v & 15) << ((x & 1) ? 0 : 4));
                    break;
                case 8:
                    row[size_t(x)] = char(v);
                    break;
                default:
                    row[size_t(x) * (bits / 8)] = char(v & 0xFF);
                    row[size_t(x) * (bits / 8) + 1] = char((v >> 8) & 0xFF);
                    row[size_t(x) * (bits / 8) + 2] = char((v >> 16) & 0xFF);
                    if (bits == 32)
                        row[size_t(x) * 4 + 3] = char(alpha.empty() ? 0 : alpha[size_t(y * width + x)]);
                }
            }
            s += row;
        }
        if (withMask)
        {
            // The mask has 1 bit per pixel whatever the colour depth, with its own 4-byte padding.
            // A set bit means transparent, again with the leftmost pixel in the highest bit.
            const size_t maskStride = (size_t(width) + 31) / 32 * 4;
            for (int y = height - 1; y >= 0; --y)
            {
                std::string row(maskStride, '\0');
                for (int x = 0; x < width; ++x)
                    if (!mask.empty() && mask[size_t(y * width + x)])
                        row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | 0x80 >> (x % 8));
                s += row;
            }
        }
        return s;
    }

    // The colour a pixel shows: its colour, or black where it is transparent.
    uint32_t Shown(int x, int y) const
    {
        const size_t i = size_t(y * width + x);
        uint32_t c = bits <= 8 ? palette[pixels[i]] : pixels[i];
        // Once alpha is given, it alone decides and the mask is ignored. Alpha 0 gives black, as a
        // masked pixel does.
        if (bits == 32 && !alpha.empty())
        {
            const unsigned a = alpha[i];
            // Scales one channel by alpha, rounding to the nearest value before shifting it back:
            // 200 at alpha 128 is (25600 + 127) / 255 = 100.
            auto ch = [&](int shift) { return ((c >> shift & 0xFF) * a + 127) / 255 << shift; };
            return ch(0) | ch(8) | ch(16);
        }
        return !mask.empty() && mask[i] ? 0 : c;
    }
};

// Puts the directory in front of the entries. sizes needs an element for each entry, and bits is
// written for all of them alike; a test that wants different depths patches the bytes afterwards.
std::string IconFile(const std::vector<std::string>& entries, const std::vector<std::pair<int, int>>& sizes,
                     int bits)
{
    std::string s;
    Put16(s, 0);
    Put16(s, 1);
    Put16(s, uint32_t(entries.size()));
    // Picture data starts behind the 6-byte header and one 16-byte record per entry: at 22 for one
    // entry, at 54 for three. Each record then moves the offset on by its entry's length.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Width and height have one byte each; 256 becomes 0, which the icon format reads as 256.
        s += char(sizes[i].first & 0xFF);
        s += char(sizes[i].second & 0xFF);
        s += char(0);
        s += char(0);
        Put16(s, 1);
        Put16(s, uint32_t(bits));
        Put32(s, uint32_t(entries[i].size()));
        Put32(s, offset);
        offset += uint32_t(entries[i].size());
    }
    for (const std::string& e : entries)
        s += e;
    return s;
}

// Compares a decoded layer with what Entry::Shown predicts. A failed ASSERT here leaves only this
// helper, so the calling test goes on.
void ExpectShows(const Layer& layer, const Entry& e)
{
    ASSERT_EQ(layer.desc.width, uint32_t(e.width));
    ASSERT_EQ(layer.desc.height, uint32_t(e.height));
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
        {
            const unsigned char* p = &layer.pixels[size_t(y * e.width + x) * 4];
            // The first byte in memory, blue, becomes the top byte of got, so want has red and
            // blue exchanged: a colour of 0xFF0000 is expected as 0x0000FF, from the bytes 0, 0,
            // 255.
            const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            const uint32_t c = e.Shown(x, y);
            // Entries store blue first: 0xRRGGBB in memory reads back as B=low byte.
            const uint32_t want = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            ASSERT_EQ(got, want) << "pixel " << x << "," << y;
            // Transparent pixels come back black but opaque, so alpha is 255 throughout.
            ASSERT_EQ(p[3], 255);
        }
}

// A fixed seed makes the same picture on every run. Without a hole all pixels are opaque, which
// lets a round trip be compared byte for byte.
Layer RandomLayer(uint32_t w, uint32_t h, unsigned seed, bool withHole = false)
{
    std::vector<unsigned char> px(size_t(w) * h * 4);
    std::mt19937 random(seed);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = uint8_t(random());
        px[i + 1] = uint8_t(random());
        px[i + 2] = uint8_t(random());
        px[i + 3] = 255;
    }
    // The hole keeps its random colours and only loses its alpha. For 24 x 20 it covers rows 2 to
    // 9 and columns 3 to 11.
    if (withHole)
        for (uint32_t y = 2; y < h / 2; ++y)
            for (uint32_t x = 3; x < w / 2; ++x)
                px[(size_t(y) * w + x) * 4 + 3] = 0;
    return fmt_test::MakeLayer(w, h, px);
}

class IcoFiles : public ::testing::Test
{
  protected:
    void SetUp() override { m_dir = testenv::MakeScratchDir("ico"); }
    std::string m_dir;
};

TEST_F(IcoFiles, SavedIconsReadBackTheSame)
{
    // 256 does not fit the directory's size byte and 255 is the largest that does; 1 x 1 and 7 x 5
    // are small pictures whose widths are no multiple of 8.
    for (auto [w, h] : {std::pair{32u, 32u}, {7u, 5u}, {256u, 256u}, {1u, 1u}, {255u, 3u}})
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<Layer> layers{RandomLayer(w, h, w * 31 + h)};
        const std::string path = m_dir + "round.ico";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatICO, layers), LoaderOk);
        const Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult);
        EXPECT_EQ(d.format, ImageFormatICO);
        EXPECT_EQ(d.pixelFormat, 32);
        EXPECT_EQ(d.layers[0].pixels, layers[0].pixels);
        if (testenv::HaveTool(kConvert))
        {
            EXPECT_TRUE(fmt_test::PixelsMatch(layers[0], fmt_test::Oracle(path, 4), 4));
        }
    }
}

TEST_F(IcoFiles, TransparentPixelsAreSavedAndShowBlack)
{
    std::vector<Layer> layers{RandomLayer(24, 20, 5, true)};
    const std::string path = m_dir + "hole.ico";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatICO, layers), LoaderOk);
    // The kit's reading returns alpha 255 everywhere, so the transparency in the file is checked
    // through ImageMagick's four channels.
    if (testenv::HaveTool(kConvert))
    {
        EXPECT_TRUE(fmt_test::PixelsMatch(layers[0], fmt_test::Oracle(path, 4), 4));
    }
    const Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    for (size_t i = 0; i < layers[0].pixels.size(); i += 4)
    {
        const bool clear = layers[0].pixels[i + 3] == 0;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(d.layers[0].pixels[i + size_t(c)], clear ? 0 : layers[0].pixels[i + size_t(c)])
                << i / 4;
        ASSERT_EQ(d.layers[0].pixels[i + 3], 255);
    }
}

TEST_F(IcoFiles, HandMadeIconsOfEveryDepthWithTheirMasks)
{
    std::mt19937 random(11);
    for (int bits : {1, 4, 8, 24, 32})
    {
        SCOPED_TRACE(bits);
        Entry e;
        // 13 is odd and no multiple of 8, so packed rows end in a partly used byte and need
        // padding.
        e.width = 13;
        e.height = 9;
        e.bits = bits;
        if (bits <= 8)
            for (int i = 0; i < (1 << bits); ++i)
                e.palette.push_back(uint32_t(random()) & 0xFFFFFF);
        for (int i = 0; i < e.width * e.height; ++i)
        {
            e.pixels.push_back(bits <= 8 ? uint32_t(random()) % (1u << bits) : uint32_t(random()) & 0xFFFFFF);
            e.mask.push_back(i % 5 == 0);
        }
        // Alpha is 0 at exactly the masked pixels, so both sources agree on what is clear. The
        // test for 5 comes first: pixel 15 gets 0, pixel 3 gets 128 and pixel 1 gets 255.
        if (bits == 32)
            for (int i = 0; i < e.width * e.height; ++i)
                e.alpha.push_back(i % 5 == 0 ? 0 : i % 3 == 0 ? 128 : 255);
        const std::string path = m_dir + "hand" + std::to_string(bits) + ".ico";
        ASSERT_TRUE(testenv::WriteFile(path, IconFile({e.Bytes()}, {{e.width, e.height}}, bits)));
        const Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult);
        // Palette depths have their own numbers, while 24-bit and 32-bit entries are both reported
        // as 32.
        const int16_t expected = bits == 1 ? 101 : bits == 4 ? 104 : bits == 8 ? 108 : 32;
        EXPECT_EQ(d.pixelFormat, expected);
        ExpectShows(d.layers[0], e);
    }
}

TEST_F(IcoFiles, OldThirtyTwoBitIconsUseTheirMaskAndMayLackIt)
{
    Entry e;
    e.width = 8;
    e.height = 4;
    e.bits = 32;
    for (int i = 0; i < 32; ++i)
    {
        e.pixels.push_back(0x102030u * uint32_t(i % 7 + 1));
        // Masks the first 8 pixels, which is the whole top row.
        e.mask.push_back(i < 8);
    }
    // Alpha all 0: the mask tells what is transparent.
    ASSERT_TRUE(testenv::WriteFile(m_dir + "old.ico", IconFile({e.Bytes()}, {{8, 4}}, 32)));
    Decoded d = fmt_test::DecodeFile(m_dir + "old.ico");
    ASSERT_TRUE(d.Ok());
    ExpectShows(d.layers[0], e);
    // Alpha given and no mask at all: alpha alone.
    e.alpha.assign(32, 255);
    e.withMask = false;
    e.mask.clear();
    ASSERT_TRUE(testenv::WriteFile(m_dir + "nomask.ico", IconFile({e.Bytes()}, {{8, 4}}, 32)));
    d = fmt_test::DecodeFile(m_dir + "nomask.ico");
    ASSERT_TRUE(d.Ok());
    ExpectShows(d.layers[0], e);
    // A 24-bit icon without its mask is cut short.
    e.bits = 24;
    // The alpha left in the entry is not written at 24 bits. The header announces 8 rows, but only
    // the 4 colour rows follow.
    ASSERT_TRUE(testenv::WriteFile(m_dir + "short.ico", IconFile({e.Bytes()}, {{8, 4}}, 24)));
    EXPECT_EQ(fmt_test::DecodeFile(m_dir + "short.ico").headerResult, LoaderWrongFormat);
}

TEST_F(IcoFiles, TheLargestDeepestPictureIsRead)
{
    auto entry = [](int w, int h, int bits, uint32_t colour)
    {
        Entry e;
        e.width = w;
        e.height = h;
        e.bits = bits;
        if (bits <= 8)
            e.palette = {colour, 0};
        e.pixels.assign(size_t(w * h), bits <= 8 ? 0 : colour);
        return e;
    };
    // Each picture has its own colour, so the result tells which was chosen: small loses by size,
    // and big8 only by depth.
    const Entry small = entry(16, 16, 24, 0x0000FF), big8 = entry(32, 32, 8, 0x00FF00),
                big24 = entry(32, 32, 24, 0xFF0000);
    std::string bytes =
        IconFile({small.Bytes(), big8.Bytes(), big24.Bytes()}, {{16, 16}, {32, 32}, {32, 32}}, 0);
    // The directory's bit counts tell the depth.
    bytes[6 + 16 * 1 + 6] = 8;
    // The bit count sits 6 bytes into each 16-byte record, after the 6-byte header: 6 + 32 + 6 =
    // 44 for the third entry. Setting the low byte is enough, as IconFile was given 0.
    bytes[6 + 16 * 2 + 6] = 24;
    bytes[6 + 6] = 24;
    ASSERT_TRUE(testenv::WriteFile(m_dir + "three.ico", bytes));
    const Decoded d = fmt_test::DecodeFile(m_dir + "three.ico");
    ASSERT_TRUE(d.Ok());
    ExpectShows(d.layers[0], big24);
}

TEST_F(IcoFiles, ImageMagickIconsReadAsImageMagickReadsThem)
{
    REQUIRE_TOOLS(kConvert);
    // 48 x 48 is written as a bitmap entry, 256 x 256 as a PNG entry.
    for (const char* size : {"48x48", "256x256", "20x30"})
    {
        SCOPED_TRACE(size);
        const std::string path = m_dir + "im" + size + ".ico";
        ASSERT_TRUE(
            fmt_test::Convert(std::string("-size ") + size +
                              " plasma:fractal -seed 9 -fill none -stroke black -draw 'line 0,0 9,9' " +
                              fmt_test::Quote(path)));
        const Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult);
        // ImageMagick writes the PNG entry with 16-bit samples and cuts them to 8 bits; the kit
        // rounds them (libpng's scaling): one step apart at most.
        const int tolerance = std::string(size) == "256x256" ? 1 : 0;
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 4), 4, tolerance));
    }
    // Transparency: what ImageMagick sees as clear shows black here.
    const std::string path = m_dir + "clear.ico";
    ASSERT_TRUE(fmt_test::Convert("-size 40x40 xc:none -fill '#c08040' -draw 'circle 20,20 20,5' " +
                                  fmt_test::Quote(path)));
    const Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    const std::string oracle = fmt_test::Oracle(path, 4);
    ASSERT_EQ(oracle.size(), 40u * 40 * 4);
    // ImageMagick's pixels start with red and the kit's with blue, so its byte 0 is compared with
    // the kit's byte 2. Partly transparent pixels on the circle's edge are passed over.
    for (size_t i = 0; i < 40 * 40; ++i)
    {
        const uint8_t a = uint8_t(oracle[i * 4 + 3]);
        if (a == 0)
        {
            EXPECT_EQ(d.layers[0].pixels[i * 4 + 2], 0) << i;
        }
        else if (a == 255)
        {
            EXPECT_EQ(d.layers[0].pixels[i * 4 + 2], uint8_t(oracle[i * 4])) << i;
        }
    }
}

TEST(IcoEncode, SizeLimitAndLayers)
{
    GImageLoaderPool pool;
    // Only sizes are described, without pixels: the limits are asked for before anything is
    // encoded.
    auto limitsFor = [&](uint32_t w, uint32_t h, int layers)
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatICO);
        for (int i = 0; i < layers; ++i)
        {
            GLayerDesc desc;
            desc.width = w;
            desc.height = h;
            image->AddLayerDesc(desc);
        }
        GEncodingLimits limits;
        image->GetEncodingLimits(limits);
        return limits;
    };
    // The limit is reported from 256 on either side, although 256 x 256 can still be encoded, as
    // the round-trip test shows. Only 257 makes the save itself fail below.
    GEncodingLimits l = limitsFor(256, 10, 1);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].kind, GEncodingLimit::KindMaxSize255);
    EXPECT_EQ(l[0].handled, 0);
    EXPECT_EQ(limitsFor(10, 256, 1).size(), 1u);
    EXPECT_TRUE(limitsFor(255, 255, 1).empty());
    l = limitsFor(20, 20, 2);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].kind, GEncodingLimit::KindFlatten);

    // The kit writes at most 256 pixels a side: larger pictures fail with the kit's code.
    const std::string dir = testenv::MakeScratchDir("icoenc");
    std::vector<Layer> big{RandomLayer(257, 4, 1)};
    EXPECT_EQ(fmt_test::EncodeFile(dir + "big.ico", ImageFormatICO, big), LoaderKitSaveFailed);
}

TEST(IcoDecode, DamagedFilesGiveTheKitCode)
{
    const std::string dir = testenv::MakeScratchDir("icoerr");
    Entry e;
    e.width = 4;
    e.height = 4;
    e.bits = 24;
    e.pixels.assign(16, 0x123456);
    // One 4 x 4 entry of 104 bytes behind 22 bytes of header and directory, 126 in all. The
    // damaged variants patch single bytes at positions counted from there.
    const std::string good = IconFile({e.Bytes()}, {{4, 4}}, 24);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string badType = good;
    badType[2] = 3;
    std::string pastEnd = good;
    // The last byte of the record is the highest of the little-endian offset, so 22 becomes
    // 0x7F000016.
    pastEnd[6 + 15] = char(0x7F); // entry offset far beyond the file
    std::string zeroWidth = good;
    zeroWidth[6 + 16 + 4] = 0; // biWidth 0
    std::string rle = good;
    rle[6 + 16 + 16] = 1; // BI_RLE8
    // The cuts fall in different parts: 15 bytes end inside the directory record, and taking 20
    // off the end removes the 16 mask bytes and 4 bytes of the last colour row.
    const Case cases[] = {{"empty", ""},
                          {"header only", good.substr(0, 6)},
                          {"directory cut", good.substr(0, 15)},
                          {"pixels cut", good.substr(0, good.size() - 20)},
                          {"type 3", badType},
                          {"offset past the end", pastEnd},
                          {"zero width", zeroWidth},
                          {"compressed", rle}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testenv::WriteFile(dir + "bad.ico", c.bytes));
        EXPECT_EQ(fmt_test::DecodeFile(dir + "bad.ico").headerResult, LoaderWrongFormat);
    }
}
} // namespace

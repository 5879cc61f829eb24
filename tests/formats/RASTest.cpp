/*
 * Tests the Sun raster loader from several sides: against pixels read by netpbm and ImageMagick,
 * with small files whose expected pixels are worked out by hand, and by saving and reading back.
 * In-memory files are put together from Header, which writes eight big-endian words, an optional
 * colour map and the pixel data; CodedTwin turns a raw file into its run-length coded equivalent.
 * Most checks go through the fmt_test helpers, while the tests for progress, previews and direct
 * decoding drive GImage or the loader themselves. Decoded pixels are four bytes each, in the order
 * blue, green, red, alpha.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderRAS.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "RASTestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t Magic = 0x59A66A95;

const auto& U32 = fmt_test::BigEndian32;
using fmt_test::RandomBytes;
using ras_test::SunRle;

// Reads four bytes at the offset without a bounds check, so callers make sure that the string is
// long enough. Going through unsigned char keeps bytes of 0x80 and above from being sign-extended.
uint32_t BE32(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The words lie at offsets 0 magic, 4 width, 8 height, 12 depth, 16 length, 20 type, 24 map type
// and 28 map length. Nothing is checked or computed here, so a test can write a length or a type
// that does not fit its data.
std::string Header(uint32_t width, uint32_t height, uint32_t depth, uint32_t length, uint32_t type,
                   uint32_t mapType = 0, uint32_t mapLength = 0, uint32_t magic = Magic)
{
    return U32(magic) + U32(width) + U32(height) + U32(depth) + U32(length) + U32(type) + U32(mapType) +
           U32(mapLength);
}

// The same file with its pixel data run-length coded.
std::string CodedTwin(const std::string& raw)
{
    // The word at 28 is the map length, so the pixel data starts after the header and the whole
    // map; the map itself stays uncoded.
    const size_t dataStart = 32 + BE32(raw, 28);
    const std::string coded = SunRle(raw.substr(dataStart));
    // Only the words at 16 and 20 change, to the coded size and type 2. The copy from 24 to
    // dataStart carries over map type, map length and map.
    return raw.substr(0, 16) + U32(uint32_t(coded.size())) + U32(2) + raw.substr(24, dataStart - 24) + coded;
}

// A picture of random pixels; with colours > 0 they are drawn from that many random colours.
std::string RandomPpm(uint32_t width, uint32_t height, unsigned seed, int colours = 0)
{
    std::mt19937 random(seed);
    // The palette has its own seed, so its bytes do not repeat the sequence that picks the
    // colours. At least one triple is made even when colours is 0 and the palette goes unused.
    std::string palette = RandomBytes(size_t(std::max(colours, 1)) * 3, seed + 1000);
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t i = 0; i < width * height; ++i)
    {
        // The remainder is taken before the multiplication, so the offset is always the start of a
        // whole triple.
        if (colours > 0)
            out += palette.substr(random() % colours * 3, 3);
        else
            out += {char(random()), char(random()), char(random())};
    }
    return out;
}

// Rows are padded to whole bytes, so width 17 takes 3 bytes a row. The unused bits are random too.
std::string RandomPbm(uint32_t width, uint32_t height, unsigned seed)
{
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
           RandomBytes(size_t((width + 7) / 8) * height, seed);
}

// A failing command is recorded as a test failure but does not stop the test; the output is
// returned either way.
std::string Shell(const std::string& command)
{
    int status = 0;
    std::string out = testenv::RunCommand(command + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::string Q(const std::string& path)
{
    return fmt_test::Quote(path);
}

// Converts to a .pnm file next to the original and reads that with three channels, so the raster
// file itself is interpreted by netpbm alone.
std::string NetpbmOracle(const std::string& path)
{
    Shell("rasttopnm " + Q(path) + " > " + Q(path + ".pnm"));
    return fmt_test::Oracle(path + ".pnm", 3);
}

// Names the format explicitly, unlike the tests that use DecodeFile, which gets just a path.
fmt_test::Decoded DecodeRaw(const std::string& bytes)
{
    return fmt_test::DecodeBytes(bytes, ImageFormatRAS);
}

// Takes a pixel index, y * width + x, not a byte offset. Unequal components are reported as a
// failure, and the first one is still returned.
int Grey(const fmt_test::Layer& layer, size_t pixel)
{
    const unsigned char* p = &layer.pixels[pixel * 4];
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << pixel << " is not grey";
    return p[0];
}

struct OracleCase
{
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    // Makes the file from the sources src.ppm (many colours), pal.ppm (40 colours) and bits.pbm.
    std::string command;
    bool coded;     // re-code the pixel data of the file made by the command
    // Compared with the header that the tool wrote, so that a tool choosing another depth or
    // encoding fails the case instead of silently testing something else.
    uint32_t depth; // expected header
    uint32_t type;
    int16_t pixelFormat;
    // How far ImageMagick 6 serves as a second oracle: it misreads run-length files (their
    // blue-first order, 1-bit ones at all) and loses the last pixels of red-first files whose
    // rows carry a pad byte. netpbm reads them all.
    enum
    {
        ImAgrees,
        // ImageMagick is consulted only when the bytes used by a row are even in number.
        ImAgreesUnpadded,
        NetpbmOnly
    } im;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RASOracle : public ::testing::TestWithParam<std::tuple<OracleCase, std::pair<uint32_t, uint32_t>>>
{
};

TEST_P(RASOracle, DecodesTheSamePixels)
{
    REQUIRE_TOOLS("convert-im6.q16", "pnmtorast", "rasttopnm");
    const OracleCase& c = std::get<0>(GetParam());
    const auto [width, height] = std::get<1>(GetParam());
    const std::string dir = testenv::MakeScratchDir("ras");
    testenv::WriteFile(dir + "src.ppm", RandomPpm(width, height, 7));
    testenv::WriteFile(dir + "pal.ppm", RandomPpm(width, height, 8, 40));
    testenv::WriteFile(dir + "bits.pbm", RandomPbm(width, height, 9));
    const std::string path = dir + "case.ras";
    std::string command = c.command;
    // The search starts over after every replacement, so the directory must not contain the marker
    // itself, or the loop would not end.
    for (size_t at; (at = command.find("DIR/")) != std::string::npos;)
        command.replace(at, 4, dir);
    Shell(command + " > " + Q(path));
    // The recoded file replaces the original before it is read below, so the header checks, the
    // loader and both oracles all see the coded version.
    if (c.coded)
        testenv::WriteFile(path, CodedTwin(testenv::ReadFile(path)));
    const std::string bytes = testenv::ReadFile(path);
    // The header reads below need these 32 bytes.
    ASSERT_GE(bytes.size(), 32u);
    ASSERT_EQ(BE32(bytes, 12), c.depth) << "the tool wrote another depth";
    ASSERT_EQ(BE32(bytes, 20), c.type) << "the tool wrote another encoding";

    fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.format, ImageFormatRAS);
    EXPECT_EQ(d.pixelFormat, c.pixelFormat);
    EXPECT_EQ(d.hResolution, 0u);
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].desc.width, width);
    EXPECT_EQ(d.layers[0].desc.height, height);
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], NetpbmOracle(path), 3)) << "netpbm";
    // Bytes of a row before padding to an even count. Width 37 at 24 bits uses 111 and is padded;
    // width 48 uses 144 and is not. Of the widths tested, 48 is the only one without padding at
    // any of the depths 1, 8 and 24.
    const uint64_t used = (uint64_t(width) * c.depth + 7) / 8;
    const bool padded = used % 2 != 0;
    if (c.im == OracleCase::ImAgrees || (c.im == OracleCase::ImAgreesUnpadded && !padded))
    {
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 4), 4)) << "ImageMagick";
    }
}

// Types here are 1 for raw, 2 for run-length coded and 3 for raw with red first. Each command
// writes to standard output, which the test redirects into the file.
const OracleCase OracleCases[] = {
    {"ImageMagickRgb", "convert-im6.q16 DIR/src.ppm SUN:-", false, 24, 3, 24, OracleCase::ImAgreesUnpadded},
    {"NetpbmBgr", "pnmtorast -standard DIR/src.ppm", false, 24, 1, 24, OracleCase::ImAgrees},
    {"CodedBgr", "pnmtorast -standard DIR/src.ppm", true, 24, 2, 24, OracleCase::NetpbmOnly},
    {"ImageMagickPalette", "convert-im6.q16 DIR/pal.ppm -type palette SUN:-", false, 8, 1, 108,
     OracleCase::ImAgrees},
    {"NetpbmPalette", "pnmtorast -standard DIR/pal.ppm", false, 8, 1, 108, OracleCase::ImAgrees},
    {"NetpbmCodedPalette", "pnmtorast -rle DIR/pal.ppm", false, 8, 2, 108, OracleCase::ImAgreesUnpadded},
    {"CodedImageMagickPalette", "convert-im6.q16 DIR/pal.ppm -type palette SUN:-", true, 8, 2, 108,
     OracleCase::ImAgreesUnpadded},
    {"NetpbmBits", "pnmtorast -standard DIR/bits.pbm", false, 1, 1, 101, OracleCase::ImAgrees},
    {"NetpbmCodedBits", "pnmtorast -rle DIR/bits.pbm", false, 1, 2, 101, OracleCase::NetpbmOnly},
};

// Nine cases times four sizes give 36 tests. Widths 37, 17 and 1 need a pad byte at every depth in
// the table and 48 needs none; 1 x 300 makes the padding a large share of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, RASOracle,
    ::testing::Combine(::testing::ValuesIn(OracleCases),
                       ::testing::Values(std::make_pair(37u, 23u), std::make_pair(48u, 9u),
                                         std::make_pair(17u, 20u), std::make_pair(1u, 300u))),
    [](const auto& info)
    {
        // Gives names such as NetpbmBgr_37x23.
        return std::string(std::get<0>(info.param).name) + "_" +
               std::to_string(std::get<1>(info.param).first) + "x" +
               std::to_string(std::get<1>(info.param).second);
    });

TEST(RASTest, CodedRunsAcrossRowEndsDecodeLikeTheRawTwin)
{
    // Bands of one grey several rows high: every run spans rows.
    const uint32_t width = 38, height = 12;
    std::string pixels;
    // Rows 0 to 4 are 3, rows 5 to 9 are 63 and rows 10 and 11 are 123. The even width leaves no
    // pad bytes, so the equal bytes continue from one row into the next.
    for (uint32_t y = 0; y < height; ++y)
        pixels += std::string(width, char(y / 5 * 60 + 3));
    const std::string raw = Header(width, height, 8, uint32_t(pixels.size()), 1) + pixels;
    const std::string coded = CodedTwin(raw);
    // The raw file has 32 + 38 * 12 = 488 bytes, so the coded one must stay below 122. This proves
    // that long runs were really written.
    ASSERT_LT(coded.size(), raw.size() / 4);
    fmt_test::Decoded a = DecodeRaw(raw), b = DecodeRaw(coded);
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_EQ(a.layers[0].pixels, b.layers[0].pixels);
    EXPECT_EQ(Grey(b.layers[0], 0), 3);
    // Row 11 lies in the third band: 11 / 5 * 60 + 3 = 123.
    EXPECT_EQ(Grey(b.layers[0], width * 11 + 7), 123);
}

TEST(RASTest, EscapeWithCountZeroIsTheValue128)
{
    // 128,0 -> 128; 5; 128,1,128 -> two bytes 128 (the second is the first row's padding); then raw.
    const std::string data = {char(128), char(0), char(5), char(128), char(1),
                              char(128), char(9), char(0), char(7),   char(1)};
    // The length word holds the ten coded bytes. They expand to eight: two rows of three pixels
    // and one pad byte.
    fmt_test::Decoded d = DecodeRaw(Header(3, 2, 8, uint32_t(data.size()), 2) + data);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    // The pad bytes, 128 in the first row and 1 in the second, must not show up here.
    const int expected[] = {128, 5, 128, 9, 0, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Grey(d.layers[0], size_t(i)), expected[i]) << i;
}

TEST(RASTest, RedFirstAndBlueFirstFilesGiveTheSamePicture)
{
    // Two rows of 15 colour bytes and one pad byte each, hence the row step of 16 below.
    const std::string bgr = RandomBytes(5 * 3 + 1, 3) + RandomBytes(5 * 3 + 1, 4);
    std::string rgb = bgr;
    // Swaps only the first and third byte of each pixel; the pad byte at offset 15 stays where it
    // is.
    for (size_t row = 0; row < 2; ++row)
        for (size_t x = 0; x < 5; ++x)
            std::swap(rgb[row * 16 + x * 3], rgb[row * 16 + x * 3 + 2]);
    fmt_test::Decoded a = DecodeRaw(Header(5, 2, 24, 32, 1) + bgr);
    fmt_test::Decoded b = DecodeRaw(Header(5, 2, 24, 32, 3) + rgb);
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_EQ(a.layers[0].pixels, b.layers[0].pixels);
    // Pixel 6 is the second pixel of the second row, so its source bytes start at 16 + 3. Checking
    // them against the file catches a swap that both decodes would share.
    EXPECT_EQ(a.layers[0].pixels[4 * 6 + 0], static_cast<unsigned char>(bgr[16 + 3]));
    EXPECT_EQ(a.layers[0].pixels[4 * 6 + 2], static_cast<unsigned char>(bgr[16 + 5]));
    EXPECT_EQ(a.layers[0].pixels[4 * 6 + 3], 255);
}

TEST(RASTest, EightBitsWithoutMapAreGrey)
{
    // Type 0 comes with no map and type 2 with six bytes of 0x77. If those were not skipped, they
    // would turn up as grey 119 at the start of the picture.
    for (uint32_t mapType : {0u, 2u})
    {
        // A map of another kind is skipped by its length.
        const std::string map = mapType ? std::string(6, char(0x77)) : std::string();
        // The last byte of each group of four is padding and must not reach the picture.
        const std::string data = {char(0),   char(50), char(200), char(0),
                                  char(255), char(7),  char(128), char(0)};
        fmt_test::Decoded d = DecodeRaw(Header(3, 2, 8, 8, 1, mapType, uint32_t(map.size())) + map + data);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 108);
        const int expected[] = {0, 50, 200, 255, 7, 128};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Grey(d.layers[0], size_t(i)), expected[i]);
    }
}

TEST(RASTest, ColourMapIsSplitIntoThirds)
{
    // 300 entries: reds, greens, blues of 300 each; indices reach the first 256 of them, and the
    // pixel data starts after the whole map.
    std::string map;
    // With 300 entries the greens start at 300 and the blues at 600. A reader that assumed 256
    // entries would take the green of index 0 from red entry 256, giving 0 instead of 85.
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < 300; ++i)
            map += char((i * 7 + part * 85) & 0xff);
    const std::string data = {char(0), char(1), char(255), char(40)};
    fmt_test::Decoded d = DecodeRaw(Header(4, 1, 8, 4, 1, 1, uint32_t(map.size())) + map + data);
    ASSERT_TRUE(d.Ok());
    for (int x = 0; x < 4; ++x)
    {
        // The cast keeps index 255 from turning into -1.
        const int index = static_cast<unsigned char>(data[x]);
        const unsigned char* p = &d.layers[0].pixels[x * 4];
        // Index 255 gives 1785 & 0xff = 249 for red, 78 for green and 163 for blue.
        EXPECT_EQ(p[2], (index * 7) & 0xff) << x;
        EXPECT_EQ(p[1], (index * 7 + 85) & 0xff) << x;
        EXPECT_EQ(p[0], (index * 7 + 170) & 0xff) << x;
    }
    // A short map of two entries (reds 10, 20; greens 30, 40; blues 50, 60): index 2 is black.
    const std::string shortMap = {char(10), char(20), char(30), char(40), char(50), char(60)};
    // The fourth index is only the pad byte of the three-pixel row.
    d = DecodeRaw(Header(3, 1, 8, 4, 1, 1, 6) + shortMap + std::string{char(1), char(0), char(2), char(0)});
    ASSERT_TRUE(d.Ok());
    // Index 1, then index 0, then the index past the end of the map, which is black but still
    // opaque.
    const std::vector<unsigned char> expected = {60, 40, 20, 255, 50, 30, 10, 255, 0, 0, 0, 255};
    EXPECT_EQ(std::vector<unsigned char>(d.layers[0].pixels.begin(), d.layers[0].pixels.begin() + 12),
              expected);
}

TEST(RASTest, OneBitRowsAreWholeWords)
{
    // Width 17: 4 bytes a row. Set bits are black.
    const std::string data = {char(0x80), char(0x00), char(0x80), char(0xff),
                              char(0x7f), char(0xff), char(0x00), char(0x00)};
    // In the first row 0x80 sets pixel 0 and the third byte sets pixel 16; the final 0xff is
    // padding and must have no effect. The second row has the same 17 pixels inverted.
    fmt_test::Decoded d = DecodeRaw(Header(17, 2, 1, 8, 1) + data);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.pixelFormat, 101);
    for (int x = 0; x < 17; ++x)
    {
        EXPECT_EQ(Grey(d.layers[0], size_t(x)), x == 0 || x == 16 ? 0 : 255) << x;
        EXPECT_EQ(Grey(d.layers[0], size_t(17 + x)), x == 0 || x == 16 ? 255 : 0) << x;
    }
}

struct ErrorCase
{
    const char* name;
    std::string bytes;
    // The result expected from reading the header. Any value but LoaderOk ends the case there, so
    // decode is then just a filler 0.
    unsigned char header;
    unsigned char decode; // checked when the header succeeds
};

TEST(RASTest, ResultCodesForBadFiles)
{
    const std::string pixels(12, char(9));
    // Expands to 4000 + 100 bytes, exactly the 100 x 41 picture used below. Dropping its last two
    // bytes leaves the picture incomplete.
    const std::string coded = SunRle(std::string(4000, char(1)) + RandomBytes(100, 5));
    // Raw data that is too short is already refused with the header: 5 x 2 at 24 bits needs 2 * 16
    // = 32 bytes, so 31 fail. Coded data that ends early is noticed only while decoding, unless it
    // could never be enough: 3000 rows of 9000 bytes need 27,000,000, and the coded string stands
    // for 4100. Cases with a length word of 0 and complete data must still load.
    const ErrorCase cases[] = {
        {"empty", "", LoaderStreamError, 0},
        {"three bytes", std::string("\x59\xa6\x6a", 3), LoaderWrongFormat, 0},
        {"wrong magic", Header(2, 2, 8, 4, 1, 0, 0, 0x59A66A96) + pixels, LoaderWrongFormat, 0},
        {"short header", Header(2, 2, 8, 4, 1).substr(0, 20), LoaderUnsupported, 0},
        {"depth 4", Header(2, 2, 4, 4, 1) + pixels, LoaderUnsupported, 0},
        {"depth 32", Header(2, 2, 32, 16, 1) + pixels + pixels, LoaderUnsupported, 0},
        {"depth 16", Header(2, 2, 16, 8, 1) + pixels, LoaderBadHeader, 0},
        {"depth 0", Header(2, 2, 0, 8, 1) + pixels, LoaderBadHeader, 0},
        {"unknown type", Header(2, 2, 8, 4, 5) + pixels, LoaderUnsupported, 0},
        {"width 0", Header(0, 2, 8, 4, 1) + pixels, LoaderBadHeader, 0},
        {"height 0", Header(2, 0, 8, 4, 1) + pixels, LoaderBadHeader, 0},
        {"huge", Header(100000, 100000, 24, 0, 1) + pixels, LoaderBadHeader, 0},
        {"map beyond the file", Header(2, 2, 8, 4, 1, 1, 768) + pixels, LoaderUnsupported, 0},
        {"raw rows cut short", Header(5, 2, 24, 32, 1) + RandomBytes(31, 1), LoaderUnsupported, 0},
        {"raw rows complete", Header(5, 2, 24, 32, 1) + RandomBytes(32, 1), LoaderOk, LoaderOk},
        {"coded rows cut short", Header(100, 41, 8, 0, 2) + coded.substr(0, coded.size() - 2), LoaderOk,
         LoaderUnsupported},
        {"coded rows complete", Header(100, 41, 8, 0, 2) + coded, LoaderOk, LoaderOk},
        {"coded data cannot fill the picture", Header(3000, 3000, 24, 0, 2) + coded, LoaderUnsupported, 0},
    };
    for (const ErrorCase& c : cases)
    {
        // Both results are compared as int, so that a failure prints a number and not a character.
        fmt_test::Decoded d = DecodeRaw(c.bytes);
        EXPECT_EQ(int(d.headerResult), int(c.header)) << c.name;
        EXPECT_FALSE(d.insaneSize) << c.name;
        if (c.header == LoaderOk)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode)) << c.name;
        }
    }
}

// Calls Decode on the loader without reading the header through GImage first, so the refusal has
// to come from Decode's own checks.
TEST(RASTest, DecodeRejectsDepthsItCannotRead)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // Room for exactly 2 x 2 pixels of four bytes, the size that Decode must hold the header
    // against.
    std::vector<unsigned char> buffer(2 * 2 * 4);
    GLayerDesc desc;
    desc.width = desc.height = 2;
    desc.bitsPerPixel = 32;
    desc.pixels = buffer.data();
    image->AddLayerDesc(desc);
    GImageLoaderRAS loader;
    for (uint32_t depth : {16u, 0u, 4u, 32u})
    {
        // Sixteen data bytes are enough for two rows at any of these depths, so the refusal cannot
        // come from missing data.
        std::string bytes = Header(2, 2, depth, 16, 1) + std::string(16, '\0');
        GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
        EXPECT_EQ(loader.Decode(stream, *image), LoaderUnsupported) << depth;
    }
    // A header now describing another size than the buffer was made for.
    std::string bytes = Header(3, 2, 8, 8, 1) + std::string(8, '\0');
    // Three pixels a row would need 24 bytes where the buffer has 16, so writing the picture would
    // run past its end.
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    EXPECT_EQ(loader.Decode(stream, *image), LoaderUnsupported);
}

TEST(RASTest, SavedFilesReadBackInImageMagick)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("rassave");
    // Widths 3, 37 and 1 need a pad byte and 4 does not.
    for (uint32_t width : {3u, 4u, 37u, 1u})
    {
        const uint32_t height = 5;
        std::vector<unsigned char> bgra(size_t(width) * height * 4);
        std::mt19937 random(width);
        for (unsigned char& b : bgra)
            b = static_cast<unsigned char>(random());
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(width, height, bgra)};
        const std::string path = dir + "saved" + std::to_string(width) + ".ras";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatRAS, layers), LoaderOk);
        const std::string bytes = testenv::ReadFile(path);
        // Rounds up to an even number: widths 3, 4, 37 and 1 give 10, 12, 112 and 4 bytes.
        const uint32_t rowBytes = (3 * width + 1) & ~1u;
        ASSERT_EQ(bytes.size(), 32 + size_t(rowBytes) * height) << width;
        EXPECT_EQ(BE32(bytes, 0), Magic);
        EXPECT_EQ(BE32(bytes, 4), width);
        EXPECT_EQ(BE32(bytes, 8), height);
        EXPECT_EQ(BE32(bytes, 12), 24u);
        EXPECT_EQ(BE32(bytes, 16), rowBytes * height);
        // Saved files are raw and blue first, and the two zero words after this say that there is
        // no colour map.
        EXPECT_EQ(BE32(bytes, 20), 1u);
        EXPECT_EQ(BE32(bytes, 24), 0u);
        EXPECT_EQ(BE32(bytes, 28), 0u);
        if (width == 3)
        {
            EXPECT_EQ(rowBytes, 10u);
        }
        // Opaque alpha is what a file without alpha reads back as.
        fmt_test::Layer expected = layers[0];
        // The random alpha of the source is lost on saving, so every fourth byte is replaced
        // before comparing.
        for (size_t i = 3; i < expected.pixels.size(); i += 4)
            expected.pixels[i] = 255;
        // A second reader checks the file before our own loader does, so an error made alike in
        // saving and loading would still be seen.
        EXPECT_TRUE(fmt_test::PixelsMatch(expected, fmt_test::Oracle(path, 4), 4)) << width;
        fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.layers[0].pixels, expected.pixels) << width;
    }
}

TEST(RASTest, SavingNeedsOneLayerOf32Bits)
{
    const std::string dir = testenv::MakeScratchDir("rasbad");
    std::vector<fmt_test::Layer> none;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "a.ras", ImageFormatRAS, none), LoaderLayerCount);
    // The pixels passed are empty; these saves are refused for the number or depth of the layers.
    std::vector<fmt_test::Layer> two{fmt_test::MakeLayer(2, 2, {}), fmt_test::MakeLayer(2, 2, {})};
    EXPECT_EQ(fmt_test::EncodeFile(dir + "b.ras", ImageFormatRAS, two), LoaderLayerCount);
    std::vector<fmt_test::Layer> shallow{fmt_test::MakeLayer(2, 2, {})};
    // One layer passes the count check, so the depth is the only thing left to refuse.
    shallow[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "c.ras", ImageFormatRAS, shallow), LoaderBitsPerPixel);
}

// Records the calls in the order they arrive, so that the tests can compare the exact sequence of
// row numbers.
class RowCounter : public GProgressListener
{
  public:
    void progressBegin(int total) override { begun = total; }
    bool progressStep(int index) override
    {
        steps.push_back(index);
        return true;
    }
    void progressEnd() override { ++ended; }
    // Starts at -1 so that a missing call differs from a total of 0.
    int begun = -1;
    int ended = 0;
    std::vector<int> steps;
};

TEST(RASTest, ReportsEveryRowWhenDecodingAndSaving)
{
    // Four rows of three pixels and one pad byte give 16 bytes. The length word holds this
    // expanded size, not the coded one.
    std::string bytes = Header(3, 4, 8, 16, 2) + SunRle(std::string(16, char(4)));
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    RowCounter counter;
    image->SetProgressListener(&counter);
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatRAS, nullptr), LoaderOk);
    std::vector<unsigned char> buffer(3 * 4 * 4);
    // The header read supplies the layer description; the test then asks for 32 bits and attaches
    // its own buffer of 3 * 4 * 4 bytes before decoding.
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = buffer.data();
    // Decoding reads the header again, so the stream must go back to the start.
    stream.Seek(0, GStream::SeekStart);
    ASSERT_EQ(image->DecodeFromStream(stream), LoaderOk);
    EXPECT_EQ(counter.begun, 4);
    // Each row is reported once, from 0 up, although the coded data is a single run across all the
    // rows.
    EXPECT_EQ(counter.steps, (std::vector<int>{0, 1, 2, 3}));

    // Saving gets its own counter, so that steps from decoding cannot hide missing ones.
    RowCounter saving;
    std::unique_ptr<GImage> out(pool.NewImage());
    out->SetFormat(ImageFormatRAS);
    out->SetProgressListener(&saving);
    fmt_test::Layer layer = fmt_test::MakeLayer(2, 3, {});
    out->AddLayerDesc(layer.desc);
    ASSERT_EQ(out->Encode((testenv::MakeScratchDir("rasprogress") + "p.ras").c_str()), LoaderOk);
    EXPECT_EQ(saving.begun, 3);
    EXPECT_EQ(saving.steps, (std::vector<int>{0, 1, 2}));
}

TEST(RASTest, PreviewTakesTheNearestPixels)
{
    const uint32_t width = 640, height = 400;
    std::string pixels = RandomBytes(size_t(width) * height, 11);
    for (uint32_t type : {1u, 2u})
    {
        // The width is even, so the random bytes are complete rows without padding. The length
        // word is 0 for both types.
        std::string bytes = Header(width, height, 8, 0, type) + (type == 2 ? SunRle(pixels) : pixels);
        fmt_test::Decoded full = DecodeRaw(bytes);
        ASSERT_TRUE(full.Ok());

        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        // Filled with 0xee so that bytes the preview does not write can be recognised below.
        std::vector<unsigned char> box(160 * 120 * 4, 0xee);
        GPreviewRequest request;
        request.maxWidth = 160;
        request.maxHeight = 120;
        request.pixels = box.data();
        GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
        // Passing the request makes the header read fill the preview as well; no decode call
        // follows.
        ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatRAS, &request), LoaderOk);
        // The width sets the scale: 640 / 160 = 4, while 400 / 120 is only about 3.3. The height
        // becomes 400 / 4 = 100, less than the 120 allowed.
        ASSERT_EQ(request.width, 160u);
        ASSERT_EQ(request.height, 100u);
        for (uint32_t y = 0; y < 100; ++y)
            for (uint32_t x = 0; x < 160; ++x)
            {
                const unsigned char* got = &box[(y * 160 + x) * 4];
                // Preview pixel (x, y) must equal pixel (4x, 4y) of the full picture exactly, so
                // averaging neighbours would fail.
                const unsigned char* want = &full.layers[0].pixels[((y * 4) * width + x * 4) * 4];
                ASSERT_EQ(memcmp(got, want, 3), 0) << x << "," << y;
                ASSERT_EQ(got[3], 0xee) << "alpha is left alone";
            }
        // Rows below the preview stay untouched.
        EXPECT_EQ(box[100 * 160 * 4], 0xee);
    }
}

TEST(RASTest, PoolAnswers)
{
    GImageLoaderRAS loader;
    // The literal number pins the value of the format, so renumbering the formats makes this fail.
    EXPECT_EQ(loader.GetFormat(), 15);
    EXPECT_TRUE(loader.CanSave());
    EXPECT_FALSE(loader.HasEncodeOptions());
    EXPECT_FALSE(loader.SupportsAlpha());
    EXPECT_TRUE(loader.IsStreamLoader());
}
} // namespace

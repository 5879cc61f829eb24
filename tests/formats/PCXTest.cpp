#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPCX.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Quote;

std::vector<unsigned char> RandomPixels(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// A raw PPM of smooth colours with some noise (so palettes and runs both get work), written
// byte by byte here, independent of the program's savers.
std::string MakeSourcePpm(const std::string& path, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bytes += char(x * 255 / std::max(1, width - 1));
            bytes += char(y * 255 / std::max(1, height - 1));
            bytes += char((x * 7 + y * 13 + random() % 40) & 0xff);
        }
    testenv::WriteFile(path, bytes);
    return path;
}

bool RunTool(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " 2>/dev/null", &status);
    return status == 0;
}

uint16_t Le16(const std::string& bytes, size_t at)
{
    return uint16_t((unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8);
}

// A PCX header as the format describes it, for hand-made files.
std::string PcxHeader(int width, int height, int bits, int planes, int bytesPerLine, int encoding = 1,
                      const std::vector<unsigned char>& palette16 = {})
{
    std::string h(128, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = char(encoding);
    h[3] = char(bits);
    h[8] = char((width - 1) & 0xff);
    h[9] = char((width - 1) >> 8);
    h[10] = char((height - 1) & 0xff);
    h[11] = char((height - 1) >> 8);
    for (size_t i = 0; i < palette16.size() && i < 48; ++i)
        h[16 + i] = char(palette16[i]);
    h[65] = char(planes);
    h[66] = char(bytesPerLine & 0xff);
    h[67] = char(bytesPerLine >> 8);
    h[68] = 1;
    return h;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// ImageMagick 6 writes and reads 1-bit PCX with a set bit as black, against the palette in its own
// header; netpbm and this program take a set bit as white. The netpbm decoder is the oracle there.
std::string NetpbmOracle(const std::string& pcx)
{
    const std::string ppm = pcx + ".oracle.ppm";
    if (!RunTool("pcxtoppm " + Quote(pcx) + " > " + Quote(ppm)))
        return std::string();
    return fmt_test::Oracle(ppm, 3);
}

struct OracleCase
{
    const char* name;
    const char* tool;    // "im" or "netpbm": which program writes the file
    const char* prepare; // ImageMagick options that reduce the source first ("" for none)
    const char* write;   // options of the writer
    int16_t layout;      // the pixel-format code the case is about (0: a layout the loader refuses)
};

// Files of every layout from both writers. The writers pick the layout from the colours a picture
// has, so small pictures may come out in another layout than the case is about; every file is
// checked against its own header, and each case must have hit its layout at least once.
const OracleCase oracleCases[] = {
    {"im-truecolor", "im", "", "-type truecolor", 24},
    {"im-palette", "im", "", "-type palette", 108},
    {"im-colors16", "im", "", "-colors 16", 108},
    // ImageMagick writes 1 bit only from a two-colour palette picture.
    {"im-bilevel", "im", "-type bilevel BMP3:", "", 101},
    {"netpbm-default", "netpbm", "", "", 24},
    {"netpbm-24bit", "netpbm", "-colors 16", "-24bit", 24},
    {"netpbm-8bit", "netpbm", "-colors 16", "-8bit", 108},
    {"netpbm-200", "netpbm", "-colors 200", "", 108},
    {"netpbm-planes16", "netpbm", "-colors 16", "", 104},
    {"netpbm-planes4-of-4", "netpbm", "-colors 4", "-planes=4", 104},
    {"netpbm-mono", "netpbm", "-monochrome", "", 101},
    {"netpbm-mono-packed", "netpbm", "-monochrome", "-packed", 101},
    // Layouts outside the four: two bitplanes, and 4 or 2 bits packed into one plane.
    {"netpbm-2planes", "netpbm", "-colors 4", "", 0},
    {"netpbm-packed16", "netpbm", "-colors 16", "-packed", 0},
    {"netpbm-packed4", "netpbm", "-colors 4", "-packed", 0},
};

// The pixel-format code of a file's layout, 0 for a layout outside the four.
int16_t LayoutOf(const std::string& file)
{
    const int bits = (unsigned char)file[3], planes = (unsigned char)file[65];
    if (bits == 1 && planes == 1)
        return 101;
    if (bits == 1 && planes == 4)
        return 104;
    if (bits == 8 && planes == 1)
        return 108;
    if (bits == 8 && planes == 3)
        return 24;
    return 0;
}

struct Size
{
    int width, height;
};
const Size oracleSizes[] = {{37, 23}, {1, 1}, {203, 17}};

TEST(PcxLoader, DecodesFilesOfImageMagickAndNetpbmLikeTheirDecoders)
{
    REQUIRE_TOOLS("convert-im6.q16", "ppmtopcx");
    const std::string dir = testenv::MakeScratchDir("pcx");
    std::vector<bool> layoutHit(std::size(oracleCases), false);
    unsigned seed = 1;
    for (const Size& size : oracleSizes)
    {
        const std::string source =
            MakeSourcePpm(dir + "src" + std::to_string(seed) + ".ppm", size.width, size.height, seed);
        ++seed;
        std::map<std::string, std::string> prepared;
        for (size_t ci = 0; ci < std::size(oracleCases); ++ci)
        {
            const OracleCase& c = oracleCases[ci];
            const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
            SCOPED_TRACE(std::string(c.name) + " " + sizeText);
            const std::string base = dir + c.name + "_" + sizeText;
            // Reduced pictures are shared by the cases that ask for the same reduction.
            std::string& input = prepared[c.prepare];
            if (input.empty())
            {
                input = source;
                const std::string prepare = c.prepare;
                if (!prepare.empty())
                {
                    // A trailing "BMP3:" writes the prepared picture as a bitmap (for ImageMagick's 1-bit
                    // PCX).
                    const bool bmp =
                        prepare.size() >= 5 && prepare.compare(prepare.size() - 5, 5, "BMP3:") == 0;
                    input = base + (bmp ? ".bmp" : ".ppm");
                    const std::string options = bmp ? prepare.substr(0, prepare.size() - 5) : prepare;
                    ASSERT_TRUE(fmt_test::Convert(Quote(source) + " " + options + " " +
                                                  (bmp ? "BMP3:" : "PPM:") + Quote(input)));
                }
            }
            const std::string pcx = base + ".pcx";
            if (std::string(c.tool) == "im")
                ASSERT_TRUE(fmt_test::Convert(Quote(input) + " " + c.write + " PCX:" + Quote(pcx)));
            else
                ASSERT_TRUE(
                    RunTool("ppmtopcx " + std::string(c.write) + " " + Quote(input) + " > " + Quote(pcx)));
            const std::string file = testenv::ReadFile(pcx);
            ASSERT_GT(file.size(), 128u);
            const int16_t layout = LayoutOf(file);
            if (layout == c.layout)
                layoutHit[ci] = true;

            fmt_test::Decoded d = fmt_test::DecodeFile(pcx);
            if (layout == 0)
            {
                EXPECT_EQ(d.headerResult, 15);
                continue;
            }
            ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
            EXPECT_EQ(d.format, ImageFormatPCX);
            EXPECT_EQ(d.pixelFormat, layout);
            ASSERT_EQ(d.layers.size(), 1u);
            EXPECT_EQ(d.layers[0].desc.width, uint32_t(size.width));
            EXPECT_EQ(d.layers[0].desc.height, uint32_t(size.height));
            EXPECT_EQ(d.hResolution, Le16(file, 12));
            EXPECT_EQ(d.vResolution, Le16(file, 14));
            for (size_t i = 3; i < d.layers[0].pixels.size(); i += 4)
                ASSERT_EQ(d.layers[0].pixels[i], 255);
            std::string oracle;
            if (layout == 101)
            {
                // A 1-bit file is black and white whatever its palette: set bits white. netpbm
                // follows the header palette, so its colour of index 1 tells the set bits.
                const std::string netpbm = NetpbmOracle(pcx);
                const std::string one = file.substr(19, 3), zero = file.substr(16, 3);
                if (one == zero)
                    continue; // a one-colour palette does not tell the bits apart
                for (size_t i = 0; i + 3 <= netpbm.size(); i += 3)
                {
                    ASSERT_TRUE(netpbm.compare(i, 3, one) == 0 || netpbm.compare(i, 3, zero) == 0);
                    oracle += std::string(3, netpbm.compare(i, 3, one) == 0 ? '\xff' : '\0');
                }
            }
            else
                oracle = fmt_test::Oracle(pcx, 3);
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], oracle, 3));
        }
    }
    for (size_t ci = 0; ci < std::size(oracleCases); ++ci)
        EXPECT_TRUE(layoutHit[ci]) << oracleCases[ci].name << " never produced its layout";
}

TEST(PcxLoader, SetBitIsWhiteInImageMagicksBilevelFile)
{
    // ImageMagick 6 stores this picture's one black pixel as a set bit while its palette names
    // index 1 white, and reads it back as black; netpbm follows palette and format (white), as we do.
    REQUIRE_TOOLS("convert-im6.q16", "pcxtoppm");
    const std::string dir = testenv::MakeScratchDir("pcxbw");
    ASSERT_TRUE(fmt_test::Convert("-size 8x2 xc:white -fill black -draw 'point 0,0' -type bilevel BMP3:" +
                                  Quote(dir + "bw.bmp")));
    ASSERT_TRUE(fmt_test::Convert(Quote(dir + "bw.bmp") + " PCX:" + Quote(dir + "bw.pcx")));
    const std::string file = testenv::ReadFile(dir + "bw.pcx");
    ASSERT_GT(file.size(), 130u);
    EXPECT_EQ((unsigned char)file[128], 0x80); // the one black pixel is the one set bit
    fmt_test::Decoded d = fmt_test::DecodeFile(dir + "bw.pcx");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.layers[0].pixels[0], 255);
    EXPECT_EQ(d.layers[0].pixels[4], 0);
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], NetpbmOracle(dir + "bw.pcx"), 3));
}

TEST(PcxSaver, RoundTripsAndImageMagickReadsTheSamePixels)
{
    const std::string dir = testenv::MakeScratchDir("pcxsave");
    const Size sizes[] = {{37, 23}, {1, 1}, {100, 2}, {64, 64}, {255, 3}};
    unsigned seed = 7;
    for (const Size& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Half random bytes (lone values, many of them 192 and above), half long runs.
        std::vector<unsigned char> bgra = RandomPixels(size.width, size.height, seed++);
        for (size_t i = 0; i < bgra.size() / 2; ++i)
            bgra[i] = (unsigned char)(i / 4 / 70 * 50);
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(size.width, size.height, bgra)};
        const std::string path = dir + "out" + std::to_string(seed) + ".pcx";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPCX, layers, nullptr, 300, 150), 0);

        const std::string file = testenv::ReadFile(path);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(Bytes({10, 5, 1, 8}), file.substr(0, 4));
        EXPECT_EQ(Le16(file, 4), 0);
        EXPECT_EQ(Le16(file, 6), 0);
        EXPECT_EQ(Le16(file, 8), size.width - 1);
        EXPECT_EQ(Le16(file, 10), size.height - 1);
        EXPECT_EQ(Le16(file, 12), 300);
        EXPECT_EQ(Le16(file, 14), 150);
        EXPECT_EQ(file[65], 3);
        EXPECT_EQ(Le16(file, 66), size.width); // odd widths too
        EXPECT_EQ(Le16(file, 68), 1);
        EXPECT_EQ(file.substr(16, 48), std::string(48, '\0'));
        EXPECT_EQ(file.substr(70, 58), std::string(58, '\0'));

        fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 24);
        EXPECT_EQ(d.hResolution, 300u);
        EXPECT_EQ(d.vResolution, 150u);
        for (size_t i = 0; i < bgra.size(); ++i)
            ASSERT_EQ(d.layers[0].pixels[i], i % 4 == 3 ? 255 : bgra[i]) << "byte " << i;

        if (testenv::HaveTool("convert-im6.q16"))
        {
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 3), 3));
        }
    }
}

TEST(PcxSaver, WritesRunsOfAtMost63AndLoneHighBytesAsRuns)
{
    const std::string dir = testenv::MakeScratchDir("pcxrle");
    // Row of 100 equal pixels; then a 1-pixel picture with red 200, green 5, blue 192.
    std::vector<unsigned char> equal;
    for (int i = 0; i < 100; ++i)
        equal.insert(equal.end(), {10, 20, 30, 0});
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(100, 1, equal)};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "runs.pcx", ImageFormatPCX, layers), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "runs.pcx").substr(128),
              Bytes({255, 30, 192 + 37, 30, 255, 20, 192 + 37, 20, 255, 10, 192 + 37, 10}));

    std::vector<fmt_test::Layer> single{fmt_test::MakeLayer(1, 1, {192, 5, 200, 0})};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "one.pcx", ImageFormatPCX, single), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "one.pcx").substr(128), Bytes({193, 200, 5, 193, 192}));
}

struct HandCase
{
    const char* name;
    std::string bytes;
    unsigned char header, decode;
    std::vector<unsigned char> rgb; // expected pixels when both succeed
};

std::string Palette768(int firstEntries)
{
    std::string palette(768, '\0');
    for (int i = 0; i < firstEntries; ++i)
    {
        palette[i * 3] = char(i * 10);
        palette[i * 3 + 1] = char(255 - i);
        palette[i * 3 + 2] = char(i * 3 + 1);
    }
    return palette;
}

TEST(PcxLoader, HandMadeFilesDecodeAsTheFormatSays)
{
    std::vector<unsigned char> palette16;
    for (int i = 0; i < 16; ++i)
        palette16.insert(palette16.end(),
                         {(unsigned char)(i * 16), (unsigned char)(i * 2), (unsigned char)(255 - i)});
    const std::vector<unsigned char> coloured = {200, 0, 0, 0, 0, 200}; // ignored by monochrome

    const HandCase cases[] = {
        // 256 colours: the palette is the file's last 768 bytes, with no marker byte before it.
        {"palette-at-end",
         PcxHeader(3, 1, 8, 1, 4) + Bytes({2, 0, 1, 0}) + Palette768(3),
         0,
         0,
         {20, 253, 7, 0, 255, 1, 10, 254, 4}},
        // A set bit is white, a clear bit black, whatever the header palette says.
        {"mono",
         PcxHeader(10, 1, 1, 1, 2, 1, coloured) + Bytes({0xA5, 0x80}),
         0,
         0,
         {255, 255, 255, 0, 0, 0, 255, 255, 255, 0,   0,   0,   0, 0, 0,
          255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
        // 16 colours: plane k is bit k of the index.
        {"16-colours",
         PcxHeader(2, 1, 1, 4, 1, 1, palette16) + Bytes({0x80, 0x40, 0xC1, 0xC0, 0x00}),
         0,
         0,
         {80, 10, 250, 96, 12, 249}},
        // Uncompressed data (encoding 0): bytes of 192 and above are plain values.
        {"raw",
         PcxHeader(2, 2, 8, 3, 2, 0) + Bytes({200, 201, 202, 203, 204, 205, 1, 2, 3, 4, 5, 6}),
         0,
         0,
         {200, 202, 204, 201, 203, 205, 1, 3, 5, 2, 4, 6}},
        // A run goes on into the next plane row (and the next picture row).
        {"run-across-rows",
         PcxHeader(2, 2, 8, 1, 2) + Bytes({7, 192 + 3, 9}) + Palette768(10),
         0,
         0,
         {70, 248, 22, 90, 246, 28, 90, 246, 28, 90, 246, 28}},
        // A count byte of 192 repeats its byte no time.
        {"zero-run",
         PcxHeader(2, 1, 8, 1, 2) + Bytes({192, 5, 1, 2}) + Palette768(3),
         0,
         0,
         {10, 254, 4, 20, 253, 7}},
        // Header errors.
        {"manufacturer", "\x0b" + PcxHeader(2, 1, 8, 3, 2).substr(1) + std::string(6, 0), 13, 255, {}},
        {"short-header", PcxHeader(2, 1, 8, 3, 2).substr(0, 127), 1, 255, {}},
        {"empty", "", 1, 255, {}},
        {"2-planes", PcxHeader(8, 1, 1, 2, 1) + std::string(2, 0), 15, 255, {}},
        {"8-bit-4-planes", PcxHeader(2, 1, 8, 4, 2) + std::string(8, 0), 15, 255, {}},
        {"4-bit-1-plane", PcxHeader(2, 1, 4, 1, 1) + std::string(2, 0), 15, 255, {}},
        {"bytes-per-line-short", PcxHeader(9, 1, 8, 3, 8) + std::string(24, 0), 10, 255, {}},
        {"mono-bytes-per-line-short", PcxHeader(17, 1, 1, 1, 2) + std::string(2, 0), 10, 255, {}},
        {"xmax-below-xmin",
         []
         {
             std::string h = PcxHeader(2, 1, 8, 3, 2);
             h[4] = 5; // x min 5, x max 1
             return h + std::string(6, 0);
         }(),
         10,
         255,
         {}},
        // Truncated or hollow files are reported, not decoded from nothing.
        {"no-data", PcxHeader(2, 2, 8, 3, 2), 1, 255, {}},
        {"data-short", PcxHeader(4, 4, 8, 3, 4, 0) + std::string(47, 1), 1, 255, {}},
        {"huge-header-tiny-file", PcxHeader(20000, 10000, 8, 3, 20000) + Bytes({255, 0, 255, 0}), 1, 255, {}},
        {"palette-file-too-short",
         PcxHeader(2, 1, 8, 1, 2) + Bytes({1, 2}) + std::string(100, 0),
         1,
         255,
         {}},
        // The run-length data passes the header check (one run could fill it) but ends early.
        {"runs-end-early", PcxHeader(40, 2, 8, 3, 40) + Bytes({255, 1, 1, 2, 3, 4, 5, 6, 7, 8}), 0, 1, {}},
    };
    for (const HandCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatPCX);
        EXPECT_EQ(d.headerResult, c.header);
        if (c.header != 0)
            continue;
        EXPECT_EQ(d.decodeResult, c.decode);
        if (c.decode != 0 || c.rgb.empty())
            continue;
        std::string oracle(c.rgb.begin(), c.rgb.end());
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], oracle, 3));
    }
}

TEST(PcxLoader, CountBytesAnywhereInLongDataDecode)
{
    // Long files are decoded in chunks: put a count byte on each of the first offsets around
    // the chunk size, so that it ends one chunk and its value starts the next.
    const uint32_t width = 1000, height = 23;
    const size_t total = size_t(width) * 3 * height;
    for (size_t countAt : {size_t(65534), size_t(65535), size_t(65536), size_t(4095)})
    {
        SCOPED_TRACE(countAt);
        std::string data(countAt, '\x01');
        data += Bytes({192 + 5, 7});
        data += std::string(total - countAt - 5, '\x02');
        fmt_test::Decoded d =
            fmt_test::DecodeBytes(PcxHeader(width, height, 8, 3, width) + data, ImageFormatPCX);
        ASSERT_TRUE(d.Ok());
        std::string expected;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (int plane = 0; plane < 3; ++plane)
                {
                    const size_t at = size_t(y) * width * 3 + plane * width + x;
                    expected += char(at < countAt ? 1 : at < countAt + 5 ? 7 : 2);
                }
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], expected, 3));

        // The same cut right after the count byte: the run's value is missing.
        fmt_test::Decoded cut = fmt_test::DecodeBytes(
            PcxHeader(width, height, 8, 3, width) + data.substr(0, countAt + 1), ImageFormatPCX);
        EXPECT_EQ(cut.headerResult, 0);
        EXPECT_EQ(cut.decodeResult, 1);
    }
}

using RecordingListener = fmt_test::ProgressSequence;

TEST(PcxLoader, ReportsProgressPerRow)
{
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(5, 3, RandomPixels(5, 3, 3))};
    const std::string path = testenv::MakeScratchDir("pcxprog") + "p.pcx";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPCX, layers), 0);
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    RecordingListener listener;
    image->SetProgressListener(&listener);
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
    std::vector<unsigned char> buffer(5 * 3 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = buffer.data();
    ASSERT_EQ(image->Decode(path.c_str()), 0);
    EXPECT_EQ(listener.calls, (std::vector<int>{-1003, 0, 1, 2, -1}));
}

TEST(PcxLoader, PreviewSamplesRowsAndColumnsAndLeavesAlpha)
{
    const uint32_t width = 37, height = 23;
    const std::vector<unsigned char> bgra = RandomPixels(width, height, 11);
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(width, height, bgra)};
    const std::string path = testenv::MakeScratchDir("pcxprev") + "p.pcx";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPCX, layers), 0);
    // 23 * 16 / 37 rows
    EXPECT_TRUE(fmt_test::PreviewSamples(testenv::ReadFile(path), ImageFormatPCX, 16, 16, 16, 9, bgra, width,
                                         height));
}

TEST(PcxSaver, RefusesWhatItCannotWriteAndReportsWriteErrors)
{
    GImageLoaderPool pool;
    auto encode = [&](std::vector<fmt_test::Layer>& layers, std::string& target)
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatPCX);
        for (fmt_test::Layer& layer : layers)
        {
            layer.desc.pixels = layer.pixels.data();
            image->AddLayerDesc(layer.desc);
        }
        GMemStream stream(target.data(), int(target.size()), GStream::AccessReadWrite);
        return image->GetLoader()->Encode(stream, *image);
    };
    std::string big(1 << 16, '\0');
    std::vector<fmt_test::Layer> none;
    EXPECT_EQ(encode(none, big), 6);
    std::vector<fmt_test::Layer> two{fmt_test::MakeLayer(4, 4, {}), fmt_test::MakeLayer(4, 4, {})};
    EXPECT_EQ(encode(two, big), 6);
    std::vector<fmt_test::Layer> bpp{fmt_test::MakeLayer(4, 4, {})};
    bpp[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(encode(bpp, big), 7);
    std::vector<fmt_test::Layer> wide{fmt_test::MakeLayer(65536, 1, {})};
    EXPECT_EQ(encode(wide, big), 10); // the header cannot hold it

    // A stream that takes the header but not all of the data: a failed save, not a short file.
    std::vector<fmt_test::Layer> layer{fmt_test::MakeLayer(40, 40, RandomPixels(40, 40, 5))};
    for (size_t size : {size_t(0), size_t(100), size_t(128), size_t(1000)})
    {
        std::string small(size, '\0');
        EXPECT_EQ(encode(layer, small), 1) << size;
    }
    EXPECT_EQ(encode(layer, big), 0);
}

TEST(PcxLoader, LoaderAnswers)
{
    GImageLoaderPool pool;
    GImageLoader* loader = pool.GetLoader(ImageFormatPCX);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetDescription(), "ZSoft Paintbrush");
    EXPECT_EQ(loader->GetExtensions(), "pcx");
    EXPECT_FALSE(loader->SupportsAlpha());
    EXPECT_TRUE(loader->IsStreamLoader());
    EXPECT_TRUE(loader->CanSave());
    EXPECT_FALSE(loader->HasEncodeOptions());
    EXPECT_FALSE(loader->HasDecodeOptions());
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatPCX);
    GEncodingLimits limits;
    image->GetEncodingLimits(limits);
    EXPECT_TRUE(limits.empty());
}
} // namespace

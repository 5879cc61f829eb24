/*
 * Writes PNG files to scratch directories, reads them with the image loader and compares result
 * codes, pixel format codes and pixels with ImageMagick's reading or with values worked out by
 * hand. The test files come from the PNG writer, from ImageMagick or from the loader's own
 * encoder, and some are damaged on purpose. Decoded pixels are four bytes each in the order blue,
 * green, red, alpha. Where a test drives an image directly, it reads the header first, then hands
 * over a pixel buffer, then decodes. Memory and time are measured in a forked child, which sends
 * its result codes back through a pipe.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "PngTestWriter.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using fmt_test::Quote;
using namespace png_test;
const char* const kConvert = "convert-im6.q16";

// Maps a PNG colour type and bit depth to the pixel format code that a decode should report. Grey,
// palette and grey with alpha add the depth to a base of 200, 100 or 300, so 4-bit palette gives
// 104; the RGB types give the bits per pixel instead, so 16-bit RGB gives 48.
int16_t ExpectedCode(int colorType, int depth)
{
    switch (colorType)
    {
    case 0:
        return int16_t(200 + depth);
    case 2:
        return depth == 8 ? 24 : 48;
    case 3:
        return int16_t(100 + depth);
    case 4:
        return int16_t(300 + depth);
    // Colour type 6, RGB with alpha, lands here: four samples of 8 or 16 bits make 32 or 64.
    default:
        return depth == 8 ? 32 : 64;
    }
}

// ImageMagick's 8-bit output truncates 16-bit samples (v * 255 / 65535); the loader rounds them
// (libpng's scaling). For 16-bit files the oracle is therefore read at 16 bits and rounded here,
// which compares exactly.
std::string Oracle(const std::string& path, int channels, int depth)
{
    if (depth != 16)
        return fmt_test::Oracle(path, channels);
    int status = 0;
    // "[0]" takes the first image only, and "-endian MSB" puts the high byte of each sample first,
    // which the loop below depends on when it joins byte pairs.
    const std::string wide =
        testenv::RunCommand(std::string(kConvert) + " " + Quote(path + "[0]") + " -depth 16 -endian MSB " +
                                (channels == 4 ? "rgba:-" : "rgb:-") + " 2>/dev/null",
                            &status);
    // A failed command gives an empty string rather than partial pixels.
    if (status != 0)
        return std::string();
    std::string out;
    // The bound i + 1 keeps the second byte of a pair inside the string, so a stray odd byte at
    // the end is ignored.
    for (size_t i = 0; i + 1 < wide.size(); i += 2)
    {
        const unsigned v = unsigned((unsigned char)wide[i]) << 8 | (unsigned char)wide[i + 1];
        // Adding half the divisor rounds to nearest. For 0x00ff this is (255 * 255 + 32767) /
        // 65535 = 1, where plain truncation would give 0.
        out += char((v * 255 + 32767) / 65535);
    }
    return out;
}

// Fixture for tests that need ImageMagick: the tool is checked before each test and a scratch
// directory is made for its files.
class PngFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert);
        dir = testenv::MakeScratchDir("png");
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + name + ".png";
        testenv::WriteFile(path, bytes);
        return path;
    }
    // File names are appended to this directly, so it has to end with a path separator.
    std::string dir;
};

struct Kind
{
    int colorType;
    int depth;
};
// The 15 pairs of colour type and bit depth that PNG permits. A pair outside this set would make
// an invalid file, not another case to decode.
const Kind kKinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                       {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

// Every colour type and bit depth, interlaced or not, with and without transparency chunk,
// against ImageMagick's reading of the same file; interlaced files equal their plain twins.
TEST_F(PngFiles, EveryColourTypeAndDepthDecodesAsImageMagickReadsIt)
{
    for (const Kind& k : kKinds)
    {
        for (bool withTransparency : {false, true})
        {
            // Bit 4 of the colour type marks an alpha channel; it is set in 4 and 6 and clear in
            // 0, 2 and 3.
            if (withTransparency && (k.colorType & 4))
                continue; // types with an alpha channel have no transparency chunk
            // Lives outside the interlace loop because the first pass, not interlaced, fills it
            // and the second compares against it. The order false, true therefore matters.
            std::vector<unsigned char> plain;
            for (bool interlace : {false, true})
            {
                const std::string name = "t" + std::to_string(k.colorType) + "_" + std::to_string(k.depth) +
                                         (interlace ? "_i" : "") + (withTransparency ? "_trns" : "");
                SCOPED_TRACE(name);
                PngPicture p = MakePicture(k.colorType, k.depth, interlace);
                if (withTransparency)
                    AddTransparency(p);
                const std::string path = Write(name, p.Bytes());
                const fmt_test::Decoded d = fmt_test::DecodeFile(path);
                // Stops the test here on failure, since the checks below index the first layer.
                ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
                EXPECT_EQ(d.format, ImageFormatPNG);
                EXPECT_EQ(d.pixelFormat, ExpectedCode(k.colorType, k.depth));
                ASSERT_EQ(d.layers.size(), 1u);
                // MakePicture was called without a size, so 37 by 23 are its defaults; a change of
                // those defaults has to be repeated here.
                EXPECT_EQ(d.layers[0].desc.width, 37u);
                EXPECT_EQ(d.layers[0].desc.height, 23u);
                EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], Oracle(path, 4, k.depth), 4));
                if (withTransparency)
                {
                    // Counts alpha bytes, every fourth byte from offset 3. Without this count a
                    // picture in which no pixel has the transparent colour would pass the
                    // comparison and prove nothing about the chunk.
                    size_t clear = 0;
                    for (size_t i = 3; i < d.layers[0].pixels.size(); i += 4)
                        clear += d.layers[0].pixels[i] == 0;
                    EXPECT_GE(clear, 6u) << "the transparent colour did not become alpha 0";
                }
                if (!interlace)
                {
                    plain = d.layers[0].pixels;
                }
                else
                {
                    EXPECT_TRUE(plain == d.layers[0].pixels) << "differs from the plain twin";
                }
            }
        }
    }
}

// Files of a real encoder: filters of every kind, compressed data, ImageMagick's own chunks.
TEST_F(PngFiles, ImageMagickFilesDecodeExactly)
{
    // The fixed seed makes the fractal the same on each run, so a failure can be repeated.
    ASSERT_TRUE(fmt_test::Convert("-seed 5 -size 97x61 plasma:fractal " + Quote(dir + "src.png")));
    // Uses the brightness of a white to black gradient as the alpha channel, so alpha falls from
    // opaque at the top to clear at the bottom.
    ASSERT_TRUE(fmt_test::Convert(
        Quote(dir + "src.png") +
        " '(' -size 97x61 gradient:white-black ')' -alpha off -compose CopyOpacity -composite " +
        Quote(dir + "alpha.png")));
    // One conversion: the source picture, the ImageMagick arguments ending in an output format
    // prefix, and the code and sample depth the resulting file should show.
    struct Case
    {
        const char* name;
        const char* source;
        const char* args;
        int16_t code;
        int depth;
    };
    const Case cases[] = {
        {"rgb8", "src.png", "PNG24:", 24, 8},
        {"rgba8", "alpha.png", "PNG32:", 32, 8},
        {"rgb16", "src.png", "PNG48:", 48, 16},
        {"rgba16", "alpha.png", "PNG64:", 64, 16},
        {"palette", "src.png", "PNG8:", 108, 8},
        {"grey", "src.png", "-colorspace gray -depth 8 PNG:", 208, 8},
        {"grey16", "src.png", "-colorspace gray -depth 16 PNG:", 216, 16},
        {"rgb8i", "src.png", "-interlace PNG PNG24:", 24, 8},
        {"rgba16i", "alpha.png", "-interlace PNG PNG64:", 64, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string args = c.args;
        // Splits the arguments at the last space, because options go before the output name while
        // the format prefix is glued to it. "-interlace PNG PNG64:" becomes the options
        // "-interlace PNG" and the prefix "PNG64:"; "PNG24:" has no space and is all prefix.
        const size_t colon = args.rfind(' ');
        const std::string options = colon == std::string::npos ? "" : args.substr(0, colon);
        const std::string prefix = colon == std::string::npos ? args : args.substr(colon + 1);
        const std::string path = dir + c.name + ".png";
        ASSERT_TRUE(fmt_test::Convert(Quote(dir + c.source) + " " + options + " " + Quote(prefix + path)));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.pixelFormat, c.code);
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], Oracle(path, 4, c.depth), 4));
    }
}

// "DecodeAlpha" false: the colours as ImageMagick reads them, every pixel opaque, also where a
// palette entry or a grey or RGB colour was marked transparent.
TEST_F(PngFiles, DecodeAlphaOffMakesEveryPixelOpaque)
{
    GImageLoaderPool pool;
    // Checked first because the next line dereferences the pointer.
    ASSERT_NE(pool.GetDecodeOptions(ImageFormatPNG), nullptr);
    // The option belongs to this pool, so it takes effect only because the same pool is passed to
    // DecodeFile below.
    pool.GetDecodeOptions(ImageFormatPNG)->SetBool("DecodeAlpha", false);
    for (const Kind& k : kKinds)
    {
        // Interlaces just the 8-bit pictures, so both the interlaced and the plain read are run
        // with alpha switched off.
        PngPicture p = MakePicture(k.colorType, k.depth, k.depth == 8);
        if (!(k.colorType & 4))
            AddTransparency(p);
        const std::string name = "opaque" + std::to_string(k.colorType) + "_" + std::to_string(k.depth);
        SCOPED_TRACE(name);
        const std::string path = Write(name, p.Bytes());
        const fmt_test::Decoded d = fmt_test::DecodeFile(path, &pool);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        // Compares three channels, the colours alone; alpha cannot come from ImageMagick here, as
        // it would still report the transparent pixels. The loop below checks it instead.
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], Oracle(path, 3, k.depth), 3));
        for (size_t i = 3; i < d.layers[0].pixels.size(); i += 4)
            ASSERT_EQ(d.layers[0].pixels[i], 255) << "pixel " << i / 4;
    }
}

TEST(PngDecode, PaletteTransparencyAndCodes)
{
    const std::string dir = testenv::MakeScratchDir("pngcodes");
    // 2 x 1 palette picture, index 1 transparent.
    PngPicture p;
    p.width = 2;
    p.height = 1;
    p.colorType = 3;
    p.bitDepth = 8;
    p.samples = {0, 1};
    p.palette = std::string("\x10\x20\x30\x40\x50\x60", 6);
    // One alpha byte for each palette entry. The explicit length keeps the zero byte; without it
    // the string would end after the first entry and index 1 would stay opaque.
    p.transparency = std::string("\xff\x00", 2);
    testenv::WriteFile(dir + "pal.png", p.Bytes());
    fmt_test::Decoded d = fmt_test::DecodeFile(dir + "pal.png");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.pixelFormat, 108);
    // Palette entries are stored red, green, blue and come out reversed: entry 0, 10 20 30,
    // becomes 30 20 10 with alpha ff.
    const unsigned char want[8] = {0x30, 0x20, 0x10, 0xff, 0x60, 0x50, 0x40, 0x00};
    EXPECT_EQ(0, memcmp(d.layers[0].pixels.data(), want, 8));

    // 1-bit grey: black and white, code 201.
    PngPicture g;
    g.width = 10;
    g.height = 1;
    g.colorType = 0;
    g.bitDepth = 1;
    // One element for each pixel, not packed bits. Ten pixels of one bit need two bytes in the
    // file, so the row ends inside a byte and the unused bits must not show up as pixels.
    g.samples = {0, 1, 1, 0, 1, 0, 0, 0, 1, 1};
    testenv::WriteFile(dir + "bw.png", g.Bytes());
    d = fmt_test::DecodeFile(dir + "bw.png");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.pixelFormat, 201);
    for (int x = 0; x < 10; ++x)
    {
        const unsigned char v = g.samples[x] ? 255 : 0;
        const unsigned char* px = &d.layers[0].pixels[size_t(x) * 4];
        EXPECT_TRUE(px[0] == v && px[1] == v && px[2] == v && px[3] == 255) << x;
    }

    // 16-bit RGB: code 48, samples scaled to 8 bits with rounding.
    PngPicture w;
    w.width = 3;
    w.height = 1;
    w.colorType = 2;
    w.bitDepth = 16;
    // Chosen around the rounding limits: 0x807f is 127.996 on the 8-bit scale and must become 128,
    // and 0xfe80 is 253.5 and must become 254, where truncation would give 127 and 253.
    w.samples = {0xffff, 0x8080, 0x0000, 0x1234, 0x807f, 0x00ff, 0xfe80, 0x7f80, 0x0100};
    testenv::WriteFile(dir + "wide.png", w.Bytes());
    d = fmt_test::DecodeFile(dir + "wide.png");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.pixelFormat, 48);
    for (int i = 0; i < 9; ++i)
    {
        const int expected = (w.samples[i] * 255 + 32767) / 65535;
        // Sample 3 is the red of the second pixel: pixel 3 / 3 = 1, channel 2 - 0 = 2, so byte 6.
        const int channel = 2 - i % 3; // stored blue, green, red
        EXPECT_EQ(d.layers[0].pixels[size_t(i / 3) * 4 + channel], expected) << i;
    }
}

TEST(PngResolution, PhysicalSizeInAndOut)
{
    const std::string dir = testenv::MakeScratchDir("pngres");
    // The values of a physical size chunk and the resolution expected from them; with phys false
    // the file has no such chunk.
    struct Case
    {
        bool phys;
        uint32_t x, y;
        int unit;
        uint32_t dpiX, dpiY;
    };
    // Unit 1 means pixels per metre, and a metre is 39.37 inches: 3780 * 0.0254 = 96.01 gives 96,
    // and 2835 gives 72. Unit 0 states only an aspect ratio, so the resolution stays 0, as it does
    // without the chunk.
    const Case cases[] = {
        {true, 11811, 11811, 1, 300, 300},
        {true, 3780, 2835, 1, 96, 72},
        {true, 11811, 11811, 0, 0, 0},
        {false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        PngPicture p = MakePicture(2, 8, false, 4, 3);
        p.phys = c.phys;
        p.xppm = c.x;
        p.yppm = c.y;
        p.unit = c.unit;
        testenv::WriteFile(dir + "r.png", p.Bytes());
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "r.png");
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.hResolution, c.dpiX) << c.x;
        EXPECT_EQ(d.vResolution, c.dpiY) << c.y;
    }

    // 300 and 72 dpi go out as 11811 and 2834 pixels per metre, and come back.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(5, 4, std::vector<unsigned char>(80, 0x80))};
    // 72 / 0.0254 is 2834.6, and the saved value drops the fraction. Reading 2834 back gives
    // 71.98, so the reader has to round to return 72.
    ASSERT_EQ(fmt_test::EncodeFile(dir + "out.png", ImageFormatPNG, layers, nullptr, 300, 72), 0);
    const std::string bytes = testenv::ReadFile(dir + "out.png");
    const size_t at = bytes.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    auto be32 = [&](size_t i)
    {
        // Each byte goes through unsigned char so that values from 0x80 up are not sign extended,
        // and is widened before the shift so that the top byte fits.
        return uint32_t((unsigned char)bytes[i]) << 24 | uint32_t((unsigned char)bytes[i + 1]) << 16 |
               uint32_t((unsigned char)bytes[i + 2]) << 8 | uint32_t((unsigned char)bytes[i + 3]);
    };
    // The position found is that of the chunk's four-letter type, so the horizontal value starts 4
    // bytes on, the vertical one 8 and the unit byte 12.
    EXPECT_EQ(be32(at + 4), 11811u);
    EXPECT_EQ(be32(at + 8), 2834u);
    EXPECT_EQ(bytes[at + 12], 1);
    const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "out.png");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 300u);
    EXPECT_EQ(d.vResolution, 72u);
}

// Builds a picture that repeats exactly for the same seed, as the C++ standard fixes the output of
// mt19937. It mixes smooth ramps with noise, so compression has something to gain and wrong rows
// or channels show up.
std::vector<unsigned char> NoisyPicture(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bgra(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            unsigned char* p = &bgra[(size_t(y) * width + x) * 4];
            p[0] = (unsigned char)(x * 3);
            // Each seventh row has constant green, the others random bytes.
            p[1] = (unsigned char)(y % 7 == 0 ? 200 : random());
            p[2] = (unsigned char)(x * y);
            // Alpha rises with the row but stays below 255: for a height of 47 the last row has 46
            // * 255 / 47 = 249. No pixel is opaque by itself, so a file saved without alpha
            // differs clearly from one saved with it.
            p[3] = (unsigned char)(y * 255 / height);
        }
    return bgra;
}

// "EncodeAlpha" picks colour type 6 or 2; what was written reads back in ImageMagick with the same
// pixels; "CompressionLevel" reaches zlib (its header tells the level class) and changes the size.
TEST_F(PngFiles, SavedFilesReadBackInImageMagick)
{
    const uint32_t w = 83, h = 47;
    const std::vector<unsigned char> bgra = NoisyPicture(w, h, 9);
    struct Case
    {
        bool alpha;
        int level;
        int levelClass; // the top bits of the zlib stream's second byte
    };
    // zlib records a class instead of the level: 0 for levels 0 and 1, 1 for 2 to 5, 2 for 6 and 3
    // above that. Level -1 asks for zlib's default, which is 6, hence class 2.
    const Case cases[] = {{true, -1, 2}, {false, -1, 2}, {true, 0, 0}, {true, 9, 3}, {false, 3, 1}};
    size_t storedSize = 0, bestSize = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.alpha) + " level " + std::to_string(c.level));
        GParamSet options;
        options.SetBool("EncodeAlpha", c.alpha);
        options.SetInt("CompressionLevel", c.level);
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(w, h, bgra)};
        const std::string path = dir + "saved.png";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPNG, layers, &options, 72, 72), 0);
        const std::string bytes = testenv::ReadFile(path);
        // The signature takes 8 bytes and the whole header chunk 25, so the fixed offsets read
        // below lie inside the file.
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], 8);               // bit depth
        EXPECT_EQ(bytes[25], c.alpha ? 6 : 2); // colour type
        EXPECT_EQ(bytes[28], 0);               // not interlaced
        const size_t idat = bytes.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        // The type name is 4 bytes long and the zlib stream starts after it, so its second byte is
        // at offset 5. A byte of 0x9c, for example, gives class 2. The cast keeps such a byte from
        // being shifted as a negative number.
        EXPECT_EQ((unsigned char)bytes[idat + 5] >> 6, c.levelClass);
        if (c.level == 0)
            storedSize = bytes.size();
        if (c.level == 9)
            bestSize = bytes.size();

        // The expected pixels: the original ones when alpha is saved, and the same colours made
        // opaque when it is not.
        fmt_test::Layer written = layers[0];
        if (!c.alpha)
            for (size_t i = 3; i < written.pixels.size(); i += 4)
                written.pixels[i] = 255;
        EXPECT_TRUE(fmt_test::PixelsMatch(written, fmt_test::Oracle(path, 4), 4));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.layers[0].pixels, written.pixels);
    }
    // Level 0 stores the data uncompressed, so the file must exceed the raw 83 * 47 * 4 = 15604
    // bytes. Both sizes come from cases with alpha, so they compare like with like.
    EXPECT_GT(storedSize, size_t(w) * h * 4);
    EXPECT_LT(bestSize, storedSize);
}

TEST(PngSave, RefusesWhatItCannotWrite)
{
    const std::string dir = testenv::MakeScratchDir("pngsave");
    GImageLoaderPool pool;
    std::vector<fmt_test::Layer> none;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "a.png", ImageFormatPNG, none), 6);
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 1))};
    // Only the description is changed; the pixel data still holds 2 * 2 * 4 bytes. The refusal
    // with 7 therefore rests on the stated depth alone.
    layers[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "b.png", ImageFormatPNG, layers), 7);

    // A file that cannot be created: 1, straight from the loader.
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatPNG);
    fmt_test::Layer layer = fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 1));
    image->AddLayerDesc(layer.desc);
    auto* loader = image->GetLoader();
    EXPECT_EQ(loader->Encode((dir + "no/such/folder/c.png").c_str(), *image), 1);
    // A full disk: libpng's write error comes back as 11, not as success.
    if (access("/dev/full", W_OK) == 0)
    {
        // On Linux this device opens normally and then fails each write for lack of space, so the
        // error arises while writing, unlike the failed creation above.
        EXPECT_EQ(loader->Encode("/dev/full", *image), 11);
    }
}

using CountingListener = fmt_test::ProgressRecorder;

TEST(PngProgress, OneStepPerRowAndPass)
{
    const std::string dir = testenv::MakeScratchDir("pngprogress");
    for (bool interlace : {false, true})
    {
        testenv::WriteFile(dir + "p.png", MakePicture(6, 8, interlace, 9, 11).Bytes());
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        // With no preview request this only fills in the layer descriptions; the caller then
        // supplies the buffer and states its depth before decoding.
        ASSERT_EQ(image->ReadHeader((dir + "p.png").c_str(), nullptr), 0);
        std::vector<unsigned char> buffer(9 * 11 * 4);
        image->GetLayerDescs()[0].pixels = buffer.data();
        image->GetLayerDescs()[0].bitsPerPixel = 32;
        CountingListener listener;
        // Attached after the header read, so what is recorded belongs to the decode alone.
        image->SetProgressListener(&listener);
        ASSERT_EQ(image->Decode((dir + "p.png").c_str()), 0);
        // PNG interlacing has seven passes, and each counts all 11 rows, which makes 77 steps
        // against 11 for a plain file.
        const int passes = interlace ? 7 : 1;
        // The braces make a vector with one element, so this checks both that progress began once
        // and that it announced the right total.
        ASSERT_EQ(listener.begins, std::vector<int>{11 * passes});
        ASSERT_EQ(listener.steps.size(), size_t(11 * passes));
        for (int i = 0; i < 11 * passes; ++i)
            EXPECT_EQ(listener.steps[i], i);
        EXPECT_EQ(listener.ends, 1);
    }
}

// The preview samples the nearest pixels, interlaced or not, alpha from the file or 0.
TEST(PngPreview, SamplesTheNearestPixels)
{
    const std::string dir = testenv::MakeScratchDir("pngpreview");
    for (const Kind& k : {Kind{2, 8}, Kind{6, 16}, Kind{3, 4}, Kind{0, 2}})
    {
        std::vector<unsigned char> reference;
        for (bool interlace : {false, true})
        {
            SCOPED_TRACE(std::to_string(k.colorType) + "/" + std::to_string(k.depth) +
                         (interlace ? " interlaced" : ""));
            const std::string path = dir + "p.png";
            testenv::WriteFile(path, MakePicture(k.colorType, k.depth, interlace, 101, 67).Bytes());
            const fmt_test::Decoded full = fmt_test::DecodeFile(path);
            ASSERT_TRUE(full.Ok());

            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            // The fill value shows afterwards which bytes the preview wrote.
            std::vector<unsigned char> box(40 * 30 * 4, 0xee);
            GPreviewRequest request;
            request.maxWidth = 40;
            request.maxHeight = 30;
            request.pixels = box.data();
            ASSERT_EQ(image->ReadHeader(path.c_str(), &request), 0);
            ASSERT_EQ(request.width, 40u);
            // The width limit decides the scale: 40 * 67 / 101 rounds down to 26 rows, within the
            // allowed 30.
            ASSERT_EQ(request.height, 40u * 67 / 101);
            // Source steps in 16.16 fixed point. Here sx is 165478, so column 39 reads source
            // column 39 * 165478 >> 16 = 98. Since the steps are rounded down, the computed
            // position stays inside the 101 by 67 source.
            const uint64_t sx = 101 * 65536 / 40, sy = 67 * 65536 / request.height;
            const bool alpha = k.colorType & 4;
            for (uint32_t y = 0; y < request.height; ++y)
                for (uint32_t x = 0; x < request.width; ++x)
                {
                    const unsigned char* got = &box[(y * 40 + x) * 4];
                    const unsigned char* want =
                        &full.layers[0].pixels[(((y * sy) >> 16) * 101 + ((x * sx) >> 16)) * 4];
                    // Compares the colours only, because alpha follows another rule: a file
                    // without an alpha channel gives 0 in the preview, whereas the full decode
                    // makes such pixels opaque.
                    ASSERT_EQ(0, memcmp(got, want, 3)) << x << "," << y;
                    ASSERT_EQ(got[3], alpha ? want[3] : 0) << x << "," << y;
                }
            // Below the preview the box is untouched.
            EXPECT_EQ(box[size_t(29 * 40) * 4], 0xee) << "row beyond the preview height";
            // The plain file comes first and leaves its box here; the interlaced one must then
            // match it byte for byte, untouched rows included.
            if (reference.empty())
            {
                reference = box;
            }
            else
            {
                EXPECT_TRUE(reference == box);
            }
        }
    }
}

// A damaged or extreme file with the codes expected from the header read and from the decode.
struct ErrorCase
{
    const char* what;
    std::string bytes;
    unsigned char header;
    unsigned char decode; // 255: not reached
};

// Builds the signature and a header chunk, 33 bytes in all, without checking the values, so that
// impossible sizes and depths can be written. The last three header bytes are compression, filter
// and interlace method. Callers append whatever chunks should follow.
std::string WithIhdr(uint32_t width, uint32_t height, int depth, int type)
{
    std::string ihdr = Be32(width) + Be32(height) + std::string{char(depth), char(type), 0, 0, 0};
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr);
}

TEST(PngErrors, BadFilesGiveTheirCodes)
{
    const std::string good = MakePicture(2, 8, false, 30, 20).Bytes();
    std::string badCrc = good;
    // The checksum follows 8 bytes of signature, 4 of length, 4 of type and 13 of header data, so
    // it starts at byte 29.
    badCrc[29] ^= 1; // IHDR's CRC
    std::string badData = good;
    const size_t idat = good.find("IDAT");
    // The low four bits of the first zlib byte name the method and must be 8; here they are 2.
    badData[idat + 4] = 0x12; // not a zlib header
    std::string badSignature = good;
    // The first four bytes stay intact, so the file still counts as PNG and fails later, with 11
    // where an unrelated file gives 13.
    badSignature[6] = 'x';
    // The end chunk carries no data and so takes 12 bytes: length, type and checksum. All pixels
    // have been read by then, so its absence must not fail the decode.
    std::string noIend = good.substr(0, good.size() - 12);
    // The three oversized pictures must be refused from the header, before a buffer is allocated.
    // A width of 100000 passes libpng's limit and fails with 10 on its pixel count, while 200000
    // already fails with 11. The 16000 by 16000 one would need 1,024,000,000 bytes for its pixels.
    const ErrorCase cases[] = {
        {"empty file", "", 13, 255},
        {"not a PNG", "GIF89a and more bytes", 13, 255},
        {"rest of the signature wrong", badSignature, 11, 255},
        {"IHDR checksum wrong", badCrc, 11, 255},
        {"cut inside the image data", good.substr(0, idat + 200), 0, 11},
        {"image data not zlib", badData, 0, 11},
        {"no end chunk", noIend, 0, 0},
        {"width zero", WithIhdr(0, 5, 8, 2) + Chunk("IEND", ""), 11, 255},
        {"bit depth 16 for a palette", WithIhdr(5, 5, 16, 3) + Chunk("IEND", ""), 11, 255},
        {"wider than libpng is let read", WithIhdr(200000, 4, 8, 2) + Chunk("IEND", ""), 11, 255},
        {"more pixels than the program accepts",
         WithIhdr(100000, 100000, 1, 0) + Chunk("IDAT", ZlibStored(std::string(20000, 0))), 10, 255},
        {"a gigabyte from a few bytes", WithIhdr(16000, 16000, 8, 6) + Chunk("IDAT", ZlibStored("abc")), 11,
         255},
    };
    const std::string dir = testenv::MakeScratchDir("pngerrors");
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        testenv::WriteFile(dir + "e.png", c.bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "e.png");
        EXPECT_EQ(int(d.headerResult), int(c.header));
        EXPECT_FALSE(d.insaneSize);
        // Where the header read fails, no layer may be left that looks usable.
        if (c.decode != 255)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode));
        }
        else
        {
            EXPECT_TRUE(d.layers.empty());
        }
    }
    fmt_test::Decoded missing = fmt_test::DecodeFile(dir + "missing.png");
    EXPECT_EQ(missing.headerResult, 13);

    // Decoding without a buffer: 12.
    testenv::WriteFile(dir + "g.png", good);
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeader((dir + "g.png").c_str(), nullptr), 0);
    EXPECT_EQ(image->Decode((dir + "g.png").c_str()), 12);
    // A file that grew since its header was read is not poured into the smaller buffer.
    std::vector<unsigned char> buffer(30 * 20 * 4);
    image->GetLayerDescs()[0].pixels = buffer.data();
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    // Decode gets the path again and can meet a different picture than the header read did. One
    // more column needs 31 * 20 * 4 = 2480 bytes, but the buffer holds 2400.
    testenv::WriteFile(dir + "g.png", MakePicture(2, 8, false, 31, 20).Bytes());
    EXPECT_EQ(image->Decode((dir + "g.png").c_str()), 10);
}

// After libpng errors the next files still load: nothing of a failed read lingers.
TEST(PngErrors, FailuresLeaveNothingBehind)
{
    const std::string dir = testenv::MakeScratchDir("pngagain");
    const std::string good = MakePicture(6, 8, true, 19, 13).Bytes();
    for (int round = 0; round < 20; ++round)
    {
        // The cuts run from 60 to 193 bytes, all past the 33 bytes of signature and header chunk,
        // so the failures happen at different depths of the read.
        testenv::WriteFile(dir + "bad.png", good.substr(0, 60 + round * 7));
        const fmt_test::Decoded bad = fmt_test::DecodeFile(dir + "bad.png");
        EXPECT_FALSE(bad.Ok());
        // A good file is decoded after each failure in the same process, so state left over from
        // the failed read would show at once.
        testenv::WriteFile(dir + "good.png", good);
        const fmt_test::Decoded ok = fmt_test::DecodeFile(dir + "good.png");
        ASSERT_TRUE(ok.Ok());
    }
}
// What reading a file costs, measured in a child process: the results of the header read, the
// decode and a preview, the most memory the child held (and what this process held when it
// forked), and the time.
struct ReadCost
{
    // Set only when the child has finished cleanly and sent its results; until then the other
    // values mean nothing.
    bool measured = false;
    int header = -1;
    int decode = -1;
    int preview = -1;
    long peakKilobytes = 0;
    long forkedKilobytes = 0;
    double seconds = 0;
};

// The second number in statm counts resident pages, so 1000 pages of 4096 bytes give 4000
// kilobytes. Returns -1 when the figure cannot be read.
long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const bool read = fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Reads the file in a forked child, because a process's peak memory never falls again and earlier
// tests would hide the cost of this read. The child reports three result codes through the pipe;
// the kernel reports its peak memory when it is reaped.
ReadCost MeasureRead(const std::string& path)
{
    ReadCost cost;
    int fds[2];
    if (pipe(fds) != 0)
        return cost;
    // Taken before the fork, as the child starts out with this process's memory and its peak has
    // to be judged against that.
    const long before = ResidentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        std::vector<unsigned char> box(16 * 16 * 4);
        GPreviewRequest request;
        request.maxWidth = request.maxHeight = 16;
        request.pixels = box.data();
        const unsigned char results[3] = {d.headerResult, d.decodeResult,
                                          image->ReadHeader(path.c_str(), &request)};
        // _exit skips the exit handlers and output buffers inherited from the parent, so test
        // output is not printed twice.
        _exit(write(fds[1], results, 3) == 3 ? 0 : 1);
    }
    // The parent must close its copy of the write end before reading; otherwise a child that dies
    // without writing would leave the read waiting forever.
    close(fds[1]);
    if (child < 0)
    {
        close(fds[0]);
        return cost;
    }
    unsigned char results[3] = {255, 255, 255};
    const bool got = read(fds[0], results, 3) == 3;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 comes first in the condition so that the child is reaped even when the read came up
    // short. It also yields the usage of this child alone, not of all children so far.
    if (wait4(child, &status, 0, &usage) != child || !got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.header = results[0];
    cost.decode = results[1];
    cost.preview = results[2];
    cost.peakKilobytes = usage.ru_maxrss;
    cost.forkedKilobytes = before;
    cost.measured = true;
    return cost;
}

// A few bytes that declare a chunk of 2 GiB must not make libpng take (and clear) 2 GiB, in the
// header read or in the preview: the file browser meets such files by the hundred. Each is
// refused at once, as the end of the file comes long before the chunk's end.
TEST(PngErrors, HugeDeclaredChunksCostNeitherMemoryNorTime)
{
    const std::string dir = testenv::MakeScratchDir("pnghuge");
    const std::string start = WithIhdr(1, 1, 8, 2);
    for (const char* type : {"tEXt", "zTXt", "iTXt", "eXIf", "sPLT"})
    {
        SCOPED_TRACE(type);
        // 54 bytes: the signature, the header chunk and the start of a chunk of 2 GiB - 1 bytes.
        std::string bytes = start + Be32(0x7fffffff) + type + std::string("Comment\0abcde", 13);
        ASSERT_EQ(bytes.size(), 54u);
        const std::string path = dir + type + ".png";
        ASSERT_TRUE(testenv::WriteFile(path, bytes));
        const ReadCost cost = MeasureRead(path);
        ASSERT_TRUE(cost.measured) << "the measuring child failed";
        EXPECT_EQ(cost.header, 11);
        EXPECT_EQ(cost.preview, 11);
        // Allows 64 MiB for the ordinary cost of reading, far below the 2 GiB that the chunk
        // claims.
        EXPECT_LT(cost.peakKilobytes, cost.forkedKilobytes + 64 * 1024);
        EXPECT_LT(cost.seconds, 5.0);
    }
}

// The chunks skipped unread change nothing of the picture.
TEST(PngDecode, TextAndOtherUnusedChunksAreSkipped)
{
    const PngPicture picture = MakePicture(2, 8, false, 19, 7);
    const std::string plain = picture.Bytes();
    // Signature and header chunk: the header must stay the first chunk, so the extras can go in
    // here at the earliest.
    const size_t afterHeader = 8 + 25;
    const std::string extras = Chunk("tEXt", std::string("Title\0Beach", 11)) +
                               Chunk("zTXt", std::string("Note\0\0", 6) + ZlibStored("compressed text")) +
                               Chunk("iTXt", std::string("Note\0\0\0en\0Note\0text", 19)) +
                               Chunk("eXIf", "MM\0\x2a\0\0\0\x08\0\0");
    // Placed before the image data, the extras have to be passed over in the header read as well
    // as in the decode.
    const std::string withText = plain.substr(0, afterHeader) + extras + plain.substr(afterHeader);
    const std::string dir = testenv::MakeScratchDir("pngtext");
    ASSERT_TRUE(testenv::WriteFile(dir + "plain.png", plain));
    ASSERT_TRUE(testenv::WriteFile(dir + "text.png", withText));
    const fmt_test::Decoded a = fmt_test::DecodeFile(dir + "plain.png");
    const fmt_test::Decoded b = fmt_test::DecodeFile(dir + "text.png");
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_TRUE(a.layers[0].pixels == b.layers[0].pixels);
}
} // namespace

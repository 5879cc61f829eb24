// GIF through the imaging kit: files made by ImageMagick read as it reads them (first frame,
// transparent pixels showing the black the picture is drawn over), pictures saved with at most
// 256 colours in all three codings, the encoding limits and the error codes.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using fmt_test::Decoded;
using fmt_test::Layer;

// The program the fixture asks for in SetUp, before any test that makes its files with it.
const char* const kConvert = "convert-im6.q16";

// Kit pictures are drawn over a black, fully transparent surface and made opaque afterwards:
// where ImageMagick sees a transparent pixel we see black.
::testing::AssertionResult MatchesOverBlack(const Layer& layer, const std::string& rgba)
{
    // Widened to size_t before the multiplication, so that the count is not worked out in 32 bits.
    const size_t count = size_t(layer.desc.width) * layer.desc.height;
    // Checked before the loop, which reads four oracle bytes for each pixel; output that is too
    // short would otherwise be read past its end.
    if (rgba.size() != count * 4)
        return ::testing::AssertionFailure()
               << "oracle has " << rgba.size() << " bytes for " << count << " pixels";
    for (size_t i = 0; i < count; ++i)
    {
        // The two buffers order their channels differently: ours is B, G, R, A and the oracle's is
        // R, G, B, A, so the expected bytes below swap the first and third.
        const unsigned char* p = &layer.pixels[i * 4];
        const unsigned char* o = reinterpret_cast<const unsigned char*>(rgba.data()) + i * 4;
        // Alpha only chooses between colour and black, without blending. Oracle 255,0,0,255 gives
        // the expected B,G,R 0,0,255, while 255,255,255,0 gives 0,0,0.
        const unsigned char want[3] = {o[3] ? o[2] : uint8_t(0), o[3] ? o[1] : uint8_t(0),
                                       o[3] ? o[0] : uint8_t(0)};
        // Our alpha must be 255 even where the oracle's is 0, since finished pictures are opaque.
        if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2] || p[3] != 255)
            return ::testing::AssertionFailure()
                   << "pixel " << i % layer.desc.width << "," << i / layer.desc.width << ": ours BGRA "
                   << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3])
                   << ", oracle RGBA " << int(o[0]) << "," << int(o[1]) << "," << int(o[2]) << ","
                   << int(o[3]);
    }
    return ::testing::AssertionSuccess();
}

// A picture of the given colours (0xRRGGBB), in blocks and noise so every coding has work.
Layer PictureOf(const std::vector<uint32_t>& colours, uint32_t width, uint32_t height, unsigned seed = 7)
{
    // The list of colours must not be empty, because both ways of picking below take a remainder
    // by its size.
    std::vector<unsigned char> px(size_t(width) * height * 4);
    // The standard fixes the sequence of mt19937 for a given seed, and the pick below uses a plain
    // remainder instead of a library distribution, whose results may differ between
    // implementations. A failing picture can therefore be made again exactly.
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Runs in the top half, noise in the bottom half.
            const size_t pick = y < height / 2 ? (x / 7 + y / 5) % colours.size() : random() % colours.size();
            // In the top half, x = 20 and y = 11 pick 20/7 + 11/5 = 2 + 2, entry 4. With ten
            // colours and a width of 97, row 0 alone reaches every entry, as x/7 runs from 0 to
            // 13, so no colour depends on the noise to appear.
            const uint32_t c = colours[pick];
            unsigned char* p = &px[(size_t(y) * width + x) * 4];
            // Layers hold blue first: 0x123456 is stored as 0x56, 0x34, 0x12.
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = 255;
        }
    return fmt_test::MakeLayer(width, height, px);
}

// Packs each pixel back into the 0xRRGGBB form that PictureOf takes and GlobalTable returns. Alpha
// is left out, so pixels differing only there count as one colour.
std::set<uint32_t> ColoursOf(const Layer& layer)
{
    std::set<uint32_t> out;
    // Adding to i instead of subtracting from the size keeps an empty buffer from wrapping round
    // to a huge bound.
    for (size_t i = 0; i + 3 < layer.pixels.size(); i += 4)
        out.insert(uint32_t(layer.pixels[i]) | uint32_t(layer.pixels[i + 1]) << 8 |
                   uint32_t(layer.pixels[i + 2]) << 16);
    return out;
}

// The global colour table of a GIF file as 0xRRGGBB entries.
std::vector<uint32_t> GlobalTable(const std::string& bytes)
{
    std::vector<uint32_t> out;
    // The signature takes 6 bytes and the screen descriptor 7, so the table starts at byte 13.
    // Byte 10 holds the flags, and its top bit tells whether there is a global table; without one
    // the result is empty.
    if (bytes.size() < 13 || !(uint8_t(bytes[10]) & 0x80))
        return out;
    // The low three flag bits give the size as a power of two: 0 means 2 entries and 7 means 256.
    const size_t entries = size_t(2) << (uint8_t(bytes[10]) & 7);
    // The second condition ends the list at the last complete entry if the file is shorter than
    // its flags promise, so callers should check the number of entries.
    for (size_t i = 0; i < entries && 13 + i * 3 + 2 < bytes.size(); ++i)
    {
        const uint8_t* e = reinterpret_cast<const uint8_t*>(bytes.data()) + 13 + i * 3;
        // The file stores red first, hence the opposite shifts to those in ColoursOf.
        out.push_back(uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16);
    }
    return out;
}

// Builds the option set handed to EncodeFile. The tests use 0, 1 and 2, where 0 is the
// uncompressed coding.
GParamSet CompressionOption(int value)
{
    GParamSet options;
    options.SetInt("Compression", value);
    return options;
}

class GifFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert);
        m_dir = testenv::MakeScratchDir("gif");
    }
    // File names are appended to this directly, with no separator added in between.
    std::string m_dir;
};

struct ImCase
{
    const char* name;
    // A piece of command line rather than a list of arguments: the quotes around the draw command
    // keep its spaces together.
    const char* args; // the picture, before the output file
    // The value expected from the decoder, or 0 to leave it unchecked.
    int16_t pixelFormat;
};

TEST_F(GifFiles, ImageMagickFilesDecodeAsImageMagickReadsThem)
{
    // Each case aims at a different part of the decoder. Interlaced files store rows 0, 8, 16 and
    // so on first, so a reader ignoring the flag would put the second stored row at y = 1 instead
    // of 8. A width of 300 needs both size bytes; the low one alone would give 44.
    const ImCase cases[] = {
        {"palette256", "-size 61x47 gradient:red-blue -colors 200", 108},
        {"twoColours", "-size 33x17 pattern:checkerboard -colors 2", 101},
        {"sixteen", "-size 40x40 plasma:fractal -seed 3 -colors 16", 104},
        {"interlaced", "-size 50x37 gradient:yellow-navy -colors 100 -interlace GIF", 108},
        {"transparent", "-size 30x20 xc:white -fill red -draw 'rectangle 5,5 20,15' -transparent white", 0},
        {"wide", "-size 300x3 gradient:green-white -colors 64", 0},
    };
    for (const ImCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + c.name + ".gif";
        ASSERT_TRUE(fmt_test::Convert(std::string(c.args) + " " + fmt_test::Quote(path)));
        const Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.format, ImageFormatGIF);
        ASSERT_EQ(d.layers.size(), 1u);
        if (c.pixelFormat)
        {
            EXPECT_EQ(d.pixelFormat, c.pixelFormat);
        }
        // GIF has no field for dots per inch, so 96 is a value supplied by the kit.
        EXPECT_EQ(d.hResolution, 96u);
        // Four channels are requested because MatchesOverBlack needs the oracle's alpha to know
        // which pixels become black.
        EXPECT_TRUE(MatchesOverBlack(d.layers[0], fmt_test::Oracle(path, 4)));
    }
}

TEST_F(GifFiles, AnAnimationReadsItsFirstFrame)
{
    const std::string path = m_dir + "anim.gif";
    // Several pictures in one command become the frames of one GIF.
    ASSERT_TRUE(fmt_test::Convert("-size 12x9 xc:red xc:blue xc:lime " + fmt_test::Quote(path)));
    const Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers[0].desc.width, 12u);
    EXPECT_TRUE(MatchesOverBlack(d.layers[0], fmt_test::Oracle(path, 4)));
    // Checked without the oracle, so that agreeing with it on the wrong frame is not enough: the
    // blue and lime frames both have 0 in the red byte.
    EXPECT_EQ(d.layers[0].pixels[2], 255); // red
    EXPECT_EQ(d.layers[0].pixels[0], 0);
}

TEST_F(GifFiles, TenColoursKeepExactlyTheirColoursInEveryCoding)
{
    // Some entries are close on purpose: 0x808080 and 0x7F7F80 differ by one in two channels, so a
    // palette that merges near colours is noticed.
    const std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                           0x123456, 0xFEDCBA, 0x808080, 0x7F7F80, 0x01FF02};
    const Layer original = PictureOf(colours, 97, 61);
    for (int compression : {0, 1, 2})
    {
        SCOPED_TRACE(compression);
        const std::string path = m_dir + "ten" + std::to_string(compression) + ".gif";
        std::vector<Layer> layers{original};
        const GParamSet options = CompressionOption(compression);
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatGIF, layers, &options), LoaderOk);
        const Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 108);
        // Compares all bytes, alpha included; with ten colours nothing may be approximated.
        EXPECT_EQ(d.layers[0].pixels, original.pixels);
        // ImageMagick reads the same pixels.
        EXPECT_TRUE(fmt_test::PixelsMatch(original, fmt_test::Oracle(path, 3), 3));
        // The palette holds the ten colours, the rest of its 256 entries 0.
        const std::vector<uint32_t> table = GlobalTable(testenv::ReadFile(path));
        ASSERT_EQ(table.size(), 256u);
        std::set<uint32_t> entries(table.begin(), table.end());
        std::set<uint32_t> expected(colours.begin(), colours.end());
        EXPECT_EQ(entries, expected); // black is one of the ten
        // The set comparison ignores position and repeats. This count adds that everything from
        // entry 10 on is black, 256 - 10 = 246 entries, so the ten colours fill the first ten
        // places, once each.
        EXPECT_EQ(std::count(table.begin() + 10, table.end(), 0u), 246);
    }
}

TEST_F(GifFiles, ManyColoursBecomeAtMost256)
{
    // 300 distinct colours and a smooth ramp: the palette is chosen, the rest diffused.
    std::vector<unsigned char> px(120 * 90 * 4);
    for (uint32_t y = 0; y < 90; ++y)
        for (uint32_t x = 0; x < 120; ++x)
        {
            unsigned char* p = &px[(y * 120 + x) * 4];
            const uint32_t k = (y * 120 + x) % 300;
            // Only blue wraps: k = 40 gives 280, stored as 24. Green stays at or below 99 + 89 =
            // 188 and red runs from 255 down to 136.
            p[0] = uint8_t(k * 7);
            p[1] = uint8_t(k / 3 + y);
            p[2] = uint8_t(255 - x);
            p[3] = 255;
        }
    std::vector<Layer> layers{fmt_test::MakeLayer(120, 90, px)};
    // With 256 colours or fewer the palette could hold them all, and the checks below would say
    // nothing about reducing them.
    ASSERT_GT(ColoursOf(layers[0]).size(), 256u);
    const std::string path = m_dir + "many.gif";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatGIF, layers), LoaderOk);
    const Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    EXPECT_LE(ColoursOf(d.layers[0]).size(), 256u);
    // Compares two readings of the saved file, not the file with its source, which may differ
    // after the reduction.
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 3), 3));
    // Error diffusion keeps the picture's average colour close.
    double sum[3] = {}, got[3] = {};
    for (size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 3; ++c)
        {
            sum[c] += px[i + size_t(c)];
            got[c] += d.layers[0].pixels[i + size_t(c)];
        }
    // Single pixels may be well off; only the mean of each channel over the 10800 pixels has to
    // stay within 2 levels.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c] / (120 * 90), sum[c] / (120 * 90), 2.0) << "channel " << c;
}

TEST_F(GifFiles, CodingsDifferInSizeAsTheyShould)
{
    // A picture of long runs: run-length and LZW data are far smaller than one code a pixel.
    std::vector<unsigned char> px(200 * 100 * 4);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 200; ++x)
        {
            unsigned char* p = &px[(y * 200 + x) * 4];
            // Blue stays 0 from the vector's initial fill. The quarters are yellow and green
            // above, red and black below, so each row is two runs of 100 pixels.
            p[2] = x < 100 ? 255 : 0;
            p[1] = y < 50 ? 255 : 0;
            p[3] = 255;
        }
    // Indexed by the compression value itself, so the loop has to visit exactly 0, 1 and 2 to fill
    // it.
    size_t sizes[3];
    for (int compression : {0, 1, 2})
    {
        std::vector<Layer> layers{fmt_test::MakeLayer(200, 100, px)};
        const std::string path = m_dir + "runs" + std::to_string(compression) + ".gif";
        const GParamSet options = CompressionOption(compression);
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatGIF, layers, &options), LoaderOk);
        sizes[compression] = testenv::ReadFile(path).size();
        EXPECT_TRUE(fmt_test::PixelsMatch(layers[0], fmt_test::Oracle(path, 3), 3));
    }
    // Uncompressed: at least nine bits a pixel.
    EXPECT_GE(sizes[0], size_t(200 * 100 * 9 / 8));
    // If the uncompressed file were exactly 22500 bytes, coding 1 would have to stay below 2250
    // and coding 2 below 7500.
    EXPECT_LT(sizes[1] * 10, sizes[0]);
    EXPECT_LT(sizes[2] * 3, sizes[0]);
}

TEST(GifEncode, EncodingLimitsAndErrors)
{
    // Declared before the image so that it is destroyed after it.
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatGIF);
    Layer one = fmt_test::MakeLayer(4, 4, std::vector<unsigned char>(64, 200));
    image->AddLayerDesc(one.desc);
    GEncodingLimits limits;
    image->GetEncodingLimits(limits);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].kind, GEncodingLimit::KindColors256);
    EXPECT_EQ(limits[0].handled, 1);

    Layer two = one;
    image->AddLayerDesc(two.desc);
    // Emptied so that the count of two comes from the next call alone.
    limits.clear();
    image->GetEncodingLimits(limits);
    ASSERT_EQ(limits.size(), 2u);
    // The format's own limit comes first and the flatten rule after it.
    EXPECT_EQ(limits[0].kind, GEncodingLimit::KindColors256);
    EXPECT_EQ(limits[1].kind, GEncodingLimit::KindFlatten);
    EXPECT_EQ(limits[1].handled, 0);

    const std::string dir = testenv::MakeScratchDir("gifenc");
    std::vector<Layer> layers{one, two};
    // The encoder does not merge layers itself, which fits the flatten limit being reported with
    // handled at 0.
    EXPECT_EQ(fmt_test::EncodeFile(dir + "two.gif", ImageFormatGIF, layers), LoaderLayerCount);
    std::vector<Layer> wrongDepth{one};
    // Only the description changes; the pixel data still has four bytes a pixel.
    wrongDepth[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "depth.gif", ImageFormatGIF, wrongDepth), LoaderBitsPerPixel);
    // Beyond what the format's 16-bit sizes hold, the kit refuses: the codec's error code.
    std::vector<Layer> wide{fmt_test::MakeLayer(70000, 1, std::vector<unsigned char>(70000 * 4, 9))};
    // 70000 is above 65535, the largest width two bytes can hold.
    EXPECT_EQ(fmt_test::EncodeFile(dir + "wide.gif", ImageFormatGIF, wide), LoaderCodecError);
    // A failed save leaves nothing behind.
    EXPECT_TRUE(testenv::ReadFile(dir + "wide.gif").empty());
}

// Uses no fixture, as its input is written by hand and needs no ImageMagick.
TEST(GifDecode, ErrorCodes)
{
    const std::string dir = testenv::MakeScratchDir("giferr");
    // Not a GIF at all, with the extension.
    ASSERT_TRUE(testenv::WriteFile(dir + "text.gif", "this is no picture"));
    GImageLoaderPool pool;
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        EXPECT_EQ(image->ReadHeader((dir + "text.gif").c_str(), nullptr), LoaderWrongFormat);
        // The extension has already chosen a loader, and it stays with the image after the failure
        // so that its error text can be fetched.
        ASSERT_NE(image->GetLoader(), nullptr);
        EXPECT_FALSE(image->GetLoader()->GetLastError().IsEmpty());
        EXPECT_TRUE(image->GetLayerDescs().empty());
    }
    // Decoding without a header read: no kit image.
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatGIF);
        // The text file could not be decoded either, but the missing header read is what gets
        // reported.
        EXPECT_EQ(image->Decode((dir + "text.gif").c_str()), LoaderNoKitImage);
    }
    // A file that does not exist.
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        // A missing file gives the same code as wrong content, so callers cannot tell the two
        // apart by it.
        EXPECT_EQ(image->ReadHeader((dir + "missing.gif").c_str(), nullptr), LoaderWrongFormat);
    }
}

TEST_F(GifFiles, CutFilesFailAndAreNeverReadAsPictures)
{
    const std::string path = m_dir + "whole.gif";
    ASSERT_TRUE(fmt_test::Convert("-size 64x48 plasma:fractal -seed 5 -colors 128 " + fmt_test::Quote(path)));
    const std::string bytes = testenv::ReadFile(path);
    // The cuts leave the signature alone, the signature with the screen descriptor, half the file,
    // and all but the last three bytes. The casts give the list a single element type.
    for (size_t cut : {size_t(6), size_t(13), bytes.size() / 2, bytes.size() - 3})
    {
        SCOPED_TRACE(cut);
        const std::string cutPath = m_dir + "cut.gif";
        ASSERT_TRUE(testenv::WriteFile(cutPath, bytes.substr(0, cut)));
        const Decoded d = fmt_test::DecodeFile(cutPath);
        // Even the cut near the end is refused by the header read, before a caller would supply a
        // pixel buffer.
        EXPECT_EQ(d.headerResult, LoaderWrongFormat);
    }
}

TEST_F(GifFiles, APictureWhoseDataEndsTooSoonIsRefusedWhenDecodedOrPreviewed)
{
    // Two colours, 10 x 10, and image data of only a clear code and the end code.
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 10, 0,  10, 0,  0x80, 0, 0, 0, 0,    0, 255,
                                   255, 255, ',', 0,   0,   0,   0,  10, 0,  10, 0,    0, 2, 1, 0x2C, 0, ';'};
    const std::string path = m_dir + "short.gif";
    // The length is passed explicitly because the data contains zeros; read as a C string it would
    // end after seven bytes.
    ASSERT_TRUE(testenv::WriteFile(path, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes)));
    GImageLoaderPool pool;
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        // The blocks are complete, so unlike a cut file this one passes the header read. The data
        // byte 0x2C, taken three bits at a time from the low end, is 4 (clear) and then 5 (end):
        // no pixels where 100 are due.
        ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), LoaderOk);
        std::vector<unsigned char> pixels(10 * 10 * 4, 0);
        // Between reading the header and decoding, the caller fills in the depth and the buffer in
        // the layer description.
        image->GetLayerDescs()[0].bitsPerPixel = 32;
        image->GetLayerDescs()[0].pixels = pixels.data();
        EXPECT_EQ(image->Decode(path.c_str()), LoaderWrongFormat);
        EXPECT_FALSE(image->GetLoader()->GetLastError().IsEmpty());
    }
    {
        std::vector<unsigned char> box(16 * 16 * 4, 0);
        GPreviewRequest request;
        request.maxWidth = request.maxHeight = 16;
        request.pixels = box.data();
        std::unique_ptr<GImage> image(pool.NewImage());
        // With a preview request the header read has to produce pixels, so the shortage already
        // shows here.
        EXPECT_EQ(image->ReadHeader(path.c_str(), &request), LoaderWrongFormat);
    }
}

TEST_F(GifFiles, UnknownExtensionIsRecognisedByItsSignature)
{
    const std::string path = m_dir + "picture.data";
    // The prefix sets the output format, which the extension does not reveal; the oracle needs it
    // as well to read the file.
    ASSERT_TRUE(fmt_test::Convert("-size 20x10 gradient:red-blue -colors 32 gif:" + fmt_test::Quote(path)));
    const Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.format, ImageFormatGIF);
    EXPECT_TRUE(MatchesOverBlack(d.layers[0], fmt_test::Oracle("gif:" + path, 4)));
}

TEST_F(GifFiles, PreviewIsTheScaledPicture)
{
    const std::string path = m_dir + "big.gif";
    // With one flat colour, scaling cannot change any value, so the preview can be compared
    // exactly.
    ASSERT_TRUE(fmt_test::Convert("-size 160x40 xc:'#204080' " + fmt_test::Quote(path)));
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    std::vector<unsigned char> buffer(32 * 32 * 4, 0xEE);
    GPreviewRequest request;
    request.maxWidth = 32;
    request.maxHeight = 32;
    request.pixels = buffer.data();
    ASSERT_EQ(image->ReadHeader(path.c_str(), &request), LoaderOk);
    // The width decides: 32/160 is one fifth, and 40/5 gives 8 rows.
    EXPECT_EQ(request.width, 32u);
    EXPECT_EQ(request.height, 8u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            const unsigned char* p = &buffer[(y * 32 + x) * 4];
            ASSERT_EQ(p[0], 0x80);
            ASSERT_EQ(p[1], 0x40);
            ASSERT_EQ(p[2], 0x20);
            // Preview pixels carry 0 in the fourth byte, unlike the fully decoded picture, where
            // it is 255.
            ASSERT_EQ(p[3], 0);
        }
    // Rows below the preview are untouched.
    EXPECT_EQ(buffer[8 * 32 * 4], 0xEE);
    // The full picture is still decoded afterwards.
    ASSERT_EQ(image->GetLayerDescs().size(), 1u);
    // The layer keeps the full 160 x 40 size after a preview, and Decode needs no second header
    // read.
    std::vector<unsigned char> full(160 * 40 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = full.data();
    ASSERT_EQ(image->Decode(path.c_str()), LoaderOk);
    EXPECT_EQ(full[0], 0x80);
    EXPECT_EQ(full[3], 255);
}
} // namespace

/*
 * Checks how the PBM, PGM and PPM loaders read headers, pixels and previews, and what the PGM and
 * PPM savers write. Input is made from seeded random bytes or literal strings, sometimes passed
 * through ImageMagick or Netpbm, then decoded from a file or from memory and compared with bytes
 * worked out here or with ImageMagick's reading. Layers hold four bytes a pixel in the order blue,
 * green, red, alpha, while expected data is listed red first. Reading takes two steps: the header
 * fills the layer descriptions, the caller attaches a buffer, and only then are pixels decoded.
 * Each step returns a code in which 0 is success, and the tests pin most of the failure codes.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using fmt_test::Quote;

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// run. Alpha bytes are random as well, so code that should ignore alpha meets values other than
// 255.
std::vector<unsigned char> RandomPixels(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    // Widening the first factor makes the whole product size_t, so it can't wrap in 32 bits.
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// The redirection is appended to the text, so in a piped command it applies to the last stage
// only. A command must therefore end where a further redirection may follow.
bool RunTool(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " 2>/dev/null", &status);
    return status == 0;
}

// Raw PPM bytes of random colours, made here independently of the program's savers.
std::string RawPpm(int width, int height, unsigned seed, const std::string& header = "")
{
    std::mt19937 random(seed);
    std::string bytes =
        header.empty() ? "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" : header;
    // Three samples a pixel, one byte each, which matches the maximum of 255 in the default
    // header.
    for (int i = 0; i < width * height * 3; ++i)
        bytes += char(random());
    return bytes;
}

const GImageFormat formatOf[] = {ImageFormatPBM, ImageFormatPGM, ImageFormatPPM};

// One conversion of the shared source picture. The raw and the plain form of a format expect the
// same pixelFormat, so the value depends on the kind of picture and not on its encoding.
struct OracleCase
{
    const char* name;
    const char* command; // "%s" is the source PPM, "%o" the file written
    const char* extension;
    int16_t pixelFormat;
};

// Every magic from both tool sets; the oracle is ImageMagick's reading of the same file.
const OracleCase oracleCases[] = {
    {"im-p6", "convert-im6.q16 %s -depth 8 PPM:%o", "ppm", 24},
    {"im-p3", "convert-im6.q16 %s -depth 8 -compress none PPM:%o", "ppm", 24},
    {"netpbm-p6", "pamtopnm %s > %o", "ppm", 24},
    {"netpbm-p3", "pnmtopnm -plain %s > %o", "ppm", 24},
    {"im-p5", "convert-im6.q16 %s -colorspace gray -depth 8 PGM:%o", "pgm", 208},
    {"im-p2", "convert-im6.q16 %s -colorspace gray -depth 8 -compress none PGM:%o", "pgm", 208},
    {"netpbm-p5", "ppmtopgm %s > %o", "pgm", 208},
    {"netpbm-p2", "ppmtopgm %s | pnmtopnm -plain > %o", "pgm", 208},
    {"im-p4", "convert-im6.q16 %s -monochrome PBM:%o", "pbm", 101},
    {"im-p1", "convert-im6.q16 %s -monochrome -compress none PBM:%o", "pbm", 101},
    {"netpbm-p4", "ppmtopgm %s | pamditherbw -threshold | pamtopnm > %o", "pbm", 101},
};

// Works on its own copy of the template. Both placeholders must be present, because replace()
// throws out_of_range when find() returns npos. The source goes in first, so its path must not
// contain "%o", or the second search would stop inside it.
std::string Fill(std::string command, const std::string& source, const std::string& out)
{
    command.replace(command.find("%s"), 2, Quote(source));
    command.replace(command.find("%o"), 2, Quote(out));
    return command;
}

TEST(PnmLoaders, DecodeFilesOfImageMagickAndNetpbmLikeImageMagick)
{
    REQUIRE_TOOLS("convert-im6.q16", "pamtopnm");
    const std::string dir = testenv::MakeScratchDir("pnm");
    // A width of 37 is no multiple of eight, so a raw bitmap row takes 5 bytes with 3 padding
    // bits, and a decoder that ignored the padding would shift every row after the first. The 1 by
    // 1 picture covers the smallest legal size.
    const struct
    {
        int width, height;
    } sizes[] = {{37, 23}, {1, 1}};
    unsigned seed = 1;
    for (const auto& size : sizes)
    {
        // The name uses the seed before the next statement raises it: src1.ppm is made with seed
        // 1, src2.ppm with seed 2. Every conversion of one size starts from the same source.
        const std::string source = dir + "src" + std::to_string(seed) + ".ppm";
        testenv::WriteFile(source, RawPpm(size.width, size.height, seed++));
        for (const OracleCase& c : oracleCases)
        {
            const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
            SCOPED_TRACE(std::string(c.name) + " " + sizeText);
            const std::string path = dir + c.name + "_" + sizeText + "." + c.extension;
            // Fatal, because without the tool's output there is nothing to decode.
            ASSERT_TRUE(RunTool(Fill(c.command, source, path)));
            fmt_test::Decoded d = fmt_test::DecodeFile(path);
            ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
            EXPECT_EQ(d.pixelFormat, c.pixelFormat);
            // Must hold before layers[0] is used below, hence an assertion that ends the test.
            ASSERT_EQ(d.layers.size(), 1u);
            EXPECT_EQ(d.layers[0].desc.width, uint32_t(size.width));
            EXPECT_EQ(d.layers[0].desc.height, uint32_t(size.height));
            // Compares four channels, so alpha has to agree with the oracle too.
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 4), 4));
        }
    }
}

TEST(PnmLoaders, CommentsAnywhereInTheHeaderAreSkipped)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("pnmcomment");
    const std::string plain = RawPpm(5, 3, 9);
    // The last 5 * 3 * 3 = 45 bytes are the samples, whatever the header's length. Both files
    // share them, so a difference in the result can only come from how the header was read.
    const std::string data = plain.substr(plain.size() - 5 * 3 * 3);
    const std::string commented = "P6\n# after the magic\n5 # after the width\n# a line of its own\n3\n"
                                  "# before the maximum\n255\n" +
                                  data;
    testenv::WriteFile(dir + "plain.ppm", plain);
    testenv::WriteFile(dir + "commented.ppm", commented);
    fmt_test::Decoded d = fmt_test::DecodeFile(dir + "commented.ppm");
    ASSERT_TRUE(d.Ok());
    // Checked against both files: the plain one gives the right pixels without relying on any
    // reader's treatment of comments, and the commented one shows that ImageMagick accepts the
    // same header.
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(dir + "plain.ppm", 3), 3));
    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(dir + "commented.ppm", 3), 3));

    // The same in ASCII, with comments between the samples too.
    const std::string ascii = "P2\n# c\n3 2 # c\n255\n0 # c\n17 255\n# c\n1\n2 3\n";
    // Six samples for a 3 by 2 picture: 0, 17, 255, 1, 2, 3. Each grey is expected three times
    // over, so 17 becomes 11 11 11 in hexadecimal.
    fmt_test::Decoded a = fmt_test::DecodeBytes(ascii, ImageFormatPGM);
    ASSERT_TRUE(a.Ok());
    // The explicit length of 18 is needed because the data begins with zero bytes, at which a
    // plain literal would end.
    EXPECT_TRUE(fmt_test::PixelsMatch(
        a.layers[0], std::string("\0\0\0\x11\x11\x11\xff\xff\xff\1\1\1\2\2\2\3\3\3", 18), 3));
}

// Covers maxima on both sides of 255. With 15 or 100 a raw sample still fits in one byte, so the
// file's length looks right and only the maximum can give it away; with 1023 or 65535 raw samples
// take two bytes.
TEST(PnmLoaders, RefuseMaximumValuesOtherThan255)
{
    REQUIRE_TOOLS("convert-im6.q16", "pamdepth");
    const std::string dir = testenv::MakeScratchDir("pnmdepth");
    testenv::WriteFile(dir + "src.ppm", RawPpm(7, 5, 3));
    const struct
    {
        const char* command;
        const char* extension;
    } cases[] = {
        {"convert-im6.q16 %s -depth 16 PPM:%o", "ppm"},
        {"convert-im6.q16 %s -depth 16 -compress none PPM:%o", "ppm"},
        {"convert-im6.q16 %s -colorspace gray -depth 16 PGM:%o", "pgm"},
        {"pamdepth 15 %s > %o", "ppm"},
        {"pamdepth 1023 %s | ppmtopgm > %o", "pgm"},
        {"pamdepth 100 %s | pnmtopnm -plain > %o", "ppm"},
    };
    // Numbers the outputs, since several cases share an extension and would otherwise overwrite
    // each other.
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string path = dir + "deep" + std::to_string(n++) + "." + c.extension;
        ASSERT_TRUE(RunTool(Fill(c.command, dir + "src.ppm", path)));
        // 10 is also the code for impossible dimensions, as in the table of hand-made files. The
        // refusal must come from the header step, before any pixels are decoded.
        EXPECT_EQ(fmt_test::DecodeFile(path).headerResult, 10) << c.command;
    }
}

struct BytesCase
{
    const char* name;
    GImageFormat format;
    std::string bytes;
    // The decode code counts only when header is 0. The 255 in rows whose header fails is a filler
    // that is never compared.
    unsigned char header, decode;
    std::string rgb; // expected when both succeed
};

// RGB bytes of a row of black (B) and white (W) pixels.
std::string Bw(const char* pattern)
{
    std::string rgb;
    // Only 'W' gives white; any other character counts as black.
    for (const char* p = pattern; *p; ++p)
        rgb += std::string(3, *p == 'W' ? '\xff' : '\0');
    return rgb;
}

TEST(PnmLoaders, HandMadeFilesAndHeaderErrors)
{
    // Code 13 means the first byte is not 'P' or is absent, 15 a magic that doesn't suit the
    // requested format, 10 an unacceptable header value, and 1 too little data. Some rows isolate
    // one check: 4294967297 is 2^32 + 1 and would pass as width 1 if cut to 32 bits, and the
    // 131072-wide bitmap has all its 131072 / 8 = 16384 bytes, so only its width can be refused.
    // In "p4", A5 is 10100101 and gives BWBWWBWB, then the top two bits of 80 give BW.
    const BytesCase cases[] = {
        // Raw pixmap: a comment line after the magic; the data starts after the maximum's line feed.
        {"comment-after-magic", ImageFormatPPM, "P6\n# comment\n2 1\n255\n\x01\x02\x03\x04\x05\x06", 0, 0,
         "\x01\x02\x03\x04\x05\x06"},
        // Only the one byte after the maximum ends the header: the next line feed is a sample.
        {"one-byte-after-maximum", ImageFormatPGM, "P5\n2 1\n255\n\n\x07", 0, 0, "\n\n\n\x07\x07\x07"},
        {"comment-after-maximum", ImageFormatPGM, "P5\n2 1\n255# c\n\x10\x20", 0, 0,
         "\x10\x10\x10\x20\x20\x20"},
        // Raw bitmap: a set bit is black, rows padded to whole bytes.
        {"p4", ImageFormatPBM, std::string("P4\n10 2\n\xA5\x80\x00\x40", 12), 0, 0,
         Bw("BWBWWBWBBW"
            "WWWWWWWWWB")},
        // ASCII bitmap: 0 white, anything else black.
        {"p1", ImageFormatPBM, "P1\n4 1\n0 1\t0\r\n5\n", 0, 0, Bw("WBWB")},
        // Junk samples read as -1: black in a bitmap, 255 in a greymap; only the low 8 bits are kept.
        {"p1-junk", ImageFormatPBM, "P1\n2 1\n0 x\n", 0, 0, Bw("WB")},
        {"p2-junk-and-wide", ImageFormatPGM, "P2\n3 1\n255\n7 x 300\n", 0, 0,
         "\x07\x07\x07\xff\xff\xff\x2c\x2c\x2c"},
        {"p3", ImageFormatPPM, "P3 1 2 255 1 2 3 250 251 252", 0, 0, "\x01\x02\x03\xfa\xfb\xfc"},
        // Digits without blanks are one value: the file then ends three pixels early.
        {"p1-no-blanks", ImageFormatPBM, "P1\n4 1\n0101\n", 0, 1, ""},
        // Signature and magic.
        {"comment-before-magic", ImageFormatPGM, "# c\nP5\n1 1\n255\n\x01", 13, 255, ""},
        {"not-p", ImageFormatPPM, "Q6\n1 1\n255\n\x01\x02\x03", 13, 255, ""},
        {"empty", ImageFormatPPM, "", 13, 255, ""},
        {"blank-in-magic", ImageFormatPPM, "P 6\n1 1\n255\n\x01\x02\x03", 15, 255, ""},
        {"ppm-given-pgm", ImageFormatPGM, "P6\n1 1\n255\n\x01\x02\x03", 15, 255, ""},
        {"pgm-given-ppm", ImageFormatPPM, "P5\n1 1\n255\n\x01", 15, 255, ""},
        {"pgm-given-pbm", ImageFormatPBM, "P2\n1 1\n255\n1", 15, 255, ""},
        {"pbm-given-pgm", ImageFormatPGM, "P4\n1 1\n\x80", 15, 255, ""},
        // Header values.
        {"width-0", ImageFormatPPM, "P6\n0 1\n255\n\x01\x02\x03", 10, 255, ""},
        {"height-0", ImageFormatPGM, "P5\n1 0\n255\n\x01", 10, 255, ""},
        {"negative", ImageFormatPGM, "P5\n-1 1\n255\n\x01", 10, 255, ""},
        {"maximum-65535", ImageFormatPGM, "P5\n1 1\n65535\n\x01\x02", 10, 255, ""},
        {"maximum-missing", ImageFormatPGM, "P5\n1 1\n", 10, 255, ""},
        {"maximum-1", ImageFormatPPM, "P3\n1 1\n1\n1 1 1\n", 10, 255, ""},
        {"digits-overflow", ImageFormatPPM, "P6\n99999999999999999999999 1\n255\n\x01\x02\x03", 10, 255, ""},
        {"wrapping-width", ImageFormatPGM, "P5\n4294967297 1\n255\n\x01", 10, 255, ""},
        {"beyond-program-limit", ImageFormatPBM, "P4\n131072 1\n" + std::string(16384, '\0'), 10, 255, ""},
        {"too-many-pixels", ImageFormatPPM, "P6\n100000 100000\n255\n\x01\x02\x03", 10, 255, ""},
        // Files shorter than their pixels are damaged: refused before anything is allocated.
        {"huge-size-tiny-file", ImageFormatPPM, "P6\n10000 10000\n255\n\x01\x02\x03", 1, 255, ""},
        {"raw-one-byte-short", ImageFormatPPM, "P6\n2 2\n255\n" + std::string(11, '\x05'), 1, 255, ""},
        {"p4-one-byte-short", ImageFormatPBM, "P4\n9 2\n\x01\x02\x03", 1, 255, ""},
        {"ascii-fewer-bytes-than-samples", ImageFormatPGM, "P2\n10 10\n255\n1 2 3", 1, 255, ""},
        {"ascii-ends-early", ImageFormatPPM, "P3\n2 1\n255\n1 2 3 4 5", 0, 1, ""},
    };
    // A plain file can only be measured roughly in the header step, at one byte a sample at least.
    // "1 2 3" has 5 bytes for 100 samples and fails there with 1. "1 2 3 4 5" has 9 bytes for 6
    // samples, so it passes the header and fails in decoding, when the sixth sample is missing.
    for (const BytesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, c.format);
        EXPECT_EQ(d.headerResult, c.header);
        // Holds for the oversized pictures too: they are reported through the header code, not
        // through this flag.
        EXPECT_FALSE(d.insaneSize);
        // After a refused header there are no pixels to compare, and the row's decode value is a
        // filler.
        if (c.header != 0)
            continue;
        EXPECT_EQ(d.decodeResult, c.decode);
        if (c.decode == 0)
        {
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], c.rgb, 3));
        }
    }
}

// The loaders write alpha themselves (GImage then spares the pass): every form, raw and ASCII,
// decodes into a zeroed buffer as opaque pixels.
TEST(PnmLoaders, EveryFormDecodesOpaque)
{
    const std::pair<GImageFormat, std::string> files[] = {
        {ImageFormatPBM, std::string("P4\n10 2\n\xA5\x80\x00\x40", 12)},
        {ImageFormatPBM, "P1\n4 1\n0 1 0 1\n"},
        {ImageFormatPGM, "P5\n2 1\n255\n\x05\x10"},
        {ImageFormatPGM, "P2\n2 1\n255\n0 16\n"},
        {ImageFormatPPM, RawPpm(7, 5, 3)},
        {ImageFormatPPM, "P3 1 2 255 1 2 3 0 0 0"},
    };
    for (const auto& [format, bytes] : files)
    {
        // The first two bytes are the magic, which names the form in a failure message.
        SCOPED_TRACE(bytes.substr(0, 2));
        const fmt_test::Decoded d = fmt_test::DecodeBytes(bytes, format);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        const std::vector<unsigned char>& px = d.layers[0].pixels;
        // Without this an empty buffer would pass, as the loop below would never run.
        ASSERT_FALSE(px.empty());
        // Alpha is the fourth byte of each pixel, so the walk starts at 3 and steps by 4.
        for (size_t i = 3; i < px.size(); i += 4)
            ASSERT_EQ(px[i], 255) << "pixel " << i / 4;
    }
}

// Random pixels with known colours at the start. Red sums to 255 and averages to 85. White sums to
// 765, which would show a sum kept in a single byte. The picture needs at least one pixel.
fmt_test::Layer GreyTestLayer(uint32_t width, uint32_t height, unsigned seed)
{
    std::vector<unsigned char> bgra = RandomPixels(width, height, seed);
    // Pure red must become 85; pure white 255.
    bgra[0] = 0, bgra[1] = 0, bgra[2] = 255;
    // A picture of one pixel has 4 bytes and no room for the white one.
    if (bgra.size() > 4)
        bgra[4] = bgra[5] = bgra[6] = 255;
    return fmt_test::MakeLayer(width, height, bgra);
}

TEST(PnmSavers, WriteBothFormsThatImageMagickReadsBack)
{
    const std::string dir = testenv::MakeScratchDir("pnmsave");
    // The oracle is optional here: without the tool the test still checks the header, the sizes
    // and the loader's own reading of the file.
    const bool haveIm = testenv::HaveTool("convert-im6.q16");
    for (GImageFormat format : {ImageFormatPPM, ImageFormatPGM})
        for (bool binary : {true, false})
        {
            const uint32_t width = 37, height = 23;
            SCOPED_TRACE(std::to_string(format) + (binary ? " raw" : " ascii"));
            std::vector<fmt_test::Layer> layers{GreyTestLayer(width, height, 5 + format)};
            // Copied before encoding, so the expected bytes are worked out from the untouched
            // input.
            const std::vector<unsigned char> source = layers[0].pixels;
            GParamSet options;
            options.SetBool("BinaryEncoding", binary);
            const std::string path = dir + "out" + std::to_string(format) + (binary ? "b" : "a") +
                                     (format == ImageFormatPPM ? ".ppm" : ".pgm");
            ASSERT_EQ(fmt_test::EncodeFile(path, format, layers, &options), 0);

            const std::string file = testenv::ReadFile(path);
            const char* magic = format == ImageFormatPPM ? (binary ? "P6" : "P3") : (binary ? "P5" : "P2");
            const std::string header = std::string(magic) + "\n# Created by Brovista \n37 23\n255\n";
            ASSERT_EQ(file.substr(0, header.size()), header);
            // A raw file has no separators or padding, so its size is exact: 37 * 23 = 851 samples
            // for a greymap and 2553 for a pixmap, plus the header.
            if (binary)
                EXPECT_EQ(file.size(), header.size() + width * height * (format == ImageFormatPPM ? 3 : 1));
            else
                for (size_t start = header.size(), end; start < file.size(); start = end + 1)
                {
                    end = file.find('\n', start);
                    // The last line may lack a line feed. Ending it at the file's size also ends
                    // the loop.
                    if (end == std::string::npos)
                        end = file.size();
                    // A line of exactly 70 characters still takes one more value, at most "255 "
                    // with its blank, which makes 74.
                    EXPECT_LE(end - start, 74u); // a line ends once it passes 70 characters
                }

            // What the file holds: the colours, or the truncated average of red, green and blue.
            std::string expected;
            for (size_t i = 0; i < source.size(); i += 4)
            {
                // The layer stores blue first and the file red first, so the three bytes are
                // reversed. In the grey branch the bytes are promoted to int, so the sum can't
                // wrap before the division.
                if (format == ImageFormatPPM)
                    expected += {char(source[i + 2]), char(source[i + 1]), char(source[i])};
                else
                    expected += std::string(3, char((source[i] + source[i + 1] + source[i + 2]) / 3));
            }
            if (format == ImageFormatPGM)
            {
                // The cast matters where char is signed: 85 would compare correctly, but larger
                // greys would turn negative.
                EXPECT_EQ((unsigned char)expected[0], 85); // pure red
            }

            fmt_test::Decoded d = fmt_test::DecodeFile(path);
            ASSERT_TRUE(d.Ok());
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], expected, 3));
            if (haveIm)
            {
                EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(path, 3), 3));
            }
        }
}

// Pins the plain form byte for byte, since other readers accept any line length and would not
// notice a change in the wrapping.
TEST(PnmSavers, AsciiLinesBreakAfterPassing70Characters)
{
    const std::string dir = testenv::MakeScratchDir("pnmascii");
    std::vector<unsigned char> bgra;
    for (int i = 0; i < 30; ++i)
        bgra.insert(bgra.end(), {200, 200, 200, 255});
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(30, 1, bgra)};
    GParamSet options;
    options.SetBool("BinaryEncoding", false);
    ASSERT_EQ(fmt_test::EncodeFile(dir + "a.ppm", ImageFormatPPM, layers, &options), 0);
    std::string line;
    // Each value takes 4 characters with its blank. After 17 values the line has 68 and goes on;
    // the 18th brings it to 72, past 70, and ends it. The 30 * 3 = 90 samples fill exactly five
    // such lines, so this file does end with a line feed.
    for (int i = 0; i < 18; ++i)
        line += "200 ";
    std::string expected = "P3\n# Created by Brovista \n30 1\n255\n";
    for (int i = 0; i < 5; ++i)
        expected += line + "\n";
    EXPECT_EQ(testenv::ReadFile(dir + "a.ppm"), expected);

    // The count runs on across rows, and the last value need not end a line.
    std::vector<fmt_test::Layer> grey{fmt_test::MakeLayer(3, 2, std::vector<unsigned char>(24, 7))};
    // Six values take only 12 characters, so there is no break between the two rows and none at
    // the end, just the trailing blank.
    ASSERT_EQ(fmt_test::EncodeFile(dir + "b.pgm", ImageFormatPGM, grey, &options), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "b.pgm"), "P2\n# Created by Brovista \n3 2\n255\n7 7 7 7 7 7 ");

    // A number in place of the flag (a hand-edited settings file) still chooses the form.
    GParamSet number;
    number.SetInt("BinaryEncoding", 0);
    ASSERT_EQ(fmt_test::EncodeFile(dir + "c.pgm", ImageFormatPGM, grey, &number), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "c.pgm").substr(0, 2), "P2");
    number.SetInt("BinaryEncoding", 1);
    ASSERT_EQ(fmt_test::EncodeFile(dir + "d.pgm", ImageFormatPGM, grey, &number), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "d.pgm").substr(0, 2), "P5");
}

// Encodes into the caller's string as a buffer of fixed size: its length is the limit, the bytes
// land in it directly, and it neither grows nor shrinks. A test chooses where writing must fail by
// choosing that length. Returns the encoder's code.
unsigned char EncodeToMemory(GImageFormat format, std::vector<fmt_test::Layer>& layers, std::string& target,
                             const GParamSet* options = nullptr)
{
    // Declared before the image so that it is destroyed after it. A fresh pool for each call also
    // keeps the options set below from reaching the next call.
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // The format must be set before GetLoader() is used, as it decides which loader answers.
    image->SetFormat(format);
    if (options)
        image->GetLoader()->GetEncodeOptions() = *options;
    for (fmt_test::Layer& layer : layers)
    {
        // The description only points at the pixels, so it has to be aimed at this layer's own
        // storage before it is handed to the image.
        layer.desc.pixels = layer.pixels.data();
        image->AddLayerDesc(layer.desc);
    }
    GMemStream stream(target.data(), int(target.size()), GStream::AccessReadWrite);
    return image->GetLoader()->Encode(stream, *image);
}

TEST(PnmSavers, ReportWriteErrorsAndRefuseWhatTheyCannotWrite)
{
    std::string big(1 << 16, '\0');
    std::vector<fmt_test::Layer> layer{fmt_test::MakeLayer(20, 10, RandomPixels(20, 10, 2))};
    for (GImageFormat format : {ImageFormatPPM, ImageFormatPGM})
        for (bool binary : {true, false})
        {
            SCOPED_TRACE(std::to_string(format) + (binary ? " raw" : " ascii"));
            GParamSet options;
            options.SetBool("BinaryEncoding", binary);
            // Too small for the header, and too small for the last bytes of the data.
            std::string none(0, '\0'), header(10, '\0'), nearly;
            // The same layer and options succeed with ample room, so the failures below come from
            // the buffer's size alone.
            ASSERT_EQ(EncodeToMemory(format, layer, big, &options), 0);
            EXPECT_EQ(EncodeToMemory(format, layer, none, &options), 1);
            EXPECT_EQ(EncodeToMemory(format, layer, header, &options), 1);
            // The header for 20 by 10 takes 36 bytes, so 30 plus the data leaves a raw file six
            // bytes short and the failure falls in the pixel data. In the plain form 200 samples
            // need at least 2 characters each, 400 in all, which 300 can't hold.
            nearly.assign(binary ? 30 + 200 * (format == ImageFormatPPM ? 3 : 1) : 300, '\0');
            EXPECT_EQ(EncodeToMemory(format, layer, nearly, &options), 1);

            // Exactly one layer can be written: none and two both give 6.
            std::vector<fmt_test::Layer> none0;
            EXPECT_EQ(EncodeToMemory(format, none0, big, &options), 6);
            std::vector<fmt_test::Layer> two{fmt_test::MakeLayer(2, 2, {}), fmt_test::MakeLayer(2, 2, {})};
            EXPECT_EQ(EncodeToMemory(format, two, big, &options), 6);
            std::vector<fmt_test::Layer> bpp{fmt_test::MakeLayer(2, 2, {})};
            // Changed after the layer is made, so depth is its only fault, and it has a code of
            // its own, 7.
            bpp[0].desc.bitsPerPixel = 8;
            EXPECT_EQ(EncodeToMemory(format, bpp, big, &options), 7);
        }
    // The bitmap loader reads only.
    EXPECT_EQ(EncodeToMemory(ImageFormatPBM, layer, big), 4);
}

TEST(PnmSavers, ExactSizeStreamSucceeds)
{
    // The writer's check must not fail a stream that took every byte.
    std::vector<fmt_test::Layer> layer{fmt_test::MakeLayer(20, 10, RandomPixels(20, 10, 2))};
    const std::string header = "P6\n# Created by Brovista \n20 10\n255\n";
    // 36 bytes of header and 600 of samples, 636 in all: the stream is completely full when the
    // last byte is written.
    std::string exact(header.size() + 20 * 10 * 3, '\0');
    EXPECT_EQ(EncodeToMemory(ImageFormatPPM, layer, exact), 0);
    EXPECT_EQ(exact.substr(0, header.size()), header);
    // With 635 bytes only the final sample is lost, the smallest shortfall there can be.
    std::string oneShort(exact.size() - 1, '\0');
    EXPECT_EQ(EncodeToMemory(ImageFormatPPM, layer, oneShort), 1);
}

TEST(PnmLoaders, AnswersAndEncodingLimits)
{
    GImageLoaderPool pool;
    const struct
    {
        GImageFormat format;
        const char* description;
        const char* extensions;
        bool canSave;
        bool greyLimit;
    } expected[] = {
        {ImageFormatPPM, "Portable Pixmap", "ppm", true, false},
        {ImageFormatPGM, "Portable Greymap", "pgm", true, true},
        {ImageFormatPBM, "Portable Bitmap", "pbm", false, false},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.description);
        GImageLoader* loader = pool.GetLoader(e.format);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->GetDescription(), e.description);
        EXPECT_EQ(loader->GetExtensions(), e.extensions);
        EXPECT_FALSE(loader->SupportsAlpha());
        EXPECT_TRUE(loader->IsStreamLoader());
        EXPECT_EQ(loader->CanSave(), e.canSave);
        EXPECT_TRUE(loader->HasEncodeOptions());
        bool binary = false;
        // GetBool() returns whether the option exists and puts its value in the argument. The
        // bitmap loader has an option set but no such flag in it, so the lookup fails there.
        EXPECT_EQ(loader->GetEncodeOptions().GetBool("BinaryEncoding", binary), e.canSave);
        if (e.canSave)
        {
            // Raw is the default form when the user has chosen nothing.
            EXPECT_TRUE(binary);
        }

        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(e.format);
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(2, 2, {}), fmt_test::MakeLayer(2, 2, {})};
        image->AddLayerDesc(layers[0].desc);
        GEncodingLimits limits;
        image->GetEncodingLimits(limits);
        // With one layer only the greymap has a limit, the loss of colour, and it is marked as
        // handled.
        ASSERT_EQ(limits.size(), e.greyLimit ? 1u : 0u);
        if (e.greyLimit)
        {
            EXPECT_EQ(limits[0].kind, GEncodingLimit::KindGreyOnly);
            EXPECT_EQ(limits[0].handled, 1);
        }
        // A second layer adds the flatten limit for all three formats, after any that was there.
        // It is marked as not handled, which fits the encoder refusing two layers with 6.
        image->AddLayerDesc(layers[1].desc);
        // Emptied so that the count below covers the second query only.
        limits.clear();
        image->GetEncodingLimits(limits);
        ASSERT_EQ(limits.size(), e.greyLimit ? 2u : 1u);
        EXPECT_EQ(limits.back().kind, GEncodingLimit::KindFlatten);
        EXPECT_EQ(limits.back().handled, 0);
    }
}

using RecordingListener = fmt_test::ProgressSequence;

// The expected list opens with -1000 less the number of rows, goes on with each row's index and
// closes with -1. Both pictures are wider than they are high, 4 by 3 and 3 by 2, so counting
// columns by mistake would show.
TEST(PnmLoaders, ReportProgressPerRowWhenDecodingAndEncoding)
{
    const std::string path = testenv::MakeScratchDir("pnmprog") + "p.ppm";
    testenv::WriteFile(path, RawPpm(4, 3, 1));
    GImageLoaderPool pool;
    RecordingListener listener;
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetProgressListener(&listener);
        // The listener is already attached here, yet the list below has nothing before -1003:
        // reading the header must report no progress.
        ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
        std::vector<unsigned char> buffer(4 * 3 * 4);
        // The header step leaves the buffer to the caller, who must set the depth and a pointer to
        // 4 * 3 * 4 = 48 bytes before decoding.
        image->GetLayerDescs()[0].bitsPerPixel = 32;
        image->GetLayerDescs()[0].pixels = buffer.data();
        ASSERT_EQ(image->Decode(path.c_str()), 0);
        EXPECT_EQ(listener.calls, (std::vector<int>{-1003, 0, 1, 2, -1}));
    }
    // Cleared so that the second sequence is compared on its own.
    listener.calls.clear();
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatPGM);
        image->SetProgressListener(&listener);
        fmt_test::Layer layer = fmt_test::MakeLayer(3, 2, {});
        image->AddLayerDesc(layer.desc);
        ASSERT_EQ(image->Encode((path + ".pgm").c_str()), 0);
        EXPECT_EQ(listener.calls, (std::vector<int>{-1002, 0, 1, -1}));
    }
}

TEST(PnmLoaders, PreviewSamplesRowsAndColumnsAndLeavesAlpha)
{
    const uint32_t width = 37, height = 23;
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "raw" : "ascii");
        const std::vector<unsigned char> bgra = RandomPixels(width, height, 4);
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(width, height, bgra)};
        GParamSet options;
        options.SetBool("BinaryEncoding", binary);
        // Much larger than the encoded picture and passed on whole, so the preview must also cope
        // with zero bytes after the last sample.
        std::string file(1 << 16, '\0');
        ASSERT_EQ(EncodeToMemory(ImageFormatPPM, layers, file, &options), 0);
        // 23 * 10 / 37 rows
        EXPECT_TRUE(fmt_test::PreviewSamples(file, ImageFormatPPM, 10, 12, 10, 6, bgra, width, height));
    }
    // A small picture is shown at its own size; a truncated one gives no preview.
    GImageLoaderPool pool;
    GPreviewRequest request;
    request.maxWidth = request.maxHeight = 8;
    std::vector<unsigned char> box(8 * 8 * 4, 0);
    request.pixels = box.data();
    std::string small = "P2\n2 2\n255\n1 2\n3 4\n";
    GMemStream stream(small.data(), int(small.size()), GStream::AccessRead);
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatPGM, &request), 0);
    EXPECT_EQ(request.width, 2u);
    EXPECT_EQ(request.height, 2u);
    // Rows in the preview are as far apart as the box is wide, 8 * 4 = 32 bytes, not as the
    // picture is. Byte 32 therefore starts the second row, whose first sample is 3.
    EXPECT_EQ(box[8 * 4], 3);
    // Five bytes remain for four samples, so the length alone does not give the damage away. It
    // shows when the preview reads the samples, and the header call itself then returns 1.
    std::string cut = "P2\n2 2\n255\n1 2\n3";
    GMemStream cutStream(cut.data(), int(cut.size()), GStream::AccessRead);
    EXPECT_EQ(image->ReadHeaderFromStream(cutStream, ImageFormatPGM, &request), 1);
}

TEST(PnmLoaders, DecodeRefusesABufferMadeForAnotherFile)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    std::string first = "P5\n2 1\n255\n\x01\x02";
    GMemStream stream(first.data(), int(first.size()), GStream::AccessRead);
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatPGM, nullptr), 0);
    // Sized from the first header: two pixels of four bytes. The decoder must compare the second
    // file's size with the description before it writes, or it would run past these 8 bytes.
    std::vector<unsigned char> buffer(2 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = buffer.data();
    // The file changed between header and pixels: four times the pixels the buffer holds.
    std::string second = "P5\n4 2\n255\n12345678";
    GMemStream other(second.data(), int(second.size()), GStream::AccessRead);
    // Only failure is required here, not a particular code.
    EXPECT_NE(image->DecodeFromStream(other), 0);
    // A description without a buffer.
    image->GetLayerDescs()[0].pixels = nullptr;
    // Rewound because the header step has already read from this stream. From the start the file
    // is valid again and matches the description, which leaves the missing buffer as the reason to
    // refuse.
    stream.Seek(0, GStream::SeekStart);
    EXPECT_NE(image->DecodeFromStream(stream), 0);
}
} // namespace

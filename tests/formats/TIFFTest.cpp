/*
 * Checks how the image loader reads, previews and writes TIFF files, with ImageMagick and the
 * libtiff command-line tools as the reference. The TiffFiles fixture makes three source pictures
 * once per suite in a scratch directory; its tests derive further files from them through shell
 * commands, confirm important tags with tiffdump and compare decoded pixels with ImageMagick's
 * reading. Other tests build small files by hand to pin down the result codes for bad input. The
 * rest cover process-wide matters: libtiff's message handlers, whose calls are counted in globals,
 * and the moment at which the library is loaded.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderTIF.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "TiffLibrary.h"
#include "TiffTestWriter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Quote;
using namespace tiff_test;
// The case tables below spell this command out in their strings, so a change of name has to be
// made in both places.
const char* const kConvert = "convert-im6.q16";

// Success means exit status 0. The redirection is appended to the text, so in a chain of commands
// joined by && it applies to the last one.
bool Shell(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " >/dev/null 2>&1", &status);
    return status == 0;
}

// What tiffdump shows of a file.
class TiffDump
{
  public:
    // tiffdump runs once here and the lookups search the saved text. Its error output is dropped,
    // so a file it cannot read shows up as tags that come back empty.
    explicit TiffDump(const std::string& path)
        : m_text(testenv::RunCommand("tiffdump " + Quote(path) + " 2>/dev/null"))
    {
    }
    // The values of a tag ("5", "8 8 8"), "" when the file lacks it.
    std::string operator[](int tag) const
    {
        // A line looks like "Compression (259) SHORT (3) 1<5>", from which tag 259 gives "5". Type
        // codes stand in parentheses too, so a very small tag number could match one of those; the
        // tags asked for here start at 256.
        const size_t at = m_text.find("(" + std::to_string(tag) + ") ");
        if (at == std::string::npos)
            return "";
        // The order check keeps the length below from wrapping round when no well-formed <...>
        // pair follows the tag.
        const size_t open = m_text.find('<', at), close = m_text.find('>', at);
        if (open == std::string::npos || close == std::string::npos || close < open)
            return "";
        return m_text.substr(open + 1, close - open - 1);
    }

  private:
    std::string m_text;
};

// Runs tiffdump anew at each call, which suits a single tag; keep a TiffDump when several tags of
// one file are needed.
std::string TagValues(const std::string& path, int tag)
{
    return TiffDump(path)[tag];
}

// Looks at bytes 3, 7, 11 and so on, the alpha of four-byte pixels. A layer without pixels passes,
// so the size needs a check of its own.
bool AllOpaque(const fmt_test::Layer& layer)
{
    for (size_t i = 3; i < layer.pixels.size(); i += 4)
        if (layer.pixels[i] != 255)
            return false;
    return true;
}

// The pictures the cases start from, made by ImageMagick once.
class TiffFiles : public ::testing::Test
{
  protected:
    // Without the tools this returns early and leaves dir null and ok false. SetUp deals with that
    // before a test body can use dir.
    static void SetUpTestSuite()
    {
        if (!testenv::HaveTool(kConvert) || !testenv::HaveTool("tiffcp") || !testenv::HaveTool("tiffset") ||
            !testenv::HaveTool("tiffdump"))
            return;
        dir = new std::string(testenv::MakeScratchDir("tiff"));
        const std::string& d = *dir;
        // The order matters, as the second and third pictures are made from src.png, and && stops
        // at the first failure. The seed keeps the plasma repeatable. The size 61 x 43 is written
        // as a number throughout the tests, so it cannot be changed here alone.
        ok = fmt_test::Convert(
                 "-seed 4 -size 61x43 plasma:fractal -fill '#2050a0' -draw 'rectangle 0,20 60,24' "
                 "-alpha off -depth 8 " +
                 Quote(d + "src.png")) &&
             fmt_test::Convert(Quote(d + "src.png") +
                               " '(' -size 61x43 gradient:white-black ')' -alpha off "
                               "-compose CopyOpacity -composite " +
                               Quote(d + "alpha.png")) &&
             fmt_test::Convert(Quote(d + "src.png") + " -compress None " + Quote(d + "base.tif"));
    }
    // Frees the name, not the files. Deleting is harmless when set-up returned early, because dir
    // is then still null.
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        // The tool check has to come before the check of ok: without the tools ok is false as
        // well, and the message would blame ImageMagick for pictures nobody tried to make.
        REQUIRE_TOOLS(kConvert, "tiffcp", "tiffset", "tiffdump");
        ASSERT_TRUE(ok) << "ImageMagick could not make the test pictures";
    }

    // Joins without a separator, so the directory name must bring its own trailing slash. Needs
    // dir to be set, which holds once SetUp has passed.
    static std::string Path(const std::string& name) { return *dir + name + ".tif"; }

    static std::string* dir;
    static bool ok;
};
std::string* TiffFiles::dir = nullptr;
bool TiffFiles::ok = false;

// One file to make and what is expected of it. In the tables, pixelFormat is 24 for RGB and YCbCr
// files, 208 for grey, bilevel and palette files, and 0 for RGBA and CMYK. The tolerance is 0
// except where the two readers round differently, and a comment beside those rows gives the
// reason.
struct FileCase
{
    const char* name;
    // A shell command; $S is the 8-bit RGB source, $A the same with alpha, $B the uncompressed
    // base TIFF, $O the output.
    const char* make;
    // Compared as text with the values of tags 259 and 258, so three samples of 8 bits must be
    // written "8 8 8".
    const char* compression; // as tiffdump shows them
    const char* bits;
    int tolerance;
    int16_t pixelFormat;
    bool flattenAlpha; // compare with the picture flattened over black
};

// Fills in the placeholders of a FileCase command. Paths go in quoted, and a suffix in the command
// attaches to the quoted path: $O.bw.tif becomes the output path plus ".bw.tif" as one shell word,
// which is how the two-step fax cases name their intermediate file.
std::string Expand(std::string text, const std::string& dir, const std::string& out)
{
    auto replace = [&](const std::string& key, const std::string& value)
    {
        // The search resumes behind the inserted value, so a path that happens to contain the
        // placeholder is not expanded again and cannot keep the loop running.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    replace("$S", Quote(dir + "src.png"));
    replace("$A", Quote(dir + "alpha.png"));
    replace("$B", Quote(dir + "base.tif"));
    replace("$O", Quote(out));
    return text;
}

// Makes each file, checks what it is, and compares the decoded pixels with ImageMagick's reading.
void CheckFileCases(const std::string& dir, const std::vector<FileCase>& cases)
{
    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name + ".tif";
        // An ASSERT that fails leaves this function, so the remaining cases of the table are not
        // run; the EXPECT checks further down let the loop go on.
        ASSERT_TRUE(Shell(Expand(c.make, dir, path))) << Expand(c.make, dir, path);
        const TiffDump dump(path);
        // The layout is checked before decoding, since a tool that fell back to another
        // compression or depth would let the case pass without testing what its name says.
        ASSERT_EQ(dump[259], c.compression);
        ASSERT_EQ(dump[258], c.bits);
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.format, ImageFormatTIF);
        EXPECT_EQ(d.pixelFormat, c.pixelFormat);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].desc.width, 61u);
        EXPECT_EQ(d.layers[0].desc.height, 43u);
        // Holds for the RGBA case too: the decoded layer carries no transparency, which is why its
        // colours are compared with a flattened picture.
        EXPECT_TRUE(AllOpaque(d.layers[0]));
        // The library's RGBA reading weights colours by an unassociated alpha, as flattening over
        // black does; the two round differently by one.
        const std::string oracle =
            c.flattenAlpha
                ? testenv::RunCommand(std::string(kConvert) + " " + Quote(path) +
                                      " -background black -alpha remove -depth 8 rgb:- 2>/dev/null")
                : fmt_test::Oracle(path, 3);
        // Three channels are compared here; the fourth was covered by AllOpaque.
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], oracle, 3, c.tolerance));
    }
}

// Every compression, 1, 4, 8 and 16 bits, palette, grey, RGB, RGBA and CMYK, as ImageMagick writes
// them.
const std::vector<FileCase> kImageMagickFiles = {
    {"none", "convert-im6.q16 $S -compress None $O", "1", "8 8 8", 0, 24, false},
    {"lzw", "convert-im6.q16 $S -compress LZW $O", "5", "8 8 8", 0, 24, false},
    {"zip", "convert-im6.q16 $S -compress Zip $O", "8", "8 8 8", 0, 24, false},
    {"jpeg", "convert-im6.q16 $S -compress JPEG -quality 90 $O", "7", "8 8 8", 0, 24, false},
    {"packbits", "convert-im6.q16 $S -compress RLE $O", "32773", "8 8 8", 0, 24, false},
    {"g3", "convert-im6.q16 $S -monochrome -compress Fax $O", "3", "1", 0, 208, false},
    {"g4", "convert-im6.q16 $S -monochrome -compress Group4 $O", "4", "1", 0, 208, false},
    {"bilevel", "convert-im6.q16 $S -type bilevel -depth 1 -compress None $O", "1", "1", 0, 208, false},
    {"grey8", "convert-im6.q16 $S -colorspace gray -depth 8 -compress LZW $O", "5", "8", 0, 208, false},
    // 16-bit samples: the library rounds them to 8 bits, ImageMagick's output truncates.
    {"grey16", "convert-im6.q16 $S -colorspace gray -depth 16 -compress None $O", "1", "16", 1, 208, false},
    {"rgb16", "convert-im6.q16 $S -depth 16 -compress Zip $O", "8", "16 16 16", 1, 24, false},
    // The library takes the top byte of 16-bit colour-map entries, ImageMagick divides by 257.
    {"palette", "convert-im6.q16 $S -type palette -compress LZW $O", "5", "8", 1, 208, false},
    {"palette4", "convert-im6.q16 $S -colors 12 -type palette -depth 4 -compress None $O", "1", "4", 1, 208,
     false},
    {"rgba", "convert-im6.q16 $A -depth 8 -compress None $O", "1", "8 8 8 8", 1, 0, true},
    // CMYK to RGB: the library and ImageMagick round the products differently.
    {"cmyk", "convert-im6.q16 $S -colorspace CMYK -depth 8 -compress None $O", "1", "8 8 8 8", 1, 0, false},
};

// Tiles, strips of other heights, separate planes, JPEG in YCbCr and fax coding as tiffcp writes
// them.
const std::vector<FileCase> kTiffcpFiles = {
    {"tiles", "tiffcp -t -w 16 -l 16 $B $O", "1", "8 8 8", 0, 24, false},
    {"tiles_lzw", "tiffcp -c lzw:2 -t -w 32 -l 16 $B $O", "5", "8 8 8", 0, 24, false},
    {"strips_1", "tiffcp -r 1 -c packbits $B $O", "32773", "8 8 8", 0, 24, false},
    {"strips_7_zip", "tiffcp -r 7 -c zip:2 $B $O", "8", "8 8 8", 0, 24, false},
    {"separate", "tiffcp -p separate -c lzw $B $O", "5", "8 8 8", 0, 24, false},
    // YCbCr with 2 x 2 subsampling, turned into RGB by libjpeg for both readers.
    {"jpeg_ycbcr", "tiffcp -c jpeg:90 -r 16 $B $O", "7", "8 8 8", 0, 24, false},
    {"g3_2d",
     "convert-im6.q16 $S -type bilevel -depth 1 -compress None $O.bw.tif && tiffcp -c "
     "g3:2d $O.bw.tif $O",
     "3", "1", 0, 208, false},
    {"g4_tiles",
     "convert-im6.q16 $S -type bilevel -depth 1 -compress None $O.bw.tif && tiffcp -c g4 "
     "-t -w 16 -l 16 "
     "$O.bw.tif $O",
     "4", "1", 0, 208, false},
};

// Against ImageMagick's reading of the same files.
TEST_F(TiffFiles, ImageMagickFilesDecodeAsImageMagickReadsThem)
{
    CheckFileCases(*dir, kImageMagickFiles);
}

TEST_F(TiffFiles, TiffcpLayoutsDecodeAsImageMagickReadsThem)
{
    // The layouts deliberately do not divide the picture evenly. Tiles of 16 x 16 leave 13 used
    // columns at the right and 11 used rows at the bottom, and strips of 7 rows leave a last strip
    // with a single row.
    CheckFileCases(*dir, kTiffcpFiles);
}

// Ties a value of tag 274 to ImageMagick's name for it and to the operation that undoes it. For
// tag 6 a viewer turns the stored picture by 90 degrees clockwise, so the file has to store the
// source turned by 270.
struct Orientation
{
    int tag;
    const char* name;    // ImageMagick's -orient
    const char* inverse; // turns the picture into what such a file stores
};
const Orientation kOrientations[] = {
    {1, "TopLeft", ""},
    {2, "TopRight", "-flop"},
    {3, "BottomRight", "-rotate 180"},
    {4, "BottomLeft", "-flip"},
    {5, "LeftTop", "-transpose"},
    {6, "RightTop", "-rotate 270"},
    {7, "RightBottom", "-transverse"},
    {8, "LeftBottom", "-rotate 90"},
};

// Each orientation tag set on the same stored pixels shows what ImageMagick's auto-orientation
// shows; files that store the picture turned for their tag open as the upright picture, in strips
// and in tiles.
TEST_F(TiffFiles, EveryOrientationOpensUpright)
{
    // The decoded base picture is the reference for the twins below, whatever their tag and
    // layout.
    const fmt_test::Decoded upright = fmt_test::DecodeFile(Path("base"));
    ASSERT_TRUE(upright.Ok());
    for (const Orientation& o : kOrientations)
    {
        SCOPED_TRACE(o.name);
        const std::string tagged = Path(std::string("tagged_") + o.name);
        // tiffset changes a file in place, so it works on a copy and base.tif keeps its own
        // orientation for the other tests.
        ASSERT_TRUE(Shell("cp " + Quote(Path("base")) + " " + Quote(tagged)));
        ASSERT_TRUE(Shell("tiffset -s 274 " + std::to_string(o.tag) + " " + Quote(tagged)));
        ASSERT_EQ(TagValues(tagged, 274), std::to_string(o.tag));
        const fmt_test::Decoded d = fmt_test::DecodeFile(tagged);
        ASSERT_TRUE(d.Ok());
        // Tags 5 to 8 exchange rows and columns, so the 61 x 43 pixels open as 43 x 61.
        const bool turned = o.tag >= 5;
        EXPECT_EQ(d.layers[0].desc.width, turned ? 43u : 61u);
        EXPECT_EQ(d.layers[0].desc.height, turned ? 61u : 43u);
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], fmt_test::Oracle(tagged, 3, "-auto-orient"), 3));

        // The twin stores the picture already turned and carries the matching tag, so both effects
        // must cancel out. An orientation applied the wrong way round would pass for the symmetric
        // tags but not for 6 and 8.
        const std::string twin = Path(std::string("twin_") + o.name);
        ASSERT_TRUE(fmt_test::Convert(Quote(*dir + "src.png") + " " + o.inverse + " -orient " + o.name +
                                      " -compress LZW " + Quote(twin)));
        ASSERT_EQ(TagValues(twin, 274), std::to_string(o.tag));
        const std::string tiled = Path(std::string("twin_tiled_") + o.name);
        // Tiles of 16 x 32 are not square, so mixing up width and height while turning them would
        // show.
        ASSERT_TRUE(Shell("tiffcp -t -w 16 -l 32 " + Quote(twin) + " " + Quote(tiled)));
        for (const std::string& path : {twin, tiled})
        {
            const fmt_test::Decoded t = fmt_test::DecodeFile(path);
            ASSERT_TRUE(t.Ok()) << path;
            EXPECT_EQ(t.layers[0].desc.width, 61u);
            EXPECT_EQ(t.layers[0].desc.height, 43u);
            // Turning by quarters and mirroring move pixels without changing them, and LZW loses
            // nothing, so the buffers must be equal byte for byte, alpha included.
            EXPECT_TRUE(t.layers[0].pixels == upright.layers[0].pixels) << path;
        }
    }
}

TEST_F(TiffFiles, ResolutionFromEveryUnit)
{
    struct Case
    {
        const char* sets;
        uint32_t x, y;
    };
    // In centimetres, 118.11 x 2.54 = 299.9994 must give 300, while 72.9 per inch must give 72.
    // Unit 1 has no absolute size and yields 0 even though values are present. With the unit tag
    // removed the values count as per inch, and with the values removed the result is 0.
    const Case cases[] = {
        {"-s 296 3 -s 282 118.11 -s 283 118.11", 300, 300},
        {"-s 296 2 -s 282 72.9 -s 283 150", 72, 150},
        {"-s 296 1 -s 282 300 -s 283 300", 0, 0},
        {"-u 296 -s 282 200 -s 283 100", 200, 100},
        {"-s 296 2 -u 282 -u 283", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sets);
        const std::string path = Path("res");
        // Each case starts from a fresh copy, so tags set or removed by the one before do not
        // carry over.
        ASSERT_TRUE(Shell("cp " + Quote(Path("base")) + " " + Quote(path)));
        // tiffset takes one change a run.
        std::string sets = c.sets;
        // Cuts the list before each " -". For "-s 296 3 -s 282 118.11 ..." the first cut is at
        // index 8, giving "-s 296 3", and the next piece starts at 9. After the last piece, at
        // lies past the end and the loop stops. A negative value would be taken for a new option.
        for (size_t at = 0; at < sets.size();)
        {
            size_t next = sets.find(" -", at + 1);
            if (next == std::string::npos)
                next = sets.size();
            ASSERT_TRUE(Shell("tiffset " + sets.substr(at, next - at) + " " + Quote(path)));
            at = next + 1;
        }
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.hResolution, c.x);
        EXPECT_EQ(d.vResolution, c.y);
    }
}

// Makes BGRA pixels with a different pattern in each channel, so swapped channels or shifted rows
// show up in a comparison. The generator's sequence is set by the seed, which makes the picture
// the same on each run.
std::vector<unsigned char> NoisyPicture(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bgra(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            unsigned char* p = &bgra[(size_t(y) * width + x) * 4];
            // Wraps at 256: column 86 gives 258, stored as 2.
            p[0] = (unsigned char)(x * 3);
            // Every seventh row, starting with row 0, is flat 200 and the others are noise, so a
            // compressor meets both long runs and data it can hardly shrink.
            p[1] = (unsigned char)(y % 7 == 0 ? 200 : random());
            p[2] = (unsigned char)(x ^ y);
            // Alpha rises from 0 in the top row to 252 in the last of 97 rows. A writer that let
            // it leak into the colours would be caught.
            p[3] = (unsigned char)(y * 255 / height);
        }
    return bgra;
}

// Every "Compression" value writes its tag (LZW and Deflate with the predictor), big-endian, RGB
// strips of the library's default height; tiffinfo decodes the file without complaint and
// ImageMagick reads back the same pixels.
TEST_F(TiffFiles, SavedFilesCheckOutAndReadBack)
{
    const uint32_t w = 211, h = 97;
    const std::vector<unsigned char> bgra = NoisyPicture(w, h, 5);
    struct Case
    {
        int option;
        const char* compression;
        const char* predictor;
    };
    // Option 7 and -1 expect the same Deflate output as 3, so values without a compression of
    // their own fall back to it. An empty predictor means the tag must be absent; "2" is
    // horizontal differencing.
    const Case cases[] = {{0, "1", ""},  {1, "32773", ""}, {2, "5", "2"},
                          {3, "8", "2"}, {7, "8", "2"},    {-1, "8", "2"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("Compression " + std::to_string(c.option));
        GParamSet options;
        options.SetInt("Compression", c.option);
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(w, h, bgra)};
        const std::string path = Path("saved" + std::to_string(c.option));
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatTIF, layers, &options, 300, 150), 0);

        const std::string bytes = testenv::ReadFile(path);
        ASSERT_GE(bytes.size(), 8u);
        const TiffDump dump(path);
        // The length 4 is needed because the signature contains a zero byte. MM marks big-endian
        // order, and the 42 that follows therefore has its zero byte first.
        EXPECT_EQ(bytes.substr(0, 4), std::string("MM\0*", 4));
        EXPECT_EQ(dump[259], c.compression);
        EXPECT_EQ(dump[317], c.predictor);
        EXPECT_EQ(dump[256], "211");
        EXPECT_EQ(dump[257], "97");
        EXPECT_EQ(dump[258], "8 8 8");
        // Photometric 2 is RGB, 277 counts samples per pixel, 284 with 1 means interleaved
        // samples, and 296 with 2 means that the resolutions are per inch.
        EXPECT_EQ(dump[262], "2");
        EXPECT_EQ(dump[277], "3");
        EXPECT_EQ(dump[284], "1");
        EXPECT_EQ(dump[274], "1");
        EXPECT_EQ(dump[296], "2");
        EXPECT_EQ(dump[282], "300");
        EXPECT_EQ(dump[283], "150");
        // The library's default strip: about 8 kilobytes of rows.
        const int rows = std::stoi(dump[278]);
        // A row takes 211 x 3 = 633 bytes, and 8192 / 633 gives 12 whole rows.
        EXPECT_EQ(rows, 8192 / (211 * 3));
        if (c.option == 0)
        {
            // Every strip holds exactly its rows, the last one too.
            const std::string counts = dump[279];
            // Rounds up: (97 + 11) / 12 = 9 strips. Eight of them hold 12 rows or 7596 bytes, and
            // the last holds the one remaining row, 633 bytes. The sizes can be predicted like
            // this without compression, hence the condition.
            const int strips = (97 + rows - 1) / rows;
            std::string expected;
            for (int s = 0; s < strips; ++s)
                expected += (s ? " " : "") + std::to_string(211 * 3 * std::min(rows, 97 - s * rows));
            EXPECT_EQ(counts, expected);
        }

        int status = 0;
        // The order of the redirections matters: the error output is first sent to the pipe, then
        // the normal output is dropped. The other way round both would vanish and the check for
        // complaints could not fail.
        const std::string complaints =
            testenv::RunCommand("tiffinfo -D " + Quote(path) + " 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(complaints, "");

        fmt_test::Layer written = layers[0];
        // The file stores three samples per pixel, so the alpha of the source is gone and reading
        // fills in 255. The expected picture is changed to match before both comparisons.
        for (size_t i = 3; i < written.pixels.size(); i += 4)
            written.pixels[i] = 255;
        EXPECT_TRUE(fmt_test::PixelsMatch(written, fmt_test::Oracle(path, 3), 3));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.hResolution, 300u);
        EXPECT_EQ(d.vResolution, 150u);
        EXPECT_TRUE(d.layers[0].pixels == written.pixels);
    }
}

TEST(TiffSave, RefusesWhatItCannotWrite)
{
    const std::string dir = testenv::MakeScratchDir("tiffsave");
    std::vector<fmt_test::Layer> none;
    // Code 6 stands for a picture without layers, 7 for a layer whose pixels are not in the 32-bit
    // form.
    EXPECT_EQ(fmt_test::EncodeFile(dir + "a.tif", ImageFormatTIF, none), 6);
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 1))};
    layers[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "b.tif", ImageFormatTIF, layers), 7);
}

// libtiff takes plain function pointers that cannot carry state, so the handlers below count in
// globals. The test that installs them resets the counters first.
int g_errors = 0;
int g_warnings = 0;
std::string g_lastError;
void CountError(const char* module, const char* format, va_list args)
{
    ++g_errors;
    // A longer message is cut to 255 characters. The module, which may be null, is added outside
    // the buffer and stays whole.
    char text[256];
    vsnprintf(text, sizeof text, format, args);
    g_lastError = std::string(module ? module : "") + ": " + text;
}
void CountWarning(const char*, const char*, va_list)
{
    ++g_warnings;
}

// The program-wide calls of the library the loader loads, which the loader itself never makes.
struct HandlerCalls
{
    decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler = nullptr;
    decltype(&::TIFFSetWarningHandler) TIFFSetWarningHandler = nullptr;
    decltype(&::TIFFError) TIFFError = nullptr;
    decltype(&::TIFFWarning) TIFFWarning = nullptr;
    HandlerCalls()
    {
        // Has to come first, as it brings the library into the process. RTLD_NOLOAD then yields a
        // handle only if the library is already there, so the pointers belong to the copy already
        // loaded and not to a second one with handlers of its own.
        if (!TiffLibrary::Get())
            return;
        void* tiff = dlopen("libtiff.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!tiff)
            return;
        TIFFSetErrorHandler =
            reinterpret_cast<decltype(TIFFSetErrorHandler)>(dlsym(tiff, "TIFFSetErrorHandler"));
        TIFFSetWarningHandler =
            reinterpret_cast<decltype(TIFFSetWarningHandler)>(dlsym(tiff, "TIFFSetWarningHandler"));
        TIFFError = reinterpret_cast<decltype(TIFFError)>(dlsym(tiff, "TIFFError"));
        TIFFWarning = reinterpret_cast<decltype(TIFFWarning)>(dlsym(tiff, "TIFFWarning"));
    }
    // The constructor gives up silently and leaves null pointers, so check this before calling
    // through them.
    bool Ok() const { return TIFFSetErrorHandler && TIFFSetWarningHandler && TIFFError && TIFFWarning; }
};

// Reading TIFF files leaves the program's own libtiff handlers in place: the library's messages
// about the files read stay with the loader, everything else still reaches the handlers.
TEST_F(TiffFiles, ReadingLeavesTheProgramsHandlersInPlace)
{
    const HandlerCalls calls;
    ASSERT_TRUE(calls.Ok());
    // The names are bound by position: they must follow the declaration order in HandlerCalls, and
    // another data member there would stop this line from compiling.
    const auto& [TIFFSetErrorHandler, TIFFSetWarningHandler, TIFFError, TIFFWarning] = calls;
    // The handlers hold for the whole process, so the previous ones are kept and put back at the
    // end of the test.
    const TIFFErrorHandler previousError = TIFFSetErrorHandler(CountError);
    const TIFFErrorHandler previousWarning = TIFFSetWarningHandler(CountWarning);
    g_errors = g_warnings = 0;

    // A sound file, one with an unknown tag (a warning), and a damaged one (errors).
    std::vector<Tag> odd = RgbTags(4, 4);
    // Directory entries have to be in ascending order of tag, so the high number goes last. The 48
    // bytes of data are 4 x 4 pixels of three samples.
    odd.push_back({65000, 4, {7}});
    testenv::WriteFile(Path("odd"), HandMadeTiff(odd, std::string(48, 'x')));
    ASSERT_TRUE(Shell(std::string(kConvert) + " " + Quote(*dir + "src.png") + " -compress Zip " +
                      Quote(Path("zip"))));
    std::string damaged = testenv::ReadFile(Path("zip"));
    // Leaves the 8-byte file header intact, so the file is still taken for a TIFF and the trouble
    // starts further in. The file must be at least 200 bytes long.
    for (size_t i = 40; i < 200; ++i)
        damaged[i] = char(0xff);
    testenv::WriteFile(Path("damaged"), damaged);
    EXPECT_TRUE(fmt_test::DecodeFile(Path("base")).Ok());
    EXPECT_TRUE(fmt_test::DecodeFile(Path("odd")).Ok());
    EXPECT_FALSE(fmt_test::DecodeFile(Path("damaged")).Ok());
    EXPECT_EQ(fmt_test::DecodeFile(*dir + "missing.tif").headerResult, 13);
    EXPECT_EQ(g_errors, 0) << g_lastError;
    EXPECT_EQ(g_warnings, 0);

    // Still installed, and still told.
    EXPECT_EQ(TIFFSetErrorHandler(CountError), CountError);
    EXPECT_EQ(TIFFSetWarningHandler(CountWarning), CountWarning);
    TIFFError("test", "after reading");
    EXPECT_EQ(g_errors, 1);
    TIFFWarning("test", "after reading");
    EXPECT_EQ(g_warnings, 1);

    // A file that cannot be created is told to the handler with the file name as module.
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatTIF);
    fmt_test::Layer layer = fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 1));
    image->AddLayerDesc(layer.desc);
    const std::string target = *dir + "no/such/folder/x.tif";
    // Unlike the reading above, a failed creation must reach the program's handler: the count goes
    // from 1 to 2.
    EXPECT_EQ(image->GetLoader()->Encode(target.c_str(), *image), 1);
    EXPECT_EQ(g_errors, 2);
    EXPECT_EQ(g_lastError, target + ": Can not open output image");

    TIFFSetErrorHandler(previousError);
    TIFFSetWarningHandler(previousWarning);
}

// The preview samples the nearest pixels strip by strip, alpha 0, in every orientation; tiled
// files give none.
TEST_F(TiffFiles, PreviewsSampleTheNearestPixels)
{
    // Reads the header with a preview request for a box of 25 x 20 pixels. The box is filled with
    // 0xee first, so pixels that the preview leaves alone can be recognised. The request keeps a
    // pointer into the box, and ReadHeader puts the real preview size into it.
    auto preview = [](const std::string& path, std::vector<unsigned char>& box, GPreviewRequest& request)
    {
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        box.assign(25 * 20 * 4, 0xee);
        request = GPreviewRequest();
        request.maxWidth = 25;
        request.maxHeight = 20;
        request.pixels = box.data();
        return image->ReadHeader(path.c_str(), &request);
    };
    ASSERT_TRUE(Shell("tiffcp -r 7 -c lzw " + Quote(Path("base")) + " " + Quote(Path("strips7"))));
    const fmt_test::Decoded full = fmt_test::DecodeFile(Path("strips7"));
    ASSERT_TRUE(full.Ok());
    std::vector<unsigned char> reference;
    GPreviewRequest request;
    ASSERT_EQ(preview(Path("strips7"), reference, request), 0);
    ASSERT_EQ(request.width, 25u);
    // Fitting to the width of 25 gives 25 x 43 / 61 = 17 rows, so three rows of the box stay
    // unused.
    ASSERT_EQ(request.height, 25u * 43 / 61);
    // Steps in 16.16 fixed point, rounded down: 159907 across and 165767 down. The last column,
    // 24, samples source column 58 and the last row, 16, samples source row 40, both within 61 x
    // 43.
    const uint64_t sx = 61 * 65536 / 25, sy = 43 * 65536 / request.height;
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 25; ++x)
        {
            // Box rows are 25 pixels apart, the width asked for, while rows of the full picture
            // are 61 apart.
            const unsigned char* got = &reference[(y * 25 + x) * 4];
            if (y >= request.height)
            {
                ASSERT_EQ(got[0], 0xee) << "below the preview";
                continue;
            }
            const unsigned char* want =
                &full.layers[0].pixels[(((y * sy) >> 16) * 61 + ((x * sx) >> 16)) * 4];
            // Alpha is left out because it differs by design: 0 in the preview, 255 in the decoded
            // picture.
            ASSERT_EQ(0, memcmp(got, want, 3)) << x << "," << y;
            ASSERT_EQ(got[3], 0);
        }

    // The turned twins (stored in strips of 5 rows) preview as the upright picture; the
    // tag alone turns the box for orientations 5 to 8.
    for (const Orientation& o : kOrientations)
    {
        SCOPED_TRACE(o.name);
        const std::string twin = Path(std::string("ptwin_") + o.name);
        ASSERT_TRUE(fmt_test::Convert(Quote(*dir + "src.png") + " " + o.inverse + " -orient " + o.name +
                                      " -compress None " + Quote(twin + ".one.tif")));
        // tiffcp goes through an intermediate file because it, and not ImageMagick, sets the strip
        // height. Strips of 5 rows make the sampled rows fall into many different strips.
        ASSERT_TRUE(Shell("tiffcp -r 5 " + Quote(twin + ".one.tif") + " " + Quote(twin)));
        std::vector<unsigned char> box;
        ASSERT_EQ(preview(twin, box, request), 0);
        // Compares the whole box, so the three untouched rows at the bottom have to match as well.
        EXPECT_TRUE(box == reference);

        const std::string tagged = Path(std::string("ptagged_") + o.name);
        ASSERT_TRUE(Shell("cp " + Quote(Path("strips7")) + " " + Quote(tagged)));
        ASSERT_TRUE(Shell("tiffset -s 274 " + std::to_string(o.tag) + " " + Quote(tagged)));
        ASSERT_EQ(preview(tagged, box, request), 0);
        if (o.tag >= 5)
        {
            // The turned picture is 43 x 61, so now the height of 20 is the limit and the width
            // becomes 20 x 43 / 61 = 14.
            EXPECT_EQ(request.width, 20u * 43 / 61);
            EXPECT_EQ(request.height, 20u);
        }
    }

    ASSERT_TRUE(Shell("tiffcp -t -w 16 -l 16 " + Quote(Path("base")) + " " + Quote(Path("ptiles"))));
    std::vector<unsigned char> box;
    // Code 15 reports that there is no preview for tiles.
    EXPECT_EQ(preview(Path("ptiles"), box, request), 15);
}

using CountingListener = fmt_test::ProgressRecorder;

TEST_F(TiffFiles, ProgressOfDecodingAndSaving)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeader(Path("base").c_str(), nullptr), 0);
    std::vector<unsigned char> buffer(61 * 43 * 4);
    // ReadHeader describes the layer but provides no pixel memory; the caller has to set the
    // buffer and its depth before Decode.
    image->GetLayerDescs()[0].pixels = buffer.data();
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    CountingListener listener;
    image->SetProgressListener(&listener);
    ASSERT_EQ(image->Decode(Path("base").c_str()), 0);
    // Reading announces a range of 100 and reports one step, at 50.
    EXPECT_EQ(listener.begins, std::vector<int>{100});
    EXPECT_EQ(listener.steps, std::vector<int>{50});

    std::unique_ptr<GImage> out(pool.NewImage());
    out->SetFormat(ImageFormatTIF);
    fmt_test::Layer layer = fmt_test::MakeLayer(300, 50, std::vector<unsigned char>(300 * 50 * 4, 7));
    out->AddLayerDesc(layer.desc);
    CountingListener saving;
    out->SetProgressListener(&saving);
    ASSERT_EQ(out->Encode(Path("progress").c_str()), 0);
    // Saving counts in rows, so the range is the picture's height.
    EXPECT_EQ(saving.begins, std::vector<int>{50});
    // Rows of 300 x 3 = 900 bytes make strips of 9 rows. The expected steps are 9, 18, 27, 36, 45
    // and 50: the sixth strip would end at 54 and is capped at the height, and a seventh fails the
    // loop condition.
    const int rows = 8192 / 900;
    std::vector<int> steps;
    for (int s = 1; s * rows < 50 + rows; ++s)
        steps.push_back(std::min(s * rows, 50));
    EXPECT_EQ(saving.steps, steps);
    EXPECT_EQ(saving.ends, 1);
}

// A file's content and the codes expected from reading its header and from decoding it. With 255
// for decode, the header must already be refused and no layer may be present.
struct ErrorCase
{
    const char* what;
    std::string bytes;
    unsigned char header;
    unsigned char decode; // 255: not reached
};

TEST(TiffErrors, BadFilesGiveTheirCodes)
{
    const std::string dir = testenv::MakeScratchDir("tifferrors");
    const std::string pixels(12 * 5 * 3, '\x40');
    const std::string good = HandMadeTiff(RgbTags(12, 5), pixels);
    // The codes separate the causes: 13 for data that does not open as a TIFF picture, 10 for too
    // many pixels, and 1 for sizes the data cannot back up. 16000 x 16000 pixels take
    // 1,024,000,000 bytes at four bytes each, against 180 bytes of data, and must be refused at
    // the header, before a buffer of that size is made. The cut strip and the unknown photometric
    // have sound directories, so they fail in decoding.
    const ErrorCase cases[] = {
        {"sound hand-made file", good, 0, 0},
        {"empty file", "", 13, 255},
        {"not a TIFF", "\x89PNG\r\n\x1a\n and some more bytes", 13, 255},
        {"directory beyond the end", std::string("II*\0\xff\xff\0\0", 8), 13, 255},
        {"more pixels than the program accepts", HandMadeTiff(RgbTags(100000, 100000), pixels), 10, 255},
        {"width zero", HandMadeTiff(RgbTags(0, 5), pixels), 13, 255},
        {"a gigabyte from a few bytes", HandMadeTiff(RgbTags(16000, 16000), pixels), 1, 255},
        {"LZW claiming a gigabyte", HandMadeTiff(RgbTags(16000, 16000, 5), pixels), 1, 255},
        {"unknown codec claiming a gigabyte", HandMadeTiff(RgbTags(16000, 16000, 40000), pixels), 1, 255},
        {"strip cut short", good.substr(0, good.size() - 80), 0, 1},
        {"a photometric the library cannot show",
         HandMadeTiff({{256, 4, {12}},
                       {257, 4, {5}},
                       {258, 3, {8, 8, 8}},
                       {259, 3, {1}},
                       {262, 3, {9}},
                       {277, 3, {3}},
                       {278, 4, {5}}},
                      pixels),
         0, 11},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        testenv::WriteFile(dir + "e.tif", c.bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "e.tif");
        EXPECT_EQ(int(d.headerResult), int(c.header));
        EXPECT_FALSE(d.insaneSize);
        if (c.decode != 255)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode));
        }
        else
        {
            EXPECT_TRUE(d.layers.empty());
        }
    }
    EXPECT_EQ(fmt_test::DecodeFile(dir + "missing.tif").headerResult, 13);

    // The sound file's pixels, and its decoding without a buffer (16) or into one made for
    // another size (10).
    testenv::WriteFile(dir + "g.tif", good);
    const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "g.tif");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.pixelFormat, 24);
    // The three samples are 0x40 in each pixel of the file, and the alpha is added by the loader.
    for (size_t i = 0; i < d.layers[0].pixels.size(); i += 4)
        ASSERT_EQ(0, memcmp(&d.layers[0].pixels[i], "\x40\x40\x40\xff", 4));
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeader((dir + "g.tif").c_str(), nullptr), 0);
    EXPECT_EQ(image->Decode((dir + "g.tif").c_str()), 16);
    std::vector<unsigned char> buffer(12 * 5 * 4);
    image->GetLayerDescs()[0].pixels = buffer.data();
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    // Exchanges the file between reading the header and decoding. The new one is 13 x 5, needing
    // 15 more bytes of samples, and would take 260 bytes decoded where the buffer has 240, so
    // Decode must compare the sizes again.
    testenv::WriteFile(dir + "g.tif", HandMadeTiff(RgbTags(13, 5), pixels + std::string(15, 0)));
    EXPECT_EQ(image->Decode((dir + "g.tif").c_str()), 10);
}

// Damaged compressed data is a failure, not a picture with holes.
TEST_F(TiffFiles, DamagedDataIsAFailure)
{
    ASSERT_TRUE(fmt_test::Convert(Quote(*dir + "src.png") + " -compress Zip " + Quote(Path("dz"))));
    const std::string sound = testenv::ReadFile(Path("dz"));
    std::string damaged = sound;
    // Overwrites 200 bytes within the compressed data with a pattern (byte 100 becomes 700 mod 256
    // = 188). The directory survives, so the header reads well and the failure, code 11, must come
    // from decoding.
    for (size_t i = 100; i < 300; ++i)
        damaged[i] = char(i * 7);
    testenv::WriteFile(Path("garbled"), damaged);
    const fmt_test::Decoded garbled = fmt_test::DecodeFile(Path("garbled"));
    EXPECT_EQ(garbled.headerResult, 0);
    EXPECT_EQ(garbled.decodeResult, 11);
}
} // namespace

// libtiff comes into the process when a TIFF file is first met, not with every program that can
// read one; without it, TIFF files are refused with the reason and nothing else changes.
TEST(TiffLibrary, IsLoadedWhenFirstNeededAndAMissingOneRefusesTiffFilesWithTheReason)
{
    // Starts at a failure value, so a status left unset is not taken for success.
    int status = -1;
    // Lists what the program is linked against, not what is loaded at the moment, so earlier tests
    // that loaded libtiff do not matter. The process number is spelled out because /proc/self
    // would mean the process that ldd runs in.
    const std::string libraries =
        testenv::RunCommand("ldd /proc/" + std::to_string(getpid()) + "/exe", &status);
    ASSERT_EQ(status, 0);
    // Shows that ldd gave a real listing; with empty output the checks for absent names would pass
    // without meaning.
    ASSERT_NE(libraries.find("libc.so"), std::string::npos);
    for (const char* name : {"libtiff.so", "libwebp.so", "libLerc.so", "libjbig.so"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " is loaded at start";

    const std::string dir = testenv::MakeScratchDir("notiff");
    const std::string path = dir + "picture.tif";
    fmt_test::Layer layer = fmt_test::MakeLayer(3, 2, std::vector<unsigned char>(24, 200));
    {
        // Limited to this block, so the normal library is found again below. The test expects the
        // variable to be heeded even if libtiff was loaded earlier, and a failed attempt not to
        // stick.
        testenv::ScopedEnv missing("BROVISTA_TIFF_LIBRARY", "/nonexistent/libtiff.so.6");
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatTIF);
        image->AddLayerDesc(layer.desc);
        // Encodes through the picture's own loader, because the reason is read back from that same
        // object afterwards.
        EXPECT_EQ(image->GetLoader()->Encode(path.c_str(), *image), LoaderCodecError);
        const std::string reason = image->GetLoader()->GetLastError().GetData();
        EXPECT_NE(reason.find("libtiff6"), std::string::npos) << reason;
        EXPECT_NE(reason.find("/nonexistent/libtiff.so.6"), std::string::npos) << reason;
    }
    // With the library, the same file is written and read back.
    std::vector<fmt_test::Layer> layers{layer};
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatTIF, layers), LoaderOk);
    EXPECT_TRUE(fmt_test::DecodeFile(path).Ok());
    // Lasts until the end of the test. The file was just written and read without trouble, so the
    // refusal below can only come from the library.
    testenv::ScopedEnv missing("BROVISTA_TIFF_LIBRARY", "/nonexistent/libtiff.so.6");
    EXPECT_EQ(fmt_test::DecodeFile(path).headerResult, LoaderWrongFormat);
}

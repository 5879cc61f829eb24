#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderTGA.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "GStreamReader.h"
#include "OracleTools.h"
#include "StateRLE.h"
#include "TGATestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const char* const kConvert = "convert-im6.q16";

// A Targa file taken apart: header, identification field, colour map, and the pixel bytes of each
// row in file order. Rebuilt into bytes with any origin, identification and coding, written here
// independently of the loader's own saver.
struct Tga
{
    unsigned char header[18] = {};
    std::string id;
    std::string map;
    std::vector<std::string> rows;

    int Width() const { return header[12] | header[13] << 8; }
    int Height() const { return header[14] | header[15] << 8; }
    int PixelBytes() const { return (header[2] & 7) == 1 ? 1 : (header[16] + 7) / 8; }
    bool TopDown() const { return header[17] & 0x20; }
    bool RightToLeft() const { return header[17] & 0x10; }

    std::string Bytes(bool rle) const
    {
        unsigned char h[18];
        memcpy(h, header, 18);
        h[0] = (unsigned char)id.size();
        h[2] = (unsigned char)((h[2] & 7) | (rle ? 8 : 0));
        std::string data;
        for (const std::string& row : rows)
            data += row;
        return std::string(reinterpret_cast<char*>(h), 18) + id + map + (rle ? RleAcrossRows(data) : data);
    }

    // Packets that ignore row ends: runs of three or more equal pixels, raw packets for the rest.
    std::string RleAcrossRows(const std::string& data) const
    {
        const size_t p = size_t(PixelBytes());
        const size_t n = data.size() / p;
        auto px = [&](size_t i) { return data.substr(i * p, p); };
        auto runAt = [&](size_t i)
        {
            size_t k = 1;
            while (i + k < n && k < 128 && px(i + k) == px(i))
                ++k;
            return k;
        };
        std::string out;
        size_t i = 0;
        while (i < n)
        {
            size_t run = runAt(i);
            if (run >= 3)
            {
                out += char(0x80 | (run - 1));
                out += px(i);
                i += run;
                continue;
            }
            size_t start = i, count = 0;
            while (i < n && count < 128 && runAt(i) < 3)
            {
                ++i;
                ++count;
            }
            out += char(count - 1);
            out += data.substr(start * p, count * p);
        }
        return out;
    }

    // Rows top first, pixels left to right.
    std::vector<std::string> PictureRows() const
    {
        std::vector<std::string> picture(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
        {
            std::string row = rows[r];
            if (RightToLeft())
                row = Mirror(row);
            picture[TopDown() ? r : rows.size() - 1 - r] = row;
        }
        return picture;
    }

    std::string Mirror(const std::string& row) const
    {
        const size_t p = size_t(PixelBytes());
        std::string out;
        for (size_t i = row.size() / p; i-- > 0;)
            out += row.substr(i * p, p);
        return out;
    }

    // The same picture stored from another origin.
    Tga Reoriented(bool topDown, bool rightToLeft) const
    {
        Tga out = *this;
        std::vector<std::string> picture = PictureRows();
        out.header[17] =
            (unsigned char)((header[17] & 0x0f) | (topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0));
        for (size_t r = 0; r < picture.size(); ++r)
        {
            std::string row = picture[topDown ? r : picture.size() - 1 - r];
            out.rows[r] = rightToLeft ? out.Mirror(row) : row;
        }
        return out;
    }
};

// Takes apart an uncompressed file.
Tga ParseRaw(const std::string& bytes)
{
    Tga t;
    if (bytes.size() < 18)
        return t;
    memcpy(t.header, bytes.data(), 18);
    size_t at = 18;
    t.id = bytes.substr(at, t.header[0]);
    at += t.header[0];
    if (t.header[1] == 1)
    {
        const size_t mapBytes = size_t(t.header[5] | t.header[6] << 8) * ((t.header[7] + 7) / 8);
        t.map = bytes.substr(at, mapBytes);
        at += mapBytes;
    }
    const size_t rowBytes = size_t(t.Width()) * t.PixelBytes();
    for (int r = 0; r < t.Height(); ++r, at += rowBytes)
        t.rows.push_back(bytes.substr(at, rowBytes));
    return t;
}

using tga_test::Header;

// 5-bit channels come back from ImageMagick scaled to 0..255; the loader widens them by 8.
std::string As555(const std::string& oracle)
{
    std::string out = oracle;
    for (char& c : out)
        c = char(((unsigned char)c * 31 + 127) / 255 * 8);
    return out;
}

std::string OracleRgb(const std::string& path)
{
    return fmt_test::Oracle(path, 3, "-auto-orient");
}

bool AllOpaque(const fmt_test::Layer& layer)
{
    for (size_t i = 3; i < layer.pixels.size(); i += 4)
        if (layer.pixels[i] != 255)
            return false;
    return true;
}

// The pictures every oracle case starts from, made by ImageMagick once.
class TgaFiles : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (!testenv::HaveTool(kConvert))
            return;
        dir = new std::string(testenv::MakeScratchDir("tga"));
        const std::string& d = *dir;
        // Noise for raw packets, a band across the whole width for runs that cross rows, a block of
        // white for runs within rows; 150 wide so runs also reach the 128-pixel limit.
        ok = fmt_test::Convert(
                 "-seed 7 -size 150x21 plasma:fractal -fill '#204080' -draw 'rectangle 0,8 149,12' "
                 "-fill white -draw 'rectangle 20,2 60,5' " +
                 fmt_test::Quote(d + "pic.png")) &&
             fmt_test::Convert(fmt_test::Quote(d + "pic.png") +
                               " '(' -size 150x21 gradient:white-black ')' "
                               "-alpha off -compose CopyOpacity -composite " +
                               fmt_test::Quote(d + "alpha.png"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert);
        ASSERT_TRUE(ok) << "ImageMagick could not make the test pictures";
    }

    // Writes a file with ImageMagick from pic.png or alpha.png; empty on failure.
    static std::string Make(const std::string& name, const std::string& source, const std::string& args)
    {
        const std::string path = *dir + name + ".tga";
        if (!fmt_test::Convert(fmt_test::Quote(*dir + source) + " " + args + " " +
                               fmt_test::Quote("TGA:" + path)))
            return std::string();
        return testenv::ReadFile(path);
    }
    static std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = *dir + name + ".tga";
        testenv::WriteFile(path, bytes);
        return path;
    }

    static std::string* dir;
    static bool ok;
};
std::string* TgaFiles::dir = nullptr;
bool TgaFiles::ok = false;

struct SourceCase
{
    const char* name;
    const char* source;
    const char* args;
    int imageType; // what ImageMagick must have written uncompressed
    int depth;
    int pixelFormat; // the GImage's code after a header read
    bool fiveBits;   // compare through the 5-bit scale
};

const SourceCase kSources[] = {
    {"truecolour24", "pic.png", "-type truecolor", 2, 24, 24, false},
    {"truecolour32", "alpha.png", "-type truecoloralpha", 2, 32, 32, false},
    {"rgb555", "pic.png", "-type truecolor -depth 5", 2, 16, 16, true},
    {"grey", "pic.png", "-type grayscale", 3, 8, 208, false},
    {"palette", "pic.png", "-type palette", 1, 8, 208, false},
};

// Every image type ImageMagick writes, uncompressed and run-length coded by ImageMagick itself,
// against ImageMagick's own reading of the file.
TEST_F(TgaFiles, ImageMagickFilesDecodeAsImageMagickReadsThem)
{
    for (const SourceCase& c : kSources)
    {
        for (bool rle : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (rle ? " RLE" : " raw"));
            const std::string name = std::string("im_") + c.name + (rle ? "_rle" : "");
            const std::string bytes =
                Make(name, c.source, std::string(c.args) + (rle ? " -compress RLE" : ""));
            ASSERT_GE(bytes.size(), 18u);
            ASSERT_EQ(bytes[2], char(c.imageType + (rle ? 8 : 0)));
            ASSERT_EQ(bytes[16], char(c.depth));
            const fmt_test::Decoded d = fmt_test::DecodeFile(*dir + name + ".tga");
            ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
            EXPECT_EQ(d.format, ImageFormatTGA);
            EXPECT_EQ(d.pixelFormat, c.pixelFormat);
            ASSERT_EQ(d.layers.size(), 1u);
            EXPECT_EQ(d.layers[0].desc.width, 150u);
            EXPECT_EQ(d.layers[0].desc.height, 21u);
            const std::string oracle = OracleRgb(*dir + name + ".tga");
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], c.fiveBits ? As555(oracle) : oracle, 3));
            EXPECT_TRUE(AllOpaque(d.layers[0]));
        }
    }
}

// Whether pixels [from, to) of a decoded row are those of row oracleRow of an "rgb:" oracle.
bool RowPartMatches(const fmt_test::Layer& layer, uint32_t y, const std::string& oracle, uint32_t oracleRow,
                    uint32_t from, uint32_t to)
{
    const uint32_t width = layer.desc.width;
    for (uint32_t x = from; x < to; ++x)
    {
        const unsigned char* p = layer.pixels.data() + (size_t(y) * width + x) * 4;
        const unsigned char* o =
            reinterpret_cast<const unsigned char*>(oracle.data()) + (size_t(oracleRow) * width + x) * 3;
        if (p[2] != o[0] || p[1] != o[1] || p[0] != o[2] || p[3] != 255)
            return false;
    }
    return true;
}

// A file cut short in its pixels decodes with 0. The rows it holds are those of the picture
// (ImageMagick refuses the cut file, so they are compared with its reading of the whole file); the
// row being read when the data ended and every row after it are what the row buffer then held:
// the bytes that came over the last complete row. The cuts are made with head -c.
TEST_F(TgaFiles, CutFilesDecodeRepeatingTheLastDataRead)
{
    const uint32_t width = 150, height = 21;
    for (bool rle : {false, true})
    {
        SCOPED_TRACE(rle ? "run-length" : "raw");
        const std::string name = rle ? "cut_rle" : "cut_raw";
        // Plasma only: no two rows alike, so a repeated row is never taken for the file's own.
        ASSERT_TRUE(
            fmt_test::Convert("-seed 3 -size 150x21 plasma:fractal " + fmt_test::Quote(*dir + "plasma.png")));
        const std::string bytes =
            Make(name, "plasma.png", std::string("-type truecolor") + (rle ? " -compress RLE" : ""));
        ASSERT_GE(bytes.size(), 18u);
        ASSERT_EQ(bytes[1], 0) << "no colour map";
        ASSERT_EQ(bytes[16], 24);
        const size_t start = 18 + (unsigned char)bytes[0];
        const bool bottomUp = (bytes[17] & 0x20) == 0;
        const std::string whole = *dir + name + ".tga";
        const std::string oracle = OracleRgb(whole);
        ASSERT_EQ(oracle.size(), size_t(width) * height * 3);
        auto pictureRow = [&](uint32_t fileRow) { return bottomUp ? height - 1 - fileRow : fileRow; };
        for (int percent : {10, 50, 90})
        {
            SCOPED_TRACE(std::to_string(percent) + " % of the data");
            const size_t length = start + (bytes.size() - start) * size_t(percent) / 100;
            const std::string cut = *dir + name + "-" + std::to_string(percent) + ".tga";
            ASSERT_TRUE(fmt_test::RunTool("head -c " + std::to_string(length) + " " + fmt_test::Quote(whole) +
                                          " > " + fmt_test::Quote(cut)));
            ASSERT_EQ(testenv::ReadFile(cut).size(), length);
            EXPECT_TRUE(OracleRgb(cut).empty()) << "ImageMagick now reads cut files: compare with that";

            const fmt_test::Decoded d = fmt_test::DecodeFile(cut);
            ASSERT_EQ(int(d.headerResult), 0);
            ASSERT_EQ(int(d.decodeResult), 0);
            ASSERT_EQ(d.layers.size(), 1u);
            const fmt_test::Layer& layer = d.layers[0];
            // The complete rows, in file order.
            uint32_t complete = 0;
            while (complete < height &&
                   RowPartMatches(layer, pictureRow(complete), oracle, pictureRow(complete), 0, width))
                ++complete;
            ASSERT_GT(complete, 0u);
            ASSERT_LT(complete, height);
            const size_t rowBytes = size_t(width) * 3;
            if (!rle)
            {
                const size_t data = length - start;
                EXPECT_EQ(complete, data / rowBytes);
                // The row being read: its whole pixels from the file, the rest still the row before.
                const uint32_t given = uint32_t(data % rowBytes / 3);
                const uint32_t y = pictureRow(complete);
                EXPECT_TRUE(RowPartMatches(layer, y, oracle, y, 0, given));
                EXPECT_TRUE(RowPartMatches(layer, y, oracle, pictureRow(complete - 1), given + 1, width));
            }
            // Every row after it repeats it.
            const size_t stride = size_t(width) * 4;
            const unsigned char* last = layer.pixels.data() + pictureRow(complete) * stride;
            for (uint32_t fileRow = complete + 1; fileRow < height; ++fileRow)
                EXPECT_EQ(std::memcmp(layer.pixels.data() + pictureRow(fileRow) * stride, last, stride), 0)
                    << "file row " << fileRow;
            // The preview is read from the cut file too.
            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            std::vector<unsigned char> box(40 * 10 * 4);
            GPreviewRequest request;
            request.maxWidth = 40;
            request.maxHeight = 10;
            request.pixels = box.data();
            EXPECT_EQ(image->ReadHeader(cut.c_str(), &request), 0);
            EXPECT_EQ(request.width, 40u);
        }
    }
}

// The same pictures stored from all four origins, with and without an identification field, raw
// and with run-length packets that run across row ends.
TEST_F(TgaFiles, EveryOriginCodingAndIdentificationField)
{
    for (const SourceCase& c : kSources)
    {
        const Tga base = ParseRaw(Make(std::string("base_") + c.name, c.source, c.args));
        ASSERT_EQ(base.Height(), 21) << c.name;
        std::vector<unsigned char> reference; // what the bottom-left raw twin decodes to
        for (int origin = 0; origin < 4; ++origin)
        {
            const bool topDown = origin & 1, rightToLeft = origin & 2;
            for (bool rle : {false, true})
            {
                for (bool withId : {false, true})
                {
                    const std::string name = std::string(c.name) + "_o" + std::to_string(origin) +
                                             (rle ? "_rle" : "") + (withId ? "_id" : "");
                    SCOPED_TRACE(name);
                    Tga t = base.Reoriented(topDown, rightToLeft);
                    if (withId)
                        t.id = "Brovista test picture, id field of some length";
                    const std::string path = Write(name, t.Bytes(rle));
                    const fmt_test::Decoded d = fmt_test::DecodeFile(path);
                    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
                    EXPECT_EQ(d.pixelFormat, c.pixelFormat);
                    const std::string oracle = OracleRgb(path);
                    EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], c.fiveBits ? As555(oracle) : oracle, 3));
                    EXPECT_TRUE(AllOpaque(d.layers[0]));
                    if (reference.empty())
                    {
                        reference = d.layers[0].pixels;
                    }
                    else
                    {
                        EXPECT_TRUE(reference == d.layers[0].pixels)
                            << "differs from the bottom-left raw twin";
                    }
                }
            }
        }
    }
}

// Variants ImageMagick does not write: colour maps of 32-bit entries, a map that starts at a
// later index, grey with an alpha byte, 16-bit colour with a descriptor alpha bit.
TEST_F(TgaFiles, HandMadeVariantsDecodeAsTheirTwins)
{
    const Tga palette = ParseRaw(Make("v_palette", "pic.png", "-type palette"));
    const Tga grey = ParseRaw(Make("v_grey", "pic.png", "-type grayscale"));
    const Tga rgb555 = ParseRaw(Make("v_rgb555", "pic.png", "-type truecolor -depth 5"));
    ASSERT_EQ(palette.header[7], 24);
    const std::string paletteOracle = OracleRgb(*dir + "v_palette.tga");
    const std::string greyOracle = OracleRgb(*dir + "v_grey.tga");
    const std::string rgb555Oracle = As555(OracleRgb(*dir + "v_rgb555.tga"));

    auto decodeBytes = [&](const std::string& name, const std::string& bytes)
    { return fmt_test::DecodeFile(Write(name, bytes)); };

    for (int origin = 0; origin < 4; ++origin)
    {
        for (bool rle : {false, true})
        {
            SCOPED_TRACE("origin " + std::to_string(origin) + (rle ? " RLE" : " raw"));
            const bool topDown = origin & 1, rightToLeft = origin & 2;

            // 32-bit map entries: the fourth byte is ignored.
            Tga wide = palette.Reoriented(topDown, rightToLeft);
            wide.map.clear();
            for (size_t i = 0; i + 3 <= palette.map.size(); i += 3)
                wide.map += palette.map.substr(i, 3) + char(0x3c);
            wide.header[7] = 32;
            const std::string widePath = Write("map32", wide.Bytes(rle));
            const fmt_test::Decoded dw = fmt_test::DecodeFile(widePath);
            ASSERT_TRUE(dw.Ok());
            EXPECT_TRUE(fmt_test::PixelsMatch(dw.layers[0], paletteOracle, 3));

            // Grey with an alpha byte: grey comes from the first byte.
            Tga ga = grey.Reoriented(topDown, rightToLeft);
            for (std::string& row : ga.rows)
            {
                std::string wider;
                for (size_t i = 0; i < row.size(); ++i)
                    wider += std::string(1, row[i]) + char(i * 7);
                row = wider;
            }
            ga.header[16] = 16;
            ga.header[17] = (unsigned char)((ga.header[17] & 0x30) | 8);
            const fmt_test::Decoded dg = decodeBytes("greyalpha", ga.Bytes(rle));
            ASSERT_TRUE(dg.Ok());
            EXPECT_EQ(dg.pixelFormat, 16);
            EXPECT_TRUE(fmt_test::PixelsMatch(dg.layers[0], greyOracle, 3));
            EXPECT_TRUE(AllOpaque(dg.layers[0]));

            // One descriptor alpha bit on 16-bit colour: still read as 5-5-5, the top bit ignored.
            Tga a1 = rgb555.Reoriented(topDown, rightToLeft);
            a1.header[17] = (unsigned char)((a1.header[17] & 0x30) | 1);
            for (std::string& row : a1.rows)
                for (size_t i = 1; i < row.size(); i += 2)
                    row[i] = char(row[i] | 0x80);
            const fmt_test::Decoded da = decodeBytes("alphabit", a1.Bytes(rle));
            ASSERT_TRUE(da.Ok());
            EXPECT_TRUE(fmt_test::PixelsMatch(da.layers[0], rgb555Oracle, 3));
        }
    }
}

// A map of 240 entries starting at 16: indices 0 to 15 are black; indices the map does not reach
// are black too.
TEST(TgaDecode, ColourMapFirstEntryAndUncoveredIndices)
{
    for (bool rle : {false, true})
    {
        std::string map;
        for (int i = 0; i < 240; ++i)
            map += std::string{char(i), char(255 - i), char(i * 3)};
        Tga t;
        const std::string h = Header(1, 1, 16, 240, 24, 16, 16, 8, 0x20);
        memcpy(t.header, h.data(), 18);
        t.map = map;
        for (int r = 0; r < 16; ++r)
        {
            std::string row;
            for (int x = 0; x < 16; ++x)
                row += char(r * 16 + x);
            t.rows.push_back(row);
        }
        fmt_test::Decoded d = fmt_test::DecodeBytes(t.Bytes(rle), ImageFormatTGA);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.pixelFormat, 208);
        for (int i = 0; i < 256; ++i)
        {
            const unsigned char* p = &d.layers[0].pixels[size_t(i) * 4];
            const int e = i - 16;
            const unsigned char want[4] = {(unsigned char)(e < 0 ? 0 : e),
                                           (unsigned char)(e < 0 ? 0 : 255 - e),
                                           (unsigned char)(e < 0 ? 0 : e * 3), 255};
            EXPECT_EQ(0, memcmp(p, want, 4)) << "index " << i;
        }

        // A map of 100 entries from 0: indices 100 and up have no entry and read black.
        const std::string small = Header(1, 1, 0, 100, 24, 16, 16, 8, 0x20) + map.substr(0, 300);
        std::string data;
        for (int i = 0; i < 256; ++i)
            data += char(i);
        d = fmt_test::DecodeBytes(small + data, ImageFormatTGA);
        ASSERT_TRUE(d.Ok());
        for (int i = 0; i < 256; ++i)
        {
            const unsigned char* p = &d.layers[0].pixels[size_t(i) * 4];
            if (i < 100)
            {
                EXPECT_EQ(p[0], (unsigned char)i);
            }
            else
            {
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "index " << i;
            }
        }
    }
}

TEST(TgaDecode, TopDownAndBottomUpTwinsAndAlphaLoadsOpaque)
{
    // 32-bit BGRA, two rows; alpha varies.
    const std::string top = std::string("\x01\x02\x03\x00\x04\x05\x06\x80", 8);
    const std::string bottom = std::string("\x07\x08\x09\xff\x0a\x0b\x0c\x10", 8);
    fmt_test::Decoded a =
        fmt_test::DecodeBytes(Header(2, 0, 0, 0, 0, 2, 2, 32, 0x28) + top + bottom, ImageFormatTGA);
    fmt_test::Decoded b =
        fmt_test::DecodeBytes(Header(2, 0, 0, 0, 0, 2, 2, 32, 0x08) + bottom + top, ImageFormatTGA);
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    const unsigned char want[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    EXPECT_EQ(0, memcmp(a.layers[0].pixels.data(), want, 16));
    EXPECT_EQ(a.layers[0].pixels, b.layers[0].pixels);
}

// Run packets that cross row ends, and a last packet that runs past the picture: the surplus is
// dropped and nothing is written beyond the buffer.
TEST(TgaDecode, RunLengthPacketsAcrossRowsAndPastThePicture)
{
    // 3 x 3 grey: one run of 5, one raw packet of 3 crossing a row end, then a run of 128.
    std::string data =
        std::string("\x84\x10", 2) + std::string("\x02\x20\x21\x22", 4) + std::string("\xff\x30", 2);
    fmt_test::Decoded d = fmt_test::DecodeBytes(Header(11, 0, 0, 0, 0, 3, 3, 8, 0x20) + data, ImageFormatTGA);
    ASSERT_TRUE(d.Ok());
    const unsigned char grey[9] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x20, 0x21, 0x22, 0x30};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.layers[0].pixels[i * 4], grey[i]) << i;

    // The same through the row reader: the carry hands the rest of a packet to the next row.
    std::string stream = data;
    GMemStream mem(stream.data(), int(stream.size()), GStream::AccessRead);
    GStreamReader reader(mem);
    StateRLE state;
    unsigned char row[3];
    EXPECT_EQ(TgaReadRlePixels(reader, row, 1, 3, state), 3);
    EXPECT_EQ(TgaReadRlePixels(reader, row, 1, 3, state), 3);
    EXPECT_EQ(0, memcmp(row, "\x10\x10\x20", 3));
    EXPECT_EQ(TgaReadRlePixels(reader, row, 1, 3, state), 3);
    EXPECT_EQ(0, memcmp(row, "\x21\x22\x30", 3));
    EXPECT_EQ(TgaReadRlePixels(reader, row, 1, 3, state), 3); // what is left of the long run
    // The data ends: fewer bytes than asked.
    GMemStream empty(stream.data(), 1, GStream::AccessRead);
    GStreamReader shortReader(empty);
    StateRLE fresh;
    EXPECT_EQ(TgaReadRlePixels(shortReader, row, 1, 3, fresh), 0);
}

struct ErrorCase
{
    const char* what;
    std::string bytes;
    unsigned char headerResult;
    unsigned char decodeResult; // after a successful header read; 255 when the header fails
};

TEST(TgaDecode, ErrorCodes)
{
    const std::string px24(2 * 2 * 3, '\x40');
    const std::string map24(4 * 3, '\x11');
    const std::string idx(4, '\x01');
    const std::string rleTwoRows = std::string("\x81\x40\x40\x40", 4); // 2 of 4 pixels, then nothing
    const std::vector<ErrorCase> cases = {
        {"empty file", "", 1, 255},
        {"17 header bytes", Header(2, 0, 0, 0, 0, 2, 2, 24, 0).substr(0, 17), 1, 255},
        {"image type 0", Header(0, 0, 0, 0, 0, 2, 2, 24, 0) + px24, 15, 255},
        {"image type 4", Header(4, 0, 0, 0, 0, 2, 2, 24, 0) + px24, 15, 255},
        {"image type 32", Header(32, 0, 0, 0, 0, 2, 2, 24, 0) + px24, 15, 255},
        {"true colour with a colour map", Header(2, 1, 0, 4, 24, 2, 2, 24, 0) + map24 + px24, 15, 255},
        {"colour-mapped without a map", Header(1, 0, 0, 4, 24, 2, 2, 8, 0) + map24 + idx, 15, 255},
        {"colour-map type 2", Header(1, 2, 0, 4, 24, 2, 2, 8, 0) + map24 + idx, 15, 255},
        {"width 0", Header(2, 0, 0, 0, 0, 0, 2, 24, 0) + px24, 10, 255},
        {"height 0", Header(2, 0, 0, 0, 0, 2, 0, 24, 0) + px24, 10, 255},
        {"15-bit true colour", Header(2, 0, 0, 0, 0, 2, 2, 15, 0) + px24, 15, 255},
        {"8-bit true colour", Header(2, 0, 0, 0, 0, 2, 2, 8, 0) + px24, 15, 255},
        {"40-bit true colour", Header(2, 0, 0, 0, 0, 2, 2, 40, 0) + px24 + px24, 15, 255},
        {"16-bit grey without alpha", Header(3, 0, 0, 0, 0, 2, 2, 16, 0) + px24, 15, 255},
        {"grey with 4 alpha bits", Header(3, 0, 0, 0, 0, 2, 2, 12, 4) + px24, 15, 255},
        {"16-bit indices", Header(1, 1, 0, 4, 24, 2, 2, 16, 0) + map24 + px24, 15, 255},
        {"15-bit map entries", Header(1, 1, 0, 4, 15, 2, 2, 8, 0) + std::string(8, 0) + idx, 15, 255},
        {"16-bit map entries", Header(1, 1, 0, 4, 16, 2, 2, 8, 0) + std::string(8, 0) + idx, 15, 255},
        {"map length 0", Header(1, 1, 0, 0, 24, 2, 2, 8, 0) + idx, 15, 255},
        {"identification field past the end", Header(2, 0, 0, 0, 0, 1, 1, 24, 0, 200) + "abc", 1, 255},
        {"short colour map", Header(1, 1, 0, 200, 24, 2, 2, 8, 0) + map24 + idx, 1, 255},
        {"size beyond the program's limit", Header(2, 0, 0, 0, 0, 65535, 65535, 24, 0) + px24, 10, 255},
        {"no pixel data at all", Header(2, 0, 0, 0, 0, 2, 2, 24, 0), 1, 255},
        {"no run-length data at all", Header(10, 0, 0, 0, 0, 2, 2, 24, 0), 1, 255},
        {"colour map but no pixels", Header(1, 1, 0, 4, 24, 2, 2, 8, 0) + map24, 1, 255},
        // Cut short: decoded as far as the data goes.
        {"raw pixels cut short", Header(2, 0, 0, 0, 0, 2, 2, 24, 0) + px24.substr(0, 11), 0, 0},
        {"run-length data far below the picture",
         Header(10, 0, 0, 0, 0, 200, 200, 24, 0) + std::string(300, 0), 0, 0},
        {"run-length data ending early", Header(10, 0, 0, 0, 0, 2, 2, 24, 0) + rleTwoRows, 0, 0},
        // Accepted: 32 bits with 4 descriptor alpha bits become 24 + 8.
        {"32 bits, 4 alpha bits", Header(2, 0, 0, 0, 0, 2, 2, 32, 4) + px24 + std::string(4, 0), 0, 0},
        // Accepted: 24 bits claiming 8 alpha bits have none.
        {"24 bits, 8 alpha bits", Header(2, 0, 0, 0, 0, 2, 2, 24, 8) + px24, 0, 0},
    };
    for (const ErrorCase& c : cases)
    {
        const fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatTGA);
        EXPECT_EQ(int(d.headerResult), int(c.headerResult)) << c.what;
        if (c.headerResult == 0)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decodeResult)) << c.what;
        }
    }
}

TEST(TgaDecode, HeaderDescribesOneLayer)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    std::string bytes = Header(2, 0, 0, 0, 0, 300, 2, 16, 0, 3) + "abc" + std::string(300 * 2 * 2, 0);
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatTGA, nullptr), 0);
    ASSERT_EQ(image->GetLayerDescs().size(), 1u);
    const GLayerDesc& desc = image->GetLayerDescs()[0];
    EXPECT_EQ(desc.width, 300u);
    EXPECT_EQ(desc.height, 2u);
    EXPECT_TRUE(desc.name.IsEmpty());
    EXPECT_EQ(desc.left, 0);
    EXPECT_EQ(desc.top, 0);
    EXPECT_EQ(image->GetPixelFormat(), 16);
}

// Decoding into a buffer that does not fit the file is refused rather than overrun.
TEST(TgaDecode, RefusesABufferOfAnotherSize)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    std::string bytes = Header(3, 0, 0, 0, 0, 4, 4, 8, 0) + std::string(16, 'x');
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    image->SetFormat(ImageFormatTGA);
    std::vector<unsigned char> small(2 * 2 * 4);
    GLayerDesc desc;
    desc.width = desc.height = 2;
    desc.bitsPerPixel = 32;
    desc.pixels = small.data();
    image->AddLayerDesc(desc);
    EXPECT_EQ(image->DecodeFromStream(stream), LoaderBadHeader);
}

using CountingListener = fmt_test::ProgressRecorder;

TEST(TgaDecode, ReportsProgressPerRow)
{
    std::string bytes = Header(10, 0, 0, 0, 0, 5, 7, 24, 0);
    for (int i = 0; i < 35; ++i)
        bytes += std::string("\x80\x01\x02\x03", 4);
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    CountingListener listener;
    image->SetProgressListener(&listener);
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatTGA, nullptr), 0);
    std::vector<unsigned char> buffer(5 * 7 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = buffer.data();
    stream.Seek(0, GStream::SeekStart);
    ASSERT_EQ(image->DecodeFromStream(stream), 0);
    EXPECT_EQ(listener.begins, std::vector<int>{7});
    EXPECT_EQ(listener.steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
}

// The preview takes the nearest pixels of the full picture, from whichever origin the file has.
TEST_F(TgaFiles, PreviewIsTheNearestPixelsOfThePicture)
{
    const Tga base = ParseRaw(Make("pv", "pic.png", "-type truecolor"));
    const fmt_test::Decoded full = fmt_test::DecodeFile(*dir + "pv.tga");
    ASSERT_TRUE(full.Ok());
    for (int origin = 0; origin < 4; ++origin)
    {
        for (bool rle : {false, true})
        {
            SCOPED_TRACE("origin " + std::to_string(origin) + (rle ? " RLE" : " raw"));
            std::string bytes = base.Reoriented(origin & 1, origin & 2).Bytes(rle);
            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            std::vector<unsigned char> buffer(40 * 30 * 4, 0xee);
            GPreviewRequest request;
            request.maxWidth = 40;
            request.maxHeight = 30;
            request.pixels = buffer.data();
            GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
            ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatTGA, &request), 0);
            ASSERT_EQ(request.width, 40u);
            ASSERT_EQ(request.height, 5u); // 150 x 21 fitted into 40 x 30
            const uint64_t sx = (150ull << 16) / 40, sy = (21ull << 16) / 5;
            for (uint32_t y = 0; y < 5; ++y)
                for (uint32_t x = 0; x < 40; ++x)
                {
                    const size_t sourceIndex = ((y * sy) >> 16) * 150 + ((x * sx) >> 16);
                    const unsigned char* want = &full.layers[0].pixels[sourceIndex * 4];
                    const unsigned char* got = &buffer[(y * 40 + x) * 4];
                    ASSERT_EQ(0, memcmp(want, got, 3)) << x << "," << y;
                }
            // Nothing beyond the preview's rows of the request's stride was touched.
            EXPECT_EQ(buffer[5 * 40 * 4], 0xee);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Saving

std::vector<unsigned char> SaverPicture(uint32_t width, uint32_t height, int alphaMode, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> px(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            unsigned char* p = &px[(size_t(y) * width + x) * 4];
            if (y % 3 == 1 || (x > 10 && x < 40))
            {
                // Flat stretches make runs, some longer than 128 pixels.
                p[0] = 10;
                p[1] = (unsigned char)(20 + y);
                p[2] = 200;
            }
            else
            {
                p[0] = (unsigned char)random();
                p[1] = (unsigned char)(x & 1 ? p[0] : random());
                p[2] = (unsigned char)random();
            }
            p[3] = alphaMode == 0 ? 0 : alphaMode == 1 ? 255 : (unsigned char)(x * 7 + y);
        }
    return px;
}

struct SaveCase
{
    int compression;
    int alphaMode; // 0 all alpha 0, 1 all 255, 2 mixed
    int imageType;
    int depth;
    int descriptor;
};

TEST_F(TgaFiles, SavedFilesReadBackInImageMagick)
{
    const SaveCase cases[] = {
        {0, 0, 2, 24, 0x20},  {0, 1, 2, 32, 0x28},  {0, 2, 2, 32, 0x28}, {1, 0, 10, 24, 0x20},
        {1, 1, 10, 32, 0x28}, {1, 2, 10, 32, 0x28}, {2, 0, 2, 24, 0x20}, // only 1 asks for run-length data
    };
    for (const SaveCase& c : cases)
    {
        SCOPED_TRACE("compression " + std::to_string(c.compression) + " alpha mode " +
                     std::to_string(c.alphaMode));
        std::vector<fmt_test::Layer> layers{
            fmt_test::MakeLayer(300, 13, SaverPicture(300, 13, c.alphaMode, 5))};
        GParamSet options;
        options.SetInt("Compression", c.compression);
        const std::string path = *dir + "saved.tga";
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatTGA, layers, &options), 0);
        const std::string bytes = testenv::ReadFile(path);
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(bytes.substr(0, 18), Header(c.imageType, 0, 0, 0, 0, 300, 13, c.depth, c.descriptor));
        if (c.imageType == 2)
        {
            EXPECT_EQ(bytes.size(), 18u + 300 * 13 * c.depth / 8);
        }

        // ImageMagick sees the same colours, and the same alpha when it was kept.
        EXPECT_TRUE(fmt_test::PixelsMatch(layers[0], OracleRgb(path), 3));
        if (c.depth == 32)
        {
            EXPECT_TRUE(fmt_test::PixelsMatch(layers[0], fmt_test::Oracle(path, 4, "-auto-orient"), 4));
        }

        const fmt_test::Decoded back = fmt_test::DecodeFile(path);
        ASSERT_TRUE(back.Ok());
        for (size_t i = 0; i < 300 * 13; ++i)
            ASSERT_EQ(0, memcmp(&back.layers[0].pixels[i * 4], &layers[0].pixels[i * 4], 3)) << i;
    }
}

TEST(TgaEncode, RunLengthPacketsStopAtTheLimitAndAtRowEnds)
{
    const std::string dir = testenv::MakeScratchDir("tgarle");
    GParamSet options;
    options.SetInt("Compression", 1);

    // 300 equal pixels: runs of 128, 128 and 44.
    std::vector<unsigned char> px;
    for (int i = 0; i < 300; ++i)
        px.insert(px.end(), {1, 2, 3, 0});
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(300, 1, px)};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "runs.tga", ImageFormatTGA, layers, &options), 0);
    std::string body = testenv::ReadFile(dir + "runs.tga").substr(18);
    EXPECT_EQ(body, std::string("\xff\x01\x02\x03\xff\x01\x02\x03\xab\x01\x02\x03", 12));

    // A B C C C D D E: a raw packet stops before two equal pixels; the last pixel ends a raw packet.
    // Two rows, so that no packet may cross from one to the next: the second row starts with E.
    const unsigned char seq[] = {'A', 'B', 'C', 'C', 'C', 'D', 'D', 'E'};
    px.clear();
    for (int r = 0; r < 2; ++r)
        for (unsigned char c : seq)
            px.insert(px.end(), {c, c, c, 0});
    // The second row's first pixel equals the first row's last one.
    px[8 * 4] = px[8 * 4 + 1] = px[8 * 4 + 2] = 'E';
    layers = {fmt_test::MakeLayer(8, 2, px)};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "mix.tga", ImageFormatTGA, layers, &options), 0);
    body = testenv::ReadFile(dir + "mix.tga").substr(18);
    const std::string tail = std::string("\x82"
                                         "CCC"
                                         "\x81"
                                         "DDD") +
                             std::string(1, '\0') + "EEE";
    EXPECT_EQ(body, "\x01"
                    "AAABBB" +
                        tail +
                        "\x01"
                        "EEEBBB" +
                        tail);
}

TEST(TgaEncode, WriteRlePixelsReturnsTheByteCount)
{
    std::string block(64, '\0');
    GMemStream stream(block.data(), int(block.size()), GStream::AccessReadWrite);
    {
        GStreamWriter writer(stream);
        const unsigned char row[] = {5, 5, 5, 6, 7};
        EXPECT_EQ(TgaWriteRlePixels(writer, row, 1, 5), 2 + 3);
    }
    EXPECT_EQ(block.substr(0, 5), std::string("\x82\x05\x01\x06\x07", 5));
    // A stream that takes nothing.
    std::string none(1, '\0');
    GMemStream full(none.data(), 0, GStream::AccessReadWrite);
    GStreamWriter writer(full);
    const unsigned char row[] = {1, 2, 3};
    EXPECT_EQ(TgaWriteRlePixels(writer, row, 1, 3), 0);
}

unsigned char EncodeToBlock(GImage& image, std::string& block)
{
    GMemStream stream(block.data(), int(block.size()), GStream::AccessReadWrite);
    return image.GetLoader()->Encode(stream, image);
}

TEST(TgaEncode, ErrorCodes)
{
    GImageLoaderPool pool;
    std::vector<unsigned char> px(4 * 4 * 4, 9);
    GLayerDesc desc;
    desc.width = desc.height = 4;
    desc.bitsPerPixel = 32;
    desc.pixels = px.data();
    std::string block(1000, '\0');

    std::unique_ptr<GImage> none(pool.NewImage());
    none->SetFormat(ImageFormatTGA);
    EXPECT_EQ(EncodeToBlock(*none, block), LoaderLayerCount);

    std::unique_ptr<GImage> two(pool.NewImage());
    two->SetFormat(ImageFormatTGA);
    two->AddLayerDesc(desc);
    two->AddLayerDesc(desc);
    EXPECT_EQ(EncodeToBlock(*two, block), LoaderLayerCount);

    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatTGA);
    GLayerDesc bits24 = desc;
    bits24.bitsPerPixel = 24;
    image->AddLayerDesc(bits24);
    EXPECT_EQ(EncodeToBlock(*image, block), LoaderBitsPerPixel);

    // Sizes the 16-bit header fields cannot hold.
    GLayerDesc wide = desc;
    wide.width = 70000;
    wide.height = 1;
    std::vector<unsigned char> widePx(size_t(70000) * 4, 1);
    wide.pixels = widePx.data();
    image->GetLayerDescs()[0] = wide;
    EXPECT_EQ(EncodeToBlock(*image, block), LoaderBadHeader);

    // Short writes: in the header, in the rows, raw and run-length.
    image->GetLayerDescs()[0] = desc;
    for (int compression : {0, 1})
    {
        image->GetLoader()->GetEncodeOptions().SetInt("Compression", compression);
        std::string tiny(10, '\0');
        EXPECT_EQ(EncodeToBlock(*image, tiny), LoaderStreamError) << compression;
        std::string half(18 + 2, '\0');
        EXPECT_EQ(EncodeToBlock(*image, half), LoaderStreamError) << compression;
        std::string enough(18 + 4 * 4 * 4 + 16, '\0');
        EXPECT_EQ(EncodeToBlock(*image, enough), LoaderOk) << compression;
    }
}

TEST(TgaEncode, ReportsProgressPerRow)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatTGA);
    std::vector<unsigned char> px(3 * 5 * 4, 200);
    GLayerDesc desc;
    desc.width = 3;
    desc.height = 5;
    desc.bitsPerPixel = 32;
    desc.pixels = px.data();
    image->AddLayerDesc(desc);
    CountingListener listener;
    image->SetProgressListener(&listener);
    std::string block(500, '\0');
    ASSERT_EQ(EncodeToBlock(*image, block), 0);
    EXPECT_EQ(listener.begins, std::vector<int>{5});
    EXPECT_EQ(listener.steps, (std::vector<int>{0, 1, 2, 3, 4}));
}
} // namespace

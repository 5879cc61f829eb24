/*
 * Checks PSD reading and writing from three sides: pictures saved and read back, ImageMagick as an
 * independent judge, and byte strings assembled by hand. The hand-made files are built from seeded
 * noise, and the tests regenerate the same noise from the same seeds to know the expected pixels,
 * so the seeds in the builders and in the checks must change together. Decoded pixel buffers hold
 * blue, green, red, alpha, while file planes and ImageMagick frames start with red. Saver tests
 * mostly start from one shared set of three layers and look at the bytes, result codes and
 * progress counts. The last tests call the row packer and unpacker directly, without a file around
 * them.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "PSDTestFiles.h"
#include "PixelBlend.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
// The q16 build computes with 16 bits per channel, which is why opacities are listed up to 65535
// and alpha comparisons below allow a difference of one.
const char* const kConvert = "convert-im6.q16";

// ---- Hand-made files, written field by field independently of the saver ----

using psd_test::Be;
using psd_test::Header;
using psd_test::Section;

// Packs rows with runs of three or more equal bytes and literals between them; written here
// apart from the loader's own packer.
std::string PackRow(const std::string& row)
{
    // For example "aabbbb" becomes the literal 01 'a' 'a' followed by the run fd 'b': the pair at
    // the start is too short for a run, and the four equal bytes end the literal.
    std::string out;
    size_t i = 0;
    // Length of the run of equal bytes starting at a position, at least 1 and capped at 128, the
    // longest run one header byte can express. A longer run simply continues in the next packet.
    auto runAt = [&](size_t at)
    {
        size_t k = 1;
        while (at + k < row.size() && k < 128 && row[at + k] == row[at])
            ++k;
        return k;
    };
    while (i < row.size())
    {
        const size_t run = runAt(i);
        if (run >= 3)
        {
            // A run of n is stored as 257 - n, so 3 gives 0xfe and 128 gives 0x81. The value 0x80
            // cannot come out, because n stays between 3 and 128.
            out += char(257 - run);
            out += row[i];
            i += run;
            continue;
        }
        const size_t start = i;
        // The literal ends where a run worth packing begins or at 128 bytes. It holds at least one
        // byte, since the branch above has already ruled out a run at its start.
        while (i < row.size() && i - start < 128 && runAt(i) < 3)
            ++i;
        // A literal header stores the length minus one, 0 to 127, which keeps it below the values
        // used for runs.
        out += char(i - start - 1);
        out += row.substr(start, i - start);
    }
    return out;
}

// Planes of rows (each plane height rows of rowBytes) as raw or run-length data with the row
// table; the compression word comes first.
std::string PlaneData(const std::vector<std::string>& planes, int rowBytes, bool rle)
{
    // In run-length form the sizes of the rows of all planes come first, as one table of 16-bit
    // values, and the packed rows follow. Three planes of two rows give 2 bytes of compression
    // word, 12 bytes of table and then the data.
    Be out;
    out.U16(rle ? 1 : 0);
    if (!rle)
    {
        for (const std::string& p : planes)
            out.S(p);
        return out.b;
    }
    // Collected apart from the output because the whole table has to be written before the first
    // packed row.
    std::string rows;
    for (const std::string& p : planes)
        for (size_t at = 0; at < p.size(); at += size_t(rowBytes))
        {
            const std::string packed = PackRow(p.substr(at, size_t(rowBytes)));
            out.U16(int(packed.size()));
            rows += packed;
        }
    return out.S(rows).b;
}

// The same count and seed give the same bytes, which lets a test recompute a plane instead of
// keeping it. The first four bytes of every eleven are 0x40, giving the packer runs to find, and
// the rest are random, giving it literals. A shorter count with the same seed yields the beginning
// of the longer string.
std::string Noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i)
        s[i] = char(i % 11 < 4 ? 0x40 : int(random() & 0xff));
    return s;
}

// One layer record as it will stand in the file. The bounds, channel data and lengths are
// independent of each other, so a test can build a consistent record first and then falsify a
// single part of it.
struct Rec
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // Channel id and its data, compression word included.
    std::vector<std::pair<int, std::string>> channels;
    // The four-character blend key is written as it stands, so a test may put in keys that the
    // program does not know.
    std::string key = "norm";
    int opacity = 255;
    int flags = 0;
    std::string name;
    int maskBytes = 0;      // 0, 20 or 36
    std::string additional; // additional layer information after the name
};

// A layer of w x h with the given channel ids, each plane of noise; raw or run-length.
Rec LayerOf(int top, int left, int w, int h, std::vector<int> ids, bool rle, unsigned seed,
            const std::string& name)
{
    // Each channel takes the next seed: ids {-1, 0, 1, 2} with seed 1 use seeds 1, 2, 3 and 4 in
    // that order. Checks that recompute a plane rely on this order. A layer without width or
    // height gets channels that hold only the compression word.
    Rec r;
    r.top = top;
    r.left = left;
    r.bottom = top + h;
    r.right = left + w;
    r.name = name;
    for (int id : ids)
        r.channels.push_back({id, PlaneData({Noise(size_t(w) * h, seed++)}, w, rle)});
    return r;
}

// The count is separate from the number of records so that a test can write a negative one. Only
// its low 16 bits are stored: -4 goes into the file as 0xfffc.
std::string LayerSection(const std::vector<Rec>& records, int count)
{
    Be info;
    info.U16(count & 0xffff);
    // Channel data is gathered here while the records are written, because it follows after the
    // last record, in the same order of layers and channels. The lengths in the records are the
    // only way to find where each channel starts.
    std::string data;
    for (const Rec& r : records)
    {
        info.U32(r.top).U32(r.left).U32(r.bottom).U32(r.right).U16(int(r.channels.size()));
        for (const auto& c : r.channels)
        {
            // The stored length includes the two bytes of the compression word, as they are part
            // of the channel string. The id is masked to 16 bits, so -1 becomes 0xffff.
            info.U16(c.first & 0xffff).U32(int64_t(c.second.size()));
            data += c.second;
        }
        info.S("8BIM").S(r.key).U8(r.opacity).U8(0).U8(r.flags).U8(0);
        // The name field, padded to a multiple of 4.
        std::string name = Be().U8(int(r.name.size())).S(r.name).b;
        // The length byte counts towards the padding: "Bottom" takes 1 + 6 = 7 bytes and grows to
        // 8, and an empty name still takes 4.
        name.resize((name.size() + 3) / 4 * 4, '\0');
        Be extra;
        // The variable part of a record holds the mask block with its length, an empty block of
        // length 0, the padded name and then whatever additional information the test supplies.
        // Its total length precedes it, so a reader can step over parts it does not use.
        extra.U32(r.maskBytes).S(std::string(size_t(r.maskBytes), '\x11')).U32(0).S(name).S(r.additional);
        info.U32(int64_t(extra.b.size())).S(extra.b);
    }
    info.S(data);
    // The inner length covers the count, the records and the channel data. The zero after it is
    // the length of an empty block that closes the section.
    return Section(Be().U32(int64_t(info.b.size())).S(info.b).U32(0).b);
}

// The table is planar: 256 reds, then 256 greens, then 256 blues. Each third follows a different
// formula, so swapped planes or an interleaved reading give other colours. The green values wrap
// at 256, as with entry 40, where 280 becomes 24.
std::string Palette()
{
    std::string p(768, '\0');
    for (int i = 0; i < 256; ++i)
    {
        p[size_t(i)] = char(255 - i);
        p[size_t(256 + i)] = char(i * 7);
        p[size_t(512 + i)] = char(i / 3);
    }
    return p;
}

// A file of the given mode without layers: header, colour data, resources, empty layer section,
// merged planes.
std::string MergedOnly(int mode, int channels, int width, int height, bool rle,
                       const std::string& colourData = "", const std::string& resources = "")
{
    // Mode 0 packs eight pixels into a byte and fills up the last one, so a width of 21 takes 3
    // bytes a row. The other modes use one byte per pixel and plane.
    const int rowBytes = mode == 0 ? (width + 7) / 8 : width;
    std::vector<std::string> planes;
    // Plane p is noise of seed p + 20. The tests of merged images and previews repeat these seeds
    // to get at the expected values.
    for (int p = 0; p < channels; ++p)
        planes.push_back(Noise(size_t(rowBytes) * height, unsigned(p + 20)));
    return Header(channels, height, width, mode == 0 ? 1 : 8, mode) + Section(colourData) +
           Section(resources) + Section("") + PlaneData(planes, rowBytes, rle);
}

fmt_test::Decoded FromBytes(const std::string& bytes)
{
    return fmt_test::DecodeBytes(bytes, ImageFormatPSD);
}

// ---- Pictures written by the saver ----

std::vector<unsigned char> RandomPixels(uint32_t width, uint32_t height, unsigned seed, bool opaque)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    // The fourth byte of each pixel is alpha and is 255 when an opaque picture is wanted. Rows 1,
    // 5, 9 and so on are flat 0x5a, which includes their alpha when the picture is not opaque.
    for (size_t i = 0; i < bytes.size(); ++i)
        // Flat stretches for runs, noise for literals.
        bytes[i] = (i & 3) == 3 && opaque ? 255 : (i / 4 / width) % 4 == 1 ? 0x5a : (unsigned char)random();
    return bytes;
}

// The pixels carry random alpha, so a test that blends such a layer exercises the alpha of each
// pixel together with the transparency of the whole layer.
fmt_test::Layer Object(uint32_t w, uint32_t h, const char* name, int32_t left, int32_t top, bool visible,
                       int32_t transparency, uint32_t mix, unsigned seed)
{
    fmt_test::Layer layer = fmt_test::MakeLayer(w, h, RandomPixels(w, h, seed, false));
    layer.desc.name = name;
    layer.desc.left = left;
    layer.desc.top = top;
    layer.desc.visible = visible;
    layer.desc.transparency = transparency;
    layer.desc.mixOperation = mix;
    return layer;
}

// Background, an object reaching past the top left corner, a hidden object.
std::vector<fmt_test::Layer> ThreeLayers()
{
    // Sun covers columns -5 to 6 and rows -3 to 6 of a 40 x 30 canvas, so only 7 x 7 of its pixels
    // show, while its full size must still be stored. The hidden object reaches past the right and
    // bottom edges. The order is from the bottom layer to the top, and many numbers in the tests
    // below depend on these sizes.
    std::vector<fmt_test::Layer> layers;
    layers.push_back(fmt_test::MakeLayer(40, 30, RandomPixels(40, 30, 1, true)));
    layers[0].desc.name = "Background";
    layers.push_back(Object(12, 10, "Sun", -5, -3, true, 50, 3, 2));
    layers.push_back(Object(30, 20, "Hidden one", 20, 15, false, 0, 1, 3));
    return layers;
}

// The picture as it shows: the visible objects blended over the background.
std::string ExpectedMergedRgb(const std::vector<fmt_test::Layer>& layers)
{
    // Layer 0 sets the canvas size and the starting colour, and its alpha is not consulted. The
    // other layers are applied in list order, since blending in another order would give another
    // picture.
    const GLayerDesc& bg = layers[0].desc;
    std::string out;
    for (int64_t y = 0; y < bg.height; ++y)
        for (int64_t x = 0; x < bg.width; ++x)
        {
            const unsigned char* p = &layers[0].pixels[size_t(y * bg.width + x) * 4];
            uint32_t px = p[0] | p[1] << 8 | p[2] << 16;
            for (size_t i = 1; i < layers.size(); ++i)
            {
                const GLayerDesc& d = layers[i].desc;
                // Canvas coordinates are turned into layer coordinates with signed 64-bit
                // arithmetic, so a negative offset works: canvas column 0 is column 5 of a layer
                // whose left edge is at -5.
                const int64_t lx = x - d.left, ly = y - d.top;
                if (!d.visible || lx < 0 || ly < 0 || lx >= d.width || ly >= d.height)
                    continue;
                const unsigned char* q = &layers[i].pixels[size_t(ly * d.width + lx) * 4];
                px = BlendPixel(px, q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24,
                                (signed char)d.mixOperation, d.transparency);
            }
            // The packed value has red in bits 16 to 23, so this writes red, green, blue, the
            // order of the rgb frames it is compared with.
            out += char(px >> 16);
            out += char(px >> 8);
            out += char(px);
        }
    return out;
}

// Value 0 asks for raw rows and 1 for run-length rows; the saver tests expect the same number as
// the compression word of the merged image.
GParamSet CompressionOption(int value)
{
    GParamSet options;
    options.SetInt("Compression", value);
    return options;
}

// Reads a big-endian value. The casts to unsigned char matter where char is signed, because a byte
// such as 0xff would otherwise spread its sign over the higher bits. The caller must make sure
// that four bytes exist at the offset.
uint32_t U32At(const std::string& s, size_t at)
{
    return uint32_t((unsigned char)s[at]) << 24 | uint32_t((unsigned char)s[at + 1]) << 16 |
           uint32_t((unsigned char)s[at + 2]) << 8 | uint32_t((unsigned char)s[at + 3]);
}
unsigned U16At(const std::string& s, size_t at)
{
    return unsigned((unsigned char)s[at]) << 8 | (unsigned char)s[at + 1];
}

// Offsets of a written file's sections.
struct Sections
{
    // The first two offsets point at the 32-bit length in front of a section, so its content
    // starts 4 bytes later. The third points at the compression word of the merged image.
    size_t resources, layers, merged;
};
// Starts behind the 26-byte header and hops from length to length. With three empty sections the
// offsets are 30, 34 and 38. The string is indexed without a check, so a test has to know first
// that the file was written.
Sections Find(const std::string& file)
{
    Sections s;
    const size_t colour = 26;
    s.resources = colour + 4 + U32At(file, colour);
    s.layers = s.resources + 4 + U32At(file, s.resources);
    s.merged = s.layers + 4 + U32At(file, s.layers);
    return s;
}

// One frame of the file as raw samples at 8 bits each. Frame 0 is the merged image and the layers
// follow from 1. A failing command gives an empty string, which then fails the caller's comparison
// of sizes or pixels.
std::string Frame(const std::string& path, int index, const char* format)
{
    int status = 0;
    const std::string out = testenv::RunCommand(
        std::string(kConvert) + " " + fmt_test::Quote(path + "[" + std::to_string(index) + "]") +
            " -depth 8 " + format + ":- 2>/dev/null",
        &status);
    return status == 0 ? out : std::string();
}

// The exit status is not looked at and error text is dropped, so a failing command shows up as
// output that differs from the expected listing.
std::string Identify(const std::string& path, const std::string& format)
{
    return testenv::RunCommand("identify-im6.q16 -format " + fmt_test::Quote(format) + " " +
                               fmt_test::Quote(path) + " 2>/dev/null");
}

class PsdFiles : public ::testing::Test
{
  protected:
    // File names are appended directly to this path, so it has to end with a separator. Derived
    // fixtures that override this method must call it before they use the directory.
    void SetUp() override { dir = testenv::MakeScratchDir("psd"); }
    std::string dir;
};

// ---- Writing and reading back ----

class PsdRoundTrip : public PsdFiles, public ::testing::WithParamInterface<int>
{
};

// Runs once for raw and once for run-length rows. What is read back must equal what was saved,
// byte for byte, apart from the documented losses: the background's name and blend operations
// without a key.
TEST_P(PsdRoundTrip, ThreeLayersKeepNamesPositionsFlagsAndPixels)
{
    std::vector<fmt_test::Layer> layers = ThreeLayers();
    const std::string path = dir + "three.psd";
    const GParamSet options = CompressionOption(GetParam());
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPSD, layers, &options, 300, 150), 0);

    const std::string file = testenv::ReadFile(path);
    const Sections s = Find(file);
    // The parameter doubles as the expected compression word, which proves that the option reached
    // the saver. Without this check both runs could pass with the same kind of rows.
    EXPECT_EQ(U16At(file, s.merged), unsigned(GetParam())) << "compression word of the merged image";

    const fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.pixelFormat, 24);
    EXPECT_EQ(d.hResolution, 300u);
    EXPECT_EQ(d.vResolution, 150u);
    ASSERT_EQ(d.layers.size(), 3u);
    // The background covers the canvas: it comes back as the canvas description.
    const GLayerDesc& bg = d.layers[0].desc;
    EXPECT_EQ(bg.width, 40u);
    EXPECT_EQ(bg.height, 30u);
    EXPECT_EQ(bg.left, 0);
    EXPECT_EQ(bg.top, 0);
    EXPECT_TRUE(bg.name.IsEmpty());
    std::vector<unsigned char> opaque = layers[0].pixels;
    EXPECT_EQ(d.layers[0].pixels, opaque);

    struct Expect
    {
        const char* name;
        int32_t left, top;
        uint32_t width, height;
        unsigned char visible;
        int32_t transparency;
        uint32_t mix;
    };
    const Expect expect[] = {
        {"Sun", -5, -3, 12, 10, 1, 50, 3},
        // Addition has no Photoshop key: written as "norm".
        {"Hidden one", 20, 15, 30, 20, 0, 0, 0},
    };
    // The descriptions read back are one ahead of the expectations, because the background takes
    // the first place.
    for (size_t i = 0; i < 2; ++i)
    {
        const GLayerDesc& o = d.layers[i + 1].desc;
        const Expect& e = expect[i];
        EXPECT_EQ(o.name, e.name);
        EXPECT_EQ(o.left, e.left) << e.name;
        EXPECT_EQ(o.top, e.top) << e.name;
        EXPECT_EQ(o.width, e.width) << e.name;
        EXPECT_EQ(o.height, e.height) << e.name;
        EXPECT_EQ(o.visible, e.visible) << e.name;
        EXPECT_EQ(o.transparency, e.transparency) << e.name;
        EXPECT_EQ(o.mixOperation, e.mix) << e.name;
        // Colours and transparency of every pixel, exactly.
        EXPECT_EQ(d.layers[i + 1].pixels, layers[i + 1].pixels) << e.name;
    }
}

// Another program has to agree with the saver here, so an error that the saver and the loader
// share cannot cancel itself out.
TEST_P(PsdRoundTrip, ImageMagickListsTheLayersAndShowsTheVisibleOnes)
{
    REQUIRE_TOOLS(kConvert, "identify-im6.q16");
    std::vector<fmt_test::Layer> layers = ThreeLayers();
    const std::string path = dir + "three.psd";
    const GParamSet options = CompressionOption(GetParam());
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPSD, layers, &options), 0);

    // One line for the merged image, then one per layer: name, position, size, blend mode
    // (ImageMagick shows a hidden layer as not composed) and opacity scaled to 16 bits.
    const std::string listed = Identify(path, "%l|%X%Y|%wx%h|%[compose]\n") + "/" +
                               Identify(path + "[1-3]", "%[psd:layer.opacity]\n");
    // The opacity of Sun comes from transparency 50: (100 - 50) * 255 / 100 is 127 in whole
    // numbers, and 127 * 257 = 32639 on the 16-bit scale. The hidden layer keeps full opacity,
    // since being hidden is a flag of its own.
    EXPECT_EQ(listed, "|+0+0|40x30|Over\n"
                      "Background|+0+0|40x30|Over\n"
                      "Sun|-5-3|12x10|Multiply\n"
                      "Hidden one|+20+15|30x20|None\n"
                      "/65535\n32639\n65535\n");
    EXPECT_EQ(Identify(path, "%l\n"), "\nBackground\nSun\nHidden one\n");

    // The first frame is the merged image: the hidden layer is not in it.
    const std::string merged = Frame(path, 0, "rgb");
    // Checked apart from the content, so a missing or short frame is told from one with wrong
    // colours.
    EXPECT_EQ(merged.size(), size_t(40 * 30 * 3));
    EXPECT_TRUE(merged == ExpectedMergedRgb(layers)) << "merged image differs";
    std::vector<fmt_test::Layer> allShown = layers;
    allShown[2].desc.visible = 1;
    // Proves that the comparison above means something: if blending in the hidden layer changed no
    // pixel, that check could not notice a hidden layer in the merged image.
    EXPECT_FALSE(merged == ExpectedMergedRgb(allShown)) << "the test picture must tell hidden from shown";

    // Every layer frame holds the layer's colours; ImageMagick folds the opacity into alpha.
    for (int i = 0; i < 3; ++i)
    {
        const fmt_test::Layer& l = layers[size_t(i)];
        const std::string rgba = Frame(path, i + 1, "rgba");
        ASSERT_EQ(rgba.size(), size_t(l.desc.width) * l.desc.height * 4) << i;
        // The same whole-number step as in the saver's expected opacity, so transparency 50 gives
        // 127. The background counts as opaque.
        const int opacity = i == 0 ? 255 : (100 - l.desc.transparency) * 255 / 100;
        int worst = 0;
        bool coloursEqual = true;
        for (size_t p = 0; p < size_t(l.desc.width) * l.desc.height; ++p)
        {
            const unsigned char* ours = &l.pixels[p * 4];
            const unsigned char* im = reinterpret_cast<const unsigned char*>(rgba.data()) + p * 4;
            // Our pixels start with blue and the frame with red, hence the crossed indices.
            // Colours must match exactly; only alpha has a tolerance.
            coloursEqual = coloursEqual && im[0] == ours[2] && im[1] == ours[1] && im[2] == ours[0];
            // Alpha is scaled by the layer opacity with rounding: 200 at opacity 127 is (25400 +
            // 127) / 255 = 100.
            const int alpha = i == 0 ? 255 : (ours[3] * opacity + 127) / 255;
            worst = std::max(worst, std::abs(alpha - im[3]));
        }
        EXPECT_TRUE(coloursEqual) << "layer " << i;
        // 16-bit rounding inside ImageMagick.
        EXPECT_LE(worst, 1) << "layer " << i;
    }
}

// 0 stands for raw rows and 1 for run-length rows.
INSTANTIATE_TEST_SUITE_P(Compression, PsdRoundTrip, ::testing::Values(0, 1));

TEST_F(PsdFiles, MixOperationsAndTransparenciesAsTheKeysAllow)
{
    std::vector<fmt_test::Layer> layers;
    layers.push_back(fmt_test::MakeLayer(8, 8, RandomPixels(8, 8, 9, true)));
    // Picked by mix % 8, so with 19 objects every value occurs at least twice, under different
    // blend operations.
    const int transparencies[] = {0, 1, 17, 33, 50, 66, 99, 100};
    for (uint32_t mix = 0; mix <= 18; ++mix)
        layers.push_back(Object(3, 2, ("op" + std::to_string(mix)).c_str(), int(mix) % 5, 1, true,
                                transparencies[mix % 8], mix, 30 + mix));
    const std::string path = dir + "mix.psd";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPSD, layers), 0);
    const fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers.size(), layers.size());
    // Photoshop has Multiply, Difference, Lighten, Darken, Color, Hue, Saturation, Luminosity and
    // Smudge among the layer model's operations; the rest are written and read as Normal.
    const uint32_t read[19] = {0, 0, 0, 3, 0, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0};
    for (uint32_t mix = 0; mix <= 18; ++mix)
    {
        const GLayerDesc& o = d.layers[mix + 1].desc;
        EXPECT_EQ(o.mixOperation, read[mix]) << mix;
        const int t = transparencies[mix % 8];
        // A percentage becomes a byte by cutting off the fraction, and the reader rounds on the
        // way back. Transparency 33 gives 67 * 255 / 100 = 170, and (85 * 100 + 50) / 255 = 33
        // comes back. Changing the rounding on one side only would make values drift.
        const int opacity = (100 - t) * 255 / 100;
        EXPECT_EQ(o.transparency, ((255 - opacity) * 100 + 50) / 255) << "transparency " << t;
        // These three are demanded literally as well, so that the formula above is not the only
        // authority for the ends and the middle of the range.
        if (t == 0 || t == 50 || t == 100)
        {
            EXPECT_EQ(o.transparency, t);
        }
    }
}

// Compares the saver's output with fields built by hand. Reading back alone would miss a layout on
// which the saver and the loader agree but which other programs do not share.
TEST_F(PsdFiles, WrittenFileLayout)
{
    // One layer: an empty layer section, the merged image only; no resolution, no resources.
    std::vector<fmt_test::Layer> one{
        fmt_test::MakeLayer(200, 2, std::vector<unsigned char>(200 * 2 * 4, 0x33))};
    const std::string single = dir + "single.psd";
    const GParamSet rle = CompressionOption(1);
    ASSERT_EQ(fmt_test::EncodeFile(single, ImageFormatPSD, one, &rle), 0);
    std::string file = testenv::ReadFile(single);
    ASSERT_GE(file.size(), 26u);
    // The arguments are channels, height, width, depth and mode, so height stands before width:
    // the picture is 200 wide and 2 high.
    EXPECT_EQ(file.substr(0, 26), Header(3, 2, 200, 8, 3));
    Sections s = Find(file);
    EXPECT_EQ(U32At(file, s.resources), 0u);
    EXPECT_EQ(U32At(file, s.layers), 0u);
    // 200 equal bytes: a run of 128 and one of 72, four bytes a row; six rows.
    ASSERT_EQ(file.size(), s.merged + 2 + 6 * 2 + 6 * 4);
    EXPECT_EQ(U16At(file, s.merged), 1u);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(U16At(file, s.merged + 2 + size_t(r) * 2), 4u);
    // The first packed row starts at 2 + 6 * 2 = 14 bytes behind the section offset. The run
    // headers are 257 - 128 = 0x81 and 257 - 72 = 0xb9.
    EXPECT_EQ(file.substr(s.merged + 14, 4), std::string("\x81\x33\xb9\x33", 4));

    // Raw, with a resolution of 300 dpi: the resolution resource holds 300 in 16.16.
    const std::string raw = dir + "raw.psd";
    ASSERT_EQ(fmt_test::EncodeFile(raw, ImageFormatPSD, one, nullptr, 300, 300), 0);
    file = testenv::ReadFile(raw);
    s = Find(file);
    // The section length of 28 is made up of 4 bytes of signature, 2 of id, 2 of empty name, 4 of
    // size and 16 of data.
    EXPECT_EQ(file.substr(s.resources, 16), Be().U32(28).S("8BIM").U16(1005).U16(0).U32(16).b);
    // The data starts 16 bytes from the section's length field: 4 for that length and 12 for the
    // resource's own head. The vertical value follows 8 bytes later, after the horizontal one and
    // two 16-bit fields.
    EXPECT_EQ(U32At(file, s.resources + 16), 300u << 16);
    EXPECT_EQ(U32At(file, s.resources + 24), 300u << 16);
    EXPECT_EQ(file.size(), s.merged + 2 + 200 * 2 * 3);

    // A background and an object: three channels, then four with transparency first; names
    // padded so that length and name fill a multiple of four.
    std::vector<fmt_test::Layer> two = ThreeLayers();
    // Drops the hidden layer. The five-letter name set next takes 6 bytes with its length, so the
    // check at the end of this test has two bytes of padding to look at.
    two.pop_back();
    two[1].desc.name = "Sunny";
    const std::string layered = dir + "two.psd";
    ASSERT_EQ(fmt_test::EncodeFile(layered, ImageFormatPSD, two), 0);
    file = testenv::ReadFile(layered);
    s = Find(file);
    const size_t section = s.layers + 4;
    // The inner length is exactly 4 less than the outer one, namely its own size, so the saver
    // puts nothing behind the channel data.
    EXPECT_EQ(U32At(file, section), U32At(file, s.layers) - 4);
    EXPECT_EQ(U16At(file, section + 4), 2u);
    // Skips the inner length of 4 bytes and the layer count of 2, which leads to the first record.
    size_t at = section + 6;
    EXPECT_EQ(file.substr(at, 18), Be().U32(0).U32(0).U32(30).U32(40).U16(3).b);
    // Each of the 40 x 30 planes takes 1200 bytes, plus 2 for the compression word in front of it.
    EXPECT_EQ(file.substr(at + 18, 18),
              Be().U16(0).U32(2 + 1200).U16(1).U32(2 + 1200).U16(2).U32(2 + 1200).b);
    // The extra data is 20 bytes long: two empty blocks of 4 bytes each and a name field of 12,
    // made of the length byte, ten letters and one zero.
    EXPECT_EQ(file.substr(at + 36, 16), Be().S("8BIMnorm").U8(255).U8(0).U8(0).U8(0).U32(11 + 9).b);
    EXPECT_EQ(file.substr(at + 52, 20), Be().U32(0).U32(0).U8(11).S("Background").U8(0).b);
    // The first record is 18 bytes of bounds and channel count, 18 for three channels, 16 up to
    // the extra length and 20 of extra data, 72 together.
    at += 72;
    // Top and left are stored as negative numbers. Bottom and right are position plus size: -3 +
    // 10 = 7 and -5 + 12 = 7.
    EXPECT_EQ(file.substr(at, 18), Be().U32(-3).U32(-5).U32(7).U32(7).U16(4).b);
    EXPECT_EQ(U16At(file, at + 18), 0xffffu);
    // Four channel entries of 6 bytes follow the first 18 bytes of the record, so the signature
    // stands at 42 and the opacity at 50.
    EXPECT_EQ(file.substr(at + 42, 8), "8BIMmul ");
    EXPECT_EQ((unsigned char)file[at + 50], 127) << "transparency 50";
    EXPECT_EQ(file.substr(at + 54, 20), Be().U32(7 + 9).U32(0).U32(0).U8(7).S("Sunny").U16(0).b);
}

// ---- Failures of the saver ----

TEST_F(PsdFiles, SaverRefusesWhatItCannotWrite)
{
    // Layers must have 32 bits per pixel; another depth gives result 7 whichever layer has it,
    // even a hidden one. A list without layers gives 6.
    std::vector<fmt_test::Layer> layers = ThreeLayers();
    layers[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "a.psd", ImageFormatPSD, layers), 7);
    layers = ThreeLayers();
    layers[2].desc.bitsPerPixel = 8;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "b.psd", ImageFormatPSD, layers), 7) << "every buffer is read";
    std::vector<fmt_test::Layer> none;
    EXPECT_EQ(fmt_test::EncodeFile(dir + "c.psd", ImageFormatPSD, none), 6);
    // Nothing was left behind by the failed saves.
    EXPECT_TRUE(testenv::ReadFile(dir + "a.psd").empty());
}

// A stream too short for the file: every cut must come back as a write error.
TEST_F(PsdFiles, WriteErrorsAreReported)
{
    std::vector<fmt_test::Layer> layers = ThreeLayers();
    for (int compression : {0, 1})
    {
        // Works on a memory stream instead of a file, so the place where writing stops can be
        // chosen to the byte.
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatPSD);
        image->GetLoader()->GetEncodeOptions().SetInt("Compression", compression);
        image->SetResolution(72, 72);
        for (fmt_test::Layer& l : layers)
        {
            // The description only points at the pixels, so the layer vector has to stay alive and
            // unchanged until the last call of Encode below.
            l.desc.pixels = l.pixels.data();
            image->AddLayerDesc(l.desc);
        }
        auto& loader = *image->GetLoader();
        // 64 KB is ample: the planes of the three layers and the merged image add up to about 10
        // KB.
        std::vector<char> room(1 << 16);
        GMemStream full(room.data(), int(room.size()), GStream::AccessReadWrite);
        ASSERT_EQ(loader.Encode(full, *image), 0);
        const int size = full.Tell();
        // The cuts fall before and inside the header, right behind it, further into the file and
        // up to its last byte. The same loader is used again after each failure, so an earlier
        // error must not influence the next save.
        for (int cut : {0, 10, 26, 60, 200, size / 2, size - 300, size - 1})
        {
            GMemStream stream(room.data(), cut, GStream::AccessReadWrite);
            EXPECT_EQ(loader.Encode(stream, *image), 1) << "compression " << compression << " cut at " << cut;
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Saves with the address space held to what is in use plus 32 MB, and exits with the result.
[[noreturn]] void EncodeWithLittleMemory(const std::string& path, std::vector<fmt_test::Layer>& layers)
{
    // Must run in a child process: the limit cannot simply be lifted again and the function ends
    // the process. VmSize is read because RLIMIT_AS limits virtual address space, and the resident
    // size would be too small a base.
    std::ifstream status("/proc/self/status");
    std::string line;
    long long kb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            kb = std::atoll(line.c_str() + 7);
    const rlim_t bytes = rlim_t(kb + 32 * 1024) * 1024;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    // The result of the save becomes the exit code, which is how it gets from the child process to
    // the test.
    std::exit(fmt_test::EncodeFile(path, ImageFormatPSD, layers));
}

// The merged image needs a buffer of the canvas; when memory runs out the save fails and the
// target file is neither made nor replaced.
TEST_F(PsdFiles, MergedImageWithoutMemoryFailsTheSave)
{
    // The canvas has 6000 * 4000 = 24 million pixels, so three merged planes need 72 million
    // bytes, far above the 32 MB left free. The layer pixels are allocated here, before the limit
    // is taken, and count as memory in use.
    std::vector<fmt_test::Layer> layers;
    layers.push_back(fmt_test::MakeLayer(6000, 4000, std::vector<unsigned char>(6000 * 4000 * 4, 0x80)));
    layers.push_back(Object(20, 20, "spot", 10, 10, true, 0, 0, 4));
    const std::string path = dir + "big.psd";
    // An existing file under the target name shows whether a failed save touches it.
    testenv::WriteFile(path, "earlier file");
    // 72 MB of merged planes do not fit.
    EXPECT_EXIT(EncodeWithLittleMemory(path, layers), ::testing::ExitedWithCode(12), "");
    EXPECT_EQ(testenv::ReadFile(path), "earlier file");
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}
#endif

// Keeps one total and one step count for each begin, so the two lists have the same length and can
// be compared side by side. Steps that arrive before the first begin are not counted.
struct CountingListener : GProgressListener
{
    std::vector<int> begins;
    std::vector<int> steps; // per begin
    void progressBegin(int total) override
    {
        begins.push_back(total);
        steps.push_back(0);
    }
    bool progressStep(int) override
    {
        if (!steps.empty())
            ++steps.back();
        return true;
    }
    void progressEnd() override {}
};

TEST_F(PsdFiles, ProgressOfWritingAndReading)
{
    std::vector<fmt_test::Layer> layers = ThreeLayers();
    GImageLoaderPool pool;
    CountingListener listener;
    const std::string path = dir + "progress.psd";
    {
        std::unique_ptr<GImage> image(pool.NewImage());
        image->SetFormat(ImageFormatPSD);
        image->SetProgressListener(&listener);
        for (fmt_test::Layer& l : layers)
        {
            // The image refers to these pixels while encoding, so the layers must outlive it.
            l.desc.pixels = l.pixels.data();
            image->AddLayerDesc(l.desc);
        }
        ASSERT_EQ(image->Encode(path.c_str()), 0);
    }
    // Per layer four rows a row of the layer (the background writes three); then the merged planes.
    EXPECT_EQ(listener.begins, (std::vector<int>{120, 40, 80, 90}));
    // The background has 30 rows and is announced with 4 * 30 = 120 steps, but writes only three
    // channels, hence 90. Sun has 4 * 10 and the hidden object 4 * 20. The merged image takes 3 *
    // 30.
    EXPECT_EQ(listener.steps, (std::vector<int>{90, 40, 80, 90}));

    CountingListener reading;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetProgressListener(&reading);
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
    // Reading has two stages: the header yields the descriptions, then the caller attaches a
    // 32-bit buffer to each of them, and only then can the pixels be decoded.
    std::vector<std::vector<unsigned char>> buffers;
    for (GLayerDesc& d : image->GetLayerDescs())
    {
        buffers.emplace_back(size_t(d.width) * d.height * 4);
        // The pointer stays valid when the outer vector grows, because moving an inner vector
        // keeps its storage in place.
        d.pixels = buffers.back().data();
        d.bitsPerPixel = 32;
    }
    ASSERT_EQ(image->Decode(path.c_str()), 0);
    // Reading reports a single begin for all layers together, three channels for the background
    // and four for the objects. The 90 rows of the merged image are absent from the total, since
    // the pixels come from the layers.
    EXPECT_EQ(reading.begins, (std::vector<int>{90 + 40 + 80}));
    EXPECT_EQ(reading.steps, (std::vector<int>{90 + 40 + 80}));
}

// ---- Files written by ImageMagick ----

class PsdImageMagick : public PsdFiles, public ::testing::WithParamInterface<const char*>
{
  protected:
    void SetUp() override
    {
        // Has to come first, because it creates the directory that the pictures below are written
        // to.
        PsdFiles::SetUp();
        REQUIRE_TOOLS(kConvert, "identify-im6.q16");
        const std::string q = fmt_test::Quote(dir);
        // The fixed seeds make the pictures repeatable. This one is 60 x 40 and gives the canvas
        // size.
        ASSERT_TRUE(fmt_test::Convert("-seed 1 -size 60x40 plasma:fractal -depth 8 " +
                                      fmt_test::Quote(dir + "a.png")));
        // A smaller picture inside the canvas, whose alpha rises from left to right, so a mirrored
        // or misplaced transparency plane is noticed.
        ASSERT_TRUE(
            fmt_test::Convert("-seed 2 -size 25x17 plasma:fractal -depth 8 -alpha set -channel A -fx 'i/w' "
                              "+channel -page +7+5 " +
                              fmt_test::Quote(dir + "b.png")));
        // Much wider than the canvas and starting outside it, so the whole layer must be read and
        // not just the part that shows.
        ASSERT_TRUE(fmt_test::Convert("-seed 3 -size 150x9 plasma:fractal -depth 8 -page -4-3 " +
                                      fmt_test::Quote(dir + "c.png")));
    }
    // Every layer frame of ImageMagick's reading against the descriptions from first.
    void ExpectLayersAsImageMagick(const std::string& path, const fmt_test::Decoded& d, size_t first,
                                   int frame)
    {
        // The description index and the frame number move together but may start apart, because
        // frame 0 is the merged image and has no layer description here.
        for (size_t i = first; i < d.layers.size(); ++i, ++frame)
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[i], Frame(path, frame, "rgba"), 4))
                << path << " layer " << i;
    }
};

TEST_P(PsdImageMagick, LayersAreReadWithTheirPixels)
{
    const std::string path = dir + "l.psd";
    ASSERT_TRUE(fmt_test::Convert(fmt_test::Quote(dir + "a.png") + " '(' " + fmt_test::Quote(dir + "b.png") +
                                  " -set label Tree ')' " + fmt_test::Quote(dir + "c.png") +
                                  " -depth 8 -compress " + GetParam() + " " + fmt_test::Quote(path)));
    // Confirms first that ImageMagick wrote the intended structure. If this fails, the file
    // differs from what the test assumes and the results below say nothing about the loader.
    EXPECT_EQ(Identify(path, "%l|%X%Y|%wx%h\n"), "|+0+0|60x40\nTree|+7+5|25x17\nL2|-4-3|150x9\n");
    const fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    // The first image is only the merged one; the bottom layer does not cover the canvas, so it
    // gives the first description.
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].desc.name, "Tree");
    EXPECT_EQ(d.layers[0].desc.left, 7);
    EXPECT_EQ(d.layers[0].desc.top, 5);
    EXPECT_EQ(d.layers[0].desc.width, 25u);
    EXPECT_EQ(d.layers[0].desc.height, 17u);
    EXPECT_EQ(d.layers[1].desc.name, "L2");
    EXPECT_EQ(d.layers[1].desc.left, -4);
    EXPECT_EQ(d.layers[1].desc.top, -3);
    EXPECT_EQ(d.layers[1].desc.width, 150u);
    EXPECT_EQ(d.layers[1].desc.visible, 1);
    EXPECT_EQ(d.layers[1].desc.transparency, 0);
    ExpectLayersAsImageMagick(path, d, 0, 1);

    // With a layer that covers the canvas first, that layer becomes the canvas description.
    const std::string canvas = dir + "canvas.psd";
    // The same picture is given twice on purpose: the first becomes the merged image and the
    // second a layer that covers the canvas.
    ASSERT_TRUE(fmt_test::Convert(fmt_test::Quote(dir + "a.png") + " " + fmt_test::Quote(dir + "a.png") +
                                  " " + fmt_test::Quote(dir + "b.png") + " -depth 8 -compress " + GetParam() +
                                  " " + fmt_test::Quote(canvas)));
    const fmt_test::Decoded c = fmt_test::DecodeFile(canvas);
    ASSERT_TRUE(c.Ok());
    ASSERT_EQ(c.layers.size(), 2u);
    EXPECT_EQ(c.layers[0].desc.width, 60u);
    EXPECT_TRUE(c.layers[0].desc.name.IsEmpty());
    EXPECT_EQ(c.layers[1].desc.left, 7);
    // Description 0 is now the canvas, but its pixels still come from the first layer, frame 1.
    ExpectLayersAsImageMagick(canvas, c, 0, 1);
}

// Each case writes a flat file in another colour mode, and the decoded result must be one
// description with the size of the canvas.
TEST_P(PsdImageMagick, SingleImagesOfEveryMode)
{
    struct Case
    {
        const char* args;
        int16_t pixelFormat;
    };
    // The expected pixel format follows the mode in the file. A fourth plane does not change it:
    // the last case still gives 24.
    const Case cases[] = {
        {"-type truecolor", 24},
        {"-type grayscale", 208},
        {"-type palette", 108},
        {"-type truecoloralpha", 24},
    };
    for (const Case& c : cases)
    {
        const std::string path = dir + "single.psd";
        ASSERT_TRUE(fmt_test::Convert(fmt_test::Quote(dir + "a.png") + " " + c.args + " -depth 8 -compress " +
                                      GetParam() + " " + fmt_test::Quote(path)))
            << c.args;
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << c.args << ": " << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.pixelFormat, c.pixelFormat) << c.args;
        ASSERT_EQ(d.layers.size(), 1u) << c.args;
        EXPECT_EQ(d.layers[0].desc.width, 60u);
        // ImageMagick does not read its own indexed files back: the pixels it wrote are the oracle.
        const std::string written =
            testenv::RunCommand(std::string(kConvert) + " " + fmt_test::Quote(dir + "a.png") + " " + c.args +
                                " -depth 8 rgba:- 2>/dev/null");
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], written, 4)) << c.args;
    }
}

// The names are passed straight to ImageMagick's -compress option.
INSTANTIATE_TEST_SUITE_P(Compression, PsdImageMagick, ::testing::Values("RLE", "none"));

// ---- Hand-made files ----

TEST(PsdReader, HeaderFailures)
{
    // Three empty sections and a merged image of 12 bytes: three planes of one row with four
    // pixels. Behind the plain RGB header this makes a complete file, so each case below can
    // differ from it in one respect.
    const std::string tail =
        Section("") + Section("") + Section("") + PlaneData({std::string(12, 'x')}, 4, false);
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
    };
    // The codes group the causes: 1 for data that ends too early, 13 for a foreign signature, 15
    // for a mode, depth or compression that is not supported, 10 for impossible sizes. The cut
    // merged image already fails while the header is read, so its length is checked before
    // decoding.
    const Case cases[] = {
        {"short header", Header(3, 1, 4, 8, 3).substr(0, 25), 1},
        {"signature", Header(3, 1, 4, 8, 3, "8BPB") + tail, 13},
        {"16-bit RGB", Header(3, 1, 4, 16, 3) + tail, 15},
        {"CMYK", Header(4, 1, 4, 8, 4) + tail, 15},
        {"Lab", Header(3, 1, 4, 8, 9) + tail, 15},
        {"16-bit grey", Header(1, 1, 4, 16, 1) + tail, 15},
        {"zero width", Header(3, 1, 0, 8, 3) + tail, 10},
        {"RGB with two channels", Header(2, 1, 4, 8, 3) + tail, 10},
        {"zip merged image",
         Header(3, 1, 4, 8, 3) + Section("") + Section("") + Section("") +
             Be().U16(2).S(std::string(12, 'x')).b,
         15},
        {"merged image cut", Header(3, 1, 4, 8, 3) + tail.substr(0, tail.size() - 1), 1},
    };
    for (const Case& c : cases)
    {
        const fmt_test::Decoded d = FromBytes(c.bytes);
        EXPECT_EQ(int(d.headerResult), c.result) << c.what;
        EXPECT_TRUE(d.layers.empty()) << c.what;
    }
}

// Merged images of every mode, raw and run-length, against what the planes hold.
TEST(PsdReader, MergedImagesOfEveryMode)
{
    for (bool rle : {false, true})
    {
        // 21 pixels do not fill whole bytes, so the bitmap case also covers the three unused bits
        // at the end of each row.
        const int w = 21, h = 5;
        struct Case
        {
            const char* what;
            int mode, channels;
            std::string colourData;
            int16_t pixelFormat;
        };
        // Only colour data of exactly 768 bytes is taken as a palette. The cases with 12 and 100
        // bytes must come out with each index as its own grey value, yet keep the format of an
        // indexed picture. The fourth plane of the second case must leave alpha at 255.
        const Case cases[] = {
            {"RGB", 3, 3, "", 24},
            {"RGB with alpha plane", 3, 4, "", 24},
            {"grey", 1, 1, "", 208},
            {"indexed", 2, 1, Palette(), 108},
            {"indexed without palette", 2, 1, std::string(12, '\x01'), 108},
            {"duotone", 8, 1, std::string(100, '\x02'), 108},
            {"bitmap", 0, 1, "", 101},
        };
        for (const Case& c : cases)
        {
            const std::string bytes = MergedOnly(c.mode, c.channels, w, h, rle, c.colourData);
            const fmt_test::Decoded d = FromBytes(bytes);
            ASSERT_TRUE(d.Ok()) << c.what << " " << int(d.headerResult) << " " << int(d.decodeResult);
            EXPECT_EQ(d.pixelFormat, c.pixelFormat) << c.what;
            ASSERT_EQ(d.layers.size(), 1u);
            const int rowBytes = c.mode == 0 ? (w + 7) / 8 : w;
            const size_t plane = size_t(rowBytes) * h;
            bool same = true;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const unsigned char* p = &d.layers[0].pixels[size_t(y * w + x) * 4];
                    unsigned char r, g, b;
                    if (c.mode == 3)
                    {
                        r = (unsigned char)Noise(plane, 20)[size_t(y * w + x)];
                        g = (unsigned char)Noise(plane, 21)[size_t(y * w + x)];
                        b = (unsigned char)Noise(plane, 22)[size_t(y * w + x)];
                    }
                    else if (c.mode == 0)
                    {
                        // The leftmost pixel is the highest bit, and a set bit means black. Pixel
                        // 10 is therefore bit 5 of the row's second byte.
                        const unsigned char bits =
                            (unsigned char)Noise(plane, 20)[size_t(y * rowBytes + x / 8)];
                        r = g = b = (bits >> (7 - x % 8) & 1) ? 0 : 255;
                    }
                    else
                    {
                        const unsigned char i = (unsigned char)Noise(plane, 20)[size_t(y * w + x)];
                        const bool palette = c.colourData.size() == 768;
                        // The index addresses the three thirds of the planar table. Without a
                        // palette it serves as the grey level itself.
                        r = palette ? (unsigned char)c.colourData[i] : i;
                        g = palette ? (unsigned char)c.colourData[256 + i] : i;
                        b = palette ? (unsigned char)c.colourData[512 + i] : i;
                    }
                    same = same && p[0] == b && p[1] == g && p[2] == r && p[3] == 255;
                }
            EXPECT_TRUE(same) << c.what << (rle ? " run-length" : " raw");
        }
    }
}

TEST(PsdReader, ResourcesGiveTheResolution)
{
    // A resource with an odd name and odd size before the resolution, one after it.
    const std::string other = Be().S("8BIM").U16(1000).U8(3).S("abc").U32(5).S("12345").U8(0).b;
    // The horizontal value is 96.5 in 16.16 fixed point and must be read as 96, so the fraction is
    // dropped. The two values differ in order to catch a swap.
    const std::string resolution = Be().S("8BIM")
                                       .U16(1005)
                                       .U8(0)
                                       .U8(0)
                                       .U32(16)
                                       .U32(int64_t(96) << 16 | 0x8000)
                                       .U16(1)
                                       .U16(2)
                                       .U32(int64_t(200) << 16)
                                       .U16(1)
                                       .U16(2)
                                       .b;
    // The name field is padded to an even length: the length byte and two letters make 3, so a
    // zero is added. In the first resource three letters already make 4.
    const std::string after = Be().S("8BIM").U16(1036).U8(2).S("xy").U8(0).U32(2).S("zz").b;
    fmt_test::Decoded d = FromBytes(MergedOnly(3, 3, 4, 2, false, "", other + resolution + after));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 96u);
    EXPECT_EQ(d.vResolution, 200u);

    // A walk that stops at a foreign signature leaves the rest of the section; none: 0.
    d = FromBytes(MergedOnly(3, 3, 4, 2, false, "", Be().S("MeSa").U16(1005).b + resolution));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 0u);
    // Without a resource section the resolution is 0, which stands for unknown rather than for
    // some default.
    d = FromBytes(MergedOnly(3, 3, 4, 2, true));
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.hResolution, 0u);
}

TEST(PsdReader, LayerRecordsOfEveryKind)
{
    for (bool rle : {false, true})
    {
        std::vector<Rec> records;
        // A bottom layer that does not cover the 30 x 20 canvas, with a 20-byte mask block.
        records.push_back(LayerOf(2, 3, 10, 6, {-1, 0, 1, 2}, rle, 1, "Bottom"));
        records.back().maskBytes = 20;
        // An empty layer (a group marker): no description, its data skipped by the lengths.
        records.push_back(LayerOf(0, 0, 0, 0, {-1, 0, 1, 2}, rle, 5, "</Layer group>"));
        // An empty layer needs no pixels, yet its first channel has six bytes in the file.
        // Ignoring them would shift the data of the layers that follow.
        records.back().channels[0].second = Be().U16(0).S("junk").b;
        // Hidden, opacity 0, a blend key the program lacks, a 36-byte mask and a user mask channel
        // of the mask's own size, additional information after the name.
        records.push_back(LayerOf(-4, 10, 7, 3, {0, -2, 1, 2, -1}, rle, 10, "Screen"));
        // Flag value 2 marks the layer as hidden.
        records.back().flags = 2;
        records.back().opacity = 0;
        records.back().key = "scrn";
        records.back().maskBytes = 36;
        // The mask plane has 2 x 2 pixels although the layer has 7 x 3. It must be stepped over by
        // its stored length and not by the size of the layer.
        records.back().channels[1].second = PlaneData({Noise(2 * 2, 99)}, 2, rle);
        records.back().additional = Be().S("8BIMluni").U32(4).U32(0).b;
        // Without a name and without transparency, channel 2 missing.
        records.push_back(LayerOf(5, -2, 4, 4, {0, 1}, rle, 20, ""));
        records.back().key = "diff";
        // Opacity 128 reads as transparency (127 * 100 + 50) / 255 = 50.
        records.back().opacity = 128;
        const std::string bytes = Header(3, 20, 30, 8, 3) + Section("") + Section("") +
                                  LayerSection(records, -4) +
                                  PlaneData({Noise(600, 1), Noise(600, 2), Noise(600, 3)}, 30, rle);
        const fmt_test::Decoded d = FromBytes(bytes);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        // Four records are in the file, but the empty one yields no description.
        ASSERT_EQ(d.layers.size(), 3u);
        struct Expect
        {
            const char* name;
            int32_t left, top;
            uint32_t width, height;
            unsigned char visible;
            int32_t transparency;
            uint32_t mix;
            size_t record;
        };
        // The last column names the record behind each description and skips 1, the empty layer. A
        // missing name is replaced by a made-up one, and an unknown blend key becomes operation 0.
        const Expect expect[] = {
            {"Bottom", 3, 2, 10, 6, 1, 0, 0, 0},
            {"Screen", 10, -4, 7, 3, 0, 100, 0, 2},
            {"Objekt 3", -2, 5, 4, 4, 1, 50, 5, 3},
        };
        for (size_t i = 0; i < 3; ++i)
        {
            const GLayerDesc& o = d.layers[i].desc;
            const Expect& e = expect[i];
            EXPECT_EQ(o.name, e.name);
            EXPECT_EQ(o.left, e.left) << e.name;
            EXPECT_EQ(o.top, e.top) << e.name;
            EXPECT_EQ(o.width, e.width) << e.name;
            EXPECT_EQ(o.height, e.height) << e.name;
            EXPECT_EQ(o.visible, e.visible) << e.name;
            EXPECT_EQ(o.transparency, e.transparency) << e.name;
            EXPECT_EQ(o.mixOperation, e.mix) << e.name;
            // The channels' planes by id; what no channel gives is black and opaque.
            const Rec& r = records[e.record];
            std::string plane[4]; // red, green, blue, alpha
            const size_t n = size_t(e.width) * e.height;
            for (std::string& p : plane)
                p.clear();
            // Must repeat the seeds given to LayerOf for the same records.
            unsigned seed = expect[i].record == 0 ? 1 : expect[i].record == 2 ? 10 : 20;
            // The seed advances for the mask channel too, although its plane is not compared,
            // because LayerOf used up a seed for it.
            for (const auto& c : r.channels)
            {
                const unsigned s = seed++;
                if (c.first >= 0 && c.first <= 2)
                    plane[c.first] = Noise(n, s);
                else if (c.first == -1)
                    plane[3] = Noise(n, s);
            }
            bool same = true;
            for (size_t p = 0; p < n; ++p)
            {
                const unsigned char* px = &d.layers[i].pixels[p * 4];
                // Yields the expected sample, or a substitute if the record has no such channel: 0
                // for colours and 255 for alpha. The last record lacks channel 2, so its blue must
                // be 0.
                auto want = [&](int k, unsigned char missing)
                { return plane[k].empty() ? missing : (unsigned char)plane[k][p]; };
                same = same && px[2] == want(0, 0) && px[1] == want(1, 0) && px[0] == want(2, 0) &&
                       px[3] == want(3, 255);
            }
            EXPECT_TRUE(same) << e.name << (rle ? " run-length" : " raw");
        }
    }
}

TEST(PsdReader, CanvasLayerAndLayersInOtherModes)
{
    // A grey file whose only layer covers the canvas: one canvas description, the layer's pixels.
    std::vector<Rec> records{LayerOf(0, 0, 9, 4, {0}, true, 3, "Background")};
    // The merged image uses seed 7 and the layer seed 3, so the pixels reveal which of the two was
    // decoded.
    std::string bytes = Header(1, 4, 9, 8, 1) + Section("") + Section("") + LayerSection(records, 1) +
                        PlaneData({Noise(36, 7)}, 9, true);
    fmt_test::Decoded d = FromBytes(bytes);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_TRUE(d.layers[0].desc.name.IsEmpty());
    EXPECT_EQ(d.layers[0].desc.visible, 0);
    const std::string grey = Noise(36, 3);
    for (size_t p = 0; p < 36; ++p)
    {
        const unsigned char* px = &d.layers[0].pixels[p * 4];
        ASSERT_TRUE(px[0] == (unsigned char)grey[p] && px[1] == px[0] && px[2] == px[0] && px[3] == 255) << p;
    }

    // An indexed layer with transparency goes through the palette.
    records = {LayerOf(1, 1, 5, 2, {-1, 0}, false, 40, "ix")};
    // This layer is smaller than the canvas and therefore gives the only description itself. Its
    // alpha plane must be taken directly, while the other plane is looked up in the palette.
    bytes = Header(1, 4, 9, 8, 2) + Section(Palette()) + Section("") + LayerSection(records, 1) +
            PlaneData({Noise(36, 7)}, 9, false);
    d = FromBytes(bytes);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers.size(), 1u);
    const std::string alpha = Noise(10, 40), index = Noise(10, 41), palette = Palette();
    for (size_t p = 0; p < 10; ++p)
    {
        const unsigned char* px = &d.layers[0].pixels[p * 4];
        const unsigned char i = (unsigned char)index[p];
        EXPECT_TRUE(px[0] == (unsigned char)palette[512 + i] && px[1] == (unsigned char)palette[256 + i] &&
                    px[2] == (unsigned char)palette[i] && px[3] == (unsigned char)alpha[p])
            << p;
    }

    // Only empty records: read like a file without layers.
    records = {LayerOf(0, 0, 0, 0, {0}, false, 1, "a"), LayerOf(3, 3, 0, 5, {0}, false, 1, "b")};
    // One record has no area at all and the other only lacks width; both count as empty.
    bytes = Header(3, 2, 3, 8, 3) + Section("") + Section("") + LayerSection(records, 2) +
            PlaneData({Noise(6, 1), Noise(6, 2), Noise(6, 3)}, 3, false);
    d = FromBytes(bytes);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].desc.width, 3u);
    // Byte 2 of a pixel is red, and the first byte of the red plane belongs to the first pixel, so
    // the pixels come from the merged image.
    EXPECT_EQ((unsigned char)d.layers[0].pixels[2], (unsigned char)Noise(6, 1)[0]);

    // A bitmap file's layer section holds no layers.
    bytes = Header(1, 3, 10, 1, 0) + Section("") + Section("") +
            LayerSection({LayerOf(0, 0, 2, 2, {0}, false, 1, "x")}, 1) + PlaneData({Noise(6, 1)}, 2, false);
    // Ten pixels take two bytes a row, so three rows need the 6 bytes given above. The width of 10
    // shows that the 2 x 2 layer was ignored.
    d = FromBytes(bytes);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].desc.width, 10u);
}

TEST(PsdReader, DamagedLayerData)
{
    // Everything around the records is valid, so a failure can only come from the record that a
    // case has altered.
    auto file = [](const std::vector<Rec>& records)
    {
        return Header(3, 20, 30, 8, 3) + Section("") + Section("") +
               LayerSection(records, int(records.size())) +
               PlaneData({Noise(600, 1), Noise(600, 2), Noise(600, 3)}, 30, false);
    };
    struct Case
    {
        const char* what;
        std::vector<Rec> records;
        // Some damage shows while the header is read, with result 10, and some only while the
        // pixels are decoded, with 15. A decode result of 255 goes with a refused header.
        int header, decode;
    };
    std::vector<Case> cases;
    // Each case alters a copy of this record. Channel index 0 is transparency, and 1 to 3 are the
    // three colours.
    Rec ok = LayerOf(1, 2, 9, 7, {-1, 0, 1, 2}, true, 1, "ok");
    {
        Rec r = ok;
        r.channels[1].second[0] = 0;
        r.channels[1].second[1] = 3; // zip
        cases.push_back({"zip channel", {r}, 0, 15});
    }
    {
        // The row table starts behind the two-byte compression word, so offset 2 + 2 * 3 is the
        // high byte of the size of row 3. With 0x7f there the row claims at least 32512 bytes.
        Rec r = ok;
        // A row table that claims more than the channel holds.
        r.channels[2].second[2 + 2 * 3] = char(0x7f);
        cases.push_back({"row size past the channel", {r}, 0, 15});
    }
    {
        Rec r = ok;
        // Rows that unpack short: the table gives each row one byte.
        std::string& c = r.channels[3].second;
        // A single byte is a packet header without its data, so a row can unpack to nothing and
        // misses its 9 pixels.
        for (size_t row = 0; row < 7; ++row)
        {
            c[2 + row * 2] = 0;
            c[3 + row * 2] = 1;
        }
        cases.push_back({"rows that unpack short", {r}, 0, 15});
    }
    {
        Rec r = LayerOf(1, 2, 9, 7, {-2, 5}, false, 1, "masks only");
        cases.push_back({"no colour channel", {r}, 10, 255});
    }
    {
        Rec r = LayerOf(1, 2, 9, 7, {0}, false, 1, "short raw");
        // Eight bytes less than the 2 + 63 that raw rows need. The length alone still allows
        // packed rows, so the header is accepted and decoding finds the shortage.
        r.channels[0].second.resize(2 + 9 * 7 - 8);
        cases.push_back({"raw rows past the channel", {r}, 0, 15});
        // Less than even run-length rows could be.
        r.channels[0].second.resize(2 + 2 * 7 + 13);
        // Seven packed rows need at least 2 + 14 bytes for the word and table and 2 bytes a row,
        // 30 in all. This channel has 29 and is refused at once, without regard to its compression
        // word saying raw.
        cases.push_back({"channel shorter than any rows", {r}, 10, 255});
    }
    {
        Rec r = LayerOf(5, 5, 1, 1, {0}, false, 1, "upside down");
        // The top is at 5, so the height would be negative.
        r.bottom = 2;
        cases.push_back({"bottom above top", {r}, 10, 255});
    }
    for (const Case& c : cases)
    {
        const fmt_test::Decoded d = FromBytes(file(c.records));
        EXPECT_EQ(int(d.headerResult), c.header) << c.what;
        EXPECT_EQ(int(d.decodeResult), c.decode) << c.what;
    }
}

// ---- Previews ----

TEST(PsdReader, PreviewSamplesTheMergedImage)
{
    // Both sizes are prime, so no reduction divides them evenly and the rounding of the sample
    // positions is put to the test.
    const int w = 61, h = 23;
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (bool rle : {false, true})
    {
        cases.push_back({"RGB", MergedOnly(3, 4, w, h, rle)});
        cases.push_back({"indexed", MergedOnly(2, 1, w, h, rle, Palette())});
        cases.push_back({"bitmap", MergedOnly(0, 1, w, h, rle)});
        // A layered file: the preview still shows the merged image.
        cases.push_back(
            {"layered", Header(3, h, w, 8, 3) + Section("") + Section("") +
                            LayerSection({LayerOf(2, 2, 5, 5, {0, 1, 2}, rle, 1, "x")}, 1) +
                            PlaneData({Noise(w * h, 20), Noise(w * h, 21), Noise(w * h, 22)}, w, rle)});
    }
    for (const Case& c : cases)
    {
        // The full picture from the merged image alone.
        std::string merged = c.bytes;
        // Decoding the layered file would give its layer instead of the merged image. A flat file
        // serves as reference, which works because its planes use the same seeds 20 to 22.
        fmt_test::Decoded full =
            FromBytes(c.what == std::string("layered") ? MergedOnly(3, 3, w, h, false) : merged);
        ASSERT_TRUE(full.Ok()) << c.what;
        // A small square box, one larger than the picture in both directions, and a narrow one
        // that is limited by its width.
        for (auto box : {std::pair<uint32_t, uint32_t>{16, 16}, {100, 100}, {7, 40}})
        {
            GImageLoaderPool pool;
            // Filled with a known value, so that bytes the preview leaves alone can be recognised.
            std::vector<unsigned char> buffer(box.first * box.second * 4, 0xee);
            GPreviewRequest request;
            request.maxWidth = box.first;
            request.maxHeight = box.second;
            request.pixels = buffer.data();
            std::string data = c.bytes;
            GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
            std::unique_ptr<GImage> image(pool.NewImage());
            // The preview is produced while the header is read, with no separate decode call.
            ASSERT_EQ(image->ReadHeaderFromStream(stream, ImageFormatPSD, &request), 0) << c.what;
            GPreviewRequest fit;
            fit.maxWidth = box.first;
            fit.maxHeight = box.second;
            FitPreviewBox(w, h, fit);
            ASSERT_EQ(request.width, fit.width);
            ASSERT_EQ(request.height, fit.height);
            bool same = true;
            for (uint32_t y = 0; y < request.height; ++y)
                for (uint32_t x = 0; x < request.width; ++x)
                {
                    // Nearest sample with a 16.16 step: a preview width of 16 gives a step of 61 /
                    // 16 = 3.8125, so column 15 takes source column 57. The limit keeps the last
                    // column inside the picture.
                    const uint64_t sx = std::min<uint64_t>(
                        (uint64_t(x) * ((uint64_t(w) << 16) / request.width)) >> 16, w - 1);
                    const uint64_t sy = std::min<uint64_t>(
                        (uint64_t(y) * ((uint64_t(h) << 16) / request.height)) >> 16, h - 1);
                    // Rows in the caller's buffer are as far apart as the box is wide, not as the
                    // fitted preview is wide.
                    const unsigned char* p = &buffer[(y * box.first + x) * 4];
                    const unsigned char* q = &full.layers[0].pixels[(sy * w + sx) * 4];
                    // Only the three colour bytes are written; the fourth keeps the value it was
                    // filled with.
                    same = same && memcmp(p, q, 3) == 0 && p[3] == 0xee;
                }
            EXPECT_TRUE(same) << c.what << " in " << box.first << "x" << box.second;
        }
    }
}

// ---- Run-length rows ----

TEST(PsdPackBits, RowsPackAndUnpack)
{
    std::mt19937 random(5);
    // Lengths around the packet limit of 128, including 129, which leaves one byte over after a
    // full run, and pairs next to a single byte, where a run hardly pays.
    std::vector<std::string> rows = {std::string(200, 'a'),
                                     std::string(1, 'b'),
                                     std::string(128, 'c'),
                                     std::string(129, 'd'),
                                     "ab",
                                     "aab",
                                     "abb",
                                     std::string(300, '\0')};
    std::string literal;
    // 300 bytes without two equal neighbours force literals and a split at 128.
    for (int i = 0; i < 300; ++i)
        literal += char(i);
    rows.push_back(literal);
    for (int n = 0; n < 40; ++n)
    {
        std::string r;
        const int len = 1 + int(random() % 700);
        // A third of the bytes are 'x' and the rest come from four values, so short runs and
        // literals alternate often.
        for (int i = 0; i < len; ++i)
            r += char(random() % 3 == 0 ? 'x' : int(random() % 4));
        rows.push_back(r);
    }
    for (const std::string& row : rows)
    {
        // The bound must hold for the worst row, since the packer gets no size for its output
        // buffer.
        std::vector<unsigned char> packed(size_t(PsdPackBitsBound(int64_t(row.size()))));
        const int64_t n = PsdPackBitsRow(reinterpret_cast<const unsigned char*>(row.data()),
                                         int64_t(row.size()), packed.data());
        ASSERT_LE(n, PsdPackBitsBound(int64_t(row.size())));
        // Every packet stays within the row and is at most 128 bytes.
        for (int64_t i = 0; i < n;)
        {
            // Walks from header to header: above 128 a packet is a header and one byte, below it a
            // header and c + 1 bytes, so c = 5 moves on by 7. Landing exactly on n shows that the
            // last packet is complete.
            const int c = packed[size_t(i)];
            ASSERT_NE(c, 128);
            i += c > 128 ? 2 : c + 2;
            ASSERT_LE(i, n);
        }
        // The filler is a byte that does not occur in most of the rows, so positions left
        // unwritten stand out in the comparison.
        std::string out(row.size(), '?');
        EXPECT_EQ(PsdUnpackBitsRow(packed.data(), n, reinterpret_cast<unsigned char*>(out.data()),
                                   int64_t(out.size())),
                  int64_t(row.size()));
        EXPECT_EQ(out, row);
    }
    // 200 equal bytes: runs of 128 and 72.
    std::vector<unsigned char> packed(300);
    const std::string flat(200, 'z');
    ASSERT_EQ(PsdPackBitsRow(reinterpret_cast<const unsigned char*>(flat.data()), 200, packed.data()), 4);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "\x81z\xb9z");
}

TEST(PsdPackBits, UnpackingStaysInTheRow)
{
    struct Case
    {
        const char* what;
        std::string packed;
        int rowBytes;
        // May be shorter than rowBytes: the unpacker returns how many bytes it produced when the
        // data runs out early.
        std::string row; // what comes out
    };
    // In the first case 0x80 is skipped, 01 copies "xy" and 0xfe repeats 'q' three times. The
    // divided literals are needed because a hexadecimal escape would take the letters a to f that
    // follow as further digits.
    const Case cases[] = {
        {"no-op header skipped", std::string("\x80\x01xy\xfeq", 6), 5, "xyqqq"},
        {"run past the end cut", std::string("\x81r", 2), 5, "rrrrr"},
        {"literal past the end cut",
         std::string("\x05"
                     "abcdef",
                     7),
         3, "abc"},
        {"data ends in a literal",
         std::string("\x05"
                     "ab",
                     3),
         6, "ab"},
        {"data ends before a run byte",
         std::string("\x01"
                     "ab\xfd",
                     4),
         6, "ab"},
    };
    for (const Case& c : cases)
    {
        std::string out(size_t(c.rowBytes), '\0');
        const int64_t n = PsdUnpackBitsRow(reinterpret_cast<const unsigned char*>(c.packed.data()),
                                           int64_t(c.packed.size()),
                                           reinterpret_cast<unsigned char*>(out.data()), c.rowBytes);
        // Cutting the output at the returned count checks count and content in one comparison.
        EXPECT_EQ(out.substr(0, size_t(n)), c.row) << c.what;
    }
}
} // namespace

/*
 * Builds PSD files piece by piece and checks that the decoder and the preview cope with them
 * whole, cut and damaged. Noise feeds PackedPlanes and RawPlanes, whose output serves both as
 * merged images and as layer channels; Record and LayerSection wrap the latter. Corpus joins these
 * files with ones from the program's own saver and, where present, ImageMagick. The last test
 * makes lengths and counts disagree with the data and expects an exact header result. Lengths are
 * written apart from the data they describe, so both must change together.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "OracleTools.h"
#include "PSDTestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using psd_test::Be;
using psd_test::Header;
using psd_test::Section;

// Bytes 0 to 2 of every seven are 0x33 and the other four are random, which mixes short repeats
// with literal data. The same count and seed give the same bytes.
std::string Noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i)
        s[i] = char(i % 7 < 3 ? 0x33 : int(random() & 0xff));
    return s;
}

// Rows of a plane as literal packets of at most 128 bytes with their row table.
std::string PackedPlanes(const std::vector<std::string>& planes, int rowBytes)
{
    // The lengths of all rows, over all planes, stand before the first row's data, so table and
    // rows are gathered apart and joined at the end. Each plane's size must be a multiple of
    // rowBytes, or the last packet would announce more bytes than it holds.
    Be table;
    std::string rows;
    for (const std::string& p : planes)
        for (size_t at = 0; at < p.size(); at += size_t(rowBytes))
        {
            std::string packed;
            for (size_t i = 0; i < size_t(rowBytes); i += 128)
            {
                // A literal packet starts with its length less one. A row of 140 bytes becomes
                // packets of 128 and 12, which take 129 + 13 = 142 bytes, and 142 goes into the
                // table.
                const size_t n = std::min<size_t>(128, size_t(rowBytes) - i);
                packed += char(n - 1);
                packed += p.substr(at + i, n);
            }
            table.U16(int(packed.size()));
            rows += packed;
        }
    // The leading 1 marks run-length data; RawPlanes writes 0 there.
    return Be().U16(1).S(table.b).S(rows).b;
}

// Planes follow one another with no row table, so the reader has to work out the row size from the
// picture or layer it belongs to.
std::string RawPlanes(const std::vector<std::string>& planes)
{
    Be out;
    out.U16(0);
    for (const std::string& p : planes)
        out.S(p);
    return out.b;
}

// The data includes its own leading compression word, so data.size() is the length that the layer
// record must state.
struct Channel
{
    int id;
    std::string data;
};

// One layer record; the name field is padded to a multiple of 4.
std::string Record(int top, int left, int bottom, int right, const std::vector<Channel>& channels,
                   const std::string& name, int maskBytes = 0, const std::string& key = "norm", int flags = 0)
{
    // Only the channel lengths go in here. The caller must hand the channel data to LayerSection
    // separately, in the same order as the records and their channels.
    Be r;
    r.U32(top).U32(left).U32(bottom).U32(right).U16(int(channels.size()));
    // Negative ids are stored as 16 bits: -1, the transparency, becomes 0xffff and -2, the layer
    // mask, becomes 0xfffe.
    for (const Channel& c : channels)
        r.U16(c.id & 0xffff).U32(int64_t(c.data.size()));
    r.S("8BIM").S(key).U8(200).U8(0).U8(flags).U8(0);
    std::string field = Be().U8(int(name.size())).S(name).b;
    // The length byte counts towards the padding: "Background" takes 1 + 10 = 11 bytes and grows
    // to 12, and an empty name takes 4.
    field.resize((field.size() + 3) / 4 * 4, '\0');
    // Mask block, blending ranges of length 0, then the name, each of the first two behind its own
    // length. For "Masked" that is 4 + 36 + 4 + 8 = 52 bytes.
    const std::string extra = Be().U32(maskBytes).S(std::string(size_t(maskBytes), '\x07')).U32(0).S(field).b;
    return r.U32(int64_t(extra.size())).S(extra).b;
}

// A negative count is legal in the format: its size is the number of layers, and the sign says
// that the first alpha channel belongs to the merged image. The final zero is an empty global mask
// block.
std::string LayerSection(int count, const std::string& records, const std::string& data)
{
    const std::string info = Be().U16(count & 0xffff).S(records).S(data).b;
    return Section(Be().U32(int64_t(info.size())).S(info).U32(0).b);
}

std::vector<std::string> HandMade()
{
    std::vector<std::string> files;
    // 256 entries of three bytes, the colour data an indexed picture needs.
    const std::string palette = Noise(768, 9);
    // Merged images of every mode, raw and run-length; a resource section with the resolution.
    const std::string resources = Be().S("8BIM")
                                      .U16(1000)
                                      .U8(1)
                                      .S("n")
                                      .U32(3)
                                      .S("abc")
                                      .U8(0)
                                      .S("8BIM")
                                      .U16(1005)
                                      .U8(0)
                                      .U8(0)
                                      .U32(16)
                                      .U32(int64_t(72) << 16)
                                      .U16(1)
                                      .U16(1)
                                      .U32(int64_t(72) << 16)
                                      .U16(1)
                                      .U16(1)
                                      .b;
    // Nine rows of 140 bytes make 1260 per plane. The width is over 128 on purpose, so that each
    // row needs two packets.
    files.push_back(Header(3, 9, 140, 8, 3) + Section("") + Section(resources) + Section("") +
                    PackedPlanes({Noise(1260, 1), Noise(1260, 2), Noise(1260, 3)}, 140));
    files.push_back(Header(1, 9, 30, 8, 2) + Section(palette) + Section("") + Section("") +
                    PackedPlanes({Noise(270, 4)}, 30));
    // A row of 21 one-bit pixels takes 3 bytes, so 13 rows are 39 bytes. The next file holds the
    // same picture run-length coded.
    files.push_back(Header(1, 13, 21, 1, 0) + Section("") + Section("") + Section("") +
                    RawPlanes({Noise(39, 5)}));
    files.push_back(Header(1, 13, 21, 1, 0) + Section("") + Section("") + Section("") +
                    PackedPlanes({Noise(39, 5)}, 3));

    // Layers: a canvas layer, one with a mask channel and a 36-byte mask block, an empty one, and
    // a grey file's layers through the identity.
    const std::string c0 = PackedPlanes({Noise(200, 6)}, 20), c1 = RawPlanes({Noise(200, 7)});
    // 200 bytes cover the 20 x 10 canvas, and the 15 bytes of m0 and m1 cover a layer of 5 x 3.
    // Mixing packed and raw channels makes the reader switch between them within one layer.
    const std::string c2 = PackedPlanes({Noise(200, 8)}, 20), a = RawPlanes({Noise(200, 9)});
    const std::string m0 = PackedPlanes({Noise(15, 10)}, 5), m1 = RawPlanes({Noise(15, 11)});
    const std::string mask = RawPlanes({Noise(4, 12)});
    // "Masked" spans rows -2 to 0 and columns 17 to 21, so it sticks out at the top and right of
    // the canvas. The third layer has no rows, and its channel is just the compression word.
    std::string records =
        Record(0, 0, 10, 20, {{0, c0}, {1, c1}, {2, c2}}, "Background") +
        Record(-2, 17, 1, 22, {{-1, m1}, {0, m0}, {-2, mask}, {1, m1}, {2, m0}}, "Masked", 36, "mul ", 2) +
        Record(4, 4, 4, 9, {{0, Be().U16(0).b}}, "") +
        Record(3, 1, 6, 6, {{0, m0}, {-1, m1}}, "", 20, "scrn");
    // The data must follow the records channel by channel, repeats included: "Masked" lists m1,
    // m0, mask, m1, m0. A different order would put the lengths against the wrong bytes.
    files.push_back(
        Header(3, 10, 20, 8, 3) + Section("") + Section("") +
        LayerSection(-4, records, c0 + c1 + c2 + m1 + m0 + mask + m1 + m0 + Be().U16(0).b + m0 + m1) +
        RawPlanes({Noise(200, 1), Noise(200, 2), Noise(200, 3)}));
    records = Record(1, 1, 4, 6, {{0, m0}, {-1, m1}}, "g");
    files.push_back(Header(1, 10, 20, 8, 1) + Section("") + Section("") + LayerSection(1, records, m0 + m1) +
                    RawPlanes({Noise(200, 1)}));
    return files;
}

// A layered picture written by the saver itself.
std::string SaverFile(int compression)
{
    std::vector<fmt_test::Layer> layers;
    std::vector<unsigned char> bg(24 * 11 * 4);
    // Four equal bytes in every nine give the saver's run-length coder something to pack, and the
    // rest are mostly changing values.
    for (size_t i = 0; i < bg.size(); ++i)
        bg[i] = (unsigned char)(i % 9 < 4 ? 0x10 : i * 7);
    layers.push_back(fmt_test::MakeLayer(24, 11, bg));
    layers.push_back(
        fmt_test::MakeLayer(9, 5, std::vector<unsigned char>(bg.begin(), bg.begin() + 9 * 5 * 4)));
    // Starting at -3, the 9-pixel-wide object loses its first three columns to the canvas edge.
    layers.back().desc.left = -3;
    layers.back().desc.top = 4;
    layers.back().desc.name = "Object";
    layers.back().desc.transparency = 30;
    // An empty layer and one wholly off the canvas, both shown: the saver clips and skips them.
    layers.push_back(fmt_test::MakeLayer(0, 3, {}));
    // The canvas is 24 wide, so a left edge of 30 is past it, and rows -9 to -6 lie above it.
    layers.push_back(fmt_test::MakeLayer(4, 4, std::vector<unsigned char>(64, 0x99)));
    layers.back().desc.left = 30;
    layers.back().desc.top = -9;
    const std::string path = testenv::MakeScratchDir("psdsave") + "saved.psd";
    GParamSet options;
    options.SetInt("Compression", compression);
    EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatPSD, layers, &options, 96, 96), 0);
    return testenv::ReadFile(path);
}

std::vector<std::string> Corpus()
{
    // Six hand-made files and two from the saver are there on any machine, which is the 8 that
    // SweepOfCorpusFiles asks for.
    std::vector<std::string> files = HandMade();
    files.push_back(SaverFile(0));
    files.push_back(SaverFile(1));
    if (testenv::HaveTool("convert-im6.q16"))
    {
        const std::string dir = testenv::MakeScratchDir("psdrob");
        const std::string q = fmt_test::Quote(dir);
        EXPECT_TRUE(fmt_test::Convert("-seed 4 -size 30x12 plasma:fractal -depth 8 " +
                                      fmt_test::Quote(dir + "a.png")));
        // The alpha is the row over the height, so it rises from 0 in the top row to 6/7 in the
        // last, and the page offset moves this second layer off the origin.
        EXPECT_TRUE(
            fmt_test::Convert("-seed 5 -size 9x7 plasma:fractal -depth 8 -alpha set -channel A -fx 'j/h' "
                              "+channel -page +4+2 " +
                              fmt_test::Quote(dir + "b.png")));
        const char* const variants[] = {"-compress RLE", "-compress none", "-type grayscale -compress RLE",
                                        "-type palette -compress RLE"};
        int i = 0;
        for (const char* args : variants)
        {
            const std::string path = dir + "c" + std::to_string(i++) + ".psd";
            // i has already been advanced while building the path, so it is 1 and 2 for the first
            // two variants. Those get both pictures as layers; the grey and palette ones get a
            // single picture.
            const bool layered = i <= 2;
            EXPECT_TRUE(fmt_test::Convert(fmt_test::Quote(dir + "a.png") + " " +
                                          (layered ? fmt_test::Quote(dir + "b.png") + " " : std::string()) +
                                          args + " -depth 8 " + fmt_test::Quote(path)))
                << args;
            files.push_back(testenv::ReadFile(path));
        }
    }
    return files;
}

TEST(PSDRobustness, SweepOfCorpusFiles)
{
    const std::vector<std::string> files = Corpus();
    ASSERT_GE(files.size(), 8u);
    fmt_test::SweepSoundFiles(files, ImageFormatPSD, "psd", 26);
}

// The preview reads the merged image on its own path: cut and damaged files through it.
TEST(PSDRobustness, PreviewOfDamagedFiles)
{
    const std::vector<std::string> files = Corpus();
    GImageLoaderPool pool;
    // The generator carries on from one file to the next, so each gets other damage while the
    // whole run stays repeatable.
    std::mt19937 random(11);
    for (const std::string& bytes : files)
        fmt_test::DamagedCopies(bytes, random, 5, 150, 64,
                                [&](const std::string& data)
                                { fmt_test::PreviewFits(pool, data, ImageFormatPSD, 13, 7); });
}

// Lengths, counts and sizes that promise more than the file holds are refused before the caller
// allocates anything.
TEST(PSDRobustness, SizesAreCheckedAgainstTheFile)
{
    const std::string small = RawPlanes({Noise(12, 1)});
    const std::string plane = RawPlanes({Noise(64, 2)});
    // Wraps a layer section in a sound 100 x 100 header. The merged image behind it is short as
    // well, 64 bytes where 30000 are needed, so these files must be refused at the header.
    auto layered = [](const std::string& records)
    { return Header(3, 100, 100, 8, 3) + Section("") + Section("") + records + RawPlanes({Noise(64, 3)}); };
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
    };
    // Each file promises more than it has. The raw 16000 x 16000 image needs 768000000 bytes and
    // has 12; the run-length one needs 96000 bytes for its row table alone. Layer records take at
    // least 34 bytes, so 30000 of them cannot fit in 100, and 65535 channel entries of 6 bytes
    // need 393210. The table expects 1 for missing merged or section data and 10 for bad layers
    // and for the oversized bitmap.
    const Case cases[] = {
        {"raw merged image of 16000 x 16000",
         Header(3, 16000, 16000, 8, 3) + Section("") + Section("") + Section("") + small, 1},
        {"run-length merged image of 16000 x 16000",
         Header(3, 16000, 16000, 8, 3) + Section("") + Section("") + Section("") +
             Be().U16(1).S(std::string(4000, '\x7f')).b,
         1},
        {"bitmap of 200000 x 10",
         Header(1, 10, 200000, 1, 0) + Section("") + Section("") + Section("") + small, 10},
        {"colour data past the end", Header(1, 1, 1, 8, 2) + Be().U32(0x7fffffff).b + small, 1},
        {"resources past the end", Header(3, 1, 1, 8, 3) + Section("") + Be().U32(0xfffffff0).b + small, 1},
        {"layer section past the end",
         Header(3, 1, 1, 8, 3) + Section("") + Section("") + Be().U32(100000).b + small, 1},
        {"30000 layers in a short section",
         layered(Section(Be().U32(100).U16(30000).S(std::string(94, '\0')).b)), 10},
        {"a record with 65535 channels",
         layered(LayerSection(1, Be().U32(0).U32(0).U32(5).U32(5).U16(65535).S(std::string(60, '\0')).b, "")),
         10},
        {"a layer of 16000 x 16000 with a short channel",
         layered(LayerSection(1, Record(0, 0, 16000, 16000, {{0, plane}}, "big"), plane)), 10},
        {"a layer beyond the size limit",
         layered(LayerSection(1, Record(0, 0, 200000, 10, {{0, plane}}, "wide"), plane)), 10},
        {"channel lengths past the section",
         layered(LayerSection(
             1, Record(0, 0, 4, 4, {{0, Be().U16(0).S(std::string(1000000, 'x')).b}}, "long"), plane)),
         10},
        {"extra data past the section",
         layered(Section(
             Be().U32(40).U16(1).U32(0).U32(0).U32(4).U32(4).U16(0).S("8BIMnorm").U32(0).U32(0x10000).b)),
         10},
        {"mask block past the extra data",
         layered(Section(Be().U32(40)
                             .U16(1)
                             .U32(0)
                             .U32(0)
                             .U32(4)
                             .U32(4)
                             .U16(0)
                             .S("8BIMnorm")
                             .U32(0)
                             .U32(8)
                             .U32(100)
                             .U32(0)
                             .b)),
         10},
    };
    for (const Case& c : cases)
    {
        const fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatPSD);
        EXPECT_EQ(int(d.headerResult), c.result) << c.what;
        EXPECT_FALSE(d.insaneSize) << c.what;
        EXPECT_TRUE(d.layers.empty()) << c.what;
    }

    // Two layers of 8000 x 8000 whose channels each claim enough, but not both within the section.
    const int64_t least = 2 + 2 * 8000 + 8000 * 2 * ((8000 + 127) / 128);
    // Written out by hand because Record takes the channel length from real data, while here both
    // layers must claim the same bytes. The extra length of 12 covers an empty mask, empty ranges
    // and a padded empty name.
    Be records;
    for (int i = 0; i < 2; ++i)
        records.U32(0)
            .U32(0)
            .U32(8000)
            .U32(8000)
            .U16(1)
            .U16(0)
            .U32(least)
            .S("8BIMnorm")
            .U32(0xff000000)
            .U32(12)
            .U32(0)
            .U32(0)
            .U32(0);
    // The section carries channel data for one layer, 1024002 bytes, against 2048004 claimed by
    // the two. A check of each channel by itself would let both pass; only the sum shows the
    // shortage.
    const std::string bytes =
        layered(Section(Be().U32(1).U16(2).S(records.b).S(std::string(size_t(least), '\0')).b));
    const fmt_test::Decoded d = fmt_test::DecodeBytes(bytes, ImageFormatPSD);
    EXPECT_EQ(int(d.headerResult), 10);
    EXPECT_FALSE(d.insaneSize);
}
} // namespace

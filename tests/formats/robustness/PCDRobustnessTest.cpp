// Photo CD under AddressSanitizer: ImageMagick's pack through the common sweep, and the 4Base and
// 16Base layers (tables, sequence headers, codes) cut and damaged. Photo CD packs are large and the
// loader opens a file per case, so the layer cases are a chosen few hundred rather than a blind
// sweep: cuts at many lengths across the tables and sequences, flipped table bytes, flipped bytes
// at sequence headers and inside codes, and layers of garbage. Every case must end with a result
// code; the Huffman decoding must end on any bytes.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "OracleTools.h"
#include "PcdTestFile.h"
#include "PhotoCdDecoder.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using pcd_test::MakePcdFile;
using pcd_test::PcdContent;

PcdContent Content(int layers)
{
    PcdContent content;
    content.layers = layers;
    content.luma = [](int level, int x, int y)
    { return ((x << (3 - level)) * 5 + (y << (3 - level)) * 3) & 255; };
    content.first = [](int level, int x, int y) { return ((x << (4 - level)) ^ (y << (4 - level))) & 255; };
    content.second = [](int level, int x, int y)
    { return ((x << (4 - level)) * 3 + (y << (4 - level))) & 255; };
    const std::vector<int> values = content.code4.Values();
    content.residual4 = [values](int plane, int row, int column)
    { return values[(row * 31 + column * 17 + plane + (row ^ column) % 7) % values.size()]; };
    content.residual5 = content.residual4;
    return content;
}

// Header, a buffer sized for the resolution as the loader service does, decode.
unsigned char LoadAt(const std::string& path, int resolution)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    unsigned char result = image->ReadHeader(path.c_str(), nullptr);
    if (result != LoaderOk)
        return result;
    image->GetDecodeOptions()->SetInt("Resolution", resolution);
    GLayerDesc& desc = image->GetLayerDescs()[0];
    const int orientation = desc.width < desc.height ? 1 : 0;
    GImageLoaderPCD::GetResolutionSize(resolution, orientation, desc.width, desc.height);
    std::vector<unsigned char> pixels(size_t(desc.width) * desc.height * 4);
    desc.pixels = pixels.data();
    desc.bitsPerPixel = 32;
    return image->Decode(path.c_str());
}

// The decoder on a window, every row read back; 0 or -1.
int DecodeWindow(const std::string& path, int resolution, int left, int top, int width, int height)
{
    PhotoCdImage pcd;
    if (PhotoCdOpen(&pcd, path.c_str()) != 0)
        return -1;
    if (PhotoCdSelect(&pcd, resolution, 0, PhotoCdGetRotation(&pcd, 0), &left, &top, &width, &height) < 0)
        return -1;
    if (PhotoCdDecode(&pcd) < 0)
        return -1;
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(PhotoCdGetLine(&pcd, y, row.data()), 0);
    return 0;
}

// Byte positions where sequences start (the sync's first whole 0xFF byte).
std::vector<size_t> SequenceStarts(const std::string& bytes, size_t from, size_t to)
{
    std::vector<size_t> starts;
    for (size_t i = from; i + 2 < to; ++i)
        if (bytes[i] == char(0xFF) && bytes[i + 1] == char(0xFF))
        {
            starts.push_back(i);
            i += 2;
        }
    return starts;
}

class Cases
{
  public:
    explicit Cases(const std::string& name) : m_path(testenv::MakeScratchDir("pcd-sweep") + name) {}
    // Through the loader: a result code of the file check or 1.
    void Load(const std::string& bytes, int resolution)
    {
        ASSERT_TRUE(testenv::WriteFile(m_path, bytes));
        const unsigned char result = LoadAt(m_path, resolution);
        EXPECT_TRUE(result == LoaderOk || result == LoaderStreamError || result == LoaderWrongFormat ||
                    result == LoaderUnsupported)
            << int(result) << " in case " << m_count;
        ++m_count;
        m_failures += result != LoaderOk;
    }
    void Window(const std::string& bytes, int resolution, int left, int top, int width, int height)
    {
        ASSERT_TRUE(testenv::WriteFile(m_path, bytes));
        m_failures += DecodeWindow(m_path, resolution, left, top, width, height) != 0;
        ++m_count;
    }
    int Count() const { return m_count; }
    int Failures() const { return m_failures; }

  private:
    std::string m_path;
    int m_count = 0;
    int m_failures = 0;
};

TEST(PCDRobustness, SweepOfImageMagickPack)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("pcd-im");
    ASSERT_TRUE(
        fmt_test::Convert("-size 768x512 gradient:navy-orange -fill white -draw 'circle 300,200 360,300' " +
                          fmt_test::Quote(dir + "in.png")));
    ASSERT_TRUE(
        fmt_test::Convert(fmt_test::Quote(dir + "in.png") + " PCD:" + fmt_test::Quote(dir + "im.pcd")));
    const std::string bytes = testenv::ReadFile(dir + "im.pcd");
    ASSERT_GT(bytes.size(), 786431u);
    EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatPCD, "pcd"), 500);
}

TEST(PCDRobustness, DamagedFourBaseLayer)
{
    pcd_test::PcdLayout where;
    const std::string good = MakePcdFile(Content(1), &where);
    Cases cases("4base.pcd");
    cases.Load(good, 4);
    ASSERT_EQ(cases.Failures(), 0);
    const size_t table = size_t(where.table4), layer = size_t(where.layer4);
    std::mt19937 random(11);
    // A band of rows over the whole width; the sequences of the other rows are still parsed.
    auto band = [&](const std::string& bytes, int row)
    { cases.Window(bytes, 4, 0, std::clamp(row - 8, 0, 1000) & ~3, 0, 24); };
    // Cuts: around the table and the start of the sequences byte by byte, then across the layer,
    // through the loader for every second one.
    for (size_t n = table - 2; n < table + 50; ++n)
        band(good.substr(0, n), 0);
    for (size_t n = layer; n < layer + 48; ++n)
        band(good.substr(0, n), 0);
    for (int i = 0; i < 50; ++i)
    {
        const size_t n = layer + 48 + (good.size() - layer - 48) * i / 50 + random() % 97;
        if (i % 2)
            cases.Load(good.substr(0, n), 4);
        else
            band(good.substr(0, n), int((n - layer) * 1024 / (good.size() - layer)));
    }
    // The table: each byte set to a few values (counts, lengths, codes, values).
    for (size_t i = table; i < table + 45; ++i)
        for (int value : {i % 2 ? 0x00 : 0xFF, int(random() & 0xFF)})
        {
            std::string bytes = good;
            bytes[i] = char(value);
            band(bytes, 0);
        }
    // Sequence headers and the codes right after them, in the band of the damaged row: rows
    // beyond the layer, plane 1, rows repeated or out of order. Sequence k is row k.
    const std::vector<size_t> starts = SequenceStarts(good, layer, good.size());
    ASSERT_EQ(starts.size(), 1025u);
    for (int i = 0; i < 80; ++i)
    {
        std::string bytes = good;
        const size_t k = random() % starts.size();
        bytes[starts[k] + 2 + random() % 4] = char(random());
        band(bytes, int(k));
    }
    // Bytes anywhere in the layer; syncs made and broken.
    for (int i = 0; i < 40; ++i)
    {
        std::string bytes = good;
        size_t at = 0;
        for (int f = 0; f < 1 + int(random() % 6); ++f)
            bytes[at = layer + random() % (good.size() - layer)] = char(i % 3 == 0 ? 0xFF : random());
        band(bytes, int((at - layer) * 1024 / (good.size() - layer)));
    }
    // Layers of garbage: random bytes, random bytes with syncs sown in, nothing but 0xFF.
    for (int kind = 0; kind < 3; ++kind)
    {
        std::string bytes = good;
        for (size_t i = layer; i < bytes.size(); ++i)
            bytes[i] = kind == 2 ? char(0xFF) : char(random());
        if (kind == 1)
            for (size_t i = layer; i + 5 < bytes.size(); i += 200 + random() % 400)
            {
                bytes[i] = bytes[i + 1] = char(0xFF);
                bytes[i + 2] = char(0xFE);
                bytes[i + 3] = char(random() % 9);
            }
        cases.Load(bytes, 4);
    }
    EXPECT_GT(cases.Failures(), cases.Count() / 2);
}

TEST(PCDRobustness, DamagedSixteenBaseLayer)
{
    pcd_test::PcdLayout where;
    const std::string good = MakePcdFile(Content(2), &where);
    Cases cases("16base.pcd");
    cases.Load(good, 5);
    ASSERT_EQ(cases.Failures(), 0);
    const size_t tables = size_t(where.tables16), layer5 = size_t(where.layer16);
    std::mt19937 random(5);
    // A band of 16Base rows over the whole width.
    auto band = [&](const std::string& bytes, int row)
    { cases.Window(bytes, 5, 0, std::clamp(row - 8, 0, 2000) & ~7, 0, 24); };
    for (size_t n : {tables - 1, tables, tables + 1, tables + 44, tables + 45, tables + 134, tables + 135,
                     layer5, layer5 + 3, layer5 + 6, layer5 + 100000, good.size() - 7, good.size() - 1})
        band(good.substr(0, n), 0);
    cases.Load(good.substr(0, good.size() - 3), 5);
    // Bytes of the three tables.
    for (size_t i = tables; i < tables + 135; i += 5)
    {
        std::string bytes = good;
        bytes[i] = char(i % 2 ? 0xFF : random());
        band(bytes, 0);
    }
    // Headers of luma and chroma sequences: two luma rows, then a row of each chroma, so that
    // sequence k is near row k / 2.
    const std::vector<size_t> starts5 = SequenceStarts(good, layer5, good.size());
    ASSERT_EQ(starts5.size(), 2048u + 2048u + 1u);
    for (int i = 0; i < 40; ++i)
    {
        std::string bytes = good;
        const size_t k = random() % starts5.size();
        bytes[starts5[k] + 2 + random() % 4] = char(random());
        band(bytes, int(k / 2));
    }
    // The tables' place depends on how far the 4Base layer went: damage there moves it.
    const std::vector<size_t> starts4 = SequenceStarts(good, size_t(where.layer4), tables);
    ASSERT_EQ(starts4.size(), 1025u);
    for (int i = 0; i < 10; ++i)
    {
        std::string bytes = good;
        const size_t k = 512 + random() % 513;
        bytes[starts4[k] + 2 + random() % 3] = char(random());
        band(bytes, int(2 * k));
    }
    EXPECT_GT(cases.Failures(), cases.Count() / 3);
}

// The conversion's extremes (full luma with the highest second chroma sums beyond every other
// colour) on every path.
TEST(PCDRobustness, ExtremeColours)
{
    for (int y : {0, 255})
        for (int c : {0, 255})
        {
            PcdContent content = Content(1);
            content.luma = [y](int, int, int) { return y; };
            content.first = [c](int, int, int) { return c; };
            content.second = [c](int, int, int) { return c; };
            const std::string path = testenv::MakeScratchDir("pcd-extreme") + "x.pcd";
            ASSERT_TRUE(testenv::WriteFile(path, MakePcdFile(content)));
            for (int resolution = 1; resolution <= 4; ++resolution)
                EXPECT_EQ(LoadAt(path, resolution), LoaderOk);
            EXPECT_EQ(DecodeWindow(path, 3, 0, 0, 0, 0), 0);
        }
}
} // namespace

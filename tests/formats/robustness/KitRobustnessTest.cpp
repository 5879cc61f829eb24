// The imaging kit's readers under AddressSanitizer: GIF, icon and metafile files cut and
// damaged, and metafiles of random records whose lengths, counts and object indices point
// anywhere. Every case must end in a result code.
#include "FormatTestSupport.h"
#include "GImageLoader.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderICO.h"
#include "GImageLoaderWMF.h"
#include "MetafileTestFiles.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Text in metafiles starts fontconfig, whose configuration lives until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its exact name, hence the C linkage. Each line is a type
    // and a pattern: leaks whose stack passes through a module matching libfontconfig.so are not
    // reported, all others still are.
    return "leak:libfontconfig.so\n";
}

namespace
{
using metafile_test::Emf;
using metafile_test::Rgb;
using metafile_test::Wmf;

const char* const kConvert = "convert-im6.q16";

// The extension in name decides which format ImageMagick writes. A failed conversion gives an
// empty string, so callers must check for that before they sweep the result.
std::string MakeWithImageMagick(const std::string& args, const std::string& name)
{
    const std::string path = testenv::MakeScratchDir("kitsrc") + name;
    if (!fmt_test::Convert(args + " " + fmt_test::Quote(path)))
        return std::string();
    return testenv::ReadFile(path);
}

// A metafile that uses most of what the player knows.
std::string RichWmf()
{
    // WMF create records carry no index: an object takes the lowest free slot. The pen is
    // therefore 0, the brush 1 and the font 2, and the Select calls below depend on this order of
    // creation.
    Wmf w;
    w.CreatePen(0, 2, Rgb(1, 2, 3));
    w.CreateBrush(2, Rgb(200, 0, 0), 3);
    w.CreateFont(-14, "Arial");
    w.Select(0);
    w.Select(1);
    w.Select(2);
    w.SetMapMode(8);
    w.SetWindowOrg(0, 0);
    w.SetWindowExt(200, 150);
    // The clip holds only up to RestoreDC(-1), which returns to the last saved state. The polygons
    // and lines after it reach beyond the clip, to x = 199 and y = 149, and would be cut if the
    // pair were removed.
    w.SaveDC();
    w.IntersectClip(5, 5, 150, 120);
    w.Rectangle(10, 10, 60, 40);
    w.RoundRect(70, 10, 120, 40, 10, 10);
    w.Ellipse(130, 10, 190, 50);
    w.Pie(10, 50, 60, 100, 60, 75, 35, 50);
    w.Chord(70, 50, 120, 100, 120, 75, 70, 75);
    w.Arc(130, 50, 190, 100, 190, 75, 160, 50);
    w.RestoreDC(-1);
    w.Polygon({{10, 110}, {50, 110}, {30, 140}});
    w.Polyline({{60, 110}, {90, 140}, {120, 110}});
    w.PolyPolygon({{{130, 110}, {160, 110}, {145, 140}}, {{165, 110}, {195, 110}, {180, 140}}});
    w.MoveTo(0, 0);
    w.LineTo(199, 149);
    w.TextOut(20, 20, "Kit");
    w.StretchDib(100, 100, 40, 30, 2, 2,
                 metafile_test::Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    // Slot 1 is the brush, which is still selected here, so the player also meets the deletion of
    // an object in use.
    w.Delete(1);
    return w.Placeable(0, 0, 200, 150, 96, 3);
}

// Unlike in RichWmf, each create record names its own handle, 1 to 3, and Select and Delete use
// those same numbers.
std::string RichEmf()
{
    Emf e;
    e.CreatePen(1, 0, 3, Rgb(0, 0, 0));
    e.CreateBrush(2, 2, Rgb(0, 128, 0), 4);
    e.CreateFont(3, -12, "Arial");
    e.Select(1);
    e.Select(2);
    e.Select(3);
    e.Rectangle(5, 5, 40, 30);
    e.Ellipse(45, 5, 90, 30);
    e.Pie(5, 35, 40, 70, 40, 50, 20, 35);
    // The off-diagonal terms turn the shapes, so the rectangle and ellipse that follow cannot be
    // drawn as upright boxes. The corner (50, 40) goes to x = 75 - 8 + 3 = 70, y = 10 + 60 + 4 =
    // 74, while (70, 40) goes to (100, 78): the top edge slopes.
    e.SetWorldTransform(1.5f, 0.2f, -0.2f, 1.5f, 3, 4);
    e.Rectangle(50, 40, 70, 60);
    e.Ellipse(50, 40, 70, 60);
    e.Record(36, {0, 0, 0, 0, 0, 0, 1});
    e.Record(59, {});
    e.Polygon16({{10, 75}, {40, 75}, {25, 90}});
    e.PolyBezier16({{50, 75}, {60, 60}, {70, 90}, {90, 75}});
    e.Record(60, {});
    e.Record(63, {0, 0, 0, 0});
    e.MoveTo(0, 0);
    e.LineTo(95, 95);
    e.Polyline16({{1, 1}, {20, 5}, {40, 1}});
    e.Polygon({{60, 80}, {90, 80}, {75, 95}});
    e.TextOutW(10, 10, "Kit");
    e.StretchDIBits(60, 60, 30, 30, 2, 2,
                    metafile_test::Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    e.Record(33, {});
    e.Record(30, {0, 0, 50, 50});
    e.Record(34, {-1});
    e.Delete(2);
    return e.Bytes(2540, 2540, 4);
}

TEST(KitRobustness, GifSweep)
{
    REQUIRE_TOOLS(kConvert);
    const std::string sources[] = {
        MakeWithImageMagick("-size 40x30 plasma:fractal -seed 2 -colors 64 -interlace GIF", "a.gif"),
        MakeWithImageMagick("-size 23x17 xc:white -fill red -draw 'circle 11,8 11,2' -transparent white",
                            "b.gif"),
    };
    for (const std::string& bytes : sources)
    {
        // An empty string means that the conversion failed; stopping here keeps the sweep from
        // running on nothing.
        ASSERT_FALSE(bytes.empty());
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatGIF, "gif"), 300);
    }
}

TEST(KitRobustness, IconSweep)
{
    // Our own icon (24 bits and a mask) and ImageMagick's (a PNG entry).
    std::vector<unsigned char> px(20 * 16 * 4);
    // The product wraps at 256, so byte 20 gets 260 - 256 = 4. The pattern repeats after 256
    // bytes, which is 64 pixels, so neighbouring rows of 20 pixels differ.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 13);
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(20, 16, px)};
    const std::string dir = testenv::MakeScratchDir("kitico");
    ASSERT_EQ(fmt_test::EncodeFile(dir + "ours.ico", ImageFormatICO, layers), LoaderOk);
    EXPECT_GT(fmt_test::RobustnessSweep(testenv::ReadFile(dir + "ours.ico"), ImageFormatICO, "ico"), 300);
    // A plain return rather than REQUIRE_TOOLS at the top: the sweep of our own icon above needs
    // no tool and runs in any case.
    if (!testenv::HaveTool(kConvert))
        return;
    // The size fields of an icon's directory are one byte each, so 256 is stored there as 0. This
    // source covers that special case.
    const std::string png = MakeWithImageMagick("-size 256x256 gradient:red-blue -resize 256x256", "p.ico");
    ASSERT_FALSE(png.empty());
    EXPECT_GT(fmt_test::RobustnessSweep(png, ImageFormatICO, "ico", 3), 300);
}

TEST(KitRobustness, WmfSweep)
{
    EXPECT_GT(fmt_test::RobustnessSweep(RichWmf(), ImageFormatWMF, "wmf"), 300);
}

TEST(KitRobustness, EmfSweep)
{
    // EMF data goes in under ImageFormatWMF as well; only the name "emf" tells the two sweeps
    // apart.
    EXPECT_GT(fmt_test::RobustnessSweep(RichEmf(), ImageFormatWMF, "emf", 5), 300);
}

// Records of every kind with random fields: lengths, counts, indices and offsets anywhere.
TEST(KitRobustness, RandomMetafileRecords)
{
    // The fixed seed repeats the same cases on every run. Both loops and randomBytes draw from
    // this one engine, so a single round can be replayed only by running all the rounds before it,
    // and one more draw anywhere changes every later file.
    std::mt19937 random(2024);
    const uint16_t wmfFunctions[] = {0x0201, 0x0102, 0x0103, 0x0104, 0x0106, 0x0107, 0x0209, 0x012E, 0x020B,
                                     0x020C, 0x020F, 0x0410, 0x0213, 0x0214, 0x0415, 0x0416, 0x0817, 0x0418,
                                     0x081A, 0x0830, 0x041B, 0x061C, 0x061D, 0x001E, 0x0127, 0x041F, 0x0521,
                                     0x0A32, 0x0324, 0x0325, 0x0538, 0x012D, 0x01F0, 0x02FA, 0x02FC, 0x02FB,
                                     0x00F7, 0x06FF, 0x0142, 0x01F9, 0x0F43, 0x0B41, 0x0940, 0x0D33};
    const std::string dir = testenv::MakeScratchDir("kitrandom");
    auto randomBytes = [&](size_t n)
    {
        std::string s;
        for (size_t i = 0; i < n; ++i)
        {
            // Small values, so counts and indices often fall in range.
            const uint32_t r = random();
            // A third of the draws give any byte, the others 0 to 7. For example 65280 divides by
            // 3 and gives 65280 >> 8 = 255, while 1003 does not and gives 1003 % 8 = 3.
            s += char(r % 3 == 0 ? r >> 8 : r % 8);
        }
        return s;
    };
    for (int round = 0; round < 100; ++round)
    {
        Wmf w;
        const int records = 1 + int(random() % 40);
        // Data lengths run from 0 to 69, so records with no fields at all and records of odd
        // length occur too.
        for (int i = 0; i < records; ++i)
            w.Raw(wmfFunctions[random() % std::size(wmfFunctions)], randomBytes(random() % 70));
        // Each round overwrites the same file, so after a crash it holds the case that caused it.
        const std::string path = dir + "r.wmf";
        ASSERT_TRUE(
            testenv::WriteFile(path, w.Placeable(0, 0, 60 + int(random() % 200), 50, 96, int(random() % 8))));
        // Random records may decode or be refused, so the result code is not checked. The decoder
        // has to return, and without an insane size.
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        EXPECT_FALSE(d.insaneSize);
    }
    for (int round = 0; round < 100; ++round)
    {
        Emf e;
        const int records = 1 + int(random() % 40);
        for (int i = 0; i < records; ++i)
        {
            // Types 2 to 98, with a length field that mostly fits.
            const uint32_t type = 2 + random() % 97;
            // Skipped types still use up a turn, so a file can hold fewer records than were drawn,
            // even none.
            if (type == 14)
                continue;
            e.Raw(type, randomBytes(random() % 140));
        }
        const std::string path = dir + "r.emf";
        ASSERT_TRUE(testenv::WriteFile(path, e.Bytes(500 + int(random() % 3000), 1000, int(random() % 10))));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        EXPECT_FALSE(d.insaneSize);
    }
}
} // namespace

// Writes small Windows and enhanced metafiles as seeds for the WMF fuzz target: shapes, pens and
// brushes, clipping and saved states, text, bitmaps, mapping modes, world transforms and paths.
// Each seed is checked to load through the metafile loader, so the fuzzer starts from files
// that reach the player. Usage: make_wmf_seeds FOLDER.
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderWMF.h"
#include "MetafileTestFiles.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using metafile_test::Dib24;
using metafile_test::Emf;
using metafile_test::Rgb;
using metafile_test::Wmf;

// Text in metafiles starts fontconfig, whose configuration lives until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak sanitizer looks this function up by its exact C name and ignores leaks whose stack
    // passes through the named library.
    return "leak:libfontconfig.so\n";
}

namespace
{
std::string Shapes()
{
    // Objects are numbered in the order they are created, so the pens are 0 and 3 and the brushes
    // 1 and 2. The Select calls below rely on that order.
    Wmf w;
    w.CreatePen(0, 1, Rgb(0, 0, 0));
    w.CreateBrush(0, Rgb(255, 0, 0));
    w.CreateBrush(2, Rgb(0, 0, 255), 3); // hatched
    w.CreatePen(2, 3, Rgb(255, 0, 255));
    w.Select(0);
    w.Select(1);
    w.Rectangle(2, 2, 12, 10);
    w.RoundRect(14, 2, 28, 10, 4, 4);
    w.Select(2);
    w.Ellipse(2, 12, 12, 22);
    w.Polygon({{14, 12}, {28, 12}, {21, 22}});
    w.PolyPolygon({{{2, 24}, {8, 24}, {5, 30}}, {{10, 24}, {16, 24}, {13, 30}}});
    w.Pie(18, 24, 30, 34, 30, 29, 24, 24);
    w.Chord(2, 30, 12, 38, 12, 34, 2, 34);
    w.Select(3);
    w.Arc(14, 30, 26, 38, 26, 34, 14, 34);
    w.MoveTo(0, 39);
    w.LineTo(31, 39);
    w.Polyline({{0, 0}, {31, 20}, {0, 39}});
    // The bounds of 32 by 40 hold the shapes above, whose coordinates reach 31 and 39. The last
    // argument equals the four objects created.
    return w.Placeable(0, 0, 32, 40, 96, 4);
}

std::string ClippingAndStates()
{
    Wmf w;
    w.SetMapMode(8);
    // The window runs from -10 to 290 across and from -5 to 195 down, which covers both
    // rectangles.
    w.SetWindowOrg(-10, -5);
    w.SetWindowExt(300, 200);
    w.CreateBrush(0, Rgb(0, 128, 0));
    w.CreatePen(5, 0, 0);
    w.Select(0);
    w.Select(1);
    // The state is saved after both selections, so restoring it brings back brush 0 and the pen
    // along with the unclipped area.
    w.SaveDC();
    w.IntersectClip(0, 0, 150, 100);
    // Reaches past the 150 by 100 clip on purpose of the seed: the part beyond it is cut off.
    w.Rectangle(0, 0, 280, 190);
    w.RestoreDC(-1);
    // Deletes the brush that the restored state still has selected. Its slot 0 is free again, so
    // the next brush takes it while the pen stays at 1.
    w.Delete(0);
    w.CreateBrush(0, Rgb(200, 200, 0));
    w.Select(0);
    // Lies wholly outside the earlier clip, so it shows only because RestoreDC undid the clipping.
    w.Rectangle(160, 110, 250, 180);
    // Three objects are created, but no more than two exist at once, hence 2. Standard is given no
    // bounds, unlike Placeable, so the window calls above carry the size.
    return w.Standard(2);
}

std::string TextAndBitmap()
{
    Wmf w;
    w.CreateFont(-12, "Arial");
    w.Select(0);
    w.SetBkMode(1);
    w.SetTextColor(Rgb(0, 0, 160));
    w.TextOut(2, 2, "Seed");
    // A bitmap of 3 by 2 pixels needs the six colours listed; it is stretched to 12 by 9.
    w.StretchDib(2, 20, 12, 9, 3, 2, Dib24(3, 2, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0, 0x808080}));
    return w.Placeable(0, 0, 40, 32, 96, 1);
}

std::string EnhancedShapes()
{
    Emf e;
    // Enhanced metafiles name their handles explicitly, here 1 to 3, instead of numbering them by
    // creation order.
    e.CreatePen(1, 0, 2, Rgb(0, 0, 0));
    e.CreateBrush(2, 0, Rgb(255, 0, 0));
    e.CreateBrush(3, 0, Rgb(0, 255, 0));
    e.Select(1);
    e.Select(2);
    e.Rectangle(2, 2, 14, 12);
    // Scales by 1.5 and shifts by 2 across, so the ellipse below covers 17 to 29 across and 3 to
    // 12 down. Later shapes would be moved too if the transform were not reset.
    e.SetWorldTransform(1.5f, 0, 0, 1.5f, 2, 0);
    e.Ellipse(10, 2, 18, 8);
    e.Record(36, {0, 0, 0, 0, 0, 0, 1}); // back to the identity
    e.Select(3);
    // The polygon between records 59 and 60 becomes the path, which record 62 then fills with the
    // brush selected just before.
    e.Record(59, {}); // a path, filled
    e.Polygon16({{2, 16}, {14, 16}, {8, 28}});
    e.Record(60, {});
    e.Record(62, {0, 0, 0, 0});
    e.Polygon({{16, 16}, {30, 16}, {23, 28}});
    e.Pie(2, 28, 14, 38, 14, 33, 8, 28);
    // The high bit marks a stock object, which needs no create call and no handle of its own.
    e.Select(0x80000000u | 7);
    e.MoveTo(0, 39);
    e.LineTo(31, 39);
    e.Polyline16({{0, 30}, {16, 34}, {31, 30}});
    e.PolyBezier16({{16, 28}, {20, 20}, {26, 36}, {30, 28}});
    e.Delete(3);
    return e.Bytes(1058, 1058, 4); // 40 x 40 pixels
}

std::string EnhancedTextAndBitmap()
{
    Emf e;
    e.Record(17, {2}); // tenths of a millimetre, y upwards
    e.CreateBrush(1, 0, Rgb(0, 0, 255));
    e.Select(1);
    // With y upwards, the negative values place the square below the top edge, from 1 to 6
    // millimetres.
    e.Rectangle(10, -10, 60, -60);
    // Ends the upward mode before the text and bitmap, whose positive y values would otherwise lie
    // above the top edge.
    e.Record(17, {1});
    e.CreateFont(2, -10, "Times New Roman");
    e.Select(2);
    e.TextOutW(2, 20, "Seed");
    e.StretchDIBits(20, 2, 10, 10, 2, 2, Dib24(2, 2, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff}));
    // At the scale of EnhancedShapes, where 1058 is 40 pixels, 846 is 32. The last argument is
    // again one more than the number of objects created.
    return e.Bytes(1058, 846, 3);
}

// The seed goes the fuzz target's way: header, buffer, decode.
bool Loads(const std::string& path)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // The size test keeps the access to element 0 below valid.
    if (image->ReadHeader(path.c_str(), nullptr) != LoaderOk || image->GetLayerDescs().size() != 1)
        return false;
    GLayerDesc& desc = image->GetLayerDescs()[0];
    std::vector<unsigned char> pixels(size_t(desc.width) * desc.height * 4);
    desc.bitsPerPixel = 32;
    // Decode gets only the path, so the buffer and its depth have to be set in the descriptor
    // first.
    desc.pixels = pixels.data();
    return image->Decode(path.c_str()) == LoaderOk;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // The enhanced metafiles get the .wmf extension as well, so the extension does not tell the
    // two kinds apart.
    const std::pair<const char*, std::string> seeds[] = {
        {"shapes.wmf", Shapes()},
        {"clip-states-standard.wmf", ClippingAndStates()},
        {"text-bitmap.wmf", TextAndBitmap()},
        {"shapes-paths-emf.wmf", EnhancedShapes()},
        {"text-bitmap-emf.wmf", EnhancedTextAndBitmap()},
    };
    int failures = 0;
    for (const auto& [name, bytes] : seeds)
    {
        const std::string path = dir + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // Closing flushes the bytes, which has to happen before Loads opens the file by its path.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        {
            std::perror(path.c_str());
            return 1;
        }
        // A seed that does not load is counted and the rest still run, whereas a write error ends
        // the run at once.
        if (!Loads(path))
        {
            std::fprintf(stderr, "%s does not load\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
